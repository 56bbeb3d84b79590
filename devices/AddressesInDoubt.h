#pragma once
// The slave addresses sent to instruments without a reply, by serial number: the instrument may have
// taken the address sent or kept the one it held, and nothing but asking it tells which. The note is
// made the moment the doubt arises and goes when the instrument answered with its serial number (a
// confirmed address change, a switch-on or a restore that found it, a search that listed it).
// Meanwhile neither address is given to another instrument, and whoever looks for it asks at the
// address sent first.
//
// The record outlives the program's run: a restart must not give the address sent to another
// instrument, which would then share a line address with it. It is a record file beside the
// executable (foundation/CRecordFile), like the half-written table slots, read at the first question
// after the device list began; the settings sections of the instruments stay as they are.
//
// Any thread (the user-interface thread uses it).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct TAddressInDoubt {
    // The address sent without a reply, and the one the instrument held when it went out.
    int sent = 0;
    int held = 0;
    bool operator==(const TAddressInDoubt&) const = default;
};
using TAddressesInDoubt = std::map<std::string, TAddressInDoubt>;

void NoteAddressInDoubt(const std::string& serial, TAddressInDoubt doubt);
void ForgetAddressInDoubt(const std::string& serial);
// The instrument answered with its serial number at `answersAt`: its settings section takes that
// address (when it has a section) before the note goes, so that a run ending without saving its
// sections still finds it there. Nothing without a note.
void EndAddressDoubt(const std::string& serial, int answersAt);
std::optional<TAddressInDoubt> AddressInDoubt(const std::string& serial);
TAddressesInDoubt AllAddressesInDoubt();
// The device list ends: what was read of the file is let go (see IncompleteTables).
void ForgetAllAddressesInDoubt();

// ---- the file
// "AddressesInDoubt.txt" in the executable's folder.
std::filesystem::path AddressesInDoubtFile();
// One line per instrument: the address sent, a TAB, the address held (each 1 to 247), a TAB, the serial
// number escaped as in the record of half-written slots; a first line of "#" says what the file is.
std::string AddressesInDoubtText(const TAddressesInDoubt& doubts);
// The notes of such a text; a line that is no such note is passed over, and `whole` (when given) says
// whether there was none. A serial number noted twice keeps its last line. Line ends CR LF or LF.
TAddressesInDoubt ReadAddressesInDoubt(std::string_view text, bool* whole = nullptr);

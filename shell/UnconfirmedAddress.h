#pragma once
// An address change sent to an instrument whose reply never came: the instrument may have taken the
// new address or kept the old one, and the program cannot tell which. It is switched off, so that
// nothing more goes to an address it may have left, and the address sent is noted by its serial
// number in the record that outlives the run (devices/AddressesInDoubt). While the note lasts, no other
// instrument is given either address (the address check of SProjectManager). Switching it on asks at
// the address sent first and then at the address the driver holds, with one read of its serial number
// each, and takes the address where it answers with its own serial number; a restart asks the same
// way (CDeviceContainer::restoreDevices). The doubt ends only where it answered, or with a confirmed
// change: an instrument that answered at neither stays off with its note, and the next switch-on asks
// at both again. User-interface thread.

#include <exception>
#include <optional>
#include <string>

class CDeviceNew;

// Notes `sent` for the instrument listed as `serial` and switches `device` off, its grid row "off".
void NoteAddressUnconfirmed(CDeviceNew& device, const std::string& serial, int sent);
void ForgetAddressUnconfirmed(const std::string& serial);
// The address sent without a confirmation, if any.
std::optional<int> AddressUnconfirmed(const std::string& serial);

// What a switch-on's ask found of an instrument.
struct TAddressAsk {
    // There was a note: the instrument was asked.
    bool inDoubt = false;
    // It answered with its serial number at one of the two addresses, and the note is gone.
    bool found = false;
    // When it answered at neither: the failure of the last ask, if it failed (an answer with another
    // serial number is none).
    std::exception_ptr failure;
};

// Before an instrument noted so is talked to again: one read of its serial number at the address
// sent, then, unless it answered there with `serial`, one at the address the driver holds. Where it
// answers, the driver, the device list, the grid row and the settings section take that address and
// the note goes (EndAddressDoubt). Where it answers at neither, the
// driver keeps its address and the note stays. Nothing is asked without a note.
TAddressAsk FindAtUnconfirmedAddress(CDeviceNew& device, const std::string& serial);

// The serial number of an instrument other than `besides` whose address is in doubt and which may
// answer at `address` (the address sent to it or the one it held), listed or not; empty for none.
std::string InstrumentInDoubtAt(int address, const std::string& besides = {});

// The line the lost-line message adds for such an instrument (held address, address sent).
std::string AddressUnconfirmedText(int held, int sent);
// That line for `device`, when an address change left it switched off with its address in doubt.
std::optional<std::string> AddressInDoubtLine(const CDeviceNew* device);
// The line a switch-on's "does not answer" box adds when the instrument answered at neither address.
std::string NotFoundAtEitherAddressText(int sent, int held);

inline constexpr int kTextAddressUnconfirmed = 2164;
// The refusal of a new address at which an instrument in doubt may answer.
inline constexpr int kTextAddressOfInstrumentInDoubt = 2227;
inline constexpr int kTextNotFoundAtEitherAddress = 2228;

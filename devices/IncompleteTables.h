#pragma once
// The table slots a cut write may have left half-written, by an instrument's serial number and the
// table's number. The drivers mark a slot as a table starts going into it (CDeviceNew's table notes);
// whoever confirms the whole table takes it off again, and so does a confirmed delete of the slot's
// table. Everything else only asks.
//
// The record outlives the program's run, so that neither a restart nor a crash turns a half-written
// slot back into a whole one. It is a record file beside the executable (foundation/CRecordFile):
// every change is merged into the file as it is on disk under a lock that other copies of the program
// respect, and written whole; what this run marked and cleared holds for the run whatever the file
// does (a file that cannot be read or written is said once, and nothing is thrown). Memory is read from
// the file at the first question after the device list began (the list's end lets it go).
//
// Any thread.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>

void MarkTableIncomplete(const std::string& serial, int table);
void ForgetTableIncomplete(const std::string& serial, int table);
bool IsTableIncomplete(const std::string& serial, int table);
// The device list ends: what was read of the file is let go, and so are this run's marks and clears
// once the file holds them; the next question reads the file again.
void ForgetAllIncompleteTables();

// ---- the file
// Serial number and table number of each slot.
using TIncompleteTables = std::set<std::pair<std::string, int>>;
// "IncompleteTables.txt" in the executable's folder.
std::filesystem::path IncompleteTablesFile();
// One line per slot: the table number (0 to 9999), a TAB, the serial number with "%" and the control
// characters written as "%" and two hexadecimal digits; a first line of "#" says what the file is.
std::string IncompleteTablesText(const TIncompleteTables& slots);
// The slots of such a text; a line that is no such pair (a number out of range, a broken escape) is
// passed over, and `whole` (when given) says whether there was none (comments and empty lines are no
// such line). Line ends CR LF or LF.
TIncompleteTables ReadIncompleteTables(std::string_view text, bool* whole = nullptr);

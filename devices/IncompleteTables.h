#pragma once
// The table slots a cut write may have left half-written, by an instrument's serial number and the
// table's number. The drivers mark a slot as a table starts going into it (CDeviceNew's table notes);
// whoever confirms the whole table takes it off again, and so does a confirmed delete of the slot's
// table. Everything else only asks.
//
// The record outlives the program's run, so that neither a restart nor a crash turns a half-written
// slot back into a whole one: every change is made to the file as it is on disk and written whole
// through a replacement file, and what the program holds in memory is read from the file at the first
// question after the device list began (the list's end lets it go). The file lives beside the
// executable.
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
// The device list ends: what is held in memory is let go; the file stays, and the next question reads
// it again.
void ForgetAllIncompleteTables();

// ---- the file
// Serial number and table number of each slot.
using TIncompleteTables = std::set<std::pair<std::string, int>>;
// "IncompleteTables.txt" in the executable's folder.
std::filesystem::path IncompleteTablesFile();
// One line per slot: the table number (0 to 9999), a TAB, the serial number with "%" and the control
// characters written as "%" and two hexadecimal digits; a first line of "#" says what the file is.
std::string IncompleteTablesText(const TIncompleteTables& slots);
// The slots of such a text; a line that is no such pair (a comment, a number out of range, a broken
// escape) is passed over. Line ends CR LF or LF.
TIncompleteTables ReadIncompleteTables(std::string_view text);

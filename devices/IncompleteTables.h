#pragma once
// The table slots a cut write may have left half-written, by an instrument's serial number and the
// table's number: kept while the device list lives (the program's run), whether or not the
// instrument stays listed, and forgotten once a whole table, or its deletion, has gone into the slot.
// Any thread.

#include <string>

void MarkTableIncomplete(const std::string& serial, int table);
void ForgetTableIncomplete(const std::string& serial, int table);
bool IsTableIncomplete(const std::string& serial, int table);
// The device list ends: nothing is remembered any more.
void ForgetAllIncompleteTables();

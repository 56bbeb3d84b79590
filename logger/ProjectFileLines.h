#pragma once
// The line forms the project file and the channels' log files share: reading one line whatever its
// length or line end, the value of a key line, and one data line of a log file read back into a
// sample.

#include "logger/TDataLogValue.h"
#include "logger/TSignalSetup.h"

#include <cstddef>
#include <istream>
#include <string>

// One line without its line end ("\n", or "\r\n"); false when the stream has no more line.
bool ReadFileLine(std::istream& in, std::string& line);
// Whether nothing is left to read: a count read from a damaged file must not make its reader wait for
// lines that never come.
bool AtStreamEnd(std::istream& in);
// The value of a key line ("key:value" or "key\t:value"): the text after the first ":", and when that
// holds a TAB, the text after its first TAB. A line without ":" is its own value.
std::string KeyLineValue(const std::string& line);

// One data line of a log file (without the TAB the project file puts before it) into a sample: the
// time, then per signal in list order and per action column but the last the field under its key
// (the signal's name, "xActionNo" + column). Fields are split at every TAB, and the one blank the
// writer puts after each TAB is dropped. An empty field holds no value; a number (either decimal
// separator) is stored in the general form; any other text ("-INF") is kept as it is. Shows nothing.
TDataLogValue ReadLogDataLine(const std::string& line, const TSetupSignals& signals, std::size_t actionCount);

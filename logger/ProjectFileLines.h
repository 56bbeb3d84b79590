#pragma once
// The line forms the project file and the channels' log files share: reading one line whatever its
// length or line end, the value of a key line, and one data line of a log file read back into a
// sample.

#include "logger/TDataLogValue.h"
#include "logger/TSignalSetup.h"

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// One line without its line end ("\n", or "\r\n"); false when the stream has no more line.
bool ReadFileLine(std::istream& in, std::string& line);
// Whether nothing is left to read: a count read from a damaged file must not make its reader wait for
// lines that never come.
bool AtStreamEnd(std::istream& in);
// The value of a key line ("key:value" or "key\t:value"): the text after the first ":", and when that
// holds a TAB, the text after its first TAB. A line without ":" is its own value.
std::string KeyLineValue(const std::string& line);

// The sample entry each field of a log file's data lines goes to, read from the file's header line
// ("DateTime", then per signal its name and per action column "Alarm" + number, as the channel
// writes it): field 0 is the time; a field headed by the name of one of the signals goes under that
// name, one headed "Alarm" + k of an action column but the last under "xActionNo" + k, any other
// one nowhere (""). So every value stays with its signal whatever order the file has.
std::vector<std::string> LogLineKeys(const std::string& header, const TSetupSignals& signals,
                                     std::size_t actionCount);

// One data line of a log file (without the TAB the project file puts before it) into a sample: the
// time, then each field under the key of its column (LogLineKeys). Fields are split at every TAB, and
// the one blank the writer puts after each TAB is dropped. An empty field holds no value; a number
// (either decimal separator) is stored in the general form; any other text ("-INF") is kept as it
// is. Shows nothing.
TDataLogValue ReadLogDataLine(std::string_view line, const std::vector<std::string>& keys);

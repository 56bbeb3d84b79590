// A channel's log file read back: its header line names the fields (LogLineKeys), then one data line
// becomes a sample (ReadLogDataLine). The input is the header, a line feed and the data line. Every
// value kept is a whole field (not empty, no TAB), stored under a signal's name or an action column
// but the last, and a number is kept in the general form, which reads back as itself.

#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "logger/ProjectFileLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TSetupSignals signals = {TSignalSetup("0", "FlowIst", "", 0, true),
                                          TSignalSetup("0", "Temperatur", "", 0, true)};
    static const std::set<std::string> keys = {"FlowIst", "Temperatur", "xActionNo1", "xActionNo2"};
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string header = input.substr(0, end);
    const std::string line = end == std::string::npos ? std::string() : input.substr(end + 1);
    const std::vector<std::string> columns = LogLineKeys(header, signals, 3);
    for (const std::string& key : columns)
        if (!key.empty() && !keys.count(key))
            std::abort();
    const TDataLogValue sample = ReadLogDataLine(line, columns);
    for (const auto& [key, value] : sample.GetValues()) {
        if (!keys.count(key) || value.empty() || value.find('\t') != std::string::npos)
            std::abort();
        double number = 0.0;
        if (TryTextToDoubleEitherSeparator(value, number) && FloatToStr(number) != value)
            std::abort();
    }
    return 0;
}

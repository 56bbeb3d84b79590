// The set-point script interpreter (TCommandInterpreter::InterpretLine), one line after the other
// on one interpreter, as a set-up frame runs a script. The first byte picks the sample interval
// (zero and negative ones included). A line either gives its text or throws std::out_of_range (an
// operator ending the expression) or a CExceptions (a refused RAMP or WAIT). The value bound is
// small here so that no input spends its time producing values.

#include "FuzzProgramFolder.h"
#include "foundation/CExceptions.h"
#include "logger/TCommandInterpreter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const float intervals[] = {1.0f, 0.1f, 0.001f, 0.0f, -1.0f, 3600.0f, 1e-30f, 7.5f};
    if (size == 0)
        return 0;
    const float interval = intervals[data[0] % 8];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    TCommandInterpreter interpreter(10000);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        try {
            interpreter.InterpretLine(text.substr(start, end - start), interval, 200.0f, 1.5f, -2.0f);
        } catch (const std::out_of_range&) {
        } catch (const CExceptions&) {
        }
        start = end + 1;
    }
    return 0;
}

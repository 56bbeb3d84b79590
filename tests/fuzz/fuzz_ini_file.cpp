// The ini reader (platform::IniFile): the settings file, parameter dumps and production data files
// all come through it. Besides not crashing, what it writes must read back with the same sections
// and keys (values may lose one pair of quotes on the way, as profile reads do).

#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::IniFile ini;
    ini.fromText(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& section : ini.sections()) {
        for (const std::string& key : ini.keys(section)) {
            ini.readString(section, key, "");
            ini.readInteger(section, key, 0);
        }
    }
    platform::IniFile again;
    again.fromText(ini.toText());
    if (again.sections() != ini.sections())
        std::abort();
    for (const std::string& section : ini.sections())
        if (again.keys(section) != ini.keys(section))
            std::abort();
    return 0;
}

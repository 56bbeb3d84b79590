// The LUT data page's reading of a production data file: the table sections it lists with their
// keys, the table number taken from a section's name, and the file's path from an instrument's
// serial text. A listed section names "LOOKUP" and its line starts with the name; a number is given
// only to a name a table writes itself; a path is given only to digits and stays below its folder.

#include "Justierung/LUT.h"
#include "params/CParamLutDatenLogic.h"
#include "platform/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = platform::ProfileFile::fromBytes(bytes);
    for (const auto& table : CParamLutDatenLogic::LookupTables(file)) {
        if (table.section.find("LOOKUP") == std::string::npos || table.text.rfind(table.section + "   ", 0) != 0)
            std::abort();
        if (const auto number = CParamLutDatenLogic::SectionNumber(table.section)) {
            LUT named;
            named.setNumber(*number);
            if (named.sectionName() != table.section)
                std::abort();
        }
    }
    // The first line as an instrument's serial text.
    const std::string serial(bytes.substr(0, bytes.find('\n')));
    if (const auto path = CParamLutDatenLogic::DataFilePath("base", 5, serial)) {
        const std::string normal = path->lexically_normal().generic_string();
        if (normal.rfind("base/Dravo Typ05/", 0) != 0 || normal.find("..") != std::string::npos)
            std::abort();
    }
    return 0;
}

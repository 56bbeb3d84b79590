#pragma once
// The program folder of a fuzz target: a throw-away folder the executable seems to live in, with the
// source tree's text table in its Resources/, so the readers' messages and boxes find their texts.
// Made once per process by LLVMFuzzerInitialize; removed when the process ends normally.

#include "support/TempProgramFolder.h"

#include <fstream>
#include <iterator>
#include <string>

class FuzzProgramFolder : public TempProgramFolder {
public:
    FuzzProgramFolder() {
        std::ifstream texts(TARVO_SOURCE_TEXTS, std::ios::binary);
        write("Resources/Languages/Translation.xml",
              std::string(std::istreambuf_iterator<char>(texts), std::istreambuf_iterator<char>()));
    }

    void writeBytes(const std::filesystem::path& relative, const std::uint8_t* data, std::size_t size) const {
        write(relative, std::string(reinterpret_cast<const char*>(data), size));
    }
    // The whole file below the folder; empty when there is none.
    std::string read(const std::filesystem::path& relative) const {
        std::ifstream in(folder() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The numbered text table (SLanguageManager): Resources/Languages/Translation.xml beside the program,
// loaded at the first text and again for another language. A table it cannot use is a CExceptions.

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "support/TempProgramFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
TempProgramFolder* folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TempProgramFolder programFolder;
    folder = &programFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    folder->write("Resources/Languages/Translation.xml",
                  std::string(reinterpret_cast<const char*>(data), size));
    SLanguageManager::DeleteInstance();
    try {
        GetText(1);
        GetText(367);
        GetText(0);
        GetLanguageList();
        SetLanguage("EN");
        GetText(2);
        SetLanguage("DE");
    } catch (const CExceptions&) {
    }
    return 0;
}

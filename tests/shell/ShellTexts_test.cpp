/*
 * Checks that each text number the shell shows resolves, in German and in English, to a non-empty
 * text without the "String not found" marker. The table is read once, then written into a fresh
 * program folder for each language, whose settings pick that language before the lookups run.
 */
#include "ShellTestTexts.h"
#include "foundation/SLanguageManager.h"

#include <gtest/gtest.h>

namespace shell_ShellTexts_test {

// The texts of the main window, its exceptions window and the reference list, in German and English.
TEST(ShellTexts, EveryTextTheShellShowsExistsInGermanAndEnglish) {
    // Read before the first TempProgramFolder exists, so it comes from beside the test executable.
    const std::string table = ProgramTextTable();
    const int numbers[] = {
        1,   2,   3,   4,   5,   6,   7,   15,  16,   17,  25,  33,  34,  35,   36,  37,  38,  39,  40,  41,
        42,  43,  44,  52,  55,  57,  58,  76,  91,   102, 103, 104, 111, 112,  113, 114, 120, 121, 123, 124,
        172, 360, 433, 434, 435, 436, 437, 438, 439,  440, 441, 442, 443, 619,  620, 723, 724, 725, 726, 757,
        125, 156, 163, 164, 218, 219, 220, 425, 444,  481, 596, 771, 772, 1058, 23,  105, 106, 115, 116, 117,
        118, 119, 615, 616, 621, 638, 641, 739, 1104, 77,  78,  79,  80,  81,   87,  88,  89,  194, 609, 622,
        647, 780, 797, 798, 800, 801, 802, 803, 804,  805, 806, 807, 851, 852,  920, 955, 975, 976};
    for (const char* code : {"DE", "EN"}) {
        TempProgramFolder program;
        InstallProgramTextTable(program, table);
        program.writeSettings(std::string("[LanguageSelected]\nLanguage=") + code + "\n");
        // Dropped so that the next GetText meets a manager made after this folder's language was
        // written, not the previous pass's.
        SLanguageManager::DeleteInstance();
        for (int n : numbers) {
            const std::string text = GetText(n);
            EXPECT_FALSE(text.empty()) << code << " " << n;
            EXPECT_EQ(text.find("String not found"), std::string::npos) << code << " " << n;
        }
        // Dropped again so the manager made inside this folder does not outlive it.
        SLanguageManager::DeleteInstance();
    }
}

} // namespace shell_ShellTexts_test

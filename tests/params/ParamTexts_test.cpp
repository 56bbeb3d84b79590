// The texts of the parameter tab, its page base, the display and set-point delay pages and the tab
// refusal while a page transfers, in German and English.

#include "../shell/ShellTestTexts.h"
#include "foundation/SLanguageManager.h"

#include <gtest/gtest.h>

TEST(ParamTexts, EveryTextTheParameterPagesShowExistsInGermanAndEnglish) {
    const std::string table = ProgramTextTable();
    const int numbers[] = {23,   91,   276,  277,  278,  320,  322,  323,  556,  607,  622,  635,  636,  643,
                           644,  645,  646,  706,  906,  942,  958,  1042, 1043, 1044, 1045, 1046, 1048, 1086,
                           1087, 1088, 1089, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1197, 1198};
    for (const char* code : {"DE", "EN"}) {
        TempProgramFolder program;
        InstallProgramTextTable(program, table);
        program.writeSettings(std::string("[LanguageSelected]\nLanguage=") + code + "\n");
        SLanguageManager::DeleteInstance();
        for (int n : numbers) {
            const std::string text = GetText(n);
            EXPECT_FALSE(text.empty()) << code << " " << n;
            EXPECT_EQ(text.find("String not found"), std::string::npos) << code << " " << n;
        }
        SLanguageManager::DeleteInstance();
    }
}

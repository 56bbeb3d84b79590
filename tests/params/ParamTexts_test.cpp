// The texts of the parameter tab, its page base, the display, set-point delay, signals and extras
// pages and the tab refusal while a page transfers, in German and English.

#include "../shell/ShellTestTexts.h"
#include "foundation/SLanguageManager.h"

#include <gtest/gtest.h>

namespace params_ParamTexts_test {

TEST(ParamTexts, EveryTextTheParameterPagesShowExistsInGermanAndEnglish) {
    const std::string table = ProgramTextTable();
    const int numbers[] = {23,   91,   276,  277,  278,  320,  322,  323,  556,  607,  622,  635,  636,  643,
                           644,  645,  646,  706,  906,  942,  958,  1042, 1043, 1044, 1045, 1046, 1048, 1086,
                           1087, 1088, 1089, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1197, 1198};
    // The signals and extras pages.
    const int pageNumbers[] = {19,  29,  91,  103, 193, 194, 385, 645,  646, 650, 651, 652, 653,
                               654, 655, 656, 657, 658, 659, 661, 662,  667, 668, 669, 670, 671,
                               672, 673, 674, 676, 677, 717, 731, 732,  733, 734, 735, 736, 737,
                               738, 765, 766, 767, 2137, 778, 796, 797,  798, 921, 922, 924, 929,
                               933, 943, 952, 953, 990, 991, 992, 1086, 1340};
    for (const char* code : {"DE", "EN"}) {
        TempProgramFolder program;
        InstallProgramTextTable(program, table);
        program.writeSettings(std::string("[LanguageSelected]\nLanguage=") + code + "\n");
        SLanguageManager::DeleteInstance();
        auto check = [code](int n) {
            const std::string text = GetText(n);
            EXPECT_FALSE(text.empty()) << code << " " << n;
            EXPECT_EQ(text.find("String not found"), std::string::npos) << code << " " << n;
        };
        for (int n : numbers)
            check(n);
        for (int n : pageNumbers)
            check(n);
        SLanguageManager::DeleteInstance();
    }
}

} // namespace params_ParamTexts_test

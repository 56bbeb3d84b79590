/*
 * Exercises the program settings dialog logic against a temporary program folder that holds a text
 * table and an INI file. The host's callbacks log language switches, text refreshes and balloon
 * hints, and keep the main window's six values in a plain member. Each test builds the logic on
 * the loaded store and host and calls FormShow before anything else. It then drives clicks, spins,
 * Ok or Apply and checks what reached the host, the store and the file on disk. A last test checks
 * that every text number the window and the dialog use exists in German and in English.
 */
#include "shell/CProgramSettingsDialogLogic.h"

#include "ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "shell/CMainWindowTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace shell_CProgramSettingsDialogLogic_test {

namespace {

class ProgramSettingsDialogLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any language manager left by an earlier test, so the texts come from the table and
        // settings written below.
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        // EN is the language in use, while Programm/Language=1 is the stored list index; EN is
        // item 1 of the list, so both agree at the start.
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n[Programm]\nLanguage=1\n");
        store.setFileName(program.folder() / "get-tarvo-5.INI");
        store.load();
        // Logs each code and really switches the language, so the GetText checks after a click see
        // the new texts.
        host.setLanguage = [this](const std::string& code) {
            languages.push_back(code);
            SetLanguage(code);
        };
        host.applyMainWindowTexts = [this] { ++mainTexts; };
        host.applyDialogTexts = [this] { ++dialogTexts; };
        // Logged as "field heading/body", for example "EditDiagramm 103/96"; the tests compare
        // these strings.
        host.balloon = [this](const std::string& field, int heading, int body) {
            balloons.push_back(field + " " + std::to_string(heading) + "/" + std::to_string(body));
        };
        // The logic reads the main window's values from window and writes accepted ones back into
        // it, so the tests see what Ok and Apply put in use.
        host.mainWindowValues = [this] { return window; };
        host.setMainWindowValues = [this](const TSettingValues& v) { window = v; };
    }
    void TearDown() override { SLanguageManager::DeleteInstance(); }

    // Reads the INI file straight from disk rather than through the store, so it shows only what
    // has been flushed.
    std::string fileText() const {
        std::ifstream in(program.folder() / "get-tarvo-5.INI", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    platform::IniFile store;
    TProgramSettingsHost host;
    std::vector<std::string> languages;
    std::vector<std::string> balloons;
    int mainTexts = 0;
    int dialogTexts = 0;
    // Indexed by TSettingField: hysteresis, diagram border width, mixer legend size, graph legend
    // size, flow stabilization time and sample point factor. These are the file's defaults.
    TSettingValues window{10, 1, 12, 8, 10, 1};
};

// Each item's picture is its position in the list. A code outside the table gets picture 0 and the
// "Unknown" name, and an index past the last item gives "ERROR". The selection starts at the
// stored index 1 (EN), on page 0, with Apply off.
TEST_F(ProgramSettingsDialogLogicTest, ListOffersTheTablesLanguagesAndUnknownForOtherCodes) {
    CProgramSettingsDialogLogic logic(store, host);
    logic.FormShow();
    std::vector<std::string> codes;
    for (const TLanguageItem& item : logic.Languages())
        codes.push_back(item.code + " " + std::to_string(item.picture) + " " + GetText(item.nameText));
    EXPECT_EQ(codes, (std::vector<std::string>{"DE 0 German", "EN 1 English", "FR 2 French", "IT 3 Italian",
                                               "KR 4 Korean"}));
    EXPECT_EQ(CProgramSettingsDialogLogic::PictureOf("XX"), 0);
    EXPECT_EQ(GetText(CProgramSettingsDialogLogic::NameTextOf("XX")), "Unknown");
    EXPECT_EQ(CProgramSettingsDialogLogic::CodeOf(0), "DE");
    EXPECT_EQ(CProgramSettingsDialogLogic::CodeOf(4), "KR");
    EXPECT_EQ(CProgramSettingsDialogLogic::CodeOf(5), "ERROR");
    EXPECT_EQ(logic.SelectedLanguage(), 1);
    EXPECT_EQ(logic.PageIndex(), 0);
    EXPECT_FALSE(logic.ApplyEnabled());
}

TEST_F(ProgramSettingsDialogLogicTest, ChoiceSwitchesAtOnceCancelTakesItBackAndTheEndStoresTheIndex) {
    {
        CProgramSettingsDialogLogic logic(store, host);
        logic.FormShow();
        logic.ListBoxLanguagesClick(-1); // beside the items
        EXPECT_TRUE(languages.empty());
        // Item 0 switches to DE at once and refreshes the main window's texts and the dialog's
        // texts once each.
        logic.ListBoxLanguagesClick(0);
        EXPECT_EQ(GetText(1062), "&Programmeinstellungen");
        EXPECT_EQ(mainTexts, 1);
        EXPECT_EQ(dialogTexts, 1);
        // Cancel switches back to the language in use when the dialog opened, so two codes end up
        // logged.
        logic.ButtonCancelClick();
        EXPECT_EQ(languages, (std::vector<std::string>{"DE", "EN"}));
        EXPECT_EQ(GetText(1062), "&Program settings");
    }
    // After Cancel the store still holds the starting index.
    EXPECT_EQ(store.readInteger("Programm", "Language", -1), 1);
    {
        CProgramSettingsDialogLogic logic(store, host);
        logic.FormShow();
        // Left without Cancel, the logic's end writes the chosen index 0 into the store; the file
        // check below shows the store is not flushed.
        logic.ListBoxLanguagesClick(0);
    }
    EXPECT_EQ(store.readInteger("Programm", "Language", -1), 0);
    EXPECT_EQ(fileText().find("Language=0"), std::string::npos) << "the store is not flushed at the end";
}

// Each case sets the start value in the main window, which FormShow takes as the working value,
// and then takes one step. Border width stays within 1 to 100, flow time stops at 1 and the sample
// point factor stops at 10.
TEST_F(ProgramSettingsDialogLogicTest, SpinStepsTheWorkingValueWithinItsBounds) {
    struct Case {
        TSettingField field;
        int start;
        int direction;
        int expected;
    };
    const Case cases[] = {
        {sfDiagrammBorderWidth, 100, +1, 100}, {sfDiagrammBorderWidth, 1, -1, 1},
        {sfMixerLegendSize, 12, +1, 13},       {sfGraphLegendSize, 99, +1, 100},
        {sfFlowStabilizationTime, 1, -1, 1},   {sfSamplePointFactor, 10, +1, 10},
        {sfSamplePointFactor, 9, +1, 10},      {sfSamplePointFactor, 1, -1, 0},
        {sfSamplePointFactor, 0, -1, 1},
    };
    for (const Case& c : cases) {
        // window is indexed by the field, so the case picks which of the six values starts where.
        window[c.field] = c.start;
        CProgramSettingsDialogLogic logic(store, host);
        logic.FormShow();
        EXPECT_EQ(logic.Spin(c.field, c.direction), c.expected) << c.field << " from " << c.start;
        EXPECT_EQ(logic.Value(c.field), c.expected);
    }
}

// Fields are checked in order, and only the first failing one gets a balloon. An empty text gives
// body 728 and a text that is no number gives body 96, both under heading 103. The main window
// keeps its values. In the first case the empty hysteresis is reported even though the border
// width "x" is bad too.
TEST_F(ProgramSettingsDialogLogicTest, OkChecksEveryFieldInOrderAndStoresOnlyWhenAllHold) {
    struct Case {
        std::array<std::string, sfCount> texts;
        std::string balloon;
    };
    const Case cases[] = {
        {{"", "x", "12", "8", "10", "1"}, "EditUebersichtHyst 103/728"},
        {{"5", "x", "12", "8", "10", "1"}, "EditDiagramm 103/96"},
        {{"5", "2", "12", "8", "", "1"}, "EditFlowStabilizationTime 103/728"},
        {{"5", "2", "12", "8", "10", "a"}, "EditFactorForExternal 103/96"},
    };
    const TSettingValues before = window;
    for (const Case& c : cases) {
        balloons.clear();
        CProgramSettingsDialogLogic logic(store, host);
        logic.FormShow();
        EXPECT_FALSE(logic.ButtonOkClick(c.texts));
        EXPECT_EQ(balloons, std::vector<std::string>{c.balloon});
        EXPECT_EQ(window, before);
    }
    CProgramSettingsDialogLogic logic(store, host);
    logic.FormShow();
    // All six texts hold, so all six become the main window's values.
    EXPECT_TRUE(logic.ButtonOkClick({"5", "2", "14", "9", "20", "3"}));
    EXPECT_EQ(window, (TSettingValues{5, 2, 14, 9, 20, 3}));
}

// Apply covers only the shown page: page 1 the border width and both legend sizes, page 2 the flow
// time and sample point factor, page 0 nothing. On page 0 it therefore returns false and stores
// nothing.
TEST_F(ProgramSettingsDialogLogicTest, ApplyStoresTheShownPagesFieldsCheckedAsOkAndPutsThemInUse) {
    struct Case {
        int page;
        std::array<std::string, sfCount> texts;
        std::string balloon;           // empty: stored
        TSettingValues inUse;          // the main window's values afterwards
        std::vector<std::string> file; // lines the file holds afterwards
        std::vector<std::string> notInFile;
    };
    const Case cases[] = {
        // The hysteresis is not Apply's: neither its empty text nor its new value counts.
        {1,
         {"", "3", "14", "9", "x", "x"},
         "",
         {10, 3, 14, 9, 10, 1},
         {"MixerLegendSize=14", "GraphLegendSize=9", "DiagrammBorderWidth=3"},
         {"Hysteresis", "Flow"}},
        {2,
         {"5", "x", "x", "x", "25", "3"},
         "",
         {10, 1, 12, 8, 25, 3},
         {"FlowStabilizationTime=25", "AdjustmentSamplePointFaktorExternalDevice=3"},
         {"Hysteresis", "Mixer"}},
        {1,
         {"5", "3", "", "9", "10", "1"},
         "EditMixerLegendSize 103/728",
         {10, 1, 12, 8, 10, 1},
         {},
         {"Mixer", "Graph", "Diagramm"}},
        {1, {"5", "a", "", "9", "10", "1"}, "EditDiagramm 103/96", {10, 1, 12, 8, 10, 1}, {}, {"Diagramm"}},
        {2,
         {"5", "3", "14", "9", "", "1"},
         "EditFlowStabilizationTime 103/728",
         {10, 1, 12, 8, 10, 1},
         {},
         {"Flow"}},
        {0, {"5", "3", "14", "9", "25", "3"}, "", {10, 1, 12, 8, 10, 1}, {}, {"Flow", "Mixer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Each case starts from a file with only the language index and from the default main
        // window values, so any key found afterwards came from this Apply.
        program.writeSettings("[Programm]\nLanguage=1\n");
        store.load();
        window = {10, 1, 12, 8, 10, 1};
        balloons.clear();
        CProgramSettingsDialogLogic logic(store, host);
        logic.FormShow();
        logic.SetPage(c.page);
        // Apply succeeds only on a page that has fields and only when no balloon was shown.
        EXPECT_EQ(logic.ButtonApplyClick(c.texts), c.page != 0 && c.balloon.empty());
        EXPECT_EQ(balloons,
                  c.balloon.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.balloon});
        EXPECT_EQ(window, c.inUse);
        const std::string text = fileText();
        for (const std::string& line : c.file)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
        for (const std::string& key : c.notInFile)
            EXPECT_EQ(text.find(key), std::string::npos) << key;
    }

    // A spin step after an Apply steps the applied value.
    CProgramSettingsDialogLogic logic(store, host);
    logic.FormShow();
    logic.SetPage(1);
    // Mixer legend size 30 goes in use, and the next spin steps from 30, not from the value
    // FormShow read.
    ASSERT_TRUE(logic.ButtonApplyClick({"10", "1", "30", "8", "10", "1"}));
    EXPECT_EQ(logic.Spin(sfMixerLegendSize, +1), 31);
}

// Every text the window and the dialog write, in German and English.
TEST(MainWindowTextsTable, EveryNumberExistsInGermanAndEnglish) {
    // Collects the listed numbers plus every number any main window text entry uses. Each language
    // is then loaded from its own folder with a fresh language manager, and an empty text counts
    // as missing.
    const std::string table = ProgramTextTable();
    std::vector<int> numbers{762, 632,  633,  634,  761,  642,  233,  986,  987,  996,
                             997, 1063, 1065, 1064, 1080, 1144, 1146, 1145, 1147, 433,
                             461, 29,   164,  985,  995,  1066, 1148, 1149, 103,  728,
                             96,  1360, 1361, 1362, 1363, 1364, 1365, 1366, 1367, 1368};
    for (const TMainWindowText& entry : CMainWindowTexts::Entries())
        numbers.insert(numbers.end(), entry.texts.begin(), entry.texts.end());
    for (const char* code : {"DE", "EN"}) {
        TempProgramFolder program;
        InstallProgramTextTable(program, table);
        program.writeSettings(std::string("[LanguageSelected]\nLanguage=") + code + "\n");
        SLanguageManager::DeleteInstance();
        for (int n : numbers)
            EXPECT_FALSE(GetText(n).empty()) << code << " " << n;
        SLanguageManager::DeleteInstance();
    }
}

} // namespace

} // namespace shell_CProgramSettingsDialogLogic_test

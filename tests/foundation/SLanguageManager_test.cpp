/*
 * Checks SLanguageManager, the process-wide translation table read from
 * Resources/Languages/Translation.xml under a TempProgramFolder, with the language taken from the
 * [LanguageSelected] section of the settings. GetText numbers count the child nodes of the table's
 * root from 1, so inserted nodes shift later numbers. SetLanguage switches tables, and load
 * failures are reported as CExceptions. The fixture deletes the single instance before and after
 * each test, so each test loads afresh.
 */
#include "foundation/SLanguageManager.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace foundation_SLanguageManager_test {

namespace {

// Rows 0..366 (texts 1..367, the last one the load failure's); row 0 is the "ROW" row naming DE and
// EN; row i holds "de<i+1>" / "en<i+1>", except that row 41 has no EN. `between` goes between rows 1 and 2.
std::string fixtureTable(const std::string& between = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- outside the rows -->\n<Texts>\n";
    xml += "  <ROW><NR>1</NR><DE>Sprache</DE><EN>Language</EN></ROW>\n";
    // NR is i + 1, so text n is row n - 1 and reads de<n>.
    for (int i = 1; i < 367; ++i) {
        if (i == 2)
            xml += between;
        std::string n = std::to_string(i + 1);
        xml += "  <ROW><NR>" + n + "</NR><DE>de" + n + "</DE>";
        // Row 41, which is text 42, lacks its EN element.
        if (i != 41)
            xml += "<EN>en" + n + "</EN>";
        xml += "</ROW>\n";
    }
    return xml + "</Texts>\n";
}

class SLanguageManagerTest : public ::testing::Test {
protected:
    // The instance outlives a test, so it is deleted on both sides to force a fresh load from this
    // test's folder.
    void SetUp() override { SLanguageManager::DeleteInstance(); }
    void TearDown() override { SLanguageManager::DeleteInstance(); }

    void writeTable(const std::string& xml) { program.write("Resources/Languages/Translation.xml", xml); }
    void selectLanguage(const std::string& code) {
        program.writeSettings("[LanguageSelected]\nLanguage=" + code + "\n");
    }

    TempProgramFolder program;
};

} // namespace

TEST_F(SLanguageManagerTest, TextOneIsTheRowRowAndNumbersOutsideTheTableAreEmpty) {
    writeTable(fixtureTable());
    EXPECT_EQ(GetText(1), "Sprache");
    EXPECT_EQ(GetText(2), "de2");
    EXPECT_EQ(GetText(367), "de367");
    EXPECT_EQ(GetText(0), "");
    EXPECT_EQ(GetText(368), "");
    EXPECT_EQ(GetText(5000), "");
    EXPECT_EQ(GetText(368), "") << "a miss stays a miss after its empty entry is kept";
}

// Worked example: one comment before row 2 takes number 3, so de3 moves to number 4 and number 3
// is empty; two comments shift by 2, and blank text by 0.
TEST_F(SLanguageManagerTest, EveryNodeButBlankTextBetweenRowsShiftsTheLaterNumbers) {
    struct Case {
        const char* between;
        int shift;
    };
    const Case cases[] = {
        {"  <!-- a comment -->\n", 1}, {"  <?note a processing instruction?>\n", 1}, {"  stray text\n", 1},
        {"  <![CDATA[data]]>\n", 1},   {"  <!-- one --><!-- two -->\n", 2},          {"  \n\t  \n", 0},
    };
    for (const Case& c : cases) {
        // Deleted each round so that the changed file is read again.
        SLanguageManager::DeleteInstance();
        writeTable(fixtureTable(c.between));
        SCOPED_TRACE(c.between);
        EXPECT_EQ(GetText(2), "de2");
        EXPECT_EQ(GetText(3 + c.shift), "de3");
        EXPECT_EQ(GetText(10 + c.shift), "de10");
        if (c.shift > 0) {
            EXPECT_EQ(GetText(3), "") << "the inserted node has no text of its own";
        }
    }
}

TEST_F(SLanguageManagerTest, ARowWithoutTheLanguageSaysWhichLineLacksIt) {
    writeTable(fixtureTable());
    selectLanguage("EN");
    EXPECT_EQ(GetText(41), "en41");
    // The message names the row index 41, not the text number 42.
    EXPECT_EQ(GetText(42), "String not found line: 41");
    EXPECT_EQ(GetText(43), "en43");
}

TEST_F(SLanguageManagerTest, NoLanguageSectionMeansGerman) {
    writeTable(fixtureTable());
    program.writeSettings("[Programm]\nVerzeichnis=/opt/\n");
    EXPECT_EQ(GetText(2), "de2");
    EXPECT_EQ(SLanguageManager::GetLanguage(), "DE");
}

TEST_F(SLanguageManagerTest, TheFirstRowListsTheLanguages) {
    writeTable(fixtureTable());
    // Keys number the language columns of the first row in order.
    std::map<std::uint16_t, std::string> expected{{1, "DE"}, {2, "EN"}};
    EXPECT_EQ(GetLanguageList(), expected);
}

TEST_F(SLanguageManagerTest, SettingTheCurrentLanguageReadsNothingAndAnotherSwitchesTheTexts) {
    writeTable(fixtureTable());
    EXPECT_EQ(GetText(2), "de2");
    EXPECT_FALSE(SLanguageManager::IsLanguageChanged());

    // Were the same code read again, the missing table would raise.
    std::filesystem::remove(program.folder() / "Resources/Languages/Translation.xml");
    EXPECT_NO_THROW(SetLanguage("DE"));
    EXPECT_FALSE(SLanguageManager::IsLanguageChanged());

    writeTable(fixtureTable());
    SetLanguage("EN");
    // IsLanguageChanged is true only after the code actually changed; setting EN again clears it.
    EXPECT_TRUE(SLanguageManager::IsLanguageChanged());
    EXPECT_EQ(SLanguageManager::GetLanguage(), "EN");
    EXPECT_EQ(GetText(2), "en2");

    SetLanguage("EN");
    EXPECT_FALSE(SLanguageManager::IsLanguageChanged());
}

TEST_F(SLanguageManagerTest, AMissingTableEndsInOneReportWithAFixedText) {
    try {
        // The first lookup finds no table file and throws a single record from SLanguageManager
        // with code 0.
        GetText(1);
        FAIL() << "no exception";
    } catch (const CExceptions& e) {
        ASSERT_EQ(e.size(), 1u);
        EXPECT_FALSE(e.getFirst().getMessage().empty());
        EXPECT_EQ(e.getFirst().getFile(), "SLanguageManager");
        EXPECT_EQ(e.getFirst().getCode(), 0);
    }
    // Reported once; the program goes on with an empty table.
    EXPECT_EQ(GetText(1), "");
}

TEST_F(SLanguageManagerTest, AFailedSwitchReportsTextOfTheLoadedTableAndKeepsTheLanguage) {
    std::string xml = fixtureTable();
    writeTable(xml);
    EXPECT_EQ(GetText(2), "de2");
    // The file is overwritten with unreadable XML, so the switch to EN must fail.
    writeTable("<Texts><ROW>unclosed");
    try {
        SetLanguage("EN");
        FAIL() << "no exception";
    } catch (const CExceptions& e) {
        ASSERT_EQ(e.size(), 1u);
        // The report's message is text 367 of the table still loaded, the German one.
        EXPECT_EQ(e.getFirst().getMessage(), "de367");
    }
    EXPECT_EQ(SLanguageManager::GetLanguage(), "DE");
    EXPECT_EQ(GetText(2), "de2");
}

TEST_F(SLanguageManagerTest, LookupsOnEightThreadsRunWhileTheLanguageSwitches) {
    writeTable(fixtureTable());
    ASSERT_EQ(GetText(2), "de2");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&, t] {
            // Bounded, so that switches waiting for the exclusive lock are not starved by readers
            // that never pause; the switches still overlap thousands of lookups.
            for (int n = 0; n < 20000 && !stop.load(); ++n) {
                // (n * 7 + t) % 400 + 1 runs over 1..400 across the threads, so every reader mixes
                // hits with misses.
                int number = (n * 7 + t) % 400 + 1; // 368..400 are misses that insert
                std::string text = GetText(number);
                if (number >= 2 && number <= 367 && number != 42 && text.empty())
                    ++wrong;
            }
        });
    // 40 switches starting with EN; i = 39 is odd, so the last one sets DE, which the final check
    // relies on.
    for (int i = 0; i < 40; ++i)
        SetLanguage(i % 2 ? "DE" : "EN");
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(GetText(2), "de2");
}

} // namespace foundation_SLanguageManager_test

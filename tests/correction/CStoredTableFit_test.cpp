// A by-hand table made while the instrument reported SLPM and a range of 101.7, opened again after
// the instrument was set to ln/min and 100 (or only one of them changed): the user is told that the
// table no longer fits and gets a fresh one in the instrument's unit; a table that fits opens as it
// was.

#include "correction/CStoredTableFit.h"

#include "Justierung/TDocLookupVonHand.h"
#include "correction/CLookupEditorLogic.h"
#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace correction_CStoredTableFit_test {

namespace {

class StoredTable : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        makeTable();
    }
    // The instrument as it was and the table made then, with one point measured (by default the
    // 50 SLPM point of a range of 101.7 SLPM).
    void makeTable(const char* unit = "SLPM", const char* range = "101.7", std::size_t point = 6,
                   float reference = 50.5f, float dut = 50.0f) {
        CDeviceContainer::deleteInstance();
        std::filesystem::remove_all(TDocLookupVonHand::LookupFolder);
        auto owned = std::make_unique<ScriptedDevice>("500415", 1, 5);
        device = owned.get();
        device->values = {{17, "500415"}, {34, "N2"}, {29, range}, {72, "50"}, {21, unit}};
        CDeviceContainer::getInstance()->appendDevice("500415", 1, 5, std::move(owned));
        CDeviceContainer::getInstance()->setSelectedDevice("500415");
        // The table made then, with its points measured and the tables of an adjustment behind them.
        TDocLookupVonHand made;
        made.LocateFile();
        made.OpenFile(made.GetPropertyText("File"));
        made.GetElementList()[point].SetReference(reference);
        made.GetElementList()[point].SetDUT(dut);
        made.SetModified(true);
        made.Commit();
        file = made.GetPropertyText("File");
        std::ofstream(file, std::ios::app) << "[LOOKUP00]\nIdent=7\n";
        screen.clear();
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    std::vector<std::string> units(TDocLookupVonHand& doc) {
        return {doc.GetColumnByName("DUT")->GetUnit(), doc.GetColumnByName("Reference")->GetUnit()};
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    ScriptedDevice* device = nullptr;
    std::string file;
};

TEST_F(StoredTable, ATableOfAnotherUnitOrRangeIsReplacedByAFreshOneAfterANotice) {
    struct Case {
        const char* unit;
        const char* range;
    };
    for (const Case& c : {Case{"ln/min", "100"}, Case{"ln/min", "101.7"}, Case{"SLPM", "100"}}) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.range);
        makeTable();
        device->values[21] = c.unit;
        device->values[29] = c.range;
        TDocLookupVonHand doc;
        doc.LocateFile();
        EXPECT_FALSE(CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File")));

        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(194));
        EXPECT_NE(screen.boxes()[0].text.find("SLPM"), std::string::npos);
        EXPECT_NE(screen.boxes()[0].text.find(c.unit), std::string::npos);
        // Every flow column in the instrument's unit, every point in its range, no old numbers.
        EXPECT_EQ(units(doc), (std::vector<std::string>{c.unit, c.unit}));
        EXPECT_EQ(doc.GetPropertyText("Unit"), c.unit);
        ASSERT_EQ(doc.GetElementList().size(), 10u);
        const float range = static_cast<float>(doc.GetPropertyDouble("Range"));
        for (const TListElement& point : doc.GetElementList()) {
            EXPECT_FLOAT_EQ(point.GetDUT(), static_cast<float>(point.GetNominal() * range * 0.01));
            EXPECT_EQ(point.GetReference(), point.GetDUT());
        }
        // Saved at once, the adjustment's tables kept behind the points; opened again it fits.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(platform::ProfileFile::read(file).sectionExists("LOOKUP00"));
        screen.clear();
        TDocLookupVonHand again;
        again.LocateFile();
        EXPECT_TRUE(CStoredTableFit::OpenFile(again, again.GetPropertyText("File")));
        EXPECT_TRUE(screen.boxes().empty());
    }
}

TEST_F(StoredTable, TheReadingsOfATableThatNoLongerFitsAreKeptUnderItsRangeAndUnitAtEveryChange) {
    // Reference 41 measured at the 40 ln/min point of a range of 100 ln/min.
    makeTable("ln/min", "100", 3, 41.0f, 40.0f);
    struct Step {
        const char* range;
        const char* kept; // the table that was stored goes here
    };
    // Down to 80, up to 100 again (the fresh 80 table is kept in its turn), down to 80 once more: the
    // name of the first copy is taken, so the next number is added and the first copy stays.
    const Step steps[] = {{"80", "lookup/500415_100_ln-min.lookup"},
                          {"100", "lookup/500415_80_ln-min.lookup"},
                          {"80", "lookup/500415_100_ln-min_2.lookup"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.range);
        device->values[29] = step.range;
        TDocLookupVonHand doc;
        doc.LocateFile();
        EXPECT_FALSE(CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File")));
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(194));
        EXPECT_NE(screen.boxes()[0].text.find(step.kept), std::string::npos) << screen.boxes()[0].text;
        EXPECT_TRUE(std::filesystem::exists(step.kept));
        // The document goes on in the program's own file, with a fresh table for the range now.
        EXPECT_EQ(doc.GetPropertyText("File"), file);
        EXPECT_FLOAT_EQ(doc.GetElementList()[3].GetReference(), doc.GetElementList()[3].GetDUT());
        screen.clear();
    }

    // The measured point is on disk in the first copy, with the adjustment's tables behind it.
    TDocLookupVonHand first;
    ASSERT_TRUE(first.Open("lookup/500415_100_ln-min.lookup"));
    EXPECT_FLOAT_EQ(first.GetElementList()[3].GetReference(), 41.0f);
    EXPECT_FLOAT_EQ(first.GetElementList()[3].GetDUT(), 40.0f);
    EXPECT_EQ(first.GetPropertyText("Unit"), "ln/min");
    EXPECT_TRUE(platform::ProfileFile::read("lookup/500415_100_ln-min.lookup").sectionExists("LOOKUP00"));
    // The copies made later hold the fresh tables they replaced: no reading of the user's.
    TDocLookupVonHand later;
    ASSERT_TRUE(later.Open("lookup/500415_100_ln-min_2.lookup"));
    EXPECT_FLOAT_EQ(later.GetElementList()[3].GetReference(), 40.0f);

    // The folder holds the program's file and the three copies; none is taken for the last table,
    // the backup or a saved table of the instrument, which the program finds by name.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TDocLookupVonHand::LookupFolder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"500415_last.lookup", "500415_100_ln-min.lookup",
                                            "500415_80_ln-min.lookup", "500415_100_ln-min_2.lookup"}));
}

// The table's file read once, whichever way it opens (a correction frame's own, the editor's Open):
// each bad number in it shows one box, and the table opens with the rest as it was.
TEST_F(StoredTable, EachBadNumberOfTheFileShowsOneBoxWhicheverWayItOpens) {
    enum class EWay { Frame, Editor };
    struct Case {
        EWay way;
        int bad; // the first points' DUT fields made into no numbers
    };
    const Case cases[] = {{EWay::Frame, 1}, {EWay::Frame, 2}, {EWay::Editor, 1}, {EWay::Editor, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way == EWay::Frame ? "frame " : "editor ") + std::to_string(c.bad));
        makeTable();
        TDocLookupVonHand doc;
        doc.LocateFile();
        ASSERT_TRUE(CStoredTableFit::OpenFile(doc, file));

        std::vector<std::string> lines;
        {
            std::ifstream in(file, std::ios::binary);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        const auto marks = std::find(lines.begin(), lines.end(), "ElementList\r");
        ASSERT_NE(marks, lines.end());
        for (int k = 0; k < c.bad; ++k) {
            std::string& line = *(marks + 2 + k);
            const std::size_t dut = line.find('\t', line.find('\t') + 1) + 1;
            line.insert(dut, "x");
        }
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (const std::string& line : lines)
                out << line << '\n';
        }

        screen.clear();
        if (c.way == EWay::Frame) {
            TDocLookupVonHand opened;
            opened.LocateFile();
            EXPECT_TRUE(CStoredTableFit::OpenFile(opened, file));
            EXPECT_FLOAT_EQ(opened.GetElementList()[6].GetReference(), 50.5f);
        } else {
            CLookupEditorLogic editor;
            editor.SetDocument(&doc);
            screen.answerDialog(file);
            editor.HandleOpen();
            EXPECT_EQ(doc.GetPropertyText("File"), file);
            EXPECT_FLOAT_EQ(doc.GetElementList()[6].GetReference(), 50.5f);
            EXPECT_EQ(doc.GetElementList()[0].GetDUT(), 0.0f);
        }
        ASSERT_EQ(screen.boxes().size(), static_cast<std::size_t>(c.bad));
        for (const auto& box : screen.boxes()) {
            EXPECT_EQ(box.caption, GetText(981));
            EXPECT_NE(box.text.find("'x"), std::string::npos) << box.text;
        }
    }
}

TEST(StoredTableName, TheKeptNameSaysRangeAndUnitAndKeepsClearOfTheProgramsOwnNames) {
    struct Case {
        const char* file;
        double range;
        const char* unit;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {"lookup/400412_last.lookup", 100, "ln/min", 1, "lookup/400412_100_ln-min.lookup"},
        {"lookup/400412_last.lookup", 101.699997, "SLPM", 2, "lookup/400412_101.7_SLPM_2.lookup"},
        {"lookup/400412_last.lookup", 2.5, "m\u00b3/h", 1, "lookup/400412_2.5_m-h.lookup"},
        {"lookup/400412_last.lookup", 80, "../../x", 1, "lookup/400412_80_x.lookup"},
        {"lookup/400412_last.lookup", 80, "", 1, "lookup/400412_80.lookup"},
        // Up to six significant digits the names read as they always did; more are not rounded.
        {"lookup/400412_last.lookup", 100000, "SLPM", 1, "lookup/400412_100000_SLPM.lookup"},
        {"lookup/400412_last.lookup", 999999, "SLPM", 1, "lookup/400412_999999_SLPM.lookup"},
        {"lookup/400412_last.lookup", 12345.6, "SLPM", 1, "lookup/400412_12345.6_SLPM.lookup"},
        {"lookup/400412_last.lookup", 0.0001, "SLPM", 1, "lookup/400412_0.0001_SLPM.lookup"},
        {"lookup/400412_last.lookup", 0.00001, "SLPM", 1, "lookup/400412_1e-05_SLPM.lookup"},
        {"lookup/400412_last.lookup", 1234567, "SLPM", 1, "lookup/400412_1234567_SLPM.lookup"},
    };
    for (const Case& c : cases) {
        const std::string name = CStoredTableFit::KeptName(c.file, c.range, c.unit, c.number);
        EXPECT_EQ(name, c.name);
        const std::string stem = std::filesystem::path(name).stem().string();
        EXPECT_NE(stem, "400412_last");
        EXPECT_NE(stem, "400412_backup");
        EXPECT_NE(stem, "400412");
    }
}

TEST_F(StoredTable, ATableThatFitsOpensAsItWasWithoutANotice) {
    TDocLookupVonHand doc;
    doc.LocateFile();
    EXPECT_TRUE(CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File")));
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(units(doc), (std::vector<std::string>{"SLPM", "SLPM"}));
    EXPECT_FLOAT_EQ(doc.GetElementList()[6].GetReference(), 50.5f);

    EXPECT_TRUE(CStoredTableFit::Fits("SLPM", 101.699997, "SLPM", 101.7));
    EXPECT_FALSE(CStoredTableFit::Fits("SLPM", 101.7, "slpm", 101.7));
    EXPECT_FALSE(CStoredTableFit::Fits("SLPM", 101.7, "SLPM", 101.71));
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a table's points hold, each point as one text: the nine numbers, the reference instrument and
// the note.
std::vector<std::string> pointsOf(TDocLookupVonHand& doc) {
    std::vector<std::string> points;
    for (const TListElement& point : doc.GetElementList()) {
        std::string text;
        for (int column = 1; column <= 9; ++column)
            text += std::to_string(point.GetValue(column)) + "|";
        points.push_back(text + point.GetRefInstr() + "|" + point.GetNote());
    }
    return points;
}

std::vector<std::string> textsOf(const std::vector<FakeScreenServices::Box>& boxes) {
    std::vector<std::string> texts;
    for (const FakeScreenServices::Box& box : boxes)
        texts.push_back(box.text);
    return texts;
}

// The one message of a file that declares 10 points and holds fewer.
std::string shortOf(const std::string& file, std::size_t held) {
    return FormatIntegers(GetText(2341), {file, 10LL, static_cast<long long>(held)});
}

// A by-hand file cut short or short of its points, whichever way it opens (the frame's own file, the
// editor's Open), from one whole file as the program writes it (CR LF) and the same with LF alone.
// Cut at any byte of its last point line before the TAB that closes the note, it is not opened: one
// message naming the file, no point of it taken, its bytes kept as they were. Ending at a line end
// before its count (or with the tables' sections there), it opens with the whole points it has and
// one message naming the file, the count it declares and the points it holds, however many documents
// read it after that; nothing is saved over it. Whole, also without the last line end once the closing TAB is there, it opens with every point
// and note and no message; so does a whole file of a writer that puts no TAB after the note.
TEST_F(StoredTable, AFileCutInsideItsLastPointLineOrShortOfItsPointsIsNeverOpenedSilently) {
    // The table with a reference instrument and notes, the last one the zero point's.
    {
        TDocLookupVonHand made;
        made.LocateFile();
        ASSERT_TRUE(CStoredTableFit::OpenFile(made, file));
        made.GetElementList()[6].SetValueFromString(10, "4711");
        made.GetElementList()[6].SetValueFromString(11, "gemessen");
        made.GetElementList()[9].SetValueFromString(11, "Nullpunkt, T=23.7\u00b0C");
        made.SetModified(true);
        made.Commit();
    }
    std::string program = bytesOf(file);
    program.erase(program.find("[LOOKUP00]"));
    std::vector<std::string> written;
    {
        TDocLookupVonHand whole;
        ASSERT_TRUE(whole.Open(file));
        written = pointsOf(whole);
    }
    ASSERT_EQ(written.size(), 10u);
    ASSERT_EQ(written[9].substr(written[9].rfind('|') + 1), "Nullpunkt, T=23.7\u00b0C");
    screen.clear();

    enum class EOpens { Whole, Short, Refused };
    struct Row {
        std::string name;
        std::string bytes;
        EOpens opens;
        std::size_t points; // of a file that opens
    };
    std::vector<Row> rows;
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        std::string whole = program;
        if (lineEnd == "\n")
            std::erase(whole, '\r');
        const std::string ending = lineEnd == "\r\n" ? "CR LF, " : "LF, ";
        const std::size_t marks = whole.find("\nElementList" + lineEnd) + 1;
        ASSERT_NE(marks, 0u);
        // The start of each point line and the end of the last.
        std::vector<std::size_t> lineStarts;
        for (std::size_t at = whole.find('\n', whole.find('\n', marks) + 1) + 1; at < whole.size();
             at = whole.find('\n', at) + 1)
            lineStarts.push_back(at);
        ASSERT_EQ(lineStarts.size(), 10u);
        const std::size_t last = lineStarts.back();
        // The TAB that closes the last point line's note: its twelfth.
        std::size_t closing = last;
        for (int tab = 0; tab < 12; ++tab)
            closing = whole.find('\t', closing) + 1;
        --closing;
        ASSERT_EQ(whole.substr(closing), "\t" + lineEnd);

        for (std::size_t k = 0; k < lineStarts.size(); ++k)
            rows.push_back({ending + "line end before point " + std::to_string(k), whole.substr(0, lineStarts[k]),
                            EOpens::Short, k});
        rows.push_back({ending + "the tables' sections after point 7",
                        whole.substr(0, lineStarts[8]) + "[LOOKUP00]" + lineEnd + "Ident=7" + lineEnd,
                        EOpens::Short, 8});
        for (std::size_t length = last + 1; length <= closing; ++length)
            rows.push_back({ending + "cut at " + std::to_string(length), whole.substr(0, length), EOpens::Refused, 0});
        for (std::size_t length = closing + 1; length <= whole.size(); ++length)
            rows.push_back({ending + "cut at " + std::to_string(length), whole.substr(0, length), EOpens::Whole, 10});

        // Another writer's lines: no TAB after the note. Whole with the line end; without it the note
        // may have lost its end.
        std::string other;
        for (std::size_t at = 0; at < whole.size();) {
            const std::size_t next = whole.find('\n', at) + 1;
            std::string line = whole.substr(at, next - at);
            if (at >= lineStarts.front())
                line.erase(line.size() - lineEnd.size() - 1, 1);
            other += line;
            at = next;
        }
        rows.push_back({ending + "another writer's whole file", other, EOpens::Whole, 10});
        rows.push_back({ending + "another writer's file without its last line end",
                        other.substr(0, other.size() - lineEnd.size()), EOpens::Refused, 0});
    }

    const std::string cutFile = (std::filesystem::path(TDocLookupVonHand::LookupFolder) / "cut.lookup").string();
    // The table the editor shows, read from the whole file.
    std::unique_ptr<TDocLookupVonHand> shown;
    const auto showWhole = [&] {
        writeBytes(file, program);
        shown = std::make_unique<TDocLookupVonHand>();
        shown->LocateFile();
        ASSERT_TRUE(CStoredTableFit::OpenFile(*shown, file));
    };
    showWhole();
    for (const Row& row : rows) {
        const std::size_t tail = std::min<std::size_t>(row.bytes.size(), 24);
        SCOPED_TRACE(row.name + ", ending ..." + row.bytes.substr(row.bytes.size() - tail, tail));
        const std::vector<std::string> expected(written.begin(), written.begin() + static_cast<long>(row.points));
        // The editor's Open: the table shown stays unless the file opens, row after row.
        {
            TDocLookupVonHand& doc = *shown;
            writeBytes(cutFile, row.bytes);
            CLookupEditorLogic editor;
            editor.SetDocument(&doc);
            screen.clear();
            screen.answerDialog(cutFile);
            editor.HandleOpen();
            if (row.opens == EOpens::Refused) {
                EXPECT_EQ(textsOf(screen.boxes()), std::vector<std::string>{GetText(2100) + "\n" + cutFile});
                EXPECT_EQ(doc.GetPropertyText("File"), file);
                EXPECT_EQ(pointsOf(doc), written);
            } else {
                EXPECT_EQ(textsOf(screen.boxes()), row.opens == EOpens::Whole
                                                       ? std::vector<std::string>{}
                                                       : std::vector<std::string>{shortOf(cutFile, row.points)});
                EXPECT_EQ(doc.GetPropertyText("File"), cutFile);
                EXPECT_EQ(pointsOf(doc), expected);
                editor.SetDocument(nullptr);
                showWhole();
            }
            EXPECT_EQ(bytesOf(cutFile), row.bytes);
        }
        // The frame's own file, found by the instrument's serial number. Cut inside a line, the one
        // message names it and the copy it is kept as, unchanged, before a fresh table takes its
        // place. Short of its points, it stays as it is.
        {
            writeBytes(file, row.bytes);
            TDocLookupVonHand doc;
            doc.LocateFile();
            screen.clear();
            const bool opened = CStoredTableFit::OpenFile(doc, file);
            const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
            if (row.opens == EOpens::Refused) {
                EXPECT_FALSE(opened);
                const std::string kept = CStoredTableFit::KeptName(file, 101.7, "SLPM", 1);
                EXPECT_EQ(textsOf(boxes), std::vector<std::string>{FormatIntegers(GetText(2201), {file, kept})});
                EXPECT_EQ(bytesOf(kept), row.bytes) << "kept as it was";
                std::filesystem::remove(kept);
                // The fresh table: no point of the cut file.
                ASSERT_EQ(doc.GetElementList().size(), 10u);
                EXPECT_EQ(doc.GetElementList()[6].GetReference(), doc.GetElementList()[6].GetDUT());
                EXPECT_EQ(doc.GetElementList()[9].GetNote(), "");
                continue;
            }
            EXPECT_TRUE(opened);
            EXPECT_EQ(textsOf(boxes), row.opens == EOpens::Whole ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{shortOf(file, row.points)});
            for (const FakeScreenServices::Box& box : boxes)
                EXPECT_EQ(box.icon, MsgIcon::Warning);
            EXPECT_EQ(pointsOf(doc), expected);
            EXPECT_FALSE(doc.IsModified());
            EXPECT_EQ(bytesOf(file), row.bytes) << "nothing saved over it";
            // The adjust tab's other frame reads the same file next: the user was told already.
            screen.clear();
            TDocLookupVonHand other;
            other.LocateFile();
            EXPECT_TRUE(CStoredTableFit::OpenFile(other, file));
            EXPECT_EQ(textsOf(screen.boxes()), std::vector<std::string>{});
            EXPECT_EQ(pointsOf(other), expected);
        }
    }
}

} // namespace

} // namespace correction_CStoredTableFit_test

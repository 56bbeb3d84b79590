// The parameter set: first-match lookups, the modified flag and its message, properties, the view
// hook, and the undo snapshot file (format, per-device names, what Undo writes back).

#include "devices/IncompleteTables.h"
#include "devices/TDocParamDump.h"
#include "devices/TParamBackupCompareGrid.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"
#include "support/FakeDevice.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace devices_TDocParamDump_test {

namespace {

namespace fs = std::filesystem;

// Records only the message numbers a document sends. count() tells how many times one of them
// arrived.
class MessageLog : public TDocumentObserver {
public:
    ~MessageLog() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override { messages.push_back(notification.message); }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    int count(int message) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }
    std::vector<int> messages;
};

// A uint16 entry at address 100 plus the order ID, in table 0 and PID set 0 unless told otherwise.
TDevParam entry(int orderId, const std::string& value, int index = 0, int subIndex = 0,
                const std::string& name = "P") {
    return TDevParam(enumOrderID{orderId}, name, 100 + orderId, ctUInt16, value, false, index, subIndex);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Four bytes in little-endian order: u32(0x0102) gives 02 01 00 00.
std::string u32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// setValue returns true only when the stored text is already the one given. A changed text returns
// false, marks the set modified and sends one message. A missing order ID returns false and
// changes nothing.
TEST(TDocParamDump, SetValueSendsOneModifiedMessageOnlyWhenTheTextChanges) {
    struct Case {
        int orderId;
        std::string value;
        bool result;
        int messages;
    };
    const Case cases[] = {
        {20, "1.5", true, 0},  // the text already stored
        {20, "2.5", false, 1}, // a new text: stored, modified
        {99, "1.5", false, 0}, // no entry has the order ID
    };
    for (const Case& c : cases) {
        TDocParamDump dump(nullptr, "");
        dump.addParam(entry(20, "1.5"));
        dump.addParam(entry(20, "other"));
        MessageLog log;
        dump.AddView(&log);
        EXPECT_EQ(dump.setValue(c.value, c.orderId), c.result) << c.orderId << " " << c.value;
        EXPECT_EQ(log.count(WM_DOC_MODIFIED), c.messages);
        EXPECT_EQ(dump.IsModified(), c.messages > 0);
        EXPECT_EQ(dump.getValue(20), c.orderId == 20 ? c.value : "1.5");
        // The second entry with order ID 20 keeps "other" in every case.
        EXPECT_EQ(dump.getParams()[1].value, "other") << "only the first entry of an order ID is touched";
    }
}

TEST(TDocParamDump, UnknownOrderIdReadsEmptyAndZero) {
    TDocParamDump dump(nullptr, "");
    dump.addParam(entry(58, "7"));
    EXPECT_EQ(dump.getValueAsInt(58), 7);
    // A missing order ID reads as an empty text and as 0.
    EXPECT_EQ(dump.getValue(59), "");
    EXPECT_EQ(dump.getValueAsInt(59), 0);
}

// Entries are filtered by order ID. An index other than -1 picks the first entry with that index
// and ignores the sub-index. With index -1, a sub-index other than -1 decides. With both -1, the
// first entry wins.
TEST(TDocParamDump, GetParamPicksByIndexThenSubIndexAmongTheOrderIdsEntries) {
    TDocParamDump dump(nullptr, "");
    dump.addParam(entry(7, "first", 1, 0));
    dump.addParam(entry(8, "other", 2, 3));
    dump.addParam(entry(7, "index2", 2, 0));
    dump.addParam(entry(7, "index2sub3", 2, 3));
    struct Case {
        int orderId, index, subIndex;
        std::string value; // "None" names a default entry
    };
    const Case cases[] = {
        {7, 2, 3, "index2"},      // with an index the sub-index is not compared
        {7, -1, 3, "index2sub3"}, // without one, the sub-index decides
        {7, -1, -1, "first"},     // neither: the first entry
        {7, -1, 4, "None"},       // no entry with that sub-index
        {7, 5, -1, "None"},       // no entry with that index
        {0, 2, 3, "None"},        // order ID 0 is always a default entry
    };
    for (const Case& c : cases) {
        const TDevParam found = dump.getParam(c.orderId, c.index, c.subIndex);
        if (c.value == "None") {
            // A miss returns a default entry named "None", with index and sub-index -1.
            EXPECT_EQ(found, TDevParam()) << c.orderId << " " << c.index << " " << c.subIndex;
            EXPECT_EQ(found.name, "None");
            EXPECT_EQ(found.index, -1);
            EXPECT_EQ(found.subIndex, -1);
        } else {
            EXPECT_EQ(found.value, c.value) << c.orderId << " " << c.index << " " << c.subIndex;
        }
    }
    // Order ID 9 has no entry at all, and that throws instead of returning the default.
    EXPECT_THROW(dump.getParam(9, -1, -1), std::out_of_range);
}

TEST(TDocParamDump, FindParamStartsAtTheGivenPosition) {
    TDocParamDump dump(nullptr, "");
    dump.addParam(entry(7, "a"));
    dump.addParam(entry(8, "b"));
    dump.addParam(entry(7, "c"));
    EXPECT_EQ(dump.findParam(7, 0), 0);
    // The search starts at the given position. A start of 3 equals the size and finds nothing.
    EXPECT_EQ(dump.findParam(7, 1), 2);
    EXPECT_EQ(dump.findParam(7, 3), -1);
    EXPECT_EQ(dump.findParam(9, 0), -1);
}

TEST(TDocParamDump, InvalidateMarksEvenAnEmptySetModifiedOnce) {
    TDocParamDump empty(nullptr, "");
    MessageLog log;
    empty.AddView(&log);
    // Even with no entries, invalidating sets the modified flag and sends one WM_DOC_MODIFIED.
    empty.invalidateValues();
    EXPECT_TRUE(empty.IsModified());
    EXPECT_EQ(log.count(WM_DOC_MODIFIED), 1);

    TDocParamDump dump(nullptr, "");
    dump.addParam(entry(7, "a"));
    dump.addParam(entry(8, "b"));
    dump.invalidateValues();
    // Every entry gets "-999999", the value that writes and undo treat as no value.
    for (const TDevParam& p : dump.getParams())
        EXPECT_EQ(p.value, "-999999");
}

TEST(TDocParamDump, EntryChangesLeaveTheModifiedFlagAlone) {
    TDocParamDump dump(nullptr, "");
    MessageLog log;
    dump.AddView(&log);
    dump.addParam(entry(7, "a"));
    // setParams replaces the entries rather than appending to them, so only 2 remain.
    dump.setParams({entry(8, "b"), entry(9, "c")});
    EXPECT_EQ(dump.getParams().size(), 2u);
    dump.clearParams();
    // Adding, replacing and clearing entries never set the modified flag and never send the
    // message.
    EXPECT_FALSE(dump.IsModified());
    EXPECT_EQ(log.count(WM_DOC_MODIFIED), 0);
}

TEST(TDocParamDump, PropertiesByNameAndNumber) {
    TDocParamDump dump(nullptr, "123456");
    EXPECT_EQ(dump.GetPropertyText("Device"), "123456");
    EXPECT_EQ(dump.GetPropertyText("Description"), "TDocParamDump");
    // Property numbers follow this list from 10 to 16: Progress is 10 and ID is 16.
    const char* names[] = {"Progress", "DeviceType", "DumpType", "UndoIndex", "UndoMax", "Device", "ID"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dump.FindProperty(names[i]), 10 + i);
    EXPECT_EQ(dump.FindProperty("undomax"), -1) << "names are compared exactly";

    TPropertyValue value;
    // GetProperty returns the number it was asked for. UndoMax starts at 1 and UndoIndex at 0.
    EXPECT_EQ(dump.GetProperty(TDocParamDump::PropUndoMax, value), TDocParamDump::PropUndoMax);
    EXPECT_EQ(std::get<std::int32_t>(value), 1);
    EXPECT_EQ(dump.GetProperty(TDocParamDump::PropUndoIndex, value), TDocParamDump::PropUndoIndex);
    EXPECT_EQ(std::get<std::int32_t>(value), 0);
    EXPECT_TRUE(dump.SetProperty(TDocParamDump::PropDeviceType, std::int32_t{4}));
    dump.GetProperty(TDocParamDump::PropDeviceType, value);
    EXPECT_EQ(std::get<std::int32_t>(value), 4);
    // A value of the wrong kind is refused, and so is setting Device at all.
    EXPECT_FALSE(dump.SetProperty(TDocParamDump::PropDeviceType, std::string("4")));
    EXPECT_FALSE(dump.SetProperty(TDocParamDump::PropDevice, std::int32_t{4}));
}

class RecordingGrid : public TParamBackupCompareGrid {
public:
    ~RecordingGrid() override { DetachFromDocuments(); }
    void LoadDump() override { calls.push_back("LoadDump"); }
    void ShowView() override { calls.push_back("ShowView"); }
    void Notify(TDocNotification) override {}
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::vector<std::string> calls;
};

TEST(TDocParamDump, UpdateViewRebuildsThenShowsTheGrid) {
    TDocParamDump dump(nullptr, "");
    // With no view set, updateView does nothing.
    dump.updateView(); // no view: nothing
    RecordingGrid grid;
    dump.setView(&grid);
    EXPECT_EQ(dump.getView(), &grid);
    dump.updateView();
    // The grid is rebuilt first and then shown.
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"LoadDump", "ShowView"}));
}

// ---------------------------------------------------------------- undo snapshot

TEST(UndoRecords, EveryFieldRoundTripsWithCp1252Texts) {
    const std::vector<TDevParam> records = {
        TDevParam(enumOrderID{34}, "Gas/Medium Short ä", 1234, ctText8, "Luft ä", true, 3, 4),
        TDevParam(enumOrderID{229}, "##Kurve", -1, enumCastType{0}, "", false, -1, -1),
    };
    // The name and value are stored as single 8-bit bytes, and decoding turns them back into the
    // same texts.
    const std::string bytes = TDocParamDump::EncodeUndoRecords(records);
    const auto decoded = TDocParamDump::DecodeUndoRecords(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, records);
    // The name is 8-bit in the file: "ä" is the single byte 0xE4.
    EXPECT_NE(bytes.find(std::string("Luft \xE4", 6)), std::string::npos);
}

TEST(UndoRecords, TheLayoutIsLittleEndianWithLengthPrefixedTexts) {
    // The layout is: record count, order ID, name length and name, address, cast type, value
    // length and value, one read-only byte, then index and sub-index. Index -1 is stored as
    // 0xFFFFFFFF, and ctFloat as 1.
    const std::string bytes = TDocParamDump::EncodeUndoRecords(
        {TDevParam(enumOrderID{20}, "Fl", 0x0102, ctFloat, "5", true, -1, 2)});
    const std::string expected = u32(1) + u32(20) + u32(2) + "Fl" + u32(0x0102) + u32(1) + u32(1) + "5" +
                                 std::string(1, '\x01') + u32(0xFFFFFFFF) + u32(2);
    EXPECT_EQ(bytes, expected);
}

TEST(UndoRecords, AccessCodesGoInAsEmptyTextsAndLongTextsAreCut) {
    std::vector<TDevParam> records;
    // Order IDs 86, 204 and 216 are stored with an empty value, whatever their value was.
    for (int id : {86, 204, 216})
        records.push_back(TDevParam(enumOrderID{id}, "Password", 0, ctUInt16, "4711", false, 0, 0));
    records.push_back(
        TDevParam(enumOrderID{41}, "TagName", 0, ctText50, std::string(1200, 'x'), false, 0, 0));
    const auto decoded = TDocParamDump::DecodeUndoRecords(TDocParamDump::EncodeUndoRecords(records));
    ASSERT_TRUE(decoded);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*decoded)[i].value, "");
    // A 1200-character value is cut to 999 characters.
    EXPECT_EQ((*decoded)[3].value, std::string(999, 'x'));
}

TEST(UndoRecords, ADamagedFileIsRefusedWhole) {
    const std::string good = TDocParamDump::EncodeUndoRecords({entry(20, "1"), entry(21, "2")});
    // One record whose name claims 1000 bytes, and which carries them, is still refused.
    std::string tooLong = u32(1) + u32(20) + u32(1000) + std::string(1000, 'n') + u32(0) + u32(0) + u32(0) +
                          std::string(1, '\0') + u32(0) + u32(0);
    EXPECT_FALSE(TDocParamDump::DecodeUndoRecords(tooLong));
    // Dropping one byte, claiming 3 records where only 2 follow, or an empty input all yield no
    // records at all.
    EXPECT_FALSE(TDocParamDump::DecodeUndoRecords(good.substr(0, good.size() - 1)));
    EXPECT_FALSE(TDocParamDump::DecodeUndoRecords(u32(3) + good.substr(4))) << "fewer records than counted";
    EXPECT_FALSE(TDocParamDump::DecodeUndoRecords(""));
    EXPECT_TRUE(TDocParamDump::DecodeUndoRecords(good));
}

class UndoFile : public ::testing::Test {
protected:
    TempProgramFolder folder;
    FakeScreenServices screen;

    // Names beginning with "_undo" in the folder, sorted.
    static std::vector<fs::path> undoFiles(const fs::path& dir) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("_undo", 0) == 0)
                files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(UndoFile, OnlyAModifiedSetIsWrittenAndWritingClearsTheFlagQuietly) {
    TDocParamDump dump(nullptr, "");
    // An unmodified set writes no snapshot and reports false.
    EXPECT_FALSE(dump.writeUndoFile());
    EXPECT_FALSE(fs::exists(folder.folder() / "_undo.un0"));

    MessageLog log;
    dump.AddView(&log);
    dump.invalidateValues(); // empty, but modified
    ASSERT_TRUE(dump.writeUndoFile());
    // A modified empty set writes only its record count of 0, as four zero bytes.
    EXPECT_EQ(readFile(folder.folder() / "_undo.un0"), std::string(4, '\0'));
    // Writing the snapshot clears the modified flag without sending another message.
    EXPECT_FALSE(dump.IsModified());
    EXPECT_EQ(log.count(WM_DOC_MODIFIED), 1) << "only invalidateValues told the view";
}

TEST_F(UndoFile, SaveUndoWritesTheIndexedFileAndResetsTheIndex) {
    TDocParamDump dump(nullptr, "");
    dump.addParam(entry(20, "1"));
    dump.setValue("2", 20);
    // saveUndo(3) writes the file ending in .un3, and the undo index reads 0 afterwards.
    ASSERT_TRUE(dump.saveUndo(3));
    EXPECT_EQ(undoFiles(folder.folder()), std::vector<fs::path>{"_undo.un3"});
    TPropertyValue index;
    dump.GetProperty(TDocParamDump::PropUndoIndex, index);
    EXPECT_EQ(std::get<std::int32_t>(index), 0);
}

TEST_F(UndoFile, EachDeviceHasItsOwnSnapshotAndUndoRestoresOnlyItsValues) {
    FakeDevice a, b;
    a.setSerialNumber("100001", false);
    // In the file name, '/' and ' ' in a serial number become '_', so "1000/02 x" gives
    // "_undo_1000_02_x.un0".
    b.setSerialNumber("1000/02 x", false);
    for (FakeDevice* d : {&a, &b})
        d->addRegister(TRegisterSetMb{FlowSoll, "FlowSoll", 10, 2, ctFloat, true, false});
    a.getParamDump()->setValue("11", FlowSoll);
    b.getParamDump()->setValue("22", FlowSoll);
    ASSERT_TRUE(a.getParamDump()->writeUndoFile());
    ASSERT_TRUE(b.getParamDump()->writeUndoFile());
    EXPECT_EQ(undoFiles(folder.folder()), (std::vector<fs::path>{"_undo_100001.un0", "_undo_1000_02_x.un0"}));

    b.getParamDump()->setValue("99", FlowSoll); // an edit after Apply
    EXPECT_TRUE(b.getParamDump()->readUndoFile());
    // Undo sends b its snapshot value 22, never touches a, and leaves b unmodified.
    EXPECT_EQ(b.writes.back(), std::make_pair(int{FlowSoll}, std::string("22")));
    EXPECT_TRUE(a.writes.empty());
    EXPECT_FALSE(b.getParamDump()->IsModified());
}

TEST_F(UndoFile, UndoSkipsNonValuesAndReadOnlyRegisters) {
    FakeDevice device;
    device.setSerialNumber("123456", false);
    device.addRegister(TRegisterSetMb{SerialNumber, "SerialNumber", 1, 2, ctUInt32, true, true});
    device.getParamDump()->invalidateValues();
    writeFile(device.getParamDump()->undoFilePath(),
              TDocParamDump::EncodeUndoRecords(
                  {entry(20, ""), entry(21, "-999999"), entry(SerialNumber, "654321"), entry(25, "3.5")}));
    EXPECT_TRUE(device.getParamDump()->readUndoFile());
    EXPECT_EQ(device.writes, (std::vector<std::pair<int, std::string>>{{25, "3.5"}}));
}

TEST_F(UndoFile, ADamagedOrMissingSnapshotWritesNothing) {
    FakeDevice device;
    device.setSerialNumber("123456", false);
    device.getParamDump()->invalidateValues();
    EXPECT_FALSE(device.getParamDump()->readUndoFile()) << "no file";

    const std::string good = TDocParamDump::EncodeUndoRecords({entry(25, "1"), entry(26, "2")});
    std::string tooLong = u32(2) + u32(25) + u32(1000) + std::string(1000, 'n');
    // A snapshot cut short by 3 bytes, or one whose first name claims 1000 bytes, is refused
    // before any write, and the set stays modified.
    for (const std::string& bytes : {good.substr(0, good.size() - 3), tooLong}) {
        writeFile(device.getParamDump()->undoFilePath(), bytes);
        EXPECT_FALSE(device.getParamDump()->readUndoFile());
        EXPECT_TRUE(device.writes.empty());
        EXPECT_TRUE(device.getParamDump()->IsModified());
    }
}

TEST_F(UndoFile, AFailedWriteKeepsTheSetModifiedForAnotherTry) {
    FakeDevice device;
    device.getParamDump()->invalidateValues();
    writeFile(device.getParamDump()->undoFilePath(), TDocParamDump::EncodeUndoRecords({entry(25, "1")}));
    // The device reports every write as failed, so undo returns false and the set stays modified
    // for another attempt.
    device.writeSucceeds = false;
    EXPECT_FALSE(device.getParamDump()->readUndoFile());
    EXPECT_TRUE(device.getParamDump()->IsModified());
}

class UndoSelection : public ::testing::Test {
protected:
    // Taken before the program folder moves: the build's text table, for the refusal's words.
    const fs::path builtTexts = platform::resourcesFolder() / "Languages" / "Translation.xml";
    TempProgramFolder folder;
    FakeScreenServices screen;

    void SetUp() override {
        // A copy of the built translation table and an EN setting make the refusal's text English.
        // Resetting the language manager makes it load that copy.
        fs::create_directories(folder.folder() / "Resources" / "Languages");
        fs::copy_file(builtTexts, folder.folder() / "Resources" / "Languages" / "Translation.xml");
        folder.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        SLanguageManager::DeleteInstance();
    }
    void TearDown() override {
        SLanguageManager::DeleteInstance();
        // Incomplete-table marks are forgotten so no later test sees them.
        ForgetAllIncompleteTables();
    }
};

// Undo restores the selection the snapshot holds: never one of a slot that a cut write may have left
// half-written since, and then nothing at all.
TEST_F(UndoSelection, SelectsNoSlotThatMayHoldAHalfWrittenTable) {
    const struct {
        const char* held;      // LutSelect as the set holds it now
        int incomplete;        // the slot in the record
        bool refused;
    } cases[] = {
        {"1", 4, true},  // the snapshot's table 4 would be selected
        {"1", 3, false}, // another slot is in the record
        {"4", 4, false}, // table 4 is selected already: the undo chooses nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " held, table " + std::to_string(c.incomplete) + " in the record");
        // The file of incomplete tables and the marks in memory are both cleared, so every case
        // starts with none.
        fs::remove(IncompleteTablesFile());
        ForgetAllIncompleteTables();
        FakeDevice device;
        device.setSerialNumber("500415", false);
        device.addRegister(TRegisterSetMb{LutSelect, "LutSelect", 422, 1, ctUInt16, true, false});
        device.addRegister(TRegisterSetMb{FlowSoll, "FlowSoll", 10, 2, ctFloat, true, false});
        // The snapshot holds LutSelect 4 and FlowSoll 7. The edits after it change FlowSoll to 8
        // and LutSelect to the case's value.
        device.getParamDump()->setValue("4", LutSelect);
        device.getParamDump()->setValue("7", FlowSoll);
        ASSERT_TRUE(device.getParamDump()->writeUndoFile());
        device.getParamDump()->setValue(c.held, LutSelect);
        device.getParamDump()->setValue("8", FlowSoll);
        // Table number 4 marked incomplete shows up in the refusal as slot 3.
        MarkTableIncomplete("500415", c.incomplete);
        if (c.refused) {
            try {
                device.getParamDump()->readUndoFile();
                ADD_FAILURE() << "restored";
            } catch (const CExceptions& e) {
                // The refusal is thrown as CExceptions before anything is written, and the set
                // stays modified.
                EXPECT_EQ(e.getFirst().getMessage(), "LutSelect 4 would select table slot 3, which may hold an "
                                                     "incomplete table. Nothing was written.");
            }
            EXPECT_TRUE(device.writes.empty());
            EXPECT_TRUE(device.getParamDump()->IsModified());
        } else {
            // When the selection in the snapshot matches the one held, or the marked slot is
            // another one, undo goes ahead and restores FlowSoll 7.
            EXPECT_TRUE(device.getParamDump()->readUndoFile());
            EXPECT_NE(std::find(device.writes.begin(), device.writes.end(),
                                std::make_pair(int{FlowSoll}, std::string("7"))),
                      device.writes.end());
        }
    }
}

} // namespace

} // namespace devices_TDocParamDump_test

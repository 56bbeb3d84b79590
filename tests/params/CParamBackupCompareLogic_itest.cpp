// The backup page against a simulated instrument: reading a whole set, saving and opening it, writing
// it back (question, address check, value check, the write itself, the messages), the refusals, the
// bracket around every operation, and the generation-6 factory setting.

#include "params/CParamBackupCompareLogic.h"

#include "PageSimFixture.h"
#include "devices/TDocParamDumpDev.h"
#include "foundation/ApiErrors.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/TDocParamDumpFile.h"
#include "shell/SProjectManager.h"
#include "sim/Fault.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace params_CParamBackupCompareLogic_itest {

namespace fs = std::filesystem;

namespace {

// Tallies how often the page asks its view to show itself or to take a changed model, so a test
// can count those calls.
class CountingView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    void ModelChanged() override { ++changes; }
    int shows = 0;
    int changes = 0;
};

// Binary mode keeps the file's \r\n line ends byte for byte; a file that cannot be opened yields
// an empty string because the stream iterator equals the end iterator at once.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BackupPageOnTheLine : public PageSim {
protected:
    // Must run before anything touches page, which stays null until here; clearing the logs last
    // means the show's own traffic, waits and boxes never count in a test's expectations.
    void start(const std::string& version, int serial) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = serial;
        serve(config);
        // One lookup table keeps a whole-set transfer short.
        bus.addSlave(1).set(address(LutCount), 1);
        page = std::make_unique<CParamBackupCompareLogic>(view);
        page->ResetWaitMs = 0;
        page->ShowPage();
        clearLogs();
    }

    fs::path file(const std::string& name) const { return program.workFolder() / name; }

    // Reads the instrument and saves the set under the name; the logs start empty afterwards.
    void readAndSave(const std::string& name) {
        // The dialog answer is queued before the save click so the save dialog returns that path;
        // the ASSERT below ends only this helper on failure, not the calling test.
        page->ButtAuslesenClick();
        screen.answerDialog(file(name).string());
        page->ButtSpeichernClick();
        ASSERT_TRUE(fs::exists(file(name)));
        clearLogs();
    }
    // The path is queued first, so the open dialog the click raises returns it.
    void openFile(const fs::path& path) {
        screen.answerDialog(path.string());
        page->btnOpenClick();
    }
    // Replaces the value of the key's line in the file.
    void setKey(const fs::path& path, const std::string& key, const std::string& value) {
        // Searching for "\r\n" + key + "=" only matches a whole key at the start of a line, so a
        // key on the file's first line is not found; e.g. in "x\r\nFoo=12\r\n" at is 1, end is 9,
        // and the 6 bytes "Foo=12" become "Foo=" + value. On a last line with no trailing \r\n,
        // end is npos and replace runs to the end of the string.
        std::string bytes = readBytes(path);
        const std::size_t at = bytes.find("\r\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t end = bytes.find("\r\n", at + 2);
        bytes.replace(at + 2, end - at - 2, key + "=" + value);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    int activeId() const {
        TPropertyValue value;
        // Set ids count up as sets are added: 0 after the first read, 1 after an open, 2 after the
        // write that follows it; std::get throws if the property holds another type.
        page->Document().GetProperty(TDocParamBackupCompare::PropActiveDump, value);
        return std::get<std::int32_t>(value);
    }
    std::string lastBox() const { return screen.boxes().empty() ? "" : screen.boxes().back().text; }
    // Function codes 6 and 16 are the Modbus single and multiple register writes; each bool adds 0
    // or 1, so reads never count.
    std::size_t writeRequests() const {
        std::size_t count = 0;
        for (const sim::ModbusRequest& r : bus.requestLog())
            count += r.function == 6 || r.function == 16;
        return count;
    }
    // The bracket left nothing behind: polling back, grid and sheets enabled, no busy mark, no cursor.
    void expectClosed() {
        // Only the first and last entry of each log is checked, so whatever the operation did in
        // between does not matter.
        ASSERT_FALSE(window.marks.empty());
        EXPECT_EQ(window.marks.front().first, 8);
        EXPECT_EQ(window.marks.back().first, 3);
        ASSERT_FALSE(window.gridEnabled.empty());
        EXPECT_FALSE(window.gridEnabled.front());
        EXPECT_TRUE(window.gridEnabled.back());
        // sheets must be exactly one disable then one enable, so hookSheets has to run before the
        // operation and only one bracketed operation may follow it.
        EXPECT_EQ(sheets, (std::vector<bool>{false, true}));
        EXPECT_FALSE(SProjectManager::GetInstance()->IsBusy());
        EXPECT_EQ(screen.hourglassDepth, 0);
    }

    CountingView view;
    std::unique_ptr<CParamBackupCompareLogic> page;
    std::vector<bool> sheets;

    // The page is destroyed first, while the simulated instrument and the project state it uses
    // still exist.
    void TearDown() override {
        page.reset();
        PageSim::TearDown();
    }
    // Records every enable or disable of the page control; page must exist, so call it after
    // start.
    void hookSheets() {
        page->SetPageControlEnabled = [this](bool enabled) { sheets.push_back(enabled); };
    }
};

TEST_F(BackupPageOnTheLine, ReadingMakesTheSetActiveAndFadesTheBar) {
    start("4.4.12", 400001);
    // A fresh page has no set, so reading is allowed and writing is not; after the read the first
    // set has id 0 and writing opens up.
    EXPECT_EQ(page->TaskState, CParamBackupCompareLogic::kStateNothingActive);
    EXPECT_TRUE(page->ReadEnabled);
    EXPECT_FALSE(page->WriteEnabled);
    hookSheets();
    page->ButtAuslesenClick();
    EXPECT_EQ(lastBox(), GetText(988));
    EXPECT_EQ(activeId(), 0);
    EXPECT_EQ(page->TaskState, CParamBackupCompareLogic::kStateIdle);
    EXPECT_TRUE(page->WriteEnabled);
    EXPECT_FALSE(page->ActiveDump()->getParams().empty());
    expectClosed();
    // The read's pauses are logged in order; the test pins their count and the first, second and
    // last lengths.
    ASSERT_EQ(waits.size(), 101u);
    EXPECT_EQ(waits.front().first, 1000u);
    EXPECT_EQ(waits[1].first, 4u);
    EXPECT_EQ(waits.back().first, 2u);
    EXPECT_EQ(page->Progress, 0);
}

TEST_F(BackupPageOnTheLine, ASavedSetOpensWithTheSameEntries) {
    start("6.0.11", 600011);
    readAndSave("round.bprm");
    openFile(file("round.bprm"));
    ASSERT_EQ(activeId(), 1);
    // Set 0 is the read and set 1 the opened file; they are compared entry by entry on name,
    // index, subIndex and value.
    const std::vector<TDevParam> read = page->Document().GetDump(0)->getParams();
    const std::vector<TDevParam> opened = page->Document().GetDump(1)->getParams();
    ASSERT_EQ(read.size(), opened.size());
    const std::vector<TRegisterSetMb> registers = device->getRegisterSet();
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].name);
        EXPECT_EQ(opened[i].name, read[i].name);
        EXPECT_EQ(opened[i].index, read[i].index);
        EXPECT_EQ(opened[i].subIndex, read[i].subIndex);
        EXPECT_EQ(opened[i].value, read[i].value);
    }
    // At least one entry carries "N/A", so that marker survives the save and the reopen unchanged.
    EXPECT_TRUE(
        std::any_of(opened.begin(), opened.end(), [](const TDevParam& e) { return e.value == "N/A"; }));
}

TEST_F(BackupPageOnTheLine, WritingAnOpenedFileGoesThroughANewSetBoundToTheInstrument) {
    start("4.4.12", 400002);
    readAndSave("write.bprm");
    openFile(file("write.bprm"));
    ASSERT_EQ(activeId(), 1);
    clearLogs();
    hookSheets();
    screen.answer(MsgResult::Yes);
    page->ButtSchreibenClick();
    // The first box is the write's question, three texts joined by newlines.
    EXPECT_EQ(screen.boxes().front().text, GetText(190) + "\n" + GetText(191) + "\n" + GetText(192));
    EXPECT_EQ(screen.boxes().front().caption, GetText(194)) << "a question, no error";
    EXPECT_EQ(lastBox(), GetText(989));
    EXPECT_EQ(activeId(), 2);
    // Writing an opened file adds a device-bound set (id 2) rather than writing through the file's
    // set.
    EXPECT_NE(dynamic_cast<TDocParamDumpDev*>(page->ActiveDump()), nullptr);
    EXPECT_FALSE(writes(86).empty()) << "the instrument is unlocked first";
    EXPECT_FALSE(writes(52).empty());
    EXPECT_FALSE(writes(78).empty());
    ASSERT_FALSE(writes(94).empty());
    // writes() returns positions in the request log, so the first register 86 write precedes the
    // first register 52 write and the last register 94 write follows the last register 78 write.
    EXPECT_LT(writes(86).front(), writes(52).front());
    EXPECT_GT(writes(94).back(), writes(78).back());
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_EQ(page->Progress, 0);
    expectClosed();
}

// The question names the file's address and the instrument's; the set never carries the address
// into the instrument, so Yes writes the set and the instrument stays where the grid has it.
TEST_F(BackupPageOnTheLine, ADifferentAddressInTheFileIsAskedNoWritesNothingAndYesKeepsTheAddress) {
    start("4.4.12", 400003);
    readAndSave("address.bprm");
    setKey(file("address.bprm"), "ModbusAddress", "5");
    openFile(file("address.bprm"));
    clearLogs();
    // Answers are used in order: Yes to the write question, No to the address question.
    screen.answer(MsgResult::Yes);
    screen.answer(MsgResult::No);
    page->ButtSchreibenClick();
    ASSERT_EQ(screen.boxes().size(), 2u);
    // The file's address 5 is passed twice and the instrument's address 1 once.
    EXPECT_EQ(screen.boxes()[1].text,
              FormatIntegers(GetText(1070), {std::string("5"), std::string("5"), "1"}) + "\n" + GetText(193));
    EXPECT_EQ(writeRequests(), 0u);
    // Refusing at the address question sends no write request and leaves the bar at 100.
    EXPECT_EQ(page->Progress, 100);

    // Reopening adds a new set; screen.clear drops the earlier boxes and answers so this round
    // starts from nothing.
    openFile(file("address.bprm"));
    clearLogs();
    screen.clear();
    screen.answer(MsgResult::Yes);
    screen.answer(MsgResult::Yes);
    page->ButtSchreibenClick();
    EXPECT_EQ(lastBox(), GetText(989));
    EXPECT_FALSE(writes(94).empty()) << "the set went in";
    // The ModbusAddress register is never written and the instrument still reports 1.
    EXPECT_TRUE(writes(ModbusAddress).empty());
    EXPECT_EQ(device->getValueFromDevice(ModbusAddress), "1");
}

TEST_F(BackupPageOnTheLine, ASetWrittenBackIntoTheInstrumentItWasReadFromNeedsNoFile) {
    start("4.4.12", 400004);
    page->ButtAuslesenClick();
    clearLogs();
    screen.answer(MsgResult::Yes);
    page->ButtSchreibenClick();
    // With no file opened, only two boxes appear.
    EXPECT_EQ(screen.boxes().size(), 2u) << "the write's question and its end";
    EXPECT_EQ(lastBox(), GetText(989));
    EXPECT_FALSE(writes(78).empty()) << "the restart that ends a write";

    // A save that cannot be written says so, with the file and the system's reason.
    const fs::path nowhere = file("missing") / "set.bprm";
    screen.answerDialog(nowhere.string());
    page->ButtSpeichernClick();
    // The save fails with ENOENT because the folder named "missing" does not exist, and no file is
    // left behind.
    EXPECT_EQ(lastBox(), FormatIntegers(GetText(1434), {nowhere.string(), SystemErrorText(ENOENT)}));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(BackupPageOnTheLine, WithoutASelectedDeviceReadingInformsAndOpeningAndWritingRefuse) {
    start("4.4.12", 400005);
    // Clearing the selected device leaves the page without an instrument.
    CDeviceContainer::getInstance()->setSelectedDevice("");
    page->ButtAuslesenClick();
    EXPECT_EQ(lastBox(), GetText(988));
    EXPECT_EQ(page->TaskState, CParamBackupCompareLogic::kStateNothingActive);
    page->btnOpenClick();
    // Opening refuses before any file dialog is raised.
    EXPECT_EQ(lastBox(), GetText(140));
    EXPECT_TRUE(screen.openDialogs().empty());
    page->ButtSchreibenClick();
    EXPECT_EQ(lastBox(), GetText(140));
    // Neither refusal nor the read created a set.
    EXPECT_EQ(page->Document().DumpCount(), 0);
}

TEST_F(BackupPageOnTheLine, AValueTheRegisterCannotTakeIsNamedAndNothingIsWritten) {
    start("4.4.12", 400006);
    readAndSave("value.bprm");
    std::string key;
    // Takes the first writable float entry with index -1 that holds a real value, so "abc" cannot
    // be turned into that register's value.
    for (const TDevParam& e : page->ActiveDump()->getParams())
        if (key.empty() && e.castType == ctFloat && e.index == -1 && !e.readOnly && e.value != "N/A")
            key = e.name;
    ASSERT_FALSE(key.empty());
    setKey(file("value.bprm"), key, "abc");
    openFile(file("value.bprm"));
    clearLogs();
    screen.answer(MsgResult::Yes);
    page->ButtSchreibenClick();
    // The box names the key and the rejected text, and the value check runs before any write
    // request goes out.
    EXPECT_EQ(lastBox(), FormatIntegers(GetText(1433), {key, std::string("abc")}));
    EXPECT_EQ(writeRequests(), 0u);
}

TEST_F(BackupPageOnTheLine, AnExceptionReplyHalfwayIsReportedAsAFailure) {
    start("4.4.12", 400007);
    readAndSave("fail.bprm");
    openFile(file("fail.bprm"));
    clearLogs();
    // Injects a Modbus exception reply with code 2 on slave 1, set up through after(20), so the
    // write stops partway.
    bus.injectFault(1, sim::Fault::exception(2).after(20));
    screen.answer(MsgResult::Yes);
    page->ButtSchreibenClick();
    const auto* written = dynamic_cast<const TDocParamDumpDev*>(page->ActiveDump());
    ASSERT_NE(written, nullptr);
    EXPECT_GT(written->WrittenEntries(), 0u);
    // Between 1 and 19 confirmed entries shows the write stopped partway, not at the start or the
    // end.
    EXPECT_LT(written->WrittenEntries(), 20u);
    // A refusal is no write sent without a reply: the confirmed entries, and nothing else written.
    EXPECT_EQ(lastBox(),
              FormatIntegers(GetText(2146), {std::string("400007")}) + "\n" +
                  FormatIntegers(GetText(2147), {static_cast<long long>(written->WrittenEntries())}) + "\n" +
                  GetText(2149));
    EXPECT_EQ(page->Progress, 0) << "the bar is cleared";
    EXPECT_EQ(page->TaskState, CParamBackupCompareLogic::kStateIdle);
    // The set that was partly written stays marked modified.
    EXPECT_TRUE(page->ActiveDump()->IsModified());
    EXPECT_EQ(window.marks.back().first, 3);
}

TEST_F(BackupPageOnTheLine, FilesThatDoNotFitAreRefusedAndTheActiveSetStays) {
    start("4.4.12", 400008);
    readAndSave("good.bprm");
    const std::string good = readBytes(file("good.bprm"));
    // Each variant makes one replacement in the good file; from must occur in it, since replace at
    // npos throws.
    auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string bytes = good;
        if (!from.empty())
            bytes.replace(bytes.find(from), from.size(), to);
        std::ofstream(file(name), std::ios::binary) << bytes;
    };
    variant("nocount.bprm", "\r\nLUT_Count=", "\r\nLUT_Gone=");
    variant("type.bprm", "DeviceType=4", "DeviceType=5");
    variant("notype.bprm", "DeviceType=4", "Device=4");
    std::ofstream(file("empty.bprm"), std::ios::binary) << "";
    // The explicit length keeps the embedded zero byte, which a plain literal would end the string
    // at.
    std::ofstream(file("garbage.bprm"), std::ios::binary) << std::string("\x01\xfe\x00zz\r\n\x7f", 7);
    struct Case {
        const char* name;
        std::string message;
    };
    // Only the file without LUT_Count gets its own message with the path; a changed or missing
    // type, an empty file and garbage all share one refusal.
    const Case cases[] = {{"nocount.bprm", GetText(1430) + "\n" + file("nocount.bprm").string()},
                          {"type.bprm", GetText(189)},
                          {"notype.bprm", GetText(189)},
                          {"empty.bprm", GetText(189)},
                          {"garbage.bprm", GetText(189)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openFile(file(c.name));
        EXPECT_EQ(lastBox(), c.message);
        // After each refusal, set 0 stays active and the page stays idle.
        EXPECT_EQ(activeId(), 0);
        EXPECT_EQ(page->TaskState, CParamBackupCompareLogic::kStateIdle);
    }
}

TEST_F(BackupPageOnTheLine, OnlyGeneration6HasTheFactorySetting) {
    start("6.0.11", 600012);
    EXPECT_TRUE(page->FactoryEnabled);
    const std::uint16_t factory = address(CParamBackupCompareLogic::kFactoryId);
    // Collects the first value of every write to the factory register, 0 for a write that carries
    // no values.
    auto factoryWrites = [&] {
        std::vector<std::uint16_t> values;
        for (const sim::ModbusRequest& r : bus.requestLog())
            if ((r.function == 6 || r.function == 16) && r.start == factory)
                values.push_back(r.values.empty() ? 0 : r.values.front());
        return values;
    };
    screen.answer(MsgResult::Yes);
    page->ButtonBackupClick();
    ASSERT_EQ(factoryWrites().size(), 1u);
    ASSERT_FALSE(reads(SerialNumber).empty());
    // The serial number is read before the factory register is written.
    EXPECT_LT(reads(SerialNumber).front(), writes(CParamBackupCompareLogic::kFactoryId).front());
    // Backup writes 2 and restore writes 1 to the factory register.
    EXPECT_EQ(lastWritten(CParamBackupCompareLogic::kFactoryId).front(), 2);
    EXPECT_EQ(screen.boxes().front().text, GetText(1099) + "\n" + GetText(193));
    clearLogs();
    screen.answer(MsgResult::Yes);
    page->ButtonRestoreClick();
    EXPECT_EQ(lastWritten(CParamBackupCompareLogic::kFactoryId).front(), 1);
    clearLogs();
    screen.answer(MsgResult::No);
    page->ButtonRestoreClick();
    // Answering No to the restore question sends no request at all.
    EXPECT_TRUE(bus.requestLog().empty());
}

TEST_F(BackupPageOnTheLine, Generations4And5HaveNoFactorySetting) {
    start("5.4.15", 500416);
    EXPECT_FALSE(page->FactoryEnabled);
}

} // namespace

} // namespace params_CParamBackupCompareLogic_itest

// The by-hand lookup document against simulated instruments: the new by-hand file of an instrument
// (golden), Process with its requests, pauses, report, last file and grid refresh, Undo, the preview
// and its one backup, ReturnToBackup, the failures of each step and what they leave behind, a
// second-series Process, and Process on a worker while a view copies the tables.

#include "support/SourceFile.h"
#include "LookupDocTestSupport.h"
#include "LutSimFixture.h"

#include "Justierung/AdjustmentLibrary.h"
#include "Justierung/AdjustmentPassword.h"
#include "Justierung/CJustierung.h"
#include "Justierung/TDocLookupVonHand.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TVersion.h"
#include "platform/ProfileFile.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Justierung_LookupDocument_itest {

namespace {

namespace fs = std::filesystem;
using namespace lutsim;
using lookupdoc::MessageView;
using Words = std::vector<std::uint16_t>;

// Register addresses of the 5.4.15 map.
constexpr int kLutAccess = 363;
constexpr int kLookupIdent = 364;
constexpr int kLookupInfo = 366;
constexpr int kPassword = 420;
constexpr int kLutSelect = 422;
constexpr int kSoftreset = 428;
// The three curves start 256 words apart: 4096, 4352 and 4608.
constexpr int kTicks = 4096;
constexpr int kTicks4000 = 4352;
constexpr int kTicksC000 = 4608;

// The table slot the instrument works with in these tests.
constexpr int kSlot = 2;

// Returns the whole file byte for byte, or an empty string if the file cannot be opened.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens in binary mode and truncates, so the file ends up holding exactly these bytes.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// A table write is a function-16 request that starts between 4096 and the last word of the third
// curve, that is, below 4864.
bool isTableWrite(const sim::ModbusRequest& r) {
    return r.function == 16 && r.start >= kTicks && r.start < kTicksC000 + 256;
}

// Gives up to the first n words, and fewer when the list is shorter, so the end iterator never
// runs past the list.
Words firstWords(const Words& words, std::size_t n = 254) {
    return Words(words.begin(), words.begin() + static_cast<long>(std::min(n, words.size())));
}

// The words a curve scaled by the factor arrives as: each point cut to a whole number.
Words scaledWords(const Words& words, double factor) {
    Words result;
    for (std::uint16_t w : words) {
        const double value = static_cast<double>(static_cast<std::int16_t>(w));
        const float cell = static_cast<float>(value * factor);
        result.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::trunc(cell))));
    }
    return result;
}

// Every point's instrument reads 2 % high against its reference.
void pointsTwoPercentHigh(TDocLookup& doc) {
    // Each reference is nominal * 0.5 + 1, and each instrument reading is 1.02 times that. A
    // nominal of 100 gives 51 and 52.02.
    for (TListElement& point : doc.GetElementList()) {
        const float reference = point.GetNominal() * 0.5f + 1.0f;
        point.SetReference(reference);
        point.SetDUT(reference * 1.02f);
    }
}

// The real engine, with the program's own library or one that accepts only the password given.
TAdjustmentEngineFactory realEngine(std::string libraryPassword = "") {
    // An empty password leaves the library null when it is given to CJustierung. Any other
    // password builds a library that accepts only that one.
    return [libraryPassword](TDocLookup& doc) {
        std::shared_ptr<IAdjustmentLibrary> library;
        if (!libraryPassword.empty())
            library = std::make_shared<AdjustmentLibrary>(libraryPassword);
        return std::make_unique<CJustierung>(doc, library);
    };
}

Words dividedWords(const Words& words, double divisor) {
    Words result;
    for (std::uint16_t w : words)
        result.push_back(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::round(static_cast<std::int16_t>(w) / divisor))));
    return result;
}

} // namespace

// Lets gtest print the boxes in failure messages, showing text and caption only.
inline std::ostream& operator<<(std::ostream& out, const FakeScreenServices::Box& box) {
    return out << "{" << box.text << " | " << box.caption << "}";
}

namespace {

// Joins the texts with "\n", so {178, 179} gives text 178, a newline, then text 179.
std::string boxText(std::initializer_list<int> texts) {
    std::string text;
    for (int n : texts)
        text += (text.empty() ? "" : "\n") + GetText(n);
    return text;
}

// A generation-5 instrument (serial 200001) listed and selected in the device container, working
// with table slot 2, whose three curves tell their points apart.
class LookupDocumentOnGeneration5 : public ::testing::Test {
protected:
    static constexpr unsigned kBaud = 115200;

    // The program folder, the replaced pauses, the number and date formats and a fixed clock are
    // all set before the bus is built. This makes the written files and idents repeatable.
    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        recordWaits();
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });

        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "5.4.15";
        config.serial = 200001;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        // Noise 0 makes every reading of the simulated plant repeatable.
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        for (int table : {55, 56, 57})
            instrument().setTableWords(table, kSlot, tableWords(table * 3));
        // The info word is a number in the tables an instrument keeps.
        instrument().setTableWords(54, kSlot, sim::encodeText("15360", kText8, 4));
        // Kept before any test changes table 56, as the baseline for the scaled, undone and
        // restored checks.
        original56 = instrument().bankedWords(56, kSlot);

        CInterfaceSettings port(bus.path());
        port.baudRate = kBaud;
        auto driver = std::make_unique<CDeviceDravo5>(1, port, false);
        // Order 87 gets the slot number before the driver goes into the container.
        ASSERT_TRUE(driver->setValueAsFloat(87, kSlot, true));
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("200001", 1, 5, std::move(driver)));
        CDeviceContainer::getInstance()->setSelectedDevice("200001");
        // Boxes from setup are dropped, so each test counts only its own.
        screen.clear();
    }

    void TearDown() override {
        // The container is deleted before the bus stops, while the driver's line is still served.
        justierung::SetJustierungWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        SetNowForTesting({});
        program.leave();
    }

    sim::SimInstrument& instrument() { return *instruments.front(); }

    // The pauses are recorded, not spent; beforeWait runs first with the number of the pause (from 1).
    void recordWaits() {
        // Pauses are recorded rather than spent. beforeWait is called after the record is added,
        // so it sees 1 for the first pause.
        justierung::SetJustierungWaitForTesting([this](unsigned ms) {
            waits.push_back(ms);
            if (beforeWait)
                beforeWait(waits.size());
        });
    }

    // The document of the selected instrument, opened as the workbench opens it, with its engine.
    void open(TDocLookupVonHand& doc, TAdjustmentEngineFactory engine = lookupdoc::scaling(56, 0.99)) {
        // The file is located before it is opened, because OpenFile takes the File property that
        // LocateFile sets. The logs are cleared afterwards, so the tests see only their own
        // requests.
        doc.LocateFile();
        doc.OpenFile(doc.GetPropertyText("File"));
        doc.SetAdjustmentEngineFactory(std::move(engine));
        bus.clearRequestLog();
        screen.clear();
        waits.clear();
    }

    std::vector<FakeScreenServices::Box> failureBoxes() const { return screen.boxes(); }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    Words original56;
    std::vector<unsigned> waits;
    std::function<void(std::size_t)> beforeWait;
};

// A first open finds no file and writes a new one at once, so OpenFile returns false. The new
// document has 11 columns and 10 points, no last file, is not modified and shows no hourglass.
TEST_F(LookupDocumentOnGeneration5, ANewInstrumentGetsItsByHandFileAtOnce) {
    TDocLookupVonHand doc;
    doc.LocateFile();
    EXPECT_EQ(doc.GetPropertyText("File"), "lookup/200001_last.lookup");
    EXPECT_FALSE(doc.OpenFile(doc.GetPropertyText("File")));
    EXPECT_EQ(doc.GetColumns().size(), 11u);
    EXPECT_EQ(doc.GetElementList().size(), 10u);
    EXPECT_FALSE(doc.HasLastFile());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(screen.hourglassShown());

    const std::string written = readBytes("lookup/200001_last.lookup");
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "ByHand_200001_last.lookup";
    if (std::getenv("TARVO_UPDATE_GOLDEN"))
        writeBytes(golden, written);
    EXPECT_EQ(written, readBytes(golden));

    // Opened again, the file gives the same document; the identity comes from the instrument.
    TDocLookupVonHand again;
    again.LocateFile();
    // The second open finds the file written above, so it returns true.
    EXPECT_TRUE(again.OpenFile(again.GetPropertyText("File")));
    EXPECT_EQ(again.GetPropertyText("Unit"), "ln/min");
    EXPECT_EQ(again.GetPropertyText("Media"), "N2");
    EXPECT_EQ(again.GetElementList().size(), 10u);
    EXPECT_EQ(again.GetElementList()[1].GetDUT(), 80.0f);
}

// The expected order is: read the slot and the table, unlock, send the three curves (4096, 4608,
// 4352), write the info word and the ident, soft reset with value 1, then select slot 2.
TEST_F(LookupDocumentOnGeneration5,
       ProcessWritesTheAdjustedTableThenRestartsTheInstrumentAndKeepsBothTables) {
    TDocLookupVonHand doc;
    std::vector<std::string> inputs;
    open(doc, lookupdoc::scaling(56, 0.99, &inputs));
    // The real pauses, to see them on the line.
    justierung::SetJustierungWaitForTesting(nullptr);

    // Real pauses are used here, so the request times show at least 1000 ms before the reset and
    // at least 3000 ms before the slot write.
    EXPECT_TRUE(doc.Process());

    const std::vector<sim::ModbusRequest> log = bus.requestLog();
    std::size_t at = 0;
    // Scans forward from the last match. A missing step is reported and returns the last index,
    // which keeps the indexing below within range.
    const auto next = [&](const char* what, const std::function<bool(const sim::ModbusRequest&)>& match) {
        while (at < log.size() && !match(log[at]))
            ++at;
        EXPECT_LT(at, log.size()) << what << " missing or out of order";
        return at < log.size() ? at++ : log.size() - 1;
    };
    const auto write = [](int start) {
        return [start](const sim::ModbusRequest& r) { return r.function == 16 && r.start == start; };
    };
    next("the slot read", [](const auto& r) { return r.function == 3 && r.start == kLutSelect; });
    next("the table read", [](const auto& r) { return r.function == 3 && r.start == kTicks; });
    const std::size_t unlock = next("the unlock", write(kPassword));
    for (int table : {kTicks, kTicksC000, kTicks4000})
        next("a table transfer", write(table));
    next("the info word", write(kLookupInfo));
    const std::size_t ident = next("the ident", write(kLookupIdent));
    const std::size_t reset = next("the soft reset", [](const auto& r) {
        return r.function == 6 && r.start == kSoftreset && r.values == Words{1};
    });
    const std::size_t slot = next("the slot", write(kLutSelect));
    EXPECT_EQ(log[slot].values, Words{kSlot});
    EXPECT_GE(log[reset].time - log[ident].time, std::chrono::milliseconds(1000));
    EXPECT_GE(log[slot].time - log[reset].time, std::chrono::milliseconds(3000));
    // No request before the unlock is a table write.
    for (std::size_t i = 0; i < unlock; ++i)
        EXPECT_FALSE(isTableWrite(log[i])) << "nothing is written before the unlock";

    EXPECT_EQ(firstWords(instrument().bankedWords(56, kSlot)), firstWords(scaledWords(original56, 0.99)));
    // The engine is given the backup file's path as its input.
    EXPECT_EQ(inputs, std::vector<std::string>{"lookup/200001_backup_toDLL.xml"});
    // Both tables carry the program's name and file version as Operator.
    const std::string program = "GetTarvo " + TVersion().GetFileVersion();
    const TDocLookup::TLutCopies tables = doc.CopyLuts();
    EXPECT_EQ(LUT(tables.before).getParameter("Operator"), program);
    EXPECT_EQ(LUT(tables.after).getParameter("Operator"), program);
    EXPECT_EQ(LUT(tables.after).getParameter("Comment"), "Lookup nach Justierung");
    EXPECT_TRUE(fs::exists(TDocLookup::AdjustmentReportFile));
    // The grid is refreshed exactly once per successful Process.
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_TRUE(screen.boxes().empty());

    const std::string lastFile = doc.GetPropertyText("LastFile");
    // The last file holds both tables as LOOKUP00 and LOOKUP01, which is the undo data.
    EXPECT_EQ(platform::profileSections(lastFile), (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
    EXPECT_EQ(platform::readProfileString(lastFile, "LOOKUP01", "Operator", ""), program);
    EXPECT_TRUE(doc.HasLastFile());
    TDocLookupVonHand reopened;
    reopened.LocateFile();
    EXPECT_TRUE(reopened.OpenFile(reopened.GetPropertyText("File")));
    EXPECT_TRUE(reopened.HasLastFile());

    // An edited point committed afterwards keeps the undo data.
    doc.GetElementList()[3].SetValueFromString(2, "42");
    doc.SetModified(true);
    doc.Commit();
    EXPECT_EQ(platform::profileSections(lastFile), (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
    EXPECT_TRUE(doc.HasLastFile());
}

// Undo writes back table 56 from before and leaves 55 and 57 as they were. It ends by selecting
// slot 2 again. The pauses are three between tables, one before the reset and 3000 before the slot
// write.
TEST_F(LookupDocumentOnGeneration5, UndoWritesTheTableFromBeforeBackIntoTheSlotItReadBeforeTheReset) {
    TDocLookupVonHand doc;
    open(doc);
    ASSERT_TRUE(doc.Process());
    ASSERT_NE(firstWords(instrument().bankedWords(56, kSlot)), firstWords(original56));
    bus.clearRequestLog();
    waits.clear();

    EXPECT_TRUE(doc.Undo());

    EXPECT_EQ(firstWords(instrument().bankedWords(56, kSlot)), firstWords(original56));
    for (int table : {55, 57})
        EXPECT_EQ(firstWords(instrument().bankedWords(table, kSlot)), firstWords(tableWords(table * 3)))
            << table;
    const std::vector<sim::ModbusRequest> log = bus.requestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().function, 16);
    EXPECT_EQ(log.back().start, kLutSelect);
    EXPECT_EQ(log.back().values, Words{kSlot});
    EXPECT_EQ(waits, (std::vector<unsigned>{1000, 1000, 1000, 1000, 3000}));
    // Undo drops LOOKUP00 and leaves only LOOKUP01. The next Undo therefore refuses and shows
    // texts 185 and 181.
    EXPECT_FALSE(doc.HasLastFile());
    EXPECT_EQ(platform::profileSections(doc.GetPropertyText("LastFile")),
              std::vector<std::string>{"LOOKUP01"});
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_FALSE(doc.Undo()) << "once per adjustment";
    ASSERT_EQ(screen.boxes().size(), 1u) << ::testing::PrintToString(screen.boxes());
    EXPECT_EQ(screen.boxes()[0].text, boxText({185, 181}));
}

// The first preview saves the instrument's table as the single LOOKUP00 of the backup file, passes
// it to the engine and writes nothing to the instrument. A later preview leaves that backup byte
// for byte as it was.
TEST_F(LookupDocumentOnGeneration5, TheFirstPreviewMakesTheBackupAndReturnToBackupWritesIt) {
    TDocLookupVonHand doc;
    std::vector<std::string> inputs;
    open(doc, lookupdoc::scaling(56, 0.99, &inputs));
    const std::string backupFile = doc.GetPropertyText("BackupFile");

    EXPECT_TRUE(doc.PreViewLookup());
    EXPECT_TRUE(doc.HasBackupFile());
    EXPECT_EQ(platform::profileSections(backupFile), std::vector<std::string>{"LOOKUP00"});
    EXPECT_EQ(doc.GetPropertyText("File"), "lookup/200001_last.lookup")
        << "the document's file is its own again";
    EXPECT_EQ(inputs, std::vector<std::string>{"lookup/200001_backup_toDLL.xml"});
    for (const auto& r : bus.requestLog())
        EXPECT_NE(r.function, 16) << "a preview writes nothing to the instrument";
    const std::string backup = readBytes(backupFile);

    // Another day, another table in the instrument: the backup stays the first one.
    SetNowForTesting([] { return EncodeDateTime({2024, 6, 1, 8, 0, 0, 0}); });
    // The instrument's table 56 now differs from the one that was backed up.
    instrument().setTableWords(56, kSlot, tableWords(7));
    EXPECT_TRUE(doc.PreViewLookup());
    EXPECT_EQ(readBytes(backupFile), backup);

    ASSERT_TRUE(doc.Process());
    ASSERT_NE(firstWords(instrument().bankedWords(56, kSlot)), firstWords(original56));
    // ReturnToBackup writes back the first table, not the one from the second preview.
    EXPECT_TRUE(doc.ReturnToBackup());
    EXPECT_EQ(firstWords(instrument().bankedWords(56, kSlot)), firstWords(original56));
    EXPECT_TRUE(screen.boxes().empty());
}

// The restart is refused at the fourth pause, yet slot 2 is still selected last. The pauses are
// five times 1000, with no 3000 pause.
TEST_F(LookupDocumentOnGeneration5, ARefusedRestartInReturnToBackupSelectsSlot2) {
    TDocLookupVonHand doc;
    open(doc);
    ASSERT_TRUE(doc.PreViewLookup());
    bus.clearRequestLog();
    // Three pauses between the tables, then the one before the restart.
    beforeWait = [this](std::size_t n) {
        if (n == 4)
            bus.injectFault(1, sim::Fault::exception(4));
    };

    EXPECT_FALSE(doc.ReturnToBackup());

    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    // The box joins texts 182, 182 and 183, under caption 103 with the error icon.
    EXPECT_EQ(boxes[0].text, boxText({182, 182, 183}));
    EXPECT_EQ(boxes[0].caption, GetText(103));
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    const std::vector<sim::ModbusRequest> log = bus.requestLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].start, kSoftreset);
    EXPECT_EQ(log.back().start, kLutSelect);
    EXPECT_EQ(log.back().values, Words{2});
    EXPECT_EQ(waits, (std::vector<unsigned>{1000, 1000, 1000, 1000, 1000}));
}

// The engine throws before anything is sent. There is no unlock and no table write, the last file
// stays byte-for-byte the same, there is no report and the grid is not refreshed.
TEST_F(LookupDocumentOnGeneration5, AFailingEngineEndsProcessBeforeAnythingIsWritten) {
    TDocLookupVonHand doc;
    open(doc, lookupdoc::throwing());
    const std::string lastFile = readBytes(doc.GetPropertyText("LastFile"));

    EXPECT_FALSE(doc.Process());

    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].text, boxText({178, 179}));
    EXPECT_EQ(boxes[0].caption, GetText(103));
    for (const auto& r : bus.requestLog()) {
        EXPECT_NE(r.start, kPassword) << "no unlock";
        EXPECT_FALSE(isTableWrite(r)) << "no transfer";
    }
    EXPECT_EQ(readBytes(doc.GetPropertyText("LastFile")), lastFile);
    EXPECT_FALSE(fs::exists(TDocLookup::AdjustmentReportFile));
    EXPECT_EQ(window.gridRefreshes, 0);
}

// The instrument reads 2 % high, so the real engine divides both flow curves by 1.02, rounded. The
// axis, table 55, is left as it was.
TEST_F(LookupDocumentOnGeneration5, ProcessWithTheRealEngineScalesBothFlowCurvesAndKeepsTheAxis) {
    TDocLookupVonHand doc;
    open(doc, realEngine());
    pointsTwoPercentHigh(doc);
    const Words axis = instrument().bankedWords(55, kSlot);
    const Words c000 = instrument().bankedWords(57, kSlot);

    ASSERT_TRUE(doc.Process()) << ::testing::PrintToString(screen.boxes());

    EXPECT_EQ(firstWords(instrument().bankedWords(56, kSlot)), firstWords(dividedWords(original56, 1.02)));
    EXPECT_EQ(firstWords(instrument().bankedWords(57, kSlot)), firstWords(dividedWords(c000, 1.02)));
    EXPECT_EQ(firstWords(instrument().bankedWords(55, kSlot)), firstWords(axis));
    const TDocLookup::TLutCopies luts = doc.CopyLuts();
    EXPECT_NE(luts.after.getIdent(), luts.before.getIdent()) << "a new ident";
    Words identWritten;
    for (const auto& r : bus.requestLog())
        if (r.function == 16 && r.start == kLookupIdent)
            identWritten = r.values;
    ASSERT_EQ(identWritten.size(), 2u);
    // The ident arrives as two words. Either word order is accepted, as long as together they give
    // the new ident.
    EXPECT_EQ((std::uint32_t{identWritten[0]} << 16 | identWritten[1]) == luts.after.getIdent() ||
                  (std::uint32_t{identWritten[1]} << 16 | identWritten[0]) == luts.after.getIdent(),
              true)
        << "the new ident went to register 53";
    EXPECT_EQ(platform::profileSections(doc.GetPropertyText("LastFile")),
              (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
}

// A library that accepts only another password refuses, so nothing at all is written. The
// program's password must not appear in any file under the current folder, except those with the
// ".INI" extension, nor in any monitor window line.
TEST_F(LookupDocumentOnGeneration5, ARefusingLibraryFailsProcessWithoutAWriteAndThePasswordStaysHidden) {
    const fs::path traceFile = fs::absolute("trace.txt");
    // Trace output goes to a file under the current folder, so the file search below covers it
    // too.
    platform::setTraceTarget(traceFile.string());
    TDocLookupVonHand doc;
    open(doc, realEngine("other123"));
    pointsTwoPercentHigh(doc);

    EXPECT_FALSE(doc.Process());
    platform::setTraceTarget("");

    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].text, boxText({178, 179}));
    for (const auto& r : bus.requestLog())
        EXPECT_NE(r.function, 16) << "no write after the reads: " << r.start;
    const std::string password = justierung::AdjustmentPassword();
    for (const auto& entry : fs::recursive_directory_iterator(fs::current_path())) {
        if (entry.is_regular_file() && entry.path().extension() != ".INI") {
            EXPECT_EQ(readBytes(entry.path()).find(password), std::string::npos) << entry.path();
        }
    }
    for (const auto& window : screen.monitorWindows())
        for (const std::string& line : window.lines)
            EXPECT_EQ(line.find(password), std::string::npos);
}

TEST_F(LookupDocumentOnGeneration5, ASilentTableReadFailsProcessAndLeavesNoBackupFromAPreview) {
    TDocLookupVonHand doc;
    open(doc);
    const std::string lastFile = readBytes(doc.GetPropertyText("LastFile"));
    // Process: the slot is read and synchronised (three requests), then the table read meets silence.
    bus.injectFault(1, sim::Fault::noReply(0).after(3));
    EXPECT_FALSE(doc.Process());
    bus.clearFaults(1);
    ASSERT_EQ(screen.boxes().size(), 1u) << ::testing::PrintToString(screen.boxes());
    EXPECT_EQ(screen.boxes()[0].text, boxText({178, 179}));
    // A failed Process leaves the last file byte-for-byte the same.
    EXPECT_EQ(readBytes(doc.GetPropertyText("LastFile")), lastFile);
    screen.clear();

    // The preview reads the slot (one request) and then the table.
    bus.injectFault(1, sim::Fault::noReply(0).after(1));
    EXPECT_FALSE(doc.PreViewLookup());
    bus.clearFaults(1);
    ASSERT_EQ(screen.boxes().size(), 1u) << ::testing::PrintToString(screen.boxes());
    EXPECT_EQ(screen.boxes()[0].text, boxText({173, 174}));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    // A preview whose read failed writes no backup file and leaves none recorded.
    EXPECT_FALSE(fs::exists(doc.GetPropertyText("BackupFile")));
    EXPECT_FALSE(doc.HasBackupFile());
}

// The restart's echo is wrong at the fourth pause, so Process fails. Both tables stay in the last
// file, Undo is still offered, and the grid is not refreshed.
TEST_F(LookupDocumentOnGeneration5, AWrongEchoOfTheRestartFailsProcessButKeepsTheUndoData) {
    TDocLookupVonHand doc;
    open(doc);
    // Three pauses between the tables, then the one before the restart.
    beforeWait = [this](std::size_t n) {
        if (n == 4)
            bus.injectFault(1, sim::Fault::wrongEcho());
    };

    EXPECT_FALSE(doc.Process());

    ASSERT_EQ(screen.boxes().size(), 1u) << ::testing::PrintToString(screen.boxes());
    EXPECT_EQ(screen.boxes()[0].text, boxText({178, 179}));
    EXPECT_EQ(platform::profileSections(doc.GetPropertyText("LastFile")),
              (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
    EXPECT_TRUE(doc.HasLastFile()) << "the instrument may hold the new table: undo is offered";
    EXPECT_EQ(window.gridRefreshes, 0);
}

// Process on a worker, as the workbench runs it, while the test's thread plays the views' thread.
class LookupDocumentThreads : public LookupDocumentOnGeneration5 {};

// The worker's Process must finish while the test's thread drains the queue every 5 ms and copies
// the tables in between. Exactly two updates arrive, and the last one already carries the adjusted
// table's comment.
TEST_F(LookupDocumentThreads, ProcessOnAWorkerNeverWaitsWhileTheViewsCopyTheTablesOnEveryUpdate) {
    TDocLookupVonHand doc;
    open(doc);
    MessageView view;
    doc.AddView(&view);

    // The test's thread runs nothing for the worker: the preview ends all the same.
    bool previewed = false;
    // The preview on its own thread finishes even though the test's thread does nothing for it.
    std::thread preview([&] { previewed = doc.PreViewLookup(); });
    preview.join();
    EXPECT_TRUE(previewed);
    view.clear();

    std::atomic<bool> done{false};
    bool processed = false;
    std::thread worker([&] {
        processed = doc.Process();
        done = true;
    });
    int updates = 0;
    std::string lastComment;
    const auto handle = [&](int message) {
        if (message != WM_DOC_UPDATE)
            return;
        ++updates;
        TDocLookup::TLutCopies tables = doc.CopyLuts();
        lastComment = tables.after.getParameter("Comment");
    };
    while (!done) {
        handle(view.takeQueued(std::chrono::milliseconds(5)));
        // Copies also between the updates, while the worker stores its tables.
        (void)doc.CopyLuts();
    }
    worker.join();
    // takeQueued returns 0 once the queue is empty, and that ends the loop.
    while (const int message = view.takeQueued(std::chrono::milliseconds(0)))
        handle(message);

    EXPECT_TRUE(processed);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(lastComment, "Lookup nach Justierung");
    EXPECT_EQ(firstWords(instrument().bankedWords(56, kSlot)), firstWords(scaledWords(original56, 0.99)));
    // The view is detached before the document goes away at the end of the test.
    doc.DetachView(&view);
}

// The worker's Process cut by a silent instrument in the middle of the table's blocks, while the test's
// thread asks, as the LUT page and the range page do, whether the slot may hold part of a table: it
// does from the first block on, and once the whole table went in on a sound line it does not.
TEST_F(LookupDocumentThreads, ASlotCutOnAWorkerIsHeldAsPossiblyHalfWrittenUntilAWholeTableWentIn) {
    TDocLookupVonHand doc;
    open(doc);
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->tableMayBeIncomplete(kSlot));
    auto blocks = std::make_shared<std::atomic<int>>(0);
    // A table write is recognised by function byte 16 and a start address, read big-endian from
    // bytes 2 and 3, inside the curve range. Block seven is carried out, and no reply is given
    // from then on.
    bus.setFrameHandler([this, blocks](const std::vector<std::uint8_t>& frame) {
        const bool tableWrite = frame.size() > 4 && frame[1] == 16 && ((frame[2] << 8) | frame[3]) >= kTicks &&
                                ((frame[2] << 8) | frame[3]) < kTicksC000 + 256;
        // The seventh block is carried out, and nothing is answered from there on.
        if (tableWrite && ++*blocks == 7)
            bus.injectFault(1, sim::Fault::noReply(0));
        return std::optional<std::vector<std::uint8_t>>();
    });

    std::atomic<bool> done{false};
    // Starts as true, so a false result can only come from Process itself.
    bool processed = true;
    std::thread worker([&] {
        processed = doc.Process();
        done = true;
    });
    // The test's thread keeps asking about the slot and the selected device while the worker runs,
    // to exercise both from two threads at once.
    while (!done) {
        (void)device->tableMayBeIncomplete(kSlot);
        (void)CDeviceContainer::getInstance()->getSelectedDevice();
        std::this_thread::yield();
    }
    worker.join();
    bus.setFrameHandler(nullptr);
    bus.clearFaults(1);

    EXPECT_FALSE(processed);
    EXPECT_GE(blocks->load(), 7);
    // Only slot 2, which was cut, is held as possibly incomplete. Slot 3 is not.
    EXPECT_TRUE(device->tableMayBeIncomplete(kSlot));
    EXPECT_FALSE(device->tableMayBeIncomplete(kSlot + 1));

    screen.clear();
    // A whole table written again on a sound line clears the mark.
    std::thread again([&] { processed = doc.Process(); });
    again.join();
    EXPECT_TRUE(processed) << ::testing::PrintToString(screen.boxes());
    EXPECT_FALSE(device->tableMayBeIncomplete(kSlot));
}

// A second-series instrument: no report, no restart and no slot selection.
class LookupDocumentOnSecondSeries : public SecondSeriesLut {
protected:
    // The driver is registered under serial 123456 and selected, after the simulated instrument is
    // served and connected.
    void SetUp() override {
        SecondSeriesLut::SetUp();
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        serve();
        connect();
        ASSERT_TRUE(CDeviceContainer::getInstance()->addTrelvanDevice(true, std::move(driver), "123456"));
        CDeviceContainer::getInstance()->setSelectedDevice("123456");
    }
    // The container goes before the base fixture tears down its line.
    void TearDown() override {
        justierung::SetJustierungWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        SecondSeriesLut::TearDown();
    }
};

// With scaling factor 0.5 on id 231, image point 100 of table 2 becomes the old value halved and
// cut toward zero. There is no box and no report, the grid is refreshed once, and the last file
// holds both tables.
TEST_F(LookupDocumentOnSecondSeries, ProcessWritesTheTablesWithoutReportOrRestart) {
    TDocLookupVonHand doc;
    doc.LocateFile();
    EXPECT_EQ(doc.GetPropertyText("File"), "lookup/123456_last.lookup");
    doc.OpenFile(doc.GetPropertyText("File"));
    std::vector<std::string> inputs;
    doc.SetAdjustmentEngineFactory(lookupdoc::scaling(231, 0.5, &inputs));
    const std::int16_t before = imagePoint(2, 100);
    screen.clear();

    EXPECT_TRUE(doc.Process());

    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(inputs, std::vector<std::string>{"lookup/123456_backup_toDLL.xml"});
    EXPECT_EQ(imagePoint(2, 100), static_cast<std::int16_t>(std::trunc(before * 0.5f)));
    EXPECT_FALSE(fs::exists(TDocLookup::AdjustmentReportFile));
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_EQ(platform::profileSections(doc.GetPropertyText("LastFile")),
              (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
}

// The program's library, keeping the input file of every run.
class KeepingLibrary : public IAdjustmentLibrary {
public:
    // Hands every call to the real library, keeping the input file's bytes before each adjustment.
    int setPassword(const char* password) override { return inner.setPassword(password); }
    int adjust(const char* path) override {
        inputs.push_back(readBytes(path));
        return inner.adjust(path);
    }
    AdjustmentLibrary inner{justierung::AdjustmentPassword()};
    std::vector<std::string> inputs;
};

// Returns the text from the opening tag up to the closing one, without the closing tag. For
// example, "<a>1</a>" with name "a" gives "<a>1". The result is empty if either tag is missing.
std::string elementText(const std::string& file, const std::string& name) {
    const std::size_t from = file.find("<" + name + ">");
    const std::size_t to = file.find("</" + name + ">");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : file.substr(from, to - from);
}

// Eight tables, 229 to 236, are adjusted in four runs, one per pair. Each run sends the axis that
// the previous run read back, and every point is divided by 1.02 and rounded.
TEST_F(LookupDocumentOnSecondSeries, TheRealEngineScalesEachOfTheEightTablesInItsOwnPlace) {
    TDocLookupVonHand doc;
    doc.LocateFile();
    doc.OpenFile(doc.GetPropertyText("File"));
    pointsTwoPercentHigh(doc);
    auto library = std::make_shared<KeepingLibrary>();
    doc.SetAdjustmentEngineFactory(
        [library](TDocLookup& d) { return std::make_unique<CJustierung>(d, library); });
    // The points from 2 to 249 of each table are kept as the baseline for the final comparison.
    std::vector<std::vector<std::int16_t>> before(8);
    for (int k = 0; k < 8; ++k)
        for (int p = 2; p < 250; ++p)
            before[static_cast<std::size_t>(k)].push_back(imagePoint(k, p));
    screen.clear();

    // What the run said, should it fail: its boxes and exceptions windows.
    const auto said = [&] {
        std::string texts;
        for (const auto& box : screen.boxes())
            texts += "[" + box.caption + ": " + box.text + "] ";
        for (const auto& shown : screen.exceptionsWindows())
            texts +=
                "[exceptions: " +
                (shown.chain && !shown.chain->empty() ? shown.chain->back().getMessage() : shown.message) +
                "] ";
        return texts;
    };
    ASSERT_TRUE(doc.Process()) << said();

    ASSERT_EQ(library->inputs.size(), 4u) << "one run per pair; " << said();
    for (std::size_t run = 1; run < 4; ++run)
        EXPECT_EQ(elementText(library->inputs[run], "LookupTicks"),
                  elementText(library->inputs[run - 1], "LookupTicks"))
            << "the axis read back by one run is sent by the next";
    for (int k = 0; k < 8; ++k)
        // The image holds the points from 255 down: image points 2 on are curve points 253 and below.
        for (int p = 2; p < 250; ++p) {
            const std::int16_t was = before[static_cast<std::size_t>(k)][static_cast<std::size_t>(p - 2)];
            ASSERT_EQ(imagePoint(k, p), static_cast<std::int16_t>(std::round(was / 1.02)))
                << "table " << 229 + k << " point " << p;
        }
}

} // namespace

} // namespace Justierung_LookupDocument_itest

// The LUT data page against a simulated generation-5 instrument: the check list (at most 11 entries,
// the active table checked, empty tables marked), the button rules, activate, delete and rename with
// LutAccess put back, the production data file's tables and the transfer of the one chosen (by its
// section's name), the copy into the dialog's slot with both reports, and a transfer that fails.

#include "params/CParamLutDatenLogic.h"

#include "Justierung/JustierungWait.h"
#include "Justierung/LUT.h"
#include "PageSimFixture.h"
#include "devices/TLutWalk.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "sim/Fault.h"
#include "sim/SimInstrument.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace params_CParamLutDatenLogic_itest {

namespace {

namespace fs = std::filesystem;

// Counts ShowPageView calls; no test here reads the count.
class QuietView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

// One table to store: its slot number, the gas, range and unit texts, and its ident, where "0"
// makes the list show the slot as empty with text 958.
struct Table {
    int number;
    std::string gas;
    std::string range;
    std::string unit;
    std::string ident; // "0": empty
};

// A ";" list of 256 whole numbers, distinct per seed.
std::string listText(int seed) {
    // Value i is seed + 7*i - 900, each followed by ";": seed 100 starts "-800;-793;", and seed 0
    // gives every section's LookupTicks list.
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += std::to_string(seed + 7 * i - 900) + ";";
    return text;
}

class LutPageOnTheLine : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        // Calibration waits return at once, so transfers do not pause the test.
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        // The page finds production data files through the Produktion/DeviceDatPath setting, which
        // here points into the test's work folder.
        dataFolder = program.workFolder() / "devicedata";
        window.settings.writeString("Produktion", "DeviceDatPath", dataFolder.string());
    }
    void TearDown() override {
        // Restored before the base fixture tears down, the reverse of SetUp.
        justierung::SetJustierungWaitForTesting(nullptr);
        PageSim::TearDown();
    }

    void start(int lutCount = 15) {
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 500415;
        serve(config);
        // As the bus search leaves it.
        device->setSerialNumber("500415", false);
        // Register 58 holds the number of tables; 15 is more than the list shows.
        store(58, std::to_string(lutCount));
    }
    void store(int id, const std::string& value) {
        device->unlock();
        // Leaves the logs alone; select or the test clears them.
        ASSERT_TRUE(device->setValue(id, value, true)) << id;
    }
    void fill(const std::vector<Table>& tables) {
        // Each table's values go into the slot register 52 points at, so 52 is written first for
        // each table, all inside one TLutWalk.
        TLutWalk walk(*device);
        for (const Table& t : tables) {
            store(52, std::to_string(t.number));
            store(53, t.ident);
            store(34, t.gas);
            store(29, t.range);
            store(21, t.unit);
        }
    }
    void select(int lutSelect, int lutAccess) {
        // 87 picks the table the instrument measures with and 52 the one read and written; the
        // logs are cleared so the page's requests start the log.
        store(87, std::to_string(lutSelect));
        store(52, std::to_string(lutAccess));
        clearLogs();
    }
    int held(int id) { return TextToInt(device->getValueFromDevice(id)); }
    std::string heldIn(int table, int id) {
        // Points 52 at the table before reading the register from it.
        TLutWalk walk(*device);
        store(52, std::to_string(table));
        return device->getValueFromDevice(id);
    }

    // The production data file of the instrument, sections as given.
    void writeDataFile(const std::vector<std::pair<std::string, int>>& sections) {
        // The file sits under the data folder at the path the page is expected to show for serial
        // 500415.
        const fs::path file = dataFolder / "Dravo typ05" / "500" / "500415s05.dat";
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        // Lines end in CR LF, written in binary; a DATA1 section comes first and is not listed as
        // a table.
        out << "[DATA1]\r\nOperatorName=x\r\n";
        // Seed 200 makes ident 1200, gas "Ar200", range 200 and curve 0x4000 listText(200), which
        // the list shows as "LOOKUP02   Ar200   200   ln/min".
        for (const auto& [name, seed] : sections)
            out << "[" << name << "]\r\nLookupIdent=" << 1000 + seed << "\r\nLookupInfo=15360\r\nGas=Ar"
                << seed << "\r\nFlowRange=" << seed << "\r\nFlowUnit=ln/min\r\n"
                << "LookupTicks=" << listText(0) << "\r\nFlowTicks_0x4000=" << listText(seed)
                << "\r\nFlowTicks_0xC000=" << listText(-seed) << "\r\n";
    }
    // Points 0 to 253 of the curve 56 of a table (254 and 255 hold the end marks).
    std::vector<std::uint16_t> curve56(int table) {
        // Words of curve 56 of the table as the first simulated instrument holds them.
        std::vector<std::uint16_t> words = instruments.front()->bankedWords(56, table);
        words.resize(254);
        return words;
    }
    static std::vector<std::uint16_t> seedWords(int seed) {
        // The same values as listText, as 16-bit two's-complement words: seed 200 starts with
        // -700, held as 0xFD44.
        std::vector<std::uint16_t> words;
        for (int i = 0; i < 254; ++i)
            words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(seed + 7 * i - 900)));
        return words;
    }

    fs::path dataFolder;
    QuietView view;
    CParamLutDatenLogic page{view};
};

TEST_F(LutPageOnTheLine, ElevenEntriesAtMostWithTheAccessedTableCheckedWhenNoneIsSelected) {
    start(15);
    // Table 2 sits in entry 1, so entry i names table i + 1; table 4 with ident "0" shows as
    // empty.
    fill({{2, "Ar", "50", "ml/min", "7"}, {3, "He", "2", "l/min", "8"}, {4, "CO2", "1", "l/min", "0"}});
    // With no table selected (87 is 0) the check goes to the table 52 points at, table 3 in entry
    // 2, and 52 is put back to 3 after the list is read.
    select(0, 3);
    page.ShowPage();
    ASSERT_EQ(page.clbLookupActivateDeviceLUT.size(), 11u);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[1].text, "1: Ar, 50ml/min");
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[3].text, "3: " + GetText(958));
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(page.clbLookupActivateDeviceLUT[i].checked, i == 2) << i;
    EXPECT_EQ(page.clbItemIndex, 2);
    EXPECT_EQ(held(52), 3) << "LutAccess back as it was";
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(screen.hourglassDepth, 0);
}

TEST_F(LutPageOnTheLine, TheButtonsFollowTheSelectedEntry) {
    struct Case {
        int entry;
        bool activate, remove, rename, copy;
    };
    start(6);
    fill({{2, "Ar", "50", "ml/min", "7"}, {3, "He", "2", "l/min", "0"}});
    select(1, 1);
    page.ShowPage();
    // With table 1 active, its entry 0 allows only copy, entry 1 holding table 2 allows activate,
    // delete and rename, and the empty entry 2 and no selection allow nothing.
    for (const Case c : {Case{0, false, false, false, true}, Case{1, true, true, true, false},
                         Case{2, false, false, false, false}, Case{-1, false, false, false, false}}) {
        SCOPED_TRACE(c.entry);
        page.SelectEntry(c.entry);
        EXPECT_EQ(page.btnLookupActivateEnabled, c.activate);
        EXPECT_EQ(page.btnLookupDeleteEnabled, c.remove);
        EXPECT_EQ(page.btnRenameEnabled, c.rename);
        EXPECT_EQ(page.btnCopieEnabled, c.copy);
    }
    // Entry 0 unchecked: nothing at all.
    select(2, 2);
    page.ShowPage();
    page.SelectEntry(0);
    EXPECT_FALSE(page.btnCopieEnabled || page.btnLookupActivateEnabled || page.btnRenameEnabled);
}

TEST_F(LutPageOnTheLine, ActivatingWritesTheSelectThenPutsTheAccessOnItAndSaysWhich) {
    start(6);
    fill({{3, "He", "2", "l/min", "8"}});
    select(1, 1);
    page.ShowPage();
    clearLogs();
    page.SelectEntry(2);
    // Activating entry 2 writes 87 = 3 before 52 = 3, moves the check, refreshes the grid once and
    // names entry 2 in a box.
    page.btnLookupActivateClick();
    ASSERT_EQ(writes(87).size(), 1u);
    ASSERT_EQ(writes(52).size(), 1u);
    EXPECT_LT(writes(87)[0], writes(52)[0]);
    EXPECT_EQ(held(87), 3);
    EXPECT_EQ(held(52), 3) << "the access on the table the instrument now measures with";
    EXPECT_TRUE(page.clbLookupActivateDeviceLUT[2].checked);
    EXPECT_FALSE(page.clbLookupActivateDeviceLUT[0].checked);
    EXPECT_EQ(window.gridRefreshes, 1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(963));
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(962), {2}));
    EXPECT_NE(screen.boxes()[0].text.find('2'), std::string::npos);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

TEST_F(LutPageOnTheLine, TogglingAnyEntryActivatesIt) {
    start(6);
    select(1, 1);
    page.ShowPage();
    clearLogs();
    // Clicking a check box activates its entry even when it is already the active one, with the
    // same box.
    page.OnClickCheck(0);
    EXPECT_EQ(held(87), 1);
    EXPECT_EQ(screen.boxes().size(), 1u);
}

TEST_F(LutPageOnTheLine, DeletingTheActiveTableIsRefusedAndAConfirmedDeleteEmptiesTheTable) {
    start(6);
    fill({{2, "Ar", "50", "ml/min", "7"}, {3, "He", "2", "l/min", "8"}});
    select(2, 2);
    page.ShowPage();
    clearLogs();
    page.SelectEntry(1);
    // Entry 1 holds the active table 2, so the delete is refused in a box and no request is sent.
    page.btnLookupDeleteClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(969));
    EXPECT_EQ(screen.boxes()[0].text, GetText(964));
    EXPECT_TRUE(bus.requestLog().empty());

    clearLogs();
    page.SelectEntry(2);
    screen.answer(MsgResult::Yes);
    // After Yes, table 3's ident is 0, table 2's stays 7, the entry is relabelled empty without
    // reading the gas, and 52 returns to 2.
    page.btnLookupDeleteClick();
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(965), {std::string("2")}));
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[2].text, "2: " + GetText(958));
    EXPECT_TRUE(reads(34).empty()) << "the entry changes without a read";
    EXPECT_EQ(held(52), 2) << "LutAccess put back";
    EXPECT_EQ(heldIn(3, 53), "0");
    EXPECT_EQ(heldIn(2, 53), "7");
}

TEST_F(LutPageOnTheLine, RenameWritesOnlyANameTheInstrumentKeepsWhole) {
    start(6);
    fill({{2, "Ar", "50", "ml/min", "7"}});
    select(1, 1);
    page.ShowPage();
    page.SelectEntry(1);

    clearLogs();
    // The input query opens with the table's gas "Ar" and entry 1 in the prompt; nothing is
    // written and 52 stays at 1.
    page.btnRenameClick(); // cancelled: the fake answers nothing
    ASSERT_EQ(screen.inputQueries().size(), 1u);
    EXPECT_EQ(screen.inputQueries()[0].caption, GetText(906));
    EXPECT_EQ(screen.inputQueries()[0].prompt, FormatIntegers(GetText(905), {std::string("1")}));
    EXPECT_EQ(screen.inputQueries()[0].initialValue, "Ar");
    EXPECT_TRUE(writes(34).empty());
    EXPECT_EQ(held(52), 1);
    EXPECT_EQ(window.gridRefreshes, 1);

    clearLogs();
    screen.answerInput("Nitrogen");
    // "Nitrogen" is refused with box 1471 and no write, leaving the entry as it was; "Argon" is
    // written once and relabels it.
    page.btnRenameClick();
    EXPECT_TRUE(writes(34).empty());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1471));
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[1].text, "1: Ar, 50ml/min");

    clearLogs();
    screen.answerInput("Argon");
    page.btnRenameClick();
    EXPECT_EQ(writes(34).size(), 1u);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[1].text, "1: Argon, 50ml/min");
    EXPECT_EQ(held(52), 1);
    EXPECT_EQ(heldIn(2, 34), "Argon");
}

TEST_F(LutPageOnTheLine, TheDataFileListsItsTablesAndTheTransferReadsTheChosenSection) {
    start(6);
    writeDataFile({{"LOOKUP01", 100}, {"LOOKUP02", 200}});
    select(1, 1);
    page.ShowPage();
    EXPECT_EQ(page.JvFilenameEdit1, (dataFolder / "Dravo typ05" / "500" / "500415s05.dat").string());
    ASSERT_EQ(page.lstCalibDat.size(), 2u);
    EXPECT_EQ(page.lstCalibDat[1].text, "LOOKUP02   Ar200   200   ln/min");
    // Of the two sections, the second, index 1, is chosen once the page shows.
    EXPECT_EQ(page.lstItemIndex, 1);
    page.SelectEntry(-1);
    // With no entry selected there is no slot, so the upload is not usable.
    EXPECT_FALSE(page.UploadUsable()) << "no entry to put the table in";

    page.SelectEntry(3);
    clearLogs();
    screen.answer(MsgResult::Yes);
    // Entry 3 is table 4: after Yes, table 4's curve 56 holds LOOKUP02's data (seed 200), 87
    // becomes 4, the check moves to entry 3, and the only box is the question naming the section
    // and entry 3.
    page.btnUploadClick();
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    ASSERT_EQ(screen.boxes().size(), 1u) << "the question alone";
    EXPECT_EQ(screen.boxes()[0].caption, GetText(961));
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(960), {page.lstCalibDat[1].text, 3}));
    EXPECT_EQ(curve56(4), seedWords(200));
    EXPECT_EQ(held(87), 4);
    EXPECT_TRUE(page.clbLookupActivateDeviceLUT[3].checked);
    EXPECT_FALSE(page.clbLookupActivateDeviceLUT[0].checked);
    EXPECT_GE(page.ProgressPos, page.ProgressMax) << "the bar ends full";
    EXPECT_TRUE(page.btnUploadEnabled);
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(LutPageOnTheLine, SectionsOutOfOrderTransferTheOneNamed) {
    start(6);
    writeDataFile({{"LOOKUP00", 100}, {"LOOKUP05", 300}});
    select(1, 1);
    page.ShowPage();
    page.SelectEntry(2);
    screen.answer(MsgResult::Yes);
    // Table 3 (entry 2) receives seed 300, the data of LOOKUP05, the section the list chose, found
    // by its name rather than its place in the file.
    page.btnUploadClick();
    EXPECT_EQ(curve56(3), seedWords(300));
}

TEST_F(LutPageOnTheLine, ASectionThatIsNoNumberedTableIsRefusedBeforeAnythingIsSent) {
    start(6);
    writeDataFile({{"LOOKUP1", 100}});
    select(1, 1);
    page.ShowPage();
    page.SelectEntry(2);
    clearLogs();
    // LOOKUP1 lacks the two digits LOOKUP01 has: the box names it after text 1472, and neither 55
    // nor 87 is written.
    page.btnUploadClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1472) + "LOOKUP1");
    EXPECT_TRUE(writes(55).empty());
    EXPECT_TRUE(writes(87).empty());
    EXPECT_TRUE(page.btnUploadEnabled);
}

TEST_F(LutPageOnTheLine, AMissingFileListsNothing) {
    start(6);
    page.ShowPage();
    EXPECT_TRUE(page.lstCalibDat.empty());
    // A missing file is no error: the list is empty and nothing is chosen.
    EXPECT_EQ(page.lstItemIndex, -1);
}

TEST_F(LutPageOnTheLine, AFailedTransferGivesTheButtonAndPollingBackWithOneWindow) {
    start(6);
    writeDataFile({{"LOOKUP01", 100}});
    select(1, 1);
    page.ShowPage();
    page.SelectEntry(2);
    screen.answer(MsgResult::Yes);
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue, 0));
    int stateWhileShown = -1;
    int hourglassWhileShown = -1;
    // Records polling and the hourglass at the moment the exception window opens, to check the
    // order of the clean-up.
    screen.onExceptionsWindow = [&] {
        stateWhileShown = window.commStates.back();
        hourglassWhileShown = screen.hourglassDepth;
    };
    page.btnUploadClick();
    screen.onExceptionsWindow = nullptr;
    bus.clearFaults(1);
    EXPECT_TRUE(page.btnUploadEnabled);
    EXPECT_EQ(window.commStates.back(), 3);
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(screen.hourglassDepth, 0);
    // Told first, while polling still rests (its own reports of a gone instrument come after it),
    // with the cursor back; what the user reads first names the instrument and the slot.
    EXPECT_EQ(stateWhileShown, 8);
    EXPECT_EQ(hourglassWhileShown, 0);
    const std::optional<CExceptions> chain = screen.exceptionsWindows()[0].chain;
    ASSERT_TRUE(chain.has_value());
    // The slot as the list and the question name it: entry 2 is table 3.
    EXPECT_EQ(chain->back().getMessage(), FormatIntegers(GetText(1699), {std::string("500415"), 2LL}));
    EXPECT_EQ(page.ProgressPos, 0) << "no transfer under way";
    // A block went out without a confirmation: the entry says the slot may hold a half-written
    // table, and it is not offered for activation.
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[2].text, FormatIntegers(GetText(2140), {2}));
}

// A transfer that fails after its blocks went out: the entry is read again and shows what the slot
// holds now, not what the list read before.
TEST_F(LutPageOnTheLine, AFailureAfterTheBlocksWentOutShowsTheEntryAsTheSlotNowReads) {
    start(6);
    writeDataFile({{"LOOKUP01", 100}, {"LOOKUP02", 200}});
    select(1, 1);
    page.ShowPage();
    page.SelectEntry(2);
    // Index 0 picks LOOKUP01, whose transfer succeeds and leaves entry 2 reading "Ar100,
    // 100ln/min".
    page.lstItemIndex = 0;
    clearLogs();
    screen.answer(MsgResult::Yes);
    page.btnUploadClick();
    ASSERT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[2].text, "2: Ar100, 100ln/min");
    // The same transfer of the other table fails at its last write, the selection of the slot.
    const auto log = bus.requestLog();
    // The last write, Modbus function 6 or 16, starting at 87's address gives the position of the
    // slot selection in the first run.
    std::size_t selection = 0;
    for (std::size_t i = 0; i < log.size(); ++i)
        if ((log[i].function == 6 || log[i].function == 16) && log[i].start == address(87))
            selection = i;
    ASSERT_GT(selection, 0u);
    page.lstItemIndex = 1;
    screen.answer(MsgResult::Yes);
    // after(selection) lets that many requests pass, so in a run of the same shape the fault hits
    // the selection write.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue, 1).after(
                           static_cast<unsigned>(selection)));
    page.btnUploadClick();
    bus.clearFaults(1);
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(screen.exceptionsWindows()[0].chain->back().getMessage().substr(0, 10),
              GetText(1340).substr(0, 10));
    // The entry shows table 3 as it now reads, Ar200, since the curve blocks went out before the
    // selection failed.
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[2].text, "2: Ar200, 200ln/min");
    EXPECT_EQ(page.ProgressPos, 0);
    EXPECT_EQ(held(52), 3) << "LutAccess back on the checked table (entry 2)";
}

// A table the instrument could not take as it is goes out not at all, and the message says so.
TEST_F(LutPageOnTheLine, ATableRefusedBeforeSendingWritesNothingAndSaysWhy) {
    start(6);
    fill({{3, "He", "2", "l/min", "8"}});
    select(1, 1);
    const fs::path file = dataFolder / "Dravo typ05" / "500" / "500415s05.dat";
    fs::create_directories(file.parent_path());
    std::string ticks;
    for (int i = 0; i < 256; ++i)
        ticks += (i == 132 ? std::string("33000") : std::to_string(7 * i)) + ";";
    std::ofstream(file, std::ios::binary) << "[LOOKUP01]\r\nLookupIdent=1100\r\nGas=Ar\r\nFlowRange=5\r\n"
                                          << "FlowUnit=ln/min\r\nLookupTicks=" << ticks
                                          << "\r\nFlowTicks_0x4000=" << listText(5)
                                          << "\r\nFlowTicks_0xC000=" << listText(-5) << "\r\n";
    page.ShowPage();
    page.SelectEntry(2);
    const std::string before = page.clbLookupActivateDeviceLUT[2].text;
    clearLogs();
    screen.answer(MsgResult::Yes);
    page.btnUploadClick();
    // No Modbus write, function 6 or 16, is sent at all.
    for (const sim::ModbusRequest& r : bus.requestLog())
        EXPECT_TRUE(r.function != 6 && r.function != 16) << "a write to " << r.start;
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    const std::string reason = GetText(498) + " (132: 33000)";
    EXPECT_EQ(screen.exceptionsWindows()[0].chain->back().getMessage(),
              FormatIntegers(GetText(1756), {std::string("500415"), 2LL, reason}));
    // The entry text, progress and button are as they were before the attempt.
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[2].text, before);
    EXPECT_EQ(page.ProgressPos, 0);
    EXPECT_TRUE(page.btnUploadEnabled);
}

TEST_F(LutPageOnTheLine, CopyPutsTheActiveTableIntoTheChosenSlotWithItsIdentAndReports) {
    start(6);
    fill({{2, "Ar", "50", "ml/min", "4242"}});
    select(2, 2);
    // The source's curves and PID sets, told apart from every other table's.
    {
        // A curve 56 of 500 + 3*i makes the source's curve unlike any seeded one.
        LUT source;
        source.setCurveByTableId(
            [] {
                TCurve curve;
                for (int i = 0; i < 256; ++i)
                    curve[i] = 500 + 3 * i;
                return curve;
            }(),
            56);
        source.setLUT(*device, 2, 1, nullptr);
        TPidSets flow{};
        flow[1] = {11, 12, 13, 14};
        // Flow PID set 1 gets {11, 12, 13, 14}, the values later looked for in the copy.
        device->writePidSets(flow, TPidSets{});
    }
    store(53, "4242");
    LUT before;
    // The source's PID sets as read before the copy, for comparison.
    before.loadFromDevice(*device, 2);
    clearLogs();

    page.ShowPage();
    page.SelectEntry(1);
    int asked = 0;
    // The dialog is answered in code with slot 3 and counted, so the test sees it asked exactly
    // once.
    page.AskCopySlot = [&]() -> std::optional<int> {
        ++asked;
        return 3;
    };
    page.btnCopieClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    // Slot 3 lands in table 4: 87 becomes 4, and curve 56, the PID sets and ident 4242 match table
    // 2.
    EXPECT_EQ(held(87), 4);
    EXPECT_EQ(curve56(4), curve56(2));
    LUT copied;
    copied.loadFromDevice(*device, 4);
    EXPECT_EQ(copied.getPidSets(), before.getPidSets());
    EXPECT_EQ(copied.getPidSets().flow[1], (TPidSet{11, 12, 13, 14}));
    EXPECT_EQ(heldIn(4, 53), "4242");
    // Both reports are files in the current working directory, one from before and one from after
    // the copy.
    EXPECT_TRUE(fs::exists(fs::current_path() / "GetLutBbefore.txt"));
    EXPECT_TRUE(fs::exists(fs::current_path() / "GetLutAfter.txt"));
    EXPECT_TRUE(page.clbLookupActivateDeviceLUT[3].checked);
    EXPECT_EQ(page.ProgressMax, 8);
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(LutPageOnTheLine, ACancelledCopyDialogDoesNothing) {
    start(6);
    select(1, 1);
    page.ShowPage();
    page.SelectEntry(0);
    // An empty optional stands for a cancelled dialog; then not one request is sent.
    page.AskCopySlot = [] { return std::optional<int>(); };
    clearLogs();
    page.btnCopieClick();
    EXPECT_TRUE(bus.requestLog().empty());
}

} // namespace

} // namespace params_CParamLutDatenLogic_itest

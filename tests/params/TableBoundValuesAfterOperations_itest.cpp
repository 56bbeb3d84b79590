// What the program holds of an instrument's selected lookup table after every operation that walks or
// writes other tables: a simulated generation-5 instrument with four tables whose values all differ,
// table 2 selected. After each operation (and after the same operation cut by a lost line) every
// table-bound value the driver answers is the one the simulator's own register bank holds for the
// selected table, and a set-point script's "STEP 10%" is 10 % of the selected table's range. The
// operations: backup read and restore, the LUT page's and the range page's opening (chosen on the
// parameter frame), the LUT page's transfer, copy, delete, rename and activation, the range page's
// reload, gas change and apply, the adjust tab's write of a corrected table, the tuning window's
// PID set read, the register tool's write of LutAccess (by its address, and from the register below)
// and a write of LutAccess onto another table
// by a caller that opens no walk. The tables
// themselves (55 to 57) are no values: every read of one names its table. Rows of generation 3 run
// the same against a generation-3 instrument whose slots 1 to 4 hold the four tables (slot 0 the
// selected one's working copy) and whose controller uses PID set 2. After every operation the PID
// set the controller uses is the one it used before.

#include "../Justierung/LookupDocTestSupport.h"
#include "Justierung/JustierungWait.h"
#include "Justierung/TDocLookupVonHand.h"
#include "PageSimFixture.h"
#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/IncompleteTables.h"
#include "devices/TDocParamDumpDev.h"
#include "devices/TLutWalk.h"
#include "foundation/TextConversions.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TCommandInterpreter.h"
#include "logger/TDocDataLogger.h"
#include "params/CParamAdjustRangeLogic.h"
#include "params/CParamBackupCompareLogic.h"
#include "params/CParamLutDatenLogic.h"
#include "params/CParameterFrameLogic.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "shell/CRegisterToolLogic.h"
#include "shell/CatchPattern.h"
#include "pressure/CFlowPidTuning.h"
#include "sim/Fault.h"
#include "sim/SimInstrument.h"
#include "sim/ValueEncoder.h"
#include "support/BackupMessages.h"
#include "support/ForwardingSerialLine.h"
#include "support/LineDrain.h"
#include "support/QuietViews.h"
#include "comm/CSerial.h"
#include "platform/SerialLine.h"
#include "sim/SimBus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace params_TableBoundValuesAfterOperations_itest {

namespace {

namespace fs = std::filesystem;

class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

class QuietFrameView : public IParameterFrameView {
public:
    bool FrameVisible() const override { return true; }
    void ShowFrameBase() override {}
    void HideFrameBase() override {}
    void ModelChanged() override {}
};

// A page's logic as the parameter frame holds it, the way the frame's handle holds a Qt page.
template <class Logic> class FramePage : public IParamPage {
public:
    explicit FramePage(Logic& logic) : logic_(logic) {}
    void ShowPage() override { logic_.ShowPage(); }
    void HidePage() override {
        if constexpr (requires(Logic & l) { l.HidePage(); })
            logic_.HidePage();
    }
    void HideView() override {}
    void UpdateLanguage() override {}
    void SetDocument(TDocument*) override {}

private:
    Logic& logic_;
};

// The table-bound values: what the drivers forget after a write of LutAccess or LutSelect, without
// the selectors themselves (52 LutAccess, 78 PidAccess, 88 PidSelect).
std::vector<int> tableBoundIds() {
    std::vector<int> ids;
    for (int id = 53; id <= 77; ++id)
        if (id < LookupTicks || id > FlowTicks_0xC000)
            ids.push_back(id);
    for (int id = 79; id <= 85; ++id)
        ids.push_back(id);
    for (int id : {29, 34, 21, 28, 27})
        ids.push_back(id);
    return ids;
}

// The selected table's values and the others': every table-bound value the tests set differs.
struct TableValues {
    int table;
    std::string range, gas, unit;
};
const std::vector<TableValues> kTables{
    {1, "50", "He", "ml/min"}, {2, "80", "N2", "ln/min"}, {3, "60", "Ar", "l/h"}, {4, "100", "CO2", "l/min"}};
constexpr int kSelected = 2;

std::string decodeText(const std::vector<std::uint16_t>& words) {
    std::string text;
    for (std::uint16_t w : words)
        for (char c : {char(w >> 8), char(w & 0xFF)}) {
            if (c == '\0')
                return text;
            text += c;
        }
    return text;
}

// A ";" list of 256 whole numbers, distinct per seed.
std::string listText(int seed) {
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += std::to_string(seed + 7 * i - 900) + ";";
    return text;
}

// The adjust tab's correction (one curve scaled, a new ident), then what the test does at that point.
class CorrectThen : public IAdjustmentEngine {
public:
    explicit CorrectThen(std::function<void()> then) : then_(std::move(then)) {}
    void Adjust(LUT& target, const std::string& inputFile) override {
        lookupdoc::ScalingEngine(56, 0.99, nullptr).Adjust(target, inputFile);
        then_();
    }

private:
    std::function<void()> then_;
};

class TableBoundValuesAfterOperations;

// The cases a long walk's cuts are shared out over.
constexpr std::size_t kLongWalkShares = 8;

// What a cut row checks besides the values held, as bits.
enum Checks : unsigned {
    // The row runs the operation as its form does: a cut is told in at most one message box, never in
    // the exceptions window, never as "not supported".
    kToldOnce = 1,
    // The LUT page's list shows what the instrument's tables hold: every entry the slot's gas, range
    // and unit (or that it could not be read), the check mark on the selected table (or none while
    // the page cannot tell).
    kListAsHeld = 2,
    // A page opening: its one message says that the page's reading was cut.
    kPageReadCut = 4,
    // The range page shows the selected table: its gas entry, range, unit, dynamics and kn value are
    // the simulator's, or the page shows none of them (values not known).
    kPageAsHeld = 8,
    // The backup page's message for a cut says only what the line's log bears out: a read cut made no
    // set, or one with the values it missed marked "Error"; a write-back cut names at most as many
    // entries confirmed as the instrument answered writes of entries, and what it names as sent
    // without a reply went out and got none.
    kBackupToldAsLogged = 16,
    // The device grid's row names the table the instrument measures with (gas and range, unit) at
    // every cut after the instrument confirmed the new selection; the row is refreshed as the main
    // window refreshes it whenever a page asks.
    kGridAsHeld = 32,
    // No slot that the cut left holding part of a table (neither all of it as before the operation nor
    // all as its uncut run left it) is offered: the LUT page says that it may hold an incomplete table
    // and offers it neither to activate, nor to copy, nor to rename.
    kCutTableNotOffered = 64,
};

struct Operation {
    std::string name;
    void (TableBoundValuesAfterOperations::*run)();
    bool cut; // the line is lost for a few replies halfway
    unsigned checks = 0;
    // A long walk's row of TableWalksCutAtEveryRequest: which share of the cuts its clean run gives
    // it makes (every kLongWalkShares-th, from this one on), and how many that run gives; -1: every
    // cut of the walk in one row.
    int cutIndex = -1;
    std::size_t cutCount = 0;
    int generation = 5;
};

class TableBoundValuesAfterOperations : public PageSim, public ::testing::WithParamInterface<Operation> {
public:
    void SetUp() override {
        PageSim::SetUp();
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        dataFolder = program.workFolder() / "devicedata";
        window.settings.writeString("Produktion", "DeviceDatPath", dataFolder.string());
        if (GetParam().generation == 3) {
            setUpGeneration3();
            return;
        }
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 500415;
        config.controller = true;
        serve(config);
        device->setSerialNumber("500415", false);
        device->unlock();
        store(LutCount, "4");
        {
            // Each table's values written through the access: one walk, put back on table 2 at its end.
            TLutWalk walk(*device);
            fillTables();
            store(LutSelect, std::to_string(kSelected));
        }
        writeDataFile();
        registerPages();
    }
    void fillTables() {
        for (const TableValues& t : kTables) {
            store(LutAccess, std::to_string(t.table));
            store(LookupIdent, std::to_string(100 + t.table));
            store(FlowRange, t.range);
            store(GasMediumShort, t.gas);
            store(FlowEinheit, t.unit);
            store(kn_sccm, std::to_string(10 * t.table + 1));
            store(Offset_k0, std::to_string(1000 * t.table));
            store(Density, std::to_string(t.table) + ".5");
            store(Gain, std::to_string(3 * t.table));
            store(MessdynamikLimitierung, std::to_string(40 + t.table));
            for (int pid = 0; pid < 5; ++pid) {
                store(PidAccess, std::to_string(pid));
                store(Kp, std::to_string(10 * t.table + pid));
            }
            store(PidAccess, "0");
        }
    }
    void registerPages() {
        frame.RegisterPage(CParameterFrameLogic::kPageLut,
                           [this] { return std::make_unique<FramePage<CParamLutDatenLogic>>(lutPage); });
        frame.RegisterPage(CParameterFrameLogic::kPageRange,
                           [this] { return std::make_unique<FramePage<CParamAdjustRangeLogic>>(rangePage); });
        pidSetAtStart = instrument().pidSetInUse();
        clearLogs();
    }
    // Slot k holds table k, slot 0 the copy of the selected table; each PID set's values differ, and
    // the controller uses set 2.
    void setUpGeneration3() {
        sim::InstrumentConfig config;
        config.version = "3.1.09";
        config.serial = 500415;
        config.controller = true;
        serve(config);
        device->setSerialNumber("500415", false);
        device->unlock();
        for (const TableValues& t : kTables)
            for (int slot : {t.table, t.table == kSelected ? 0 : -1}) {
                if (slot < 0)
                    continue;
                instrument().setSlotValue(slot, LookupIdent, std::to_string(100 + t.table));
                instrument().setSlotValue(slot, FlowRange, t.range);
                instrument().setSlotValue(slot, GasMediumShort, t.gas);
                instrument().setSlotValue(slot, FlowEinheit, t.unit);
                instrument().setSlotValue(slot, kn_sccm, std::to_string(10 * t.table + 1));
                instrument().setSlotValue(slot, Offset_k0, std::to_string(1000 * t.table));
            }
        for (int pid = 0; pid < 5; ++pid) {
            store(PidSelect, std::to_string(pid));
            store(Kp, std::to_string(20 + pid));
        }
        store(PidSelect, std::to_string(kPidSetInUse));
        device->syncLutSelect();
        registerPages();
    }
    void TearDown() override {
        justierung::SetJustierungWaitForTesting(nullptr);
        PageSim::TearDown();
    }

    void store(int id, const std::string& value) { ASSERT_TRUE(device->setValue(id, value, true)) << id; }

    void writeDataFile() {
        const fs::path file = dataFolder / "Dravo typ05" / "500" / "500415s05.dat";
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << "[DATA1]\r\nOperatorName=x\r\n[LOOKUP03]\r\nLookupIdent=1003\r\nLookupInfo=15360\r\nGas=Xe\r\n"
            << "FlowRange=30\r\nFlowUnit=ln/min\r\nLookupTicks=" << listText(0)
            << "\r\nFlowTicks_0x4000=" << listText(3) << "\r\nFlowTicks_0xC000=" << listText(-3) << "\r\n";
    }

    sim::SimInstrument& instrument() { return *instruments.front(); }

    // Every table-bound value the program answers now against the simulator's selected table, and a
    // script's "STEP 10%" against 10 % of the range the instrument measures with: empty when all
    // agree, else what differs.
    std::string mismatches() {
        std::ostringstream out;
        for (int id : tableBoundIds()) {
            const auto reg = instrument().registerOf(id);
            if (!reg)
                continue;
            // A reply given up on a busy machine is no value of another table: the read is asked again.
            std::string held;
            bool read = false;
            for (int attempt = 0; attempt < 3 && !read; ++attempt) {
                try {
                    held = device->getValueAsString(id, true);
                    read = true;
                } catch (...) {
                }
            }
            if (!read) {
                out << "id " << id << " not read; ";
                continue;
            }
            const std::vector<std::uint16_t> words = instrument().selectedTableWords(id);
            switch (reg->castType) {
            case ctText8:
            case ctText50:
                if (held != decodeText(words))
                    out << "id " << id << " \"" << held << "\" for \"" << decodeText(words) << "\"; ";
                break;
            default: {
                const double real = sim::decodeNumber(words, reg->castType);
                if (std::fabs(TextToDouble(held) - real) > 1e-6 * std::fabs(real) + 1e-9)
                    out << "id " << id << " " << held << " for " << real << "; ";
            }
            }
        }
        const double range = sim::decodeNumber(instrument().selectedTableWords(FlowRange), ctFloat);
        TDocDataLogger channel(nullptr, "500415");
        TCommandInterpreter interpreter;
        const double hundred =
            CSignalSetupLogic::HundredPercent(TDocDataLogger::kFlowSetpointSignal, channel, true);
        const CSignalSetupLogic::Script script =
            CSignalSetupLogic::Calculate(interpreter, {"STEP 10%"}, 1.0, hundred);
        if (!script.ok || script.setpoints.empty())
            out << "no STEP 10% script; ";
        else if (std::fabs(script.setpoints.front() - range / 10.0) > 1e-4)
            out << "STEP 10% gives " << script.setpoints.front() << " for " << range / 10.0 << "; ";
        return out.str();
    }
    // The range page's fields against the simulator's selected table (kPageAsHeld): empty when they
    // show it or show no values (and no gas, or the selected one).
    std::string pageMismatches() {
        const int selected = int(sim::decodeNumber(instrument().selectedTableWords(LutSelect), ctUInt16));
        const auto number = [&](int id) {
            return sim::decodeNumber(instrument().selectedTableWords(id),
                                     instrument().registerOf(id)->castType);
        };
        const CParamAdjustRangeLogic& page = rangePage;
        std::ostringstream out;
        if (page.GasIndex >= 0) {
            const std::string gas = std::size_t(page.GasIndex) < page.GasEntries.size()
                                        ? page.GasEntries[std::size_t(page.GasIndex)]
                                        : std::string("none");
            if (gas.rfind(std::to_string(selected - 1) + ":", 0) != 0)
                out << "gas entry \"" << gas << "\", table " << selected << " selected; ";
        }
        if (page.Bereich.text.empty() && page.KnSccm.text.empty() && page.Dynamic.text.empty() &&
            page.UnitLabel.empty())
            return out.str();
        const auto field = [&](const char* name, const std::string& shown, int id) {
            try {
                if (std::fabs(TextToDouble(shown) - number(id)) <= 1e-4 * std::fabs(number(id)) + 1e-6)
                    return;
            } catch (...) {
            }
            out << name << " \"" << shown << "\" for " << number(id) << "; ";
        };
        field("range", page.Bereich.text, FlowRange);
        field("kn", page.KnSccm.text, kn_sccm);
        field("dynamics", page.Dynamic.text, MessdynamikLimitierung);
        const std::string unit = decodeText(instrument().selectedTableWords(FlowEinheit));
        if (page.UnitLabel != unit)
            out << "unit \"" << page.UnitLabel << "\" for \"" << unit << "\"; ";
        return out.str();
    }

    // The PID set the controller uses against the one it used before the operation.
    std::string pidSetMismatch() const {
        const int inUse = instruments.front()->pidSetInUse();
        if (inUse == pidSetAtStart)
            return {};
        return "PID set " + std::to_string(inUse) + " in use for " + std::to_string(pidSetAtStart) + "; ";
    }

    void expectSelectedTableValues() {
        const int selected = int(sim::decodeNumber(instrument().selectedTableWords(LutSelect), ctUInt16));
        EXPECT_EQ(mismatches(), "") << "selected table " << selected;
    }

    // The operations, each as the user starts it.
    void backupRead() {
        clearLogs();
        cut();
        TDocParamDumpDev dump(nullptr, "500415");
        std::istringstream in;
        dump.ReadData(in);
        ASSERT_FALSE(dump.getParams().empty());
    }
    void restore() {
        TDocParamDumpDev dump(nullptr, "500415");
        {
            std::istringstream in;
            dump.ReadData(in);
        }
        clearLogs();
        cut();
        dump.setResetWaitMs(0);
        std::ostringstream out;
        dump.WriteData(out);
    }
    // The backup page's read and its write-back of that set, as the user clicks them (Auslesen, then
    // Schreiben answered Yes); the cut falls inside the click.
    void backupPageRead() {
        QuietView view;
        CParamBackupCompareLogic page(view);
        page.ShowPage();
        clearLogs();
        cut();
        runBackupHandler([&] { page.ButtAuslesenClick(); });
    }
    void backupPageRestore() {
        QuietView view;
        CParamBackupCompareLogic page(view);
        page.ResetWaitMs = 0;
        page.ShowPage();
        runBackupHandler([&] { page.ButtAuslesenClick(); });
        ASSERT_TRUE(page.WriteEnabled) << "the set to write back";
        clearLogs();
        screen.answer(MsgResult::Yes);
        cut();
        runBackupHandler([&] { page.ButtSchreibenClick(); });
    }
    static void runBackupHandler(const std::function<void()>& click) {
        try {
            click();
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TParamBackupCompare", EXC_WHERE);
        }
    }
    void lutPageShown() {
        lutPage.AskCopySlot = [] { return std::optional<int>(2); };
        lutPage.ShowPage();
    }
    // A page chosen by its button, as the frame's handler runs the choice.
    void choosePage(int id) {
        try {
            frame.RadioGroupOptionsClick(id);
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TParameterFrame", EXC_WHERE);
        }
    }
    // The LUT page's list walks every table as the page opens.
    void lutPageOpen() {
        clearLogs();
        cut();
        choosePage(CParameterFrameLogic::kPageLut);
    }
    // Delete, Rename and Activate on table 4, the last entry.
    void lutDelete() {
        lutPageShown();
        lutPage.SelectEntry(3);
        clearLogs();
        screen.answer(MsgResult::Yes);
        cut();
        lutPage.btnLookupDeleteClick();
    }
    void lutRename() {
        lutPageShown();
        lutPage.SelectEntry(3);
        clearLogs();
        screen.answerInput(std::string("Kr"));
        cut();
        lutPage.btnRenameClick();
    }
    void lutActivate() {
        lutPageShown();
        lutPage.SelectEntry(3);
        clearLogs();
        cut();
        lutPage.btnLookupActivateClick();
    }
    // The range page's gas list walks the tables as it opens; reload and a gas change read the
    // page's table again.
    void rangePageOpen() {
        // Its button is on the first sheet, which opens on the page it shows.
        if (frame.ActiveSheet() != 1)
            frame.SheetChanged(1);
        clearLogs();
        cut();
        choosePage(CParameterFrameLogic::kPageRange);
    }
    void rangeReload() {
        rangePage.ShowPage();
        clearLogs();
        cut();
        rangePage.Reload();
    }
    void rangeGasChange() {
        rangePage.ShowPage();
        int entry = -1;
        for (std::size_t i = 0; i < rangePage.GasEntries.size(); ++i)
            if (rangePage.GasEntries[i].rfind("2", 0) == 0)
                entry = int(i);
        ASSERT_GE(entry, 0);
        clearLogs();
        cut();
        rangePage.OnLutChange(entry);
    }
    void lutTransfer() {
        lutPageShown();
        lutPage.SelectEntry(3);
        lutPage.lstItemIndex = 0;
        clearLogs();
        screen.answer(MsgResult::Yes);
        cut();
        lutPage.btnUploadClick();
    }
    void lutCopy() {
        lutPageShown();
        lutPage.SelectEntry(kSelected - 1);
        clearLogs();
        cut();
        lutPage.btnCopieClick();
    }
    void rangeApply() {
        rangePage.ShowPage();
        rangePage.Bereich.text = "70";
        clearLogs();
        cut();
        rangePage.BtnApplyClick();
    }
    // Justieren on the adjust tab: the selected table read, corrected and written back into its slot.
    // Cut, the line goes as the corrected table's new ident is written, the one table-bound value the
    // write changes: the instrument takes it, its reply never comes.
    void adjustWrite() {
        TDocLookupVonHand doc;
        doc.LocateFile();
        doc.OpenFile(doc.GetPropertyText("File"));
        const bool cutting = cutAfter > 0;
        doc.SetAdjustmentEngineFactory([this, cutting](TDocLookup&) {
            return std::make_unique<CorrectThen>([this, cutting] {
                if (cutting)
                    cutAtFirstWriteOf(address(LookupIdent));
            });
        });
        clearLogs();
        if (cutAt > 0)
            cut();
        const bool written = doc.Process();
        bus.setFrameHandler(nullptr);
        if (cutAt == 0) {
            EXPECT_EQ(written, !cutting) << ::testing::PrintToString(screen.boxes().size()) << " boxes";
        }
    }
    void cutAtFirstWriteOf(std::uint16_t start) {
        auto struck = std::make_shared<bool>(false);
        bus.setFrameHandler([this, start, struck](const std::vector<std::uint8_t>& frame) {
            const bool write = frame.size() > 4 && frame[1] == 16;
            if (write && !*struck && ((frame[2] << 8) | frame[3]) == start) {
                *struck = true;
                bus.injectFault(1, sim::Fault::noReply(3));
            }
            return std::optional<std::vector<std::uint8_t>>();
        });
    }
    // A caller that writes LutAccess without a walk, as a new one might: the next table-bound read
    // puts the access back on the selected table.
    void lutAccessWithoutWalk() {
        clearLogs();
        ASSERT_TRUE(device->setValueAsFloat(LutAccess, 3, true));
    }
    // The register tool's Write of LutAccess (by its address, 05 10 01 6B ... 00 03 on generation 5),
    // and of a "String 8" from two registers below that leaves 0 in it (05 10 01 69 00 04 08 61 62 00
    // ...): afterwards the value field shows the table in use, and one box says the access was put back.
    void registerToolLutAccess() { registerToolWritesLutAccess(address(LutAccess), 4, "3"); }
    void registerToolRawLutAccess() { registerToolWritesLutAccess(address(LutAccess) - 2, 0, "ab"); }
    void registerToolWritesLutAccess(int start, int dataType, const char* value) {
        CRegisterToolLogic tool(device.get());
        tool.FormCreate();
        tool.SetKeyNameMode(false);
        tool.eRegAdrDecChange(std::to_string(start));
        tool.SetDataType(dataType);
        tool.value = value;
        clearLogs();
        tool.bWriteClick();
        EXPECT_FALSE(tool.closeRequested);
        EXPECT_EQ(tool.value, std::to_string(kSelected));
        std::vector<std::string> texts;
        for (const auto& box : screen.boxes())
            texts.push_back(box.text);
        EXPECT_EQ(texts, std::vector<std::string>{FormatIntegers(GetText(2061), {std::string("500415"),
                                                                                 std::to_string(kSelected)})});
    }
    void pidSetRead() {
        NullFlowPidTuningView view;
        CFlowPidTuning tuning(view);
        tuning.SetDevice(device);
        clearLogs();
        cut();
        try {
            tuning.ReadPidSet();
        } catch (...) {
        }
    }

    // The line is lost for a few replies from the middle of the operation on, when a row asks for it.
    // What the operation does before (a page shown, the set read that a write-back writes) is no part
    // of the cut.
    void cut() {
        if (beforeCut && (cutAt > 0 || cutAfter > 0))
            beforeCut();
        if (cutAt > 0)
            bus.injectFault(1, sim::Fault::noReply(3).after(cutAt - 1));
        else if (cutAfter > 0)
            bus.injectFault(1, sim::Fault::noReply(3).after(cutAfter));
    }

    static constexpr int kPidSetInUse = 2;
    // Runs as the cut is made, after the operation's preparation.
    std::function<void()> beforeCut;
    int pidSetAtStart = -1;
    unsigned cutAfter = 0;
    // The walks' cut: no reply from this request of the operation on (1 = its first), three times.
    unsigned cutAt = 0;
    fs::path dataFolder;
    QuietView lutView;
    CParamLutDatenLogic lutPage{lutView};
    QuietView rangeView;
    CParamAdjustRangeLogic rangePage{rangeView};
    QuietFrameView frameView;
    CParameterFrameLogic frame{frameView};
};

void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

using T = TableBoundValuesAfterOperations;
const Operation kOperations[] = {
    {"BackupRead", &T::backupRead, false},   {"BackupReadCut", &T::backupRead, true},
    {"Restore", &T::restore, false},         {"RestoreCut", &T::restore, true},
    {"LutTransfer", &T::lutTransfer, false}, {"LutTransferCut", &T::lutTransfer, true},
    {"LutCopy", &T::lutCopy, false},         {"LutCopyCut", &T::lutCopy, true},
    {"RangeApply", &T::rangeApply, false},   {"RangeApplyCut", &T::rangeApply, true},
    {"AdjustWrite", &T::adjustWrite, false}, {"AdjustWriteCut", &T::adjustWrite, true},
    {"PidSetRead", &T::pidSetRead, false},   {"PidSetReadCut", &T::pidSetRead, true},
    {"LutPageOpen", &T::lutPageOpen, false}, {"LutPageOpenCut", &T::lutPageOpen, true},
    // Delete and Activate are a handful of requests: TableWalksCutAtEveryRequest cuts them at each.
    {"LutDelete", &T::lutDelete, false},     {"LutRename", &T::lutRename, false},
    {"LutRenameCut", &T::lutRename, true},   {"LutActivate", &T::lutActivate, false},
    {"RangePageOpen", &T::rangePageOpen, false}, {"RangePageOpenCut", &T::rangePageOpen, true},
    {"RangeReload", &T::rangeReload, false}, {"RangeReloadCut", &T::rangeReload, true},
    {"RangeGasChange", &T::rangeGasChange, false}, {"RangeGasChangeCut", &T::rangeGasChange, true, kPageAsHeld},
    {"LutAccessWithoutWalk", &T::lutAccessWithoutWalk, false},
    {"RegisterToolLutAccess", &T::registerToolLutAccess, false},
    {"RegisterToolRawLutAccess", &T::registerToolRawLutAccess, false},
    {"Gen3LutAccessWithoutWalk", &T::lutAccessWithoutWalk, false, 0, -1, 0, 3},
    {"Gen3BackupRead", &T::backupRead, false, 0, -1, 0, 3}, {"Gen3BackupReadCut", &T::backupRead, true, 0, -1, 0, 3},
    {"Gen3Restore", &T::restore, false, 0, -1, 0, 3},       {"Gen3RestoreCut", &T::restore, true, 0, -1, 0, 3},
};

TEST_P(TableBoundValuesAfterOperations, LeaveTheSelectedTablesValuesInEveryValueAndScript) {
    const Operation& operation = GetParam();
    if (operation.cut) {
        // A clean run counts the operation's requests; the line goes in the middle of the next one.
        (this->*operation.run)();
        const std::size_t requests = bus.requestLog().size();
        ASSERT_GT(requests, 4u);
        cutAfter = static_cast<unsigned>(requests / 2);
    }
    try {
        (this->*operation.run)();
    } catch (...) {
        // A failure cut short by the line goes to the form's catch; what matters here is what is held.
        EXPECT_TRUE(operation.cut) << "a clean run fails";
    }
    bus.clearFaults(1);
    if (operation.checks & kPageAsHeld) {
        EXPECT_EQ(pageMismatches(), "");
    }
    expectSelectedTableValues();
    EXPECT_EQ(pidSetMismatch(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, TableBoundValuesAfterOperations, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

// Each walk over the tables cut at every request: the line gives no reply three times from request N
// on. A walk of up to kEveryRequestUpTo requests is cut at each of them; a longer one (a transfer, a
// copy, the adjust write, the backup read and the restore) at the requests next to each write of
// LutAccess or LutSelect and once inside each run of requests between them, the cuts taken from a
// clean run's request log.
// A write of PidSelect counts as a selector write: on generation 3 the walks move the set the
// controller uses with it.
// Every cut leaves what the program holds equal to the selected table's values and the controller
// on the PID set it used before. The rows that run an action as its form does also check what the
// user is told (at most one message, never the exceptions window or "not supported"), and the LUT
// page's list against the instrument's tables.
// The cases run against one instrument, put back to its start between them. Only the replies the cut
// leaves out are given up quickly; the operation's preparation, its other requests, the clean run that
// counts the requests and the checks afterwards wait for their replies as the program does, so that a
// busy machine makes no more cuts than the row's. A reply given up on may still come: the line is
// drained before anything reads again, so that it is not taken for the reply to another request of
// the same shape.
// The driver's line in a cut run: the replies the cut leaves out are given up after 150 ms (plus 1 ms a
// byte) instead of 50 ms a byte, every other reply is waited for as the program does. The requests are
// counted as the program's port starts each one (it purges the line first), from the cut on.
class CutLine : public testsupport::ForwardingSerialLine {
public:
    explicit CutLine(std::unique_ptr<platform::SerialLine> line) : ForwardingSerialLine(std::move(line)) {}

    // The replies to the requests numbered `first` to `first + count - 1` from here on (1: the next)
    // are given up quickly.
    void quickFor(unsigned first, unsigned count) {
        requests_ = 0;
        first_ = first;
        last_ = first + count - 1;
    }
    void usual() { first_ = 0; }

    long read(std::uint8_t* data, std::size_t count) override {
        if (first_ == 0 || requests_ < first_ || requests_ > last_)
            return target().read(data, count);
        const platform::Timeouts usual = target().timeouts();
        platform::Timeouts quick = usual;
        quick.readTotalConstant = 150;
        quick.readTotalMultiplier = 1;
        target().setTimeouts(quick);
        const long n = target().read(data, count);
        target().setTimeouts(usual);
        return n;
    }
    bool purge(bool input, bool output) override {
        if (input)
            ++requests_;
        return target().purge(input, output);
    }
    bool stillThere() override { return target().stillThere(); }

private:
    unsigned requests_ = 0;
    unsigned first_ = 0;
    unsigned last_ = 0;
};

class TableWalksCutAtEveryRequest : public TableBoundValuesAfterOperations {
public:
    static constexpr std::size_t kEveryRequestUpTo = 60;

    void SetUp() override {
        beforeDriver = [this] { openQuickLine(); };
        TableBoundValuesAfterOperations::SetUp();
        start = instrument().saveState();
    }
    void TearDown() override {
        TableBoundValuesAfterOperations::TearDown();
        quickLine.reset();
    }

    // The driver's port shares the line of the port that opened it first: the cut's line.
    void openQuickLine() {
        CInterfaceSettings settings(bus.path());
        settings.protocol = 1;
        settings.baudRate = kBaud;
        quickLine = std::make_unique<CSerial>(nullptr, "", settings, [this] {
            line = std::make_shared<CutLine>(platform::makeSerialLine());
            return line;
        });
        ASSERT_TRUE(line);
    }

    // The instrument as the fixture set it up, nothing held, no fault, no cut, and no slot held as
    // possibly half-written.
    void fresh() {
        bus.clearFaults(1);
        instrument().restoreState(*start);
        device->forgetInstrumentValues();
        for (const TableValues& t : kTables)
            ForgetTableIncomplete("500415", t.table);
        cutAt = 0;
        clearLogs();
    }

    // What a table write sends into a slot, as the simulator holds it: the table's blocks, and the
    // parameters and identity the table writer sends with them.
    using SlotContents = std::map<int, std::vector<std::uint16_t>>;
    std::map<int, SlotContents> slotsHeld() const {
        static const int kSent[] = {55, 56, 57, 53, 54, 59, 63, 64, 65, 66, 67, 68, 69, 29, 35, 34,
                                    21, 74, 75, 83, 84, 76, 77, 60, 61, 62, 70, 71, 72, 73, 27, 28};
        std::map<int, SlotContents> slots;
        for (const TableValues& t : kTables)
            for (int id : kSent)
                if (instruments.front()->registerOf(id))
                    slots[t.table][id] = instruments.front()->bankedWords(id, t.table);
        return slots;
    }
    // The slots the cut left holding part of a table, against the slots before the operation and as
    // its uncut run left them. The ident an adjustment stamps differs from run to run: one written
    // anew counts as the uncut run's.
    std::vector<int> cutSlots(const std::map<int, SlotContents>& before,
                              const std::map<int, SlotContents>& uncut) const {
        std::vector<int> cut;
        for (const auto& [table, now] : slotsHeld()) {
            if (now == before.at(table))
                continue;
            SlotContents whole = uncut.at(table);
            const bool newIdent = whole.at(LookupIdent) != before.at(table).at(LookupIdent) &&
                                  now.at(LookupIdent) != before.at(table).at(LookupIdent);
            if (newIdent)
                whole[LookupIdent] = now.at(LookupIdent);
            if (now != whole)
                cut.push_back(table);
        }
        return cut;
    }
    // kCutTableNotOffered: empty when the LUT page, shown now, offers none of those slots.
    std::string cutTablesOffered(const std::vector<int>& cut) {
        if (cut.empty())
            return {};
        std::ostringstream out;
        try {
            lutPage.ShowPage();
        } catch (...) {
            return "the LUT page not shown; ";
        }
        for (int table : cut) {
            const int entry = table - 1;
            if (std::size_t(entry) >= lutPage.clbLookupActivateDeviceLUT.size()) {
                out << "no entry " << entry << "; ";
                continue;
            }
            const std::string& text = lutPage.clbLookupActivateDeviceLUT[std::size_t(entry)].text;
            if (text != FormatIntegers(GetText(2140), {static_cast<long long>(entry)}))
                out << "entry \"" << text << "\" of a cut table; ";
            lutPage.SelectEntry(entry);
            if (lutPage.btnLookupActivateEnabled || lutPage.btnCopieEnabled || lutPage.btnRenameEnabled)
                out << "entry " << entry << " of a cut table offered; ";
        }
        return out.str();
    }

    // A request as the failure list names it: "write 52", "read 53".
    std::string describe(const sim::ModbusRequest& request) const {
        std::string what = request.function == 3 ? "read " : "write ";
        for (int id = 1; id < 700; ++id)
            if (const auto reg = instruments.front()->registerOf(id); reg && reg->address == request.start)
                return what + std::to_string(id);
        return what + "register " + std::to_string(request.start);
    }

    bool isSelectorWrite(const sim::ModbusRequest& request) const {
        const bool write = request.function == 6 || request.function == 16;
        return write && (request.start == address(LutAccess) || request.start == address(LutSelect) ||
                         request.start == address(PidSelect));
    }

    // The requests to cut at (1 = the first), from a clean run's request log.
    std::vector<unsigned> cuts(const std::vector<sim::ModbusRequest>& log) const {
        std::set<unsigned> at;
        const auto count = unsigned(log.size());
        if (log.size() <= kEveryRequestUpTo) {
            for (unsigned n = 1; n <= count; ++n)
                at.insert(n);
            return {at.begin(), at.end()};
        }
        unsigned runStart = 1;
        for (unsigned i = 0; i < count; ++i) {
            if (!isSelectorWrite(log[i]))
                continue;
            const unsigned n = i + 1;
            for (unsigned k : {n - 1, n, n + 1})
                if (k >= 1 && k <= count)
                    at.insert(k);
            if (n > runStart + 1)
                at.insert((runStart + n) / 2);
            runStart = n + 1;
        }
        if (count > runStart)
            at.insert((runStart + count + 1) / 2);
        return {at.begin(), at.end()};
    }

    // The boxes of a cut against the row's checks: empty when they keep to them, else what not.
    std::string toldMismatches(unsigned checks) const {
        if (!(checks & kToldOnce))
            return {};
        std::ostringstream out;
        for (const auto& window : screen.exceptionsWindows())
            out << "exceptions window \"" << (window.chain ? window.chain->getFirst().getMessage() : window.message)
                << "\"; ";
        std::vector<std::string> messages;
        for (const auto& box : screen.boxes())
            if (box.buttons == MsgButtons::Ok && box.icon == MsgIcon::Error)
                messages.push_back(box.text);
        if (messages.size() > 1)
            out << messages.size() << " messages; ";
        const std::string readCut = FormatIntegers(GetText(1892), {std::string("500415")});
        if ((checks & kPageReadCut) && !messages.empty() && messages.front() != readCut)
            out << "message \"" << messages.front() << "\"; ";
        return out.str();
    }

    // The backup page's message against the cut run's log (kBackupToldAsLogged): empty when it keeps
    // to it. The requests numbered cutAt to cutAt + 2 were carried out without a reply.
    std::string backupMessageMismatches(const std::vector<sim::ModbusRequest>& log, unsigned cut) const {
        std::vector<std::string> messages;
        for (const auto& box : screen.boxes())
            if (box.buttons == MsgButtons::Ok && box.icon == MsgIcon::Error)
                messages.push_back(box.text);
        if (messages.empty())
            return {};
        const std::string name = CDeviceContainer::getInstance()->getSelectedDeviceName();
        const std::string& text = messages.front();
        if (testsupport::ReadToldAsCut(text, name))
            return {};
        const std::optional<testsupport::TWriteCutSaid> cutSaid = testsupport::WriteCutSaid(text, name);
        if (!cutSaid)
            return "message \"" + text + "\"; ";
        const std::optional<std::size_t> said = cutSaid->confirmed;
        // The walk's own moves are no entries: LutAccess and PidAccess, and PidSelect on generation 3,
        // where it selects the set whose values are written; nor are the unlock before the walk and
        // the reset after it. LutSelect, and elsewhere PidSelect, are entries of the set.
        std::set<std::uint16_t> moves{address(LutAccess), address(PidAccess), address(Password), address(Softreset)};
        if (GetParam().generation == 3)
            moves.insert(address(PidSelect));
        std::size_t answered = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const bool write = log[i].function == 6 || log[i].function == 16;
            const bool unanswered = i + 1 >= cut && i + 1 < cut + 3;
            if (write && !unanswered && !moves.count(log[i].start))
                ++answered;
        }
        if (*said > answered)
            return "says " + std::to_string(*said) + " entries written, the instrument answered " +
                   std::to_string(answered) + " writes of entries; ";
        // Named as sent without a reply: its write is one the instrument carried out unanswered (a
        // table's values by any of their blocks; generation 3's flow table by any frame of any slot).
        for (int id : cutSaid->sentWithoutReply) {
            const bool table =
                id == LookupTicks || id == FlowTicks_0x4000 || id == FlowTicks_0xC000 || id == FlowValues;
            bool out = false;
            for (std::size_t i = 0; i < log.size(); ++i) {
                const bool write = log[i].function == 6 || log[i].function == 16;
                const bool unanswered = i + 1 >= cut && i + 1 < cut + 3;
                out = out || (write && unanswered &&
                              (log[i].start == address(id) || (table && log[i].start > address(id))));
            }
            if (!out)
                return "names parameter " + std::to_string(id) +
                       " sent without a reply, which the log does not; ";
        }
        return {};
    }

    // The instrument's row in the device grid, as the main window's refresh writes it: what the
    // driver answers of the selected table, or the texts the row had when a read fails on the line.
    void listInGrid() {
        window.setDeviceGridRowCount(2);
        window.setDeviceGridCell(2, 1, "500415");
        refreshGridRow();
        window.onRefreshDeviceGrid = [this] { refreshGridRow(); };
    }
    void refreshGridRow() {
        try {
            device->syncLutSelect();
            const std::string gas = device->getValueAsString(GasMediumShort, true);
            const double range = device->getValueAsFloat(FlowRange, true);
            const std::string unit = device->getValueAsString(FlowEinheit, true);
            window.setDeviceGridCell(4, 1, gas + " " + FormatDecimal("0.##", range));
            window.setDeviceGridCell(7, 1, unit);
        } catch (...) {
        }
    }
    // The grid row against the simulator's selected table (kGridAsHeld): empty when it names it.
    std::string gridMismatches() {
        const std::string table = decodeText(instrument().selectedTableWords(GasMediumShort)) + " " +
                                  FormatDecimal("0.##", sim::decodeNumber(instrument().selectedTableWords(FlowRange), ctFloat));
        const std::string unit = decodeText(instrument().selectedTableWords(FlowEinheit));
        if (window.gridCell(4, 1) == table && window.gridCell(7, 1) == unit)
            return {};
        return "grid row \"" + window.gridCell(4, 1) + "\", \"" + window.gridCell(7, 1) + "\" for \"" + table +
               "\", \"" + unit + "\"; ";
    }
    // The first write of LutSelect in a request log (1 = the first request), 0 without one.
    unsigned selectionWrite(const std::vector<sim::ModbusRequest>& log) const {
        for (std::size_t i = 0; i < log.size(); ++i)
            if ((log[i].function == 6 || log[i].function == 16) && log[i].start == address(LutSelect))
                return unsigned(i + 1);
        return 0;
    }

    // The LUT page's list against the simulator's tables (kListAsHeld): empty when it shows them.
    std::string listMismatches() {
        std::ostringstream out;
        const auto& entries = lutPage.clbLookupActivateDeviceLUT;
        const int selected = int(sim::decodeNumber(instrument().selectedTableWords(LutSelect), ctUInt16));
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const int table = int(k) + 1;
            const auto number = [&](int id) {
                return sim::decodeNumber(instrument().bankedWords(id, table), instrument().registerOf(id)->castType);
            };
            const auto text = [&](int id) { return decodeText(instrument().bankedWords(id, table)); };
            const std::string& shown = entries[k].text;
            const std::string head = std::to_string(k) + ": ";
            bool held = shown == FormatIntegers(GetText(1757), {static_cast<long long>(k)});
            std::string expected = head + GetText(958);
            if (number(LookupIdent) <= 0) {
                held = held || shown == expected;
            } else {
                // "k: gas, <range><unit>", the range as the driver writes a number.
                const std::string gas = head + text(GasMediumShort) + ", ";
                const std::string unit = text(FlowEinheit);
                expected = gas + "<" + std::to_string(number(FlowRange)) + ">" + unit;
                if (!held && shown.size() > gas.size() + unit.size() && shown.rfind(gas, 0) == 0 &&
                    shown.compare(shown.size() - unit.size(), unit.size(), unit) == 0) {
                    try {
                        const double range = TextToDouble(shown.substr(gas.size(), shown.size() - gas.size() - unit.size()));
                        held = std::fabs(range - number(FlowRange)) < 1e-6;
                    } catch (...) {
                    }
                }
            }
            if (!held)
                out << "entry \"" << shown << "\" for \"" << expected << "\"; ";
            if (entries[k].checked && table != selected)
                out << "entry " << k << " checked, table " << selected << " selected; ";
        }
        return out.str();
    }

    std::shared_ptr<const sim::SimInstrument::State> start;
    std::unique_ptr<CSerial> quickLine;
    std::shared_ptr<CutLine> line;
};

TEST_P(TableWalksCutAtEveryRequest, LeaveTheSelectedTablesValuesWhereverTheLineGoes) {
    const Operation& operation = GetParam();
    fresh();
    if (operation.checks & kGridAsHeld)
        listInGrid();
    (this->*operation.run)();
    const std::vector<sim::ModbusRequest> clean = bus.requestLog();
    ASSERT_TRUE(testsupport::DrainLine(bus, *line));
    const std::map<int, SlotContents> uncut = slotsHeld();
    ASSERT_EQ(mismatches(), "") << "clean run";
    const unsigned selectedAt = selectionWrite(clean);
    if (operation.checks & kGridAsHeld) {
        ASSERT_GT(selectedAt, 0u) << "the operation selects a table";
        ASSERT_EQ(gridMismatches(), "") << "clean run";
    }
    std::vector<unsigned> at = cuts(clean);
    ASSERT_FALSE(at.empty());
    if (operation.cutIndex >= 0) {
        // The rows of a long walk share out the cuts of its clean run: every kLongWalkShares-th, from
        // the row's number on. A walk that now gives another number of cuts fails.
        ASSERT_EQ(at.size(), operation.cutCount) << "cuts of the walk now";
        std::vector<unsigned> share;
        for (std::size_t i = static_cast<std::size_t>(operation.cutIndex); i < at.size(); i += kLongWalkShares)
            share.push_back(at[i]);
        at = share;
    }
    std::ostringstream failed;
    fresh();
    const std::map<int, SlotContents> before = slotsHeld();
    std::size_t cutTables = 0;
    for (unsigned n : at) {
        fresh();
        if (operation.checks & kGridAsHeld)
            listInGrid();
        cutAt = n;
        // The three requests from the cut on get no reply.
        beforeCut = [this, n] { line->quickFor(n, 3); };
        try {
            (this->*operation.run)();
        } catch (...) {
            // As the form's handler shows what its action throws.
            ShowCaughtException(std::current_exception(), "TParamLutDaten", EXC_WHERE);
        }
        beforeCut = nullptr;
        line->usual();
        bus.clearFaults(1);
        cutAt = 0;
        if (!testsupport::DrainLine(bus, *line)) {
            failed << "cut " << n << ": the line was not drained\n";
            continue;
        }
        std::string wrong = toldMismatches(operation.checks);
        if (operation.checks & kCutTableNotOffered) {
            const std::vector<int> cut = cutSlots(before, uncut);
            cutTables += cut.size();
            wrong += cutTablesOffered(cut);
        }
        if (operation.checks & kBackupToldAsLogged)
            wrong += backupMessageMismatches(bus.requestLog(), n);
        // Before anything else reads the instrument again.
        if (operation.checks & kListAsHeld)
            wrong += listMismatches();
        if (operation.checks & kPageAsHeld)
            wrong += pageMismatches();
        // Once the instrument confirmed the selection; the requests from the cut on went unanswered.
        if ((operation.checks & kGridAsHeld) && n > selectedAt)
            wrong += gridMismatches();
        wrong += mismatches();
        // After those reads: a put-back the cut left undone is made at the first request after it.
        wrong += pidSetMismatch();
        if (!wrong.empty())
            failed << "cut " << n << " (" << describe(clean[n - 1]) << "): " << wrong << "\n";
    }
    EXPECT_EQ(failed.str(), "") << clean.size() << " requests, " << at.size() << " cuts";
    if (operation.checks & kCutTableNotOffered) {
        EXPECT_GT(cutTables, 0u) << "no cut left part of a table";
    }
}

const Operation kWalks[] = {
    {"LutPageOpen", &T::lutPageOpen, true, kToldOnce | kPageReadCut},
    {"LutTransfer", &T::lutTransfer, true, kToldOnce | kCutTableNotOffered},
    {"LutCopy", &T::lutCopy, true, kToldOnce | kCutTableNotOffered},
    {"LutDelete", &T::lutDelete, true, kToldOnce | kListAsHeld},
    {"LutRename", &T::lutRename, true, kToldOnce | kListAsHeld},
    {"LutActivate", &T::lutActivate, true, kToldOnce | kListAsHeld | kGridAsHeld},
    {"RangePageOpen", &T::rangePageOpen, true, kToldOnce | kPageReadCut},
    {"RangeReload", &T::rangeReload, true},
    {"RangeGasChange", &T::rangeGasChange, true, kToldOnce | kPageAsHeld | kGridAsHeld},
    {"RangeApply", &T::rangeApply, true},
    {"AdjustWrite", &T::adjustWrite, true, kCutTableNotOffered}, {"PidSetRead", &T::pidSetRead, true},
};

INSTANTIATE_TEST_SUITE_P(Walks, TableWalksCutAtEveryRequest, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

// Backup read and restore walk every parameter of every table, several hundred requests, and a cut
// costs seconds: their cuts are shared out over a few cases, so that the cases run side by side. They
// run as the backup page's Auslesen and Schreiben, so that what the page tells of a cut is checked too. The
// counts are those of the clean runs' cuts; a case fails when its walk gives another number.
std::vector<Operation> LongWalkCuts() {
    struct Walk {
        const char* name;
        void (T::*run)();
        std::size_t cuts;
        int generation;
    };
    std::vector<Operation> rows;
    for (const Walk& walk : {Walk{"BackupRead", &T::backupPageRead, 67, 5}, Walk{"Restore", &T::backupPageRestore, 76, 5},
                             Walk{"Gen3BackupRead", &T::backupPageRead, 25, 3},
                             Walk{"Gen3Restore", &T::backupPageRestore, 29, 3}})
        for (std::size_t i = 0; i < kLongWalkShares; ++i) {
            rows.push_back({std::string(walk.name) + "_Cuts" + std::to_string(i + 1), walk.run, true,
                            kToldOnce | kBackupToldAsLogged, static_cast<int>(i), walk.cuts, walk.generation});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(LongWalks, TableWalksCutAtEveryRequest, ::testing::ValuesIn(LongWalkCuts()),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

} // namespace

} // namespace params_TableBoundValuesAfterOperations_itest

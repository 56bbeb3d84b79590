// What the program holds of an instrument's selected lookup table after every operation that walks or
// writes other tables: a simulated generation-5 instrument with four tables whose values all differ,
// table 2 selected. After each operation (and after the same operation cut by a lost line) every
// table-bound value the driver answers is the one the simulator's own register bank holds for the
// selected table, and a set-point script's "STEP 10%" is 10 % of the selected table's range. The
// operations: backup read and restore, the LUT page's transfer and copy, the range apply, the adjust
// tab's write of a corrected table and the tuning window's PID set read. The tables
// themselves (55 to 57) are no values: every read of one names its table.

#include "../Justierung/LookupDocTestSupport.h"
#include "Justierung/JustierungWait.h"
#include "Justierung/TDocLookupVonHand.h"
#include "PageSimFixture.h"
#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/TDocParamDumpDev.h"
#include "foundation/TextConversions.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TCommandInterpreter.h"
#include "logger/TDocDataLogger.h"
#include "params/CParamAdjustRangeLogic.h"
#include "params/CParamLutDatenLogic.h"
#include "pressure/CFlowPidTuning.h"
#include "sim/Fault.h"
#include "sim/SimInstrument.h"
#include "sim/ValueEncoder.h"
#include "support/QuietViews.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

struct Operation {
    const char* name;
    void (TableBoundValuesAfterOperations::*run)();
    bool cut; // the line is lost for a few replies halfway
};

class TableBoundValuesAfterOperations : public PageSim, public ::testing::WithParamInterface<Operation> {
public:
    void SetUp() override {
        PageSim::SetUp();
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        dataFolder = program.workFolder() / "devicedata";
        window.settings.writeString("Produktion", "DeviceDatPath", dataFolder.string());
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 500415;
        config.controller = true;
        serve(config);
        device->setSerialNumber("500415", false);
        device->unlock();
        store(LutCount, "4");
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
        store(LutSelect, std::to_string(kSelected));
        store(LutAccess, std::to_string(kSelected));
        writeDataFile();
        clearLogs();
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

    // Every table-bound value the program answers now against the simulator's selected table.
    void expectSelectedTableValues() {
        const int selected = int(sim::decodeNumber(instrument().selectedTableWords(LutSelect), ctUInt16));
        SCOPED_TRACE("selected table " + std::to_string(selected));
        for (int id : tableBoundIds()) {
            const auto reg = instrument().registerOf(id);
            if (!reg)
                continue;
            SCOPED_TRACE("id " + std::to_string(id));
            std::string held;
            try {
                held = device->getValueAsString(id, true);
            } catch (...) {
                ADD_FAILURE() << "not read";
                continue;
            }
            const std::vector<std::uint16_t> words = instrument().selectedTableWords(id);
            switch (reg->castType) {
            case ctText8:
            case ctText50:
                EXPECT_EQ(held, decodeText(words));
                break;
            default:
                EXPECT_NEAR(TextToDouble(held), sim::decodeNumber(words, reg->castType),
                            1e-6 * std::fabs(sim::decodeNumber(words, reg->castType)) + 1e-9);
            }
        }
        // A script's "STEP 10%" is 10 % of the range the instrument measures with.
        const double range = sim::decodeNumber(instrument().selectedTableWords(FlowRange), ctFloat);
        TDocDataLogger channel(nullptr, "500415");
        TCommandInterpreter interpreter;
        const double hundred =
            CSignalSetupLogic::HundredPercent(TDocDataLogger::kFlowSetpointSignal, channel, true);
        const CSignalSetupLogic::Script script =
            CSignalSetupLogic::Calculate(interpreter, {"STEP 10%"}, 1.0, hundred);
        ASSERT_TRUE(script.ok);
        ASSERT_FALSE(script.setpoints.empty());
        EXPECT_NEAR(script.setpoints.front(), range / 10.0, 1e-4);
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
    void lutPageShown() {
        lutPage.AskCopySlot = [] { return std::optional<int>(2); };
        lutPage.ShowPage();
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
        const bool written = doc.Process();
        bus.setFrameHandler(nullptr);
        EXPECT_EQ(written, !cutting) << ::testing::PrintToString(screen.boxes().size()) << " boxes";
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
    void cut() {
        if (cutAfter > 0)
            bus.injectFault(1, sim::Fault::noReply(3).after(cutAfter));
    }

    unsigned cutAfter = 0;
    fs::path dataFolder;
    QuietView lutView;
    CParamLutDatenLogic lutPage{lutView};
    QuietView rangeView;
    CParamAdjustRangeLogic rangePage{rangeView};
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
    expectSelectedTableValues();
}

INSTANTIATE_TEST_SUITE_P(Rows, TableBoundValuesAfterOperations, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace params_TableBoundValuesAfterOperations_itest

// The gas mix signal and the gas channel without a line: the signal record and the channel's sorted
// list, its properties, its log file (byte for byte, and read back), a log that cannot be written,
// the failure path for an instrument that is not listed, and the sample list used by the mixing
// worker and the user-interface thread at once (run under the tsan preset as well).

#include "support/SourceFile.h"
#include "mixer/TDocGasLogger.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "logger/TSignalSetup.h"
#include "platform/Trace.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace mixer_TDocGasLogger_test {

namespace fs = std::filesystem;

namespace {

// Fixed value for the clock hook, so sample times compare exactly.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});

// Binary read keeps tabs and line ends byte for byte; a missing file reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names in the list's order, for comparing order and content at once.
std::vector<std::string> names(const TGasMixSetups& signals) {
    std::vector<std::string> result;
    for (const TGasMixSetup& signal : signals)
        result.push_back(signal.SignalName);
    return result;
}

// One data line of a gas log as a reader sees it: the time and the value texts in column order.
struct LogRow {
    TDateTime time = 0.0;
    std::vector<std::string> texts;
};

// Reads a gas log back: the header's column names, then per line the time (in the locale's notation)
// and each "text TAB blank" field.
std::vector<LogRow> readGasLog(const fs::path& path, std::vector<std::string>& columns) {
    std::istringstream in(readBytes(path));
    std::vector<LogRow> rows;
    std::string line;
    // Splits on the two-character separator TAB then blank; "FlowIst\t FlowSoll\t " gives
    // "FlowIst" and "FlowSoll", and the trailing separator adds no empty field; text without a
    // separator is a single field.
    const auto fields = [](const std::string& rest) {
        std::vector<std::string> result;
        for (std::size_t at = 0; at < rest.size();) {
            const std::size_t tab = rest.find("\t ", at);
            result.push_back(rest.substr(at, tab - at));
            at = tab == std::string::npos ? rest.size() : tab + 2;
        }
        return result;
    };
    if (std::getline(in, line))
        columns = fields(line.substr(line.find('\t') + 1));
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        // The text before the first tab is the time; a failed channel's line "0\t" gives time 0
        // and no fields.
        rows.push_back({TextToDoubleSilent(line.substr(0, tab)), fields(line.substr(tab + 1))});
    }
    return rows;
}

// The mix project as far as a channel sees it: a parent document that deletes its channels.
class MixProject : public TDocument {
public:
    // Channels are created with new and parented to the project, which deletes them here.
    ~MixProject() override { DeleteAllChildren(); }
};

// No bus here: instruments are ScriptedDevice objects listed in the container only when a test
// asks for one.
class GasChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        project = std::make_unique<MixProject>();
        project->AddView(&projectView);
    }

    void TearDown() override {
        // The project and its channels go before the listed devices and the transformer.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetNowForTesting({});
        SetDecimalSeparator('.');
        // Clears any trace target a test set.
        platform::setTraceTarget("");
        program.leave();
    }

    TDocGasLogger* addChannel(const std::string& serial, std::int32_t index) {
        auto* channel = new TDocGasLogger(project.get(), serial);
        channel->SetProperty(TDocLoggerChannel::PropChannelIndex, index);
        // Each channel is switched on when added.
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        return channel;
    }

    ScriptedDevice* listDevice(const std::string& serial) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 5);
        // Listed as a search lists an instrument that answers: switched on.
        device->setDeviceIsOn(true);
        ScriptedDevice* raw = device.get();
        // The container owns the device; the raw pointer stays valid until deleteInstance in
        // TearDown, so a test can script values and hooks after the channel exists.
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 5, std::move(device));
        return raw;
    }

    // Gives the named signal of the channel its share.
    static void setPercentage(TDocGasLogger* channel, const std::string& name, double percentage) {
        // Works on a copy, whose indices match the channel's list as long as no signal is added
        // meanwhile; every signal of the name gets the share, and a refused SetSignal stops the
        // test.
        const TGasMixSetups signals = channel->GetSignals();
        for (std::size_t i = 0; i < signals.size(); ++i) {
            if (signals[i].SignalName != name)
                continue;
            TGasMixSetup signal = signals[i];
            signal.Percentage = percentage;
            ASSERT_TRUE(channel->SetSignal(i, signal));
        }
    }

    // Log files live in the built program's work folder.
    fs::path logPath(const std::string& name) const { return program.workFolder() / name; }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    RecordingView projectView;
    std::unique_ptr<MixProject> project;
};

// ---------------------------------------------------------------- the signal record

TEST(GasMixSetup, DefaultsValueConstructorAndCopies) {
    const TGasMixSetup plain;
    EXPECT_EQ(plain.channelIndex, "0");
    EXPECT_EQ(plain.Description, "Default");
    EXPECT_EQ(plain.Color, 0);
    EXPECT_FALSE(plain.ShowInView);
    EXPECT_EQ(plain.GetScaleYMin(), 0.0);
    EXPECT_EQ(plain.GetScaleYMax(), 0.0);
    EXPECT_EQ(plain.GetScaleYUnit(), "None");
    EXPECT_EQ(plain.GetSignalName(), "Default");
    EXPECT_EQ(plain.GetPercentage(), 0.0);
    EXPECT_EQ(plain.GetSignalState(), 0);

    // Arguments in order: index text, name, description, color, shown, percentage, state; the
    // scale fields are not among them and keep their defaults.
    TGasMixSetup made("3", "FlowSoll", "Anteil", 0x0000FF, true, 40.5, 1);
    EXPECT_EQ(made.channelIndex, "3");
    EXPECT_EQ(made.GetSignalName(), "FlowSoll");
    EXPECT_EQ(made.Description, "Anteil");
    EXPECT_EQ(made.Color, 0x0000FF);
    EXPECT_TRUE(made.ShowInView);
    EXPECT_EQ(made.GetPercentage(), 40.5);
    EXPECT_EQ(made.GetSignalState(), 1);
    EXPECT_EQ(made.GetScaleYMin(), 0.0);
    EXPECT_EQ(made.GetScaleYMax(), 0.0);
    EXPECT_EQ(made.GetScaleYUnit(), "None");

    made.SetScaleYMin(-2.5);
    made.SetScaleYMax(12.0);
    made.SetScaleYUnit("ln/min");
    made.SetSignalName("FlowIst");
    made.SetPercentage(-7.0);
    made.SetSignalState(2);
    // Copy construction and assignment must both carry every field, the scale and the description
    // included.
    const TGasMixSetup copied(made);
    TGasMixSetup assigned;
    assigned = made;
    for (const TGasMixSetup* copy : {&copied, static_cast<const TGasMixSetup*>(&assigned)}) {
        EXPECT_EQ(copy->GetScaleYMin(), -2.5);
        EXPECT_EQ(copy->GetScaleYMax(), 12.0);
        EXPECT_EQ(copy->GetScaleYUnit(), "ln/min");
        EXPECT_EQ(copy->GetSignalName(), "FlowIst");
        EXPECT_EQ(copy->GetPercentage(), -7.0);
        EXPECT_EQ(copy->GetSignalState(), 2);
        EXPECT_EQ(copy->Description, "Anteil");
    }
}

TEST(GasMixSetup, SignalsOrderByNameAloneCapitalsFirst) {
    TGasMixSetups signals;
    for (const char* name : {"flowIst", "FlowSoll", "FlowIst", "Temperatur"})
        signals.emplace_back("0", name, "", 0, false, 0.0, 0);
    // Order is by name alone and by byte value, so capitals come before lowercase: "FlowIst"
    // before "flowIst".
    std::sort(signals.begin(), signals.end());
    EXPECT_EQ(names(signals), (std::vector<std::string>{"FlowIst", "FlowSoll", "Temperatur", "flowIst"}));

    const TGasMixSetup a("0", "FlowSoll", "a", 1, false, 10.0, 0);
    const TGasMixSetup b("1", "FlowSoll", "b", 2, true, 90.0, 1);
    // Same name, every other field different: neither is less, so the two are equivalent for
    // sorting.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

// ---------------------------------------------------------------- the signal list

using GasChannelSignals = GasChannelFixture;

TEST_F(GasChannelSignals, NewSignalsAreSortedAndLookedUpByName) {
    TDocGasLogger* channel = addChannel("100001", 2);
    for (const char* name : {"FlowSoll", "FlowIst", "Temperatur"})
        channel->AddNewSignal(name);
    EXPECT_EQ(names(channel->GetSignals()), (std::vector<std::string>{"FlowIst", "FlowSoll", "Temperatur"}));
    EXPECT_EQ(channel->GetSignalCount(), 3u);

    // A new signal takes the channel's index as text, here "2", an empty description, kNoColor,
    // not shown, no share and state 0.
    const TGasMixSetup added = channel->AddNewSignal("VentilAuslastung");
    EXPECT_EQ(added.channelIndex, "2");
    EXPECT_EQ(added.Description, "");
    EXPECT_EQ(added.Color, kNoColor);
    EXPECT_FALSE(added.ShowInView);
    EXPECT_EQ(added.Percentage, 0.0);
    EXPECT_EQ(added.SignalState, 0);

    // Valid indices run from 0 to count-1; -1 and 4 (the count) give nothing.
    EXPECT_FALSE(channel->GetSignal(-1));
    EXPECT_FALSE(channel->GetSignal(4));
    ASSERT_TRUE(channel->GetSignal(3));
    EXPECT_EQ(channel->GetSignal(3)->SignalName, "VentilAuslastung");
    EXPECT_TRUE(channel->HasSignal("Temperatur"));
    EXPECT_FALSE(channel->HasSignal("temperatur")) << "names compare exactly";
    EXPECT_FALSE(channel->FindSignal("Pressure"));
}

TEST_F(GasChannelSignals, TheChannelBaseCountsTheGasSignals) {
    SetNowForTesting([] { return kNoon; });
    TDocGasLogger* gas = addChannel("100001", 0);
    // Used through the base type, to check that the base's count and its rule for samples see the
    // gas signals.
    TDocLoggerChannel& channel = *gas;
    TDataLogValue timeAlone;
    timeAlone.SetX(kNoon);

    EXPECT_EQ(channel.GetSignalCount(), 0u);
    EXPECT_TRUE(channel.RecordSample(timeAlone)) << "a channel without signals samples its time alone";
    for (const char* name : {"FlowIst", "Temperatur"})
        gas->AddNewSignal(name);
    EXPECT_EQ(channel.GetSignalCount(), 2u);
    EXPECT_FALSE(channel.RecordSample(timeAlone)) << "a sample without its signals' values is no sample";
    // Only the accepted sample was kept.
    EXPECT_EQ(channel.GetValueCount(), 1u);
}

TEST_F(GasChannelSignals, ADuplicateNameAddsASecondSignalReturnsTheFirstAndIsDeletedWithIt) {
    TDocGasLogger* channel = addChannel("100001", 0);
    channel->AddNewSignal("FlowIst");
    const TGasMixSetup first =
        channel->AddSignal(TGasMixSetup("0", "FlowSoll", "Anteil A", 1, true, 40.0, 1));
    EXPECT_EQ(first.Percentage, 40.0);

    // An existing name adds a second entry, making three, but returns the first of that name.
    const TGasMixSetup returned = channel->AddNewSignal("FlowSoll");
    EXPECT_EQ(channel->GetSignalCount(), 3u);
    EXPECT_EQ(returned.Description, "Anteil A") << "the first signal of the name, not the one just added";
    EXPECT_EQ(channel->FindSignal("FlowSoll")->Percentage, 40.0);

    // DeleteSignal removes both FlowSoll entries; a name not in the list changes nothing.
    channel->DeleteSignal("FlowSoll");
    EXPECT_EQ(names(channel->GetSignals()), std::vector<std::string>{"FlowIst"});
    channel->DeleteSignal("Absent");
    EXPECT_EQ(channel->GetSignalCount(), 1u);
}

TEST_F(GasChannelSignals, AParameterTextOfAMissingInstrumentIsZeroWithoutABox) {
    TDocGasLogger* channel = addChannel("100001", 0);
    // With no instrument listed, any parameter reads as "0" and no box is shown.
    EXPECT_EQ(channel->GetDeviceParameterText("FlowIst"), "0");
    ScriptedDevice* device = listDevice("100001");
    // The scripted device answers the parameter with the text set here.
    device->values[29] = "100";
    EXPECT_EQ(channel->GetDeviceParameterText("FlowRange"), "100");
    EXPECT_TRUE(screen.boxes().empty());
}

// ---------------------------------------------------------------- properties

using GasChannelProperties = GasChannelFixture;

TEST_F(GasChannelProperties, NamesTypesAndTheModifiedFlag) {
    TDocGasLogger* channel = addChannel("100001", 0);
    RecordingView view;
    channel->AddView(&view);
    EXPECT_EQ(channel->GetPropertyText("Description"), "Datalogger");
    const char* const propertyNames[] = {"ChannelName", "ChannelIndex", "SerialNumber", "ChannelOnOff",
                                         "ViewMode"};
    // The five names map to ids 10 to 14 in this order, so id 14 below is ViewMode.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(channel->FindProperty(propertyNames[i]), 10 + i);

    EXPECT_TRUE(channel->SetPropertyByName("ChannelName", std::string("Stickstoff")));
    EXPECT_TRUE(channel->SetPropertyByName("ViewMode", std::int32_t{1}));
    EXPECT_TRUE(channel->SetPropertyByName("ChannelOnOff", false));
    EXPECT_TRUE(channel->SetPropertyByName("SerialNumber", std::string("100001")));
    // Name, view mode, on/off and an unchanged serial neither mark the channel modified nor tell
    // its views.
    EXPECT_FALSE(channel->IsModified()) << "the same serial number is no change";
    EXPECT_TRUE(view.messages().empty());

    EXPECT_TRUE(channel->SetPropertyByName("SerialNumber", std::string("100002")));
    EXPECT_TRUE(channel->IsModified());
    // Only a changed serial marks the channel modified, with exactly one WM_DOC_MODIFIED.
    EXPECT_EQ(view.messages(), std::vector<int>{WM_DOC_MODIFIED});
    EXPECT_EQ(channel->GetSerialNumber(), "100002");
    EXPECT_EQ(channel->GetPropertyText("ChannelName"), "Stickstoff");
    TPropertyValue value;
    // GetProperty returns the id it filled, and the value holds the view mode set above.
    EXPECT_EQ(channel->GetProperty(14, value), 14);
    EXPECT_EQ(std::get<std::int32_t>(value), 1);
    EXPECT_FALSE(channel->GetChannelOnOff());
}

TEST_F(GasChannelProperties, SetSerialNumberResetsTheStateAndEmptiesTheValuesWithoutAMessage) {
    TDocGasLogger* channel = addChannel("100001", 0);
    channel->AddLoggedValue(TDataLogValue(), false);
    channel->SetChannelState(TDocLoggerChannel::kModeFailed);
    RecordingView view;
    channel->AddView(&view);

    // Even the serial it already has resets the state to 0 and drops the kept values, with no
    // modified flag and no notice.
    channel->SetSerialNumber("100001");
    EXPECT_EQ(channel->GetChannelState(), 0);
    EXPECT_EQ(channel->GetValueCount(), 0u);
    EXPECT_FALSE(channel->IsModified());
    EXPECT_TRUE(view.messages().empty());
}

TEST_F(GasChannelProperties, ADeletedChannelTellsItsViewsOnceWhileItsSignalsStillStand) {
    TDocGasLogger* channel = addChannel("100001", 0);
    channel->AddNewSignal("FlowIst");
    channel->AddLoggedValue(TDataLogValue(), false);
    // A view that reads the channel when told, as a chart's refill does.
    class ReadingView : public RecordingView {
    public:
        TDocGasLogger* channel = nullptr;
        std::size_t signalsSeen = 0;
        // Reads the signal count at the moment WM_DOC_UPDATE arrives, as a chart refilling would.
        void Notify(TDocNotification notification) override {
            if (notification.message == WM_DOC_UPDATE)
                signalsSeen = channel->GetSignalCount();
            RecordingView::Notify(std::move(notification));
        }
    } view;
    view.channel = channel;
    channel->AddView(&view);

    // Removal tells the views once, and the view still sees one signal: the signals are not
    // cleared before the views are told.
    project->RemoveChild(channel);
    EXPECT_EQ(view.count(WM_DOC_UPDATE), 1);
    EXPECT_EQ(view.signalsSeen, 1u);
}

TEST_F(GasChannelProperties, AnIndexNamesTheLogAndKeepsTheLastRunsLinesUntilTheNextHeader) {
    // The lines of an earlier run: the mix file keeps no samples, so they are all there is.
    std::ofstream(logPath("Gas3.log")) << "DateTime\t FlowIst\t \n45000.5\t 2.5\t \n";
    const std::string earlier = readBytes(logPath("Gas3.log"));
    TDocGasLogger* channel = addChannel("100001", 2);
    // The file name counts from one: index 2 is Gas3.log.
    EXPECT_EQ(channel->GetLogFileName(), "Gas3.log");
    EXPECT_EQ(channel->GetLogFilePath(), logPath("Gas3.log"));
    // Creating the channel leaves the earlier run's lines untouched.
    EXPECT_EQ(readBytes(logPath("Gas3.log")), earlier);

    channel->AddNewSignal("Temperatur");
    channel->WriteLogHeader();
    // The header replaces the old content: "DateTime", a tab, then each name followed by tab and
    // blank.
    EXPECT_EQ(readBytes(logPath("Gas3.log")), "DateTime\tTemperatur\t \n");
}

TEST_F(GasChannelProperties, ARenumberedChannelThatHasWrittenItsLogKeepsItsLines) {
    TDocGasLogger* first = addChannel("100001", 0);
    TDocGasLogger* second = addChannel("100002", 1);
    second->AddNewSignal("FlowIst");
    second->WriteLogHeader();
    TDataLogValue sample;
    sample.SetY("FlowIst", "2.5");
    second->AddLoggedValue(sample, true);
    const std::string lines = readBytes(logPath("Gas2.log"));
    ASSERT_FALSE(lines.empty());

    project->RemoveChild(first);
    // Index 0 names Gas1.log; the file moves with the index, keeping its lines, and Gas2.log is
    // gone.
    second->SetProperty(TDocLoggerChannel::PropChannelIndex, std::int32_t{0});
    EXPECT_EQ(second->GetLogFileName(), "Gas1.log");
    EXPECT_EQ(readBytes(logPath("Gas1.log")), lines);
    EXPECT_FALSE(fs::exists(logPath("Gas2.log")));
}

// ---------------------------------------------------------------- log file

using GasChannelLog = GasChannelFixture;

TEST_F(GasChannelLog, HeaderAndLinesAreWrittenAsTheGoldenFileAndReadBack) {
    // With "," as separator, times and values in the file are written with commas.
    SetDecimalSeparator(',');
    TDateTime now = kNoon;
    // The hook reads now by reference; each sample below advances it by 30 seconds.
    SetNowForTesting([&] { return now; });
    ScriptedDevice* device = listDevice("100001");
    TDocGasLogger* channel = addChannel("100001", 0);
    // Added out of order; the header below lists them sorted.
    for (const char* name : {"Temperatur", "FlowSoll", "FlowIst"})
        channel->AddNewSignal(name);
    // Two samples follow, at 51 % of 10 and of 20.
    setPercentage(channel, "FlowSoll", 51.0);
    channel->WriteLogHeader();

    // Scripted answers, written with commas as the locale writes them.
    device->values = {{20, "4,75"}, {22, "21,5"}, {25, "0"}};
    for (float total : {10.0f, 20.0f}) {
        channel->AddLoggedValue(channel->Sample(total), true);
        now += 30 * kOneSecond;
    }
    // The instrument refuses from now on: the channel fails, and its later samples are empty.
    device->hook = [](const std::string&) {
        throw CExceptions("exception reply", "CModbus", "CModbus", 1, 2);
    };
    // The first throwing sample fails the channel and the second is of a failed channel; both
    // lines are still appended.
    channel->AddLoggedValue(channel->Sample(10.0f), true);
    channel->AddLoggedValue(channel->Sample(10.0f), true);

    const std::string bytes = readBytes(logPath("Gas1.log"));
    EXPECT_EQ(bytes.rfind("DateTime\tFlowIst\t FlowSoll\t Temperatur\t \n", 0), 0u) << bytes;
    // A failed channel's line is time "0" and a tab with no fields.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "0\t\n") << "a failed channel's line";
    // The golden file lies beside this source file.
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "Gas1.log";
    EXPECT_EQ(bytes, readBytes(golden));

    std::vector<std::string> columns;
    const std::vector<LogRow> rows = readGasLog(logPath("Gas1.log"), columns);
    EXPECT_EQ(columns, (std::vector<std::string>{"FlowIst", "FlowSoll", "Temperatur"}));
    const TDataLogValues values = channel->GetValues();
    // One row per kept value, the failed samples included.
    ASSERT_EQ(rows.size(), values.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].time, values[i].GetX(), 1e-9) << i;
        std::vector<std::string> texts;
        for (const auto& entry : values[i].GetValues())
            texts.push_back(entry.second);
        EXPECT_EQ(rows[i].texts, texts) << i;
    }
    // Row 1 is the second sample and column 1 is FlowSoll in the sorted columns; 51 % of 20 as a
    // float is 10.1999998092651.
    EXPECT_EQ(rows[1].texts[1], "10,1999998092651") << "51 % of 20 as the float written";
}

TEST_F(GasChannelLog, AnUnwritableLogStillKeepsAndAnnouncesTheSampleThenRaises) {
    TDocGasLogger* channel = addChannel("100001", 0);
    // A directory at the log's path makes the file impossible to write.
    fs::create_directory(logPath("Gas1.log"));
    channel->AddNewSignal("FlowIst");
    RecordingView view;
    channel->AddView(&view);
    projectView.clear();

    try {
        // The sample is kept, announced and the project marked modified before the exception
        // leaves.
        channel->AddLoggedValue(TDataLogValue(), true);
        FAIL() << "no failure reported";
    } catch (const CExceptions& chain) {
        ASSERT_FALSE(chain.empty());
        const auto& record = chain.back();
        // The last record names the method first and names the file in its text.
        EXPECT_EQ(record.getMessage().rfind("TDocDataLogger::AddLoggedValue", 0), 0u) << record.getMessage();
        EXPECT_NE(record.getMessage().find("Gas1.log"), std::string::npos) << "names the file";
        EXPECT_EQ(record.getClassName(), "TDocGasLogger");
        EXPECT_EQ(record.getFile(), "TDocGasLogger");
        EXPECT_EQ(record.getLine(), 228);
    }
    EXPECT_EQ(channel->GetValueCount(), 1u);
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), 1);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(projectView.count(WM_DOC_MODIFIED), 1);

    try {
        // Writing the header fails the same way and names the file too.
        channel->WriteLogHeader();
        FAIL() << "no failure reported";
    } catch (const CExceptions& chain) {
        ASSERT_FALSE(chain.empty());
        EXPECT_NE(chain.back().getMessage().find("Gas1.log"), std::string::npos) << chain.back().getMessage();
        EXPECT_EQ(chain.back().getClassName(), "TDocGasLogger");
    }
    // Neither failure shows a box; the exception is left to the caller.
    EXPECT_TRUE(screen.boxes().empty());
}

// ---------------------------------------------------------------- failure path without a line

using GasChannelFailure = GasChannelFixture;

TEST_F(GasChannelFailure, AnUnlistedInstrumentSwitchesTheChannelOffAndTellsTheOthersViews) {
    SetNowForTesting([] { return kNoon; });
    // 100009 is never listed, so its instrument cannot be found.
    TDocGasLogger* channel = addChannel("100009", 0);
    TDocGasLogger* sibling = addChannel("100002", 1);
    channel->AddNewSignal("FlowSoll");
    RecordingView own;
    RecordingView siblings;
    channel->AddView(&own);
    sibling->AddView(&siblings);
    projectView.clear();

    TDocGasLogger::ESampleOutcome outcome{};
    // The first sample fails at once: it has its time but no values.
    const TDataLogValue first = channel->Sample(10.0f, &outcome);
    EXPECT_EQ(outcome, TDocGasLogger::ESampleOutcome::Failed);
    EXPECT_EQ(first.GetX(), kNoon);
    EXPECT_TRUE(first.GetValues().empty());
    EXPECT_EQ(channel->GetChannelState(), TDocLoggerChannel::kModeFailed);
    EXPECT_FALSE(channel->GetChannelOnOff());
    EXPECT_EQ(projectView.count(WM_DOC_UPDATE), 1);
    EXPECT_EQ(siblings.count(WM_DOC_UPDATE), 1);
    // The failing channel's own views hear nothing; the project's and the sibling's views are
    // told.
    EXPECT_TRUE(own.messages().empty());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(142) + "100009" + GetText(143) + "\n" + GetText(144));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(145));

    screen.closeNotices();
    // Later samples come back with time 0, still Failed, and never reach an instrument.
    const TDataLogValue later = channel->Sample(10.0f, &outcome);
    EXPECT_EQ(later.GetX(), 0.0);
    EXPECT_EQ(outcome, TDocGasLogger::ESampleOutcome::Failed);
    EXPECT_EQ(screen.boxes().size(), 1u) << "a failed channel is not read, so it fails no more";

    ScriptedDevice* device = listDevice("100001");
    device->values[25] = "5";
    channel->SetSerialNumber("100001");
    EXPECT_EQ(channel->GetChannelState(), 0);
    // "0" because a signal added by name has no share, and 0 % of 10 is 0.
    EXPECT_EQ(channel->Sample(10.0f, &outcome).GetValues(), (TDataLogMap{{"FlowSoll", "0"}}));
    EXPECT_EQ(outcome, TDocGasLogger::ESampleOutcome::Taken);
}

TEST_F(GasChannelFailure, AChannelWithoutSignalsSamplesItsTimeEvenWithoutItsInstrument) {
    SetNowForTesting([] { return kNoon; });
    TDocGasLogger* channel = addChannel("100009", 0);
    // Without signals nothing is read, so the missing instrument neither fails the channel nor
    // shows a box.
    const TDataLogValue sample = channel->Sample(10.0f);
    EXPECT_EQ(sample.GetX(), kNoon);
    EXPECT_EQ(channel->GetChannelState(), 0);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(GasChannelFailure, AnInstrumentFailingOnEveryReadOnlyPassHasOneNoticeOpenAtATime) {
    ScriptedDevice* device = listDevice("100001");
    // What the driver raises for an exception reply: the instrument answered, so no line fault.
    device->hook = [](const std::string&) {
        throw CExceptions("The instrument refused the request (exception reply)", "CDeviceDravo5",
                          "TModbusExchange", 52, 2);
    };
    TDocGasLogger* channel = addChannel("100001", 0);
    channel->AddNewSignal("FlowIst");
    // The listed device is handed to SampleReadOnly directly, so the channel's own state is not
    // consulted.
    const auto listed = CDeviceContainer::getInstance()->getDeviceByName("100001");
    projectView.clear();
    // Fifty passes, each read and each failed; every failure updates the project view, yet only
    // one notice is shown while one is open.
    for (int pass = 0; pass < 50; ++pass) {
        TDocGasLogger::ESampleOutcome outcome{};
        channel->SampleReadOnly(listed, &outcome);
        ASSERT_EQ(outcome, TDocGasLogger::ESampleOutcome::Failed);
    }
    EXPECT_EQ(device->callsStartingWith("get ").size(), 50u) << "read on every pass whatever the state";
    EXPECT_EQ(projectView.count(WM_DOC_UPDATE), 50);
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.openNoticeCount(), 1u);

    screen.closeNotices();
    // Once the notice is closed, the next failure shows a second.
    channel->SampleReadOnly(listed);
    EXPECT_EQ(screen.boxes().size(), 2u);
}

// ---------------------------------------------------------------- threads

using GasChannelThreads = GasChannelFixture;

TEST_F(GasChannelThreads, SnapshotsTakenWhileTheWorkerAppendsArePrefixesOfTheFinalList) {
    constexpr int kSamples = 10000;
    ScriptedDevice* device = listDevice("100001");
    device->values = {{20, "1.5"}, {22, "21.5"}, {25, "4"}};
    // Every sample gets the next time: the worker is the only caller of the clock.
    std::atomic<int> ticks{0};
    // The clock counts 1, 2, 3 and so on, so a list is a prefix of the final one exactly when
    // element i has time i+1.
    SetNowForTesting([&] { return static_cast<TDateTime>(++ticks); });
    TDocGasLogger* channel = addChannel("100001", 0);
    RecordingView view;
    channel->AddView(&view);
    for (const char* name : {"FlowIst", "FlowSoll", "Temperatur"})
        channel->AddNewSignal(name);
    setPercentage(channel, "FlowSoll", 50.0);
    channel->WriteLogHeader();

    std::atomic<bool> done{false};
    // The worker samples and appends while the test thread below reads and edits.
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i)
            channel->AddLoggedValue(channel->Sample(10.0f), true);
        done = true;
    });

    bool prefixes = true;
    std::size_t held = 0;
    // One more round after the worker is seen done takes what it appended last.
    for (int round = 0, last = 0; !last; ++round) {
        last = done.load();
        // A view's refill from where it stands, and now and then the whole list.
        for (const TDataLogValue& sample : channel->GetValuesAfter(held)) {
            prefixes = prefixes && sample.GetX() == static_cast<TDateTime>(held + 1);
            ++held;
        }
        // Every fiftieth round the whole list is copied and checked from its start.
        if (round % 50 == 0) {
            const TDataLogValues all = channel->GetValues();
            for (std::size_t i = 0; i < all.size(); ++i)
                prefixes = prefixes && all[i].GetX() == static_cast<TDateTime>(i + 1);
        }
        // The user-interface thread edits a signal meanwhile.
        TGasMixSetup signal = *channel->GetSignal(2);
        signal.Color = round;
        channel->SetSignal(2, signal);
    }
    worker.join();

    EXPECT_TRUE(prefixes);
    // Every sample was seen exactly once through GetValuesAfter.
    EXPECT_EQ(held, static_cast<std::size_t>(kSamples));
    const TDataLogValues all = channel->GetValues();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kSamples));
    EXPECT_EQ(all.back().GetX(), static_cast<TDateTime>(kSamples));
    // One WM_DOC_NEW_VALUES per appended sample.
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), kSamples);
    // One set per sample: the share is written on every pass.
    EXPECT_EQ(device->callsStartingWith("set ").size(), static_cast<std::size_t>(kSamples))
        << "the scripted set-point never takes the share";
}

} // namespace

} // namespace mixer_TDocGasLogger_test

// The data-logger channel without instruments on a line: its signals and actions, its properties,
// its log file (byte for byte), the failure path for an instrument that is not listed, and its lists
// used by a worker and the user-interface thread at once (run under the tsan preset as well).

#include "support/SourceFile.h"
#include "logger/TDocDataLogger.h"

#include "ChannelTestSupport.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace logger_TDocDataLogger_test {

namespace fs = std::filesystem;

namespace {

// A fixed clock value; tests that install it through SetNowForTesting can compare a sample's X
// with it exactly.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});

// Reads the whole file in binary mode so "\r\n" line ends reach the comparisons unchanged; a file
// that does not exist yields an empty string because the stream simply fails.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits only at '\n', so each line of a CRLF file keeps its trailing '\r', which the column
// checks search for as "\t \r". A final newline adds no empty entry, so a header and one row count
// as 2.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> result;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Gives the signal names in the channel's own order, so a whole expected order can be compared as
// one vector.
std::vector<std::string> names(const TSetupSignals& signals) {
    std::vector<std::string> result;
    for (const TSignalSetup& signal : signals)
        result.push_back(signal.SignalName);
    return result;
}

// Builds an action from the four fields these tests vary; every other field keeps TSigAction's
// default.
TSigAction action(const std::string& signal, const std::string& comparison, const std::string& reference,
                  bool enabled) {
    TSigAction a;
    a.SignalName = signal;
    a.Comparison = comparison;
    a.Reference = reference;
    a.Enabled = enabled;
    return a;
}

// Each test gets a built program folder, an ID transformer and a fake project with a recording
// view. TearDown undoes these in reverse order and also resets the test clock and the decimal
// separator that some tests change, so neither carries over into the next test.
class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        // The project is made after entering the program folder because it takes its work folder
        // from there; its view records messages such as WM_DOC_UPDATE that the sampling tests
        // count.
        project = std::make_unique<FakeChannelProject>(program.workFolder());
        project->AddView(&projectView);
    }

    void TearDown() override {
        // The project goes first because it holds the channels made by addChannel; the device
        // container and ID transformer they may use are destroyed after it.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetNowForTesting({});
        SetDecimalSeparator('.');
        program.leave();
    }

    // The channel is created with the project as its owner and is never deleted here; the
    // project's reset or RemoveChild ends it. The index also names the log file: index 0 gives
    // CH1.log and index 2 gives CH3.log, as the log tests show.
    TDocDataLogger* addChannel(const std::string& serial, std::int32_t index) {
        auto* channel = new TDocDataLogger(project.get(), serial);
        channel->SetProperty(TDocLoggerChannel::PropChannelIndex, index);
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        return channel;
    }

    // A listed instrument of that serial number that answers from its value table.
    ScriptedDevice* listDevice(const std::string& serial) {
        // The container takes the device; the raw pointer stays usable while the container lives,
        // so tests can change the device's values between samples.
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        ScriptedDevice* raw = device.get();
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 6, std::move(device));
        return raw;
    }

    // Logs are expected in the work folder; the failing-write test moves the project's folder
    // elsewhere instead.
    fs::path logPath(const std::string& name) const { return program.workFolder() / name; }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    RecordingView projectView;
    std::unique_ptr<FakeChannelProject> project;
};

// ---------------------------------------------------------------- signals and actions

using LoggerChannelSignals = ChannelFixture;

TEST_F(LoggerChannelSignals, NewSignalsTakeTheirPlaceInNameOrder) {
    TDocDataLogger* channel = addChannel("100001", 2);
    channel->AddNewSignal("FlowIst");
    channel->AddNewSignal("VentilAuslastung");
    channel->AddNewSignal("Temperatur");
    // AddNewSignal inserts by name rather than appending, so "Temperatur" lands before
    // "VentilAuslastung" although it was added after it.
    EXPECT_EQ(names(channel->GetSignals()),
              (std::vector<std::string>{"FlowIst", "Temperatur", "VentilAuslastung"}));
    const auto added = channel->AddNewSignal("FlowSoll");
    EXPECT_EQ(names(channel->GetSignals()),
              (std::vector<std::string>{"FlowIst", "FlowSoll", "Temperatur", "VentilAuslastung"}));

    ASSERT_TRUE(added);
    EXPECT_EQ(added->SignalName, "FlowSoll");
    // channelIndex holds the index as text, "2" as given to addChannel, not the number in the log
    // file's name.
    EXPECT_EQ(added->channelIndex, "2");
    EXPECT_EQ(added->Description, "");
    EXPECT_EQ(added->Color, kNoColor);
    EXPECT_FALSE(added->ShowInView);
    EXPECT_EQ(channel->GetSignal(1).SignalName, "FlowSoll");
    // Four signals occupy indexes 0 to 3, so index 4 throws rather than returning a default
    // signal.
    EXPECT_THROW(channel->GetSignal(4), std::out_of_range);
}

TEST_F(LoggerChannelSignals, RemovingASignalDisablesTheActionsWatchingItAndFitsTheColumns) {
    TDocDataLogger* channel = addChannel("100001", 0);
    channel->AddNewSignal("FlowIst");
    channel->AddNewSignal("Temperatur");
    channel->AddAction(action("FlowIst", ">", "1", true));
    channel->AddAction(action("Temperatur", ">", "1", true));

    // Both actions stay so the action columns keep their numbers; only the action watching the
    // removed signal is disabled, and the project is asked exactly once to fit its columns.
    EXPECT_TRUE(channel->RemoveSignal("Temperatur"));
    EXPECT_FALSE(channel->HasSignal("Temperatur"));
    ASSERT_EQ(channel->GetActionCount(), 2u) << "the column keeps its number";
    EXPECT_TRUE(channel->GetAction(0).Enabled);
    EXPECT_FALSE(channel->GetAction(1).Enabled);
    EXPECT_EQ(project->fits.load(), 1);
}

TEST_F(LoggerChannelSignals, WhileTheWorkerExistsTheColumnsStayButFieldsChange) {
    TDocDataLogger* channel = addChannel("100001", 0);
    channel->AddNewSignal("FlowIst");
    channel->AddAction(TSigAction());
    // With the fake project reporting a worker, the column set is frozen: adding, removing or
    // renaming a signal is refused, while changes that keep the columns are accepted.
    project->worker = true;

    EXPECT_FALSE(channel->AddNewSignal("Temperatur"));
    EXPECT_FALSE(channel->AddSignal(TSignalSetup("0", "Temperatur", "", 0, true)));
    EXPECT_FALSE(channel->RemoveSignal("FlowIst"));
    TSignalSetup renamed = channel->GetSignal(0);
    renamed.SignalName = "FlowSoll";
    EXPECT_FALSE(channel->SetSignal(0, renamed));
    EXPECT_EQ(names(channel->GetSignals()), std::vector<std::string>{"FlowIst"});

    // Colour and the view flag do not change the column set, so this SetSignal succeeds where the
    // rename above was refused.
    TSignalSetup recoloured = channel->GetSignal(0);
    recoloured.Color = 255;
    recoloured.ShowInView = true;
    EXPECT_TRUE(channel->SetSignal(0, recoloured));
    EXPECT_EQ(channel->GetSignal(0).Color, 255);
    EXPECT_TRUE(channel->SetAction(0, action("FlowIst", "<", "5", true)));
    EXPECT_TRUE(channel->GetAction(0).Enabled);
}

TEST_F(LoggerChannelSignals, OnlyEnabledActionsWhoseSignalTheSampleHoldsAddAResult) {
    TDocDataLogger* channel = addChannel("100001", 0);
    channel->AddAction(action("FlowIst", ">", "1", true));
    channel->AddAction(action("FlowIst", ">", "1", false));
    channel->AddAction(action("Temperatur", ">", "1", true));
    channel->AddAction(action("FlowIst", "<", "1", true));
    TDataLogValue sample;
    sample.SetY("FlowIst", "1.5");
    // Action 2 is disabled and action 3 watches a signal the sample lacks, so only actions 1 and 4
    // add a column, named by their 1-based position: 1.5 > 1 gives "1" and 1.5 < 1 gives "0".
    channel->EvaluateActions(sample);
    EXPECT_EQ(sample.GetValues(),
              (TDataLogMap{{"FlowIst", "1.5"}, {"xActionNo1", "1"}, {"xActionNo4", "0"}}));
}

TEST_F(LoggerChannelSignals, TheSerialNumberMarksTheChannelModifiedOnlyWhenItChanges) {
    TDocDataLogger* channel = addChannel("100001", 0);
    RecordingView view;
    channel->AddView(&view);
    // Setting the serial number the channel already has is no change: no modified flag and no
    // WM_DOC_MODIFIED. A different number sets both, once.
    channel->SetPropertyByName("SerialNumber", std::string("100001"));
    EXPECT_FALSE(channel->IsModified());
    EXPECT_EQ(view.count(WM_DOC_MODIFIED), 0);
    channel->SetPropertyByName("SerialNumber", std::string("100002"));
    EXPECT_TRUE(channel->IsModified());
    EXPECT_EQ(view.count(WM_DOC_MODIFIED), 1);
    EXPECT_EQ(channel->GetPropertyText("SerialNumber"), "100002");

    // The lookup by name gives index 14, which GetProperty uses below; a value whose variant type
    // differs from the property's is refused rather than converted.
    EXPECT_EQ(channel->FindProperty("ViewMode"), 14);
    EXPECT_TRUE(channel->SetPropertyByName("ViewMode", std::int32_t{1}));
    EXPECT_FALSE(channel->SetPropertyByName("ViewMode", std::string("1"))) << "a value of the wrong type";
    TPropertyValue value;
    EXPECT_EQ(channel->GetProperty(14, value), 14);
    EXPECT_EQ(std::get<std::int32_t>(value), 1);
    EXPECT_EQ(channel->GetPropertyText("Description"), "Datalogger");
}

// A view tells by the channel's id whose rows it holds, and 0 is its "none": a channel made after
// others were deleted (in their memory, as the heap may give it back) has an id no channel had.
TEST_F(LoggerChannelSignals, AChannelMadeAfterOthersWereDeletedHasAnIdNoChannelHad) {
    // Each channel is deleted before the next is made, so the heap may hand back the same memory;
    // the set catches any id repeated over the 20 rounds.
    std::set<std::uint64_t> ids;
    for (int i = 0; i < 20; ++i) {
        TDocDataLogger* channel = addChannel("100001", 0);
        EXPECT_NE(channel->InstanceId(), 0u);
        EXPECT_TRUE(ids.insert(channel->InstanceId()).second) << "channel " << i;
        project->RemoveChild(channel);
    }
}

// ---------------------------------------------------------------- sampling without a line

using LoggerChannelSampling = ChannelFixture;

TEST_F(LoggerChannelSampling, AnInstrumentMissingFromTheListSwitchesTheChannelOffWithOneNotice) {
    SetNowForTesting([] { return kNoon; });
    TDocDataLogger* channel = addChannel("100009", 0);
    channel->AddNewSignal("FlowIst");
    // Clearing drops the messages recorded while the channel was set up, so only the failure's own
    // WM_DOC_UPDATE is counted.
    projectView.clear();

    // Serial 100009 is not in the device container, so the first sample keeps only its time, and
    // the channel is switched off into the failed mode with exactly one box.
    const TDataLogValue first = channel->Sample();
    EXPECT_EQ(first.GetX(), kNoon);
    EXPECT_TRUE(first.GetValues().empty());
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
    EXPECT_FALSE(channel->GetChannelOnOff());
    EXPECT_EQ(projectView.count(WM_DOC_UPDATE), 1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(142) + "100009" + GetText(143) + "\n" + GetText(144));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(145));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::None);
    // A non-empty caption text keeps the caption check above from passing on two empty strings.
    EXPECT_NE(GetText(145), "");

    channel->AddLoggedValue(first, false);
    // Once failed, a sample has X 0 and no values, and no further box is shown.
    const TDataLogValue later = channel->Sample();
    EXPECT_EQ(later.GetX(), 0.0);
    EXPECT_TRUE(later.GetValues().empty());
    EXPECT_EQ(screen.boxes().size(), 1u);

    // Assigning an instrument starts afresh.
    ScriptedDevice* device = listDevice("100001");
    device->values[20] = "3.5";
    // Assigning a listed serial number resets the mode to sampling and drops the stored values;
    // the scripted device then answers FlowIst from its entry 20.
    channel->SetSerialNumber("100001");
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
    EXPECT_EQ(channel->GetValueCount(), 0u);
    EXPECT_EQ(channel->Sample().GetValues(), (TDataLogMap{{"FlowIst", "3.5"}}));
}

TEST_F(LoggerChannelSampling, AChannelWithoutSignalsSamplesOnlyItsTime) {
    SetNowForTesting([] { return kNoon; });
    TDocDataLogger* channel = addChannel("100009", 0);
    const TDataLogValue sample = channel->Sample();
    EXPECT_EQ(sample.GetX(), kNoon);
    EXPECT_TRUE(sample.GetValues().empty());
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
    EXPECT_TRUE(screen.boxes().empty());

    ASSERT_TRUE(channel->WriteLogHeader());
    channel->AddLoggedValue(sample, true);
    // With no signals the log still has its DateTime column; each line ends with a TAB after its
    // last field, then CRLF.
    EXPECT_EQ(readBytes(logPath("CH1.log")), "DateTime\t\r\n" + FloatToStr(kNoon) + "\t\r\n");
}

TEST_F(LoggerChannelSampling, ViewsTakeAllSamplesOrThoseAfterWhatTheyHold) {
    TDocDataLogger* channel = addChannel("100001", 0);
    RecordingView view;
    channel->AddView(&view);
    for (int i = 1; i <= 3; ++i) {
        TDataLogValue sample;
        sample.SetX(i);
        channel->AddLoggedValue(sample, false);
    }
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), 3);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(channel->GetValues().size(), 3u);
    // GetValuesAfter takes a count of samples already held: after 1 it returns samples 2 and 3,
    // and a count of 3 or more returns none.
    const TDataLogValues after = channel->GetValuesAfter(1);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].GetX(), 2.0);
    EXPECT_TRUE(channel->GetValuesAfter(3).empty());
    EXPECT_TRUE(channel->GetValuesAfter(7).empty());

    view.clear();
    // Clearing sends the views a single WM_DOC_UPDATE rather than a message per sample.
    channel->ClearValues();
    EXPECT_EQ(channel->GetValueCount(), 0u);
    EXPECT_EQ(view.messages(), std::vector<int>{WM_DOC_UPDATE});
}

TEST_F(LoggerChannelSampling, LinesReadInABulkAppendSendTheViewsNothingEach) {
    // A project file's reader holds the log open; its document refills the views once at the end.
    TDocDataLogger* channel = addChannel("100001", 0);
    ASSERT_TRUE(channel->WriteLogHeader());
    RecordingView view;
    channel->AddView(&view);
    TDataLogValue sample;
    sample.SetX(1);
    sample.SetY("FlowIst", "6.999995E007");
    {
        // While the bulk append lives, samples are stored and written but no WM_DOC_NEW_VALUES
        // reaches the views; Finish ends that state.
        TDocLoggerChannel::CBulkAppend bulk(*channel);
        for (int i = 0; i < 3; ++i)
            channel->AddLoggedValue(sample, true);
        bulk.Finish();
    }
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), 0);
    EXPECT_EQ(channel->GetValueCount(), 3u);
    EXPECT_TRUE(project->IsModified());
    // Afterwards every sample reaches them again.
    channel->AddLoggedValue(sample, true);
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), 1);
}

TEST_F(LoggerChannelSampling, ABulkAppendLeftByAnExceptionEndsBothItsFileAndItsSilence) {
    // A reader that throws halfway leaves no file held and no view deaf: the lines it added are in
    // the log, and the next sample is announced and written as any other.
    TDocDataLogger* channel = addChannel("100001", 0);
    ASSERT_TRUE(channel->WriteLogHeader());
    RecordingView view;
    channel->AddView(&view);
    TDataLogValue sample;
    sample.SetX(1);
    sample.SetY("FlowIst", "2.5");
    try {
        // The guard is destroyed during unwinding without Finish, and must still release the held
        // file and end the views' silence.
        TDocLoggerChannel::CBulkAppend bulk(*channel);
        channel->AddLoggedValue(sample, true);
        throw std::runtime_error("a damaged data line");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), 0);
    // The header plus the one line added before the throw; the next sample adds a third.
    EXPECT_EQ(lines(readBytes(logPath("CH1.log"))).size(), 2u) << "the header and the line read";
    channel->AddLoggedValue(sample, true);
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), 1);
    EXPECT_EQ(lines(readBytes(logPath("CH1.log"))).size(), 3u);
}

// ---------------------------------------------------------------- log file

using LoggerChannelLog = ChannelFixture;

TEST_F(LoggerChannelLog, HeaderAndLinesAreWrittenAsTheGoldenFile) {
    // The comma separator and a clock that advances 30 seconds per sample make the numbers and
    // times in the file fixed, so they can match the golden file.
    SetDecimalSeparator(',');
    TDateTime now = kNoon;
    SetNowForTesting([&] { return now; });
    ScriptedDevice* device = listDevice("100001");
    TDocDataLogger* channel = addChannel("100001", 0);
    channel->AddNewSignal("Temperatur");
    channel->AddNewSignal("FlowIst");
    channel->AddAction(action("FlowIst", ">", "1", true));
    // A default action adds an action column with no enabled signal; the golden file fixes how
    // such a column is written.
    channel->AddAction(TSigAction());
    ASSERT_TRUE(channel->WriteLogHeader());

    for (const char* flow : {"1,5", "0,25"}) {
        device->values[20] = flow;
        device->values[22] = "21,75";
        TDataLogValue sample = channel->Sample();
        // Actions are evaluated into the sample before it is logged, so their xActionNo values are
        // part of the written line.
        channel->EvaluateActions(sample);
        channel->AddLoggedValue(sample, true);
        now += 30 * kOneSecond;
    }
    // The golden file is found next to this source file, whatever the current directory is.
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "CH1.log";
    EXPECT_EQ(readBytes(logPath("CH1.log")), readBytes(golden));
}

TEST_F(LoggerChannelLog, TenActionColumnsKeepTheirNumericOrder) {
    TDocDataLogger* channel = addChannel("100001", 0);
    for (int k = 1; k <= 10; ++k)
        channel->AddAction(TSigAction());
    ASSERT_TRUE(channel->WriteLogHeader());
    TDataLogValue sample;
    // The values are set for 10 and then 9, and as text "xActionNo10" sorts before "xActionNo9";
    // the line must still follow the numbers, Alarm9 before Alarm10, so B comes before A.
    sample.SetY("xActionNo10", "A");
    sample.SetY("xActionNo9", "B");
    channel->AddLoggedValue(sample, true);
    const std::vector<std::string> file = lines(readBytes(logPath("CH1.log")));
    ASSERT_EQ(file.size(), 2u);
    EXPECT_NE(file[0].find("Alarm8\t Alarm9\t Alarm10\t \r"), std::string::npos) << file[0];
    EXPECT_NE(file[1].find("\t \t B\t A\t \r"), std::string::npos) << file[1];
}

TEST_F(LoggerChannelLog, AnIndexNamesTheFileAndDeletesAStaleOneOfThatName) {
    // A stale CH3.log exists before the channel is made; giving the channel index 2 names its log
    // CH3.log and deletes that file.
    std::ofstream(logPath("CH3.log")) << "left by another channel\r\n";
    TDocDataLogger* channel = addChannel("100001", 2);
    EXPECT_EQ(channel->GetLogFileName(), "CH3.log");
    EXPECT_EQ(channel->GetLogFilePath(), logPath("CH3.log"));
    EXPECT_FALSE(fs::exists(logPath("CH3.log")));
}

TEST_F(LoggerChannelLog, AfterADeletionTheRenumberedChannelsKeepTheirLines) {
    std::vector<TDocDataLogger*> channels;
    // Channels get indexes 0 to 3 and so CH1.log to CH4.log; only the first three write a log, and
    // CH4.log is written by hand as a stale file.
    for (int i = 0; i < 4; ++i) {
        channels.push_back(addChannel(std::to_string(100001 + i), i));
        channels[i]->AddNewSignal("FlowIst");
    }
    // Channels 0 to 2 have recorded; channel 3 was added after the recording.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(channels[i]->WriteLogHeader());
        TDataLogValue sample;
        sample.SetY("FlowIst", std::to_string(i));
        channels[i]->AddLoggedValue(sample, true);
    }
    std::ofstream(logPath("CH4.log")) << "stale\r\n";
    const std::string third = readBytes(logPath("CH3.log"));

    // After the channel of index 1 is removed, the one of index 2 becomes 1 and its CH3.log moves
    // to CH2.log bytes and all; the unrecorded channel moves to index 2 and does not take CH3.log
    // over.
    project->RemoveChild(channels[1]);
    channels[2]->SetProperty(TDocLoggerChannel::PropChannelIndex, std::int32_t{1});
    channels[3]->SetProperty(TDocLoggerChannel::PropChannelIndex, std::int32_t{2});
    EXPECT_EQ(readBytes(logPath("CH2.log")), third);
    EXPECT_FALSE(fs::exists(logPath("CH3.log"))) << "a channel without a log of its own takes none over";

    const std::string first = readBytes(logPath("CH1.log"));
    // Setting the index the channel already has must neither delete nor truncate CH1.log.
    channels[0]->SetProperty(TDocLoggerChannel::PropChannelIndex, std::int32_t{0});
    EXPECT_EQ(readBytes(logPath("CH1.log")), first) << "the same index keeps the channel's own lines";
}

TEST_F(LoggerChannelLog, ALineThatCannotBeWrittenIsReportedAsAChain) {
    // A log folder that does not exist makes the header write return false and the line write
    // throw.
    project->folder = program.workFolder() / "missing";
    TDocDataLogger* channel = addChannel("100001", 0);
    EXPECT_FALSE(channel->WriteLogHeader());
    try {
        channel->AddLoggedValue(TDataLogValue(), true);
        FAIL() << "no failure reported";
    } catch (const CExceptions& chain) {
        ASSERT_EQ(chain.size(), 1u);
        // rfind from position 0 tests a prefix: the message begins with the method's name and a
        // space.
        EXPECT_EQ(chain[0].getMessage().rfind("TDocDataLogger::AddLoggedValue ", 0), 0u)
            << chain[0].getMessage();
        EXPECT_EQ(chain[0].getClassName(), "TDocDataLogger");
        EXPECT_EQ(chain[0].getFile(), "TDocDataLogger");
        EXPECT_EQ(chain[0].getLine(), 481);
        EXPECT_EQ(chain[0].getCode(), 0);
    }
    // The sample is stored before the write fails, so the count includes it although the exception
    // propagates.
    EXPECT_EQ(channel->GetValueCount(), 1u) << "the sample is kept";
}

// ---------------------------------------------------------------- threads

using LoggerChannelThreads = ChannelFixture;

TEST_F(LoggerChannelThreads, AWorkerAppendsWhileTheUserInterfaceThreadReadsAndEdits) {
    constexpr std::size_t kSamples = 10000;
    ScriptedDevice* device = listDevice("100001");
    device->values = {{20, "1.5"}, {22, "21.5"}, {25, "10"}};
    TDocDataLogger* channel = addChannel("100001", 0);
    RecordingView view;
    channel->AddView(&view);
    for (const char* name : {"FlowIst", "FlowSoll", "Temperatur"})
        channel->AddNewSignal(name);
    channel->AddAction(action("FlowIst", ">", "1", true));
    channel->AddAction(TSigAction());
    // One setpoint per sample, so the worker never runs out; the window records one setpoint field
    // text per sample.
    channel->SetSetpointList(std::vector<float>(kSamples, 10.0f));
    ASSERT_TRUE(channel->WriteLogHeader());

    // The worker flag freezes the columns, so every sample keeps four values (three signals and
    // the enabled action) and every line keeps the header's TAB count.
    project->worker = true;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (std::size_t i = 0; i < kSamples; ++i) {
            TDataLogValue sample = channel->Sample();
            channel->EvaluateActions(sample);
            channel->AddLoggedValue(sample, true);
        }
        done = true;
    });

    std::size_t held = 0;
    bool refused = true;
    for (int round = 0;; ++round) {
        // done is read before the round's reads, so a round that saw it true reads after the
        // worker's last append.
        const bool finished = done.load();
        // Only samples beyond those already held are read; each must have four values, which would
        // fail if the edits below changed the columns mid-run.
        for (const TDataLogValue& sample : channel->GetValuesAfter(held)) {
            EXPECT_EQ(sample.GetValues().size(), 4u);
            ++held;
        }
        channel->SetAction(0, action("FlowIst", round % 2 ? ">" : "<", "1", true));
        TSignalSetup setup = channel->GetSignal(0);
        setup.Color = round;
        channel->SetSignal(0, setup);
        // refused stays true only if every round's add and remove was refused while the worker
        // flag was set.
        refused = refused && !channel->AddNewSignal("VentilAuslastung") && !channel->RemoveSignal("FlowIst");
        // Only a round that began after the worker finished has read every sample.
        if (finished && round >= 1)
            break;
    }
    worker.join();
    project->worker = false;

    EXPECT_TRUE(refused);
    EXPECT_EQ(held, kSamples);
    EXPECT_EQ(channel->GetValueCount(), kSamples);
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), static_cast<int>(kSamples));
    EXPECT_EQ(window.setpointFieldTexts().size(), kSamples);
    const std::vector<std::string> file = lines(readBytes(logPath("CH1.log")));
    ASSERT_EQ(file.size(), kSamples + 1);
    // Every line must have as many TABs as the header, so no line was written with a different
    // column set.
    const auto tabs = [](const std::string& line) { return std::count(line.begin(), line.end(), '\t'); };
    for (const std::string& line : file)
        ASSERT_EQ(tabs(line), tabs(file[0])) << line;
}

TEST_F(LoggerChannelThreads, SamplingGoesOnWhileTheUserInterfaceThreadIsBusy) {
    constexpr int kSamples = 20;
    ScriptedDevice* device = listDevice("100001");
    device->values = {{20, "1.5"}, {25, "10"}};
    // The instrument refuses from the tenth request on: the notice must not hold the worker.
    std::atomic<int> requests{0};
    // The counter spans all samples; from the tenth request on every request throws, which must
    // leave the channel failed with one box and one project update.
    device->hook = [&](const std::string&) {
        if (++requests >= 10)
            throw CExceptions("exception reply", "CModbus", "CModbus", 1, 2);
    };
    TDocDataLogger* channel = addChannel("100001", 0);
    RecordingView view;
    channel->AddView(&view);
    channel->AddNewSignal("FlowIst");
    channel->AddNewSignal("FlowSoll");
    channel->SetSetpointList(std::vector<float>(kSamples, 5.0f));

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i)
            channel->AddLoggedValue(channel->Sample(), false);
        done = true;
    });
    // Busy: no events run here for a second.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const bool finishedMeanwhile = done.load();
    worker.join();

    EXPECT_TRUE(finishedMeanwhile);
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), kSamples);
    // Only three setpoint texts, each "5", reach the window, although twenty setpoints were
    // listed.
    EXPECT_EQ(window.setpointFieldTexts(), std::vector<std::string>(3, "5"));
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(projectView.count(WM_DOC_UPDATE), 1);
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
}

} // namespace

} // namespace logger_TDocDataLogger_test

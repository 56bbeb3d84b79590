// The data-logger project file and the channel log files it carries: the file byte for byte, the
// round trip of everything it holds, the data lines read back into their own columns, files saved
// under either decimal separator, repeated serial numbers, long lines, missing log files, the two
// missing sections and damaged files.

#include "support/SourceFile.h"
#include "logger/TDocDataLoggerProject.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocDataLogger.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace logger_LoggerProjectFile_test {

namespace fs = std::filesystem;

namespace {

// The fixed time every test sees: SetUp makes the clock return it, and each test logs its first
// sample at it.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
// The logging start and stop times. The file keeps them to a limited number of digits, so reopened
// values are compared within half a second.
const TDateTime kStart = EncodeDateTime({2024, 3, 1, 8, 30, 15, 0});
const TDateTime kStop = EncodeDateTime({2024, 3, 1, 17, 45, 30, 0});
// Found from this source file's own path, so the golden file is located whatever folder the tests
// run in.
const fs::path kGolden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "project.bprj";

// Binary mode keeps the CR LF line ends exactly as written. A file that cannot be opened reads as
// an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes the bytes untranslated, so a built or damaged text reaches the reader exactly
// as composed.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text with its first occurrence of `from` replaced; the test fails when there is none.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced. EXPECT rather than ASSERT lets a loop of cases go on,
    // and the text then comes back unchanged.
    const std::size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos)
        text.replace(pos, from.size(), to);
    return text;
}

// Splits on '\n' alone, so each line keeps its trailing '\r'; that is why the expected lines end
// in "\r". No empty line is produced after the final '\n'.
std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> result;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The action is always "Alarm"; the cases differ only in signal, comparison, reference and whether
// the action is enabled.
TSigAction action(const std::string& signal, const std::string& comparison, const std::string& reference,
                  bool enabled) {
    TSigAction a;
    a.SignalName = signal;
    a.Comparison = comparison;
    a.Action = "Alarm";
    a.Reference = reference;
    a.Enabled = enabled;
    return a;
}

// The value under the name, or "(none)".
std::string valueOf(const TDataLogValue& sample, const std::string& name) {
    // The placeholder lets a missing name be told apart from a value that is present but empty.
    std::string value = "(none)";
    sample.FindValue(name, value);
    return value;
}

class ProjectFileFixture : public ::testing::Test {
protected:
    // The fixed date format, clock and decimal point make the saved bytes independent of the
    // machine's settings, so they can match the golden file. The machine's date format is kept so
    // TearDown can restore it.
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
        savedDateFormat = ShortDateFormat();
        SetShortDateFormat("%d.%m.%Y");
        SetNowForTesting([] { return kNoon; });
        SetDecimalSeparator('.');
    }

    // Projects go first, while the device container, ID transformer and program folder they were
    // made under still exist. The singletons are then reset so the next test starts empty, and the
    // separator goes back to '.' because some tests change it.
    void TearDown() override {
        projects.clear();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        SetNowForTesting({});
        SetShortDateFormat(savedDateFormat);
        SetDecimalSeparator('.');
        program.leave();
    }

    // A new project whose log files go to their own folder below the working folder.
    TDocDataLoggerProject* newProject(const std::string& logFolder) {
        // The log folder is created before the project is told to use it; Open("") then starts an
        // empty project.
        fs::create_directories(program.workFolder() / logFolder);
        projects.push_back(std::make_unique<TDocDataLoggerProject>());
        TDocDataLoggerProject* project = projects.back().get();
        project->SetLogFolder(logFolder);
        project->Open("");
        return project;
    }

    // Each reopened project gets its own log folder, so its rebuilt log files can be compared with
    // the saved project's files instead of overwriting them.
    TDocDataLoggerProject* open(const fs::path& file, const std::string& logFolder) {
        TDocDataLoggerProject* project = newProject(logFolder);
        project->Open(file.string());
        return project;
    }

    // A channel with the signals FlowIst and Temperatur, its log file started.
    TDocDataLogger* twoSignalChannel(TDocDataLoggerProject* project, const std::string& serial) {
        TDocDataLogger* channel = project->AddChannel(serial);
        channel->AddNewSignal("FlowIst");
        channel->AddNewSignal("Temperatur");
        return channel;
    }

    // One sample of the values given (nullptr: none), evaluated and logged. The values are written
    // with "." and take the user's separator, as an instrument's texts do.
    void log(TDocDataLogger* channel, TDateTime x, const char* flow, const char* temperature) {
        // Converts the '.' of the literal to the current separator: with ',' set, "1.5" is logged
        // as "1,5".
        const auto local = [](std::string text) {
            for (char& c : text)
                if (c == '.')
                    c = DecimalSeparator();
            return text;
        };
        TDataLogValue sample;
        sample.SetX(x);
        if (flow)
            sample.SetY("FlowIst", local(flow));
        if (temperature)
            sample.SetY("Temperatur", local(temperature));
        // Actions are evaluated before the sample is added, so their results (xActionNo1, ...) are
        // already in the sample when it is logged.
        channel->EvaluateActions(sample);
        channel->AddLoggedValue(sample, true);
    }

    // Saves the project under the name in the working folder and returns the file's bytes.
    std::string save(TDocDataLoggerProject* project, const std::string& name) {
        // Setting the project modified makes Commit write even when nothing changed. The
        // IsModified check afterwards confirms that the commit went through.
        project->SetFile((program.workFolder() / name).string());
        project->SetModified(true);
        project->Commit();
        EXPECT_FALSE(project->IsModified()) << name;
        return readBytes(program.workFolder() / name);
    }

    // The project of the golden file: one channel, 200001, with two signals, two action columns of
    // which the first is enabled, two script lines and three samples.
    TDocDataLoggerProject* fixtureProject(const std::string& logFolder) {
        // The project starts with one action column, as the damaged-file test shows. The single
        // AddActionColumn makes the two columns Alarm1 and Alarm2 of the golden file.
        TDocDataLoggerProject* project = newProject(logFolder);
        project->SetProperty(TDocChannelProject::PropStartLogging, kStart);
        project->SetProperty(TDocChannelProject::PropStopLogging, kStop);
        project->SetProperty(TDocChannelProject::PropNeverEnding, false);
        project->AddActionColumn();
        TSigMajorAction major;
        major.Text1 = "Grenzwert";
        major.Text2 = "Hupe";
        major.Text3 = "Fluss zu hoch";
        // Only column 0 gets texts; the second major action stays default.
        project->SetMajorAction(0, major);

        TDocDataLogger* channel = twoSignalChannel(project, "200001");
        TSignalSetup flow = channel->GetSignal(0);
        flow.Description = "Fluss Ist";
        flow.Color = 255;
        flow.ShowInView = true;
        flow.ScaleYMax = 100.0;
        flow.ScaleYUnit = "ln/min";
        channel->SetSignal(0, flow);
        TSignalSetup temperature = channel->GetSignal(1);
        temperature.Description = "Temperatur";
        temperature.Color = kNoColor;
        temperature.ScaleYMin = -20.0;
        temperature.ScaleYMax = 80.5;
        temperature.ScaleYUnit = "°C";
        channel->SetSignal(1, temperature);
        // Only the first column has an enabled action. With the three flows 1.5, 0.25 and 2,
        // "FlowIst > 1" logs 1, 0 and 1 into Alarm1.
        channel->SetAction(0, action("FlowIst", ">", "1", true));
        channel->SetScriptLines({"STEP 50", "# ramp: slow"});
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        channel->SetProperty(TDocLoggerChannel::PropViewMode, 1);

        // The header must be written before any sample is logged; the samples follow it at
        // one-second steps from kNoon.
        EXPECT_TRUE(channel->WriteLogHeader());
        log(channel, kNoon, "1.5", "21.75");
        log(channel, kNoon + kOneSecond, "0.25", "21.8");
        log(channel, kNoon + 2 * kOneSecond, "2", "22");
        return project;
    }

    // GetProperty returns the number it answered for, which must match the number asked. std::get
    // throws if the stored type is not T, and that fails the test.
    template <class T> static T property(const TDocDataLoggerProject* project, int number) {
        TPropertyValue value;
        EXPECT_EQ(project->GetProperty(number, value), number);
        return std::get<T>(value);
    }

    // screen records every message box shown. projects owns each project a test creates, so all
    // are destroyed in TearDown.
    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::string savedDateFormat;
    std::vector<std::unique_ptr<TDocDataLoggerProject>> projects;
};

// X values are compared through FloatToStr, their text form, so times read back from text match to
// the printed digits. The value maps must match exactly.
void expectSameSamples(const TDataLogValues& read, const TDataLogValues& written) {
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(FloatToStr(read[i].GetX()), FloatToStr(written[i].GetX())) << i;
        EXPECT_EQ(read[i].GetValues(), written[i].GetValues()) << i;
    }
}

// ---------------------------------------------------------------- writing and the round trip

using LoggerProjectFile = ProjectFileFixture;

// The saved fixture must equal the golden file byte for byte; the line checks below say where a
// mismatch starts.
TEST_F(LoggerProjectFile, TheFixtureSavesAsTheGoldenFile) {
    const std::string bytes = save(fixtureProject("logs"), "fixture.bprj");
    EXPECT_EQ(bytes, readBytes(kGolden));

    const std::vector<std::string> lines = fileLines(bytes);
    ASSERT_GT(lines.size(), 8u);
    // The file opens with the current date formatted as %d.%m.%Y.
    EXPECT_EQ(lines[0], "01.03.2024   Project-File\r");
    EXPECT_EQ(lines[7], "MaxXAxis       :2.314810000E-4\r");
    // This is the third sample (kNoon plus two seconds): flow 2, temperature 22, Alarm1 1 since 2
    // > 1, Alarm2 empty, the free column, then the trailing TAB that only the last data line has.
    EXPECT_EQ(lines.back(), "\t45352.5000231481\t2\t 22\t 1\t \t \t\r")
        << "the data part ends with the extra TAB";
}

// Every setting, signal, action, script line and sample survives the round trip, and saving the
// reopened project writes the very same bytes.
TEST_F(LoggerProjectFile, OpeningGivesEverythingBackAndSavingAgainWritesTheSameBytes) {
    TDocDataLoggerProject* saved = fixtureProject("logs");
    const std::string bytes = save(saved, "fixture.bprj");
    TDocDataLoggerProject* project = open(program.workFolder() / "fixture.bprj", "reopened");

    EXPECT_FALSE(project->IsModified());
    // A freshly opened project is not ready to run until its instruments are checked.
    EXPECT_EQ(project->GetRunStateValue(), TDocChannelProject::kRunNotReady);
    EXPECT_NEAR(property<double>(project, TDocChannelProject::PropStartLogging), kStart, 0.5 * kOneSecond);
    EXPECT_NEAR(property<double>(project, TDocChannelProject::PropStopLogging), kStop, 0.5 * kOneSecond);
    EXPECT_FALSE(property<bool>(project, TDocChannelProject::PropNeverEnding));
    // MaxXAxis and SampleRate were never set, so they come back as the defaults.
    EXPECT_EQ(property<double>(project, TDocChannelProject::PropMaxXAxis),
              TDocChannelProject::kDefaultMaxXAxis);
    EXPECT_EQ(property<double>(project, TDocChannelProject::PropSampleRate),
              TDocChannelProject::kDefaultSampleRate);
    ASSERT_EQ(project->GetSigActionColumn(), 2);
    const TSigMajorActions majors = project->GetMajorActions();
    ASSERT_EQ(majors.size(), 2u);
    EXPECT_EQ(majors[0].Text1, "Grenzwert");
    EXPECT_EQ(majors[0].Text2, "Hupe");
    EXPECT_EQ(majors[0].Text3, "Fluss zu hoch");

    ASSERT_EQ(project->GetChannelCount(), 1);
    TDocDataLogger* channel = project->GetChannel(0);
    const TDocDataLogger* original = saved->GetChannel(0);
    EXPECT_EQ(channel->GetSerialNumber(), "200001");
    EXPECT_TRUE(channel->GetChannelOnOff());
    TPropertyValue viewMode;
    channel->GetProperty(TDocLoggerChannel::PropViewMode, viewMode);
    EXPECT_EQ(std::get<std::int32_t>(viewMode), 1);
    const TSetupSignals signals = channel->GetSignals();
    const TSetupSignals written = original->GetSignals();
    ASSERT_EQ(signals.size(), 2u);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        EXPECT_EQ(signals[i].SignalName, written[i].SignalName);
        EXPECT_EQ(signals[i].Description, written[i].Description);
        EXPECT_EQ(signals[i].Color, written[i].Color);
        EXPECT_EQ(signals[i].ShowInView, written[i].ShowInView);
        EXPECT_EQ(signals[i].ScaleYMin, written[i].ScaleYMin);
        EXPECT_EQ(signals[i].ScaleYMax, written[i].ScaleYMax);
        EXPECT_EQ(signals[i].ScaleYUnit, written[i].ScaleYUnit);
    }
    const TSigActions actions = channel->GetActions();
    // There is one action per column, so the channel carries two actions, the second being the
    // default that was never set.
    ASSERT_EQ(actions.size(), 2u);
    for (std::size_t k = 0; k < actions.size(); ++k) {
        const TSigAction expected = original->GetAction(k);
        EXPECT_EQ(actions[k].SignalName, expected.SignalName);
        EXPECT_EQ(actions[k].Comparison, expected.Comparison);
        EXPECT_EQ(actions[k].Action, expected.Action);
        EXPECT_EQ(actions[k].Reference, expected.Reference);
        EXPECT_EQ(actions[k].Enabled, expected.Enabled);
    }
    EXPECT_EQ(channel->GetScriptLines(), (std::vector<std::string>{"STEP 50", "# ramp: slow"}));

    const TDataLogValues samples = channel->GetValues();
    expectSameSamples(samples, original->GetValues());
    ASSERT_EQ(samples.size(), 3u);
    // Sample 0 has flow 1.5 > 1, giving 1; sample 1 has 0.25, giving 0. Column 2 had no enabled
    // action, so no result was logged for it.
    EXPECT_EQ(valueOf(samples[0], "xActionNo1"), "1");
    EXPECT_EQ(valueOf(samples[1], "xActionNo1"), "0");
    EXPECT_EQ(valueOf(samples[0], "xActionNo2"), "(none)");
    // The log file is rebuilt line for line.
    EXPECT_EQ(readBytes(channel->GetLogFilePath()), readBytes(original->GetLogFilePath()));
    // The rebuilt log lies in the reopened project's own folder, not in "logs".
    EXPECT_EQ(channel->GetLogFilePath().parent_path().filename(), "reopened");

    // No box means that reading the file found nothing to complain about.
    EXPECT_EQ(save(project, "again.bprj"), bytes);
    EXPECT_TRUE(screen.boxes().empty());
}

// The muted and alarm flags are written as ":1:1:" but are not restored on opening.
TEST_F(LoggerProjectFile, MajorActionsOpenNeitherMutedNorInAlarm) {
    TDocDataLoggerProject* saved = fixtureProject("logs");
    TSigMajorAction major = saved->GetMajorAction(0);
    major.Muted = true;
    major.Alarm = true;
    saved->SetMajorAction(0, major);
    const std::string bytes = save(saved, "alarm.bprj");
    ASSERT_NE(bytes.find(" MajorAction \t:Grenzwert:Hupe:Fluss zu hoch:1:1:\r\n"), std::string::npos);

    TDocDataLoggerProject* project = open(program.workFolder() / "alarm.bprj", "reopened");
    EXPECT_EQ(project->GetMajorAction(0).Text1, "Grenzwert");
    EXPECT_FALSE(project->GetMajorAction(0).Muted);
    EXPECT_FALSE(project->GetMajorAction(0).Alarm);
}

// The action results come back under the column they were logged in, whatever the number of
// columns; the last column is the free one and is never read.
TEST_F(LoggerProjectFile, ActionResultsComeBackInTheirOwnColumns) {
    // The cases cover a few columns and more than ten, so column numbers of two digits are mapped
    // too. With a flow of 1.5, ">" logs 1 and "<" logs 0.
    struct Case {
        const char* name;
        int columns;
        std::vector<int> enabled; // columns (from 1) whose action compares FlowIst > 1
        std::vector<int> lessThan;
    } cases[] = {
        {"three", 3, {2}, {}},
        {"twelve", 12, {9}, {10}},
    };
    for (const Case& c : cases) {
        TDocDataLoggerProject* saved = newProject(std::string("logs-") + c.name);
        // Columns are added until the project has the case's count.
        while (saved->GetSigActionColumn() < c.columns)
            saved->AddActionColumn();
        TDocDataLogger* channel = twoSignalChannel(saved, "200001");
        for (int k : c.enabled)
            channel->SetAction(static_cast<std::size_t>(k - 1), action("FlowIst", ">", "1", true));
        for (int k : c.lessThan)
            channel->SetAction(static_cast<std::size_t>(k - 1), action("FlowIst", "<", "1", true));
        ASSERT_TRUE(channel->WriteLogHeader());
        log(channel, kNoon, "1.5", "20");
        const std::string file = std::string(c.name) + ".bprj";
        const std::string bytes = save(saved, file);
        if (c.columns == 12) {
            // The header runs to Alarm12, followed by the empty free column.
            EXPECT_NE(bytes.find(" Alarm8\t Alarm9\t Alarm10\t Alarm11\t Alarm12\t \r\n"), std::string::npos);
            // The expected line: Alarm1 to Alarm8 empty, Alarm9 " 1", Alarm10 " 0", Alarm11 and
            // Alarm12 empty, the free column, then the last line's extra TAB.
            std::string line = "\t1.5\t 20\t ";
            for (int k = 1; k <= 8; ++k)
                line += "\t ";
            line += "1\t 0\t \t \t \t\r\n";
            EXPECT_NE(bytes.find(line), std::string::npos) << "the fields in the columns' order";
        }

        TDocDataLoggerProject* project = open(program.workFolder() / file, std::string("reopened-") + c.name);
        const TDataLogValues samples = project->GetChannel(0)->GetValues();
        ASSERT_EQ(samples.size(), 1u) << c.name;
        // Only columns with an enabled action contribute an xActionNo entry; the others stay
        // absent.
        TDataLogMap expected = {{"FlowIst", "1.5"}, {"Temperatur", "20"}};
        for (int k : c.enabled)
            expected["xActionNo" + std::to_string(k)] = "1";
        for (int k : c.lessThan)
            expected["xActionNo" + std::to_string(k)] = "0";
        EXPECT_EQ(samples[0].GetValues(), expected) << c.name;
    }
}

// ---------------------------------------------------------------- reading data lines

TEST_F(LoggerProjectFile, EmptyAndNonNumericFieldsKeepEveryOtherValueInItsColumn) {
    // Three samples: flow missing, temperature "-INF", temperature missing. The Temperatur > 20
    // action gives 1, 0 and, for a missing temperature, no result.
    TDocDataLoggerProject* saved = newProject("logs");
    saved->AddActionColumn();
    TDocDataLogger* channel = twoSignalChannel(saved, "200001");
    channel->SetAction(0, action("Temperatur", ">", "20", true));
    ASSERT_TRUE(channel->WriteLogHeader());
    log(channel, kNoon, nullptr, "21.5");
    log(channel, kNoon + kOneSecond, "1", "-INF");
    log(channel, kNoon + 2 * kOneSecond, "2", nullptr);
    const std::string bytes = save(saved, "gaps.bprj");
    // The missing flow leaves an empty field between the two TABs, which keeps Temperatur and
    // Alarm1 in their columns.
    ASSERT_NE(bytes.find("\t45352.5\t\t 21.5\t 1\t \t \r\n"), std::string::npos)
        << "the first signal field is empty";

    TDocDataLoggerProject* project = open(program.workFolder() / "gaps.bprj", "reopened");
    const TDataLogValues samples = project->GetChannel(0)->GetValues();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].GetValues(), (TDataLogMap{{"Temperatur", "21.5"}, {"xActionNo1", "1"}}));
    EXPECT_EQ(samples[1].GetValues(),
              (TDataLogMap{{"FlowIst", "1"}, {"Temperatur", "-INF"}, {"xActionNo1", "0"}}));
    // Without a temperature the action logged nothing, so only FlowIst remains.
    EXPECT_EQ(samples[2].GetValues(), (TDataLogMap{{"FlowIst", "2"}}));
    EXPECT_TRUE(screen.boxes().empty()) << "reading the data lines shows nothing";
}

TEST_F(LoggerProjectFile, DataFieldsAreReadByTheNamesOfTheirHeaderWhateverTheirOrder) {
    // The golden data part, and the same samples with the columns in other orders: every value comes
    // back under its own name, so saving again writes the golden file.
    const std::string golden = readBytes(kGolden);
    // The golden data part as written. Only the last line has the extra TAB.
    const std::string part = "\tDateTime\tFlowIst\t Temperatur\t Alarm1\t Alarm2\t \r\n"
                             "\t45352.5\t1.5\t 21.75\t 1\t \t \r\n"
                             "\t45352.5000115741\t0.25\t 21.8\t 0\t \t \r\n"
                             "\t45352.5000231481\t2\t 22\t 1\t \t \t\r\n";
    ASSERT_NE(golden.find(part), std::string::npos);
    // The third case puts Alarm1 first and adds a Druck column that matches no signal. Its values
    // (7) are dropped on reading.
    const struct {
        const char* name;
        std::string part;
    } cases[] = {
        {"as written", part},
        {"signals swapped", "\tDateTime\tTemperatur\t FlowIst\t Alarm1\t Alarm2\t \r\n"
                            "\t45352.5\t21.75\t 1.5\t 1\t \t \r\n"
                            "\t45352.5000115741\t21.8\t 0.25\t 0\t \t \r\n"
                            "\t45352.5000231481\t22\t 2\t 1\t \t \t\r\n"},
        {"alarm first, a column of no signal", "\tDateTime\tAlarm1\t Druck\t Temperatur\t FlowIst\t Alarm2\t \r\n"
                                               "\t45352.5\t1\t 7\t 21.75\t 1.5\t \t \r\n"
                                               "\t45352.5000115741\t0\t 7\t 21.8\t 0.25\t \t \r\n"
                                               "\t45352.5000231481\t1\t 7\t 22\t 2\t \t \t\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "order" + std::to_string(++n) + ".bprj";
        // The golden file with only its data part swapped out, so the header sections stay
        // identical.
        writeBytes(program.workFolder() / file, replaced(golden, part, c.part));
        TDocDataLoggerProject* project = open(program.workFolder() / file, "reopened" + std::to_string(n));
        const TDataLogValues samples = project->GetChannel(0)->GetValues();
        ASSERT_EQ(samples.size(), 3u);
        EXPECT_EQ(samples[0].GetValues(),
                  (TDataLogMap{{"FlowIst", "1.5"}, {"Temperatur", "21.75"}, {"xActionNo1", "1"}}));
        EXPECT_EQ(samples[1].GetValues(),
                  (TDataLogMap{{"FlowIst", "0.25"}, {"Temperatur", "21.8"}, {"xActionNo1", "0"}}));
        // Saving again writes the golden file, so the written column order comes from the
        // channel's signals, not from the order that was read.
        EXPECT_EQ(save(project, "again" + std::to_string(n) + ".bprj"), golden);
        EXPECT_EQ(fileLines(readBytes(project->GetChannel(0)->GetLogFilePath())).front(),
                  "DateTime\tFlowIst\t Temperatur\t Alarm1\t Alarm2\t \r")
            << "the rebuilt log has the channel's order";
    }
}

// Reading does not depend on the separator in effect when saving; the reader accepts both ',' and
// '.'.
TEST_F(LoggerProjectFile, FilesSavedUnderADecimalCommaOrWithShortTimesOpen) {
    SetDecimalSeparator(',');
    TDocDataLoggerProject* saved = fixtureProject("logs");
    const std::string bytes = save(saved, "comma.bprj");
    // Under ',' both the header numbers and the data fields use the comma.
    ASSERT_NE(bytes.find("MaxXAxis       :2,314810000E-4\r\n"), std::string::npos);
    ASSERT_NE(bytes.find("\t45352,5\t1,5\t 21,75\t 1\t \t \r\n"), std::string::npos);

    // The file is reopened under '.', so the reader must accept the comma the file was saved with.
    SetDecimalSeparator('.');
    TDocDataLoggerProject* project = open(program.workFolder() / "comma.bprj", "reopened");
    EXPECT_EQ(property<double>(project, TDocChannelProject::PropMaxXAxis),
              TDocChannelProject::kDefaultMaxXAxis);
    EXPECT_NEAR(property<double>(project, TDocChannelProject::PropStartLogging), kStart, 0.5 * kOneSecond);
    EXPECT_EQ(project->GetChannel(0)->GetSignal(1).ScaleYMax, 80.5);
    const TDataLogValues samples = project->GetChannel(0)->GetValues();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].GetX(), kNoon);
    // Values come back with '.', the reader's general form, whatever separator the file carries.
    EXPECT_EQ(valueOf(samples[0], "FlowIst"), "1.5") << "numbers come back in the reader's general form";
    EXPECT_TRUE(screen.boxes().empty());

    // Older files hold the start and stop times in the short form, always with a point.
    SetDecimalSeparator(',');
    std::string old = readBytes(kGolden);
    old = replaced(old, "StartLogging   :4.535235434E+4", "StartLogging   :45352.3543");
    old = replaced(old, "StopLogging    :4.535273993E+4", "StopLogging    :45352.7399");
    writeBytes(program.workFolder() / "old.bprj", old);
    project = open(program.workFolder() / "old.bprj", "old");
    // Exact equality: the short text is parsed as written, not rounded through the long form.
    EXPECT_EQ(property<double>(project, TDocChannelProject::PropStartLogging), 45352.3543);
    EXPECT_EQ(property<double>(project, TDocChannelProject::PropStopLogging), 45352.7399);
    EXPECT_EQ(project->GetChannel(0)->GetValueCount(), 3u);
    EXPECT_TRUE(screen.boxes().empty());
}

// Three channels; the second's serial and its data part header are then renamed to repeat 200001.
TEST_F(LoggerProjectFile, ARepeatedSerialNumberIsPassedOverWithItsDataPart) {
    TDocDataLoggerProject* saved = newProject("logs");
    TDocDataLogger* first = twoSignalChannel(saved, "200001");
    TDocDataLogger* second = saved->AddChannel("200002");
    second->AddNewSignal("Druck");
    TDocDataLogger* third = twoSignalChannel(saved, "200003");
    for (TDocDataLogger* channel : {first, second, third})
        ASSERT_TRUE(channel->WriteLogHeader());
    log(first, kNoon, "1", "20");
    log(first, kNoon + kOneSecond, "2", "21");
    log(third, kNoon, "3", "23");
    TDataLogValue pressure;
    pressure.SetY("Druck", "1013");
    second->AddLoggedValue(pressure, true);
    std::string bytes = save(saved, "three.bprj");
    // Both places must be changed, the channel block and its data part, so the file consistently
    // repeats the serial.
    bytes = replaced(bytes, "SerialNumber\t:200002", "SerialNumber\t:200001");
    bytes = replaced(bytes, "Channel: 200002", "Channel: 200001");
    writeBytes(program.workFolder() / "repeated.bprj", bytes);

    TDocDataLoggerProject* project = open(program.workFolder() / "repeated.bprj", "reopened");
    // The repeat is dropped with its data part, and the third channel is still read correctly.
    // This shows the skipped part was passed over whole and not read into the next channel.
    ASSERT_EQ(project->GetChannelCount(), 2);
    EXPECT_EQ(project->GetChannel(0)->GetSerialNumber(), "200001");
    // The first channel keeps its two signals, not the repeated block's Druck.
    EXPECT_EQ(project->GetChannel(0)->GetSignalCount(), 2u) << "the repeated block went into no channel";
    expectSameSamples(project->GetChannel(0)->GetValues(), first->GetValues());
    EXPECT_EQ(project->GetChannel(1)->GetSerialNumber(), "200003");
    EXPECT_EQ(project->GetChannel(1)->GetSignalCount(), 2u);
    expectSameSamples(project->GetChannel(1)->GetValues(), third->GetValues());
}

// A 5000-character value stands in the Temperatur field, to show that a line is neither cut nor
// split when copied and read back.
TEST_F(LoggerProjectFile, LongLogLinesAreCopiedAndReadWhole) {
    TDocDataLoggerProject* saved = newProject("logs");
    TDocDataLogger* channel = twoSignalChannel(saved, "200001");
    ASSERT_TRUE(channel->WriteLogHeader());
    const std::string longText(5000, 'x');
    log(channel, kNoon, "1", longText.c_str());
    const std::string bytes = save(saved, "long.bprj");
    EXPECT_NE(bytes.find("\t1\t " + longText + "\t \t \t\r\n"), std::string::npos);

    TDocDataLoggerProject* project = open(program.workFolder() / "long.bprj", "reopened");
    const TDataLogValues samples = project->GetChannel(0)->GetValues();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(valueOf(samples[0], "Temperatur"), longText);
}

// With the log file removed before saving, the channel is still written, but its data part is
// empty.
TEST_F(LoggerProjectFile, AChannelWhoseLogFileWasMissingComesBackWithoutSamplesOrLogFile) {
    TDocDataLoggerProject* saved = fixtureProject("logs");
    fs::remove(saved->GetChannel(0)->GetLogFilePath());
    const std::string bytes = save(saved, "nolog.bprj");
    // The file ends right after the channel's header line, with no data lines.
    const std::string end = "Data Section\r\n\r\nChannel: 200001\t\r\n";
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);

    // A file of the channel's name left in the folder goes when the channel is made.
    fs::create_directories(program.workFolder() / "reopened");
    // A stale file is put where the reopened channel's log will go; after opening it must be gone
    // and no new one written.
    writeBytes(program.workFolder() / "reopened" / "CH1.log", "old lines\r\n");
    TDocDataLoggerProject* project = open(program.workFolder() / "nolog.bprj", "reopened");
    ASSERT_EQ(project->GetChannelCount(), 1);
    EXPECT_EQ(project->GetChannel(0)->GetValueCount(), 0u);
    EXPECT_EQ(project->GetChannel(0)->GetSignalCount(), 2u);
    EXPECT_FALSE(fs::exists(project->GetChannel(0)->GetLogFilePath()));
}

// ---------------------------------------------------------------- damaged files

TEST_F(LoggerProjectFile, AMissingSectionThrowsText597WithItsLineAndChangesNothing) {
    struct Case {
        const char* from;
        const char* to;
        const char* section;
        int line;
    } cases[] = {
        {"X-Einstellungen", "X-Einstellungen ", "X-Einstellungen", 667},
        {"DocDataLoggers", "DocDataLogger", "DocDataLoggers", 701},
    };
    const std::string golden = readBytes(kGolden);
    for (const Case& c : cases) {
        writeBytes(program.workFolder() / "damaged.bprj", replaced(golden, c.from, c.to));
        // A channel and two properties set beforehand show whether the failed open changed
        // anything.
        TDocDataLoggerProject* project = newProject("logs");
        project->AddChannel("100001");
        project->SetProperty(TDocChannelProject::PropMaxXAxis, 0.5);
        project->SetProperty(TDocChannelProject::PropStartLogging, 1.0);
        try {
            project->Open((program.workFolder() / "damaged.bprj").string());
            // Reached only when Open did not throw.
            ADD_FAILURE() << c.section << " was not missed";
        } catch (const CExceptions& e) {
            ASSERT_EQ(e.size(), 1u);
            EXPECT_EQ(e.getFirst().getMessage(), GetText(597) + GetText(597) + c.section);
            EXPECT_EQ(e.getFirst().getClassName(), "TDocDataLoggerProject");
            EXPECT_EQ(e.getFirst().getFile(), "TDocDataLoggerProject");
            EXPECT_EQ(e.getFirst().getLine(), c.line);
            EXPECT_EQ(e.getFirst().getCode(), 0);
        }
        EXPECT_EQ(project->GetChannelCount(), 1) << c.section;
        EXPECT_EQ(project->GetChannel(0)->GetSerialNumber(), "100001");
        EXPECT_EQ(property<double>(project, TDocChannelProject::PropMaxXAxis), 0.5) << c.section;
        EXPECT_EQ(property<double>(project, TDocChannelProject::PropStartLogging), 1.0) << c.section;
        // The column count stays at the project's starting one.
        EXPECT_EQ(project->GetSigActionColumn(), 1) << c.section;
    }
    // The text must be non-empty, or the message comparison above would prove nothing.
    EXPECT_FALSE(GetText(597).empty());
}

// A number that is none shows its box when the file it stands in was read whole, also before the
// exception of a missing section; in a file found cut short it shows nothing, since the file's opener
// says once that the file was not read whole.
TEST_F(LoggerProjectFile, ABadNumberShowsItsBoxOnlyInAFileReadWhole) {
    // The first ScaleYMin becomes the non-number "xyz"; the damaged texts below are built from
    // this.
    const std::string golden = readBytes(kGolden);
    const std::string badScale = replaced(golden, "  ScaleYMin\t:0.000000000E+0", "  ScaleYMin\t:xyz");
    const std::string cutHere = "  ScaleYMax\t:1.000000000E+2";
    struct Case {
        const char* what;
        std::string bytes;
        const char* outcome; // "opened", "cut" or "thrown"
        std::size_t boxes;
    } cases[] = {
        {"whole", badScale, "opened", 1},
        {"cut in the same block", badScale.substr(0, badScale.find(cutHere) + 5), "cut", 0},
        {"cut in the data section", badScale.substr(0, badScale.size() - 10), "cut", 0},
        {"missing section",
         replaced(replaced(golden, "MaxXAxis       :2.314810000E-4", "MaxXAxis       :xyz"), "DocDataLoggers",
                  "DocDataLogger"),
         "thrown", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(program.workFolder() / "bad.bprj", c.bytes);
        screen.clear();
        std::string outcome;
        try {
            // Open's result is true for a file read whole and false for one found cut short.
            const bool read = newProject("logs")->Open((program.workFolder() / "bad.bprj").string());
            outcome = read ? "opened" : "cut";
        } catch (const CExceptions&) {
            outcome = "thrown";
        }
        EXPECT_EQ(outcome, c.outcome);
        const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        for (const FakeScreenServices::Box& box : boxes)
            EXPECT_NE(box.text.find("'xyz'"), std::string::npos) << box.text;
        // The case's project is destroyed before the next case writes over the file.
        projects.clear();
    }
}

// Each damaged file either opens or throws a CExceptions; nothing else gets out, nothing crashes and
// no count makes the reader wait for lines that are not there.
TEST_F(LoggerProjectFile, DamagedFilesOpenOrThrowButNeverCrash) {
    // A second channel with one sample makes two channel blocks and two data parts, so each count
    // occurs more than once.
    TDocDataLoggerProject* saved = fixtureProject("logs");
    TDocDataLogger* second = twoSignalChannel(saved, "200002");
    ASSERT_TRUE(second->WriteLogHeader());
    log(second, kNoon, "4", "24");
    const std::string bytes = save(saved, "two.bprj");

    std::vector<std::string> damaged;
    const std::vector<std::string> lines = fileLines(bytes);
    // Every prefix of the file, from the empty file up to the whole file. The lines are rejoined
    // with '\n' and keep their '\r'.
    for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
        std::string text;
        for (std::size_t i = 0; i < cut; ++i)
            text += lines[i] + "\n";
        damaged.push_back(text);
    }
    // Each line in turn gets 10000 'x' in front of it, which breaks its key or value.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> longer = lines;
        longer[i] = std::string(10000, 'x') + longer[i];
        std::string text;
        for (const std::string& line : longer)
            text += line + "\n";
        damaged.push_back(text);
    }
    // Each count field becomes huge, negative or not a number. Only the first occurrence of each
    // is changed.
    for (const char* count : {"2000000000", "-5", "x"}) {
        damaged.push_back(replaced(bytes, "SigActionCount :2", std::string("SigActionCount :") + count));
        damaged.push_back(replaced(bytes, "Count  :2", std::string("Count  :") + count));
        damaged.push_back(replaced(bytes, " SigCount\t:2", std::string(" SigCount\t:") + count));
        damaged.push_back(
            replaced(bytes, " ScriptWalkerCount\t:2", std::string(" ScriptWalkerCount\t:") + count));
    }

    int opened = 0;
    int thrown = 0;
    // Any exception other than CExceptions escapes this loop and fails the test.
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        writeBytes(program.workFolder() / "damaged.bprj", damaged[i]);
        try {
            open(program.workFolder() / "damaged.bprj", "damaged");
            ++opened;
        } catch (const CExceptions&) {
            ++thrown;
        }
        projects.clear();
    }
    // Both outcomes must occur, so the damaged texts exercise the reading path as well as the
    // throwing path.
    EXPECT_GT(opened, 0);
    EXPECT_GT(thrown, 0);
}

} // namespace

} // namespace logger_LoggerProjectFile_test

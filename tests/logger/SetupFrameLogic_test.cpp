// The logger tab's decisions without a screen: the run set-up (shown values, Apply, key filter, number
// check), the channel set-up (entries, the in-use filter, Apply), the signal set-up (offered signals,
// the script computed into a set-point list), the project tree (nodes, colours, limits) and closing.

#include "ChannelTestSupport.h"
#include "LoggerContainerTestSupport.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "logger/CChannelSetupLogic.h"
#include "logger/CLoggerTabLogic.h"
#include "logger/CProjectTreeLogic.h"
#include "logger/CRunSetupLogic.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TCommandInterpreter.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace logger_SetupFrameLogic_test {

namespace {

// One second as a fraction of a day: the run set-up works in days, so 90 * kSecond is 90 seconds
// and 1.5 / 1440 is a minute and a half.
constexpr double kSecond = 1.0 / 86400.0;

// Gives each test an entered program folder, an ID transformer, '.' as the decimal separator, and
// a fresh project opened in the work folder with a recording view attached. TearDown undoes these
// steps in reverse order.
class SetupLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is entered first, with the fake window's settings, and left last in
        // TearDown, so every other step runs inside it.
        program.enter(window.settings);
        CreateIDTransformer();
        // Starts every test from '.', whatever an earlier test left behind; TearDown sets it again
        // so a test that switched to ',' and failed does not leak the comma.
        SetDecimalSeparator('.');
        project = std::make_unique<TDocDataLoggerProject>();
        project->SetLogFolder(program.workFolder());
        project->Open("");
        // The recording view counts the document's messages, such as WM_DOC_SETUP_CHANGED and
        // WM_DOC_UPDATE, which the channel and signal tests check after view.clear().
        project->AddView(&view);
    }
    void TearDown() override {
        // The project goes first, then the device container singleton, then the transformer: the
        // reverse of the order in which SetUp and the tests made them.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetDecimalSeparator('.');
        program.leave();
    }

    // Lists a scripted instrument in the device container singleton under the given serial and
    // type, switched on, with the tag written at the "TagName" order ID and the gas in value slot
    // 34.
    ScriptedDevice* listDevice(const std::string& serial, int type, const std::string& tag = "",
                               const std::string& gas = "") {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, type);
        // Listed as a search lists an instrument that answers: switched on.
        device->setDeviceIsOn(true);
        // The pointer is taken before the move, which empties the unique_ptr; it stays usable
        // because the container owns the device until deleteInstance in TearDown.
        ScriptedDevice* raw = device.get();
        raw->values[static_cast<int>(IDTransformer().GetOrderID("TagName"))] = tag;
        raw->values[34] = gas;
        CDeviceContainer::getInstance()->appendDevice(serial, 1, type, std::move(device));
        return raw;
    }

    // The tree's nodes over the project, the given channel's node selected.
    CProjectTreeNodes nodesWith(TDocDataLogger* selected) {
        CProjectTreeNodes nodes;
        // GetText(410) names the run set-up node, which is node 1 of a built tree (see
        // TreeNodesPicturesAndSelection).
        CProjectTreeLogic::Build(nodes, *project, GetText(410));
        // Only level-1 nodes are channels, so only those are compared with the channel pointer; if
        // none matches, the selection Build made is left as it was.
        for (std::size_t i = 0; i < nodes.Count(); ++i)
            if (nodes.At(i).level == 1 && nodes.At(i).data == selected)
                nodes.Select(static_cast<int>(i));
        return nodes;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    RecordingView view;
    std::unique_ptr<TDocDataLoggerProject> project;
};

// ---------------------------------------------------------------- run set-up

TEST(RunSetupLogic, ShowsIntervalAndSpanInTheirLargestUnit) {
    // A plain TEST has no fixture, so it sets the separator itself and puts '.' back at the end.
    SetDecimalSeparator('.');
    struct Case {
        double days;
        bool span;
        std::string text;
        int unit;
    } cases[] = {
        {90 * kSecond, false, "1.50", CRunSetupLogic::kMinutes},
        {30 * kSecond, false, "30.00", CRunSetupLogic::kSeconds},
        {0.05 * kSecond, false, "0.00", -1},
        {2.0 / 24, false, "2.00", CRunSetupLogic::kHours},
        {1.5, true, "1.50", CRunSetupLogic::kDays},
        {0.5 * kSecond, true, "0.00", -1},
    };
    // Each value is shown in the largest unit it reaches, with two decimals: 90 s is 1.50 minutes
    // rather than 90.00 seconds, 2/24 of a day is 2.00 hours. Anything under a second, interval or
    // span, shows "0.00" with unit -1.
    for (const Case& c : cases) {
        const auto shown =
            c.span ? CRunSetupLogic::ShowMaxXAxis(c.days) : CRunSetupLogic::ShowSampleRate(c.days);
        EXPECT_EQ(shown.text, c.text) << c.days;
        EXPECT_EQ(shown.unit, c.unit) << c.days;
    }
    // Only the separator in the text changes: the same 90 seconds reads "1,50".
    SetDecimalSeparator(',');
    EXPECT_EQ(CRunSetupLogic::ShowSampleRate(90 * kSecond).text, "1,50");
    SetDecimalSeparator('.');
}

TEST_F(SetupLogicTest, ApplyWritesTheFieldsAndEndlessReopensDisabled) {
    // With ',' as the separator, "1,5" must read as one and a half. 1.5 minutes becomes 1.5 / 1440
    // days and 36 hours becomes 1.5 days.
    SetDecimalSeparator(',');
    CRunSetupLogic::Fields fields;
    fields.timed = true;
    fields.startChecked = true;
    fields.startDate = 45000.75;
    fields.startTime = 0.25;
    fields.sampleRate = "1,5";
    fields.sampleRateUnit = CRunSetupLogic::kMinutes;
    fields.maxX = "36";
    fields.maxXUnit = CRunSetupLogic::kHours;
    ASSERT_EQ(CRunSetupLogic::Apply(*project, fields), CRunSetupLogic::Refusal::None);
    EXPECT_DOUBLE_EQ(project->GetPropertyDouble("SampleRate"), 1.5 / 1440);
    EXPECT_DOUBLE_EQ(project->GetPropertyDouble("MaxXAxis"), 1.5);
    // The start takes the date's whole day and the time's fraction: 45000 + 0.25 = 45000.25, with
    // the date's own .75 dropped. The stop stays 0 because stopChecked is left unset.
    EXPECT_DOUBLE_EQ(project->GetPropertyDouble("StartLogging"), 45000.25);
    EXPECT_EQ(project->GetPropertyDouble("StopLogging"), 0.0);
    EXPECT_TRUE(project->IsModified());
    const auto timed = CRunSetupLogic::Fill(*project);
    EXPECT_TRUE(timed.timed);
    ASSERT_TRUE(timed.start.has_value());
    EXPECT_FALSE(timed.stop.has_value());
    // Fill shows the 1.5-day span in days with the current separator, so 36 hours reads "1,50" and
    // not "36,00".
    EXPECT_EQ(timed.maxX.text, "1,50");
    EXPECT_EQ(timed.maxX.unit, CRunSetupLogic::kDays);

    // Turning timing off clears both the start and the stop to 0, even though startChecked and the
    // date are still set in the fields.
    fields.timed = false;
    ASSERT_EQ(CRunSetupLogic::Apply(*project, fields), CRunSetupLogic::Refusal::None);
    EXPECT_EQ(project->GetPropertyDouble("StartLogging"), 0.0);
    EXPECT_EQ(project->GetPropertyDouble("StopLogging"), 0.0);
    EXPECT_FALSE(CRunSetupLogic::Fill(*project).timed);
}

// Both fields are read before anything is written. An empty interval or an unreadable span returns
// its own Refusal, leaves SampleRate and the modified flag as they were, and shows no box.
TEST_F(SetupLogicTest, ApplyRefusesAFieldThatHoldsNoNumberAndWritesNothing) {
    const double rate = project->GetPropertyDouble("SampleRate");
    project->SetModified(false);
    CRunSetupLogic::Fields fields;
    fields.sampleRate = "";
    fields.maxX = "10";
    EXPECT_EQ(CRunSetupLogic::Apply(*project, fields), CRunSetupLogic::Refusal::SampleRate);
    fields.sampleRate = "2";
    fields.maxX = "x";
    EXPECT_EQ(CRunSetupLogic::Apply(*project, fields), CRunSetupLogic::Refusal::MaxX);
    EXPECT_EQ(project->GetPropertyDouble("SampleRate"), rate);
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(screen.boxes().empty()) << "Apply reads silently";
    // No unit: one second, whatever the number.
    fields.maxX = "3";
    // Unit -1 makes the interval one second whatever the number: "2" with no unit is written as
    // kSecond.
    fields.sampleRateUnit = -1;
    ASSERT_EQ(CRunSetupLogic::Apply(*project, fields), CRunSetupLogic::Refusal::None);
    EXPECT_DOUBLE_EQ(project->GetPropertyDouble("SampleRate"), kSecond);
}

TEST(RunSetupLogic, KeyFilter) {
    // A nullopt result means the key is swallowed. Otherwise the returned char is what gets typed,
    // so '.' comes back as ',' under a comma separator.
    SetDecimalSeparator(',');
    struct Case {
        std::string text;
        int caret;
        char key;
        bool digitsOnly;
        std::optional<char> result;
    } cases[] = {
        {"1", 1, '.', false, ','},
        {"1,5", 3, ',', false, std::nullopt},
        {"", 0, '-', false, '-'},
        {"5", 1, '-', false, std::nullopt},
        {"-5", 0, '-', false, std::nullopt},
        {"1", 1, 'a', false, std::nullopt},
        {"1", 1, '7', true, '7'},
        {"1", 1, '.', true, std::nullopt},
        {"1", 1, '\b', true, '\b'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRunSetupLogic::FilterKey(c.text, c.caret, c.key, c.digitsOnly), c.result)
            << c.text << c.key;
    SetDecimalSeparator('.');
}

TEST_F(SetupLogicTest, TheIntervalIsJudgedWhenAppliedAndOneOfZeroOrBelowIsRefused) {
    const double rate = project->GetPropertyDouble("SampleRate");
    struct Case {
        std::string text;
        CRunSetupLogic::Refusal refusal;
        // RefusalText maps each refusal to the text number its balloon shows: 169 for an
        // unreadable interval, 1601 for zero or below, 0 for None.
        int balloon;
    } cases[] = {
        {"", CRunSetupLogic::Refusal::SampleRate, 169},
        {"abc", CRunSetupLogic::Refusal::SampleRate, 169},
        {"0", CRunSetupLogic::Refusal::SampleRateNotPositive, 1601},
        {"0.00", CRunSetupLogic::Refusal::SampleRateNotPositive, 1601},
        {"-2", CRunSetupLogic::Refusal::SampleRateNotPositive, 1601},
        {"0.5", CRunSetupLogic::Refusal::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so IsModified reflects only this case's Apply.
        project->SetModified(false);
        CRunSetupLogic::Fields fields;
        fields.sampleRate = c.text;
        fields.sampleRateUnit = CRunSetupLogic::kSeconds;
        fields.maxX = "10";
        // CheckSampleRate and Apply must agree, so a value the frame accepts while typing cannot
        // be refused on Apply, or the other way round.
        EXPECT_EQ(CRunSetupLogic::CheckSampleRate(c.text), c.refusal);
        EXPECT_EQ(CRunSetupLogic::Apply(*project, fields), c.refusal);
        EXPECT_EQ(CRunSetupLogic::RefusalText(c.refusal), c.balloon);
        EXPECT_EQ(project->IsModified(), c.refusal == CRunSetupLogic::Refusal::None);
        if (c.refusal != CRunSetupLogic::Refusal::None) {
            EXPECT_EQ(project->GetPropertyDouble("SampleRate"), rate);
        }
    }
    // Only the last case, 0.5 s, is accepted, so that is the interval left in the project: 0.5 *
    // kSecond days.
    EXPECT_DOUBLE_EQ(project->GetPropertyDouble("SampleRate"), 0.5 * kSecond);
    EXPECT_TRUE(screen.boxes().empty()) << "no conversion box";
}

// ---------------------------------------------------------------- channel set-up

TEST_F(SetupLogicTest, ChannelEntriesAndTheInUseFilter) {
    // The type-7 instrument is never listed; the other two show as "serial: tag", with nothing
    // after the colon when there is no tag.
    listDevice("111111", 2);
    listDevice("123456", 4, "Line A", "N2");
    listDevice("777777", 7);
    EXPECT_EQ(CChannelSetupLogic::DeviceEntries(false, 0),
              (std::vector<std::string>{"111111:", "123456: Line A"}));
    // The second form puts the gas in front and the "serial: tag" entry in brackets, an empty gas
    // leaving only " (" in front.
    EXPECT_EQ(CChannelSetupLogic::DeviceEntries(true, 0),
              (std::vector<std::string>{" (111111:)", "N2 (123456: Line A)"}));
    // EntrySerial must recover a serial from either form, including the bracketed one with no gas.
    for (const std::string& entry : CChannelSetupLogic::DeviceEntries(true, 0))
        EXPECT_FALSE(CChannelSetupLogic::EntrySerial(entry, true).empty()) << entry;
    EXPECT_EQ(CChannelSetupLogic::EntrySerial("123456: Line A", false), "123456");

    project->AddChannel("111111");
    TDocDataLogger* edited = project->AddChannel("123456");
    edited->SetPropertyByName("ChannelOnOff", true);
    // The edited channel keeps its own instrument, selected at index 0. 111111 is left out because
    // another channel records it.
    const auto filled = CChannelSetupLogic::Fill(nodesWith(edited), GetText(410), false, 0);
    EXPECT_EQ(filled.entries, (std::vector<std::string>{"123456: Line A"}));
    EXPECT_EQ(filled.selected, 0);
    EXPECT_TRUE(filled.visible);

    TDocDataLogger* fresh = project->AddChannel(CChannelSetupLogic::kNewChannel);
    project->DeleteChannel("111111");
    // Once its channel is deleted, 111111 is free again. The placeholder channel has no serial in
    // the list, so nothing is selected (-1), and 123456 stays out because the other channel uses
    // it.
    const auto forNew = CChannelSetupLogic::Fill(nodesWith(fresh), GetText(410), false, 0);
    EXPECT_EQ(forNew.entries, (std::vector<std::string>{"111111:"}));
    EXPECT_EQ(forNew.selected, -1);
}

TEST_F(SetupLogicTest, ChannelApplyAndCancel) {
    listDevice("111111", 2);
    TDocDataLogger* channel = project->AddChannel(CChannelSetupLogic::kNewChannel);
    // Cleared so the counts below come from Apply and Cancel alone.
    view.clear();
    // Apply writes the chosen serial and the passed on/off flag to the channel and sends one
    // WM_DOC_SETUP_CHANGED.
    CChannelSetupLogic::Apply(*project, channel, "111111", false);
    EXPECT_EQ(channel->GetSerialNumber(), "111111");
    EXPECT_FALSE(channel->GetChannelOnOff());
    EXPECT_EQ(view.count(WM_DOC_SETUP_CHANGED), 1);

    project->AddChannel(CChannelSetupLogic::kNewChannel);
    // Cancel removes the unnamed kNewChannel placeholder and sends one WM_DOC_UPDATE, leaving the
    // channel named above.
    CChannelSetupLogic::Cancel(*project);
    EXPECT_FALSE(project->HasChannel(CChannelSetupLogic::kNewChannel));
    EXPECT_EQ(project->GetChannelCount(), 1);
    EXPECT_EQ(view.count(WM_DOC_UPDATE), 1);
}

// ---------------------------------------------------------------- signal set-up

TEST_F(SetupLogicTest, OfferedSignalsFollowTheInstrumentsFunctions) {
    // Matches on a part of the name, so an entry that carries more text than the bare signal name
    // still counts.
    const auto has = [](const std::vector<std::string>& names, const std::string& part) {
        for (const std::string& name : names)
            if (name.find(part) != std::string::npos)
                return true;
        return false;
    };
    // A type-4 instrument that is not a controller offers measured signals such as FlowIst, but no
    // set-point, valve, analog-input or pressure set-point signal.
    ScriptedDevice* meter = listDevice("123456", 4);
    auto names = CSignalSetupLogic::AvailableSignals("123456", false);
    EXPECT_TRUE(has(names, "FlowIst"));
    EXPECT_FALSE(has(names, "FlowSoll"));
    EXPECT_FALSE(has(names, "VentilAuslastung"));
    EXPECT_FALSE(has(names, "AnalogInput"));
    EXPECT_FALSE(has(names, "Press_Setpoint"));
    // Once the scripted device reports itself as a controller, FlowSoll and AnalogInput are
    // offered too.
    meter->controller = true;
    names = CSignalSetupLogic::AvailableSignals("123456", false);
    EXPECT_TRUE(has(names, "FlowSoll"));
    EXPECT_TRUE(has(names, "AnalogInput"));

    listDevice("111111", 2);
    for (const std::string& name : CSignalSetupLogic::AvailableSignals("111111", false))
        EXPECT_TRUE(name.find("FlowIst") != std::string::npos ||
                    name.find("Temperatur") != std::string::npos || name == "Totalisator")
            << name;
    // A type-7 instrument and a serial that is not listed both offer nothing.
    listDevice("777777", 7);
    EXPECT_TRUE(CSignalSetupLogic::AvailableSignals("777777", false).empty());
    EXPECT_TRUE(CSignalSetupLogic::AvailableSignals("999999", false).empty());

    // A name recorded by another signal is not offered; the edited signal's own is, selected.
    auto offer = CSignalSetupLogic::OfferedEntries({"FlowIst", "Temperatur"}, "Temperatur", "123456", false);
    // FlowIst is recorded by another signal of the channel, so it is dropped from the offer.
    EXPECT_EQ(std::count(offer.names.begin(), offer.names.end(), "FlowIst"), 0);
    ASSERT_GE(offer.selected, 0);
    EXPECT_EQ(offer.names[static_cast<std::size_t>(offer.selected)], "Temperatur");
    // With the last argument true, only FlowIst and FlowSoll forms are offered. The placeholder
    // name is not among them, so selected is -1.
    offer = CSignalSetupLogic::OfferedEntries({"FlowIst", "Neues Signal"}, "Neues Signal", "123456", true);
    for (const std::string& name : offer.names)
        EXPECT_TRUE(name.find("FlowIst") != std::string::npos || name.find("FlowSoll") != std::string::npos);
    EXPECT_EQ(offer.selected, -1);
}

TEST(SignalSetupLogic, IntervalCountsWholeDaysToTheMillisecond) {
    // Days are turned into seconds: 1.5 seconds stays 1.5, 25/24 of a day is 90000 s, and one day
    // is 86400 s.
    EXPECT_DOUBLE_EQ(CSignalSetupLogic::IntervalSeconds(1.5 * kSecond), 1.5);
    EXPECT_DOUBLE_EQ(CSignalSetupLogic::IntervalSeconds(25.0 / 24.0), 90000.0);
    EXPECT_DOUBLE_EQ(CSignalSetupLogic::IntervalSeconds(1.0), 86400.0);
}

// The preview's value axis: its outer labels enclose the set-points on a readable step, the lowest
// set-point lies above the axis line, and no more steps than fit, over an empty preview, one level,
// steps up and down, negative values and axes of one to many steps.
TEST(SignalSetupLogic, ThePreviewAxisLabelsTheLowestSetpointAndKeepsAMarginOnAReadableStep) {
    // NaN stands for a preview with nothing computed; such a case is checked as if lowest and
    // highest were 0.
    const double none = std::nan("");
    const struct {
        double lowest, highest;
        int maxSteps;
        double lowestLabel, highestLabel, increment;
    } cases[] = {
        {none, none, 1, 0, 1, 1},     // nothing computed yet
        {20, 80, 1, 0, 100, 100},     // a low preview: the labels 0 and 100
        {20, 80, 3, 20, 80, 20},      // room for four labels: the set-points themselves
        {10, 50, 1, 0, 50, 50},       // the lowest label below the lowest set-point
        {10, 50, 2, 0, 50, 25},       // 2.5 times a power of ten
        {10, 50, 5, 10, 50, 10},      // the set-points themselves
        {20, 20, 1, 20, 40, 20},      // one level
        {0, 0, 3, 0, 1, 1},           // one level at 0
        {-30, 40, 2, -50, 50, 50},    // below and above 0
        {0.2, 0.7, 4, 0.2, 0.8, 0.2}, // fractions
        {0, 1000, 12, 0, 1000, 100},  // many steps: margins under half a step
    };
    // Divides the step by its power of ten and accepts mantissas of 1, 2, 2.5 and 5. For example
    // 25 gives 2.5 and 0.2 gives 2, while 30 gives 3 and is refused.
    const auto readable = [](double step) {
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        for (double m : {1.0, 2.0, 2.5, 5.0})
            if (std::abs(mantissa - m) < 1e-9)
                return true;
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lowest) + " to " + std::to_string(c.highest) + " in " +
                     std::to_string(c.maxSteps));
        const CSignalSetupLogic::PreviewAxis axis =
            CSignalSetupLogic::PreviewValueAxis(c.lowest, c.highest, c.maxSteps);
        EXPECT_NEAR(axis.lowestLabel, c.lowestLabel, 1e-9);
        EXPECT_NEAR(axis.highestLabel, c.highestLabel, 1e-9);
        EXPECT_NEAR(axis.increment, c.increment, 1e-9);
        EXPECT_TRUE(readable(axis.increment));
        const double low = std::isnan(c.lowest) ? 0 : c.lowest;
        const double high = std::isnan(c.highest) ? 0 : c.highest;
        EXPECT_LE(axis.lowestLabel, low);
        EXPECT_GE(axis.highestLabel, high);
        // Both outer labels on the axis, the lowest set-point clear of its line by a margin.
        EXPECT_LT(axis.minimum, axis.lowestLabel);
        EXPECT_GT(axis.maximum, axis.highestLabel);
        EXPECT_GE(low - axis.minimum, 0.03 * (axis.maximum - axis.minimum));
        // The labels lie on the step's grid, and no label lies beyond the outer two.
        EXPECT_NEAR(std::remainder(axis.lowestLabel, axis.increment), 0.0, 1e-9);
        // A step beyond either outer label falls off the axis, so no hidden label lies outside
        // them.
        EXPECT_LT(axis.lowestLabel - axis.increment, axis.minimum);
        EXPECT_GT(axis.highestLabel + axis.increment, axis.maximum);
        // The 1e-9 keeps a quotient such as 9.9999999 from counting as one step fewer. max(1, ...)
        // lets a one-step axis pass when maxSteps is 1.
        EXPECT_LE(std::floor((axis.maximum - axis.minimum) / axis.increment + 1e-9), std::max(1, c.maxSteps));
    }
}

TEST_F(SetupLogicTest, ScriptIsComputedWholeOrNotAtAll) {
    TCommandInterpreter interpreter;
    auto script =
        CSignalSetupLogic::Calculate(interpreter, {"STEP 10", "WAIT 2", "STEP 20", "WAIT 2"}, 1.0, 100.0);
    ASSERT_TRUE(script.ok);
    EXPECT_EQ(script.setpoints.size(), script.valueTexts.size());
    ASSERT_GE(script.setpoints.size(), 4u);
    EXPECT_EQ(script.setpoints.front(), 10.0f);
    EXPECT_EQ(script.setpoints.back(), 20.0f);

    script = CSignalSetupLogic::Calculate(interpreter, {"STPE 50"}, 1.0, 100.0);
    EXPECT_FALSE(script.ok);
    // failedLine is one-based: the misspelled command in the first line is reported as 1.
    EXPECT_EQ(script.failedLine, 1);
    // With an interval of 0 the STEP line still computes, and the RAMP in the second line is
    // refused, so 2 is reported.
    script = CSignalSetupLogic::Calculate(interpreter, {"STEP 5", "RAMP 10 0"}, 0.0, 100.0);
    EXPECT_FALSE(script.ok) << "an interval of 0 is refused";
    EXPECT_EQ(script.failedLine, 2);

    // A new interpreter, so no current value carries over from the scripts run above.
    TCommandInterpreter fresh;
    script = CSignalSetupLogic::Calculate(fresh, {"# P10 2"}, 1.0, 100.0);
    ASSERT_TRUE(script.ok);
    EXPECT_EQ(script.setpoints, (std::vector<float>{100.0f}));
}

TEST_F(SetupLogicTest, ReopenedScriptIsComputedBeforeStart) {
    listDevice("123456", 4)->values[29] = "100"; // FlowRange
    TDocDataLogger* channel = project->AddChannel("123456");
    channel->AddNewSignal("FlowSoll");
    channel->SetScriptLines({"STEP 10", "STEP 20", "STEP 30"});
    project->SetModified(false);
    // A FlowSoll signal's script is computed into its set-point list before the start, and doing
    // so does not mark the project modified.
    ASSERT_TRUE(CSignalSetupLogic::PrepareScripts(*project));
    EXPECT_EQ(channel->GetSetpointList(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_FALSE(project->IsModified());

    channel->SetSetpointList({});
    channel->SetScriptLines({"STEP 1", "STPE 2"});
    EXPECT_FALSE(CSignalSetupLogic::PrepareScripts(*project));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_NE(screen.boxes()[0].text.find('2'), std::string::npos);
    EXPECT_TRUE(channel->GetSetpointList().empty());
}

TEST_F(SetupLogicTest, AListComputedForAnotherIntervalIsComputedAgainBeforeStart) {
    listDevice("123456", 4)->values[29] = "100"; // FlowRange
    TDocDataLogger* channel = project->AddChannel("123456");
    channel->AddNewSignal("FlowSoll");
    channel->SetScriptLines({"STEP 10", "WAIT 3"});
    // One second, which IntervalSeconds turns into the 1.0 that the set-point lists carry as their
    // interval.
    project->SetPropertyByName("SampleRate", kSecond);

    // The list was made for this same one-second interval, so it is kept even though the script
    // would give other values.
    channel->SetSetpointList({1.0f, 2.0f}, 1.0);
    ASSERT_TRUE(CSignalSetupLogic::PrepareScripts(*project));
    EXPECT_EQ(channel->GetSetpointList(), (std::vector<float>{1.0f, 2.0f})) << "made for this interval: kept";

    // Made for 0.5 s, the list is recomputed at 1 s: STEP 10 then WAIT 3 gives 10, 10, 10, and the
    // interval is recorded as 1.0.
    channel->SetSetpointList({1.0f, 2.0f}, 0.5);
    ASSERT_TRUE(CSignalSetupLogic::PrepareScripts(*project));
    EXPECT_EQ(channel->GetSetpointList(), (std::vector<float>{10.0f, 10.0f, 10.0f}));
    EXPECT_EQ(channel->GetSetpointInterval(), 1.0);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(SetupLogicTest, SaveRenamesTheSignalAndMovesItToItsPlaceInNameOrder) {
    listDevice("123456", 4);
    TDocDataLogger* channel = project->AddChannel("123456");
    channel->AddNewSignal("Neues Signal");
    channel->AddNewSignal("Temperatur");
    int position = 0; // "Neues Signal" sorts first
    CSignalSetupLogic::Edits edits;
    edits.label = IDTransformer().GetLabel("Totalisator");
    edits.description = "Total";
    edits.color = 0x0000FF;
    edits.visible = true;
    edits.scriptLines = {"STEP 1"};
    view.clear();
    // The signal at position 0 is renamed and re-sorted behind "Temperatur", and position is
    // rewritten to 1 so later saves reach the same signal. One WM_DOC_SETUP_CHANGED is sent.
    CSignalSetupLogic::ApplyLogger(*project, *channel, position, edits);
    EXPECT_EQ(channel->GetSignal(0).SignalName, "Temperatur");
    EXPECT_EQ(channel->GetSignal(1).SignalName, "Totalisator");
    EXPECT_EQ(channel->GetSignal(1).Description, "Total");
    EXPECT_EQ(position, 1) << "the frame edits the signal at its new place";
    EXPECT_EQ(channel->GetScriptLines(), edits.scriptLines);
    EXPECT_EQ(view.count(WM_DOC_SETUP_CHANGED), 1);

    // Saved again from the frame: the same signal, not the one now at its old place.
    edits.description = "Summe";
    CSignalSetupLogic::ApplyLogger(*project, *channel, position, edits);
    // "Temperatur", now at the old place, keeps its empty description.
    EXPECT_EQ(channel->GetSignal(0).Description, "");
    EXPECT_EQ(channel->GetSignal(1).Description, "Summe");
}

TEST_F(SetupLogicTest, SignalsNamedInAnyOrderStandInNameOrderAsAReopenedProjectHasThem) {
    struct Case {
        const char* what;
        std::vector<std::string> named; // each a new signal, named by the frame in this order
    };
    const Case cases[] = {
        {"the set-point first", {"FlowSoll", "FlowIst"}},
        {"the set-point last", {"FlowIst", "FlowSoll"}},
        {"three, the last name first", {"VentilAuslastung", "FlowSoll", "FlowIst"}},
    };
    listDevice("123456", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project->RemoveAllChannels();
        TDocDataLogger* channel = project->AddChannel("123456");
        for (const std::string& name : c.named) {
            // As the tree adds a signal: a placeholder the frame then names.
            const std::optional<TSignalSetup> added = channel->AddNewSignal(CSignalSetupLogic::kNewSignal);
            ASSERT_TRUE(added);
            // Found by scanning rather than assumed, since a new placeholder need not be appended
            // last. ApplyLogger then rewrites position to the renamed signal's new place.
            int position = -1;
            for (std::size_t i = 0; i < channel->GetSignalCount(); ++i)
                if (channel->GetSignal(i).SignalName == CSignalSetupLogic::kNewSignal)
                    position = static_cast<int>(i);
            CSignalSetupLogic::Edits edits;
            edits.label = IDTransformer().GetLabel(name);
            ASSERT_TRUE(CSignalSetupLogic::ApplyLogger(*project, *channel, position, edits));
            EXPECT_EQ(channel->GetSignal(static_cast<std::size_t>(position)).SignalName, name);
        }
        // The expected order is std::sort on the names, so the channel's order is a plain
        // byte-wise order of the names.
        std::vector<std::string> sorted = c.named;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> order;
        for (const TSignalSetup& signal : channel->GetSignals())
            order.push_back(signal.SignalName);
        EXPECT_EQ(order, sorted);

    }
}

// ---------------------------------------------------------------- project tree

TEST_F(SetupLogicTest, TreeNodesPicturesAndSelection) {
    TDocDataLogger* on = project->AddChannel("111111");
    on->SetPropertyByName("ChannelOnOff", true);
    TDocDataLogger* off = project->AddChannel("123456");
    off->AddNewSignal("FlowIst");
    off->AddNewSignal("Temperatur");
    CProjectTreeNodes nodes;
    CProjectTreeLogic::Build(nodes, *project, GetText(410));
    // Six nodes: the project, the run set-up, two channels, and the second channel's two signals
    // under it.
    ASSERT_EQ(nodes.Count(), 6u);
    EXPECT_EQ(nodes.At(0).picture, CProjectTreeNodes::kProject);
    EXPECT_EQ(nodes.At(1).text, GetText(410));
    EXPECT_EQ(nodes.At(2).text, "CH 1: 111111");
    // A channel switched on gets kEnabled. The channel switched off and its signals all get
    // kDisabled.
    EXPECT_EQ(nodes.At(2).picture, CProjectTreeNodes::kEnabled);
    EXPECT_EQ(nodes.At(3).text, "CH 2: 123456");
    for (std::size_t i = 3; i < 6; ++i)
        EXPECT_EQ(nodes.At(i).picture, CProjectTreeNodes::kDisabled) << i;
    EXPECT_EQ(nodes.At(4).text, IDTransformer().GetLabel("FlowIst"));
    // In this build, node 3 (the channel added last) is the selected one.
    EXPECT_EQ(nodes.Selected(), 3);
    // The menu is chosen from the node at the index: the run set-up node, the project node, a
    // channel or a signal.
    EXPECT_EQ(CProjectTreeLogic::MenuFor(nodes, 1, GetText(410)), CProjectTreeLogic::Menu::RunSetup);
    EXPECT_EQ(CProjectTreeLogic::MenuFor(nodes, 0, GetText(410)), CProjectTreeLogic::Menu::Tree);
    EXPECT_EQ(CProjectTreeLogic::MenuFor(nodes, 3, GetText(410)), CProjectTreeLogic::Menu::Channel);
    EXPECT_EQ(CProjectTreeLogic::MenuFor(nodes, 5, GetText(410)), CProjectTreeLogic::Menu::Signal);
}

TEST_F(SetupLogicTest, NewChannelNeedsAFreeInstrument) {
    CProjectTreeNodes nodes;
    // With no instrument listed, no channel is made, and one box with text 129 is shown.
    EXPECT_EQ(CProjectTreeLogic::NewChannel(nodes, *project), nullptr);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(129));
    listDevice("111111", 2);
    CProjectTreeLogic::Build(nodes, *project, GetText(410));
    // With an instrument free, the new channel is switched on and its node, named by text 408, is
    // selected in the same nodes.
    TDocDataLogger* channel = CProjectTreeLogic::NewChannel(nodes, *project);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->GetChannelOnOff());
    EXPECT_EQ(nodes.SelectedNode()->text, GetText(408));
    // A second call with no further instrument listed gives nullptr.
    EXPECT_EQ(CProjectTreeLogic::NewChannel(nodes, *project), nullptr);
}

TEST_F(SetupLogicTest, NewSignalsTakeTheFirstFreeColourUpToTheLimit) {
    TSetupSignals signals(2);
    signals[0].Color = 0xFF0000;
    signals[1].Color = 0x0000FF;
    // The first palette colour not in use is taken: 0x008000 when only 0xFF0000 and 0x0000FF are
    // used.
    EXPECT_EQ(CProjectTreeLogic::NextColor(signals), 0x008000);
    signals.clear();
    for (std::int32_t color :
         {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF, 0x000000, 0xC0C0C0, 0x800080, 0x00FF00}) {
        signals.emplace_back();
        signals.back().Color = color;
    }
    // With all eight palette colours in use, 0x1FFFFFFF is returned.
    EXPECT_EQ(CProjectTreeLogic::NextColor(signals), 0x1FFFFFFF);

    TDocDataLogger* channel = project->AddChannel("111111");
    // One name fewer than the transformer's count. The loop below skips "Neues Signal" while
    // filling the channel up to this limit.
    const int limit = IDTransformer().GetSignalNameCount() - 1;
    for (const std::string& name : IDTransformer().GetParameterNames()) {
        if (static_cast<int>(channel->GetSignalCount()) >= limit)
            break;
        if (name != "Neues Signal")
            channel->AddNewSignal(name);
    }
    // At the limit no signal is added: -1 comes back and the last box shows text 130.
    EXPECT_EQ(CProjectTreeLogic::AddSignal(*channel), -1);
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_EQ(screen.boxes().back().text, GetText(130));
    channel->RemoveSignal(channel->GetSignal(0).SignalName);
    // Once a signal is removed there is room again. The placeholder "Neues Signal" is added shown
    // in the view, and its index is returned.
    const int position = CProjectTreeLogic::AddSignal(*channel);
    ASSERT_GE(position, 0);
    EXPECT_EQ(channel->GetSignal(static_cast<std::size_t>(position)).SignalName, "Neues Signal");
    EXPECT_TRUE(channel->GetSignal(static_cast<std::size_t>(position)).ShowInView);
}

// ---------------------------------------------------------------- closing and opening

TEST_F(SetupLogicTest, ClosingAndOpeningRefuseARecordingAndACancel) {
    // With no project, RunState gives 2 and closing is allowed without asking.
    EXPECT_EQ(CLoggerTabLogic::RunState(nullptr), 2);
    EXPECT_TRUE(CLoggerTabLogic::CanClose(nullptr));
    project->SetModified(false);
    // An unmodified project closes without a box.
    EXPECT_TRUE(CLoggerTabLogic::CanClose(project.get())) << "-1 and unmodified";
    project->SetFile((program.workFolder() / "named.bprj").string());
    project->SetModified(true);
    // The fake screen answers the save question with Cancel, which refuses opening. Answering No
    // then allows closing without saving.
    screen.answer(MsgResult::Cancel);
    EXPECT_FALSE(CLoggerTabLogic::MayOpen(project.get()));
    screen.answer(MsgResult::No);
    EXPECT_TRUE(CLoggerTabLogic::CanClose(project.get()));
}

TEST_F(SetupLogicTest, ClosingAndOpeningRefuseWhileRecordingOrPaused) {
    FakeLoggerProject recording;
    // States 1 and 3 are recording and paused. In both, closing and opening are refused, each with
    // a box showing text 153 and the caption "getTarvo", so two boxes in all.
    for (std::int32_t state : {1, 3}) {
        recording.SetRunState(state);
        recording.SetModified(true);
        screen.clear();
        EXPECT_FALSE(CLoggerTabLogic::CanClose(&recording)) << state;
        EXPECT_FALSE(CLoggerTabLogic::MayOpen(&recording)) << state;
        ASSERT_EQ(screen.boxes().size(), 2u);
        EXPECT_EQ(screen.boxes()[0].text, GetText(153));
        EXPECT_EQ(screen.boxes()[0].caption, "getTarvo");
        // The project is still marked modified because the refusal comes before any save question.
        EXPECT_TRUE(recording.IsModified()) << "nothing asked, nothing saved";
    }
    // Set back to 2, the value RunState gives when there is no project, before the fake goes out
    // of scope.
    recording.SetRunState(2);
}

} // namespace

} // namespace logger_SetupFrameLogic_test

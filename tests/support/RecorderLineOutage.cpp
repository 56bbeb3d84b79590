/*
 * A parametrized test fixture that records from three simulated instruments on one pty line and
 * checks how the recorder behaves when the line or an instrument is lost, or when a start is
 * refused. SetUp builds the simulated bus, plugs in the outage link, lists matching drivers in the
 * CDeviceContainer singleton and creates the recorder project with its view. RunCase starts a run,
 * applies a Loss and checks the screen's boxes, which channels failed, the log files and the table
 * views; it may then reopen the project or start again. RunStartCase sets start and stop times and
 * checks either the refusal box or a normal run. Shared state includes the bus request log, the
 * screen's boxes, the device container and tableViews, and each check reads what the earlier steps
 * left there.
 */
#include "RecorderLineOutage.h"
#include "Eventually.h"

#include "comm/CInterface.h"
#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/TDocRunProject.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace {

using testsupport::eventually;

// "%s": the port whose line has gone.
constexpr int kTextLineGone = 2187;
// "%s": the other instruments on the gone line, switched off with it; one or several.
constexpr int kTextOtherOff = 2381;
constexpr int kTextOthersOff = 2382;
// Start's refusal of instruments that are switched off, "%s" naming them.
constexpr int kTextInstrumentsOff = 2252;

// True when each channel holds at least samples values; an empty list gives true at once.
bool everyChannelHas(const std::vector<TDocLoggerChannel*>& channels, std::size_t samples) {
    for (const TDocLoggerChannel* channel : channels)
        if (channel->GetValueCount() < samples)
            return false;
    return true;
}

} // namespace

// Each name is also the test's name through OutageCaseName. Fields a case leaves out take
// OutageCase's defaults. scripts gives one script length per channel, and RunCase uses the longest
// as the plan's length.
const std::vector<OutageCase> kOutageCases = {
    {.name = "LineBackAndSearched", .loss = Loss::LinePulled},
    {.name = "LineStillGone", .loss = Loss::LinePulled, .lineBack = false, .searched = false},
    {.name = "SearchedWhileTheLineWasGone", .loss = Loss::LinePulled, .lineBack = false},
    {.name = "EveryInstrumentRemovedWhilePausedToldInOneNotice", .loss = Loss::AllRemoved, .pause = true},
    {.name = "OneRefusesWhilePausedTheOthersRecordOn", .loss = Loss::FirstRefuses, .pause = true},
    {.name = "TheLongestScriptsInstrumentRefusesThePlanRunsOn", .loss = Loss::FirstRefuses, .scripts = {12, 4}},
    {.name = "TheLongestScriptsInstrumentRemovedWhilePausedThenReopened",
     .loss = Loss::FirstRemoved,
     .scripts = {12, 4},
     .pause = true,
     .reopen = true},
    {.name = "TheShorterScriptsInstrumentFallsSilentWhilePaused",
     .loss = Loss::FirstSilent,
     .scripts = {5, 9},
     .pause = true},
    {.name = "ScriptsOfThreeLengthsThenReopened", .loss = Loss::Nothing, .scripts = {3, 7, 0}, .reopen = true},
    {.name = "OneRemovedWhilePausedThenReopenedAsTheUserLeftIt",
     .loss = Loss::FirstRemoved,
     .pause = true,
     .reopen = true},
    {.name = "LinePulledThenReopenedAsTheUserLeftIt", .loss = Loss::LinePulled, .reopen = true},
};

// start and stop are minutes from now; RunStartCase turns them into TDateTime values, and one left
// unset becomes 0.0. refusal names the box Start must show instead of recording, or none for a run
// that records.
const std::vector<StartCase> kStartCases = {
    {.name = "EndPassed", .stop = -10.0, .refusal = StartRefusal::EndPassed},
    {.name = "EndAMinuteAgoAfterAStartThatPassed",
     .start = -60.0,
     .stop = -1.0,
     .refusal = StartRefusal::EndPassed},
    {.name = "EndAtTheStart", .start = 60.0, .stop = 60.0, .refusal = StartRefusal::EndNotAfterStart},
    {.name = "EndBeforeTheStart", .start = 60.0, .stop = 30.0, .refusal = StartRefusal::EndNotAfterStart},
    {.name = "EndBeforeAStartThatPassedToo",
     .start = -10.0,
     .stop = -60.0,
     .refusal = StartRefusal::EndNotAfterStart},
    {.name = "EndAheadRecords", .stop = 60.0},
    {.name = "NoEndRecords"},
    {.name = "NeverEndingWithAStartAheadRecordsAtOnce", .start = 60.0, .stop = 120.0, .neverEnding = true},
};

// Prints only the case's name, so gtest shows a failing parameter by name and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const StartCase& startCase) {
    return out << startCase.name;
}

// Supplies the parameter's name as the test name; gtest accepts only letters, digits and
// underscores there, which all the names above keep to.
std::string StartCaseName(const ::testing::TestParamInfo<StartCase>& info) {
    return info.param.name;
}

std::ostream& operator<<(std::ostream& out, const OutageCase& outage) {
    return out << outage.name;
}

std::string OutageCaseName(const ::testing::TestParamInfo<OutageCase>& info) {
    return info.param.name;
}

// Match the serials SetUp gives the simulated instruments, 100000 + address. The last digit of
// each equals its bus address, which Lose and KeptSetpointsLine rely on.
const std::vector<std::string> RecorderLineOutage::kSerials = {"100001", "100002", "100003"};

// The base fixture's SetUp comes first because everything below uses its bus, clock, program and
// screen.
void RecorderLineOutage::SetUp() {
    LostLineTest::SetUp();

    // Addresses 1 and 2 are controllers and address 3 is not; plant noise is zero so readings are
    // repeatable.
    sim::BusDescription description;
    for (int a = 1; a <= 3; ++a) {
        sim::InstrumentConfig config;
        config.address = static_cast<std::uint8_t>(a);
        config.serial = static_cast<std::uint32_t>(100000 + a);
        config.controller = a != 3;
        description.instruments.push_back(config);
    }
    description.plant.noise = 0.0;
    instruments = description.build(bus, program.builtDatabase, simClock);
    ASSERT_TRUE(outage.plugIn()) << bus.lastError();
    // The meter has long settled on its flow.
    instruments[2]->setMeterFlow(7.5);
    simClock->step(1000.0);
    ListInstruments();
    // Read from the first instrument only; SetpointWrites matches every slave's writes against
    // this one address.
    flowSollAddress = CDeviceContainer::getInstance()->getDeviceByName(kSerials[0])->getRegisterAddress(FlowSoll);
    MakeRecorder();
    Project().AddView(&view);
    // The log and the boxes are emptied so the checks later see only the test's own traffic and
    // notices, not the setup's.
    bus.clearRequestLog();
    screen.clear();
}

void RecorderLineOutage::TearDown() {
    DeleteRecorder();
    LostLineTest::TearDown();
}

// Lists the three drivers on the outage link, each with its serial and switched on, in the
// container under that serial. A failing ASSERT here leaves only this helper; the test is marked
// failed and the caller goes on.
void RecorderLineOutage::ListInstruments() {
    for (int a = 1; a <= 3; ++a) {
        auto device = std::make_unique<CDeviceDravo6>(a, CInterfaceSettings(outage.linkPath()), false);
        device->setSerialNumber(kSerials[a - 1], false);
        device->setDeviceIsOn(true);
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(kSerials[a - 1], a, 6, std::move(device)));
    }
}

// Does what a user's search does: every listed instrument is dropped and relisted only when the
// line is plugged in. A search while the line is gone therefore leaves none of them listed.
void RecorderLineOutage::Search() {
    for (const std::string& serial : kSerials)
        CDeviceContainer::getInstance()->removeDevice(serial, false);
    if (outage.pluggedIn())
        ListInstruments();
}

// Fetched anew on each call, so after SaveAndReopen it gives the reopened project's channels.
std::vector<TDocLoggerChannel*> RecorderLineOutage::Channels() {
    return Project().GetChannels();
}

// Picks the writes of two registers (function 16) to the set-point address and rebuilds each float
// with the first register as the high word. For example, {0x40F0, 0x0000} gives bits 0x40F00000,
// which is 7.5.
std::vector<std::pair<int, float>> RecorderLineOutage::SetpointWrites() const {
    std::vector<std::pair<int, float>> result;
    for (const sim::ModbusRequest& r : bus.requestLog()) {
        if (r.function != 16 || r.start != flowSollAddress || r.values.size() != 2)
            continue;
        const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        result.emplace_back(r.slave, value);
    }
    return result;
}

// True if any of the three serials is still in the container, whether switched on or not.
bool RecorderLineOutage::AnyInstrumentListed() const {
    for (const std::string& serial : kSerials)
        if (CDeviceContainer::getInstance()->getDeviceByName(serial))
            return true;
    return false;
}

// A channel counts as reachable when its instrument is listed and switched on, the channel has not
// failed, and the instrument has no interface or one whose line is not gone. The answer is passed
// to CheckStopAfterTheEnd.
bool RecorderLineOutage::AnyInstrumentReachable() {
    for (const TDocLoggerChannel* channel : Channels()) {
        const std::shared_ptr<CDeviceNew> device =
            CDeviceContainer::getInstance()->getDeviceByName(channel->GetSerialNumber());
        if (device && device->getDeviceIsOn() && !channel->HasFailed() &&
            !(device->getInterface() && device->getInterface()->isLineGone()))
            return true;
    }
    return false;
}

std::string RecorderLineOutage::KeptSetpointsLine(const std::vector<TDocLoggerChannel*>& failed) const {
    // The last set-point that reached each instrument, as the line's log has it.
    std::map<int, float> last;
    for (const auto& [slave, value] : SetpointWrites())
        last[slave] = value;
    std::string names;
    for (const TDocLoggerChannel* channel : failed) {
        const std::string serial = channel->GetSerialNumber();
        // A serial's last digit is its slave address, so "100002" looks up slave 2. A later write
        // to a slave overwrites an earlier one in last.
        const auto written = last.find(serial.back() - '0');
        if (written == last.end())
            continue;
        names += (names.empty() ? "" : ", ") +
                 FormatIntegers(GetText(2251), {serial, FormatDecimal("0.###", static_cast<double>(written->second))});
    }
    // Empty when no failed channel ever had a set-point written, so the expected notice then has
    // no such line. Otherwise the joined names go into text 1640 and a newline follows.
    return names.empty() ? std::string() : FormatIntegers(GetText(1640), {names}) + "\n";
}

// Text of the last box with the notice's caption; empty when there is none.
std::string RecorderLineOutage::LastNotice() const {
    std::string last;
    for (const auto& box : screen.boxes())
        if (box.caption == GetText(Notice().caption))
            last = box.text;
    return last;
}

// Each comparison adds 1 or 0, so this counts the boxes with the notice's caption.
int RecorderLineOutage::Notices() const {
    int n = 0;
    for (const auto& box : screen.boxes())
        n += box.caption == GetText(Notice().caption);
    return n;
}

// Maps EndPassed to one text and every other refusal to the other. RunStartCase calls it only when
// the refusal is not None.
std::pair<int, std::string> RecorderLineOutage::RefusalText(StartRefusal refusal) const {
    return {refusal == StartRefusal::EndPassed ? 1683 : 1743, "getTarvo"};
}

// Reads the stored on/off property, the user's setting, rather than GetChannelOnOff, which a
// failure can switch off for the run only. std::get throws if the property holds no bool.
bool RecorderLineOutage::SetChannelOnOff(const TDocLoggerChannel& channel) {
    TPropertyValue value = false;
    channel.GetProperty(TDocLoggerChannel::PropChannelOnOff, value);
    return std::get<bool>(value);
}

// Counts the boxes captioned by text 679 and by text 981 and expects none of either; the loss is
// not used to tell cases apart.
void RecorderLineOutage::ExpectTheLineToldOnce(Loss loss) const {
    int lineGone = 0;
    int conversions = 0;
    for (const auto& box : screen.boxes()) {
        lineGone += box.caption == GetText(679);
        conversions += box.caption == GetText(981);
    }
    // A line pulled out mid-run is told by the run's notice, which names its port: the port keeps quiet.
    (void)loss;
    EXPECT_EQ(lineGone, 0) << BoxTexts();
    EXPECT_EQ(conversions, 0) << BoxTexts();
}

// Counts the boxes whose whole text equals the given text.
int RecorderLineOutage::BoxesWithText(int text) const {
    int n = 0;
    for (const auto& box : screen.boxes())
        n += box.text == GetText(text);
    return n;
}

// Names in the channel's signal order; TableView's columns and the checks against samples follow
// that order.
std::vector<std::string> RecorderLineOutage::SignalNames(TDocLoggerChannel& channel) {
    std::vector<std::string> names;
    for (const TSignalSetup& signal : channel.GetSignals())
        names.push_back(signal.SignalName);
    return names;
}

// The header is "DateTime" followed by the signal names. The view registers itself with the
// channel so that Notify receives the channel's updates.
RecorderLineOutage::TableView::TableView(RecorderLineOutage& fixture, TDocLoggerChannel& channel)
    : channel(&channel), names(fixture.SignalNames(channel)) {
    std::vector<std::string> headers = {"DateTime"};
    headers.insert(headers.end(), names.begin(), names.end());
    table.Reset(headers);
    channel.AddView(this);
}

void RecorderLineOutage::TableView::Notify(TDocNotification notification) {
    if (!channel)
        return;
    // A full update rebuilds the table from sample 0. New values are appended from the table's
    // current sample count, so each sample lands once as long as the notifications come in order.
    // Any other message is ignored.
    if (notification.message == WM_DOC_UPDATE) {
        table.ClearRows();
        model.AppendChannelSamples(*channel, 0, names, table, true);
    } else if (notification.message == WM_DOC_NEW_VALUES) {
        model.AppendChannelSamples(*channel, table.SampleCount(), names, table, true);
    }
}

// Old views are dropped before new ones are built for the channels as they are now, and each new
// view starts empty.
void RecorderLineOutage::WatchTheChannels() {
    tableViews.clear();
    for (TDocLoggerChannel* channel : Channels())
        tableViews.push_back(std::make_unique<TableView>(*this, *channel));
}

namespace {

// Binary mode keeps CR characters so that CRLF endings can be stripped here. A file that cannot be
// opened gives an empty vector, because the first getline fails.
std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A log line's fields, each without the blanks around it.
std::vector<std::string> logFields(const std::string& line) {
    // Splits at every tab and keeps empty fields, trimming only spaces. For example, " 1.5 \t\t x"
    // gives {"1.5", "", "x"}, and a trailing tab gives a final empty field.
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = line.find('\t', from);
        std::string field = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
        const std::size_t first = field.find_first_not_of(' ');
        // Keeps the text from the first to the last non-blank character inclusive; a field of only
        // blanks becomes "".
        field = first == std::string::npos ? "" : field.substr(first, field.find_last_not_of(' ') - first + 1);
        fields.push_back(field);
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    return fields;
}

} // namespace

// Checks that every sample in memory has a non-zero time and some values, and that the log file
// holds a header plus one line per sample, none starting with a zero time.
void RecorderLineOutage::ExpectNoSampleWithoutValue() {
    for (TDocLoggerChannel* channel : Channels()) {
        SCOPED_TRACE(channel->GetLogFileName());
        const TDataLogValues samples = channel->GetValues();
        for (const TDataLogValue& sample : samples) {
            EXPECT_NE(sample.GetX(), 0.0);
            EXPECT_FALSE(sample.GetValues().empty());
        }
        const std::vector<std::string> lines = fileLines(channel->GetLogFilePath());
        ASSERT_EQ(lines.size(), samples.size() + 1) << "the header and one line per sample";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            EXPECT_NE(line.rfind("0\t", 0), 0u) << line;
            // Some field after the time holds more than its separators.
            const std::size_t fields = line.find('\t');
            // A line with no tab fails as well, since the search then starts at npos and finds
            // nothing.
            EXPECT_NE(line.find_first_not_of("\t \r", fields), std::string::npos) << line;
        }
    }
}

// For each live channel, every column after the time must hold a value in every line, except
// columns with an empty header or one starting with "Alarm". A line with fewer fields than the
// header fails.
void RecorderLineOutage::ExpectEveryLineFull(const std::vector<TDocLoggerChannel*>& live) {
    for (TDocLoggerChannel* channel : live) {
        SCOPED_TRACE(channel->GetLogFileName());
        const std::vector<std::string> lines = fileLines(channel->GetLogFilePath());
        ASSERT_FALSE(lines.empty());
        const std::vector<std::string> header = logFields(lines.front());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = logFields(lines[i]);
            for (std::size_t f = 1; f < header.size(); ++f) {
                // Alarm columns and unnamed columns may be blank in a full line, so they are
                // skipped.
                if (header[f].empty() || header[f].rfind("Alarm", 0) == 0)
                    continue;
                EXPECT_TRUE(f < fields.size() && !fields[f].empty())
                    << header[f] << " empty in line " << i << ": " << lines[i];
            }
        }
    }
}

// Each view must have one row per sample, and the log one line per sample after the header. Times
// are compared exactly with the sample's time, and the log's first field with FloatToStr of that
// time.
void RecorderLineOutage::ExpectViewsShowTheSamples() {
    for (const auto& view : tableViews) {
        ASSERT_NE(view->channel, nullptr);
        TDocLoggerChannel& channel = *view->channel;
        SCOPED_TRACE(channel.GetLogFileName());
        const TDataLogValues samples = channel.GetValues();
        const std::vector<std::string> lines = fileLines(channel.GetLogFilePath());
        ASSERT_EQ(view->table.SampleCount(), samples.size()) << "one row per sample";
        ASSERT_EQ(lines.size(), samples.size() + 1) << "the header and one line per sample";
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(view->table.Time(i), samples[i].GetX()) << "row " << i;
            EXPECT_EQ(logFields(lines[i + 1]).front(), FloatToStr(samples[i].GetX())) << "line " << i + 1;
            for (std::size_t k = 0; k < view->names.size(); ++k) {
                // A cell the sample does not hold is empty and draws no point; any other is its value.
                const double cell = view->table.Value(k, i);
                const double held = CChannelChartModel::SignalValueSilent(samples[i], view->names[k]);
                // A blank cell must match a signal the sample lacks; any other cell must equal the
                // held value exactly.
                EXPECT_TRUE(CChannelTable::IsBlank(cell) ? CChannelTable::IsBlank(held) : cell == held)
                    << view->names[k] << " in row " << i;
            }
        }
    }
}

// Each failed channel's serial must appear in exactly one notice, found by substring search. The
// end text must close exactly one notice when ended is true and none otherwise, and when the run
// ended, the last notice must contain it.
void RecorderLineOutage::ExpectFailuresToldOnce(const std::vector<TDocLoggerChannel*>& failed, bool ended) {
    std::vector<std::string> notices;
    for (const auto& box : screen.boxes())
        if (box.caption == GetText(Notice().caption))
            notices.push_back(box.text);
    for (TDocLoggerChannel* channel : failed) {
        int named = 0;
        for (const std::string& notice : notices)
            named += notice.find(channel->GetSerialNumber()) != std::string::npos;
        EXPECT_EQ(named, 1) << channel->GetSerialNumber() << " told once; " << BoxTexts();
    }
    const std::string end = GetText(EndText());
    int endings = 0;
    for (const std::string& notice : notices)
        endings += notice.size() >= end.size() && notice.compare(notice.size() - end.size(), end.size(), end) == 0;
    EXPECT_EQ(endings, ended ? 1 : 0) << BoxTexts();
    if (ended) {
        ASSERT_FALSE(notices.empty());
        EXPECT_NE(notices.back().find(end), std::string::npos) << "the end is told last; " << BoxTexts();
    }
}

// Applies the loss and returns the channels expected to fail, in channel order, which RunCase
// later compares with the failed ones. The first channel's bus address comes from its serial's
// last digit.
std::vector<TDocLoggerChannel*> RecorderLineOutage::Lose(Loss loss) {
    const std::vector<TDocLoggerChannel*> channels = Channels();
    const std::string first = channels.front()->GetSerialNumber();
    const int firstAddress = static_cast<int>(first.back() - '0');
    switch (loss) {
    case Loss::LinePulled:
        outage.unplug();
        return channels;
    case Loss::AllRemoved:
        for (const std::string& serial : kSerials)
            CDeviceContainer::getInstance()->removeDevice(serial, false);
        return channels;
    case Loss::FirstRefuses:
        // Only the first instrument answers with exception code 4 from now on, so only its channel
        // is expected to fail.
        bus.injectFault(static_cast<std::uint8_t>(firstAddress), sim::Fault::exception(4, 0));
        return {channels.front()};
    case Loss::FirstSilent:
        // Missed samples: the channel may go on without values or reach the port's limit.
        bus.injectFault(static_cast<std::uint8_t>(firstAddress), sim::Fault::noReply(0));
        // Returns nothing because a silent instrument's channel may or may not fail; RunCase still
        // leaves the first channel out of the live ones.
        return {};
    case Loss::FirstRemoved:
        CDeviceContainer::getInstance()->removeDevice(first, false);
        return {channels.front()};
    case Loss::Nothing:
        break;
    }
    return {};
}

// Takes a copy of every channel's log lines before the save, then requires each reopened channel,
// matched by position, to have the same lines. The reopen must therefore keep the channels' order.
void RecorderLineOutage::ExpectTheReopenedLogsAsBefore() {
    std::vector<std::vector<std::string>> before;
    for (TDocLoggerChannel* channel : Channels())
        before.push_back(fileLines(channel->GetLogFilePath()));
    // The views hold pointers to the channels as they were, so they are dropped before the project
    // is saved and reopened.
    tableViews.clear();
    ASSERT_TRUE(SaveAndReopen());
    const std::vector<TDocLoggerChannel*> reopened = Channels();
    ASSERT_EQ(reopened.size(), before.size());
    for (std::size_t i = 0; i < reopened.size(); ++i) {
        SCOPED_TRACE(reopened[i]->GetLogFileName());
        const std::vector<std::string> after = fileLines(reopened[i]->GetLogFilePath());
        ASSERT_FALSE(after.empty());
        // The header is checked on its own first, so a column change gives a focused message
        // before the full comparison.
        EXPECT_EQ(after.front(), before[i].front()) << "the same columns in the same order";
        EXPECT_EQ(after, before[i]);
    }
    // A reopened project's views are filled from the channels.
    WatchTheChannels();
    // The new views start empty; a WM_DOC_UPDATE fills each one from sample 0, as a reopened
    // project's views are filled.
    for (const auto& view : tableViews)
        view->Notify(TDocNotification{WM_DOC_UPDATE, {}});
    ExpectViewsShowTheSamples();
}

// The queued screen events are processed after the stop, so boxes posted by the run's end are
// there before any check reads them.
void RecorderLineOutage::StopAndLetEventsRun() {
    StopAfterTheEnd();
    screen.processEvents();
}

// Waits for the run to end by itself, then stops it. The run must have ended exactly once, and
// every channel must have failed, be switched off for the run and keep the user's stored setting
// on.
void RecorderLineOutage::RunUntilTheEnd() {
    ASSERT_TRUE(eventually([&] { return view.ends.load() >= 1; }))
        << "the run ended by itself; " << BoxTexts();
    StopAndLetEventsRun();
    EXPECT_FALSE(Project().HasWorker());
    EXPECT_EQ(view.ends.load(), 1) << "once";
    for (TDocLoggerChannel* channel : Channels()) {
        EXPECT_TRUE(channel->HasFailed()) << channel->GetSerialNumber();
        EXPECT_FALSE(channel->GetChannelOnOff()) << channel->GetSerialNumber() << " not shown in the run";
        EXPECT_TRUE(SetChannelOnOff(*channel)) << channel->GetSerialNumber() << " keeps the user's setting";
    }
    ExpectNoSampleWithoutValue();
}

// Cases with scripts are skipped for a recorder that takes no scripts, and removal cases for one
// that passes over an unlisted instrument.
void RecorderLineOutage::RunCase(const OutageCase& outageCase) {
    if (!outageCase.scripts.empty() && !GiveScripts(outageCase.scripts))
        GTEST_SKIP() << "a recorder without set-point scripts";
    if ((outageCase.loss == Loss::AllRemoved || outageCase.loss == Loss::FirstRemoved) &&
        !UnlistedInstrumentsFail())
        GTEST_SKIP() << "a recorder that passes over an unlisted instrument";
    const std::vector<TDocLoggerChannel*> channels = Channels();
    ASSERT_FALSE(channels.empty());
    // The plan is the longest script, for example {12, 4} gives 12 and {3, 7, 0} gives 7; with no
    // scripts it is 0 and the run has no planned end.
    std::size_t plan = 0;
    for (std::size_t entries : outageCase.scripts)
        plan = std::max(plan, entries);
    WatchTheChannels();
    Start();
    // Every channel records two samples before the loss, and no box may have been shown by then.
    ASSERT_TRUE(eventually([&] { return everyChannelHas(channels, 2); }));
    EXPECT_TRUE(screen.boxes().empty());

    // The instruments listed on the line that no channel records: a pulled line switches them off too,
    // and the run's notice names them after the port.
    std::vector<std::string> others;
    // Instruments listed and switched on that no channel records; with a pulled line the expected
    // notice names them after the port.
    for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList()) {
        const bool recorded =
            std::any_of(channels.begin(), channels.end(), [&](const TDocLoggerChannel* channel) {
                return channel->GetSerialNumber() == entry.name;
            });
        if (!recorded && entry.device && entry.device->getDeviceIsOn())
            others.push_back(entry.name);
    }
    std::vector<TDocLoggerChannel*> lost;
    // The loss happens while the run is paused. The counts taken before it must be unchanged after
    // 250 ms, so the loss can only show once recording resumes.
    if (outageCase.pause) {
        Project().SetRunState(TDocRunProject::kRunPaused);
        std::vector<std::size_t> counts;
        for (TDocLoggerChannel* channel : channels)
            counts.push_back(channel->GetValueCount());
        lost = Lose(outageCase.loss);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        for (std::size_t i = 0; i < channels.size(); ++i)
            EXPECT_EQ(channels[i]->GetValueCount(), counts[i]) << "no sample while paused";
        Project().SetRunState(TDocRunProject::kRunRecording);
    } else {
        lost = Lose(outageCase.loss);
    }
    // FirstSilent returns no channel, so it never counts as every channel lost. live holds the
    // channels neither lost nor, under FirstSilent, the first one.
    const bool everyChannelLost = lost.size() == channels.size();
    std::vector<TDocLoggerChannel*> live;
    for (TDocLoggerChannel* channel : channels) {
        const bool instrumentLost = std::find(lost.begin(), lost.end(), channel) != lost.end() ||
                                    (outageCase.loss == Loss::FirstSilent && channel == channels.front());
        if (!instrumentLost)
            live.push_back(channel);
    }

    if (everyChannelLost) {
        // Nothing left to record: the run ends by itself, early, with the notice saying so.
        RunUntilTheEnd();
        ExpectFailuresToldOnce(channels, true);
        ExpectTheLineToldOnce(outageCase.loss);
        // With three channels and a pulled line, the expected notice is the port's line, then a
        // line naming the others if there are any, then severalBefore + "100001, 100002, 100003" +
        // severalAfter, a newline, the kept set-points line and the end text.
        if (outageCase.loss == Loss::AllRemoved || outageCase.loss == Loss::LinePulled) {
            // Every instrument went at once (one pulled line is one event): one notice names them all
            // and the end.
            ASSERT_EQ(Notices(), 1) << BoxTexts();
            std::string names;
            for (TDocLoggerChannel* channel : channels)
                names += (names.empty() ? "" : ", ") + channel->GetSerialNumber();
            const NoticeTexts texts = Notice();
            // A pulled line's port first: what went, then what failed with it and what ended.
            std::string line;
            if (outageCase.loss == Loss::LinePulled) {
                line = FormatIntegers(GetText(kTextLineGone), {outage.linkPath()}) + "\n";
                std::string names;
                for (const std::string& other : others)
                    names += (names.empty() ? "" : ", ") + other;
                if (!others.empty())
                    line += FormatIntegers(GetText(others.size() == 1 ? kTextOtherOff : kTextOthersOff),
                                           {names}) +
                            "\n";
            }
            // One channel takes the singular texts and several take the plural ones; names here is
            // the outer list of the channels' serials.
            const std::string told = channels.size() == 1
                                         ? GetText(texts.oneBefore) + names + GetText(texts.oneAfter)
                                         : GetText(texts.severalBefore) + names + GetText(texts.severalAfter);
            EXPECT_EQ(LastNotice(), line + told + "\n" + KeptSetpointsLine(channels) + GetText(EndText()));
        }
        // Tells the stop check whether any recorded instrument could still be reached.
        CheckStopAfterTheEnd(AnyInstrumentReachable());
        if (outageCase.loss == Loss::LinePulled) {
            // Every box of the loss, the stop's included: the notice alone. No port's box beside it, no
            // question about set-points on the gone line, nothing about set-points kept there.
            EXPECT_EQ(screen.boxes().size(), 1u) << BoxTexts();
        }
        ExpectViewsShowTheSamples();
        if (outageCase.reopen) {
            ReopenAsTheUserLeftIt();
            return;
        }
        // After a reopen the case ends. Otherwise only a pulled line or removal of every
        // instrument goes on to a second start.
        if (outageCase.loss == Loss::LinePulled || outageCase.loss == Loss::AllRemoved)
            StartAgainAfterTheOutage(outageCase);
        return;
    }

    // With scripts, each live channel must end with exactly as many samples as the longest script.
    // Without scripts, the live channels must reach six samples with the run still going.
    if (plan > 0) {
        // The plan lasts the longest script, whatever became of a channel, and ends without a word.
        ASSERT_TRUE(eventually([&] { return view.ends.load() >= 1; })) << BoxTexts();
        StopAndLetEventsRun();
        for (TDocLoggerChannel* channel : live)
            EXPECT_EQ(channel->GetValueCount(), plan) << channel->GetSerialNumber() << " sampled the plan";
    } else {
        ASSERT_TRUE(eventually([&] { return everyChannelHas(live, 6); }));
        EXPECT_EQ(view.ends.load(), 0) << "a channel still records";
        StopAndLetEventsRun();
    }
    EXPECT_FALSE(Project().HasWorker());
    EXPECT_LE(view.ends.load(), 1);
    std::vector<TDocLoggerChannel*> failed;
    for (TDocLoggerChannel* channel : channels)
        if (channel->HasFailed())
            failed.push_back(channel);
    // FirstSilent is left out because a silent instrument's channel may or may not fail. Otherwise
    // the failed channels must equal Lose's list in the same order.
    if (outageCase.loss != Loss::FirstSilent) {
        EXPECT_EQ(failed, lost);
    }
    ExpectFailuresToldOnce(failed, false);
    ExpectTheLineToldOnce(outageCase.loss);
    // One notice when any channel failed and none when none did.
    EXPECT_EQ(Notices(), failed.empty() ? 0 : 1) << BoxTexts();
    // A single failure's notice is oneBefore + serial + oneAfter, a newline, the kept set-points
    // line, then oneOff.
    if (failed.size() == 1) {
        const NoticeTexts texts = Notice();
        EXPECT_EQ(LastNotice(), GetText(texts.oneBefore) + failed.front()->GetSerialNumber() +
                                    GetText(texts.oneAfter) + "\n" + KeptSetpointsLine(failed) +
                                    GetText(texts.oneOff));
    }
    for (TDocLoggerChannel* channel : live)
        EXPECT_FALSE(channel->HasFailed()) << channel->GetSerialNumber();
    ExpectNoSampleWithoutValue();
    ExpectEveryLineFull(live);
    ExpectViewsShowTheSamples();
    if (outageCase.reopen)
        ReopenAsTheUserLeftIt();
}

// Before the reopen, each channel must keep the user's stored setting on and be shown exactly when
// it did not fail. Without a project file the checks end there; after a reopen every channel must
// be on and shown again.
void RecorderLineOutage::ReopenAsTheUserLeftIt() {
    // The user switched every channel on; a failure switched some off for the run only.
    for (TDocLoggerChannel* channel : Channels()) {
        EXPECT_TRUE(SetChannelOnOff(*channel)) << channel->GetSerialNumber() << " keeps the user's setting";
        EXPECT_EQ(channel->GetChannelOnOff(), !channel->HasFailed())
            << channel->GetSerialNumber() << " shown unless failed in the run";
    }
    if (!HasProjectFile())
        return;
    ExpectTheReopenedLogsAsBefore();
    for (TDocLoggerChannel* channel : Channels()) {
        EXPECT_TRUE(SetChannelOnOff(*channel))
            << channel->GetSerialNumber() << " reopened as the user left it";
        EXPECT_TRUE(channel->GetChannelOnOff()) << channel->GetSerialNumber() << " shown after the reopen";
    }
}

// Sets the start and stop times, starts, and checks either the refusal or a run that records.
void RecorderLineOutage::RunStartCase(const StartCase& startCase) {
    const TDateTime now = Now();
    // Minutes become days, the unit of TDateTime as the division by 24·60 shows; for example, -10
    // gives now - 0.0069444. An unset value gives 0.0.
    const auto at = [now](const std::optional<double>& minutes) {
        return minutes ? now + *minutes / (24.0 * 60.0) : 0.0;
    };
    TDocRunProject& project = Project();
    project.SetProperty(TDocRunProject::PropStartLogging, at(startCase.start));
    project.SetProperty(TDocRunProject::PropStopLogging, at(startCase.stop));
    project.SetProperty(TDocRunProject::PropNeverEnding, startCase.neverEnding);
    // The run state is read before Start so a refused start can be shown to have left it
    // unchanged.
    const std::int32_t before = project.GetRunStateValue();
    const std::vector<TDocLoggerChannel*> channels = Channels();
    Start();
    if (startCase.refusal != StartRefusal::None) {
        // Nothing goes over the line: no set-point written, nothing read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // After 300 ms, a refused start must have sent no request, taken no sample and left no
        // worker. Exactly one box with an Ok button must show the refusal's text and caption.
        EXPECT_TRUE(bus.requestLog().empty())
            << bus.requestLog().size() << " requests, " << SetpointWrites().size() << " set-points written";
        for (TDocLoggerChannel* channel : channels)
            EXPECT_EQ(channel->GetValueCount(), 0u) << channel->GetSerialNumber();
        EXPECT_FALSE(project.HasWorker());
        EXPECT_EQ(project.GetRunStateValue(), before) << "nothing started";
        // The recorder says why, in its words.
        const auto [text, caption] = RefusalText(startCase.refusal);
        ASSERT_EQ(screen.boxes().size(), 1u) << BoxTexts();
        EXPECT_EQ(screen.boxes()[0].text, GetText(text));
        EXPECT_EQ(screen.boxes()[0].caption, caption);
        EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
        return;
    }
    // A start that is not refused must record two samples per channel with no box and no end, and
    // is then stopped.
    ASSERT_TRUE(eventually([&] { return everyChannelHas(channels, 2); })) << BoxTexts();
    EXPECT_TRUE(screen.boxes().empty()) << BoxTexts();
    EXPECT_EQ(view.ends.load(), 0) << "the run goes on";
    StopAndLetEventsRun();
    EXPECT_FALSE(project.HasWorker());
}

// Plugs the line back in when the case asks for it and searches when the case asks for it. Whether
// any instrument is listed is read after the search, because the search decides it.
void RecorderLineOutage::StartAgainAfterTheOutage(const OutageCase& outageCase) {
    const std::vector<TDocLoggerChannel*> channels = Channels();
    if (outageCase.lineBack && !outage.pluggedIn()) {
        ASSERT_TRUE(outage.plugIn()) << bus.lastError();
    }
    if (outageCase.searched)
        Search();
    const bool listed = AnyInstrumentListed();
    // The log, the notices, the boxes and the end count are reset so the second start is judged on
    // its own.
    bus.clearRequestLog();
    // The user has read the notices.
    screen.closeNotices();
    screen.clear();
    view.ends = 0;

    WatchTheChannels();
    // The lost line switched its instruments off; only a search (or the grid's switch-on) gives them back.
    bool everyInstrumentOff = listed;
    for (TDocLoggerChannel* channel : channels) {
        const std::shared_ptr<CDeviceNew> device =
            CDeviceContainer::getInstance()->getDeviceByName(channel->GetSerialNumber());
        if (device && device->getDeviceIsOn())
            everyInstrumentOff = false;
    }
    // Counts before the start, so a refused start can be shown to keep the failed run's samples.
    std::vector<std::size_t> counts;
    for (TDocLoggerChannel* channel : channels)
        counts.push_back(channel->GetValueCount());
    Start();
    if (everyInstrumentOff && StartRefusesInstrumentsOff()) {
        // Refused at the click, in the recorder's words, naming them: no run, nothing over the line.
        EXPECT_TRUE(bus.requestLog().empty()) << bus.requestLog().size() << " requests";
        EXPECT_FALSE(Project().HasWorker());
        ASSERT_EQ(screen.boxes().size(), 1u) << BoxTexts();
        // The refusal box must begin with the first 20 characters of the text kTextInstrumentsOff
        // and name every channel's serial.
        EXPECT_EQ(screen.boxes()[0].text.rfind(GetText(kTextInstrumentsOff).substr(0, 20), 0), 0u)
            << BoxTexts();
        for (std::size_t i = 0; i < channels.size(); ++i) {
            EXPECT_NE(screen.boxes()[0].text.find(channels[i]->GetSerialNumber()), std::string::npos)
                << BoxTexts();
            EXPECT_EQ(channels[i]->GetValueCount(), counts[i]) << "the samples of the run that failed stay";
        }
        return;
    }
    // With the line plugged and searched, every channel must reach three samples, not fail, be
    // shown again and log full lines with no notice.
    if (outage.pluggedIn() && outageCase.searched) {
        // Every channel is armed again and records from its first sample.
        ASSERT_TRUE(eventually([&] { return everyChannelHas(channels, 3); }));
        StopAndLetEventsRun();
        CheckRecordingAgain();
        for (TDocLoggerChannel* channel : channels) {
            EXPECT_FALSE(channel->HasFailed()) << channel->GetSerialNumber();
            EXPECT_TRUE(channel->GetChannelOnOff()) << "switched on again, as before its failure";
        }
        ExpectNoSampleWithoutValue();
        ExpectEveryLineFull(channels);
        ExpectViewsShowTheSamples();
        EXPECT_EQ(Notices(), 0);
        return;
    }
    // Nothing to record: a listed instrument is armed and fails again at once, one that is not listed
    // stays off; either way the run ends with its one notice and no sample.
    RunUntilTheEnd();
    // Failures are told per channel only when instruments are listed; with none listed, one notice
    // alone must tell the end. Either way every channel must end with no sample.
    ExpectFailuresToldOnce(listed ? channels : std::vector<TDocLoggerChannel*>{}, true);
    if (!listed) {
        EXPECT_EQ(Notices(), 1) << BoxTexts();
    }
    CheckStopAfterTheEnd(AnyInstrumentReachable());
    for (TDocLoggerChannel* channel : channels)
        EXPECT_EQ(channel->GetValueCount(), 0u);
}

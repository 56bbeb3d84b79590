/*
 * Runs the container's recording cycle on a project reached mostly through named properties.
 * Start, Pause and Stop move "RunState" among 1, 3 and 2 and broadcast document messages, and
 * ShowRunState turns the state into button enablement. Tick is the periodic refresh: it gathers
 * each channel's newest sample, RaiseAlarms sets every action column's Alarm from them,
 * RefreshLamps mirrors the columns into lamps_ and sounds each newly raised alarm once, and then
 * the time text and progress are computed. RefreshLamps only updates lamps that exist, so FitLamps
 * must run when the column count changes. Layout, the rebuild flag and the zoom step are small
 * helpers with their own state.
 */
#include "logger/CLoggerContainerLogic.h"

#include "devices/CDeviceNew.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/TextConversions.h"
#include "logger/CChannelChartModel.h"
#include "logger/TDataLogValue.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocLoggerChannel.h"
#include "platform/Folders.h"
#include "shell/CSetpointEntry.h"
#include "shell/InstrumentOff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The values kept in the project's "RunState" property; ButtonsFor maps each to a button set.
constexpr std::int32_t kRunNotReady = -1;
constexpr std::int32_t kRunRecording = 1;
constexpr std::int32_t kRunStopped = 2;
constexpr std::int32_t kRunPaused = 3;
// "These instruments are switched off: %s. Switch them on ... before the recording starts."
constexpr int kTextInstrumentsOff = 2252;
constexpr int kCaptionError = 91;

// The fallback is returned when there is no document, no property of that name, a read that does
// not answer with the asked number, or a value that is not a 32-bit integer.
std::int32_t IntProperty(const TDocument* document, const char* name, std::int32_t fallback) {
    if (!document)
        return fallback;
    const int number = document->FindProperty(name);
    TPropertyValue value;
    if (number < 0 || document->GetProperty(number, value) != number)
        return fallback;
    const auto* integer = std::get_if<std::int32_t>(&value);
    return integer ? *integer : fallback;
}

// The channel's newest sample, copied alone.
bool LatestSample(const TDocLoggerChannel& channel, TDataLogValue& sample) {
    const std::size_t count = channel.GetValueCount();
    if (count == 0)
        return false;
    // An empty answer is treated like an empty series, so the caller skips the channel.
    const TDataLogValues last = channel.GetValuesAfter(count - 1);
    if (last.empty())
        return false;
    sample = last.back();
    return true;
}

} // namespace

CLoggerContainerLogic::CLoggerContainerLogic(IAlarmSound* sound) : sound_(sound) {}

std::int32_t CLoggerContainerLogic::GetRunState() const {
    return IntProperty(project_, "RunState", kRunStopped);
}

void CLoggerContainerLogic::SetRunState(std::int32_t state) {
    if (project_)
        project_->SetPropertyByName("RunState", state);
}

TDocChannelProject* CLoggerContainerLogic::ChannelProject() const {
    return dynamic_cast<TDocChannelProject*>(project_);
}

void CLoggerContainerLogic::QueueDeviceWrite(const std::string& serial, const std::string& value,
                                             int orderId) {
    // Projects that do not take set-points drop the write without any notice.
    if (auto* handOver = dynamic_cast<ISetpointHandOver*>(project_))
        handOver->QueueDeviceWrite(serial, value, orderId);
}

// ---------------------------------------------------------------- run control

void CLoggerContainerLogic::Start() {
    // The instrument check runs before the BeforeStart hook, so the hook never runs while a box
    // names switched-off instruments.
    if (!project_)
        return;
    if (RefusedForInstrumentsOff())
        return;
    if (BeforeStart && !BeforeStart())
        return;
    project_->UpdateAllViews(WM_DOC_START, false, nullptr);
    // RunState turns to 1 only after the flags and samples are cleared and the headers written, so
    // readers of the state never see a recording on the old run's data.
    PrepareStart();
    SetRunState(kRunRecording);
}

bool CLoggerContainerLogic::RefusedForInstrumentsOff() const {
    // A run asks its instruments from its first pass on: one the user switched off is named, and the
    // user switches it on first, as for every other request.
    std::string off;
    // The serials are joined into one list, e.g. "A1, B2", so the user gets a single box.
    for (const TDocLoggerChannel* channel : Channels()) {
        // Every channel samples, also one the views hide or one a failure switched off in a run
        // before (the new run re-arms it).
        if (channel && InstrumentIsOff(channel->ListedDevice().get()))
            off += (off.empty() ? "" : ", ") + channel->GetSerialNumber();
    }
    if (off.empty())
        return false;
    Screen().messageBox(FormatIntegers(GetText(kTextInstrumentsOff), {off}), GetText(kCaptionError), MsgButtons::Ok,
                        MsgIcon::Error);
    return true;
}

void CLoggerContainerLogic::PrepareStart() {
    TDocChannelProject* project = ChannelProject();
    if (!project)
        return;
    // The columns are copied, cleared and written back in one call, so no alarm, mute or sounded
    // latch carries over into the new run.
    TSigMajorActions columns = project->GetMajorActions();
    for (TSigMajorAction& column : columns) {
        column.Sounded = false;
        column.Muted = false;
        column.Alarm = false;
    }
    project->SetMajorActions(std::move(columns));
    project->ClearAllValues();
    project->WriteAllLogHeaders();
}

bool CLoggerContainerLogic::Pause() {
    if (!project_)
        return false;
    // State 1 goes to 3 and returns true. State 3 goes to 1 and returns false unless an instrument
    // is off. Any other state, 2 or -1 included, also falls through to 1 and returns false.
    if (GetRunState() == kRunRecording) {
        SetRunState(kRunPaused);
        ShowRunState();
        return true;
    }
    // A pause gives the instruments back: one switched off meanwhile is not asked again, the run stays
    // paused until the user switched it on.
    if (GetRunState() == kRunPaused && RefusedForInstrumentsOff())
        return true;
    SetRunState(kRunRecording);
    return false;
}

void CLoggerContainerLogic::Stop() {
    if (!project_)
        return;
    // WM_DOC_STOP goes out while the old state still stands. The tick that follows the switch to 2
    // lets the views redraw as stopped, and the file menu is unlocked last.
    project_->UpdateAllViews(WM_DOC_STOP, false, nullptr);
    SetRunState(kRunStopped);
    project_->UpdateAllViews(WM_DOC_TICK, false, nullptr);
    project_->UpdateAllViews(WM_DOC_UNLOCK_FILE_MENU, false, nullptr);
}

CLoggerContainerLogic::Buttons CLoggerContainerLogic::ButtonsFor(std::int32_t runState, Buttons current) {
    // The fields are start, pause, stop and lampPanels. For example, recording enables only Pause
    // and Stop, while stopped enables Start and the lamp panels.
    switch (runState) {
    case kRunNotReady:
        return {false, false, false, false};
    case kRunRecording:
        return {false, true, true, false};
    case kRunStopped:
        return {true, false, false, true};
    case kRunPaused:
        return {false, true, false, false};
    default:
        current.lampPanels = false;
        return current;
    }
}

const CLoggerContainerLogic::Buttons& CLoggerContainerLogic::ShowRunState() {
    buttons_ = ButtonsFor(GetRunState(), buttons_);
    // A project whose last signal or channel went has nothing to record.
    if (buttons_.start && !AnyChannelHasSignals())
        buttons_.start = false;
    return buttons_;
}

// ---------------------------------------------------------------- tick

void CLoggerContainerLogic::Tick() {
    const std::vector<TDocLoggerChannel*> channels = Channels();
    std::vector<TDataLogValue> latest;
    latest.reserve(channels.size());
    // Only the channel at index 0 supplies the time. If that channel is null or empty, Now() is
    // used, even though the other channels' samples still feed the alarms.
    bool haveFirst = false;
    TDateTime time = 0.0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        TDataLogValue sample;
        if (!channels[i] || !LatestSample(*channels[i], sample))
            continue;
        if (i == 0) {
            haveFirst = true;
            time = sample.GetX();
        }
        latest.push_back(std::move(sample));
    }
    // Alarms are raised before the lamps are refreshed, so the lamps and the sound follow this
    // tick's samples and not the previous one's.
    RaiseAlarms(latest);
    RefreshLamps();
    ShowRunState();

    if (!haveFirst)
        time = Now();
    timeText_ = FormatTime(time);
    // Without a project, start and stop are both 0, so the span is not positive and the progress
    // is 0.
    const TDateTime start = project_ ? project_->GetPropertyDouble("TimeStart") : 0.0;
    const TDateTime stop = project_ ? project_->GetPropertyDouble("TimeStop") : 0.0;
    progress_ = ProgressPosition(time, start, stop);
}

void CLoggerContainerLogic::RaiseAlarms(const std::vector<TDataLogValue>& latest) {
    TDocChannelProject* project = ChannelProject();
    if (!project)
        return;
    const TSigMajorActions columns = project->GetMajorActions();
    for (std::size_t k = 0; k < columns.size(); ++k) {
        // Column k is read under action number k + 1, so the first column uses ActionKey(1).
        const std::string key = CChannelChartModel::ActionKey(k + 1);
        bool alarm = false;
        for (const TDataLogValue& sample : latest) {
            std::string text;
            // Only the exact text "1" raises an alarm. Any other value, or a missing key, leaves
            // that sample quiet.
            if (sample.FindValue(key, text) && text == "1") {
                alarm = true;
                break;
            }
        }
        // Only columns whose alarm changed are written back.
        if (alarm != columns[k].Alarm) {
            TSigMajorAction column = columns[k];
            column.Alarm = alarm;
            project->SetMajorAction(k, column);
        }
    }
}

void CLoggerContainerLogic::RefreshLamps() {
    TDocChannelProject* project = ChannelProject();
    if (!project)
        return;
    const TSigMajorActions columns = project->GetMajorActions();
    // Columns beyond lamps_ (FitLamps not yet run) are neither shown nor latched.
    for (std::size_t k = 0; k < columns.size() && k < lamps_.size(); ++k) {
        TSigMajorAction column = columns[k];
        lamps_[k].flat = column.Muted;
        lamps_[k].state = column.Alarm ? 1 : 0;
        const bool wasSounded = column.Sounded;
        // Sounded latches one play for each rise of an unmuted alarm. It is cleared when the alarm
        // drops or the column is muted, so the next rise sounds again.
        if (column.Muted || !column.Alarm) {
            column.Sounded = false;
        } else if (!column.Sounded) {
            // The latch is set even without a sound object, so attaching one later does not replay
            // an alarm that is already standing.
            if (sound_)
                sound_->PlayAsync((platform::workingFolder() / kAlarmSound).string());
            column.Sounded = true;
        }
        // The column is written back only when the latch changed, so a standing alarm does not
        // trigger a write on every tick.
        if (column.Sounded != wasSounded)
            project->SetMajorAction(k, column);
    }
}

int CLoggerContainerLogic::ProgressPosition(TDateTime time, TDateTime start, TDateTime stop) {
    const double span = stop - start;
    // The negated test also catches a NaN span, which compares false.
    if (!(span > 0.0))
        return 0;
    // A tiny span or a time far off would leave the integer range: converting that is undefined.
    const double position = (time - start) * (kProgressMaximum / span);
    // This also catches a negative position and NaN. For example, start 0, stop 2 and time 1 give
    // 32767.5, which becomes 32767; time 3 gives 98302.5, which is clamped to 65535.
    if (!(position > 0.0))
        return 0;
    if (position >= kProgressMaximum)
        return kProgressMaximum;
    return static_cast<int>(std::trunc(position));
}

std::string CLoggerContainerLogic::FormatTime(TDateTime time) {
    // Only the time of day is shown, and the date part is dropped.
    const TDateTimeParts parts = DecodeDateTime(time);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    return text;
}

// ---------------------------------------------------------------- lamps

void CLoggerContainerLogic::FitLamps() {
    // A missing or negative column count gives zero lamps.
    const std::int32_t columns = std::max(IntProperty(project_, "SigActionColumn", 0), 0);
    const TDocChannelProject* project = ChannelProject();
    const TSigMajorActions flags = project ? project->GetMajorActions() : TSigMajorActions{};
    while (static_cast<std::int32_t>(lamps_.size()) > columns) {
        lamps_.pop_back();
        // The width counts columns - 1 lamps because the last column is the spare one. Growing
        // ends with the same value, e.g. 3 columns give 24, and an unchanged count leaves the
        // width as it was.
        lampPanelWidth_ = std::max(columns - 1, 0) * kLampWidth;
    }
    while (static_cast<std::int32_t>(lamps_.size()) < columns) {
        const std::size_t n = lamps_.size();
        Lamp lamp;
        // As the columns were read; the next tick gives every lamp its look.
        lamp.flat = n < flags.size() ? !flags[n].Muted : true;
        lamp.state = n < flags.size() && flags[n].Alarm ? 1 : 0;
        lamps_.push_back(lamp);
        lampPanelWidth_ = static_cast<int>(n) * kLampWidth;
    }
}

// ---------------------------------------------------------------- views

bool CLoggerContainerLogic::NeedsRebuild(std::size_t viewCount) const {
    if (!project_)
        return false;
    // A missing "ChannelCount" is compared as 0.
    return static_cast<std::int32_t>(viewCount) != IntProperty(project_, "ChannelCount", 0);
}

void CLoggerContainerLogic::AfterViewsUpdated() {
    const std::int32_t state = GetRunState();
    // The state is left alone while a run is recording or paused. Otherwise the first channel with
    // a signal moves it to 2, e.g. from -1. If no channel has a signal, the state stays as it was.
    if (!project_ || state == kRunRecording || state == kRunPaused)
        return;
    for (TDocLoggerChannel* channel : Channels())
        if (channel && HasSignals(*channel)) {
            if (state != kRunStopped)
                SetRunState(kRunStopped);
            return;
        }
}

bool CLoggerContainerLogic::AnyChannelHasSignals() const {
    for (TDocLoggerChannel* channel : Channels())
        if (channel && HasSignals(*channel))
            return true;
    return false;
}

bool CLoggerContainerLogic::HasSignals(const TDocLoggerChannel& channel) const {
    return channel.GetSignalCount() > 0;
}

std::vector<TDocLoggerChannel*> CLoggerContainerLogic::Channels() const {
    // A project that is not a channel project yields no channels, so the tick, the alarms and the
    // start check see nothing unless a subclass overrides this.
    if (const TDocChannelProject* project = ChannelProject())
        return project->GetChannels();
    return {};
}

std::vector<CLoggerContainerLogic::ViewPlace>
CLoggerContainerLogic::Layout(const std::vector<bool>& switchedOn, int panelHeight, int minimumHeight) {
    std::vector<ViewPlace> places(switchedOn.size());
    int visible = 0;
    for (bool on : switchedOn)
        visible += on ? 1 : 0;
    if (visible == 0)
        return places;
    // For example, a panel of 400 with 3 visible views and a minimum of 111 gives a height of 133
    // and tops 0, 133 and 266. With a minimum of 150, each view is 150 high and the stack of 450
    // scrolls.
    const int height = std::max(panelHeight / visible, minimumHeight);
    int k = 0;
    for (std::size_t j = 0; j < switchedOn.size(); ++j) {
        if (!switchedOn[j])
            continue;
        ViewPlace& place = places[j];
        place.shown = true;
        place.top = k * height;
        place.height = height;
        // The index j runs over all channels. With three views all switched on, views 0 and 1 get
        // the reduced axis and view 2 keeps its full labels.
        place.reducedAxis = static_cast<int>(j) < visible - 1;
        ++k;
    }
    return places;
}

double CLoggerContainerLogic::AxisIncrement(double maxXAxis) {
    // NaN and infinity also give 0. For example, a span of 60 gives ticks every 12.
    return maxXAxis > 0.0 && std::isfinite(maxXAxis) ? maxXAxis * 0.2 : 0.0;
}

double CLoggerContainerLogic::MaxXAxis() const {
    return project_ ? project_->GetPropertyDouble("MaxXAxis") : 0.0;
}

bool CLoggerContainerLogic::RequestRebuild() {
    // Requests arriving before TakeRebuild are merged, so only one rebuild is posted.
    if (rebuildPending_)
        return false;
    rebuildPending_ = true;
    return true;
}

bool CLoggerContainerLogic::TakeRebuild() {
    const bool pending = rebuildPending_;
    rebuildPending_ = false;
    return pending;
}

CLoggerContainerLogic::ZoomStep CLoggerContainerLogic::PressZoom(bool windowVisible) {
    ZoomStep step;
    // The first press creates and shows the window. A later press shows it only when it is hidden;
    // otherwise show stays false and the inactive picture with hint 978 is returned.
    step.create = !zoomCreated_;
    zoomCreated_ = true;
    step.show = step.create || !windowVisible;
    if (step.show) {
        step.picture = "buttonZoom_1103.bmp";
        step.hint = 977;
    }
    return step;
}

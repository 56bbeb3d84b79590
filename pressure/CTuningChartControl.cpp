/*
 * Drives the tuning chart's recording through the project document. The run state is kept in the
 * document's RunState property, and Start, Pause and Stop move it and notify the views. The
 * readings come from the latest sample of channel 0. Each operation that needs the recorder casts
 * the document again on every call and does nothing when it is not a TDocDataPresureLogger.
 */
#include "pressure/CTuningChartControl.h"

#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/TextConversions.h"
#include "shell/CPollScheduler.h"
#include "pressure/TDocDataPresureLogger.h"

#include <cstdio>

namespace {

std::string clockText(TDateTime time) {
    const TDateTimeParts parts = DecodeDateTime(time);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    return text;
}

} // namespace

CTuningChartControl::CTuningChartControl(TDocument* project, bool stopProject) : project_(project) {
    if (stopProject)
        SetRunState(TDocChannelProject::kRunStopped);
}

TDocDataPresureLogger* CTuningChartControl::Recorder() const {
    return dynamic_cast<TDocDataPresureLogger*>(project_);
}

int CTuningChartControl::RunState() const {
    if (!project_)
        return TDocChannelProject::kRunNotReady;
    // The default is set before the read and checked after it, so a missing property and a value
    // that is not a 32-bit integer both come out as kRunNotReady.
    TPropertyValue value = std::int32_t{TDocChannelProject::kRunNotReady};
    project_->GetProperty(project_->FindProperty("RunState"), value);
    const auto* state = std::get_if<std::int32_t>(&value);
    return state ? *state : TDocChannelProject::kRunNotReady;
}

void CTuningChartControl::SetRunState(int state) {
    if (project_)
        project_->SetProperty(project_->FindProperty("RunState"), TPropertyValue{std::int32_t{state}});
}

std::optional<CTuningChartControl::TButtons> CTuningChartControl::ButtonsFor(int runState) {
    // The flags are start, pause and stop: paused keeps only pause enabled, which resumes, and
    // stopped enables only start.
    switch (runState) {
    case TDocChannelProject::kRunNotReady:
        return TButtons{false, false, false};
    case TDocChannelProject::kRunRecording:
        return TButtons{false, true, true};
    case TDocChannelProject::kRunStopped:
        return TButtons{true, false, false};
    case TDocChannelProject::kRunPaused:
        return TButtons{false, true, false};
    default:
        return std::nullopt;
    }
}

void CTuningChartControl::Start() {
    // The time rule of every recorder: a recording whose end has passed does not start.
    if (const TDocDataPresureLogger* recorder = Recorder(); recorder && !recorder->MayStartAt(Now()))
        return;
    if (project_)
        project_->UpdateAllViews(WM_DOC_START, true, nullptr);
    // A project that is no recorder still gets the views told and RunState set; only the channel
    // clearing and the log headers are skipped.
    if (TDocDataPresureLogger* recorder = Recorder()) {
        recorder->ClearAllChannels();
        recorder->WriteLogHeaders();
    }
    SetRunState(TDocChannelProject::kRunRecording);
}

bool CTuningChartControl::Pause() {
    if (RunState() == TDocChannelProject::kRunRecording) {
        SetRunState(TDocChannelProject::kRunPaused);
        return false;
    }
    // Any state but recording, including stopped and not ready, is set to recording and reports
    // true.
    SetRunState(TDocChannelProject::kRunRecording);
    return true;
}

void CTuningChartControl::Stop() {
    if (!project_)
        return;
    SetRunState(TDocChannelProject::kRunStopped);
    project_->UpdateAllViews(WM_DOC_TICK, true, nullptr);
    project_->UpdateAllViews(WM_DOC_UNLOCK_FILE_MENU, true, nullptr);
}

namespace {
// A flow reading as the grid's flow column and the pressure page show it: a reading near zero in
// exponent notation would not fit the field.
std::string ShownFlow(const TDocLoggerChannel& channel, const std::string& text) {
    // Text that does not parse as a float passes through unchanged. Otherwise a channel with a
    // listed device formats it as the poll grid does, and one without uses "0.0##", so 0.00012
    // shows as 0.0.
    if (!IsFloat(text))
        return text;
    const double value = TextToDoubleSilent(text);
    if (const std::shared_ptr<CDeviceNew> device = channel.ListedDevice())
        return CPollScheduler::FlowCellText(*device, value);
    return FormatDecimal("0.0##", value);
}
} // namespace

CTuningChartControl::TReadings CTuningChartControl::Readings(bool withPressure) const {
    TReadings readings;
    TDateTime time = Now();
    const TDocDataPresureLogger* recorder = Recorder();
    if (const TDocLoggerChannel* channel = recorder ? recorder->GetChannel(0) : nullptr) {
        const std::size_t count = channel->GetValueCount();
        // Asking for the values after index count - 1 fetches only the last one; an empty channel
        // leaves every optional unset and the time at now. A present sample lacking a key sets
        // that field to an empty string, which clears it rather than keeping its text.
        const TDataLogValues last = count > 0 ? channel->GetValuesAfter(count - 1) : TDataLogValues{};
        if (!last.empty()) {
            const TDataLogValue& sample = last.back();
            std::string text;
            readings.flow = sample.FindValue("FlowIst", text) ? ShownFlow(*channel, text) : std::string();
            readings.valve = sample.FindValue("VentilAuslastung", text) ? text : std::string();
            if (withPressure)
                readings.pressure = sample.FindValue("Pressure", text) ? text : std::string();
            time = sample.GetX();
        }
    }
    readings.time = clockText(time);
    return readings;
}

double CTuningChartControl::MaxXAxis() const {
    return project_ ? project_->GetPropertyDouble("MaxXAxis") : 0.0;
}

void CTuningChartControl::SetFlowSetpoint(float flow) {
    if (TDocDataPresureLogger* recorder = Recorder()) {
        recorder->SetFlowSetpoint(flow);
        // A flow set-point replaces any pressure set-point, which is reset to kNoPressureSetpoint
        // in the same call.
        recorder->SetPressureSetpoint(TDocDataLoggerPressure::kNoPressureSetpoint);
    }
}

void CTuningChartControl::SetPressureSetpoint(float pressure) {
    if (TDocDataPresureLogger* recorder = Recorder())
        recorder->SetPressureSetpoint(pressure);
}

void CTuningChartControl::QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) {
    if (TDocDataPresureLogger* recorder = Recorder())
        recorder->SetPendingWrite(serial, value, orderId);
}

void CTuningChartControl::SetThreadState(int state) {
    if (TDocDataPresureLogger* recorder = Recorder())
        recorder->SetThreadState(state);
}

int CTuningChartControl::GetThreadState() const {
    const TDocDataPresureLogger* recorder = Recorder();
    // Without a recorder the worker reads as kThreadStop.
    return recorder ? recorder->GetThreadState() : TDocDataPresureLogger::kThreadStop;
}

bool CTuningChartControl::IsRecording() const {
    return RunState() == TDocChannelProject::kRunRecording;
}

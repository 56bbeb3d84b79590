/*
 * Runs the pressure-logger project that records during PID tuning. ApplyRunState claims the
 * instruments and starts a TRunPressureEngine worker. Each pass, the worker copies the handed
 * set-points, performs any pending write and calls SampleAllChannels. SampleAllChannels clears a
 * set-point once a channel took it and the project still holds the same value. The user-interface
 * thread hands over set-points and the thread-state word under separate mutexes. Commit writes the
 * project file, and QuerySave wraps Commit for unnamed projects.
 */
#include "pressure/TDocDataPresureLogger.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "pressure/TRunPressureEngine.h"
#include "shell/CatchPattern.h"

#include <array>
#include <charconv>
#include <exception>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

// The general form with six significant digits and ".", whatever the user's separator.
std::string generalNumber(double value) {
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
    // Used for the settings section of the project file, so the numbers there do not depend on the
    // user's decimal separator.
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// Text ids for the warning shown when an unnamed project gets no file name, and for its caption.
constexpr int kTextNoFileName = 154;
constexpr int kTextSaveCaption = 103;

} // namespace

TDocDataPresureLogger::TDocDataPresureLogger(TDocument* parent)
    : TDocChannelProject(parent, EInstrumentHolder::PressureLogger) {
    TDocument::SetProperty(PropFileExt, std::string("bprj"));
    TDocument::SetProperty(PropDefaultFileExt, std::string("bprj"));
    TDocument::SetProperty(PropDescription, std::string("Datalogger Presuure Project"));
    // Apart from the data logger's "CH" logs in the working folder: tuning must not destroy them.
    SetLogFolder(kLogFolder);
}

TDocDataPresureLogger::~TDocDataPresureLogger() {
    try {
        // The worker samples through this object: it must be gone before any part of it is.
        StopWorker();
    } catch (...) {
        platform::trace("TDocDataPresureLogger: the recording could not be stopped cleanly");
    }
    // The claim is released whether or not stopping the worker threw.
    ReleaseInstruments();
}

// ---------------------------------------------------------------- document

bool TDocDataPresureLogger::Open(const std::string&) {
    // A recording still running would go on sampling channels that are about to go.
    if (HasWorker())
        SetRunState(kRunStopped);
    StoreRunState(kRunNotReady);
    // The path is never read: the project only resets to defaults and drops its channels.
    SetNewProjectDefaults();
    RemoveAllChannels();
    return true;
}

void TDocDataPresureLogger::Commit() {
    if (!IsModified())
        return;
    // Views push their pending edits into the project first, so the file written below includes
    // them.
    UpdateAllViews(WM_DOC_APPLY_EDITS, true, nullptr);
    std::string file = GetPropertyText("File");
    if (file.empty()) {
        // An unnamed project asks its views for a Save As. If the dialog is cancelled or the
        // default name is kept, the user gets a warning and no file is written.
        UpdateAllViews(WM_DOC_SAVE_AS, false, this);
        file = GetPropertyText("File");
        if (file.empty() || GetPropertyText("FileName") == GetDefaultDocumentName()) {
            Screen().messageBox(GetText(kTextNoFileName), GetText(kTextSaveCaption), MsgButtons::Ok,
                                MsgIcon::Warning);
            UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
            return;
        }
    }
    // The whole content is built in memory before the file is opened, so an exception from
    // WriteData leaves the file on disk untouched.
    std::ostringstream content;
    WriteData(content);
    // The file is 8-bit text with LF line ends, written whole or not at all.
    platform::ReplacementFile out{std::filesystem::path(file)};
    // The && chain stops at the first failing step; for example, a file that did not open is never
    // written or committed.
    const bool written = out.isOpen() && out.write(platform::utf8ToCp1252(content.str())) && out.commit();
    if (!written) {
        UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
        // SetModified(false) is skipped, so the project stays modified, and the views refresh the
        // name before the throw.
        throw CExceptions("TDocDataPresureLogger::Commit: " + file + GetText(481), ClassNameOf(*this),
                          SourceFileName(__FILE__), __LINE__, 0);
    }
    SetModified(false);
    UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
}

bool TDocDataPresureLogger::QuerySave(bool ask) {
    if (!IsModified())
        return true;
    // The file dialog of a project without a name runs an event loop as the question does.
    const CQuestionScope question(*this);
    try {
        // An unnamed project goes straight to Commit, whose Save As takes the place of the
        // question. The answer is whether the file actually got written.
        if (GetPropertyText("FileName") == GetDefaultDocumentName()) {
            Commit();
            return !IsModified();
        }
        // Even when the base class answers yes, a save that left the project modified counts as
        // refused.
        return TDocument::QuerySave(ask) && !IsModified();
    } catch (...) {
        // Any exception is shown to the user and counts as not saved, so the caller keeps the
        // project open.
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        return false;
    }
}

// ---------------------------------------------------------------- project file

void TDocDataPresureLogger::WriteData(std::ostream& out) {
    WriteSettingsSection(out, generalNumber, GetSigActionColumn());
    WriteChannelSection(out);
    WriteDataSection(out);
}

// ---------------------------------------------------------------- channels

TDocLoggerChannel* TDocDataPresureLogger::CreateChannel(const std::string& serialNumber) {
    std::error_code error;
    // A failure to create the log folder is only traced; the channel is still created.
    std::filesystem::create_directories(LogFolder(), error);
    if (error)
        platform::trace("TDocDataPresureLogger: no log folder " + LogFolder().string() + ": " +
                        error.message());
    return new TDocDataLoggerPressure(this, serialNumber);
}

TDocDataLoggerPressure* TDocDataPresureLogger::AddChannel(const std::string& serialNumber) {
    // The cast gives nullptr when the base returns no channel or a channel of another type.
    return dynamic_cast<TDocDataLoggerPressure*>(TDocChannelProject::AddChannel(serialNumber));
}

TDocDataLoggerPressure* TDocDataPresureLogger::GetChannel(std::int32_t position) const {
    return dynamic_cast<TDocDataLoggerPressure*>(TDocChannelProject::GetChannel(position));
}

TDocDataLoggerPressure* TDocDataPresureLogger::GetChannelBySerial(const std::string& serialNumber) const {
    return dynamic_cast<TDocDataLoggerPressure*>(TDocChannelProject::GetChannelBySerial(serialNumber));
}

// ---------------------------------------------------------------- run control

void TDocDataPresureLogger::ApplyRunState(std::int32_t, std::int32_t next) {
    switch (next) {
    case kRunRecording:
        // The claim comes first and the state second. A worker is started only if none exists, so
        // a worker kept through a pause just resumes.
        ClaimInstruments();
        StoreRunState(next);
        if (!HasWorker())
            StartWorker(std::make_unique<TRunPressureEngine>(*this, Timing()), kStartPauseMs);
        // The word is set after the worker exists, and it overrides any pause or hold that came
        // before.
        SetThreadState(kThreadRun);
        break;
    case kRunStopped:
        // The state is stored first, then the worker is joined, then the claim is released. This
        // way no sample reaches an instrument that is no longer claimed.
        StoreRunState(next);
        StopWorker();
        ReleaseInstruments();
        break;
    case kRunPaused:
        // The worker keeps running: both RunState 3 and word 3 make it idle.
        StoreRunState(next);
        SetThreadState(kThreadPause);
        break;
    default:
        // Any other state is only stored; the worker and the claim are left as they are.
        StoreRunState(next);
        break;
    }
}

// ---------------------------------------------------------------- hand-over

void TDocDataPresureLogger::SetFlowSetpoint(float flow) {
    std::lock_guard lock(valuesMutex_);
    flowSetpoint_ = flow;
}

void TDocDataPresureLogger::SetPressureSetpoint(float pressure) {
    std::lock_guard lock(valuesMutex_);
    pressureSetpoint_ = pressure;
}

float TDocDataPresureLogger::GetFlowSetpoint() const {
    std::lock_guard lock(valuesMutex_);
    return flowSetpoint_;
}

float TDocDataPresureLogger::GetPressureSetpoint() const {
    std::lock_guard lock(valuesMutex_);
    return pressureSetpoint_;
}

std::pair<float, float> TDocDataPresureLogger::GetSetpoints() const {
    std::lock_guard lock(valuesMutex_);
    return {flowSetpoint_, pressureSetpoint_};
}

void TDocDataPresureLogger::SetThreadState(int state) {
    // The lock orders this write with TakeThreadState's read-then-answer, so a view's write cannot
    // be overwritten by a -1 between that read and that answer.
    std::lock_guard lock(threadStateMutex_);
    threadState_ = state;
}

int TDocDataPresureLogger::TakeThreadState() {
    std::lock_guard lock(threadStateMutex_);
    const int state = threadState_.load();
    // Answered only while the request still stands: a hold the view ended meanwhile stays ended.
    if (state == kThreadHoldRequest)
        threadState_ = kThreadHeld;
    return state;
}

void TDocDataPresureLogger::SetPendingWrite(const std::string& serial, const std::string& value,
                                            std::int32_t orderId) {
    // A new write replaces one not yet performed, so only the latest one reaches the instrument.
    pending_.Replace(serial, value, orderId);
}

TDocDataPresureLogger::TPendingWrite TDocDataPresureLogger::GetPendingWrite() const {
    return pending_.Get();
}

void TDocDataPresureLogger::ExecutePendingWrite(const TPendingWrite& write) {
    // VentilAuslastung is the only order id in the allowed list; a write with any other id stays
    // pending.
    pending_.Execute(write, {VentilAuslastung}, "TDocDataPresureLogger");
}

// ---------------------------------------------------------------- sampling

void TDocDataPresureLogger::SampleAllChannels(float flow, float pressure) {
    SampleChannels(
        [this, flow, pressure](TDocLoggerChannel& each) {
            // A channel of any other type is skipped and takes no sample.
            auto* channel = dynamic_cast<TDocDataLoggerPressure*>(&each);
            if (!channel)
                return;
            TDocDataLoggerPressure::TSampleResult taken;
            // The sample runs outside the values lock, so the user-interface thread can hand over
            // new set-points during instrument requests.
            TDataLogValue sample = channel->SampleDevice(flow, pressure, &taken);
            {
                // A set-point handed over after the copy is the next one: it stays.
                std::lock_guard lock(valuesMutex_);
                // Example: flow 5 is handed over, the channel writes it, and flowSetpoint_ is
                // still 5, so it is cleared to -1. If the view handed over 6 in the meantime, 6
                // stays for the next pass.
                if (TDocDataLoggerPressure::IsFlowSetpoint(flow) && taken.flowTaken && flowSetpoint_ == flow)
                    flowSetpoint_ = TDocDataLoggerPressure::kNoFlowSetpoint;
                if (TDocDataLoggerPressure::IsPressureSetpoint(pressure) && taken.pressureTaken &&
                    pressureSetpoint_ == pressure)
                    pressureSetpoint_ = TDocDataLoggerPressure::kNoPressureSetpoint;
            }
            // The sample is recorded after the lock is released.
            channel->RecordSample(std::move(sample));
        },
        "TDocDataPresureLogger::SampleAllChannels: channel ");
}

#include "logger/TDocDataLoggerProject.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/enumOrderID.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocDataLogger.h"
#include "logger/TRunEngine.h"
#include "platform/Trace.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"

#include <exception>
#include <fstream>
#include <memory>

namespace {

// SetCommState: polling stopped for exclusive device work, and polling.
constexpr int kCommIdle = 8;
constexpr int kCommPolling = 3;
// SetTabsVisible's caller number of the data logger.
constexpr int kTabsOfDataLogger = 0;

} // namespace

TDocDataLoggerProject::TDocDataLoggerProject(TDocument* parent) : TDocChannelProject(parent) {
    TDocument::SetProperty(PropFileExt, std::string("bprj"));
    TDocument::SetProperty(PropDefaultFileExt, std::string("bprj"));
    TDocument::SetProperty(PropDescription, std::string("Datalogger Project"));
}

TDocDataLoggerProject::~TDocDataLoggerProject() {
    try {
        // The worker samples through this object: it must be gone before any part of it is.
        StopWorker();
        if (claimed_)
            GiveInstrumentsBack();
    } catch (...) {
        platform::trace("TDocDataLoggerProject: the recording could not be stopped cleanly");
    }
}

// ---------------------------------------------------------------- document

bool TDocDataLoggerProject::Open(const std::string& path) {
    // A recording still running would go on with the state below.
    if (HasWorker())
        SetRunState(kRunStopped);
    StoreRunState(kRunNotReady);
    const bool readable = !path.empty() && std::ifstream(path, std::ios::binary).is_open();
    if (readable && TDocument::Open(path))
        return true;
    SetNewProjectDefaults();
    return true;
}

void TDocDataLoggerProject::Commit() {
    if (!IsModified())
        return;
    UpdateAllViews(WM_DOC_APPLY_EDITS, true, nullptr);
    std::string file;
    const auto named = [&] {
        file = GetPropertyText("File");
        const std::string name = GetPropertyText("FileName");
        // "noname" is no file: a new project would be written to the working folder unasked.
        return !file.empty() && !name.empty() && name != GetDefaultDocumentName();
    };
    if (!named()) {
        UpdateAllViews(WM_DOC_SAVE_AS, false, this);
        if (!named()) {
            Screen().messageBox(GetText(154), GetText(103), MsgButtons::Ok, MsgIcon::Warning);
            UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
            return;
        }
    }
    // An unwritable file keeps the old one and the modified flag.
    if (WriteFile(file))
        SetModified(false);
    else
        platform::trace("TDocDataLoggerProject::Commit: " + file + " was not written");
    UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
}

bool TDocDataLoggerProject::QuerySave(bool ask) {
    if (!IsModified())
        return true;
    if (GetPropertyText("FileName") == GetDefaultDocumentName()) {
        Commit();
        return !IsModified();
    }
    return TDocument::QuerySave(ask);
}

// ---------------------------------------------------------------- channels

TDocLoggerChannel* TDocDataLoggerProject::CreateChannel(const std::string& serialNumber) {
    return new TDocDataLogger(this, serialNumber);
}

TDocDataLogger* TDocDataLoggerProject::AddChannel(const std::string& serialNumber) {
    return dynamic_cast<TDocDataLogger*>(TDocChannelProject::AddChannel(serialNumber));
}

TDocDataLogger* TDocDataLoggerProject::GetChannel(std::int32_t position) const {
    return dynamic_cast<TDocDataLogger*>(TDocChannelProject::GetChannel(position));
}

TDocDataLogger* TDocDataLoggerProject::GetChannelBySerial(const std::string& serialNumber) const {
    return dynamic_cast<TDocDataLogger*>(TDocChannelProject::GetChannelBySerial(serialNumber));
}

// ---------------------------------------------------------------- run control

void TDocDataLoggerProject::TakeInstruments() {
    if (!claimed_) {
        CInstrumentOwners::Instance().Claim(EInstrumentHolder::DataLogger);
        claimed_ = true;
    }
    SProjectManager::GetInstance()->SetCommState(kCommIdle);
    SProjectManager::GetInstance()->SetTabsVisible(false, kTabsOfDataLogger);
}

void TDocDataLoggerProject::GiveInstrumentsBack() {
    // The claim goes first: while it stands the main window keeps its polling timer off.
    if (claimed_) {
        CInstrumentOwners::Instance().Release(EInstrumentHolder::DataLogger);
        claimed_ = false;
    }
    SProjectManager::GetInstance()->SetCommState(kCommPolling);
    SProjectManager::GetInstance()->SetTabsVisible(true, kTabsOfDataLogger);
}

void TDocDataLoggerProject::ApplyRunState(std::int32_t previous, std::int32_t next) {
    switch (next) {
    case kRunRecording:
        // Taken before the state is stored: a paused worker leaves its pause only on seeing it.
        TakeInstruments();
        StoreRunState(next);
        if (!HasWorker()) {
            failuresReported_.clear();
            StartWorker(std::make_unique<TRunEngine>(*this, timing_), kStartPauseMs);
        }
        break;
    case kRunPaused:
        StoreRunState(next);
        // Polling comes back only once the worker has finished the pass under way.
        if (CWorkerThread* worker = Worker())
            worker->WaitForPause();
        GiveInstrumentsBack();
        break;
    case kRunStopped:
        StoreRunState(next);
        StopWorker();
        // From -1 nothing was stopped, so nothing resumes.
        if (previous == kRunRecording || previous == kRunPaused)
            GiveInstrumentsBack();
        break;
    default:
        StoreRunState(next);
        break;
    }
}

// ---------------------------------------------------------------- hand-over

void TDocDataLoggerProject::QueueDeviceWrite(const std::string& serial, const std::string& value,
                                             int orderId) {
    std::lock_guard lock(pendingMutex_);
    pending_ = TPendingWrite{serial, value, orderId, ++sequence_};
}

TDocDataLoggerProject::TPendingWrite TDocDataLoggerProject::GetPendingWrite() const {
    std::lock_guard lock(pendingMutex_);
    return pending_;
}

void TDocDataLoggerProject::ExecutePendingWrite(const TPendingWrite& write) {
    if (write.serial.empty())
        return;
    try {
        const std::shared_ptr<CDeviceNew> device =
            CDeviceContainer::getInstance()->getDeviceByName(write.serial);
        if (!device)
            return;
        if (write.orderId != FlowSoll && write.orderId != Press_Setpoint)
            return;
        // A write the instrument did not confirm is no write: it is tried again before the next sample.
        if (!device->setValue(write.orderId, write.value, true))
            return;
        std::lock_guard lock(pendingMutex_);
        if (pending_.sequence == write.sequence)
            pending_.serial.clear();
    } catch (...) {
        platform::trace("TDocDataLoggerProject::ExecutePendingWrite: the write to " + write.serial +
                        " failed and stays pending");
    }
}

// ---------------------------------------------------------------- sampling

void TDocDataLoggerProject::SampleAllChannels() {
    for (TDocLoggerChannel* each : GetChannels()) {
        auto* channel = dynamic_cast<TDocDataLogger*>(each);
        if (!channel)
            continue;
        try {
            TDataLogValue sample = channel->Sample();
            channel->EvaluateActions(sample);
            channel->AddLoggedValue(std::move(sample), true);
        } catch (...) {
            // Once per channel and recording: a full disk would otherwise queue a notice per sample.
            if (failuresReported_.insert(channel).second)
                ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
            else
                platform::trace("TDocDataLoggerProject::SampleAllChannels: channel " +
                                channel->GetSerialNumber() + " failed again");
        }
    }
}

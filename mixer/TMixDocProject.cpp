#include "mixer/TMixDocProject.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/TextConversions.h"
#include "mixer/TRunMixEngine.h"
#include "platform/Trace.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <utility>

namespace {

const char* const propertyNames[] = {"TimeStart",   "TimeStop", "StartLogging", "StopLogging",
                                     "NeverEnding", "MaxXAxis", "SampleRate",   "ChannelCount",
                                     "RunState",    "MixMode",  "SollWertMix",  "SumOfAllFlows"};

// SetCommState: polling stopped for exclusive device work, and polling.
constexpr int kCommIdle = 8;
constexpr int kCommPolling = 3;
// SetTabsVisible's caller number of the gas mixer.
constexpr int kTabsOfMixer = 1;
// isFunctionAvailable's kind of a controller.
constexpr int kControllerFunction = 2;

template <class T> bool storeIf(std::atomic<T>& field, const T* value) {
    if (!value)
        return false;
    field = *value;
    return true;
}

} // namespace

TMixDocProject::TMixDocProject(TDocument* parent) : TDocument(parent) {
    TDocument::SetProperty(PropFileExt, std::string("mix"));
    TDocument::SetProperty(PropDefaultFileExt, std::string("mix"));
    TDocument::SetProperty(PropDescription, std::string("Mischer Project"));
}

TMixDocProject::~TMixDocProject() {
    try {
        // The worker mixes through this object: it must be gone before any part of it is.
        StopWorker();
        if (claimed_)
            GiveInstrumentsBack();
    } catch (...) {
        platform::trace("TMixDocProject: the mix could not be stopped cleanly");
    }
    TDocGasLoggers channels;
    {
        std::lock_guard lock(listMutex_);
        channels.swap(channels_);
    }
    for (TDocGasLogger* channel : channels)
        delete channel;
}

// ---------------------------------------------------------------- document

bool TMixDocProject::Open(const std::string& path) {
    // A mix still running would go on with the state below.
    if (HasWorker())
        SetRunState(kRunStopped);
    runState_ = kRunNotReady;
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error))
        return false;
    startLogging_ = 0.0;
    stopLogging_ = 0.0;
    neverEnding_ = true;
    maxXAxis_ = kDefaultMaxXAxis;
    sampleRate_ = kDefaultSampleRate;
    TDocument::SetProperty(PropFileName, GetDefaultDocumentName());
    return true;
}

// ---------------------------------------------------------------- properties

int TMixDocProject::FindProperty(const std::string& name) const {
    for (int i = 0; i < 12; ++i)
        if (name == propertyNames[i])
            return PropTimeStart + i;
    return TDocument::FindProperty(name);
}

int TMixDocProject::GetProperty(int number, TPropertyValue& value) const {
    switch (number) {
    case PropTimeStart:
        value = timeStart_.load();
        return number;
    case PropTimeStop:
        value = timeStop_.load();
        return number;
    case PropStartLogging:
        value = startLogging_.load();
        return number;
    case PropStopLogging:
        value = stopLogging_.load();
        return number;
    case PropNeverEnding:
        value = neverEnding_.load();
        return number;
    case PropMaxXAxis:
        value = maxXAxis_.load();
        return number;
    case PropSampleRate:
        value = sampleRate_.load();
        return number;
    case PropChannelCount:
        value = GetChannelCount();
        return number;
    case PropRunState:
        value = runState_.load();
        return number;
    case PropMixMode:
        value = mixMode_.load();
        return number;
    case PropSollWertMix:
        value = static_cast<double>(sollWertMix_.load());
        return number;
    case PropSumOfAllFlows:
        value = sumOfAllFlows_.load();
        return number;
    default:
        return TDocument::GetProperty(number, value);
    }
}

bool TMixDocProject::SetProperty(int number, const TPropertyValue& value) {
    if (number < PropTimeStart || number > PropSumOfAllFlows)
        return TDocument::SetProperty(number, value);
    const auto* real = std::get_if<double>(&value);
    const auto* integer = std::get_if<std::int32_t>(&value);
    const auto* flag = std::get_if<bool>(&value);
    switch (number) {
    case PropTimeStart:
        return storeIf(timeStart_, real);
    case PropTimeStop:
        return storeIf(timeStop_, real);
    case PropStartLogging:
        return storeIf(startLogging_, real);
    case PropStopLogging:
        return storeIf(stopLogging_, real);
    case PropNeverEnding:
        return storeIf(neverEnding_, flag);
    case PropMaxXAxis:
        return storeIf(maxXAxis_, real);
    case PropSampleRate:
        return storeIf(sampleRate_, real);
    case PropChannelCount:
        // Always the number of channels: a stored count that differed would hand out indices (and
        // log files) of channels that do not exist.
        return false;
    case PropRunState:
        if (!integer)
            return false;
        SetRunState(*integer);
        return true;
    case PropMixMode:
        return storeIf(mixMode_, integer);
    case PropSollWertMix:
        if (!real)
            return false;
        sollWertMix_ = static_cast<float>(*real);
        return true;
    default: // PropSumOfAllFlows
        return storeIf(sumOfAllFlows_, real);
    }
}

// ---------------------------------------------------------------- channels

TDocGasLogger* TMixDocProject::AddChannel(const std::string& serialNumber) {
    if (HasWorker() || HasChannel(serialNumber))
        return nullptr;
    auto* channel = new TDocGasLogger(this, serialNumber);
    std::int32_t index = 0;
    {
        std::lock_guard lock(listMutex_);
        channels_.push_back(channel);
        index = static_cast<std::int32_t>(channels_.size()) - 1;
    }
    channel->SetProperty(TDocLoggerChannel::PropChannelIndex, index);
    return channel;
}

void TMixDocProject::DeleteChannel(const std::string& serialNumber) {
    if (HasWorker())
        return;
    TDocGasLogger* found = nullptr;
    {
        std::lock_guard lock(listMutex_);
        for (auto it = channels_.begin(); it != channels_.end(); ++it) {
            if ((*it)->GetSerialNumber() == serialNumber) {
                found = *it;
                channels_.erase(it);
                break;
            }
        }
    }
    if (!found)
        return;
    delete found;
    RenumberChannels();
}

void TMixDocProject::RenumberChannels() {
    const TDocGasLoggers channels = GetChannels();
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i]->SetProperty(TDocLoggerChannel::PropChannelIndex, static_cast<std::int32_t>(i));
}

bool TMixDocProject::HasChannel(const std::string& serialNumber) const {
    return GetChannelBySerial(serialNumber) != nullptr;
}

TDocGasLogger* TMixDocProject::GetChannelBySerial(const std::string& serialNumber) const {
    for (TDocGasLogger* channel : GetChannels())
        if (channel->GetSerialNumber() == serialNumber)
            return channel;
    return nullptr;
}

TDocGasLogger* TMixDocProject::GetChannel(std::int32_t position) const {
    std::lock_guard lock(listMutex_);
    if (position < 0 || static_cast<std::size_t>(position) >= channels_.size())
        return nullptr;
    return channels_[static_cast<std::size_t>(position)];
}

std::int32_t TMixDocProject::GetChannelCount() const {
    std::lock_guard lock(listMutex_);
    return static_cast<std::int32_t>(channels_.size());
}

TDocGasLoggers TMixDocProject::GetChannels() const {
    std::lock_guard lock(listMutex_);
    return channels_;
}

std::int32_t TMixDocProject::GetFreeDeviceCount() const {
    return CDeviceContainer::getInstance()->getDeviceCount() - GetChannelCount();
}

void TMixDocProject::ClearAllChannels() {
    for (TDocGasLogger* channel : GetChannels())
        channel->ClearValues();
}

void TMixDocProject::WriteLogHeaders() {
    for (TDocGasLogger* channel : GetChannels())
        channel->WriteLogHeader();
}

void TMixDocProject::ZeroAllSetpoints() {
    for (TDocGasLogger* channel : GetChannels()) {
        try {
            const std::shared_ptr<CDeviceNew> device =
                CDeviceContainer::getInstance()->getDeviceByName(channel->GetSerialNumber());
            if (device && device->isFunctionAvailable(kControllerFunction))
                device->setValue(FlowSoll, "0", true);
        } catch (...) {
            platform::trace("TMixDocProject::ZeroAllSetpoints: " + channel->GetSerialNumber() +
                            " kept its set-point");
        }
    }
}

// ---------------------------------------------------------------- run control

void TMixDocProject::SetRunState(std::int32_t state) {
    runStateQueue_.push_back(state);
    if (applyingRunState_)
        return;
    applyingRunState_ = true;
    try {
        while (!runStateQueue_.empty()) {
            const std::int32_t next = runStateQueue_.front();
            runStateQueue_.pop_front();
            const std::int32_t previous = runState_.load();
            if (next != previous)
                ApplyRunState(previous, next);
        }
    } catch (...) {
        runStateQueue_.clear();
        applyingRunState_ = false;
        throw;
    }
    applyingRunState_ = false;
}

void TMixDocProject::TakeInstruments() {
    // One claim for the whole run, however often it is resumed.
    if (!claimed_) {
        CInstrumentOwners::Instance().Claim(EInstrumentHolder::Mix);
        claimed_ = true;
    }
    SProjectManager::GetInstance()->SetCommState(kCommIdle);
    SProjectManager::GetInstance()->SetTabsVisible(false, kTabsOfMixer);
}

void TMixDocProject::GiveInstrumentsBack() {
    // The claim goes first: while it stands the main window keeps its polling timer off.
    if (claimed_) {
        CInstrumentOwners::Instance().Release(EInstrumentHolder::Mix);
        claimed_ = false;
    }
    SProjectManager::GetInstance()->SetCommState(kCommPolling);
    SProjectManager::GetInstance()->SetTabsVisible(true, kTabsOfMixer);
}

void TMixDocProject::StopWorker() {
    if (!worker_)
        return;
    // The worker never waits for this thread, so it ends after its pass under way; what it queued
    // meanwhile is handled while we wait.
    worker_->StopAndWait();
    worker_.reset();
    hasWorker_ = false;
}

void TMixDocProject::ApplyRunState(std::int32_t, std::int32_t next) {
    switch (next) {
    case kRunMixing:
        // Taken before the state is stored: a paused worker leaves its pause only on seeing it.
        TakeInstruments();
        runState_ = next;
        if (!worker_) {
            failuresReported_.clear();
            worker_ = std::make_unique<TRunMixEngine>(*this, timing_);
            hasWorker_ = true;
            worker_->StartAfter(kStartPauseMs);
        }
        break;
    case kRunPaused:
        runState_ = next;
        // Polling comes back only once the worker has finished the pass under way.
        if (worker_)
            worker_->WaitForPause();
        GiveInstrumentsBack();
        break;
    case kRunStopped:
        runState_ = next;
        StopWorker();
        GiveInstrumentsBack();
        break;
    default:
        runState_ = next;
        break;
    }
}

// ---------------------------------------------------------------- mixing

void TMixDocProject::LogSample(TDocGasLogger& channel, TDataLogValue sample) {
    try {
        channel.AddLoggedValue(std::move(sample), true);
    } catch (...) {
        // Once per channel and run: a full disk would otherwise queue a report per pass.
        if (failuresReported_.insert(&channel).second)
            ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        else
            platform::trace("TMixDocProject::MixAllChannels: the log of " + channel.GetSerialNumber() +
                            " failed again");
    }
}

void TMixDocProject::MixAllChannels(float total) {
    float base = 0.0f;
    for (TDocGasLogger* channel : GetChannels()) {
        try {
            const std::int32_t mode = mixMode_.load();
            if (mode == kMixShares) {
                LogSample(*channel, channel->Sample(total));
            } else if (mode == kMixChained) {
                const std::shared_ptr<CDeviceNew> device =
                    CDeviceContainer::getInstance()->getDeviceByName(channel->GetSerialNumber());
                if (!device)
                    continue;
                bool controller = false;
                try {
                    controller = device->isFunctionAvailable(kControllerFunction);
                } catch (const CExceptions& e) {
                    // Whether this is a measuring instrument is unknown: the controllers that
                    // follow keep their set-points rather than take a total nobody measured.
                    if (e.isLineFault())
                        base = std::numeric_limits<float>::quiet_NaN();
                    throw;
                }
                if (controller) {
                    LogSample(*channel, channel->Sample(base));
                } else {
                    TDocGasLogger::ESampleOutcome outcome = TDocGasLogger::ESampleOutcome::Taken;
                    TDataLogValue sample = channel->SampleReadOnly(device, &outcome);
                    // A value lost on the line is no measurement of 0.
                    base = outcome == TDocGasLogger::ESampleOutcome::Missed
                               ? std::numeric_limits<float>::quiet_NaN()
                               : static_cast<float>(TextToDoubleSilent(sample.GetLastValue()));
                    LogSample(*channel, std::move(sample));
                }
            }
        } catch (...) {
            platform::trace("TMixDocProject::MixAllChannels: channel " + channel->GetSerialNumber() +
                            " left out of this pass");
        }
    }
}

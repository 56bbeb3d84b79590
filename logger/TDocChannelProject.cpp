#include "logger/TDocChannelProject.h"

#include "devices/CDeviceContainer.h"
#include "logger/TDocLoggerChannel.h"
#include "platform/Folders.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

const char* const propertyNames[] = {"TimeStart",       "TimeStop", "StartLogging", "StopLogging",
                                     "NeverEnding",     "MaxXAxis", "SampleRate",   "ChannelCount",
                                     "SigActionColumn", "RunState"};

template <class T> bool storeIf(std::atomic<T>& field, const T* value) {
    if (!value)
        return false;
    field = *value;
    return true;
}

} // namespace

TDocChannelProject::TDocChannelProject(TDocument* parent) : TDocument(parent), majorActions_(1) {}

TDocChannelProject::~TDocChannelProject() {
    worker_.reset();
    hasWorker_ = false;
    std::vector<TDocLoggerChannel*> channels;
    {
        std::lock_guard lock(listMutex_);
        channels.swap(channels_);
    }
    for (TDocLoggerChannel* channel : channels)
        delete channel;
}

// ---------------------------------------------------------------- properties

int TDocChannelProject::FindProperty(const std::string& name) const {
    for (int i = 0; i < 10; ++i)
        if (name == propertyNames[i])
            return PropTimeStart + i;
    return TDocument::FindProperty(name);
}

int TDocChannelProject::GetProperty(int number, TPropertyValue& value) const {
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
    case PropSigActionColumn:
        value = sigActionColumn_.load();
        return number;
    case PropRunState:
        value = runState_.load();
        return number;
    default:
        return TDocument::GetProperty(number, value);
    }
}

bool TDocChannelProject::SetProperty(int number, const TPropertyValue& value) {
    if (number < PropTimeStart || number > PropRunState)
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
        // Always the number of channels: a stored count that differed would hand out channels that
        // do not exist.
        return false;
    case PropSigActionColumn:
        return storeIf(sigActionColumn_, integer);
    default: // PropRunState
        if (!integer)
            return false;
        SetRunState(*integer);
        return true;
    }
}

void TDocChannelProject::SetRunState(std::int32_t state) {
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

void TDocChannelProject::SetNewProjectDefaults() {
    startLogging_ = 0.0;
    stopLogging_ = 0.0;
    neverEnding_ = true;
    maxXAxis_ = kDefaultMaxXAxis;
    sampleRate_ = kDefaultSampleRate;
    sigActionColumn_ = 1;
    {
        std::lock_guard lock(listMutex_);
        majorActions_.assign(1, TSigMajorAction());
    }
    TDocument::SetProperty(PropFileName, GetDefaultDocumentName());
}

// ---------------------------------------------------------------- channels

TDocLoggerChannel* TDocChannelProject::AddChannel(const std::string& serialNumber) {
    if (HasWorker() || HasChannel(serialNumber))
        return nullptr;
    TDocLoggerChannel* channel = CreateChannel(serialNumber);
    for (std::int32_t k = 0; k < GetSigActionColumn(); ++k)
        channel->AddAction(TSigAction());
    std::int32_t index = 0;
    {
        std::lock_guard lock(listMutex_);
        channels_.push_back(channel);
        index = static_cast<std::int32_t>(channels_.size()) - 1;
    }
    channel->SetProperty(TDocLoggerChannel::PropChannelIndex, index);
    return channel;
}

void TDocChannelProject::DeleteChannelAt(std::size_t position) {
    TDocLoggerChannel* channel = nullptr;
    {
        std::lock_guard lock(listMutex_);
        channel = channels_.at(position);
        channels_.erase(channels_.begin() + static_cast<std::ptrdiff_t>(position));
    }
    delete channel;
}

void TDocChannelProject::DeleteChannel(const std::string& serialNumber) {
    if (HasWorker())
        return;
    const std::vector<TDocLoggerChannel*> channels = GetChannels();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i]->GetSerialNumber() == serialNumber) {
            DeleteChannelAt(i);
            RenumberChannels();
            return;
        }
    }
}

void TDocChannelProject::RemoveAllChannels() {
    if (HasWorker())
        return;
    while (GetChannelCount() > 0) {
        DeleteChannelAt(0);
        RenumberChannels();
    }
}

void TDocChannelProject::RenumberChannels() {
    const std::vector<TDocLoggerChannel*> channels = GetChannels();
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i]->SetProperty(TDocLoggerChannel::PropChannelIndex, static_cast<std::int32_t>(i));
}

bool TDocChannelProject::HasChannel(const std::string& serialNumber) const {
    return GetChannelBySerial(serialNumber) != nullptr;
}

TDocLoggerChannel* TDocChannelProject::GetChannelBySerial(const std::string& serialNumber) const {
    for (TDocLoggerChannel* channel : GetChannels())
        if (channel->GetSerialNumber() == serialNumber)
            return channel;
    return nullptr;
}

TDocLoggerChannel* TDocChannelProject::GetChannel(std::int32_t position) const {
    std::lock_guard lock(listMutex_);
    if (position < 0 || static_cast<std::size_t>(position) >= channels_.size())
        return nullptr;
    return channels_[static_cast<std::size_t>(position)];
}

std::int32_t TDocChannelProject::GetChannelCount() const {
    std::lock_guard lock(listMutex_);
    return static_cast<std::int32_t>(channels_.size());
}

std::vector<TDocLoggerChannel*> TDocChannelProject::GetChannels() const {
    std::lock_guard lock(listMutex_);
    return channels_;
}

std::int32_t TDocChannelProject::GetFreeDeviceCount() const {
    return CDeviceContainer::getInstance()->getDeviceCount() - GetChannelCount();
}

void TDocChannelProject::ClearAllValues() {
    for (TDocLoggerChannel* channel : GetChannels())
        channel->ClearValues();
}

void TDocChannelProject::WriteAllLogHeaders() {
    for (TDocLoggerChannel* channel : GetChannels())
        channel->WriteLogHeader();
}

// ---------------------------------------------------------------- action columns

void TDocChannelProject::AddActionColumn() {
    if (HasWorker())
        return;
    for (TDocLoggerChannel* channel : GetChannels())
        channel->AddAction(TSigAction());
    ++sigActionColumn_;
    {
        std::lock_guard lock(listMutex_);
        majorActions_.emplace_back();
    }
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

void TDocChannelProject::RemoveActionColumn() {
    if (HasWorker())
        return;
    for (TDocLoggerChannel* channel : GetChannels())
        channel->RemoveLastAction();
    --sigActionColumn_;
    {
        std::lock_guard lock(listMutex_);
        if (!majorActions_.empty())
            majorActions_.pop_back();
    }
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

void TDocChannelProject::FitActionColumns() {
    if (HasWorker()) {
        refitPending_ = true;
        return;
    }
    std::int32_t used = 0;
    for (TDocLoggerChannel* channel : GetChannels()) {
        const TSigActions actions = channel->GetActions();
        for (std::size_t k = actions.size(); k > 0; --k) {
            if (actions[k - 1].Enabled) {
                used = std::max(used, static_cast<std::int32_t>(k));
                break;
            }
        }
    }
    SetColumnCount(used + 1);
}

void TDocChannelProject::SetColumnCount(std::int32_t columns) {
    while (GetSigActionColumn() != columns) {
        if (GetSigActionColumn() > columns)
            RemoveActionColumn();
        else
            AddActionColumn();
    }
}

TSigMajorActions TDocChannelProject::GetMajorActions() const {
    std::lock_guard lock(listMutex_);
    return majorActions_;
}

TSigMajorAction TDocChannelProject::GetMajorAction(std::size_t column) const {
    std::lock_guard lock(listMutex_);
    return majorActions_.at(column);
}

bool TDocChannelProject::SetMajorAction(std::size_t column, const TSigMajorAction& action) {
    std::lock_guard lock(listMutex_);
    if (column >= majorActions_.size())
        return false;
    majorActions_[column] = action;
    return true;
}

void TDocChannelProject::SetMajorActions(TSigMajorActions actions) {
    std::lock_guard lock(listMutex_);
    majorActions_ = std::move(actions);
}

// ---------------------------------------------------------------- log folder

std::filesystem::path TDocChannelProject::LogFolder() const {
    std::lock_guard lock(listMutex_);
    if (logFolder_.is_absolute())
        return logFolder_;
    return platform::workingFolder() / logFolder_;
}

void TDocChannelProject::SetLogFolder(std::filesystem::path folder) {
    std::lock_guard lock(listMutex_);
    logFolder_ = std::move(folder);
}

// ---------------------------------------------------------------- worker

void TDocChannelProject::StartWorker(std::unique_ptr<CWorkerThread> worker, unsigned pauseMs) {
    worker_ = std::move(worker);
    hasWorker_ = true;
    worker_->StartAfter(pauseMs);
}

void TDocChannelProject::StopWorker() {
    if (!worker_)
        return;
    worker_->StopAndWait();
    worker_.reset();
    hasWorker_ = false;
    if (refitPending_) {
        refitPending_ = false;
        FitActionColumns();
    }
}

/*
 * Implements the shared run project: properties 10 to 17 live in atomics, and RunState requests
 * are queued and handed one at a time to the subclass's ApplyRunState. Callers walk a copy of the
 * channel list taken briefly under channelsMutex_, and adding or deleting channels is refused
 * while a worker exists, so the pointers in that copy stay valid for the worker. StartWorker,
 * PauseWorker and StopWorker own the worker's lifetime. TakeInstruments and GiveInstrumentsBack
 * pair the instrument claim with polling off and on. SampleChannels runs one pass and routes each
 * channel's exception to ReportChannelFailure, which shows only a channel's first failure in a
 * run.
 */
#include "logger/TDocRunProject.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocLoggerChannel.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"

#include <exception>
#include <utility>

namespace {

// Indexed by property number minus PropTimeStart, so the order must follow the enum: "MaxXAxis" at
// index 5 gives 10 + 5 = 15, PropMaxXAxis.
const char* const propertyNames[] = {"TimeStart",   "TimeStop", "StartLogging", "StopLogging",
                                     "NeverEnding", "MaxXAxis", "SampleRate",   "ChannelCount"};
// Resolves to runStateProperty_, the number the subclass chose, not a fixed enum value.
const char* const kRunStateName = "RunState";

// SetCommState: polling stopped for exclusive device work, and polling.
constexpr int kCommIdle = 8;
constexpr int kCommPolling = 3;

// The device grid's serial number and set-point columns.
constexpr int kColSerial = 2;
constexpr int kColSetpoint = 6;

} // namespace

TDocRunProject::TDocRunProject(TDocument* parent, int runStateProperty, EInstrumentHolder holder,
                               bool neverEnding)
    : TDocument(parent), runStateProperty_(runStateProperty), holder_(holder), neverEnding_(neverEnding) {}

// The worker is joined first so that no pass still walks a channel being deleted. The list is
// swapped out under the lock and deleted outside it, which keeps the mutex off any call into a
// channel.
TDocRunProject::~TDocRunProject() {
    JoinWorker();
    std::vector<TDocLoggerChannel*> channels;
    {
        std::lock_guard lock(channelsMutex_);
        channels.swap(channels_);
    }
    for (TDocLoggerChannel* channel : channels)
        delete channel;
}

// ---------------------------------------------------------------- properties

int TDocRunProject::FindProperty(const std::string& name) const {
    // 8 is the length of propertyNames; a name matching none is tried as RunState, then by the
    // base class.
    for (int i = 0; i < 8; ++i)
        if (name == propertyNames[i])
            return PropTimeStart + i;
    if (name == kRunStateName)
        return runStateProperty_;
    return TDocument::FindProperty(name);
}

int TDocRunProject::GetProperty(int number, TPropertyValue& value) const {
    // Checked before the switch because the subclass picks this number, so it cannot be a fixed
    // case.
    if (number == runStateProperty_) {
        value = runState_.load();
        return number;
    }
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
        // Always computed from the list under its lock, never stored.
        value = GetChannelCount();
        return number;
    default:
        return TDocument::GetProperty(number, value);
    }
}

bool TDocRunProject::SetProperty(int number, const TPropertyValue& value) {
    if (number == runStateProperty_) {
        // Only an int32 is accepted; any other variant alternative changes nothing and reports
        // false.
        const auto* state = std::get_if<std::int32_t>(&value);
        if (!state)
            return false;
        SetRunState(*state);
        return true;
    }
    // Inside 10..17 a value of the wrong type makes StoreIf see a null pointer, store nothing and
    // return false.
    if (number < PropTimeStart || number > PropChannelCount)
        return TDocument::SetProperty(number, value);
    const auto* real = std::get_if<double>(&value);
    switch (number) {
    case PropTimeStart:
        return StoreIf(timeStart_, real);
    case PropTimeStop:
        return StoreIf(timeStop_, real);
    case PropStartLogging:
        return StoreIf(startLogging_, real);
    case PropStopLogging:
        return StoreIf(stopLogging_, real);
    case PropNeverEnding:
        // NeverEnding alone takes bool, so a double such as 1.0 is refused for it.
        return StoreIf(neverEnding_, std::get_if<bool>(&value));
    case PropMaxXAxis:
        return StoreIf(maxXAxis_, real);
    case PropSampleRate:
        return StoreIf(sampleRate_, real);
    default: // PropChannelCount
        // Always the number of channels: a stored count that differed would hand out indices (and
        // log files) of channels that do not exist.
        return false;
    }
}

void TDocRunProject::SetRunState(std::int32_t state) {
    // Each request is queued first. A call that arrives while ApplyRunState runs, such as one
    // re-entered from events handled during a wait, only queues; the outer loop applies it next.
    runStateQueue_.push_back(state);
    if (applyingRunState_)
        return;
    applyingRunState_ = true;
    try {
        while (!runStateQueue_.empty()) {
            const std::int32_t next = runStateQueue_.front();
            runStateQueue_.pop_front();
            // Compared with the state when the request is taken, not when it was queued. Example:
            // the state is 2 and 3 is queued twice; the first 3 applies 2→3, and once
            // ApplyRunState has stored 3, the second is skipped.
            const std::int32_t previous = runState_.load();
            if (next != previous)
                ApplyRunState(previous, next);
        }
    } catch (...) {
        // Pending requests are dropped and the guard is reset, so a later call starts a fresh
        // loop; the exception still reaches the caller.
        runStateQueue_.clear();
        applyingRunState_ = false;
        throw;
    }
    applyingRunState_ = false;
}

void TDocRunProject::SetRunDefaults() {
    // TimeStart and TimeStop are left as they are.
    startLogging_ = 0.0;
    stopLogging_ = 0.0;
    neverEnding_ = true;
    maxXAxis_ = kDefaultMaxXAxis;
    sampleRate_ = kDefaultSampleRate;
}

// ---------------------------------------------------------------- channels

TDocLoggerChannel* TDocRunProject::AddChannel(const std::string& serialNumber) {
    // Returns nullptr in both refusals: a worker may be walking a copy of the list, and a serial
    // number has at most one channel.
    if (HasWorker() || HasChannel(serialNumber))
        return nullptr;
    TDocLoggerChannel* channel = CreateChannel(serialNumber);
    // The hook runs before the channel joins the list, so GetChannels cannot hand it out yet.
    ChannelCreated(*channel);
    std::int32_t index = 0;
    {
        std::lock_guard lock(channelsMutex_);
        channels_.push_back(channel);
        // Taken under the same lock as push_back: the third channel gets 2. SetProperty is called
        // after the lock is released.
        index = static_cast<std::int32_t>(channels_.size()) - 1;
    }
    channel->SetProperty(TDocLoggerChannel::PropChannelIndex, index);
    return channel;
}

void TDocRunProject::DeleteChannelAt(std::size_t position) {
    TDocLoggerChannel* channel = nullptr;
    {
        std::lock_guard lock(channelsMutex_);
        // at() throws for a bad position before anything is erased.
        channel = channels_.at(position);
        channels_.erase(channels_.begin() + static_cast<std::ptrdiff_t>(position));
    }
    delete channel;
}

void TDocRunProject::DeleteChannel(const std::string& serialNumber) {
    if (HasWorker())
        return;
    // The copy's index equals the list position because the list is unchanged until
    // DeleteChannelAt. The loop returns at once because the copy is stale after that.
    const std::vector<TDocLoggerChannel*> channels = GetChannels();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i]->GetSerialNumber() == serialNumber) {
            DeleteChannelAt(i);
            RenumberChannels();
            return;
        }
    }
}

void TDocRunProject::RemoveAllChannels() {
    if (HasWorker())
        return;
    // Always deletes the front. With three channels, the two left after the first deletion are
    // renumbered 0 and 1.
    while (GetChannelCount() > 0) {
        DeleteChannelAt(0);
        RenumberChannels();
    }
}

void TDocRunProject::RenumberChannels() {
    // Closes the gap left by a deletion: deleting B from [A, B, C] gives C ChannelIndex 1.
    const std::vector<TDocLoggerChannel*> channels = GetChannels();
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i]->SetProperty(TDocLoggerChannel::PropChannelIndex, static_cast<std::int32_t>(i));
}

bool TDocRunProject::HasChannel(const std::string& serialNumber) const {
    return GetChannelBySerial(serialNumber) != nullptr;
}

TDocLoggerChannel* TDocRunProject::GetChannelBySerial(const std::string& serialNumber) const {
    for (TDocLoggerChannel* channel : GetChannels())
        if (channel->GetSerialNumber() == serialNumber)
            return channel;
    return nullptr;
}

TDocLoggerChannel* TDocRunProject::GetChannel(std::int32_t position) const {
    std::lock_guard lock(channelsMutex_);
    // Returns nullptr for a negative or too-large position instead of throwing.
    if (position < 0 || static_cast<std::size_t>(position) >= channels_.size())
        return nullptr;
    return channels_[static_cast<std::size_t>(position)];
}

std::int32_t TDocRunProject::GetChannelCount() const {
    std::lock_guard lock(channelsMutex_);
    return static_cast<std::int32_t>(channels_.size());
}

std::vector<TDocLoggerChannel*> TDocRunProject::GetChannels() const {
    std::lock_guard lock(channelsMutex_);
    // Returns a copy so callers can call into channels without the mutex.
    return channels_;
}

std::int32_t TDocRunProject::GetFreeDeviceCount() const {
    // A plain difference: 5 listed devices and 2 channels give 3.
    return CDeviceContainer::getInstance()->getDeviceCount() - GetChannelCount();
}

void TDocRunProject::ClearAllValues() {
    for (TDocLoggerChannel* channel : GetChannels())
        channel->ClearValues();
}

void TDocRunProject::WriteAllLogHeaders() {
    for (TDocLoggerChannel* channel : GetChannels())
        channel->WriteLogHeader();
}

bool TDocRunProject::EveryChannelFailed() const {
    // Channels with no signal are skipped. The result is false as soon as a recording channel
    // still works. recording is true only when at least one recording channel was seen, so an
    // empty or silent list gives false. Example: signal counts 0, 2 and 3 with the last two failed
    // gives true.
    bool recording = false;
    for (const TDocLoggerChannel* channel : GetChannels()) {
        if (channel->GetSignalCount() == 0)
            continue;
        if (!channel->HasFailed())
            return false;
        recording = true;
    }
    return recording;
}

const TDocRunProject::TRunTexts& TDocRunProject::RunTexts() const {
    // The base gives one default-constructed set of text numbers; a subclass overrides RunTexts
    // for its own words.
    static const TRunTexts recording;
    return recording;
}

TDocRunProject::TKeptSetpoint TDocRunProject::KeptSetpointOf(const TDocLoggerChannel& channel) {
    // setpoint stays empty when the channel gave none.
    TKeptSetpoint kept{channel.GetSerialNumber(), std::nullopt};
    if (const auto given = channel.SetpointGiven())
        kept.setpoint = given->value;
    return kept;
}

std::string TDocRunProject::FailureNotice(const TRunTexts& texts, const std::vector<std::string>& serials,
                                          bool ended, const std::vector<TKeptSetpoint>& kept) {
    std::string text;
    // One serial is wrapped directly. Several are joined: "A", "B", "C" become "A, B, C". No
    // serials gives no naming line.
    if (serials.size() == 1) {
        text = GetText(texts.oneFailedBefore) + serials.front() + GetText(texts.oneFailedAfter) + "\n";
    } else if (!serials.empty()) {
        std::string names;
        for (const std::string& serial : serials)
            names += (names.empty() ? "" : ", ") + serial;
        text = GetText(texts.severalFailedBefore) + names + GetText(texts.severalFailedAfter) + "\n";
    }
    if (!kept.empty())
        text += KeptSetpointsText(kept) + "\n";
    // ended replaces the channel-off text. With zero serials and not ended, the several-channels
    // text is chosen because the size is not 1.
    if (ended)
        return text + GetText(texts.everyChannelFailed);
    return text + GetText(serials.size() == 1 ? texts.oneChannelOff : texts.severalChannelsOff);
}

bool TDocRunProject::MayStartAt(TDateTime now) const {
    const double start = startLogging_.load();
    const double stop = stopLogging_.load();
    // A StopLogging of 0 means no end time, so every check is skipped.
    if (stop == 0.0)
        return true;
    int refusal = 0;
    // A run set to never end is not a timed run: it starts at once and is not refused.
    if (!neverEnding_.load()) {
        // Example: start 10.5, stop 10.2 is refused as not after start. A start of 0 skips this
        // comparison and checks only against now.
        if (start != 0.0 && stop <= start)
            refusal = RunTexts().endNotAfterStart;
        else if (stop <= now)
            refusal = RunTexts().endPassed;
    }
    if (refusal == 0)
        return true;
    const TRunTexts& texts = RunTexts();
    // A caption number of 0 falls back to the literal caption.
    Screen().messageBox(GetText(refusal), texts.refusalCaption ? GetText(texts.refusalCaption) : "getTarvo",
                        MsgButtons::Ok, texts.refusalIcon);
    return false;
}

// ---------------------------------------------------------------- worker

void TDocRunProject::StartWorker(std::unique_ptr<CWorkerThread> worker, unsigned pauseMs) {
    // A new run records every instrument that is listed again, also one that failed in an earlier run
    // (after the line came back and a search listed it again).
    for (TDocLoggerChannel* channel : GetChannels())
        channel->ResumeWhenListed();
    // Cleared so that each channel's first failure in the new run is shown again.
    failuresReported_.clear();
    worker_ = std::move(worker);
    // Set before the thread starts, so channel edits are refused from the moment it may run.
    hasWorker_ = true;
    worker_->StartAfter(pauseMs);
}

void TDocRunProject::PauseWorker() {
    // Stored before the wait, so the state reads paused while the current pass finishes.
    StoreRunState(kRunPaused);
    // Polling comes back only once the worker has finished the pass under way.
    if (worker_)
        worker_->WaitForPause();
}

void TDocRunProject::StopWorker() {
    if (!worker_)
        return;
    // The worker never waits for this thread, so it ends after its pass under way; what it queued
    // meanwhile is handled while we wait.
    worker_->StopAndWait();
    worker_.reset();
    // Cleared only after the worker is deleted, so channel edits stay refused until it is gone.
    hasWorker_ = false;
    WorkerStopped();
}

void TDocRunProject::JoinWorker() {
    // Deleting the worker is the join here; there is no StopAndWait, so no events run.
    worker_.reset();
    hasWorker_ = false;
}

// ---------------------------------------------------------------- instruments

void TDocRunProject::ClaimInstruments() {
    // Makes the claim once per run: resuming after a pause claims nothing further.
    if (!claimed_) {
        CInstrumentOwners::Instance().Claim(holder_);
        claimed_ = true;
    }
}

void TDocRunProject::ReleaseInstruments() {
    if (claimed_) {
        CInstrumentOwners::Instance().Release(holder_);
        claimed_ = false;
        // The grid is written only when a claim was actually released.
        ShowSetpointsGivenInTheGrid();
    }
}

void TDocRunProject::ShowSetpointsGivenInTheGrid() const {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    for (const TDocLoggerChannel* channel : GetChannels()) {
        const auto given = channel->SetpointGiven();
        // Only flow set-points (FlowSoll) are written to the grid; other orders are skipped.
        if (!given || given->orderId != FlowSoll)
            continue;
        const std::string serial = channel->GetSerialNumber();
        // Rows are scanned from 1 until the serial cell is empty, and every matching row is
        // written.
        for (int row = 1; !window->deviceGridCell(kColSerial, row).empty(); ++row)
            if (window->deviceGridCell(kColSerial, row) == serial)
                window->setDeviceGridCell(kColSetpoint, row,
                                          FormatDecimal("0.###", static_cast<double>(given->value)));
    }
}

void TDocRunProject::TakeInstruments(int tabsCaller) {
    ClaimInstruments();
    // The claim comes before polling is stopped. GiveInstrumentsBack mirrors this, releasing
    // before polling resumes.
    SProjectManager::GetInstance()->SetCommState(kCommIdle);
    SProjectManager::GetInstance()->SetTabsVisible(false, tabsCaller);
}

void TDocRunProject::GiveInstrumentsBack(int tabsCaller) {
    ReleaseInstruments();
    SProjectManager::GetInstance()->SetCommState(kCommPolling);
    SProjectManager::GetInstance()->SetTabsVisible(true, tabsCaller);
}

void TDocRunProject::SampleChannels(const TChannelStep& step, const std::string& againPrefix,
                                    const TChannelStep& passedOver) {
    for (TDocLoggerChannel* channel : GetChannels()) {
        try {
            // A failed channel skips step. passedOver is an optional std::function, tested for
            // emptiness before the call.
            if (channel->HasFailed()) {
                if (passedOver)
                    passedOver(*channel);
                continue;
            }
            step(*channel);
        } catch (...) {
            // Caught per channel so that one failure does not end the pass; EXC_WHERE supplies the
            // catch site.
            ReportChannelFailure(*channel, againPrefix, EXC_WHERE);
        }
    }
}

void TDocRunProject::ReportChannelFailure(const TDocLoggerChannel& channel, const std::string& againPrefix,
                                          const std::string& file, int line) {
    // insert's second is true only the first time this channel fails in the run. current_exception
    // works because the caller is inside a catch block.
    if (failuresReported_.insert(&channel).second)
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), file, line);
    else
        platform::trace(againPrefix + channel.GetSerialNumber() + " failed again");
}

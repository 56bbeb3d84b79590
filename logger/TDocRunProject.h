#pragma once
// What every project with a worker over its channels has, whatever the worker does with them: the run
// settings and the channel count (properties 10 to 17), RunState at the number the project gives it
// with its changes applied in order, the channels in list order (one per instrument, found by serial
// number, list position = ChannelIndex), the owned worker with its timing, the instrument claim, and
// the failure rule of a run: a channel switched off by a failure of its instrument takes no sample
// and logs no line, a new run re-arms every such channel whose instrument is listed again, the
// failures of one pass are told in one notice, and a run in which every channel has failed ends
// (CRunWorker). The recording channels' projects (TDocChannelProject) and the mix project derive from
// it; each numbers its further properties itself, makes its own kind of channel (CreateChannel) and
// acts on RunState (ApplyRunState).
//
// Threads: the user-interface thread edits; the worker reads the channel list and the properties
// and writes TimeStart and TimeStop. The properties are atomic. The channel list changes only while
// no worker exists: adding and deleting channels is refused meanwhile, so the worker walks a copy of
// it without holding a lock across a channel.

#include "foundation/DateTimes.h"
#include "foundation/IScreenServices.h"
#include "foundation/TDocument.h"
#include "logger/CWorkerThread.h"
#include "shell/CInstrumentOwners.h"
#include "shell/KeptSetpoints.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TDocLoggerChannel;

class TDocRunProject : public TDocument {
public:
    enum : int {
        PropTimeStart = 10,
        PropTimeStop = 11,
        PropStartLogging = 12,
        PropStopLogging = 13,
        PropNeverEnding = 14,
        PropMaxXAxis = 15,
        PropSampleRate = 16,
        PropChannelCount = 17,
    };
    // RunState: opened and not yet run, running (recording in the channel projects, mixing in the mix
    // project), stopped, paused.
    enum : std::int32_t {
        kRunNotReady = -1,
        kRunRecording = 1,
        kRunMixing = 1,
        kRunStopped = 2,
        kRunPaused = 3
    };

    // The spans of a project opened without a file: about 20 s of chart and 0.1 s between samples.
    static constexpr double kDefaultMaxXAxis = 0.000231481;
    static constexpr double kDefaultSampleRate = 0.00000115741;

    // RunState 2, no worker, no channels, the times and spans 0, NeverEnding as given. RunState is
    // the property of that number; the holder is the one the instruments are claimed for.
    TDocRunProject(TDocument* parent, int runStateProperty, EInstrumentHolder holder, bool neverEnding);
    // Deletes the channels after joining a worker still there (the subclass stops it first).
    ~TDocRunProject() override;

    // ---- properties 10 to 17 and RunState by name (exact) and number; others go to TDocument.
    // Values travel in their own type: date-times and spans as double, NeverEnding as bool,
    // ChannelCount and RunState as 32-bit integers. ChannelCount is the number of channels and
    // cannot be written. A RunState different from the current one is handed to ApplyRunState (see
    // SetRunState); the others are plain stores.
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    std::int32_t GetRunStateValue() const { return runState_.load(); }
    // User-interface thread. A change that arrives while an earlier one still waits for the worker
    // (a queued message handled during the wait) is applied after it, in order; one equal to the
    // state at that moment does nothing.
    void SetRunState(std::int32_t state);

    // ---- channels (user-interface thread, except GetChannels)
    // The new channel with the next ChannelIndex (which names its log file); none when that serial
    // number has one already or the worker exists.
    TDocLoggerChannel* AddChannel(const std::string& serialNumber);
    // Deletes the channel of that serial number and renumbers the rest; nothing while the worker
    // exists.
    void DeleteChannel(const std::string& serialNumber);
    // Deletes every channel, renumbering the rest after each; nothing while the worker exists.
    void RemoveAllChannels();
    void RenumberChannels();
    bool HasChannel(const std::string& serialNumber) const;
    TDocLoggerChannel* GetChannelBySerial(const std::string& serialNumber) const;
    // None outside 0 .. ChannelCount - 1.
    TDocLoggerChannel* GetChannel(std::int32_t position) const;
    std::int32_t GetChannelCount() const;
    // The channels in list order (the worker walks this copy).
    std::vector<TDocLoggerChannel*> GetChannels() const;
    // Instruments in the device list minus channels.
    std::int32_t GetFreeDeviceCount() const;
    // Empties every channel's samples (2024 to its views), in list order.
    void ClearAllValues();
    // Starts every channel's log with its header line, in list order.
    void WriteAllLogHeaders();
    // Whether every channel that records a signal has been switched off by its instrument (false when
    // none records one): nothing is left to record.
    bool EveryChannelFailed() const;

    // The words a recorder speaks to its user, as text numbers: its refusals at Start and the notices
    // of its channels' failures (CRunWorker, TDocLoggerChannel). The recording projects speak of
    // recording; the mix project speaks of mixing.
    struct TRunTexts {
        // Start refused: the end time lies at or before the start time; the end time has passed.
        int endNotAfterStart = 1743;
        int endPassed = 1683;
        // The refusals' box: its caption (0: "getTarvo") and icon.
        int refusalCaption = 0;
        MsgIcon refusalIcon = MsgIcon::Warning;
        // A failure notice: its caption; one instrument: before, serial number, after, line feed, that
        // its channel is off; several: the same with the serial numbers joined by ", ".
        int failureCaption = 145;
        int oneFailedBefore = 142;
        int oneFailedAfter = 143;
        int oneChannelOff = 144;
        int severalFailedBefore = 1744;
        int severalFailedAfter = 1745;
        int severalChannelsOff = 1746;
        // In place of the channel-off text when the failures leave nothing to record: the run has ended.
        int everyChannelFailed = 1600;
    };
    virtual const TRunTexts& RunTexts() const;
    // An instrument that keeps a set-point after a run: its serial number and the set-point the run
    // last gave it (TDocLoggerChannel::SetpointGiven), when it gave one.
    using TKeptSetpoint = ::TKeptSetpoint;
    static TKeptSetpoint KeptSetpointOf(const TDocLoggerChannel& channel);
    // That these instruments kept their set-point and gas may still be flowing, in the words every
    // kept set-point is told in (shell/KeptSetpoints.h).
    static std::string KeptSetpointsText(const std::vector<TKeptSetpoint>& kept) {
        return ::KeptSetpointsText(kept);
    }
    // The notice of the instruments (serial numbers, in list order) whose failures are told together,
    // in these words: one or several named, then the set-points those of them that the run gave one
    // keep (`kept`: gas may still flow), then that their channels are off, or, with `ended`, that the
    // run has ended because nothing is left to record.
    static std::string FailureNotice(const TRunTexts& texts, const std::vector<std::string>& serials,
                                     bool ended, const std::vector<TKeptSetpoint>& kept = {});
    // Start's time rule, the same in every recorder: a timed run whose end time lies at or before its
    // start time, or (unless it never ends) at or before now, would wait for its start, take one
    // sample, write what the sample writes and end unexplained. Such a run does not start: a box in the
    // recorder's words says why, and false. A stop time of 0 is no end time. User-interface thread.
    bool MayStartAt(TDateTime now) const;

    // ---- worker
    bool HasWorker() const { return hasWorker_.load(); }
    // The clock and sleep of the next worker (tests).
    void SetWorkerTiming(TWorkerTiming timing) { timing_ = std::move(timing); }

protected:
    // For the properties of a subclass: stores the value when it has the field's type.
    template <class T> static bool StoreIf(std::atomic<T>& field, const T* value) {
        if (!value)
            return false;
        field = *value;
        return true;
    }

    // The subclass's channel for the serial number, with this project as its parent document.
    virtual TDocLoggerChannel* CreateChannel(const std::string& serialNumber) = 0;
    // A new channel before it joins the list.
    virtual void ChannelCreated(TDocLoggerChannel&) {}
    // Acts on a change of RunState, on the user-interface thread. It stores the new state itself
    // (StoreRunState) at the moment the worker may see it.
    virtual void ApplyRunState(std::int32_t previous, std::int32_t next) = 0;
    void StoreRunState(std::int32_t state) { runState_ = state; }

    // The run settings of a new project: StartLogging and StopLogging 0, NeverEnding set, the
    // default spans.
    void SetRunDefaults();

    CWorkerThread* Worker() const { return worker_.get(); }
    const TWorkerTiming& Timing() const { return timing_; }
    // Takes the worker and starts it after the pause (user-interface thread). Every channel that a
    // failure switched off and whose instrument is listed again samples again (ResumeWhenListed), and
    // every channel's failure is shown once again in the new run.
    void StartWorker(std::unique_ptr<CWorkerThread> worker, unsigned pauseMs);
    // Stores RunState 3, then waits, letting events run, until the worker has finished the pass
    // under way (nothing without a worker).
    void PauseWorker();
    // Stops the worker, waits for its end letting events run, joins and deletes it, then tells
    // WorkerStopped. Nothing without a worker.
    void StopWorker();
    virtual void WorkerStopped() {}
    // Joins and deletes a worker still there without letting events run (destructors).
    void JoinWorker();

    // The claim of the instruments, once for the whole run however often it is resumed; its release.
    // Polling was off while the claim stood, so the grid's set-point column still shows what it read
    // before the run: the release puts there the flow set-point the run last gave each instrument,
    // which polling then replaces by what it reads of each instrument that answers (one the run lost
    // keeps the set-point shown).
    void ClaimInstruments();
    void ReleaseInstruments();
    bool HoldsInstruments() const { return claimed_; }
    // The claim with polling stopped and the tabs a run keeps the user from hidden (the caller's
    // number of the tabs); and back, the claim first: while it stands the main window keeps its
    // polling timer off.
    void TakeInstruments(int tabsCaller);
    void GiveInstrumentsBack(int tabsCaller);

    // One pass of the worker over the channels, in list order. A channel switched off by a failure of
    // its instrument takes no sample and logs no line: `step` is not called for it, `passedOver` (when
    // given) is. Each step fails alone: its failure is reported as ReportChannelFailure says, with the
    // prefix, and the next channel follows.
    using TChannelStep = std::function<void(TDocLoggerChannel&)>;
    void SampleChannels(const TChannelStep& step, const std::string& againPrefix,
                        const TChannelStep& passedOver = {});

    // In a catch block on the worker thread: the failure under way of the channel is shown (queued)
    // the first time that channel fails in the run, with the catch site's file and line; later ones
    // are traced as the prefix, the serial number and " failed again" (a full disk would otherwise
    // queue a notice per sample).
    void ReportChannelFailure(const TDocLoggerChannel& channel, const std::string& againPrefix,
                              const std::string& file, int line);

private:
    void ShowSetpointsGivenInTheGrid() const;
    void DeleteChannelAt(std::size_t position);

    const int runStateProperty_;
    const EInstrumentHolder holder_;

    std::atomic<double> timeStart_{0.0};
    std::atomic<double> timeStop_{0.0};
    std::atomic<double> startLogging_{0.0};
    std::atomic<double> stopLogging_{0.0};
    std::atomic<bool> neverEnding_;
    std::atomic<double> maxXAxis_{0.0};
    std::atomic<double> sampleRate_{0.0};
    std::atomic<std::int32_t> runState_{kRunStopped};

    // The channels; taken briefly, never across a call into a channel.
    mutable std::mutex channelsMutex_;
    std::vector<TDocLoggerChannel*> channels_; // owned

    std::unique_ptr<CWorkerThread> worker_;
    std::atomic<bool> hasWorker_{false};
    TWorkerTiming timing_;
    // Whether this project holds its claim (user-interface thread).
    bool claimed_ = false;
    // Channels whose failure was shown in this run (worker thread while it runs).
    std::set<const TDocLoggerChannel*> failuresReported_;

    // SetRunState's order (user-interface thread only).
    std::deque<std::int32_t> runStateQueue_;
    bool applyingRunState_ = false;
};

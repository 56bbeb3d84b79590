#pragma once
// What a project of recording channels has, whatever records them: the ordered channels (one per
// instrument, found by serial number, list position = ChannelIndex), the action columns (one action
// per column in every channel, one major action per column here), the ten run properties (10 to 19)
// and the recording worker it owns. The data-logger project and the pressure logger's derive from
// it; each makes its own kind of channel through CreateChannel and acts on RunState in
// ApplyRunState.
//
// Threads: the user-interface thread edits; the worker reads the channel list and the properties
// and writes TimeStart and TimeStop. The properties are atomic. The channel list and the action
// columns change only while no worker exists: adding or removing channels or columns is refused
// meanwhile (a fit asked for then is made once the worker is gone), so the worker walks them
// without holding a lock across a channel.

#include "foundation/DateTimes.h"
#include "foundation/TDocument.h"
#include "logger/CWorkerThread.h"
#include "logger/IChannelProject.h"
#include "logger/TSigMajorAction.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDocLoggerChannel;

class TDocChannelProject : public TDocument, public IChannelProject {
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
        PropSigActionColumn = 18,
        PropRunState = 19,
    };
    // RunState: opened and not yet run, recording, stopped, paused.
    enum : std::int32_t { kRunNotReady = -1, kRunRecording = 1, kRunStopped = 2, kRunPaused = 3 };

    // The new project's spans when it is opened without a file: about 20 s of chart and 0.1 s
    // between samples.
    static constexpr double kDefaultMaxXAxis = 0.000231481;
    static constexpr double kDefaultSampleRate = 0.00000115741;

    // RunState 2, no worker, no channels, the times and spans 0, NeverEnding set and one action
    // column (Open sets both again).
    explicit TDocChannelProject(TDocument* parent);
    // Deletes the channels. A subclass whose worker calls into it stops the worker in its own
    // destructor; what is left here is only joined.
    ~TDocChannelProject() override;

    // ---- properties 10 to 19 by name (exact) and number; others go to TDocument. Values travel in
    // their own type: date-times and spans as double, NeverEnding as bool, the counts and RunState
    // as 32-bit integers. ChannelCount is the number of channels and cannot be written. A RunState
    // different from the current one is handed to ApplyRunState (see SetRunState); the others are
    // plain stores.
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    std::int32_t GetRunStateValue() const { return runState_.load(); }
    // User-interface thread. A change that arrives while an earlier one still waits for the worker
    // (a queued message handled during the wait) is applied after it, in order; one equal to the
    // state at that moment does nothing.
    void SetRunState(std::int32_t state);

    // ---- channels (user-interface thread, except GetChannels)
    // The new channel, or none when that serial number has one already or the worker exists. It
    // gets one default action per column and the next ChannelIndex (which names its log file).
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
    void ClearAllValues();
    void WriteAllLogHeaders();

    // ---- action columns (user-interface thread). Each ends with 2024 to the views and the
    // channels; nothing while the worker exists.
    void AddActionColumn();
    void RemoveActionColumn();
    // One more column than the highest one an enabled action of any channel uses. While the worker
    // exists nothing changes; the fit is made when it is gone.
    void FitActionColumns() override;
    int GetSigActionColumn() const override { return sigActionColumn_.load(); }
    TSigMajorActions GetMajorActions() const;
    // Throws std::out_of_range for a column at or beyond the count (0-based).
    TSigMajorAction GetMajorAction(std::size_t column) const;
    bool SetMajorAction(std::size_t column, const TSigMajorAction& action);
    // The project file's reader: the column count and its major actions as read.
    void SetMajorActions(TSigMajorActions actions);

    // ---- log folder: relative paths are taken below the working folder when used ("" is the
    // working folder itself).
    std::filesystem::path LogFolder() const override;
    void SetLogFolder(std::filesystem::path folder);

    // ---- worker
    bool HasWorker() const override { return hasWorker_.load(); }

protected:
    // The subclass's channel for the serial number, with this project as its parent document.
    virtual TDocLoggerChannel* CreateChannel(const std::string& serialNumber) = 0;
    // Acts on a change of RunState, on the user-interface thread. It stores the new state itself
    // (StoreRunState) at the moment the worker may see it.
    virtual void ApplyRunState(std::int32_t previous, std::int32_t next) = 0;
    void StoreRunState(std::int32_t state) { runState_ = state; }

    // The defaults of a new project: times 0, NeverEnding set, the default spans, one action column
    // with one default major action, FileName the default document name. The channels stay.
    void SetNewProjectDefaults();

    CWorkerThread* Worker() const { return worker_.get(); }
    // Takes the worker and starts it after the pause (user-interface thread).
    void StartWorker(std::unique_ptr<CWorkerThread> worker, unsigned pauseMs);
    // Stops the worker, waits for its end letting events run, joins and deletes it; then makes the
    // fit that was refused while it ran. Nothing without a worker.
    void StopWorker();

private:
    void DeleteChannelAt(std::size_t position);
    void SetColumnCount(std::int32_t columns);

    std::atomic<double> timeStart_{0.0};
    std::atomic<double> timeStop_{0.0};
    std::atomic<double> startLogging_{0.0};
    std::atomic<double> stopLogging_{0.0};
    std::atomic<bool> neverEnding_{true};
    std::atomic<double> maxXAxis_{0.0};
    std::atomic<double> sampleRate_{0.0};
    std::atomic<std::int32_t> sigActionColumn_{1};
    std::atomic<std::int32_t> runState_{kRunStopped};

    // The channels and the major actions; taken briefly, never across a call into a channel.
    mutable std::mutex listMutex_;
    std::vector<TDocLoggerChannel*> channels_; // owned
    TSigMajorActions majorActions_;

    std::filesystem::path logFolder_;

    std::unique_ptr<CWorkerThread> worker_;
    std::atomic<bool> hasWorker_{false};
    bool refitPending_ = false;

    // SetRunState's order (user-interface thread only).
    std::deque<std::int32_t> runStateQueue_;
    bool applyingRunState_ = false;
};

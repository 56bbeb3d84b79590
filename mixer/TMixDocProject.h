#pragma once
// The document of a gas-mixing project: its gas channels (one per instrument, in the order they were
// added), the recording settings and the mix mode as properties 10 to 21, and the mixing worker
// (TRunMixEngine) it starts, pauses and stops whenever RunState changes.
//
// Run control (user-interface thread): 1 claims the instruments, stops polling, hides the tabs a mix
// must keep the user from and starts the worker after 100 ms (or lets a paused one go on); 3 waits,
// letting events run, until the worker has acknowledged the pause at its next cycle (after a pass
// under way) before it gives the instruments back to polling; 2 stops the worker the same way and
// gives them back. The worker never waits for the user-interface thread.
//
// Its file (".mix") is XML: the settings, the mix mode and per channel the instrument's serial number
// and the signals with their shares (WriteXmlFile, ReadXmlFile).
//
// Threads: the worker reads the properties and walks a copy of the channel list; every property is
// atomic. The channel list changes only while no worker exists: adding and deleting channels is
// refused meanwhile.

#include "foundation/DateTimes.h"
#include "foundation/TDocument.h"
#include "logger/CWorkerThread.h"
#include "mixer/TDocGasLogger.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TMixDocProject : public TDocument {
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
        PropRunState = 18,
        PropMixMode = 19,
        PropSollWertMix = 20,
        PropSumOfAllFlows = 21,
    };
    // RunState: opened and not yet run, mixing, stopped, paused.
    enum : std::int32_t { kRunNotReady = -1, kRunMixing = 1, kRunStopped = 2, kRunPaused = 3 };
    // MixMode: every controller takes its share of SollWertMix; or each measuring instrument's value
    // is the total of the controllers that follow it.
    enum : std::int32_t { kMixShares = 0, kMixChained = 1 };

    // The pause before a new worker starts, and its cycles: every 20 ms, every 300 ms while paused.
    static constexpr unsigned kStartPauseMs = 100;
    static constexpr unsigned kCycleMs = 20;
    static constexpr unsigned kPausedCycleMs = 300;

    // The spans of a project opened without a file: about 20 s of chart, 0.1 s between passes.
    static constexpr double kDefaultMaxXAxis = 0.000231481;
    static constexpr double kDefaultSampleRate = 0.00000115741;

    // RunState 2, no channels, every setting 0 or false; "mix" files, Description "Mischer Project".
    explicit TMixDocProject(TDocument* parent = nullptr);
    // Stops a worker still there as RunState 2 does (waiting while events run), gives the
    // instruments back if it held them, then deletes the channels.
    ~TMixDocProject() override;

    // RunState becomes -1 (a worker still there is stopped first). An existing file is read into the
    // project: true only when it was read whole (what was read before a failure stays); File and
    // FileName are left alone. Without a file: the defaults of a new project (StartLogging and
    // StopLogging 0, NeverEnding, the default spans, FileName "noname") and true.
    bool Open(const std::string& path) override;
    // Nothing unless modified. 2046 to the views, the file written under "File" (a never-named project
    // as "noname.mix" in the working folder); a failed write keeps the old file and the modified flag
    // and shows box 1041. Then 2030.
    void Commit() override;
    // True when nothing is left unsaved. A never-named project is committed without a question; a
    // named one asks (Yes commits, No drops the edits, Cancel answers false).
    bool QuerySave(bool ask) override;

    // ---- file
    // 0 when written whole, -10 otherwise (the old file stays as it was). Signals whose name can be
    // no element name are left out; SignalCount still counts them.
    int WriteXmlFile(const std::string& path, const std::string& projectName);
    // 0 when read whole; -11 when the file is not one well-formed element tree; -10 for a file above
    // the size cap, a document type declaration, an unreadable Date, NeverEnding or ShowInView, or a
    // second channel for one serial number. What was read before a failure stays. A channel whose
    // instrument is not listed is left out with box 1061.
    int ReadXmlFile(const std::string& path);
    // The attribute's text; "" when the node or the attribute is missing.
    static std::string ReadAttributeText(const std::string& name, const pugi::xml_node& node);
    static bool IsDeviceInList(const std::string& serialNumber);
    // The date the file read last was saved on (0 when none or not a date of this locale's order).
    TDateTime GetFileDate() const { return fileDate_; }

    // ---- properties 10 to 21 by name (exact) and number; others go to TDocument. Values travel in
    // their own type: date-times, spans, SollWertMix and SumOfAllFlows as double, NeverEnding as bool,
    // ChannelCount, RunState and MixMode as 32-bit integers. ChannelCount is the number of channels
    // and cannot be written. A RunState different from the current one runs the run control (see
    // SetRunState).
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    std::int32_t GetRunState() const { return runState_.load(); }
    // User-interface thread. A change that arrives while an earlier one still waits for the worker
    // (a queued message handled during the wait) is applied after it, in order; one equal to the
    // state at that moment does nothing.
    void SetRunState(std::int32_t state);
    std::int32_t GetMixMode() const { return mixMode_.load(); }
    double GetSumOfAllFlows() const { return sumOfAllFlows_.load(); }

    // ---- channels (user-interface thread, except GetChannels)
    // The new channel with the next ChannelIndex; none when that serial number has one already or
    // the worker exists.
    TDocGasLogger* AddChannel(const std::string& serialNumber);
    // Deletes the channel of that serial number and renumbers the rest; nothing while the worker
    // exists.
    void DeleteChannel(const std::string& serialNumber);
    void RenumberChannels();
    bool HasChannel(const std::string& serialNumber) const;
    TDocGasLogger* GetChannelBySerial(const std::string& serialNumber) const;
    // None outside 0 .. ChannelCount - 1.
    TDocGasLogger* GetChannel(std::int32_t position) const;
    std::int32_t GetChannelCount() const;
    // The channels in list order (the worker walks this copy).
    TDocGasLoggers GetChannels() const;
    // Instruments in the device list minus channels.
    std::int32_t GetFreeDeviceCount() const;
    // Empties every channel's samples (2024 to its views), in list order.
    void ClearAllChannels();
    // Starts every channel's log with its header line, in list order; a file that cannot be written
    // raises a CExceptions naming it.
    void WriteLogHeaders();
    // Writes set-point 0 to every channel's instrument that has the controller function, each tried
    // whatever the others did. Returns, in list order, the serial numbers that kept their set-point:
    // a write that failed or was not confirmed, and a channel whose instrument is no longer listed
    // (its set-point is unknown).
    std::vector<std::string> ZeroAllSetpoints();

    // ---- worker
    bool HasWorker() const { return hasWorker_.load(); }
    // The clock and sleep of the next worker (tests).
    void SetWorkerTiming(TWorkerTiming timing) { timing_ = std::move(timing); }
    // One mixing pass over the channels in list order, with the mix mode read for each channel. Mode
    // 0: every channel takes its share of the total. Mode 1: an instrument without the controller
    // function is only read, and its last value is the total of the controllers that follow; a value
    // lost to a line fault makes that total NaN, so those controllers keep their set-points. A
    // channel not in the device list is skipped in mode 1. Each channel fails alone: a log that
    // cannot be written is reported (queued) once per channel and run, the rest is traced.
    // Worker thread.
    void MixAllChannels(float total);

private:
    void ApplyRunState(std::int32_t previous, std::int32_t next);
    void TakeInstruments();
    void GiveInstrumentsBack();
    void StopWorker();
    void LogSample(TDocGasLogger& channel, TDataLogValue sample);
    bool ReadConfiguration(const pugi::xml_node& node);
    bool ReadGasNode(const pugi::xml_node& node);

    std::atomic<double> timeStart_{0.0};
    std::atomic<double> timeStop_{0.0};
    std::atomic<double> startLogging_{0.0};
    std::atomic<double> stopLogging_{0.0};
    std::atomic<bool> neverEnding_{false};
    std::atomic<double> maxXAxis_{0.0};
    std::atomic<double> sampleRate_{0.0};
    std::atomic<std::int32_t> runState_{kRunStopped};
    std::atomic<std::int32_t> mixMode_{kMixShares};
    std::atomic<float> sollWertMix_{0.0f};
    std::atomic<double> sumOfAllFlows_{0.0};
    TDateTime fileDate_ = 0.0;

    // The channels; taken briefly, never across a call into a channel.
    mutable std::mutex listMutex_;
    TDocGasLoggers channels_; // owned

    std::unique_ptr<CWorkerThread> worker_;
    std::atomic<bool> hasWorker_{false};
    TWorkerTiming timing_;
    // Whether this project holds the mix claim (user-interface thread).
    bool claimed_ = false;
    // Channels whose log failure was reported in this run (worker thread while it runs).
    std::set<const TDocGasLogger*> failuresReported_;

    // SetRunState's order (user-interface thread only).
    std::deque<std::int32_t> runStateQueue_;
    bool applyingRunState_ = false;
};

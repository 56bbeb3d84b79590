#pragma once
// The recorder behind PID tuning: a project of pressure-logger channels (TDocDataLoggerPressure) with
// its recording worker (TRunPressureEngine), the set-points the tuning views hand over, one pending
// device write, and the thread-state word of the views' hold.
//
// Run control (user-interface thread): RunState 1 claims the instruments (EInstrumentHolder::
// PressureLogger) and starts the worker after 100 ms (re-arming every failed channel whose instrument
// is listed again), or lets it go on, then sets the word to 1; 3
// sets the word to 3 (the worker also idles while RunState is 3); 2 stops and joins the worker and
// releases the claim. The communication state is not touched: the claim keeps polling off.
//
// Hand-over: each set-point is written once, at the next sample, and is cleared only when the value
// written is still the one held; a pending write (id 92 only) is cleared only when it is still the one
// performed. Hold: a view sets the word to 4, the worker answers -1 at a pass boundary and touches no
// instrument until the word is 1 again.
//
// Threads: the values lock guards the set-points, the thread-state lock the word and the pending
// write its own (CPendingWrite); none is held while another is taken, across an instrument request or
// a message.
//
// The project file (".bprj", CP1252, LF) is written by Commit; it is never read back. The channels'
// logs lie in "PressureLog" below the working folder.

#include "logger/CPendingWrite.h"
#include "logger/TDocChannelProject.h"
#include "pressure/TDocDataLoggerPressure.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

class TDocDataPresureLogger : public TDocChannelProject {
public:
    // One device write for the worker; an empty serial number: nothing pending.
    using TPendingWrite = CPendingWrite::TWrite;

    // The thread-state word: sample, idle (stopped, paused), hold asked for, held.
    enum : int {
        kThreadRun = 1,
        kThreadStop = 2,
        kThreadPause = 3,
        kThreadHoldRequest = 4,
        kThreadHeld = -1
    };

    static constexpr unsigned kStartPauseMs = 100;
    static constexpr const char* kLogFolder = "PressureLog";

    explicit TDocDataPresureLogger(TDocument* parent = nullptr);
    // Stops and joins a worker still there and releases the claim.
    ~TDocDataPresureLogger() override;

    // RunState -1 and the defaults of a new project, without channels (a running worker is stopped
    // first). Always true; the path is not read.
    bool Open(const std::string& path) override;
    // Writes the file when modified ("noname.bprj" in the working folder when unnamed). A file that
    // cannot be written raises a CExceptions naming it and the project stays modified.
    void Commit() override;
    // False while the project is still modified afterwards (cancelled, or the file not written).
    bool QuerySave(bool ask) override;
    void WriteData(std::ostream& out) override;

    TDocDataLoggerPressure* AddChannel(const std::string& serialNumber);
    TDocDataLoggerPressure* GetChannel(std::int32_t position) const;
    TDocDataLoggerPressure* GetChannelBySerial(const std::string& serialNumber) const;
    void ClearAllChannels() { ClearAllValues(); }
    void WriteLogHeaders() { WriteAllLogHeaders(); }

    // ---- hand-over (user-interface thread)
    void SetFlowSetpoint(float flow);
    void SetPressureSetpoint(float pressure);
    float GetFlowSetpoint() const;
    float GetPressureSetpoint() const;
    void SetThreadState(int state);
    int GetThreadState() const { return threadState_.load(); }
    // Replaces the pending write.
    void SetPendingWrite(const std::string& serial, const std::string& value, std::int32_t orderId);
    TPendingWrite GetPendingWrite() const;

    // ---- recording worker
    // Both set-points, copied under one lock: flow, pressure.
    std::pair<float, float> GetSetpoints() const;
    // The word as it is, answering a hold request (4) with -1 under the same lock.
    int TakeThreadState();
    // Writes VentilAuslastung (92) to the listed instrument and clears the pending write if it is still
    // this one. Anything else, a refusal or a failure leaves it pending.
    void ExecutePendingWrite(const TPendingWrite& write);
    // Samples and records every channel in list order with the same two set-points; clears each
    // set-point a channel took while the project still holds it. As in every run
    // (TDocRunProject::SampleChannels, TDocLoggerChannel::RecordSample): a channel switched off by its
    // instrument takes no sample, a sample without a value is not kept, and a channel whose step fails
    // is reported once per recording (queued) while the next channel follows.
    void SampleAllChannels(float flow, float pressure);

protected:
    TDocLoggerChannel* CreateChannel(const std::string& serialNumber) override;
    void ApplyRunState(std::int32_t previous, std::int32_t next) override;

private:
    mutable std::mutex valuesMutex_; // the set-points
    float flowSetpoint_ = TDocDataLoggerPressure::kNoFlowSetpoint;
    float pressureSetpoint_ = TDocDataLoggerPressure::kNoPressureSetpoint;
    CPendingWrite pending_;

    mutable std::mutex threadStateMutex_; // writes of the word
    std::atomic<int> threadState_{kThreadStop};
};

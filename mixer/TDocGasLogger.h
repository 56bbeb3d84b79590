#pragma once
// One gas channel of a mix project: one instrument, found by its serial-number text in the device
// list, the signals read from it (each with its share of the total mix set-point), the samples taken
// so far and the log file "Gas" + (ChannelIndex + 1) + ".log" in the working folder. The project's
// mixing worker samples it once per pass: a controller reads its signals and takes its share of the
// total on "FlowSoll" (25), an instrument without the controller function in mix mode 1 is only read.
//
// Failures of the instrument: a line fault (a reply missing, short or failing its check) is a missed
// sample, which keeps what it has; anything else (the port's limit of line faults, an exception
// reply, an instrument missing from the device list) switches the channel off with one notice. The
// mix then takes no sample of it until an instrument is assigned again or a new run finds the
// instrument listed again (TDocLoggerChannel); a controller re-armed so takes its share anew at its
// first sample, whatever set-point it reads, since it may have been restarted meanwhile.
//
// Threads: sampling, AddLoggedValue and the failure path run on the mixing worker, everything else on
// the user-interface thread. The signals have a lock of their own beside the base's (samples,
// properties); the worker reads a copy. The base's TSignalSetup list and actions stay empty here.

#include "logger/TDocLoggerChannel.h"
#include "mixer/TGasMixSetup.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDeviceNew;

class TDocGasLogger : public TDocLoggerChannel {
public:
    TDocGasLogger(TDocument* parent, const std::string& serialNumber);
    // Empties the samples (2024 to the views) while everything still stands, then the signals.
    ~TDocGasLogger() override;

    // ---- signals, kept in SignalName order (an unstable sort: equal names may swap)
    TGasMixSetups GetSignals() const;
    std::size_t GetSignalCount() const override;
    // The signal at that position of the sorted list; none outside it.
    std::optional<TGasMixSetup> GetSignal(int index) const;
    // The first signal of that name.
    std::optional<TGasMixSetup> FindSignal(const std::string& name) const;
    bool HasSignal(const std::string& name) const;
    // A new signal (channel index text, name, empty label, no colour, not shown, share 0, state 0);
    // returns the first signal of the name, which is not the new one when the name was there already.
    TGasMixSetup AddNewSignal(const std::string& name);
    TGasMixSetup AddSignal(TGasMixSetup signal);
    // Changes the signal at that position; a new SignalName moves it to its place in name order. False
    // for a position outside the list.
    bool SetSignal(std::size_t position, const TGasMixSetup& signal);
    // Removes every signal of that name.
    void DeleteSignal(const std::string& name);

    // The instrument's current text of the parameter; "0" on any failure, without a word.
    using TDocLoggerChannel::GetDeviceParameterText;
    std::string GetDeviceParameterText(const std::string& name) const { return GetDeviceValueText(name); }

    // ---- sampling, on the mixing worker; failures never leave these
    // Reads every signal in list order and writes the channel's share of the total to "FlowSoll": the
    // share is Percentage % of the total, rounded to a float; it is written unless it is negative, NaN
    // or within 0.0001 of the set-point read, and the sample records it whether written or not. A
    // write the instrument refuses records the set-point it kept. In state 3: an empty sample (time 0)
    // without a request (the mix does not ask a failed channel for one).
    TDataLogValue Sample(float total, ESampleOutcome* outcome = nullptr);
    // Reads every signal of the given device, writes nothing, whatever the state (the mix does not ask a
    // failed channel for one).
    TDataLogValue SampleReadOnly(const std::shared_ptr<CDeviceNew>& device,
                                 ESampleOutcome* outcome = nullptr);

    // Empties the log file and writes its header line ("DateTime", then each signal's name after a
    // TAB and a blank). A file that cannot be written raises a CExceptions naming it.
    void WriteLogHeader();

    // The channel state: 0 working, 3 failed. Setting is meant for 0.
    int GetChannelState() const { return GetSamplingMode(); }
    void SetChannelState(int state) { SetSamplingMode(state); }

    // The set-points the signal set-up frame computes from the channel's script; only kept here.
    std::vector<float> GetSetpointList() const;
    void SetSetpointList(std::vector<float> setpoints);

    // The instrument's gas text (parameter 34) as the mixer tree last read it, for the channel's name
    // while the instrument cannot be asked; empty until one was read. User-interface thread.
    const std::string& GetGasText() const { return gasText_; }
    void SetGasText(std::string text) { gasText_ = std::move(text); }

protected:
    // The time, then every value of the sample in name order, each after a TAB and a blank.
    std::string LogLine(const TDataLogValue& sample) const override;
    std::string LogHeader() const override;
    int AddLoggedValueLine() const override { return 228; }
    std::string AddLoggedValueUnknownMessage() const override;
    void Resumed() override { shareOwed_ = true; }

private:
    TDataLogValue Read(const std::shared_ptr<CDeviceNew>& device, const TGasMixSetups& setups,
                       const float* total, ESampleOutcome* outcome);
    std::string TakeShare(CDeviceNew& device, const TGasMixSetup& signal, float total);

    // Whether the share is to be written at the next sample even when the set-point read is the share.
    std::atomic<bool> shareOwed_{false};

    mutable std::mutex signalsMutex_;
    TGasMixSetups signals_;
    std::vector<float> setpoints_;

    std::string gasText_;
};

using TDocGasLoggers = std::vector<TDocGasLogger*>;

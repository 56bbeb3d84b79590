#pragma once
// One channel of a data-logger project: one instrument, found by its serial-number text in the device
// list, sampled on the project's recording worker. A sample reads every signal in name order and
// writes the next entry of the channel's set-point list to "FlowSoll" (25) or "Press_Setpoint" (187);
// once the list is used up it writes no further set-point and reads the set-point signals as it reads
// the others, so every line keeps the set-point the instrument holds (the project ends the recording
// when the longest script of its channels has run).
//
// Failures of the instrument: a line fault (a reply missing, short or failing its check) is a missed
// sample, which keeps what it has; anything else (the port's limit of line faults, an exception
// reply, an instrument missing from the device list) switches the channel off with one notice, and
// its later samples are empty until an instrument is assigned again or a new recording finds the
// instrument listed again.

#include "logger/TDocLoggerChannel.h"

#include <vector>

class TDocDataLogger : public TDocLoggerChannel {
public:
    // "FlowSoll" and "Press_Setpoint" take the set-points, by their names alone: the set-up frame's
    // labels only name them to the user.
    static constexpr const char* kFlowSetpointSignal = "FlowSoll";
    static constexpr const char* kPressureSetpointSignal = "Press_Setpoint";

    TDocDataLogger(TDocument* parent, const std::string& serialNumber);

    // One sample of the instrument. Recording worker; returns at once also when it fails.
    TDataLogValue Sample();

    // The set-points computed from the script, one per sample call from the first after the samples
    // were emptied, and the sample interval in seconds they were computed for (0: a list that holds at
    // any interval).
    std::vector<float> GetSetpointList() const;
    double GetSetpointInterval() const;
    void SetSetpointList(std::vector<float> setpoints, double interval = 0.0);
    // Whether the channel has a script to write: a set-point list and a set-point signal.
    bool HasScript() const;
    // Whether a channel with a script has written the last entry of its list.
    bool SetpointListUsedUp() const;

protected:
    int AddLoggedValueLine() const override { return 481; }
    void SamplesCleared() override { passes_ = 0; }

private:
    static bool HasScript(const std::vector<float>& setpoints, const TSetupSignals& setups);

    // Sample calls since the samples were emptied (recording worker; reset while no worker runs).
    std::atomic<std::size_t> passes_{0};
    mutable std::mutex setpointsMutex_;
    std::vector<float> setpoints_;
    double setpointInterval_ = 0.0;
};

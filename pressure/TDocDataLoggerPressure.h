#pragma once
// One recorded instrument of a pressure-logger project (TDocDataPresureLogger): the data-logger
// channel's signals, actions, properties, samples and log file, sampled by the project's recording
// worker with the flow or pressure set-point the tuning views handed over written first.
//
// A sample goes through the signals in name order: "FlowSoll" writes the handed flow set-point (a
// value >= 0) and reads the set-point back; "Press_Setpoint" reads the set-point and writes the handed
// pressure set-point (a value above -6e7); every other signal is one read. Both set-point signals are
// recognised by their names alone. The last pressure set-point written is logged on the later
// samples too, across recordings.
//
// Failures of the instrument: a line fault ends the sample with what it has and leaves the channel
// on; anything else (an exception reply, the port's limit of line faults, an instrument missing from
// the device list) switches the channel off with one queued notice, and it takes no sample until a
// new recording finds its instrument listed again (TDocLoggerChannel). A set-point the sample did not
// write stays handed over.
//
// Its log is "CH" + (ChannelIndex + 1) + ".log" in the project's log folder, LF line ends: the header
// names the signals and one "Alarm" column per action, each line holds the time and the sample's
// values in name order.

#include "logger/TDocLoggerChannel.h"

#include <string>

class TDocDataLoggerPressure : public TDocLoggerChannel {
public:
    static constexpr const char* kFlowSetpointSignal = "FlowSoll";
    static constexpr const char* kPressureSetpointSignal = "Press_Setpoint";
    // A pressure set-point at or below this is none; so is a negative flow set-point.
    static constexpr float kNoPressureSetpoint = -6e7f;
    static constexpr float kNoFlowSetpoint = -1.0f;

    static bool IsFlowSetpoint(float flow) { return flow >= 0.0f; }
    static bool IsPressureSetpoint(float pressure) { return pressure > kNoPressureSetpoint; }

    // What became of the handed set-points in one sample: written (or none for this channel to
    // write), or still to be written.
    struct TSampleResult {
        bool flowTaken = true;
        bool pressureTaken = true;
    };

    // Switched on, view mode 0.
    TDocDataLoggerPressure(TDocument* parent, const std::string& serialNumber);
    ~TDocDataLoggerPressure() override;

    // One sample (recording worker). Failures never leave it. `result`, when given, says whether the
    // set-points were taken: a set-point is left to the next sample when this channel has its signal
    // and the sample ended before writing it or the instrument refused it.
    TDataLogValue SampleDevice(float flow, float pressure, TSampleResult* result = nullptr);

    // The pressure set-point this channel wrote last; kNoPressureSetpoint when none.
    float GetLastPressureSetpoint() const { return lastPressure_.load(); }

protected:
    std::string LogLine(const TDataLogValue& sample) const override;
    std::string LogHeader() const override;
    // Six significant digits, "." (the general form).
    std::string ScaleText(double value) const override;
    int AddLoggedValueLine() const override { return 365; }

private:
    std::atomic<float> lastPressure_{kNoPressureSetpoint};
};

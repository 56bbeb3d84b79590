#pragma once
// The physics behind one simulated instrument: the gas flow through it, its temperature,
// totaliser, valve, analog input and pressure, advanced in steps of simulated time. It knows
// nothing of registers; the instrument hands it the inputs and publishes the outputs.

#include <cstdint>
#include <random>

namespace sim {

struct PlantSettings {
    double tau = 0.5;       // time constant of the flow and valve (and pressure) lag, seconds
    double noise = 0.002;   // standard deviation of the measured flow, relative to the flow
    std::uint32_t seed = 1; // of the noise
};

struct PlantInputs {
    bool controller = false;         // FunctionsSelected bit 0x01
    bool pressureController = false; // FunctionsSelected bit 0x20
    int controlMode = 0;             // ControlMode
    double setpoint = 0.0;           // FlowSoll, in the flow unit
    double range = 100.0;            // FlowRange of the selected table
    double pressureSetpoint = 0.0;   // Press_Setpoint
    // The gains of the active pressure PID set (Press_PIDSelect); Kp 0: a plain first-order lag.
    double pressureKp = 0.0;
    double pressureKi = 0.0;
    double pressureKd = 0.0;
    double meterFlow = 0.0; // what a meter sees on its line
};

struct PlantOutputs {
    double flow = 0.0;         // measured, with noise (FlowIst, FlowWithoutFilter)
    double filteredFlow = 0.0; // without noise
    double temperature = 21.5; // °C
    double totaliser = 0.0;    // the flow unit times minutes (the flow unit is per minute)
    double analogInput = 0.0;  // volts, 10 V = full range
    double valve = 0.0;        // per cent
    double pressure = 0.0;     // in the pressure unit
    std::uint16_t alarm = 0;   // Alarm: bit 0x1 while the measured flow is negative
    std::uint16_t hardwareError = 0;
    std::int16_t sensorTicks = 0;         // 32000 = full range, with noise
    std::int16_t sensorTicksFiltered = 0; // without noise
};

class Plant {
public:
    static constexpr std::uint16_t kNegativeFlowAlarm = 0x1;

    explicit Plant(PlantSettings settings = {});

    // Inputs hold until the next call; advance() integrates with the ones set last.
    void setInputs(const PlantInputs& inputs);
    void advance(double seconds);
    const PlantOutputs& outputs() const { return out_; }

    // A written totaliser value (a reset to 0 above all) is where it counts on from.
    void setTotaliser(double value);
    // Bits that stay set in Alarm and HardwareError on top of what the plant reports.
    void forceBits(std::uint16_t alarm, std::uint16_t hardwareError);
    // Power-up: at rest, nothing counted, nothing forced, the noise from its seed again.
    void reset();

    // The flow modes of ControlMode, in which a controller follows FlowSoll.
    static bool isFlowMode(int mode) { return mode == 0 || mode == 1; }
    static bool isPressureMode(int mode) { return mode == 5 || mode == 6; }

private:
    void publish();
    // The pressure loop over one step; returns the loop's effort (0..1 of the valve).
    double advancePressure(double seconds, double keep);

    PlantSettings settings_;
    PlantInputs in_;
    PlantOutputs out_;
    std::mt19937 random_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
    double time_ = 0.0;
    double flow_ = 0.0;         // true flow
    double target_ = 0.0;       // where the flow is heading
    double pressureRate_ = 0.0; // d(pressure)/dt of the second-order loop
    double flowNoise_ = 0.0;    // the standard-normal draws of the last step
    double temperatureNoise_ = 0.0;
    std::uint16_t forcedAlarm_ = 0;
    std::uint16_t forcedHardwareError_ = 0;
};

} // namespace sim

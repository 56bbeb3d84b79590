#include "sim/Plant.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr double kTicksFullRange = 32000.0;
// The temperature wanders slowly around room temperature, as a thermal sensor in a lab does.
constexpr double kRoomTemperature = 21.5;
constexpr double kTemperatureSwing = 0.2;
constexpr double kTemperaturePeriod = 600.0;
// The pressure loop: integration step, and the span beyond which a step counts as settled.
constexpr double kPressureStep = 0.002;
constexpr double kPressureSettled = 600.0;
// The effort that holds the set-point against the outlet's leak: half the valve.
constexpr double kHoldingEffort = 0.5;
// How many time constants of gas the vessel takes in to raise its pressure by the set-point's worth.
constexpr double kVesselTaus = 5.0;

std::int16_t ticks(double flow, double range) {
    if (!(range > 0))
        return 0;
    return std::int16_t(std::lround(std::clamp(flow / range * kTicksFullRange, -32768.0, 32767.0)));
}

} // namespace

Plant::Plant(PlantSettings settings) : settings_(settings), random_(settings.seed) {
    publish();
}

void Plant::setInputs(const PlantInputs& inputs) {
    in_ = inputs;
}

void Plant::setTotaliser(double value) {
    out_.totaliser = value;
}

void Plant::forceBits(std::uint16_t alarm, std::uint16_t hardwareError) {
    forcedAlarm_ = alarm;
    forcedHardwareError_ = hardwareError;
    publish();
}

void Plant::reset() {
    random_.seed(settings_.seed);
    gauss_.reset();
    time_ = 0.0;
    flow_ = target_ = 0.0;
    pressureRate_ = 0.0;
    forcedAlarm_ = forcedHardwareError_ = 0;
    flowNoise_ = temperatureNoise_ = 0.0;
    out_ = PlantOutputs{};
    publish();
}

void Plant::advance(double dt) {
    if (!(dt > 0))
        return;
    time_ += dt;
    const double range = in_.range > 0 ? in_.range : 0.0;
    const bool following = in_.controller && isFlowMode(in_.controlMode);
    const bool pressureLoop = in_.pressureController && isPressureMode(in_.controlMode);
    const double setpoint = std::clamp(in_.setpoint, 0.0, range);
    const double tau = settings_.tau > 0 ? settings_.tau : 1e-9;
    const double keep = std::exp(-dt / tau);
    if (!in_.controller && !pressureLoop)
        target_ = in_.meterFlow;
    else if (following)
        target_ = setpoint;
    // A controller in another mode holds the flow where it is heading.
    if (pressureLoop) {
        // The pressure loop drives the valve; the flow follows the valve.
        const double effort = advancePressure(dt, keep);
        target_ = effort * range;
        out_.valve = effort * 100.0;
    }

    // First-order lag, solved exactly over the step so that long steps (a slow poll) stay right.
    const double start = flow_;
    flow_ = target_ + (start - target_) * keep;
    out_.totaliser += (target_ * dt + (start - target_) * tau * (1.0 - keep)) / 60.0;

    if (pressureLoop) {
        // The valve was set by the pressure loop above.
    } else if (!in_.controller) {
        out_.valve = 0.0;
        out_.analogInput = 0.0;
    } else if (following) {
        const double share = range > 0 ? setpoint / range : 0.0;
        out_.analogInput = share * 10.0;
        // The valve shuts at once at set-point 0; otherwise it opens or closes with the flow.
        const double valveTarget = share * 100.0;
        out_.valve = valveTarget <= 0 ? 0.0 : valveTarget + (out_.valve - valveTarget) * keep;
    }

    // One draw per step: reads at one simulated time all see the same values.
    flowNoise_ = gauss_(random_);
    temperatureNoise_ = gauss_(random_);
    publish();
}

double Plant::advancePressure(double dt, double keep) {
    const double target = in_.pressureSetpoint;
    const double before = out_.pressure;
    if (!(in_.pressureKp > 0)) {
        out_.pressure = target + (before - target) * keep;
        pressureRate_ = 0.0;
    } else if (dt > kPressureSettled) {
        out_.pressure = target;
        pressureRate_ = 0.0;
    } else {
        // A second-order loop: Kp sets how fast it answers, Ki adds overshoot, Kd damps it again.
        const double tau = settings_.tau > 0 ? settings_.tau : 1e-9;
        const double omega = std::sqrt(in_.pressureKp / 100.0) / tau;
        const double zeta = std::clamp((1.0 + std::max(in_.pressureKd, 0.0) / 50.0) /
                                           (1.0 + std::max(in_.pressureKi, 0.0) / 50.0),
                                       0.05, 3.0);
        double x = before;
        double v = pressureRate_;
        for (double left = dt; left > 0; left -= kPressureStep) {
            const double h = std::min(left, kPressureStep);
            v += h * (omega * omega * (target - x) - 2.0 * zeta * omega * v);
            x += h * v;
        }
        out_.pressure = x;
        pressureRate_ = v;
    }
    // What the valve must deliver: the leak at this pressure plus what raises it.
    const double scale = std::max(std::abs(target), 1.0);
    return std::clamp(kHoldingEffort * (out_.pressure + kVesselTaus * settings_.tau * pressureRate_) / scale,
                      0.0, 1.0);
}

void Plant::publish() {
    const double noise = settings_.noise;
    out_.filteredFlow = flow_;
    out_.flow = flow_ + flowNoise_ * noise * std::abs(flow_);
    out_.temperature = kRoomTemperature +
                       kTemperatureSwing * std::sin(2.0 * std::numbers::pi * time_ / kTemperaturePeriod) +
                       temperatureNoise_ * noise * 5.0;
    out_.sensorTicks = ticks(out_.flow, in_.range);
    out_.sensorTicksFiltered = ticks(flow_, in_.range);
    out_.alarm = std::uint16_t((out_.flow < 0 ? kNegativeFlowAlarm : 0) | forcedAlarm_);
    out_.hardwareError = forcedHardwareError_;
}

} // namespace sim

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
    const double setpoint = std::clamp(in_.setpoint, 0.0, range);
    if (!in_.controller)
        target_ = in_.meterFlow;
    else if (following)
        target_ = setpoint;
    // A controller in another mode holds the flow where it is heading.

    // First-order lag, solved exactly over the step so that long steps (a slow poll) stay right.
    const double tau = settings_.tau > 0 ? settings_.tau : 1e-9;
    const double keep = std::exp(-dt / tau);
    const double start = flow_;
    flow_ = target_ + (start - target_) * keep;
    out_.totaliser += (target_ * dt + (start - target_) * tau * (1.0 - keep)) / 60.0;

    if (!in_.controller) {
        out_.valve = 0.0;
        out_.analogInput = 0.0;
    } else if (following) {
        const double share = range > 0 ? setpoint / range : 0.0;
        out_.analogInput = share * 10.0;
        // The valve shuts at once at set-point 0; otherwise it opens or closes with the flow.
        const double valveTarget = share * 100.0;
        out_.valve = valveTarget <= 0 ? 0.0 : valveTarget + (out_.valve - valveTarget) * keep;
    }
    if (in_.pressureController && isPressureMode(in_.controlMode))
        out_.pressure = in_.pressureSetpoint + (out_.pressure - in_.pressureSetpoint) * keep;

    // One draw per step: reads at one simulated time all see the same values.
    flowNoise_ = gauss_(random_);
    temperatureNoise_ = gauss_(random_);
    publish();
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

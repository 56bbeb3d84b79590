// The plant behind a simulated instrument, stepped by hand: the flow's lag, the valve, the
// totaliser, the meter, the pressure loop, the alarm and the seeded noise.

#include "sim/Plant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sim_Plant_test {

namespace {

// Time constant of the flow lag in seconds. Most runs and checks below are expressed as multiples
// of it.
constexpr double kTau = 0.5;

// Zero noise keeps the outputs deterministic, which lets the tests compare them to 1e-6 or
// exactly.
sim::Plant quietPlant() {
    sim::PlantSettings s;
    s.tau = kTau;
    s.noise = 0.0;
    return sim::Plant(s);
}

// Control mode 0 is one the flow follows, since mode 2 does not. The range defaults to 100, so a
// set-point reads directly as a percentage.
sim::PlantInputs controllerAt(double setpoint, double range = 100.0) {
    sim::PlantInputs in;
    in.controller = true;
    in.controlMode = 0;
    in.setpoint = setpoint;
    in.range = range;
    return in;
}

void run(sim::Plant& plant, double seconds, double step) {
    // The 1e-9 margin stops rounding in the summed steps from adding one more step. Ten steps of
    // 0.05 can sum to just under 0.5, and without the margin an eleventh step would run.
    for (double t = 0; t < seconds - 1e-9; t += step)
        plant.advance(step);
}

TEST(Plant, FlowFollowsTheSetpointWithAFirstOrderLagWhateverTheStepSize) {
    // With a single step of kTau, reaching 63 % (31.606 of 50) needs each step to apply the exact
    // factor 1 - e^(-step/tau). A plain Euler step would jump straight to 50.
    for (double step : {kTau, kTau / 10, kTau / 100}) {
        SCOPED_TRACE(step);
        sim::Plant plant = quietPlant();
        plant.setInputs(controllerAt(50.0));
        run(plant, kTau, step);
        EXPECT_NEAR(plant.outputs().flow, 50.0 * (1 - std::exp(-1.0)), 1e-6); // 63 % of the way
        run(plant, 4 * kTau, step);
        // After 5 tau the remaining gap is 50 e^-5, about 0.34, which is inside the 0.5 tolerance.
        EXPECT_NEAR(plant.outputs().flow, 50.0, 0.5); // within 1 % after 5 tau
    }
}

TEST(Plant, TheTotaliserIsTheIntegralOfTheFlow) {
    sim::Plant plant = quietPlant();
    plant.setInputs(controllerAt(50.0));
    const double seconds = 10.0;
    run(plant, seconds, 0.01);
    // Flow per minute: 50 (t - tau (1 - e^(-t/tau))) / 60.
    const double expected = 50.0 * (seconds - kTau * (1 - std::exp(-seconds / kTau))) / 60.0;
    EXPECT_NEAR(plant.outputs().totaliser, expected, expected * 0.01);

    plant.setTotaliser(0.0);
    plant.advance(60.0);
    // After the reset the flow is already at 50, so 60 s adds 50 x 60 / 60, which is 50.
    EXPECT_NEAR(plant.outputs().totaliser, 50.0, 0.5); // a reset counts on from 0
}

TEST(Plant, TheValveOpensWithTheFlowAndShutsAtSetpointZero) {
    sim::Plant plant = quietPlant();
    plant.setInputs(controllerAt(50.0));
    double last = plant.outputs().valve;
    for (int i = 0; i < 10; ++i) {
        plant.advance(kTau / 4);
        EXPECT_GT(plant.outputs().valve, last);
        last = plant.outputs().valve;
    }
    // 50 / 100 x 10 V gives 5 V.
    EXPECT_NEAR(plant.outputs().analogInput, 5.0, 1e-9); // set-point / range x 10 V
    run(plant, 10 * kTau, kTau);
    EXPECT_NEAR(plant.outputs().valve, 50.0, 0.1);

    plant.setInputs(controllerAt(0.0));
    plant.advance(0.01);
    // A set-point of 0 shuts the valve within 0.01 s instead of following the lag.
    EXPECT_EQ(plant.outputs().valve, 0.0);
    EXPECT_EQ(plant.outputs().analogInput, 0.0);
}

TEST(Plant, AControllerNeverFlowsBeyondItsRangeOrBelowZero) {
    const struct {
        double setpoint;
        double flow;
    } cases[] = {{150.0, 100.0}, {-20.0, 0.0}, {100.0, 100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setpoint);
        sim::Plant plant = quietPlant();
        plant.setInputs(controllerAt(c.setpoint));
        plant.advance(20 * kTau);
        EXPECT_NEAR(plant.outputs().flow, c.flow, 1e-6);
    }
}

TEST(Plant, AMeterIgnoresTheSetpointAndFollowsItsLine) {
    sim::Plant plant = quietPlant();
    sim::PlantInputs in = controllerAt(50.0);
    in.controller = false;
    in.meterFlow = 12.0;
    plant.setInputs(in);
    plant.advance(20 * kTau);
    EXPECT_NEAR(plant.outputs().flow, 12.0, 1e-6);
    // A meter's valve stays at 0 while its flow follows meterFlow.
    EXPECT_EQ(plant.outputs().valve, 0.0);
}

TEST(Plant, AControllerOutsideTheFlowModesDoesNotFollowTheSetpoint) {
    sim::Plant plant = quietPlant();
    sim::PlantInputs in = controllerAt(50.0);
    in.controlMode = 2;
    plant.setInputs(in);
    plant.advance(20 * kTau);
    // Mode 2 is not a flow mode, so the flow stays at exactly 0 despite a set-point of 50.
    EXPECT_EQ(plant.outputs().flow, 0.0);
}

TEST(Plant, NegativeFlowRaisesTheAlarmBitAndForcedBitsStayOnTop) {
    sim::Plant plant = quietPlant();
    sim::PlantInputs in;
    in.meterFlow = -5.0;
    plant.setInputs(in);
    plant.advance(kTau);
    EXPECT_EQ(plant.outputs().alarm, sim::Plant::kNegativeFlowAlarm);

    plant.forceBits(0x0100, 0x0004);
    // After 0x0100 is forced, the alarm reads 0x0101, which keeps the negative-flow bit already
    // raised. The hardware-error bits are forced separately.
    EXPECT_EQ(plant.outputs().alarm, 0x0101);
    EXPECT_EQ(plant.outputs().hardwareError, 0x0004);
    in.meterFlow = 5.0;
    plant.setInputs(in);
    plant.advance(20 * kTau);
    // Positive flow clears the computed bit, but the forced 0x0100 stays until reset clears both
    // words.
    EXPECT_EQ(plant.outputs().alarm, 0x0100);

    plant.reset();
    EXPECT_EQ(plant.outputs().alarm, 0);
    EXPECT_EQ(plant.outputs().hardwareError, 0);
}

TEST(Plant, PressureFollowsItsSetpointOnlyOnAPressureControllerInAPressureMode) {
    const struct {
        bool pressureController;
        int mode;
        double pressure;
    } cases[] = {{true, 5, 2.0}, {true, 6, 2.0}, {true, 1, 0.0}, {false, 5, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        sim::Plant plant = quietPlant();
        sim::PlantInputs in = controllerAt(0.0);
        in.pressureController = c.pressureController;
        in.controlMode = c.mode;
        in.pressureSetpoint = 2.0;
        plant.setInputs(in);
        plant.advance(20 * kTau);
        EXPECT_NEAR(plant.outputs().pressure, c.pressure, 1e-6);
    }
}

// The time the pressure of a pressure loop with these gains takes to 63 % of a step to 2 bar.
double timeTo63(double kp, double ki, double kd) {
    sim::Plant plant = quietPlant();
    sim::PlantInputs in = controllerAt(0.0);
    in.pressureController = true;
    in.controlMode = 5;
    in.pressureSetpoint = 2.0;
    in.pressureKp = kp;
    in.pressureKi = ki;
    in.pressureKd = kd;
    plant.setInputs(in);
    double t = 0;
    // Advances in steps of 0.01 s until the pressure reaches 1.26 bar. The 60 s cap means a loop
    // that never gets there returns about 60.
    while (plant.outputs().pressure < 0.63 * 2.0 && t < 60) {
        plant.advance(0.01);
        t += 0.01;
    }
    return t;
}

// Runs 2000 steps of 0.005 s, which is 10 s, in mode 6 with Kp 100, then returns the peak pressure
// minus 2 bar. The result is negative if the peak never reaches the set-point.
double overshoot(double ki) {
    sim::Plant plant = quietPlant();
    sim::PlantInputs in = controllerAt(0.0);
    in.pressureController = true;
    in.controlMode = 6;
    in.pressureSetpoint = 2.0;
    in.pressureKp = 100;
    in.pressureKi = ki;
    plant.setInputs(in);
    double peak = 0;
    for (int i = 0; i < 2000; ++i) {
        plant.advance(0.005);
        peak = std::max(peak, plant.outputs().pressure);
    }
    return peak - 2.0;
}

TEST(Plant, TheActiveSetShapesThePressureStepKpSpeedsItKiOvershoots) {
    // Doubling Kp from 120 to 240 must shorten the rise time. Ki 100 must overshoot more than Ki
    // 10, and by more than 0.1 bar.
    EXPECT_LT(timeTo63(240, 30, 5), timeTo63(120, 30, 5));
    EXPECT_GT(overshoot(100), overshoot(10));
    EXPECT_GT(overshoot(100), 0.1);
    // Any step size reaches the same pressure.
    for (double step : {0.001, 0.05, 1.0}) {
        sim::Plant plant = quietPlant();
        sim::PlantInputs in = controllerAt(0.0);
        in.pressureController = true;
        in.controlMode = 5;
        in.pressureSetpoint = 2.0;
        in.pressureKp = 120;
        in.pressureKi = 30;
        plant.setInputs(in);
        run(plant, 20, step);
        EXPECT_NEAR(plant.outputs().pressure, 2.0, 1e-3) << step;
    }
}

TEST(Plant, InPressureControlTheValveAndTheFlowFollowTheLoopsEffort) {
    sim::Plant plant = quietPlant();
    sim::PlantInputs in = controllerAt(0.0, 100.0);
    in.pressureController = true;
    in.controlMode = 5;
    in.pressureSetpoint = 4.0;
    in.pressureKp = 100;
    plant.setInputs(in);
    plant.advance(0.2);
    const double rising = plant.outputs().valve;
    // Early in the rise the loop opens the valve past the 50 that holds 4 bar, then settles back
    // to 50. The filtered flow settles at the same 50 with a range of 100.
    EXPECT_GT(rising, 50.0) << "more than holding while the pressure rises";
    run(plant, 30, 0.01);
    EXPECT_NEAR(plant.outputs().valve, 50.0, 0.5) << "half open holds the set-point";
    EXPECT_NEAR(plant.outputs().filteredFlow, 50.0, 0.5);
}

TEST(Plant, NoiseIsSmallAndRepeatsWithItsSeed) {
    // Uses the default noise with only the seed set. It settles for 10 s, then samples the flow
    // 200 times at 0.1 s intervals.
    auto series = [](std::uint32_t seed) {
        sim::PlantSettings s;
        s.seed = seed;
        sim::Plant plant(s);
        plant.setInputs(controllerAt(50.0));
        plant.advance(20 * kTau);
        std::vector<double> flows;
        for (int i = 0; i < 200; ++i) {
            plant.advance(0.1);
            flows.push_back(plant.outputs().flow);
            EXPECT_NEAR(plant.outputs().temperature, 21.5, 0.5);
        }
        return flows;
    };
    const auto a = series(7);
    // The same seed must give a bit-identical series, and a different seed must give a different
    // one.
    EXPECT_EQ(a, series(7));
    EXPECT_NE(a, series(8));
    double sum = 0, squares = 0;
    for (double f : a) {
        sum += f - 50.0;
        squares += (f - 50.0) * (f - 50.0);
    }
    // The population standard deviation, worked out as the root of E[x²] - E[x]² over the 200
    // deviations from 50.
    const double spread = std::sqrt(squares / a.size() - (sum / a.size()) * (sum / a.size()));
    EXPECT_GT(spread, 0.05); // 0.2 % of 50 is 0.1
    EXPECT_LT(spread, 0.2);
}

} // namespace

} // namespace sim_Plant_test

/*
 * Tests that an alarm word sets each alarm LED to state 1 where its bit is set and to 2 where it
 * is clear, and that only LEDs whose state changes are repainted and returned. Tests also that
 * flow alarm flags add to the device's counters and the page's edit texts on each poll that saw
 * them.
 */
#include "shell/CAlarmLedState.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

namespace shell_CAlarmLedState_test {

TEST(AlarmLeds, EachBitOfTheAlarmWordLightsItsLedAndASteadyWordRepaintsNothing) {
    CAlarmLedState page;
    std::vector<std::pair<EAlarmLed, int>> repaints;
    page.repaintLed = [&](EAlarmLed led, int state) { repaints.emplace_back(led, state); };
    // 0x021 has bits 0 and 5 set, and the loop expects exactly the power-up and communication LEDs
    // at 1 and every other LED up to the current-alarm one at 2.
    page.ShowAlarmLeds(0x021);
    for (int i = 0; i <= static_cast<int>(EAlarmLed::JvLEDCurrentAlarm); ++i) {
        const auto led = static_cast<EAlarmLed>(i);
        const bool set = led == EAlarmLed::JvLEDPowerUpAlarm || led == EAlarmLed::JvLEDCommunicationError;
        EXPECT_EQ(page.State(led), set ? 1 : 2) << i;
    }
    // The first word moves every LED away from its initial state, so 11 repaints follow; sending
    // the same word again returns no changes and adds no repaints.
    EXPECT_EQ(repaints.size(), 11u);
    EXPECT_TRUE(page.ShowAlarmLeds(0x021).empty());
    EXPECT_EQ(repaints.size(), 11u);
    // 0x421 is 0x021 plus bit 10, so the current-alarm LED is the only change returned.
    EXPECT_EQ(page.ShowAlarmLeds(0x421), (std::vector<EAlarmLed>{EAlarmLed::JvLEDCurrentAlarm}));
}

TEST(AlarmLeds, FlowAlarmFlagsCountThePollsThatSawThemOnTheDevice) {
    CAlarmLedState page;
    FakeDevice device;
    // Flags 0x3 bump both device counters on each call, so two polls give 2 on the device and "2"
    // in both edit texts.
    page.CountFlowAlarms(0x3, device);
    page.CountFlowAlarms(0x3, device);
    EXPECT_EQ(device.getNegFlowCounter(), 2);
    EXPECT_EQ(device.getNegThresholdCounter(), 2);
    EXPECT_EQ(page.EditNegFlowCounter, "2");
    EXPECT_EQ(page.EditNegThresholdCounter, "2");
    EXPECT_EQ(page.State(EAlarmLed::JvLEDNegativeFlow), 1);
    // Flags 0x2 drop bit 0, so the negative-flow LED falls to 2 and is returned as changed, its
    // counter stays at 2 and only the threshold counter goes on to 3.
    const auto changed = page.CountFlowAlarms(0x2, device);
    EXPECT_EQ(changed, (std::vector<EAlarmLed>{EAlarmLed::JvLEDNegativeFlow}));
    EXPECT_EQ(page.State(EAlarmLed::JvLEDNegativeFlow), 2);
    EXPECT_EQ(device.getNegFlowCounter(), 2);
    EXPECT_EQ(device.getNegThresholdCounter(), 3);
}

} // namespace shell_CAlarmLedState_test

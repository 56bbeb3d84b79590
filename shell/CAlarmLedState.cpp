/*
 * Maps alarm bits to LED states, 1 for a set bit and 2 for a clear one, through setState, which
 * keeps each LED's last state and repaints and reports only on a change. Tags start at 0, so the
 * first call of either method reports every LED it covers.
 */
#include "shell/CAlarmLedState.h"

#include "devices/CDeviceNew.h"

bool CAlarmLedState::setState(EAlarmLed led, int state) {
    int& tag = tags_[static_cast<int>(led)];
    if (tag == state)
        return false;
    tag = state;
    if (repaintLed)
        repaintLed(led, state);
    return true;
}

std::vector<EAlarmLed> CAlarmLedState::ShowAlarmLeds(int alarmWord) {
    std::vector<EAlarmLed> changed;
    // Bits 0 to 10, one per LED up to JvLEDCurrentAlarm; the two flow LEDs come from
    // CountFlowAlarms. Example: word 0x5 puts the first and third LEDs at 1 and the other nine at
    // 2.
    for (int bit = 0; bit <= static_cast<int>(EAlarmLed::JvLEDCurrentAlarm); ++bit) {
        const auto led = static_cast<EAlarmLed>(bit);
        if (setState(led, (alarmWord & (1 << bit)) ? 1 : 2))
            changed.push_back(led);
    }
    return changed;
}

std::vector<EAlarmLed> CAlarmLedState::CountFlowAlarms(int alarmFlags, CDeviceNew& device) {
    std::vector<EAlarmLed> changed;
    // The counter grows on every call that sees the bit, so a steady alarm keeps counting while
    // its LED stays unchanged.
    if (alarmFlags & 0x1) {
        device.setNegFlowCounter(device.getNegFlowCounter() + 1);
        EditNegFlowCounter = std::to_string(device.getNegFlowCounter());
    }
    if (setState(EAlarmLed::JvLEDNegativeFlow, (alarmFlags & 0x1) ? 1 : 2))
        changed.push_back(EAlarmLed::JvLEDNegativeFlow);
    if (alarmFlags & 0x2) {
        device.setNegThresholdCounter(device.getNegThresholdCounter() + 1);
        EditNegThresholdCounter = std::to_string(device.getNegThresholdCounter());
    }
    if (setState(EAlarmLed::JvLEDThresholdExceedsFlow, (alarmFlags & 0x2) ? 1 : 2))
        changed.push_back(EAlarmLed::JvLEDThresholdExceedsFlow);
    if ((alarmFlags & 0x3) && countersChanged)
        countersChanged();
    return changed;
}

#pragma once
// What the alarm page's thirteen LEDs show: state 1 (its alarm bit set) or 2 (clear), one per LED,
// and the two flow-alarm counter fields. The alarm page owns one and paints from it; polling feeds it.
// An LED is repainted only when its state changes, so a steady alarm word costs no painting.

#include <array>
#include <functional>
#include <string>
#include <vector>

class CDeviceNew;

enum class EAlarmLed {
    JvLEDPowerUpAlarm,
    JvLEDAnalogCoilAlarm,
    JvLEDPWM,
    JvLEDSW,
    JvLEDNoFlowChange,
    JvLEDCommunicationError,
    JvLEDRAMWriteError,
    JvLEDEEPROMAccessError,
    JvLEDTotalisatorLost,
    JvLEDNoParameters,
    JvLEDCurrentAlarm,
    JvLEDNegativeFlow,
    JvLEDThresholdExceedsFlow,
};
inline constexpr int kAlarmLedCount = 13;

class CAlarmLedState {
public:
    // The picture an LED shows (1 set, 2 clear); 0 before it was first set.
    int State(EAlarmLed led) const { return tags_[static_cast<int>(led)]; }
    // The LEDs of the alarm word's eleven bits; answers the LEDs whose state changed.
    std::vector<EAlarmLed> ShowAlarmLeds(int alarmWord);
    // Bits 0x1 and 0x2 of the alarm flags: each set bit counts one more poll on the device's counter
    // and shows the count; answers the LEDs whose state changed.
    std::vector<EAlarmLed> CountFlowAlarms(int alarmFlags, CDeviceNew& device);

    std::string EditNegFlowCounter;
    std::string EditNegThresholdCounter;
    // Repaints one LED in its new state (the page's image list picture of that number).
    std::function<void(EAlarmLed led, int state)> repaintLed;
    // A counter field's text changed.
    std::function<void()> countersChanged;

private:
    bool setState(EAlarmLed led, int state);

    std::array<int, kAlarmLedCount> tags_{};
};

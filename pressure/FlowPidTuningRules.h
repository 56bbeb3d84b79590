#pragma once
// The tables of the flow-PID tuning view that need no instrument: the step list and the fraction a
// row stands for, the track bars' ranges by firmware, the control-mode list, which keys the set-point
// field takes, and the valve set-point's limit text. Shared by the flow and the pressure tuning.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "0.## " with its trailing blank: a value of the step list followed by its unit.
std::string FormatStepValue(double value);

// The rows of the flow step list for full scale, unit, dynamic limit and device type: 100 % to 5 %;
// for device types 3 to 6 also the limit row (when the limit is not 0) and the 0 % row.
std::vector<std::string> FlowStepRows(float fullScale, const std::string& unit, float dynamicLimit,
                                      int deviceType);
// The fraction of full scale a row hands over (0 for a row beyond the table).
float FlowStepFraction(int row, float fullScale, float dynamicLimit, int deviceType);

// One track bar: range, tick frequency, caption and the range captions.
struct TPidBar {
    int min = 0;
    int max = 100;
    int frequency = 10;
    std::string label;
    std::string minText = "0";
    std::string maxText = "255";
    bool operator==(const TPidBar&) const = default;
};
// P, I, D, N.
struct TPidBarRanges {
    TPidBar bars[4];
};
// The ranges and captions for a firmware version ("%d.%d.%02d"): 2.2.00 up to 4.3.05 give P 1..256 "K",
// 4.3.06 and later Kp, Ki, Kd 0..10000 and N 0..8000, older versions the design ranges.
TPidBarRanges PidBarRanges(const std::string& firmwareVersion);
// Below 4.3.06 the I bar holds Ki in thousandths.
bool KiInThousandths(const std::string& firmwareVersion);

// The edit fields beside the bars, by the name a balloon finds them by (P, I, D, N).
inline constexpr const char* kPidFieldNames[4] = {"PEdit", "IEdit", "DEdit", "NEdit"};

// What a PID field's text comes to on its bar, judged once as every typed number is (comm/TypedNumber):
// a whole number the register of that cast type holds (0: none known), or for Ki kept in thousandths
// a number whose thousandths are the position. A number beyond the bar's range is taken as the bar's
// end, as the bar shows it. Nothing typed, or a text that is no such number, is not taken: the bar
// keeps the position it had, and `refusal` says why (nothing typed: "Please enter a value.").
struct TPidEntry {
    bool taken = false;
    int position = 0;
    // The number typed is the position's own: the field may keep the text as typed. Otherwise it
    // shows the position, so that what is written is what it shows.
    bool exact = false;
    std::string refusal;
};
TPidEntry JudgePidEntry(const TPidBar& bar, const std::string& text, int castType, bool thousandths);

// Control mode (parameter 39) and the entry of the mode list.
inline constexpr int kControlModeCount = 8;
int ControlModeOfIndex(int index);
// -1 for a mode the list has no entry for (pressure control 5 and 6 among them).
int IndexOfControlMode(int mode);
inline bool IsPressureControlMode(int mode) {
    return mode == 5 || mode == 6;
}
inline constexpr int kValveControlMode = 10;

// What the set-point controls show for a control mode. Unset: left as they are.
struct TSetpointControls {
    bool valveMode = false;
    bool green = false;
    std::string unitText;
    std::string labelText;
    std::optional<bool> listEnabled;
    std::optional<bool> entryEnabled; // the field, its spin button and its apply button
};
TSetpointControls SetpointControlsForMode(int mode, const std::string& flowUnit);

// The key codes the set-point field takes (digits, separators, signs, keypad, blank).
bool IsSetpointFieldKey(std::uint16_t key);
// A letter code in the C library's sense: refused with a balloon.
bool IsLetterKey(std::uint16_t key);

// The field's text after a valve set-point above 100: "100" when no separator was typed, else "99"
// with as many zeros as decimals were typed (1 to 6), or "99" alone.
std::string ValveLimitText(const std::string& entry);

/*
 * Holds the instrument-free rules shared by the flow and pressure tuning views: step-list texts
 * and fractions, PID bar ranges by firmware, the judging of a typed PID entry, the control-mode
 * table, the set-point key filters and the valve limit text. Texts come from the language manager
 * by number.
 */
#include "pressure/FlowPidTuningRules.h"

#include "comm/TypedNumber.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPercentRows[] = {1.0f, 0.95f, 0.9f, 0.75f, 0.5f, 0.25f, 0.1f, 0.05f};
constexpr const char* kPercentTexts[] = {"100%  =  ",  "  95%  =  ", "  90%  =  ", "  75%  =  ",
                                         "  50%  =  ", "  25%  =  ", "  10%  =  ", "    5%  =  "};
// Index 3 of the mode list is valve control 10; the pressure modes 5 and 6 have no index.
constexpr int kModes[kControlModeCount] = {0, 1, 2, 10, 20, 21, 22, 23};
// "Please enter a whole number.", "The entry is not a valid number.", "Please enter a value."
constexpr int kTextNoWholeNumber = 96;
constexpr int kTextNoNumber = 1003;
constexpr int kTextNoValue = 719;

bool hasLimitRows(int deviceType) {
    return deviceType >= 3 && deviceType <= 6;
}

// The limit row's set-point: the flow the dynamic limit allows, as the instrument's 32-bit float.
float limitFlow(float fullScale, float dynamicLimit) {
    // Worked: full scale 100 with limit 1.2 gives 100 / (1.2 × 0.8333…) = 100; with limit 1.5 it
    // gives 80, shown as an 80 % row.
    return static_cast<float>(fullScale / (dynamicLimit * 0.8333333333333334));
}

} // namespace

std::string FormatStepValue(double value) {
    return FormatDecimal("0.##", value) + " ";
}

std::vector<std::string> FlowStepRows(float fullScale, const std::string& unit, float dynamicLimit,
                                      int deviceType) {
    std::vector<std::string> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back(kPercentTexts[i] + FormatStepValue(static_cast<double>(fullScale) * kPercentRows[i]) +
                       unit);
    if (!hasLimitRows(deviceType))
        return rows;
    // A limit of 0 would divide by zero, so no limit row is added then, though the 0 % row still
    // follows.
    if (dynamicLimit != 0.0f) {
        const float w = limitFlow(fullScale, dynamicLimit);
        const float ratio = w / fullScale;
        rows.push_back("    " + FormatDecimal("0.##", ratio * 100.0) + "%  =  " + FormatStepValue(w) + unit);
    }
    rows.push_back("    0%  =  0 " + unit);
    return rows;
}

float FlowStepFraction(int row, float fullScale, float dynamicLimit, int deviceType) {
    if (row >= 0 && row < 8)
        return kPercentRows[row];
    // Row 8 is the limit row only where FlowStepRows wrote one. Otherwise it is the 0 % row, and
    // it, like any later or negative row, gives 0.
    if (row == 8 && hasLimitRows(deviceType) && dynamicLimit != 0.0f)
        return limitFlow(fullScale, dynamicLimit) / fullScale;
    return 0.0f;
}

bool KiInThousandths(const std::string& firmwareVersion) {
    return FirmwareVersionBelow(firmwareVersion, "4.3.06");
}

TPidBarRanges PidBarRanges(const std::string& firmwareVersion) {
    TPidBarRanges ranges;
    const char* labels[] = {"P", "I", "D", "N"};
    for (int i = 0; i < 4; ++i)
        ranges.bars[i].label = labels[i];
    // Versions 4.3.06 and later get gain bars 0..10000 and N 0..8000. Versions 2.2.00 up to 4.3.05
    // only change P to 1..256, captioned K. Older versions keep TPidBar's defaults, 0..100 with
    // captions 0 and 255.
    if (!FirmwareVersionBelow(firmwareVersion, "4.3.06")) {
        const char* gains[] = {"Kp", "Ki", "Kd"};
        for (int i = 0; i < 3; ++i)
            ranges.bars[i] = {0, 10000, 500, gains[i], "0", "10000"};
        ranges.bars[3] = {0, 8000, 400, "N", "0", "8000"};
    } else if (!FirmwareVersionBelow(firmwareVersion, "2.2.00")) {
        ranges.bars[0] = {1, 256, 2, "K", "1", "256"};
    }
    return ranges;
}

TPidEntry JudgePidEntry(const TPidBar& bar, const std::string& text, int castType, bool thousandths) {
    // Ki in thousandths is typed in the instrument's unit: its register's width says nothing of it.
    NumberRule rule;
    // In thousandths the rule takes decimals and its range shrinks by 1000: a bar of 0..100 takes
    // 0 to 0.1, and 0.05 typed lands on position 50.
    rule.whole = !thousandths;
    const double scale = thousandths ? 0.001 : 1.0;
    rule.lowest = bar.min * scale;
    rule.highest = bar.max * scale;
    rule.castType = thousandths ? 0 : castType;
    TPidEntry entry;
    const JudgedNumber judged = JudgeTypedNumber(rule, text);
    switch (judged.verdict) {
    case NumberVerdict::Empty:
        entry.refusal = GetText(kTextNoValue);
        return entry;
    case NumberVerdict::NoNumber:
        entry.refusal = GetText(thousandths ? kTextNoNumber : kTextNoWholeNumber);
        return entry;
    default:
        break;
    }
    // The register's own limits narrow the bar's where they are tighter.
    const NumberRule held = EffectiveNumberRule(rule);
    // The small tolerances keep floating-point error in the scaled limits from losing a bar end.
    // Beyond the range the value is clamped: 12000 on a 0..10000 bar gives position 10000 with
    // exact false, so the field shows 10000.
    const double lowest = std::ceil(*held.lowest / scale - 1e-9);
    const double highest = std::floor(*held.highest / scale + 1e-9);
    const double position = std::clamp(std::round(judged.value / scale), lowest, highest);
    entry.taken = true;
    entry.position = static_cast<int>(position);
    entry.exact = judged.verdict == NumberVerdict::Taken && std::fabs(judged.value / scale - position) < 1e-6;
    return entry;
}

int ControlModeOfIndex(int index) {
    return index >= 0 && index < kControlModeCount ? kModes[index] : -1;
}

int IndexOfControlMode(int mode) {
    for (int i = 0; i < kControlModeCount; ++i)
        if (kModes[i] == mode)
            return i;
    return -1;
}

TSetpointControls SetpointControlsForMode(int mode, const std::string& flowUnit) {
    TSetpointControls controls;
    if (mode == kValveControlMode) {
        controls.valveMode = true;
        controls.green = true;
        controls.unitText = "%";
        controls.labelText = GetText(607);
        controls.listEnabled = false;
        controls.entryEnabled = true;
        return controls;
    }
    controls.unitText = flowUnit;
    controls.labelText = GetText(39) + " (" + GetText(815) + ")";
    // Modes outside this switch other than 10, such as 3, leave both enable flags unset, so those
    // controls keep their state.
    switch (mode) {
    case 0:
    case 1:
        controls.listEnabled = controls.entryEnabled = true;
        break;
    case 2:
    case 5:
    case 6:
    case 20:
    case 21:
        controls.listEnabled = controls.entryEnabled = false;
        break;
    case 22:
    case 23:
        controls.listEnabled = controls.entryEnabled = false;
        controls.unitText = "%";
        break;
    default:
        break;
    }
    return controls;
}

bool IsSetpointFieldKey(std::uint16_t key) {
    // The codes 48..57 are digits, 43 to 46 are signs and separators as characters, and 96..105,
    // 107, 109 and 110 are the keypad's digits and its plus, minus and decimal keys.
    return (key >= 48 && key <= 57) || key == 44 || key == 46 || key == 45 || key == 43 ||
           (key >= 96 && key <= 105) || key == 110 || key == 32 || key == 109 || key == 107;
}

bool IsLetterKey(std::uint16_t key) {
    return (key >= 65 && key <= 90) || (key >= 97 && key <= 122);
}

std::string ValveLimitText(const std::string& entry) {
    const std::size_t sep = entry.find(DecimalSeparator());
    if (sep == std::string::npos)
        return "100";
    const std::size_t decimals = entry.size() - sep - 1;
    // With a comma separator, "100,25" gives "99,00", "100," gives "99" and "150" gives "100".
    if (decimals == 0 || decimals > 6)
        return "99";
    return "99" + std::string(1, DecimalSeparator()) + std::string(decimals, '0');
}

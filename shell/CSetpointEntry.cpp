#include "shell/CSetpointEntry.h"

#include "comm/TypedNumber.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CSetpointWrite.h"
#include "shell/CatchPattern.h"
#include "shell/ICommDeviceList.h"
#include "shell/InstrumentOff.h"
#include "shell/KeptSetpoints.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kStatePolling = 3;
constexpr int kStateIdle = 8;
constexpr int kTextAttention = 104;
// The device grid's serial number and set-point columns, and a meter's set-point.
constexpr int kColSerial = 2;
constexpr int kColSetpoint = 6;
const char* const kNoSetpoint = "----";
constexpr std::uint16_t kKeyEnter = 13;
constexpr std::uint16_t kKeyUp = 38;
constexpr std::uint16_t kKeyDown = 40;

// Characters after the first decimal separator of the entry.
std::size_t decimalsOf(const std::string& entry) {
    const std::size_t sep = entry.find(DecimalSeparator());
    return sep == std::string::npos ? 0 : entry.size() - sep - 1;
}

} // namespace

CSetpointEntry::CSetpointEntry(IMainWindowServices& window, ICommDeviceList& devices,
                               CInstrumentOwners& owners, ISetpointField& field)
    : window_(window), devices_(devices), owners_(owners), field_(field) {}

bool CSetpointEntry::SetpointEntryEnabled() const {
    return !owners_.IsClaimedByOtherThan(EInstrumentHolder::DataLogger);
}

bool CSetpointEntry::ZeroButtonsEnabled() const {
    return !owners_.IsClaimed();
}

std::string CSetpointEntry::ZeroText(const std::string& entry) {
    const std::size_t n = decimalsOf(entry);
    if (n == 0 || n > 6)
        return "0";
    return "0" + std::string(1, DecimalSeparator()) + std::string(n, '0');
}

std::string CSetpointEntry::LimitText(float limit, const std::string& entry) {
    const std::string text = ShortestFloatText(limit);
    const std::size_t n = decimalsOf(entry);
    // Zeros after a limit with decimals of its own would no longer read as that limit.
    if (n >= 1 && n <= 6 && std::trunc(limit) == limit)
        return text + std::string(1, DecimalSeparator()) + std::string(n, '0');
    return text;
}

void CSetpointEntry::balloon(const std::string& heading, const std::string& text) {
    Screen().showBalloonHint(kFieldName, BalloonIcon::Error, heading, text, kBalloonMs);
}

void CSetpointEntry::write(CSetpointWrite& writer, CDeviceNew& device, int orderId, float value) {
    if (HandOver && HandOver->GetRunState() == 1) {
        // The recording's thread owns the line: it writes the value before its next sample.
        HandOver->QueueDeviceWrite(device.getSerialNumber(false), ShortestFloatText(value), orderId);
        return;
    }
    writer.Write(value);
}

void CSetpointEntry::WriteSetpoint(const std::string& text) {
    if (!SetpointEntryEnabled())
        return;
    const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
    // Nor handed to a recording: the instrument that is off is sent nothing.
    if (RefusedWhileOff(device.get(), EOffRefusal::TabRowBalloon))
        return;
    window_.SetCommState(kStateIdle);
    const int orderId = PressureMode ? Press_Setpoint : FlowSoll;
    CSetpointWrite writer(device, orderId, [this](int state) { window_.SetCommState(state); });
    writer.Run(
        text,
        [&] {
            if (!device)
                throw std::runtime_error("no instrument selected");
            // Judged as every typed number is: either separator, what a single holds.
            const NumberRule rule = SingleNumberRule();
            const JudgedNumber judged = JudgeTypedNumber(rule, text);
            if (!judged.taken()) {
                // Not a number: nothing is written (a 0 would stop the flow).
                balloon(GetText(620), GetText(619) + text);
                return;
            }
            const float value = static_cast<float>(judged.value);
            // What goes out is what the field shows.
            const auto writeShown = [&] {
                if (!TextReadsAsSingle(text, value))
                    field_.setText(TypedNumberText(rule, judged.value));
                write(writer, *device, orderId, value);
            };
            const std::string heading = GetText(23) + text;
            // The limits hold for the set-point as a single: the number judged is the one written.
            NumberRule limits = rule;
            if (PressureMode) {
                limits.lowest = PressScaleMin;
                limits.highest = PressScaleMax;
                switch (JudgeLimits(limits, value, value)) {
                case NumberVerdict::Below:
                    balloon(heading, GetText(1104) + ShortestFloatText(PressScaleMin));
                    // The minimum, not zero: zero is itself out of range when the minimum is above it.
                    field_.setText(LimitText(PressScaleMin, text));
                    break;
                case NumberVerdict::Above:
                    balloon(heading, GetText(616) + ShortestFloatText(PressScaleMax));
                    field_.setText(LimitText(PressScaleMax, text));
                    break;
                default:
                    writeShown();
                    break;
                }
                return;
            }
            const auto range = static_cast<float>(device->getValueAsFloat(FlowRange, true));
            limits.lowest = 0.0;
            limits.highest = range;
            switch (JudgeLimits(limits, value, value)) {
            case NumberVerdict::Below:
                balloon(heading, GetText(615));
                field_.setText(ZeroText(text));
                break;
            case NumberVerdict::Above:
                balloon(heading, GetText(616) + ShortestFloatText(range));
                field_.setText(LimitText(range, text));
                break;
            default:
                writeShown();
                break;
            }
        },
        [this](const std::string& shown, bool unconfirmed) {
            field_.setText(shown);
            field_.markUnconfirmed(unconfirmed);
        });
    field_.focusAndSelectAll();
    window_.SetCommState(kStatePolling);
}

std::string CSetpointEntry::SpinText(const std::string& entry, int direction) {
    double v = TextToDoubleSilent(entry);
    const std::size_t sep = entry.find(DecimalSeparator());
    const std::size_t tail = sep == std::string::npos ? 0 : entry.size() - sep;
    int decimals = 0;
    if (tail >= 2 && tail <= 6)
        decimals = static_cast<int>(tail) - 1;
    v += direction * std::pow(10.0, -decimals);
    return FormatValue("%." + std::to_string(decimals) + "f", v);
}

void CSetpointEntry::spin(int direction) {
    field_.setText(SpinText(field_.text(), direction));
    WriteSetpoint(field_.text());
}

void CSetpointEntry::EditSollwertKeyDown(std::uint16_t key) {
    if (key == kKeyEnter)
        WriteSetpoint(field_.text());
}

void CSetpointEntry::EditSollwertKeyUp(std::uint16_t key) {
    if (key == kKeyUp)
        spin(+1);
    else if (key == kKeyDown)
        spin(-1);
    if (!IsNumberKey(key))
        balloon(GetText(620), GetText(621) + field_.text());
}

void CSetpointEntry::RecordedSetpoint(const std::string& serial, const std::string& text) {
    const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
    if (device && device->getSerialNumber(false) == serial)
        field_.setText(text);
}

std::vector<TKeptSetpoint>
CSetpointEntry::keptSetpoints(const std::vector<CDeviceContainer::TNotZeroed>& notZeroed) const {
    std::vector<TKeptSetpoint> kept;
    for (const CDeviceContainer::TNotZeroed& each : notZeroed) {
        std::string shown;
        for (int row = 1; !window_.deviceGridCell(kColSerial, row).empty(); ++row)
            if (window_.deviceGridCell(kColSerial, row) == each.name)
                shown = window_.deviceGridCell(kColSetpoint, row);
        // The grid knows whether an instrument that is off controls: a meter's row has no set-point.
        if (each.off && shown == kNoSetpoint)
            continue;
        // The set-point the row showed last: what polling read of the instrument, or what a run gave
        // it. Not a number: the instrument is named without one.
        double value = 0.0;
        kept.push_back({each.name, TryStrToFloatEitherSeparator(shown, value)
                                       ? std::optional(static_cast<float>(value))
                                       : std::nullopt});
    }
    return kept;
}

void CSetpointEntry::ButtonAlleSoll_ZeroClick() {
    if (!ZeroButtonsEnabled())
        return;
    std::vector<TKeptSetpoint> kept;
    window_.SetCommState(kStateIdle);
    try {
        HourglassScope hourglass;
        std::vector<CDeviceContainer::TNotZeroed> notZeroed;
        if (devices_.setAllSetpointsZero(notZeroed))
            field_.setText("0");
        // Taken before the refresh reads the rows again: a row it cannot read keeps its text anyway.
        kept = keptSetpoints(notZeroed);
        if (RefreshDeviceGrid)
            RefreshDeviceGrid();
    } catch (...) {
        window_.SetCommState(kStatePolling);
        throw;
    }
    // Gas may still flow through each controller that kept its set-point: one message names them all,
    // after the port's line-gone box when a line went on the way.
    if (!kept.empty())
        ShowUserMessage(KeptSetpointsText(kept), GetText(kTextAttention));
    window_.SetCommState(kStatePolling);
}

void CSetpointEntry::ButtonTotal_ZeroClick() {
    if (!ZeroButtonsEnabled())
        return;
    const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
    if (RefusedWhileOff(device.get(), EOffRefusal::TabRowBalloon))
        return;
    HourglassScope hourglass;
    window_.SetCommState(kStateIdle);
    try {
        if (device)
            device->setValue(Totalisator, "0", true);
        if (RefreshDeviceGrid)
            RefreshDeviceGrid();
    } catch (...) {
        window_.SetCommState(kStatePolling);
        throw;
    }
    window_.SetCommState(kStatePolling);
}

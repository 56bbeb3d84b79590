#include "pressure/CFlowPidTuning.h"

#include "comm/TypedNumber.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TLutWalk.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TSignalSetup.h"
#include "platform/Clock.h"
#include "pressure/CRecorderHold.h"
#include "pressure/IFlowPidTuningView.h"
#include "pressure/ITuningRecorder.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CSetpointEntry.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::int32_t kBlue = 0xFF0000;
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kGreen = 0x008000;
constexpr int kControllerFunction = 2;
constexpr std::uint16_t kKeyEnter = 13;
constexpr std::uint16_t kKeyUp = 38;
constexpr std::uint16_t kKeyDown = 40;
constexpr const char* kNotANumber = "-NaN";
// The registers of the fields P, I, D, N.
constexpr int kFieldOrderIds[4] = {Kp, Ki, Kd, N};
// The PID parameters in the order they are read, with their fields.
constexpr struct {
    int orderId;
    CFlowPidTuning::PidField field;
} kPidReads[] = {
    {Kp, CFlowPidTuning::kP}, {Ki, CFlowPidTuning::kI}, {Kd, CFlowPidTuning::kD}, {N, CFlowPidTuning::kN}};

} // namespace

CFlowPidTuning::CFlowPidTuning(IFlowPidTuningView& view) : view_(view) {
    // Starting with "0" lets FieldsHoldNumbers pass before any read has filled the fields.
    for (int f = 0; f < 4; ++f)
        pidText_[f] = "0";
}

CDeviceNew& CFlowPidTuning::Device() const {
    // Every method that goes through Device() can throw std::runtime_error when no instrument is
    // set.
    if (!device_)
        throw std::runtime_error("no instrument selected");
    return *device_;
}

void CFlowPidTuning::SetupChannel(TDocDataPresureLogger& project, const std::string& serial,
                                  bool controller) {
    TDocDataLoggerPressure* channel = project.AddChannel(serial);
    // A null channel adds no signals, but the views are still updated. A controller gets
    // set-point, flow and valve signals; any other device gets flow only.
    if (channel) {
        if (controller) {
            channel->AddSignal(TSignalSetup("0", "FlowSoll", "FlowSoll", kBlue, true));
            channel->AddSignal(TSignalSetup("0", "FlowIst", "Flow", kRed, true));
            channel->AddSignal(TSignalSetup("0", "VentilAuslastung", "VentilAuslastung", kGreen, true));
        } else {
            channel->AddSignal(TSignalSetup("0", "FlowIst", "Flow", kRed, true));
        }
    }
    project.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
}

int CFlowPidTuning::LoadController() {
    CDeviceNew& device = Device();
    version_ = device.formatVersion(device.getValueAsInt(SoftwareVersion, true));
    unit_ = device.getValueAsString(FlowEinheit, true);
    fullScale_ = static_cast<float>(device.getValueAsFloat(FlowRange, true));
    dynamicLimit_ = static_cast<float>(device.getValueAsInt(MessdynamikLimitierung, true));
    deviceType_ = device.getDeviceType();
    view_.SetSetpointText(device.getValueAsString(FlowSoll, true));
    view_.SetUnitText(unit_);
    SetupTrackBars();
    FillStepList();
    pidSet_ = device.getValueAsInt(PidSelect, true);
    view_.SetPidBoxIndex(pidSet_);
    // Runs the selection logic on the set just read, which also reads the PID values of that set.
    PIDBoxChange();
    const int mode = device.getValueAsInt(ControlMode, true);
    // A mode the list has no entry for selects none and is never written back.
    view_.SetModeIndex(IndexOfControlMode(mode));
    ComboBoxRegelModusSelect();
    return mode;
}

void CFlowPidTuning::SetupTrackBars() {
    ranges_ = PidBarRanges(version_);
    view_.ShowBarRanges(ranges_);
    ReadPidSet();
}

// notANumber is reported and 0 returned for "-NaN". Otherwise, reads of "12" then "13" trigger a
// third read, and that third value is used.
double CFlowPidTuning::ReadPidValue(int orderId, bool& notANumber) {
    CDeviceNew& device = Device();
    std::string text = device.getValueAsString(orderId, true);
    notANumber = text == kNotANumber;
    if (notANumber)
        return 0.0;
    // A value caught while the instrument changes it reads differently twice; the third read decides.
    const std::string second = device.getValueAsString(orderId, true);
    if (second != text)
        text = device.getValueAsString(orderId, true);
    return TextToFloat(text);
}

void CFlowPidTuning::ReadPidSet() {
    try {
        CDeviceNew& device = Device();
        // The walk object lives for the whole read. LutAccess and PidAccess are taken from the
        // select registers before the values are read, and PidAccess is reset to "0" at the end.
        TLutWalk walk(device);
        device.writeValue(LutAccess, device.getValueAsString(LutSelect, true), true);
        device.writeValue(PidAccess, device.getValueAsString(PidSelect, true), true);
        for (const auto& read : kPidReads) {
            bool notANumber = false;
            const double value = ReadPidValue(read.orderId, notANumber);
            if (read.field == kI && KiInThousandths(version_))
                pid_[kI] = static_cast<int>(std::lround(value * 1000.0));
            else
                pid_[read.field] = static_cast<int>(std::ceil(value));
            pidText_[read.field] = notANumber ? std::string("0") : BarText(read.field);
            view_.ShowPidText(read.field, pidText_[read.field]);
        }
        device.writeValue(PidAccess, "0", true);
    } catch (...) {
        // On a failed read, the bars still show whatever pid_ holds before the error propagates.
        ShowBars();
        throw;
    }
    ShowBars();
}

void CFlowPidTuning::WritePidSet() {
    if (!WritesPidSets())
        return;
    CDeviceNew& device = Device();
    TLutWalk walk(device);
    device.writeValue(LutAccess, device.getValueAsString(LutSelect, true), true);
    device.writeValue(PidAccess, device.getValueAsString(PidSelect, true), true);
    // A bar position of 25 is sent as 0.025.
    if (KiInThousandths(version_))
        device.setValueAsFloat(Ki, pid_[kI] / 1000.0, true);
    else
        device.setValue(Ki, std::to_string(pid_[kI]), true);
    device.setValueAsFloat(Kd, pid_[kD], true);
    device.setValueAsFloat(Kp, pid_[kP], true);
    device.setValueAsFloat(N, pid_[kN], true);
    device.writeValue(PidAccess, "0", true);
}

int CFlowPidTuning::Clamp(PidField field, long long value) const {
    const TPidBar& bar = ranges_.bars[field];
    // Clamping is done in long long before narrowing, so an out-of-range value lands on the bar's
    // end rather than overflowing.
    return static_cast<int>(std::clamp<long long>(value, bar.min, bar.max));
}

std::string CFlowPidTuning::BarText(PidField field) const {
    if (field == kI && KiInThousandths(version_))
        return FormatDecimal("0.###", pid_[kI] * 0.001);
    return std::to_string(pid_[field]);
}

void CFlowPidTuning::ShowBars() {
    // The bars hold only their range; a value beyond it becomes the bar's end, field and all.
    for (int f = 0; f < 4; ++f) {
        const auto field = static_cast<PidField>(f);
        const int clamped = Clamp(field, pid_[f]);
        if (clamped != pid_[f]) {
            pid_[f] = clamped;
            pidText_[f] = BarText(field);
            view_.ShowPidText(f, pidText_[f]);
        }
    }
    view_.ShowPidBars(pid_[kP], pid_[kI], pid_[kD], pid_[kN]);
}

void CFlowPidTuning::FillStepList() {
    view_.ShowStepRows(FlowStepRows(fullScale_, unit_, dynamicLimit_, deviceType_));
}

void CFlowPidTuning::ShowControlMode(int mode) {
    const TSetpointControls controls = SetpointControlsForMode(mode, unit_);
    valveMode_ = controls.valveMode;
    view_.ShowSetpointControls(controls);
}

// ---------------------------------------------------------------- set-points

void CFlowPidTuning::SetListClick(int row) {
    // A negative row means nothing is selected.
    if (row < 0)
        return;
    // A full scale of 200 with a row fraction of 0.5 gives a set-point of 100, shown with two
    // decimals.
    const float setpoint = fullScale_ * FlowStepFraction(row, fullScale_, dynamicLimit_, deviceType_);
    view_.SetSetpointText(FloatToStrF(setpoint, TFloatFormat::Fixed, 10, 2));
    if (recorder_)
        recorder_->SetFlowSetpoint(setpoint);
}

void CFlowPidTuning::ApplySetpoint(const std::string& text) {
    if (valveMode_)
        ApplyValveSetpoint(text);
    else
        ApplyFlowSetpoint(text);
}

void CFlowPidTuning::Balloon(const char* anchor, const std::string& heading, const std::string& text) {
    Screen().showBalloonHint(anchor, BalloonIcon::Error, heading, text, kBalloonMs);
}

// Returns false after showing a balloon. value is already set even when the limits refuse it. A
// value below 0 resets the field to zero text, and a value above the limit resets it to the limit
// text.
bool CFlowPidTuning::CheckedSetpoint(const std::string& text, float limit, const std::string& limitHint,
                                     float& value) {
    // A text that is no number would count as 0 and stop the flow: refused instead. Judged as every
    // typed number is: either separator, what a single holds.
    const NumberRule rule = SingleNumberRule();
    const JudgedNumber judged = JudgeTypedNumber(rule, text);
    if (!judged.taken()) {
        Balloon(kSetpointAnchor, GetText(620), GetText(619) + text);
        return false;
    }
    value = static_cast<float>(judged.value);
    // The limits hold for the set-point as a single: the number judged is the one handed over.
    NumberRule limits = rule;
    limits.lowest = 0.0;
    limits.highest = limit;
    const NumberVerdict within = JudgeLimits(limits, value, value);
    if (within == NumberVerdict::Below) {
        Balloon(kSetpointAnchor, GetText(23) + text, GetText(615));
        view_.SetSetpointText(CSetpointEntry::ZeroText(text));
        return false;
    }
    if (within == NumberVerdict::Above) {
        Balloon(kSetpointAnchor, GetText(23) + text, GetText(616) + limitHint);
        view_.SetSetpointText(valveMode_ ? ValveLimitText(text) : CSetpointEntry::LimitText(limit, text));
        return false;
    }
    // What is handed over is what the field shows.
    if (!TextReadsAsSingle(text, value))
        view_.SetSetpointText(TypedNumberText(rule, judged.value));
    return true;
}

void CFlowPidTuning::ApplyFlowSetpoint(const std::string& text) {
    try {
        float value = 0.0f;
        // A valid set-point reaches the recording only when a recorder exists. Any exception shows
        // the error box, and the field gets focus back either way.
        if (CheckedSetpoint(text, fullScale_, ShortestFloatText(fullScale_), value) && recorder_)
            recorder_->SetFlowSetpoint(value);
    } catch (...) {
        Screen().messageBox(GetText(105) + "\n" + GetText(106), GetText(23), MsgButtons::Ok, MsgIcon::Error);
    }
    view_.FocusSetpoint();
}

void CFlowPidTuning::ApplyValveSetpoint(const std::string& text) {
    try {
        float value = 0.0f;
        // The valve set-point is limited to 100 and queued through the recorder as a
        // VentilAuslastung write for this serial number, not written directly.
        if (CheckedSetpoint(text, 100.0f, "100%", value) && recorder_)
            recorder_->QueueDeviceWrite(Device().getSerialNumber(false), ShortestFloatText(value),
                                        VentilAuslastung);
    } catch (...) {
        Screen().messageBox(GetText(105) + "\n" + GetText(106), GetText(23), MsgButtons::Ok, MsgIcon::Error);
    }
    view_.FocusSetpoint();
}

void CFlowPidTuning::Spin(int direction) {
    // The spun text is read back from the view, so what gets applied is exactly what the field
    // shows.
    view_.SetSetpointText(CSetpointEntry::SpinText(view_.SetpointText(), direction));
    ApplySetpoint(view_.SetpointText());
}

// Only up, down and Enter send anything. Other keys only warn: a letter, a text that is not a
// number, or a negative value. A negative value resets the field to "0".
void CFlowPidTuning::EditSollwertKeyUp(std::uint16_t key) {
    if (key == kKeyUp) {
        SpinUpClick();
        return;
    }
    if (key == kKeyDown) {
        SpinDownClick();
        return;
    }
    if (key == kKeyEnter) {
        ApplySetpoint(view_.SetpointText());
        return;
    }
    const std::string text = view_.SetpointText();
    if (!IsSetpointFieldKey(key)) {
        if (IsLetterKey(key))
            Balloon(kSetpointAnchor, GetText(620), GetText(621) + text);
        return;
    }
    if (text.empty())
        return;
    double value = 0.0;
    if (!TryStrToFloat(text, value)) {
        Balloon(kSetpointAnchor, GetText(620), GetText(619) + text);
    } else if (value < 0.0) {
        Balloon(kSetpointAnchor, GetText(23) + text, GetText(615));
        view_.SetSetpointText("0");
        view_.FocusSetpoint();
    }
}

// ---------------------------------------------------------------- bars and fields

void CFlowPidTuning::TrackBarChange(PidField field, int position) {
    // The bar only reports positions inside its range, so no clamp is needed here.
    pid_[field] = position;
    pidText_[field] = BarText(field);
    view_.ShowPidText(field, pidText_[field]);
}

TPidEntry CFlowPidTuning::JudgedField(PidField field, const std::string& text) {
    // Without an instrument, cast type 0 is used for the judgement.
    const int castType = device_ ? device_->getCastType(static_cast<enumOrderID>(kFieldOrderIds[field])) : 0;
    return JudgePidEntry(ranges_.bars[field], text, castType, field == kI && KiInThousandths(version_));
}

void CFlowPidTuning::EditChange(PidField field, const std::string& text) {
    // The raw text is stored even when refused, so FieldsHoldNumbers judges exactly what the field
    // shows.
    pidText_[field] = text;
    const TPidEntry entry = JudgedField(field, text);
    if (!entry.taken) {
        // The bar keeps the last number taken, and Apply refuses while the field holds no number. A
        // field emptied to type anew is no mistake yet.
        if (!text.empty())
            Balloon(kPidFieldNames[field], GetText(23) + text, entry.refusal);
        return;
    }
    pid_[field] = entry.position;
    // A number taken but not exactly, e.g. one rounded onto the bar, rewrites the field with the
    // bar's text.
    if (!entry.exact) {
        pidText_[field] = BarText(field);
        view_.ShowPidText(field, pidText_[field]);
    }
    view_.ShowPidBars(pid_[kP], pid_[kI], pid_[kD], pid_[kN]);
}

bool CFlowPidTuning::FieldsHoldNumbers() {
    for (int f = 0; f < 4; ++f) {
        const auto field = static_cast<PidField>(f);
        const TPidEntry entry = JudgedField(field, pidText_[f]);
        // Only the first refused field gets a balloon, and checking stops there.
        if (!entry.taken) {
            Balloon(kPidFieldNames[f], GetText(23) + pidText_[f], entry.refusal);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- PID set and control mode

void CFlowPidTuning::SelectPidSet(int& readBack) {
    CDeviceNew& device = Device();
    // LutAccess is written before the selection; the read-back shows which set the instrument
    // actually took.
    device.writeValue(LutAccess, device.getValueAsString(LutSelect, true), true);
    pidSet_ = view_.PidBoxIndex();
    device.writeValue(PidSelect, std::to_string(pidSet_), true);
    readBack = device.getValueAsInt(PidSelect, true);
}

void CFlowPidTuning::PIDBoxChange() {
    HourglassScope hourglass;
    CRecorderHold::Run(recorder_, CRecorderHold::kRoundMs, [this] {
        if (!WritesPidSets())
            return;
        int readBack = 0;
        SelectPidSet(readBack);
        // On a mismatch, the selection is tried a second time and the set is read. If the
        // instrument still reports another set, that set is accepted when it is between 0 and 4,
        // and 0 otherwise. For example, choosing 3 and reading back 7 twice selects 0 in the box.
        if (readBack != pidSet_) {
            SelectPidSet(readBack);
            ReadPidSet();
            if (readBack != pidSet_) {
                pidSet_ = readBack >= 0 && readBack <= 4 ? readBack : 0;
                view_.SetPidBoxIndex(pidSet_);
            }
        }
        ReadPidSet();
    });
}

void CFlowPidTuning::ButtonChangePIDClick() {
    if (RefusedWhileOff(device_.get(), EOffRefusal::Box))
        return;
    // A field holding no number sends nothing, the unlock included.
    if (!FieldsHoldNumbers())
        return;
    HourglassScope hourglass;
    // A lost line is told in one message of what reached the instrument, as the pages tell it: once
    // the recording runs again, since a box runs events.
    std::optional<std::string> cut;
    CRecorderHold::Run(recorder_, CRecorderHold::kRoundMs, [this, &cut] {
        // A pause is made before writing. ShowBars afterwards clamps any written value the bars
        // cannot hold.
        platform::sleepMs(kApplyPauseMs);
        cut = WritesCutByLostLine(
            &Device(), [this] { WritePidSet(); }, "CFlowPidTuning", kPidSetWords);
        ShowBars();
    });
    if (cut)
        TellWritesCut(*cut);
}

void CFlowPidTuning::ComboBoxRegelModusSelect() {
    CRecorderHold::Run(recorder_, CRecorderHold::kModeRoundMs, [this] {
        const int index = view_.ModeIndex();
        view_.MarkModeChosen();
        // An index outside the list, such as -1 for an unknown mode, writes nothing. A balloon
        // then appears only if the instrument is in a pressure control mode. MarkModeChosen runs
        // either way.
        if (index >= 0 && index < kControlModeCount) {
            const int mode = ControlModeOfIndex(index);
            Device().setValue(ControlMode, std::to_string(mode), true);
            ShowControlMode(mode);
        } else if (IsPressureControlMode(Device().getValueAsInt(ControlMode, true))) {
            Balloon(kModeAnchor, GetText(91), GetText(992));
        }
    });
}

void CFlowPidTuning::ComboBoxRegelModusDropDown() {
    // On drop-down, the same pressure-mode warning is given when no entry is selected.
    if (view_.ModeIndex() < 0 && IsPressureControlMode(Device().getValueAsInt(ControlMode, true)))
        Balloon(kModeAnchor, GetText(91), GetText(992));
}

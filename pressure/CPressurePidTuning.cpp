/*
 * Works out the pressure controller's PID tuning window: it reads the instrument's scale,
 * set-point, selected LUT and PID set, builds the list of step set-points at percentages of the
 * scale, places the P, I, D and N bars and judges what is typed into their fields and the
 * set-point fields. Load must run first, once an instrument is set, since it fills version_,
 * scaleMax_, scaleMin_, unit_, mode_ and pidSet_, which the later handlers rely on. pid_ holds the
 * gains the bars show and pidText_ the texts of their fields. Every instrument write goes through
 * Confirmed, so a write the instrument did not confirm ends the step with UnconfirmedWrite.
 * PIDBoxChange and BitBtn1Click do their instrument work inside CRecorderHold::Run with recorder_.
 */
#include "pressure/CPressurePidTuning.h"

#include "comm/TypedNumber.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TLutWalk.h"
#include "foundation/CExceptions.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TSignalSetup.h"
#include "params/PageWait.h"
#include "pressure/CRecorderHold.h"
#include "pressure/IPressurePidTuningView.h"
#include "pressure/ITuningRecorder.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CSetpointEntry.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kBlue = 0xFF0000;
constexpr std::int32_t kGreen = 0x008000;
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::uint16_t kKeyEnter = 13;
constexpr std::uint16_t kKeyUp = 38;
constexpr std::uint16_t kKeyDown = 40;
constexpr const char* kNotANumber = "-NaN";
// The registers of the fields P, I, D, N.
constexpr int kFieldOrderIds[4] = {Press_Kp, Press_Ki, Press_Kd, Press_N};
// The eight fixed rows of the step list, top down. kPercentTexts[i] is the label of kPercents[i],
// so a row index below 8 maps straight to its percentage.
constexpr int kPercents[] = {100, 90, 80, 70, 60, 50, 40, 25};
constexpr const char* kPercentTexts[] = {" 100%  =  ", "  90%  =  ", "  80%  =  ", "  70%  =  ",
                                         "  60%  =  ", "  50%  =  ", "  40%  =  ", "  25%  =  "};

// The row between 25 % and 0 % that the pressure control modes add.
int extraPercent(int mode) {
    // Mode 5 adds a 20 % row and mode 6 a 10 % row; any other mode adds none. StepRows then gives
    // 10 rows instead of 9, and row 8 is the extra row rather than 0 %.
    return mode == 5 ? 20 : mode == 6 ? 10 : 0;
}

// Worked out in double, as the set-point is only a 32-bit float at the end: 0.01 x range in float
// arithmetic would make the 50 % row of 0..10 hand over 4.9999995.
double stepOf(float max, float min) {
    // Example: for a scale of 0..10 the step is 0.1 in double, so the 50 % row is 0.1 x 50 + 0 =
    // 5.0.
    return 0.01 * (static_cast<double>(max) - static_cast<double>(min));
}

// Counts the characters after the decimal separator and reports whether there is one at all.
// Example: "12.345", with '.' as the separator, gives 3; "12" gives 0 with separator false.
std::size_t typedDecimals(const std::string& entry, bool& separator) {
    const std::size_t sep = entry.find(DecimalSeparator());
    separator = sep != std::string::npos;
    return separator ? entry.size() - sep - 1 : 0;
}

} // namespace

// Each field starts as "0", so FieldsHoldNumbers can judge all four fields before any gain has
// been read.
CPressurePidTuning::CPressurePidTuning(IPressurePidTuningView& view) : view_(view) {
    for (std::string& text : pidText_)
        text = "0";
}

// Every instrument access passes through here. Before an instrument is set, it throws, and the
// catch blocks of the handlers show that as their error message.
CDeviceNew& CPressurePidTuning::Device() const {
    if (!device_)
        throw std::runtime_error("no instrument selected");
    return *device_;
}

// Returns only for a confirmed write. Otherwise it throws, so a run of writes stops at the first
// one that was not confirmed.
void CPressurePidTuning::Confirmed(bool written, int orderId) const {
    if (written)
        return;
    // A reply that never came (or came corrupt) is a lost line, not an instrument that said no.
    throw UnconfirmedWrite(&Device(), GetText(kTextNotConfirmed) + std::to_string(orderId), "CPressurePidTuning",
                           EXC_WHERE);
}

// When AddChannel gives no channel, nothing is added. Otherwise the channel records the set-point,
// flow, valve and pressure signals.
void CPressurePidTuning::SetupChannel(TDocDataPresureLogger& project, const std::string& serial) {
    TDocDataLoggerPressure* channel = project.AddChannel(serial);
    if (!channel)
        return;
    channel->AddSignal(TSignalSetup("0", "Press_Setpoint", "Press_Setpoint", kBlack, true));
    channel->AddSignal(TSignalSetup("0", "FlowIst", "Flow", kBlue, true));
    channel->AddSignal(TSignalSetup("0", "VentilAuslastung", "VentilAuslastung", kGreen, true));
    channel->AddSignal(TSignalSetup("0", "Pressure", "Pressure", kRed, true));
}

// ---------------------------------------------------------------- tables

float CPressurePidTuning::ThroughText(float value) {
    // Rounds the value to the number its text shows, so the step rows and the set-point limits are
    // worked out from the scale as it is displayed.
    return TextToFloatSilent(FloatToStr(value));
}

std::vector<std::string> CPressurePidTuning::StepRows(float scaleMax, float scaleMin, const std::string& unit,
                                                      int mode) {
    const float max = ThroughText(scaleMax);
    const float min = ThroughText(scaleMin);
    const double step = stepOf(max, min);
    std::vector<std::string> rows;
    // The 100 % row shows the scale maximum itself rather than step x 100 + min.
    rows.push_back(kPercentTexts[0] + FormatStepValue(max) + unit);
    for (int i = 1; i < 8; ++i)
        rows.push_back(kPercentTexts[i] + FormatStepValue(step * kPercents[i] + min) + unit);
    if (const int extra = extraPercent(mode))
        rows.push_back("  " + std::to_string(extra) + "%  =  " + FormatStepValue(step * extra + min) + unit);
    rows.push_back("    0%  =  " + FormatStepValue(min) + unit);
    return rows;
}

// Follows the row order of StepRows. Row 8 is the extra row, or 0 % when the mode adds none. Any
// other row, including row 9 after an extra row, gives 0 %.
int CPressurePidTuning::StepPercent(int row, int mode) {
    if (row >= 0 && row < 8)
        return kPercents[row];
    if (row == 8)
        return extraPercent(mode);
    return 0;
}

// Example: for a scale of 0..10 in mode 5, row 8 gives 0.1 x 20 + 0 = 2.0.
float CPressurePidTuning::StepSetpoint(int row, float scaleMax, float scaleMin, int mode) {
    const float max = ThroughText(scaleMax);
    const float min = ThroughText(scaleMin);
    return static_cast<float>(stepOf(max, min) * StepPercent(row, mode) + min);
}

TPidBarRanges CPressurePidTuning::BarRanges(const std::string& firmwareVersion) {
    TPidBarRanges ranges;
    const char* labels[] = {"P", "I", "D", "N"};
    for (int i = 0; i < 4; ++i)
        ranges.bars[i].label = labels[i];
    // Compared as versions: "10.0.00" is newer than "4.3.05", whatever its text sorts as.
    if (CompareFirmwareVersions(firmwareVersion, "4.3.05") > 0) {
        const char* gains[] = {"Kp", "Ki", "Kd"};
        for (int i = 0; i < 3; ++i)
            ranges.bars[i] = {0, 10000, 500, gains[i], "0", "10000"};
        ranges.bars[3] = {0, 8000, 400, "N", "0", "8000"};
    }
    return ranges;
}

// ---------------------------------------------------------------- loading and the PID set

void CPressurePidTuning::Load() {
    CDeviceNew& device = Device();
    // The version has to be read before SetupTrackBars, which picks the bar ranges from it. The
    // scale has to be read before FillStepList.
    version_ = device.formatVersion(device.getValueAsInt(SoftwareVersion, true));
    scaleMax_ = static_cast<float>(device.getValueAsFloat(Press_Scale_max, true));
    scaleMin_ = static_cast<float>(device.getValueAsFloat(Press_Scale_min, true));
    deviceType_ = device.getDeviceType();
    const std::string setpoint = device.getValueAsString(Press_Setpoint, true);
    // Both set-point fields start with the instrument's current set-point.
    view_.SetFieldText(0, setpoint);
    view_.SetFieldText(1, setpoint);
    // Opens the LUT named by LutSelect before any gain is read. An unconfirmed write throws and
    // leaves Load part done.
    Confirmed(device.setValue(LutAccess, device.getValueAsString(LutSelect, true), true), LutAccess);
    // The gains shown must be those of the set the box names, not of whichever set was accessed last:
    // otherwise an unedited Apply would copy another set's gains into it.
    if (WritesPidSets())
        Confirmed(device.setValue(Press_PIDAccess, device.getValueAsString(Press_PIDSelect, true), true),
                  Press_PIDAccess);
    // Reads the gains, so it must come after the PID access write above.
    SetupTrackBars();
    FillStepList();
    // Kept so that PIDBoxChange ignores a choice of the set that is already selected.
    pidSet_ = device.getValueAsInt(Press_PIDSelect, true);
    view_.SetPidBoxIndex(pidSet_);
}

void CPressurePidTuning::SetupTrackBars() {
    ranges_ = BarRanges(version_);
    view_.ShowBarRanges(ranges_);
    ReadPidSet();
    ApplyPositions(true);
}

float CPressurePidTuning::ReadGain(int orderId) {
    CDeviceNew& device = Device();
    std::string text = device.getValueAsString(orderId, true);
    // A gain caught while the instrument switches sets reads 0 at first; up to three reads decide.
    for (int again = 0; again < 2 && text == "0"; ++again)
        text = device.getValueAsString(orderId, true);
    // The instrument's "-NaN" text is taken as a gain of 0.
    return text == kNotANumber ? 0.0f : TextToFloat(text);
}

void CPressurePidTuning::ReadPidSet() {
    pid_[kP] = ReadGain(Press_Kp);
    pid_[kI] = ReadGain(Press_Ki);
    pid_[kD] = ReadGain(Press_Kd);
    // N is read once, without the retries the gains get.
    const std::string n = Device().getValueAsString(Press_N, true);
    pid_[kN] = n == kNotANumber ? 0.0f : TextToFloat(n);
    ApplyPositions(false);
}

// Example: on a 0..10000 bar, 12345.7 truncates to 12345 and clamps to 10000, and -3.9 becomes -3
// and then 0.
int CPressurePidTuning::Position(PidField field, double value) const {
    const TPidBar& bar = ranges_.bars[field];
    const double truncated = std::trunc(value);
    return static_cast<int>(
        std::clamp(truncated, static_cast<double>(bar.min), static_cast<double>(bar.max)));
}

void CPressurePidTuning::ApplyPositions(bool withN) {
    int positions[4];
    for (int f = 0; f < 4; ++f)
        positions[f] = Position(static_cast<PidField>(f), pid_[f]);
    view_.ShowPidBars(positions[kP], positions[kI], positions[kD], positions[kN]);
    // The bars' change handlers: the fields and values follow the positions.
    for (int f = 0; f < 4; ++f)
        if (withN || f != kN)
            TrackBarChange(static_cast<PidField>(f), positions[f]);
}

void CPressurePidTuning::WritePidSet() {
    if (!WritesPidSets())
        return;
    CDeviceNew& device = Device();
    TLutWalk walk(device);
    Confirmed(device.setValue(LutAccess, device.getValueAsString(LutSelect, true), true), LutAccess);
    Confirmed(device.setValue(Press_PIDAccess, device.getValueAsString(Press_PIDSelect, true), true),
              Press_PIDAccess);
    // The instrument switches its shown set before it takes the gains.
    params::PageWait(kWritePauseMs);
    const int ids[] = {Press_Kp, Press_Ki, Press_Kd, Press_N};
    for (int f = 0; f < 4; ++f)
        Confirmed(device.setValue(ids[f], std::to_string(static_cast<long long>(std::ceil(pid_[f]))), true),
                  ids[f]);
    // Access goes back to 0 only after all four gains are confirmed. An earlier failure throws
    // before this line.
    Confirmed(device.setValue(Press_PIDAccess, "0", true), Press_PIDAccess);
}

void CPressurePidTuning::FillStepList() {
    CDeviceNew& device = Device();
    unit_ = device.getValueAsString(Press_PressUnit, true);
    view_.SetUnitText(unit_);
    // mode_ and unit_ are kept for SetListClick and for the messages of ApplyPressureSetpoint.
    mode_ = device.getValueAsInt(ControlMode, true);
    view_.ShowStepRows(StepRows(scaleMax_, scaleMin_, unit_, mode_));
}

// ---------------------------------------------------------------- set-points

void CPressurePidTuning::SetListClick(int row) {
    // A negative row means no row is selected. Without a recorder, a click hands nothing over.
    if (row < 0)
        return;
    if (recorder_)
        recorder_->SetPressureSetpoint(StepSetpoint(row, scaleMax_, scaleMin_, mode_));
}

void CPressurePidTuning::Balloon(int field, const std::string& heading, const std::string& text) {
    Screen().showBalloonHint(kFieldAnchors[field], BalloonIcon::Error, heading, text, kBalloonMs);
}

// The maximum is shown with as many decimals as the user typed. Example: "12.50" has 2, so a
// maximum of 10 shows as "10.00". Text with no separator gets the general format; 0 or more than 6
// decimals get the shortest text.
std::string CPressurePidTuning::MaxText(float max, const std::string& entry) const {
    bool separator = false;
    const std::size_t decimals = typedDecimals(entry, separator);
    if (!separator)
        return FloatToStrF(max, TFloatFormat::General, 7, 3);
    if (decimals == 0 || decimals > 6)
        return ShortestFloatText(max);
    return FloatToStrF(max, TFloatFormat::Fixed, 15, static_cast<int>(decimals));
}

void CPressurePidTuning::ApplyPressureSetpoint(int field) {
    const std::string text = view_.FieldText(field);
    try {
        const float max = ThroughText(scaleMax_);
        const float min = ThroughText(scaleMin_);
        // A text that is no number would hand over 0: refused instead. Judged as every typed number
        // is: either separator, what a single holds.
        const NumberRule rule = SingleNumberRule();
        const JudgedNumber judged = JudgeTypedNumber(rule, text);
        // Text that is not a number gets a balloon, and the field keeps it unchanged.
        if (!judged.taken()) {
            Balloon(field, GetText(620), GetText(619) + text);
        } else {
            const auto value = static_cast<float>(judged.value);
            // The limits hold for the set-point as a single: the number judged is the one handed over.
            NumberRule limits = rule;
            limits.lowest = min;
            limits.highest = max;
            const NumberVerdict within = JudgeLimits(limits, value, value);
            if (within == NumberVerdict::Above) {
                Balloon(field, GetText(23) + text,
                        GetText(616) + FloatToStrF(max, TFloatFormat::General, 7, 3));
                // After a balloon, a value above the scale is replaced by the maximum in the
                // user's own number of decimals.
                view_.SetFieldText(field, MaxText(max, text));
            } else if (within == NumberVerdict::Below) {
                Balloon(field, GetText(23) + text,
                        FormatIntegers(GetText(1069), {FormatDecimal("0.0#", min), unit_}));
                // A value below the scale is replaced by the zero text that CSetpointEntry derives
                // from what was typed.
                view_.SetFieldText(field, CSetpointEntry::ZeroText(text));
            } else {
                // What is handed over is what the field shows.
                if (!TextReadsAsSingle(text, value))
                    view_.SetFieldText(field, TypedNumberText(rule, judged.value));
                if (recorder_)
                    recorder_->SetPressureSetpoint(value);
            }
        }
    } catch (...) {
        // Any exception, including the one Device throws when no instrument is set, ends in this
        // one message box.
        Screen().messageBox(GetText(105) + "\n" + GetText(106), GetText(23), MsgButtons::Ok, MsgIcon::Error);
    }
    // Focus returns to the field in every case, whether the value was refused, clipped, taken or
    // failed.
    view_.FocusField(field);
}

void CPressurePidTuning::SpinClick(int field, int direction) {
    // The spun text is then judged and handed over the same way Enter does it.
    view_.SetFieldText(field, CSetpointEntry::SpinText(view_.FieldText(field), direction));
    ApplyPressureSetpoint(field);
}

void CPressurePidTuning::EditSollwertKeyUp(int field, std::uint16_t key) {
    if (key == kKeyUp)
        SpinClick(field, +1);
    else if (key == kKeyDown)
        SpinClick(field, -1);
    else if (key == kKeyEnter)
        ApplyPressureSetpoint(field);
    // This check runs for every key, after whichever action above has run.
    if (!IsNumberKey(key))
        Balloon(field, GetText(620), GetText(621) + view_.FieldText(field));
}

// ---------------------------------------------------------------- bars and fields

void CPressurePidTuning::ShowPidText(PidField field, const std::string& text) {
    pidText_[field] = text;
    view_.ShowPidText(field, text);
}

void CPressurePidTuning::TrackBarChange(PidField field, int position) {
    // The gain becomes the bar position, and the field text follows it.
    pid_[field] = static_cast<float>(position);
    ShowPidText(field, std::to_string(position));
}

TPidEntry CPressurePidTuning::JudgedField(PidField field, const std::string& text) {
    // Without an instrument the cast type is 0, so fields can still be judged before Load.
    const int castType = device_ ? device_->getCastType(static_cast<enumOrderID>(kFieldOrderIds[field])) : 0;
    return JudgePidEntry(ranges_.bars[field], text, castType, false);
}

void CPressurePidTuning::EditChange(PidField field, const std::string& text) {
    pidText_[field] = text;
    const TPidEntry entry = JudgedField(field, text);
    if (!entry.taken) {
        // The bar keeps the last number taken, and Apply refuses while the field holds no number. A
        // field emptied to type anew is no mistake yet.
        if (!text.empty())
            PidBalloon(field, entry.refusal);
        return;
    }
    // Only the edited gain changes, but all four bars are redrawn from pid_.
    pid_[field] = static_cast<float>(entry.position);
    view_.ShowPidBars(Position(kP, pid_[kP]), Position(kI, pid_[kI]), Position(kD, pid_[kD]),
                      Position(kN, pid_[kN]));
    // The field keeps what is being typed unless the bar could not take it.
    if (!entry.exact)
        ShowPidText(field, std::to_string(entry.position));
}

void CPressurePidTuning::PidBalloon(PidField field, const std::string& refusal) {
    Screen().showBalloonHint(kPidAnchors[field], BalloonIcon::Error, GetText(23) + pidText_[field], refusal,
                             kBalloonMs);
}

// Stops at the first field that is not a number and puts a balloon on it. The fields after it are
// not checked.
bool CPressurePidTuning::FieldsHoldNumbers() {
    for (int f = 0; f < 4; ++f) {
        const auto field = static_cast<PidField>(f);
        const TPidEntry entry = JudgedField(field, pidText_[f]);
        if (!entry.taken) {
            PidBalloon(field, entry.refusal);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- the PID set

void CPressurePidTuning::PIDBoxChange() {
    HourglassScope hourglass;
    try {
        CRecorderHold::Run(recorder_, CRecorderHold::kRoundMs, [this] {
            const int index = view_.PidBoxIndex();
            // Nothing is written when sets cannot be written, when no set is selected (-1), or
            // when the selected set is already the current one.
            if (!WritesPidSets() || index < 0 || index == pidSet_)
                return;
            pidSet_ = index;
            CDeviceNew& device = Device();
            Confirmed(device.setValue(LutAccess, device.getValueAsString(LutSelect, true), true), LutAccess);
            Confirmed(device.setValueAsFloat(Press_PIDSelect, pidSet_, true), Press_PIDSelect);
            Confirmed(device.setValueAsFloat(Press_PIDAccess, pidSet_, true), Press_PIDAccess);
            // The gains of the newly selected set are read back, so the bars and fields show that
            // set.
            ReadPidSet();
        });
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TPressureControllerPIDSettings", EXC_WHERE);
    }
}

void CPressurePidTuning::BitBtn1Click() {
    // An instrument that is off is refused before any field is judged.
    if (RefusedWhileOff(device_.get(), EOffRefusal::Box))
        return;
    // A field holding no number sends nothing, the unlock included.
    if (!FieldsHoldNumbers())
        return;
    HourglassScope hourglass;
    try {
        // A lost line is told in one message of what reached the instrument, as the pages tell it:
        // once the recording runs again, since a box runs events.
        std::optional<std::string> cut;
        CRecorderHold::Run(recorder_, CRecorderHold::kRoundMs, [this, &cut] {
            // A line lost part way through the writes comes back as text to tell the user, rather
            // than as an exception.
            cut = WritesCutByLostLine(
                &Device(), [this] { WritePidSet(); }, "CPressurePidTuning", kPidSetWords);
        });
        // This is told only after Run has returned, so the recording is already running again when
        // the message box shows.
        if (cut)
            TellWritesCut(*cut);
    } catch (...) {
        // Any other failure, including an unconfirmed write, is shown here, and the window stays
        // open.
        ShowCaughtException(std::current_exception(), "TPressureControllerPIDSettings", EXC_WHERE);
    }
}

/*
 * Drives the pressure controller's set-up window. LoadValues rebuilds the five set panels, loads
 * only the one Press_PIDSelect names, reads the window's fields and maps the control mode to a
 * list index. ValidateInputs judges every text against its register's rule before anything is
 * sent, and rewrites each accepted text to its taken form. refuse marks a field red under a
 * balloon whose close callback clears the marks through a weak pointer. btnSaveClick runs the
 * confirmed writes inside RunWritesTellingLineLost and reloads everything afterwards.
 */
#include "pressure/CPressureControllerFormLogic.h"

#include "comm/TypedNumber.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "pressure/FlowPidTuningRules.h"
#include "pressure/PressureWrites.h"
#include "shell/InstrumentOff.h"
#include "shell/InstrumentTimerTick.h"
#include "shell/LineLost.h"

#include <functional>
#include <string>
#include <tuple>

namespace {

constexpr const char* kClass = "TFormPressureControllerForm";
constexpr int kFilterWidth = 601;
constexpr int kTextEntry = 23;
constexpr int kTextError = 91;
constexpr int kTextSet = 93;
constexpr int kTextEmpty = 719;
constexpr int kTextChooseMode = 951;
constexpr int kTextNoNumber = 1003;
constexpr int kTextNoWholeNumber = 96;
constexpr int kTextFilterRange = 1641;
constexpr int kTextZeroBelowFullScale = 1642;
constexpr int kTextPressureMode5 = 797;
constexpr int kTextPressureMode6 = 798;
constexpr int kTextFirstFlowMode = 800;
constexpr int kInvertBit = 2;
// Clears the inversion and every bit above bit 4; bits 0, 2, 3 and 4 stay.
constexpr int kInvertClearMask = 29;

} // namespace

CPressureControllerFormLogic::CPressureControllerFormLogic(std::shared_ptr<CDeviceNew> device)
    : device_(std::move(device)), self_(std::make_shared<CPressureControllerFormLogic*>(this)) {}

void CPressureControllerFormLogic::changed() {
    if (Changed)
        Changed();
}

void CPressureControllerFormLogic::balloonAtMode(int heading) {
    Screen().showBalloonHint(kModeAnchor, BalloonIcon::Error, GetText(heading), GetText(kTextChooseMode),
                             kBalloonMs);
}

void CPressureControllerFormLogic::LoadValues() {
    // Old panels and any unsaved edits in them are dropped here.
    panels_.clear();
    SetIndex = -1;
    for (int set = 0; set < kSetCount; ++set)
        panels_.push_back(std::make_unique<CPressContSetupLogic>(device_, set));
    const int selected = device_->getValueAsInt(Press_PIDSelect, true);
    if (selected >= 0 && selected < kSetCount) {
        Panel(selected).Load();
        SetIndex = selected;
    }
    K0 = device_->getValueAsString(Press_k0, true);
    K1 = device_->getValueAsString(Press_k1, true);
    ScaleMin = device_->getValueAsString(Press_Scale_min, true);
    ScaleMax = device_->getValueAsString(Press_Scale_max, true);
    Invert = (device_->getValueAsInt(Press_WorkMode, true) & kInvertBit) != 0;
    PressUnit = device_->getValueAsString(Press_PressUnit, true);
    FilterText = device_->getValueAsString(kFilterWidth, true);
    // The selected panel is already loaded, so LoadIfNeeded reads nothing again. Only the fallback
    // to set 0 reads a set.
    ComboBoxReglerParaChange();
    const int mode = device_->getValueAsInt(ControlMode, true);
    // The list is rebuilt on every load so that a flow mode appended on an earlier load does not
    // linger.
    ModeTexts = {GetText(kTextPressureMode5), GetText(kTextPressureMode6)};
    FlowMode = -1;
    switch (mode) {
    case 5:
        ModeIndex = 0;
        break;
    case 6:
        ModeIndex = 1;
        break;
    default:
        if (const int flow = IndexOfControlMode(mode); flow >= 0) {
            // An instrument in flow control shows its mode and stays in it unless the user picks a
            // pressure mode.
            FlowMode = mode;
            // The flow mode's list position selects its text. For example, a flow index of 2 shows
            // text 802.
            ModeTexts.push_back(GetText(kTextFirstFlowMode + flow));
            ModeIndex = 2;
            break;
        }
        // An unknown mode leaves nothing selected and arms the one-shot timer, whose tick then
        // points at the mode box.
        ModeIndex = -1;
        PendingPrompt = kModeTag;
        if (StartTimer1)
            StartTimer1();
        break;
    }
    changed();
}

void CPressureControllerFormLogic::ComboBoxReglerParaChange() {
    if (SetIndex < 0 || SetIndex >= kSetCount) {
        SetIndex = 0;
        balloonAtMode(kTextSet);
    }
    // The first notification shows the set switch. The second, after the load, shows the texts
    // that were read.
    changed();
    Panel(SetIndex).LoadIfNeeded();
    changed();
}

void CPressureControllerFormLogic::SelectSet(int index) {
    SetIndex = index;
    ComboBoxReglerParaChange();
}

void CPressureControllerFormLogic::Timer1Timer() {
    if (PendingPrompt == kModeTag)
        balloonAtMode(kTextError);
}

void CPressureControllerFormLogic::refuse(const std::string& field, int message) {
    refuse(field, GetText(message));
}

void CPressureControllerFormLogic::refuse(const std::string& field, const std::string& message) {
    // A field refused twice stays a single entry. Closing the balloon clears every mark at once.
    RedFields.insert(field);
    changed();
    std::weak_ptr<CPressureControllerFormLogic*> window = self_;
    Screen().showBalloonHint(field, BalloonIcon::Error, GetText(kTextEntry), message, kBalloonMs, [window] {
        if (const auto alive = window.lock())
            (*alive)->BalloonHintErrrorClose();
    });
    if (Repaint)
        Repaint();
}

bool CPressureControllerFormLogic::ValidateInputs() {
    // The first empty field in this order is the one refused, so only one balloon is shown at a
    // time.
    const std::pair<const char*, const std::string*> fields[] = {
        {kFilterField, &FilterText}, {kUnitField, &PressUnit}, {kScaleMinField, &ScaleMin},
        {kScaleMaxField, &ScaleMax}, {kK0Field, &K0},          {kK1Field, &K1},
    };
    for (const auto& [name, text] : fields) {
        if (text->empty()) {
            refuse(name, kTextEmpty);
            return false;
        }
    }
    // Every number of the window and of the panels Save writes is judged as the pages judge theirs,
    // against the register it goes to, before the first request: the instrument is neither unlocked
    // nor half written for a text the driver would refuse or cut. A number taken becomes the text the
    // field shows and Save writes.
    bool retyped = false;
    // On refusal, showField first brings the field on screen, for example by switching to the
    // gain's set. An accepted text is replaced by the form TypedNumberText gives, and retyped
    // records whether any text changed.
    const auto take = [this, &retyped](const NumberRule& rule, std::string& text, const std::string& field,
                                       int noNumberText, int rangeText,
                                       const std::function<void()>& showField) {
        const JudgedNumber judged = JudgeTypedNumber(rule, text);
        if (!judged.taken()) {
            if (showField)
                showField();
            // A whole number out of range is told so: "no valid number" would be wrong.
            if (judged.verdict == NumberVerdict::NoNumber)
                refuse(field, GetText(noNumberText));
            else
                refuse(field, rangeText != 0 ? GetText(rangeText) : NumberRefusalText(rule, judged.verdict));
            return false;
        }
        const std::string taken = TypedNumberText(rule, judged.value);
        retyped = retyped || taken != text;
        text = taken;
        return true;
    };
    // The filter width is a whole number from 0 to 25. Text that is not a number gets the
    // no-number message; any other refusal gets the range message.
    NumberRule filter = registerRule(kFilterWidth);
    filter.whole = true;
    filter.lowest = 0;
    filter.highest = kFilterMax;
    if (!take(filter, FilterText, kFilterField, kTextNoNumber, kTextFilterRange, {}))
        return false;
    // rangeText 0 lets NumberRefusalText word the refusal for these four fields from the rule and
    // its verdict.
    const std::tuple<const char*, std::string*, int> singles[] = {
        {kScaleMinField, &ScaleMin, Press_Scale_min},
        {kScaleMaxField, &ScaleMax, Press_Scale_max},
        {kK0Field, &K0, Press_k0},
        {kK1Field, &K1, Press_k1},
    };
    for (const auto& [name, text, orderId] : singles)
        if (!take(registerRule(orderId), *text, name, kTextNoNumber, 0, {}))
            return false;
    // A scale whose zero is not below its full scale leaves the pressure page no set-point to take.
    if (!(TextToDouble(ScaleMin) < TextToDouble(ScaleMax))) {
        refuse(kScaleMinField, kTextZeroBelowFullScale);
        return false;
    }
    // A set the user edited: a gain emptied would leave the whole set unsaved without a word.
    for (const auto& panel : panels_) {
        // Skipping unloaded panels loses nothing: their empty texts would keep Save from writing
        // them.
        if (!panel->Loaded() || !panel->Modified())
            continue;
        // A refused gain's set is shown first, so that its balloon points at a field on the screen.
        const auto showSet = [this, set = panel->PidSet()] {
            SetIndex = set;
            changed();
        };
        const std::tuple<const char*, std::string*, int> gains[] = {{"EditKp", &panel->EditKp, Press_Kp},
                                                                    {"EditKi", &panel->EditKi, Press_Ki},
                                                                    {"EditKd", &panel->EditKd, Press_Kd}};
        for (const auto& [gain, text, orderId] : gains) {
            // For example, EditKp of set 0 is the field EditKp1.
            const std::string field = GainFieldName(gain, panel->PidSet());
            if (text->empty()) {
                showSet();
                refuse(field, kTextEmpty);
                return false;
            }
            // A gain register holds whole numbers only: "3.7" asks for one.
            if (!take(registerRule(orderId), *text, field, kTextNoWholeNumber, 0, showSet))
                return false;
        }
    }
    // Only a rewritten text needs a refresh, so the window shows exactly what Save will write.
    if (retyped)
        changed();
    return true;
}

NumberRule CPressureControllerFormLogic::registerRule(int orderId) const {
    NumberRule rule;
    rule.whole = false;
    rule.castType = device_->getCastType(static_cast<enumOrderID>(orderId));
    return rule;
}

void CPressureControllerFormLogic::BalloonHintErrrorClose() {
    RedFields.clear();
    changed();
    if (Repaint)
        Repaint();
}

bool CPressureControllerFormLogic::InstrumentOnAfterTheTuningWindow() {
    // With no device the answer is false, as for an instrument that is off.
    return device_ && SettleInstrument(device_, kClass, [this] { device_->getValueFromDevice(Pressure); });
}

void CPressureControllerFormLogic::btnSaveClick() {
    // An instrument that is off is refused before any input balloons appear.
    if (RefusedWhileOff(device_.get(), EOffRefusal::Box) || !ValidateInputs())
        return;
    // A lost line stops the writes and is told in one message of what the instrument confirmed; the
    // window stays open.
    const bool written = RunWritesTellingLineLost(
        device_.get(),
        [this] {
            using pressure::RequireConfirmed;
            CDeviceNew& device = *device_;
            RequireConfirmed(device, device.unlock(), Password, kClass);
            RequireConfirmed(device, device.setValue(Press_k0, K0, true), Press_k0, kClass);
            RequireConfirmed(device, device.setValue(Press_k1, K1, true), Press_k1, kClass);
            RequireConfirmed(device, device.setValue(Press_Scale_min, ScaleMin, true), Press_Scale_min, kClass);
            RequireConfirmed(device, device.setValue(Press_Scale_max, ScaleMax, true), Press_Scale_max, kClass);
            // Each panel selects its own set while saving. The active set must therefore be
            // written after this loop, or the last saved panel's set would stay selected.
            for (const auto& panel : panels_)
                panel->Save();
            // ComboBoxReglerParaChange moves any out-of-range index to 0, so a loaded window sends
            // a set from 0 to 4.
            const double set = SetIndex;
            RequireConfirmed(device, device.setValueAsFloat(Press_PIDAccess, set, true), Press_PIDAccess, kClass);
            RequireConfirmed(device, device.setValueAsFloat(Press_PIDSelect, set, true), Press_PIDSelect, kClass);
            RequireConfirmed(device, device.setValue(Press_PressUnit, PressUnit, true), Press_PressUnit, kClass);
            RequireConfirmed(device, device.writeValue(kFilterWidth, FilterText, false), kFilterWidth, kClass);
            // The work mode is read fresh so that its other bits are kept. For example, 7 with
            // Invert off becomes 7 & 29 = 5, and 5 with Invert on becomes 5 | 2 = 7.
            int workMode = device.getValueAsInt(Press_WorkMode, true);
            workMode = Invert ? workMode | kInvertBit : workMode & kInvertClearMask;
            RequireConfirmed(device, device.setValue(Press_WorkMode, std::to_string(workMode), true), Press_WorkMode,
                             kClass);
            // The flow mode (index 2) or no choice (-1) leaves the instrument's control mode
            // untouched.
            if (ModeIndex == 0 || ModeIndex == 1) {
                const double mode = ModeIndex == 0 ? 5.0 : 6.0;
                RequireConfirmed(device, device.setValueAsFloat(ControlMode, mode, true), ControlMode, kClass);
            }
            // The reload rebuilds the panels from what the instrument now holds and clears their
            // modified flags.
            LoadValues();
        },
        kClass, kWindowWords);
    // A write that stopped the sequence leaves the window open.
    if (!written)
        return;
    if (CloseWindow)
        CloseWindow();
}

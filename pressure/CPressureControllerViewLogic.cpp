#include "pressure/CPressureControllerViewLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextHelpers.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "platform/Trace.h"
#include "shell/CPollScheduler.h"
#include "shell/CSetpointEntry.h"
#include "shell/CSetpointWrite.h"
#include "shell/InstrumentTimerTick.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"

#include <exception>

namespace {

constexpr const char* kClassName = "TPressureControllerView";
constexpr int kStartupSetpoint = CPressureControllerViewLogic::kStartupSetpointId;
constexpr int kControlBehaviour = CPressureControllerViewLogic::kControlBehaviourId;

constexpr int kTextEntry = 23;
constexpr int kTextError = 103;
constexpr int kTextContinue = 193;
constexpr int kTextNote = 194;
constexpr int kTextAbove = 616;
constexpr int kTextInvalid = 619;
constexpr int kTextInputError = 620;
constexpr int kTextOnlyNumbers = 621;
constexpr int kTextSettings1 = 795;
constexpr int kTextSettings2 = 796;
constexpr int kTextFlowLimit1 = 956;
constexpr int kTextFlowLimit2 = 957;
constexpr int kTextNoNumber = 1003;
constexpr int kTextBelow = 1104;
constexpr int kTextAtMostCharacters = 2137; // "%d"

constexpr int kKeyEnter = 13;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

constexpr int kFunctionController = 2;
constexpr const char* kLastPlainVersion = "6.0.10";
// Clears the flow limit and every bit above bit 4; bits 1 to 4 stay.
constexpr int kFlowLimitClearMask = 30;

void setCommState(int state) {
    SProjectManager::GetInstance()->SetCommState(state);
}

void balloon(const char* anchor, const std::string& heading, const std::string& text) {
    Screen().showBalloonHint(anchor, BalloonIcon::Error, heading, text,
                             CPressureControllerViewLogic::kBalloonMs);
}

} // namespace

CPressureControllerViewLogic::CPressureControllerViewLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view) {}

bool CPressureControllerViewLogic::HasExtendedFunctions(CDeviceNew& device) {
    if (!device.isFunctionAvailable(kFunctionController) || device.getType() != 6)
        return false;
    const auto word = static_cast<std::uint16_t>(device.getValueAsInt(SoftwareVersion, true));
    return CompareFirmwareVersions(FormatVersionWord(word), kLastPlainVersion) > 0;
}

void CPressureControllerViewLogic::switchTimer(bool on) {
    if (SwitchTimer2)
        SwitchTimer2(on);
}

void CPressureControllerViewLogic::ShowPage() {
    live_ = true;
    setCommState(CPollingPause::kIdle);
    try {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
        SetDevice(device);
        if (device) {
            SetpointText = device->getValueAsString(Press_Setpoint, true);
            SetpointUnconfirmed = false;
            PressureUnit = device->getValueAsString(Press_PressUnit, true);
            TagName = device->getValueAsString(Press_Tag, true);
            workMode_ = device->getValueAsInt(Press_WorkMode, true);
            FlowUnit = device->getValueAsString(FlowEinheit, true);
            FlowLimitChecked = (workMode_ & 1) != 0;
            chkPControlFLimitClick(FlowLimitChecked);
            const bool extended = HasExtendedFunctions(*device);
            RadioVisible = extended;
            RadioIndex = -1;
            if (extended) {
                switch (device->getValueAsInt(kControlBehaviour, true)) {
                case 1:
                case 2:
                    RadioIndex = 0;
                    controlBehaviour_ = 1;
                    break;
                case 5:
                case 6:
                    RadioIndex = 1;
                    controlBehaviour_ = 5;
                    break;
                default:
                    controlBehaviour_ = 0;
                    break;
                }
                StartupText = device->getValueAsString(kStartupSetpoint, true);
            } else {
                StartupText.clear();
            }
            StartupGroupVisible = extended;
            StartupFieldsVisible = extended;
            if (extended) {
                StartupChecked = device->getValueAsInt(PowerUp, true) >= 1;
                CheckBoxDruckAufstartSollwertAktivClick(StartupChecked);
            }
        }
        ShowView();
    } catch (...) {
        // Polling would otherwise stay off for as long as the page lives.
        setCommState(CPollingPause::kPolling);
        throw;
    }
    switchTimer(true);
}

void CPressureControllerViewLogic::HidePage() {
    setCommState(CPollingPause::kPolling);
    switchTimer(false);
    if (HideView)
        HideView();
}

void CPressureControllerViewLogic::Timer2Timer() {
    ++tickCounter_;
    if (!live_) {
        setCommState(CPollingPause::kPolling);
        live_ = true;
        return;
    }
    setCommState(CPollingPause::kIdle);
    if (tickCounter_ % 3 == 0)
        live_ = false;
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    // A missed reading leaves the fields as they are; a gone line switches the instrument off.
    const bool read = RunInstrumentTick(device, "CPressureControllerViewLogic", [this, &device] {
        const std::string pressure = device->getValueAsString(Pressure, true);
        const std::string flow = device->getValueAsString(FlowIst, true);
        const std::string valve = device->getValueAsString(PwmSignal, true);
        // A set-point sent without confirmation: read once with these, so that the field shows what
        // the instrument holds and loses its mark.
        if (SetpointUnconfirmed) {
            SetpointText = device->getValueAsString(Press_Setpoint, true);
            SetpointUnconfirmed = false;
        }
        PressureText = pressure;
        // As the grid's flow column shows it: a reading near zero in exponent notation would not fit.
        FlowText = CPollScheduler::FlowCellText(*device, TextToDoubleSilent(flow));
        ValveText = valve;
    });
    if (read)
        changed();
}

void CPressureControllerViewLogic::chkPControlFLimitClick(bool checked) {
    FlowLimitChecked = checked;
    FlowLimitVisible = checked;
    if (checked)
        if (const std::shared_ptr<CDeviceNew> device = Device())
            FlowLimitText = device->getValueAsString(Press_FlowLimit, true);
    changed();
}

void CPressureControllerViewLogic::CheckBoxDruckAufstartSollwertAktivClick(bool checked) {
    StartupChecked = checked;
    StartupFieldsVisible = checked;
    if (checked)
        if (const std::shared_ptr<CDeviceNew> device = Device())
            StartupText = device->getValueAsString(kStartupSetpoint, true);
    changed();
}

void CPressureControllerViewLogic::RadioGroupReglerVerhaltenClick(int index) {
    RadioIndex = index;
    controlBehaviour_ = index == 0 ? 1 : index == 1 ? 5 : 0;
}

void CPressureControllerViewLogic::ApplySetpoint(const std::string& text) {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || RefusedWhileOff())
        return;
    CSetpointWrite writer(device, Press_Setpoint, setCommState);
    // Save tells a lost line itself, with the rest of what it wrote.
    writer.PassLineLost = saving_;
    writer.Run(
        text,
        [&] {
            float value = 0.0F;
            if (checkSetpoint(*device, text, value)) {
                writer.Write(value);
                Noted(true, Press_Setpoint);
            }
        },
        [this](const std::string& shown, bool unconfirmed) {
            SetpointText = shown;
            SetpointUnconfirmed = unconfirmed;
        });
    changed();
    if (FocusSetpoint)
        FocusSetpoint();
}

bool CPressureControllerViewLogic::checkSetpoint(CDeviceNew& device, const std::string& text, float& value) {
    // Judged as the page's other number fields are: either separator, what a single holds.
    const NumberField setpoint = numberField();
    const JudgedNumber judged = JudgeNumber(setpoint, text);
    if (!judged.taken()) {
        balloon(kSetpointField, GetText(kTextInputError), GetText(kTextInvalid) + text);
        return false;
    }
    const auto maximum = static_cast<float>(device.getValueAsFloat(Press_Scale_max, true));
    const auto minimum = static_cast<float>(device.getValueAsFloat(Press_Scale_min, true));
    value = static_cast<float>(judged.value);
    // The scale holds for the set-point as a single: the number judged is the one written.
    NumberField limits = setpoint;
    limits.lowest = minimum;
    limits.highest = maximum;
    const NumberVerdict within = JudgeLimits(limits, value, value);
    if (within == NumberVerdict::Taken) {
        // The field shows the number that goes out. A text that reads as it keeps its form (its last
        // decimal is the spin buttons' step); any other ("2,5" under a decimal point, "1e-50") shows
        // the number taken.
        if (!TextReadsAsSingle(text, value))
            SetpointText = TakenText(setpoint, judged.value);
        return true;
    }
    if (within == NumberVerdict::Below) {
        balloon(kSetpointField, GetText(kTextEntry) + text, GetText(kTextBelow) + ShortestFloatText(minimum));
        SetpointText = ShortestFloatText(minimum);
    } else {
        balloon(kSetpointField, GetText(kTextEntry) + text, GetText(kTextAbove) + ShortestFloatText(maximum));
        SetpointText = CSetpointEntry::LimitText(maximum, text);
    }
    return false;
}

bool CPressureControllerViewLogic::CheckOtherInputs() {
    // A longer tag would be cut on the line: the instrument would hold a name nobody typed.
    if (CharacterCount(TagName) > kLongestTag) {
        balloon(kTagField, GetText(kTextError),
                FormatIntegers(GetText(kTextAtMostCharacters), {static_cast<long long>(kLongestTag)}));
        return false;
    }
    // The pages' one number check; a number it takes is what the field then holds and Save writes.
    const NumberField number = numberField();
    const JudgedNumber limit = JudgeNumber(number, FlowLimitText);
    // A limit whose single is 0 is no limit, however it was typed.
    if (FlowLimitChecked && (!limit.taken() || static_cast<float>(limit.value) == 0.0F)) {
        Screen().showBalloonHint(kFlowLimitField, BalloonIcon::Error, GetText(kTextError),
                                 GetText(kTextFlowLimit1) + "\n" + GetText(kTextFlowLimit2), kBalloonMs);
        return false;
    }
    const JudgedNumber startup = JudgeNumber(number, StartupText);
    if (StartupGroupVisible && !startup.taken()) {
        balloon(kStartupField, GetText(kTextError), GetText(kTextNoNumber));
        return false;
    }
    if (limit.taken())
        FlowLimitText = TakenText(number, limit.value);
    if (StartupGroupVisible)
        StartupText = TakenText(number, startup.value);
    return true;
}

CParamBaseOptionLogic::NumberField CPressureControllerViewLogic::numberField() {
    NumberField field;
    field.whole = false;
    return field;
}

void CPressureControllerViewLogic::Button1Click() {
    switchTimer(false);
    ApplySetpoint(SetpointText);
    switchTimer(true);
}

void CPressureControllerViewLogic::spin(int direction) {
    SetpointText = CSetpointEntry::SpinText(SetpointText, direction);
    changed();
    ApplySetpoint(SetpointText);
}

void CPressureControllerViewLogic::EditSollWertKeyUp(std::uint16_t key) {
    if (key == kKeyUp)
        spin(+1);
    else if (key == kKeyDown)
        spin(-1);
    else if (key == kKeyEnter)
        Button1Click();
    if (!IsNumberKey(key))
        balloon(kSetpointField, GetText(kTextInputError), GetText(kTextOnlyNumbers) + SetpointText);
}

void CPressureControllerViewLogic::btnSavePressClick() {
    switchTimer(false);
    setCommState(CPollingPause::kIdle);
    CPageHourglass hourglass;
    // Save, Timer2 and the cursor come back on every path, a failed write included.
    struct Restore {
        CPressureControllerViewLogic& page;
        ~Restore() {
            page.SaveEnabled = true;
            page.changed();
            page.switchTimer(true);
        }
    } restore{*this};

    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    // The flow limit and the start-up set-point are checked before anything is sent (CheckOtherInputs,
    // under RunWrites); the set-point, whose check reads the pressure scale, before the first write.
    // A line lost on the way is told once, with what the instrument confirmed (RunWrites).
    struct Saving {
        bool& flag;
        ~Saving() { flag = false; }
    } saving{saving_ = true};
    RunWrites([this, &device] {
        // Save applies the set-point after its writes: one it would refuse then refuses them all now.
        float setpoint = 0.0F;
        if (!checkSetpoint(*device, SetpointText, setpoint)) {
            changed();
            return;
        }
        SaveEnabled = false;
        changed();
        Confirm(device->setValue(Press_Tag, TagName, true), Press_Tag);
        const int workMode = FlowLimitChecked ? workMode_ | 1 : workMode_ & kFlowLimitClearMask;
        Confirm(device->setValue(Press_WorkMode, std::to_string(workMode), true), Press_WorkMode);
        // An inactive limit that was never read leaves the stored one alone.
        if (FlowLimitChecked || JudgeNumber(numberField(), FlowLimitText).taken())
            Confirm(device->setValue(Press_FlowLimit, FlowLimitText, true), Press_FlowLimit);
        if (StartupGroupVisible) {
            Confirm(device->setValueAsFloat(PowerUp, StartupChecked ? 1.0 : 0.0, true), PowerUp);
            Confirm(device->setValue(kStartupSetpoint, StartupText, true), kStartupSetpoint);
        }
        if (RadioVisible)
            Confirm(device->setValue(kControlBehaviour, std::to_string(controlBehaviour_), true), kControlBehaviour);
        SaveEnabled = true;
        changed();
        Button1Click();
        ShowPage();
    });
}

void CPressureControllerViewLogic::btnPressSettingsClick() {
    if (RefusedWhileOff())
        return;
    switchTimer(false);
    setCommState(CPollingPause::kIdle);
    SettingsEnabled = false;
    changed();
    struct Restore {
        CPressureControllerViewLogic& page;
        bool leaving = false;
        ~Restore() {
            page.SettingsEnabled = true;
            page.changed();
            if (!leaving)
                page.switchTimer(true);
        }
    } restore{*this};
    const MsgResult answer = Screen().messageBox(
        GetText(kTextSettings1) + "\n" + GetText(kTextSettings2) + "\n\n" + GetText(kTextContinue),
        GetText(kTextNote), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No);
    if (answer != MsgResult::Yes)
        return;
    if (OpenSetupWindow)
        OpenSetupWindow(Device());
    switchTimer(false);
    // The page reads itself again, judged as its live values are: a missed reading leaves it as it
    // was (polling then tells an instrument that stopped answering), a gone line switches the
    // instrument off, its loss told once; a line the window told lost says nothing more here.
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (RunInstrumentTick(device, kClassName, [this] { ShowPage(); }) || !device || device->getDeviceIsOn())
        return;
    // Not shown again: the restore brings the timer back, and leaving the page takes it away.
    restore.leaving = true;
    leaveForAnInstrumentThatIsOff();
}

void CPressureControllerViewLogic::ButtonGraphToolClick() {
    if (RefusedWhileOff())
        return;
    switchTimer(false);
    setCommState(CPollingPause::kIdle);
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    {
        // Timer2 comes back on every path: with the page read again, or here.
        struct Restore {
            CPressureControllerViewLogic& page;
            bool shown = false;
            ~Restore() {
                if (!shown)
                    page.switchTimer(true);
            }
        } restore{*this};
        if (OpenTuningWindow)
            OpenTuningWindow();
        // The window's readings end when it closes; the page's first one after it settles the
        // instrument at once, as polling would: answered, the page reads itself again; a gone line
        // or an instrument that stopped answering switches it off, told once.
        if (device &&
            SettleInstrument(device, kClassName, [&device] { device->getValueFromDevice(Pressure); }))
            restore.shown = RunInstrumentTick(device, kClassName, [this] { ShowPage(); });
    }
    if (!device || device->getDeviceIsOn())
        return;
    leaveForAnInstrumentThatIsOff();
}

void CPressureControllerViewLogic::leaveForAnInstrumentThatIsOff() {
    // An instrument that is off gets what a tab click gets: the page goes, its timer with it.
    switchTimer(false);
    setCommState(CPollingPause::kPolling);
    if (InstrumentOffAfterTheWindow)
        InstrumentOffAfterTheWindow();
}

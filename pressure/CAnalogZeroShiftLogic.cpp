/*
 * Holds the state of the analog zero-shift window and reaches the instrument through the shared
 * CDeviceNew. The constructor reads the unit, the input mode and the coefficient, and keeps that
 * coefficient for Cancel. Each slider move writes at once and sets sliderWrote_. Save judges the
 * edit, unlocks and writes, then makes the written value the kept one. Cancel writes the kept
 * value back only after a slider write. Each change to the shown fields ends in the Changed hook.
 * self_ lets a balloon's close callback reach this object only while it still exists.
 */
#include "pressure/CAnalogZeroShiftLogic.h"

#include "comm/TypedNumber.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ConversionMessage.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "pressure/PressureWrites.h"
#include "shell/InstrumentOff.h"

namespace {

constexpr const char* kClass = "TFormAnalogNullpunktVerschiebung";
constexpr int kTextError = 91;
constexpr int kTextFailed = 854;
constexpr int kTextConversion = 981;

} // namespace

CAnalogZeroShiftLogic::CAnalogZeroShiftLogic(std::shared_ptr<CDeviceNew> device)
    : device_(std::move(device)), self_(std::make_shared<CAnalogZeroShiftLogic*>(this)) {
    PressureUnit = device_->getValueAsString(Press_PressUnit, true);
    voltageMode_ = device_->getValueAsInt(VoltageOutActive, true) == 1;
    EditAnalogNullpunktVerschiebung = device_->getValueAsString(CoefficientId(), true);
    keptCoefficient_ = EditAnalogNullpunktVerschiebung;
    // With a coefficient of 1000, the slider spans 850 to 1150 and sits at 1000.
    CentreSlider(TextToInt(EditAnalogNullpunktVerschiebung));
}

int CAnalogZeroShiftLogic::CoefficientId() const {
    // voltageMode_ is read once in the constructor, so a later mode change on the instrument picks
    // the wrong register until the window is rebuilt.
    return voltageMode_ ? AdcVoltage_k0 : AdcCurrent_k0;
}

void CAnalogZeroShiftLogic::changed() {
    // Both hooks are optional. Calling an empty std::function would throw, so each hook is tested
    // first.
    if (Changed)
        Changed();
}

void CAnalogZeroShiftLogic::CentreSlider(int value) {
    SliderMax = value + kHalfRange;
    SliderMin = value - kHalfRange;
    TickFrequency = 30;
    SliderPosition = value;
    LabelMin = std::to_string(SliderMin);
    LabelMax = std::to_string(SliderMax);
    changed();
}

// Both values are read before either field is assigned, so a failure on the second read leaves
// both fields as they were. changed() runs even after a failure.
void CAnalogZeroShiftLogic::TimerNullpunktVerschiebungTimer() {
    if (!TimerOn)
        return;
    try {
        const std::string input = device_->getValueAsString(AdcAnalogIn, true);
        const std::string pressure = device_->getValueAsString(Pressure, true);
        EditAnalogEingang = input;
        EditPressure = pressure;
    } catch (const CExceptions& e) {
        if (!e.isLineFault())
            TimerOn = false;
    } catch (...) {
        TimerOn = false;
    }
    changed();
}

void CAnalogZeroShiftLogic::JvxSliderNullPunktChanged(int position) {
    SliderPosition = position;
    EditAnalogNullpunktVerschiebung = std::to_string(position);
    changed();
    // Set before the write is attempted, so Cancel tries to restore the kept value even when this
    // write threw.
    sliderWrote_ = true;
    pressure::RequireConfirmed(*device_, device_->setValue(CoefficientId(), EditAnalogNullpunktVerschiebung, true),
                               CoefficientId(), kClass);
}

void CAnalogZeroShiftLogic::ButtonCancelClick() {
    // There is nothing to undo without a slider write. A failed restore leaves sliderWrote_ true,
    // so Cancel can be tried again.
    if (!sliderWrote_)
        return;
    try {
        pressure::RequireConfirmed(*device_, device_->setValue(CoefficientId(), keptCoefficient_, true),
                                   CoefficientId(), kClass);
        sliderWrote_ = false;
    } catch (...) {
        Screen().messageBox(GetText(kTextFailed), GetText(kTextError), MsgButtons::Ok, MsgIcon::Error);
    }
}

// Repaint is called before PageWait, so the red edit and the balloon are drawn before the pause of
// kRefusalWaitMs. The balloon's close callback clears EditRed only if this object still exists.
void CAnalogZeroShiftLogic::refuse(const std::string& text) {
    EditRed = true;
    changed();
    std::weak_ptr<CAnalogZeroShiftLogic*> window = self_;
    Screen().showBalloonHint(kEditName, BalloonIcon::Error, GetText(kTextConversion), text, kBalloonMs,
                             [window] {
                                 if (const auto alive = window.lock())
                                     (*alive)->BalloonHintErrorClose();
                             });
    if (Repaint)
        Repaint();
    params::PageWait(kRefusalWaitMs);
}

void CAnalogZeroShiftLogic::btnSaveClick() {
    // The window's timer may have switched the instrument off (its line stopped answering).
    if (RefusedWhileOff(device_.get(), EOffRefusal::Box))
        return;
    // Judged against the coefficient's register before the unlock: a number beyond its width would
    // only be refused by the driver once the instrument is unlocked.
    NumberRule rule;
    // The range comes from the cast type of the register that will receive the value.
    rule.castType = device_->getCastType(static_cast<enumOrderID>(CoefficientId()));
    const JudgedNumber judged = JudgeTypedNumber(rule, EditAnalogNullpunktVerschiebung);
    if (judged.verdict == NumberVerdict::Below || judged.verdict == NumberVerdict::Above) {
        refuse(NumberRefusalText(rule, judged.verdict));
        return;
    }
    if (!judged.taken()) {
        // One message at the field: the balloon names the text that is no whole number, instead of the
        // conversion's own box followed by a balloon that repeats it.
        std::string message;
        try {
            // Runs only to obtain the conversion's own message. If the text does parse as an
            // int64, the general conversion text is used instead.
            StrToInt64(EditAnalogNullpunktVerschiebung);
            message = GetText(kTextConversion);
        } catch (const EConvertError& e) {
            message = ConversionMessage(e);
        }
        refuse(message);
        return;
    }
    // The field shows the number that goes out (" 16" as 16).
    const std::string text = TypedNumberText(rule, judged.value);
    if (text != EditAnalogNullpunktVerschiebung) {
        EditAnalogNullpunktVerschiebung = text;
        changed();
    }
    try {
        using pressure::RequireConfirmed;
        // A failed unlock throws before any coefficient is written, and the catch shows box 854.
        RequireConfirmed(*device_, device_->unlock(), Password, kClass);
        if (voltageMode_) {
            RequireConfirmed(*device_, device_->setValue(AdcVoltage_k0, text, true), AdcVoltage_k0, kClass);
            // The cached write skips a text the cache holds; the register is written directly too.
            RequireConfirmed(*device_, device_->writeValue(AdcVoltage_k0, text, false), AdcVoltage_k0, kClass);
        } else {
            RequireConfirmed(*device_, device_->setValue(AdcCurrent_k0, text, true), AdcCurrent_k0, kClass);
        }
        // After a successful Save, Cancel restores this saved value, but only after a later slider
        // write. Saving 1020 recentres the slider on 870 to 1170.
        keptCoefficient_ = text;
        sliderWrote_ = false;
        CentreSlider(TextToInt(text));
    } catch (...) {
        Screen().messageBox(GetText(kTextFailed), GetText(kTextError), MsgButtons::Ok, MsgIcon::Error);
    }
}

void CAnalogZeroShiftLogic::BalloonHintErrorClose() {
    EditRed = false;
    changed();
}

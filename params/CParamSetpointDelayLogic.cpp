/*
 * Holds the set-point delay page's model. The constructor registers one number field for the
 * delay, and the base checks and writes it only while EditEnabled. ShowPage reads the delay and
 * derives the check box from it. BtnApplyClick checks the field, writes the entry or "0", and
 * reads the page back.
 */
#include "params/CParamSetpointDelayLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"

namespace {

constexpr int kTextEmpty = 706;
constexpr int kTextRange = 1044;

} // namespace

CParamSetpointDelayLogic::CParamSetpointDelayLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view) {
    NumberField delay;
    delay.name = kEditName;
    delay.text = &EditText;
    // Switched off, the page writes "0" in its place.
    delay.written = [this] { return EditEnabled; };
    delay.lowest = kMinimum;
    delay.highest = kMaximum;
    delay.emptyText = kTextEmpty;
    delay.rangeText = kTextRange;
    delay.colour = &EditColour;
    AddNumberField(delay);
}

void CParamSetpointDelayLogic::ShowPage() {
    CPageHourglass hourglass;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    if (device) {
        EditText = device->getValueAsString(kDelayId, true);
        // The box is ticked only for a value of at least kMinimum: "0" or "150" shows it off,
        // "250" on.
        Active = TextToInt(EditText) >= kMinimum;
        EditEnabled = Active;
    }
    // Only ShowView runs with polling paused; the read above runs under the hourglass alone.
    CPollingPause polling;
    ShowView();
}

void CParamSetpointDelayLogic::CheckboxSetpointDelayActiveClick(bool ticked) {
    Active = ticked;
    // The page is marked before the edit's enabled state follows the box.
    markDirty(true);
    EditEnabled = ticked;
}

void CParamSetpointDelayLogic::SetDirtyFlag(int) {
    markDirty(true);
}

void CParamSetpointDelayLogic::BalloonHintErrrorClose() {
    EditColour = kWhite;
    view_.ModelChanged();
}

bool CParamSetpointDelayLogic::InputCheck() {
    return CheckNumberField(kEditName);
}

void CParamSetpointDelayLogic::BtnApplyClick() {
    if (!InputCheck())
        return;
    CPageHourglass hourglass;
    CPollingPause polling;
    // Fetches the selected device again rather than using the stored one, and stores it for
    // ShowPage.
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!device)
        return;
    SetDevice(device);
    Noted(device->setValue(kDelayId, Active ? EditText : std::string("0"), true), kDelayId);
    // Reading the page back shows the value the instrument now holds.
    ShowPage();
}

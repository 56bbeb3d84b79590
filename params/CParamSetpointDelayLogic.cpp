#include "params/CParamSetpointDelayLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"

namespace {

constexpr int kTextEntry = 23;
constexpr int kTextEmpty = 706;
constexpr int kTextRange = 1044;

} // namespace

CParamSetpointDelayLogic::CParamSetpointDelayLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view), self_(std::make_shared<CParamSetpointDelayLogic*>(this)) {}

void CParamSetpointDelayLogic::ShowPage() {
    CPageHourglass hourglass;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    if (device) {
        EditText = device->getValueAsString(kDelayId, true);
        Active = TextToInt(EditText) >= kMinimum;
        EditEnabled = Active;
    }
    CPollingPause polling;
    ShowView();
}

void CParamSetpointDelayLogic::CheckboxSetpointDelayActiveClick(bool ticked) {
    Active = ticked;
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

void CParamSetpointDelayLogic::refuse(int message) {
    EditColour = kRed;
    view_.ModelChanged();
    std::weak_ptr<CParamSetpointDelayLogic*> page = self_;
    Screen().showBalloonHint(kEditName, BalloonIcon::Error, GetText(kTextEntry), GetText(message), kBalloonMs,
                             [page] {
                                 if (const auto alive = page.lock())
                                     (*alive)->BalloonHintErrrorClose();
                             });
}

bool CParamSetpointDelayLogic::InputCheck() {
    if (!EditEnabled)
        return true;
    if (EditText.empty()) {
        refuse(kTextEmpty);
        return false;
    }
    const std::int32_t value = TextToInt(EditText);
    if (value < kMinimum || value > kMaximum) {
        refuse(kTextRange);
        return false;
    }
    return true;
}

void CParamSetpointDelayLogic::BtnApplyClick() {
    if (!InputCheck())
        return;
    CPageHourglass hourglass;
    CPollingPause polling;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!device)
        return;
    SetDevice(device);
    Noted(device->setValue(kDelayId, Active ? EditText : std::string("0"), true), kDelayId);
    ShowPage();
}

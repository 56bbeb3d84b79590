/*
 * Shows and writes the instrument's function switches, gas name and tag name. ShowPage reads the
 * function word and sets each box through its setter. The setter's click handler applies the rules
 * between boxes: a checked controller clears and refuses both negative-flow boxes, and the two
 * negative boxes together get a warning balloon. BtnApplyClick checks the name lengths and asks
 * before resetting the totaliser. It then writes the names, unlocks the instrument and writes the
 * function word merged into the one the instrument holds, stopping at the first unconfirmed write.
 */
#include "params/CParamExtrasViewLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/TextHelpers.h"
#include "params/PageScopes.h"

namespace {

constexpr int kTextError = 91;
constexpr int kTextNote = 194;
constexpr int kTextApplyAnyway = 193;
constexpr int kTextNegFlowWithController = 717;
constexpr int kTextNegDetCaption = 766;
constexpr int kTextNegFlowCaption = 767;
constexpr int kTextAtMostCharacters = 2137; // "%d"
constexpr int kTextResetTotaliser = 796;
constexpr int kTextResetQuestion = 924;
constexpr int kTextNegDetWithController = 933;
constexpr int kTextBothNegative = 943;
constexpr int kTextPressureOff1 = 990;
constexpr int kTextPressureOff2 = 991;
constexpr int kPasswordId = 86;

constexpr int kFunctionController = 2;
constexpr int kFunctionDisplay = 8;

// These are the bits of the function word that the page owns; ComposeFunctions keeps every other
// bit as the instrument holds it.
constexpr std::uint32_t kBitRegler = 1u << 0;
constexpr std::uint32_t kBitTot = 1u << 1;
constexpr std::uint32_t kBitNegDet = 1u << 2;
constexpr std::uint32_t kBitNegFlow = 1u << 3;
constexpr std::uint32_t kBitProfibus = 1u << 4;
constexpr std::uint32_t kBitPControl = 1u << 5;
constexpr std::uint32_t kBitDisplay = 1u << 6;

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void setBit(std::uint32_t& word, std::uint32_t bit, bool on) {
    word = on ? word | bit : word & ~bit;
}

} // namespace

// self_ is owned by the page alone, so a weak_ptr to it expires when the page is destroyed.
CParamExtrasViewLogic::CParamExtrasViewLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view), self_(std::make_shared<CParamExtrasViewLogic*>(this)) {}

void CParamExtrasViewLogic::ShowPage() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    {
        CPageHourglass hourglass;
        CPollingPause polling;
        if (device) {
            // Types 4 to 6 first write the value read from kLutSelectId into kLutAccessId. If that
            // write is unconfirmed, Confirm throws before the function word is read.
            const int type = device->getType();
            if (type >= 4 && type <= 6)
                Confirm(
                    device->setValueAsFloat(kLutAccessId, device->getValueAsInt(kLutSelectId, true), true),
                    kLutAccessId);
            // Each setter acts only on a change, so a box that already matches the word runs no
            // handler. The dirty marks that the handlers leave are cleared by ShowView at the end.
            functionWord_ = static_cast<std::uint32_t>(device->getValueAsInt(kFunctionsId, true));
            // In this order: the controller's rule takes the negative-flow boxes back as they load.
            SetFRegler((functionWord_ & kBitRegler) != 0);
            SetFTot((functionWord_ & kBitTot) != 0);
            SetFNegDet((functionWord_ & kBitNegDet) != 0);
            SetFNegFlow((functionWord_ & kBitNegFlow) != 0);
            SetFProfibus((functionWord_ & kBitProfibus) != 0);
            // The pressure-controller bit is kept as read, apart from its box, so that Apply can
            // tell when the user has cleared it.
            pressureControllerFlag_ = (functionWord_ & kBitPControl) != 0;
            SetFPControl(pressureControllerFlag_);
            // Only type 6 offers the display box, and its state comes from the function list
            // rather than from bit 6.
            if (type == 6) {
                DisplayVisible = true;
                CheckBoxDisplay = device->isFunctionAvailable(kFunctionDisplay);
            } else {
                DisplayVisible = false;
                CheckBoxDisplay = false;
            }
            // The version word is compared as text against both thresholds. Before kNamesFrom, the
            // names are disabled, the pressure-controller box is hidden, and the second totaliser
            // is read from kTotalisatorId instead of kTotalisatorNId.
            const std::string version =
                FormatVersionWord(static_cast<std::uint16_t>(device->getValueAsInt(kVersionId, true)));
            const bool beforeNames = FirmwareVersionBelow(version, kNamesFrom);
            ProfibusVisible = !FirmwareVersionBelow(version, kProfibusFrom);
            PControlVisible = !beforeNames;
            txtLongGas = device->getValueAsString(kGasNameId, true);
            txtMessstellenbezeichnung = device->getValueAsString(kTagNameId, true);
            NamesEnabled = !beforeNames;
            txt2ndTot = device->getValueAsString(beforeNames ? kTotalisatorId : kTotalisatorNId, true);
            LabelUnit = "[" + device->getValueAsString(kTotalisatorUnitId, true) + "]";
            const bool controller = device->isFunctionAvailable(kFunctionController);
            if (IMainWindowServices* window = MainWindow())
                window->EnableGraphMenu(controller);
        }
    }
    ShowView();
}

// Each setter assigns its box and runs the handler only when the value changes. This is what ends
// the nested run when a handler unchecks its own box.
void CParamExtrasViewLogic::SetFRegler(bool checked) {
    if (checked == chkFRegler)
        return;
    chkFRegler = checked;
    chkFReglerClick();
}

void CParamExtrasViewLogic::SetFTot(bool checked) {
    if (checked == chkFTot)
        return;
    chkFTot = checked;
    SetDirty();
}

void CParamExtrasViewLogic::SetFNegDet(bool checked) {
    if (checked == chkFNegDet)
        return;
    chkFNegDet = checked;
    chkFNegDetClick();
}

void CParamExtrasViewLogic::SetFNegFlow(bool checked) {
    if (checked == chkFNegFlow)
        return;
    chkFNegFlow = checked;
    chkFNegFlowClick();
}

void CParamExtrasViewLogic::SetFProfibus(bool checked) {
    if (checked == chkFProfibus)
        return;
    chkFProfibus = checked;
    SetDirty();
}

void CParamExtrasViewLogic::SetFPControl(bool checked) {
    if (checked == chkFPControl)
        return;
    chkFPControl = checked;
    SetDirty();
}

void CParamExtrasViewLogic::SetTotalisatorRueckstellbar(bool checked) {
    if (checked == CheckBoxTotalisatorRueckstellbar)
        return;
    CheckBoxTotalisatorRueckstellbar = checked;
    CheckBoxTotalisatorRueckstellbarClick();
}

// Checking the controller clears both negative-flow boxes. Each box that was checked runs its
// handler, which then shows the controller refusal balloon for it.
void CParamExtrasViewLogic::chkFReglerClick() {
    if (chkFRegler) {
        SetFNegFlow(false);
        SetFNegDet(false);
    }
    SetDirty();
}

std::string CParamExtrasViewLogic::negativeFlowConflict() const {
    return GetText(kTextBothNegative) + "[" + GetText(kTextNegDetCaption) + "," +
           GetText(kTextNegFlowCaption) + "]";
}

void CParamExtrasViewLogic::chkFNegFlowClick() {
    if (chkFRegler) {
        // Unchecking runs this handler again, which shows the balloon: one balloon per refusal.
        if (chkFNegFlow)
            SetFNegFlow(false);
        else
            warn(kNegFlowName, GetText(kTextNegFlowWithController));
    }
    // When both negative boxes are checked, the user is only warned, and the box stays checked.
    if (chkFNegDet && chkFNegFlow)
        warn(kNegFlowName, negativeFlowConflict());
    SetDirty();
}

void CParamExtrasViewLogic::chkFNegDetClick() {
    if (chkFRegler) {
        if (chkFNegDet)
            SetFNegDet(false);
        else
            warn(kNegDetName, GetText(kTextNegDetWithController));
    }
    if (chkFNegDet && chkFNegFlow)
        warn(kNegDetName, negativeFlowConflict());
    SetDirty();
}

void CParamExtrasViewLogic::CheckBoxTotalisatorRueckstellbarClick() {
    SetDirty();
}

// An error balloon with no close action, since no colour was changed.
void CParamExtrasViewLogic::warn(const char* anchor, const std::string& text) {
    Screen().showBalloonHint(anchor, BalloonIcon::Error, GetText(kTextError), text, kBalloonMs, {});
}

void CParamExtrasViewLogic::BalloonHintErrorClose() {
    LongGasColour = kWhite;
    TagNameColour = kWhite;
    view_.ModelChanged();
}

bool CParamExtrasViewLogic::ValidateNameLengths() {
    // Turns the field red, notifies the view and opens one balloon. The balloon's close resets the
    // colours through a weak reference, so a page destroyed while the balloon shows is never
    // touched.
    auto refuse = [this](const char* anchor, int& colour, std::size_t maximum) {
        colour = kRed;
        view_.ModelChanged();
        std::weak_ptr<CParamExtrasViewLogic*> page = self_;
        Screen().showBalloonHint(anchor, BalloonIcon::Error, GetText(kTextError),
                                 FormatIntegers(GetText(kTextAtMostCharacters), {static_cast<long long>(maximum)}),
                                 kBalloonMs, [page] {
                                     if (const auto alive = page.lock())
                                         (*alive)->BalloonHintErrorClose();
                                 });
        return false;
    };
    // Measured as written: the gas name without the blanks the write replaces by one.
    if (CharacterCount(withoutTrailingBlanks(txtLongGas)) > kGasNameMaximum)
        return refuse(kLongGasName, LongGasColour, kGasNameMaximum);
    // The tag name is checked only after the gas name passed, so at most one balloon shows.
    if (CharacterCount(txtMessstellenbezeichnung) > kTagMaximum)
        return refuse(kTagName, TagNameColour, kTagMaximum);
    return true;
}

void CParamExtrasViewLogic::ComposeFunctions(CDeviceNew& device) {
    // Starts from the word the instrument holds now, not the one read in ShowPage, so bits the
    // page does not own are written back unchanged. For example, read 0x81 with the controller
    // unchecked, the totaliser checked and the other boxes unchecked: bit 0 is cleared and bit 1
    // is set, giving 0x82 with bit 7 kept.
    functionWord_ = static_cast<std::uint32_t>(device.getValueAsInt(kFunctionsId, true));
    setBit(functionWord_, kBitRegler, chkFRegler);
    setBit(functionWord_, kBitTot, chkFTot);
    setBit(functionWord_, kBitNegDet, chkFNegDet);
    setBit(functionWord_, kBitNegFlow, chkFNegFlow);
    setBit(functionWord_, kBitProfibus, chkFProfibus);
    setBit(functionWord_, kBitPControl, chkFPControl);
    if (device.getType() == 6)
        setBit(functionWord_, kBitDisplay, CheckBoxDisplay);
}

void CParamExtrasViewLogic::BtnApplyClick() {
    // Name lengths are refused before any dialog opens or anything is written.
    if (!ValidateNameLengths())
        return;
    // Any answer but Yes unchecks the reset box, so no reset is written; the change also marks the
    // page dirty.
    if (CheckBoxTotalisatorRueckstellbar) {
        const std::string question = GetText(kTextResetQuestion) + "\n" + GetText(kTextResetTotaliser) +
                                     "\n\n" + GetText(kTextApplyAnyway);
        if (Screen().messageBox(question, GetText(kTextNote), MsgButtons::YesNo, MsgIcon::Question,
                                MsgResult::No) != MsgResult::Yes)
            SetTotalisatorRueckstellbar(false);
    }
    // This box is informational only and Apply goes on. It shows when the instrument reported the
    // pressure-controller function and the user cleared that box while the controller stays
    // checked.
    if (chkFRegler && pressureControllerFlag_ && !chkFPControl)
        Screen().messageBox(GetText(kTextPressureOff1) + "\n" + GetText(kTextPressureOff2),
                            GetText(kTextError), MsgButtons::Ok, MsgIcon::None);
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    {
        CPageHourglass hourglass;
        CPollingPause polling;
        ComposeFunctions(*device);
        // The instrument pads the name with a blank that the next showing reads back; without the
        // strip every Apply would add one more.
        const std::string gasName = withoutTrailingBlanks(txtLongGas) + " ";
        // Each Confirm throws on an unconfirmed write, so the later writes are not sent. The scope
        // still ends the polling pause and the hourglass.
        Confirm(device->setValue(kGasNameId, gasName, true), kGasNameId);
        Confirm(device->setValue(kTagNameId, txtMessstellenbezeichnung, true), kTagNameId);
        Confirm(device->unlock(), kPasswordId);
        // The word goes out as a number and is read back. When the instrument reports a different
        // value, the word is written once more as decimal text.
        Confirm(device->setValueAsFloat(kFunctionsId, functionWord_, true), kFunctionsId);
        const auto readBack = static_cast<std::uint32_t>(device->getValueAsInt(kFunctionsId, true));
        if (readBack != functionWord_)
            Confirm(device->setValue(kFunctionsId, std::to_string(functionWord_), true), kFunctionsId);
        // With the reset box checked, the page writes 0 to the second totaliser.
        if (CheckBoxTotalisatorRueckstellbar)
            Confirm(device->setValue(kTotalisatorNId, "0", true), kTotalisatorNId);
    }
    ShowPage();
    RefreshDeviceGrid();
    ShowPage();
}

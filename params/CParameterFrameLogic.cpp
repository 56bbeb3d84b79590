#include "params/CParameterFrameLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "platform/Trace.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"

namespace {

// Function kinds of isFunctionAvailable.
constexpr int kControllerFunction = 2;
constexpr int kProfibusFunction = 3;
constexpr int kPressureFunction = 4;
constexpr int kDisplayFunction = 8;

constexpr int kTextNotSupported = 635;
// The record a failed page choice is thrown on as.
constexpr int kChoiceFailureLine = 158;
// "%s": the instrument whose reading for the page a lost line cut off.
constexpr int kTextPageReadCut = 1892;
constexpr int kTextError = 103;

} // namespace

// The busy mark and the disabled button panel while a page that transfers much is made or chosen:
// the main window refuses tab changes meanwhile. Both end on every path, so a page that fails does
// not leave the main window's tabs locked.
class CParameterFrameLogic::BusyBracket {
public:
    explicit BusyBracket(CParameterFrameLogic& frame) : frame_(frame) {
        SProjectManager::GetInstance()->SetBusy(true);
        frame_.panelEnabled_ = false;
        frame_.view_.ModelChanged();
    }
    ~BusyBracket() {
        frame_.panelEnabled_ = true;
        frame_.view_.ModelChanged();
        SProjectManager::GetInstance()->SetBusy(false);
    }
    BusyBracket(const BusyBracket&) = delete;
    BusyBracket& operator=(const BusyBracket&) = delete;

private:
    CParameterFrameLogic& frame_;
};

CParameterFrameLogic::CParameterFrameLogic(IParameterFrameView& view) : view_(view) {}

CParameterFrameLogic::~CParameterFrameLogic() = default;

void CParameterFrameLogic::RegisterPage(int id, PageMaker maker) {
    if (id >= 0 && id < kPageCount)
        makers_[static_cast<std::size_t>(id)] = std::move(maker);
}

bool CParameterFrameLogic::HiddenByOwnHide(int id) {
    switch (id) {
    case kPageRange:
    case kPageFilter:
    case kPagePressure:
    case kPageSetpointDelay:
    case kPageDisplay:
        return true;
    default:
        return false;
    }
}

const CParameterFrameLogic::Button& CParameterFrameLogic::button(int id) const {
    return buttons_.at(static_cast<std::size_t>(id == kPageLutSecond ? kPageLut : id));
}

CParameterFrameLogic::Button& CParameterFrameLogic::buttonOf(int id) {
    return buttons_.at(static_cast<std::size_t>(id == kPageLutSecond ? kPageLut : id));
}

IParamPage* CParameterFrameLogic::Page(int id) const {
    return id >= 0 && id < kPageCount ? pages_[static_cast<std::size_t>(id)].get() : nullptr;
}

std::shared_ptr<CDeviceNew> CParameterFrameLogic::selectedDevice() const {
    return CDeviceContainer::getInstance()->getSelectedDevice();
}

void CParameterFrameLogic::Create(TDocument* document) {
    document_ = document;
    // Nothing stored yet: the measuring-range page, as before any page was chosen.
    int stored = kPageRange;
    if (IMainWindowServices* window = MainWindow())
        stored = window->settingsStore().readInteger(kSettingsSection, kSettingsKey, kPageRange);
    // The stored page is sheet 1's first page, so the button it presses names the page the sheet
    // shows; a value that names no page of sheet 1 gives the measuring-range page.
    const bool sheetOnePage = (stored >= kPageBackup && stored <= kPageExtra) || stored == kPageSetpointDelay;
    currentPage1_ = sheetOnePage ? stored : kPageRange;
    SetButtonsDown(currentPage1_);
    currentPage2_ = kPageProfibus;
    activeSheet_ = 2;
    view_.ModelChanged();
}

void CParameterFrameLogic::Destroy() {
    if (IMainWindowServices* window = MainWindow())
        window->settingsStore().writeInteger(kSettingsSection, kSettingsKey, currentPage1_);
    DestroyPages();
}

void CParameterFrameLogic::SetButtonsDown(int id) {
    for (int i = 0; i < kPageCount; ++i)
        if (HasButton(i))
            buttonOf(i).down = i == id;
}

void CParameterFrameLogic::ShowFrame() {
    CPageHourglass hourglass;
    view_.ShowFrameBase();
    const std::shared_ptr<CDeviceNew> device = selectedDevice();
    if (!device || !device->getDeviceIsOn()) {
        panelEnabled_ = false;
        view_.ModelChanged();
        return;
    }
    panelEnabled_ = true;
    UpdatePageButtons();
    RadioGroupOptionsClick(CurrentPage(activeSheet_));
    UpdateGreyImages();
    view_.ModelChanged();
}

void CParameterFrameLogic::HideFrame() {
    if (!view_.FrameVisible())
        return;
    view_.HideFrameBase();
    SelectPage(kPageNone);
    SProjectManager::GetInstance()->SetCommState(CPollingPause::kPolling);
}

void CParameterFrameLogic::UpdatePageButtons() {
    const std::shared_ptr<CDeviceNew> device = selectedDevice();
    if (!device)
        return;
    const int type = device->getType();
    if (type == 3) {
        for (int id : {kPageRange, kPageFilter, kPageSignals, kPageBackup, kPageExtra, kPageProfibus,
                       kPagePressure, kPageLut, kPageSetpointDelay, kPageDisplay})
            setEnabled(id, false);
        setEnabled(kPageAlarm, true);
    } else if (type >= 4 && type <= 6) {
        for (int id : {kPageRange, kPageAlarm, kPageSignals, kPageBackup, kPageFilter, kPageExtra,
                       kPageProfibus, kPagePressure, kPageLut})
            setEnabled(id, true);
        setEnabled(kPageSetpointDelay, type >= 5 && device->isFunctionAvailable(kControllerFunction));
        setEnabled(kPageDisplay, type == 6 && device->isFunctionAvailable(kDisplayFunction));
    }
    UpdateFirmwareButtons();
}

void CParameterFrameLogic::UpdateFirmwareButtons() {
    const std::shared_ptr<CDeviceNew> device = selectedDevice();
    if (!device)
        return;
    setEnabled(kPagePressure, device->isFunctionAvailable(kPressureFunction));
    const std::string version = device->formatVersion(device->getValueAsInt(SoftwareVersion, true));
    // Compared by numbers: as texts, "4.10.00" would sort below "4.3.06" and lose its Profibus page.
    if (FirmwareVersionBelow(version, kProfibusFirmware))
        setEnabled(kPageProfibus, false);
    else
        setEnabled(kPageProfibus, device->isFunctionAvailable(kProfibusFunction));
    UpdateGreyImages();
}

void CParameterFrameLogic::UpdateGreyImages() {
    for (int id = 0; id < kPageCount; ++id)
        if (HasGreyImage(id))
            buttonOf(id).greyImage = !buttonOf(id).enabled;
    view_.ModelChanged();
}

bool CParameterFrameLogic::PageChoiceRefused() {
    // A set operation (or a page being made) holds the line: another page would read the instrument
    // in the middle of it and hand the line back to polling when it shows. A page shows what it reads
    // of the instrument: none is chosen for one switched off while the frame showed.
    if (!SProjectManager::GetInstance()->IsBusy() &&
        !RefusedWhileOff(selectedDevice().get(), EOffRefusal::TabRowBalloon))
        return false;
    view_.ModelChanged();
    return true;
}

bool CParameterFrameLogic::LineLostWhileChoosing(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CExceptions& chain) {
        if (!LineWasLost(chain))
            return false;
        platform::trace("the page's reading was cut by a lost line: " + chain.getFirst().getMessage());
    } catch (...) {
        return false;
    }
    // The instrument by the name the list knows it: asking it would meet the lost line. Polling stays
    // off while the box is up: what it meets on the lost line comes after this message.
    CPollingPause polling;
    Screen().messageBox(
        FormatIntegers(GetText(kTextPageReadCut), {CDeviceContainer::getInstance()->getSelectedDeviceName()}),
        GetText(kTextError), MsgButtons::Ok, MsgIcon::Error);
    return true;
}

void CParameterFrameLogic::RadioGroupOptionsClick(std::optional<int> buttonId) {
    if (PageChoiceRefused())
        return;
    std::exception_ptr failure;
    try {
        if (buttonId == kPageAlarm) {
            // Straight to the sheet: the user's sheet-change handling does not run for it.
            activeSheet_ = 1;
            view_.ModelChanged();
        }
        const int id = buttonId.value_or(kPageSetpointDelay);
        if (activeSheet_ == 1) {
            currentPage1_ = id;
            ShowPageTab1(id);
        } else {
            currentPage2_ = id;
            ShowPageTab2(id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Told outside the catch block: the box's event loop must not run inside it.
    if (failure && !LineLostWhileChoosing(failure))
        throw CExceptions(GetText(kTextNotSupported), "TParameterFrame", "TParameterFrame",
                          kChoiceFailureLine, 0);
}

void CParameterFrameLogic::SheetChanged(int sheet) {
    if (PageChoiceRefused())
        return;
    const int from = activeSheet_;
    activeSheet_ = sheet;
    std::exception_ptr failure;
    try {
        UpdatePageButtons();
        if (from == 1 && sheet == 2)
            ShowPageTab2(currentPage2_);
        else if (from == 2 && sheet == 1)
            ShowPageTab1(currentPage1_);
        UpdateGreyImages();
        if (sheet == 2)
            UpdateFirmwareButtons();
    } catch (...) {
        failure = std::current_exception();
    }
    view_.ModelChanged();
    if (failure && !LineLostWhileChoosing(failure))
        std::rethrow_exception(failure);
}

void CParameterFrameLogic::makePage(int id, bool attach) {
    auto& slot = pages_[static_cast<std::size_t>(id)];
    if (slot)
        return;
    const PageMaker& maker = makers_[static_cast<std::size_t>(id)];
    if (!maker)
        return;
    std::unique_ptr<IParamPage> page = maker();
    if (page && attach)
        page->SetDocument(document_);
    // In the user's language before it first shows: a page's first reading can take seconds, and it
    // shows meanwhile.
    if (page)
        page->UpdateLanguage();
    slot = std::move(page);
}

void CParameterFrameLogic::ShowPageTab1(int id) {
    const bool handled =
        (id >= kPageBackup && id <= kPageExtra) || id == kPageSetpointDelay || id == kPageDisplay;
    if (!handled)
        return;
    if (!button(id).enabled) {
        SelectPage(kPageNone);
        return;
    }
    // The backup page keeps documents of its own.
    const bool attach = id != kPageBackup;
    if (id == kPageRange && !pages_[kPageRange]) {
        BusyBracket busy(*this);
        makePage(id, attach);
    } else {
        makePage(id, attach);
    }
    if (id == kPageRange || id == kPageDisplay) {
        BusyBracket busy(*this);
        SelectPage(id);
    } else {
        SelectPage(id);
    }
}

void CParameterFrameLogic::ShowPageTab2(int id) {
    if (id < kPageProfibus || id > kPageDisplay)
        return;
    if (!button(id).enabled) {
        SelectPage(kPageNone);
        return;
    }
    makePage(id == kPageLutSecond ? kPageLut : id, false);
    SelectPage(id);
}

void CParameterFrameLogic::SelectPage(int id) {
    if (id == kPageLutSecond)
        return;
    IParamPage* chosen = Page(id);
    for (int i = 0; i < kPageCount; ++i) {
        IParamPage* page = pages_[static_cast<std::size_t>(i)].get();
        if (!page || page == chosen)
            continue;
        if (HiddenByOwnHide(i))
            page->HidePage();
        else
            page->HideView();
    }
    // A page without a maker is no page: the same as id 12.
    if (chosen) {
        view_.PageOpening(id);
        chosen->ShowPage();
        view_.PageOpened(id);
    }
}

void CParameterFrameLogic::UpdateAllPageTexts() {
    for (const auto& page : pages_)
        if (page)
            page->UpdateLanguage();
}

void CParameterFrameLogic::DestroyPages() {
    for (auto& page : pages_)
        page.reset();
}

/*
 * Runs the adjustment tab's three frames (reference, hand, production file) through the view
 * interface, and keeps the model of the mode buttons that the view draws. Create makes the frames
 * and reads the stored mode, and ShowFrame makes that mode usable for the selected instrument
 * before choosing it. Choosing a mode hides the other frames and carries unsaved points from the
 * former document into the new one. Destroy clears every frame pointer before deleting its frame,
 * and stores the mode for the next Create. chooseMode dereferences the frames unchecked, so it
 * needs Create to have run first.
 */
#include "correction/CAdjustTabLogic.h"

#include "Justierung/TDocLookup.h"
#include "correction/CStoredTableFit.h"
#include "correction/IAdjustFrame.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"

#include <exception>
#include <memory>

namespace {

constexpr int kControllerFunction = 2;
constexpr int kSecondSeries = 2;
constexpr int kCommStatePolling = 3;

// The document's CalibrationMode per mode 0 to 3.
constexpr int kCalibrationMode[] = {3, 0, 1, 2};

} // namespace

CAdjustTabLogic::CAdjustTabLogic(IAdjustTabView& view) : view_(view) {}

CAdjustTabLogic::~CAdjustTabLogic() = default;

// The production file mode and unknown modes get no picture, and chooseMode turns that empty text
// into clearing the picture.
std::string CAdjustTabLogic::SchemePicture(int mode) {
    switch (mode) {
    case kModeCorrectionList:
        return "Resources/Images/application_scheme_04.bmp";
    case kModeHandValve:
        return "Resources/Images/application_scheme_01.bmp";
    case kModeGasController:
        return "Resources/Images/application_scheme_02.bmp";
    case kModeGasMeter:
        return "Resources/Images/application_scheme_03.bmp";
    default:
        return {};
    }
}

// Any other frame value, ProductionFile included, answers the production frame. All three answers
// are null before Create and after Destroy.
IAdjustFrame* CAdjustTabLogic::Frame(IAdjustTabView::EFrame frame) const {
    switch (frame) {
    case IAdjustTabView::EFrame::Reference:
        return reference_;
    case IAdjustTabView::EFrame::Hand:
        return hand_;
    default:
        return production_;
    }
}

// The stored mode is not checked here: it is 0 without a main window or stored entry, and
// ShowFrame later swaps it for a usable one.
void CAdjustTabLogic::Create() {
    reference_ = view_.CreateFrame(IAdjustTabView::EFrame::Reference);
    hand_ = view_.CreateFrame(IAdjustTabView::EFrame::Hand);
    production_ = view_.CreateFrame(IAdjustTabView::EFrame::ProductionFile);
    if (IMainWindowServices* window = MainWindow())
        modeIndex_ = window->settingsStore().readInteger(kSettingsSection, kSettingsKey, 0);
    SetDownButton(modeIndex_);
    view_.ModelChanged();
}

// current_ points into a frame's document, so it is cleared first. Each frame pointer is cleared
// before its frame is deleted.
void CAdjustTabLogic::Destroy() {
    current_ = nullptr;
    hand_ = nullptr;
    view_.DeleteFrame(IAdjustTabView::EFrame::Hand);
    production_ = nullptr;
    view_.DeleteFrame(IAdjustTabView::EFrame::ProductionFile);
    reference_ = nullptr;
    view_.DeleteFrame(IAdjustTabView::EFrame::Reference);
    if (IMainWindowServices* window = MainWindow())
        window->settingsStore().writeInteger(kSettingsSection, kSettingsKey, modeIndex_);
}

// The buttons are updated first so that UsableMode judges the instrument selected now. When
// locating moves the reference document's file, that file is opened and the views are told of the
// new name.
void CAdjustTabLogic::ShowFrame() {
    HourglassScope hourglass;
    view_.ShowFrameBase();
    UpdateModeButtons();
    if (TDocLookup* document = reference_ ? reference_->GetDocument() : nullptr) {
        const std::string before = document->GetPropertyText("File");
        document->LocateFile();
        const std::string file = document->GetPropertyText("File");
        if (file != before) {
            CStoredTableFit::OpenFile(*document, file);
            document->UpdateAllViews(WM_DOC_NAME_CHANGED, true, nullptr);
        }
    }
    RadioGroup1Click(UsableMode(modeIndex_));
    UpdateButtonImages();
}

// Example: on an instrument with the controller function, the gas meter button is disabled, so a
// stored gas meter mode becomes the gas controller. When nothing is usable, the mode comes back
// unchanged.
int CAdjustTabLogic::UsableMode(int mode) const {
    const auto usable = [this](int m) {
        return m >= 0 && m < kModeCount && button(m).enabled && button(m).visible;
    };
    if (usable(mode))
        return mode;
    // The other mode of the same frame first (a meter gets the gas meter for the gas controller),
    // then the first mode the instrument can do.
    const int partner = mode == kModeGasController ? kModeGasMeter
                        : mode == kModeGasMeter    ? kModeGasController
                        : mode == kModeHandValve   ? kModeCorrectionList
                                                   : kModeHandValve;
    if (usable(partner))
        return partner;
    for (int m = 0; m < kModeCount; ++m)
        if (usable(m))
            return m;
    return mode;
}

void CAdjustTabLogic::HideFrame() {
    // A hidden tab leaves the frames and the communication state untouched.
    if (!view_.FrameVisible())
        return;
    view_.HideFrameBase();
    // Every frame is hidden and polling resumes even when a commit fails; the first failure goes on.
    std::exception_ptr failure;
    for (IAdjustFrame* frame : {reference_, hand_, production_}) {
        if (!frame)
            continue;
        try {
            frame->HideFrame();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    SProjectManager::GetInstance()->SetCommState(kCommStatePolling);
    if (failure)
        std::rethrow_exception(failure);
}

// Every frame is asked, even after one has refused.
bool CAdjustTabLogic::CanClose() {
    bool all = true;
    for (IAdjustFrame* frame : {reference_, hand_, production_})
        if (frame && !frame->CanClose())
            all = false;
    return all;
}

void CAdjustTabLogic::UpdateLanguage() {
    for (IAdjustFrame* frame : {reference_, hand_, production_})
        if (frame)
            frame->UpdateLanguage();
}

// The second series gets every mode but the gas controller. Types 3 to 6 show the gas controller
// and enable all modes, then disable the meter or the controller depending on function
// kControllerFunction. Other types leave the buttons as they were.
void CAdjustTabLogic::UpdateModeButtons() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    // Without an instrument the buttons stay as they are; the frames refuse their actions then.
    if (device) {
        const int type = device->getType();
        if (type == kSecondSeries) {
            for (int mode : {kModeHandValve, kModeGasMeter, kModeCorrectionList, kModeProductionFile})
                buttonOf(mode).enabled = true;
            buttonOf(kModeGasController).enabled = false;
        } else if (type >= 3 && type <= 6) {
            buttonOf(kModeGasController).visible = true;
            for (Button& button : buttons_)
                button.enabled = true;
            if (device->isFunctionAvailable(kControllerFunction))
                buttonOf(kModeGasMeter).enabled = false;
            else
                buttonOf(kModeGasController).enabled = false;
        }
    }
    std::string folder;
    if (IMainWindowServices* window = MainWindow())
        folder = window->settingsStore().readString(kProductionSection, kProductionFolderKey, "");
    // "0" is the settings file's word for no production folder.
    if (folder.empty() || folder == "0") {
        buttonOf(kModeProductionFile).visible = false;
        // A stored mode at or beyond the production file, which now has no button, falls back to
        // the hand valve.
        if (modeIndex_ >= kModeProductionFile)
            modeIndex_ = kModeHandValve;
    } else {
        buttonOf(kModeProductionFile).visible = true;
    }
    view_.ModelChanged();
}

// Only the four modes from the correction list to the gas meter get a marker, one on each disabled
// button.
void CAdjustTabLogic::UpdateButtonImages() {
    for (int mode = kModeCorrectionList; mode <= kModeGasMeter; ++mode)
        buttonOf(mode).marker = !buttonOf(mode).enabled;
    view_.ModelChanged();
}

// Exactly one button ends up down, or none when the mode lies outside 0 to kModeCount - 1.
void CAdjustTabLogic::SetDownButton(int mode) {
    for (int i = 0; i < kModeCount; ++i)
        buttonOf(i).down = i == mode;
}

// A failure while switching is shown here and not passed on, and the view is still refreshed
// afterwards.
void CAdjustTabLogic::RadioGroup1Click(int mode) {
    modeIndex_ = mode;
    // A click presses its button; the stored mode chosen at showing (or its fall-back) likewise.
    SetDownButton(mode);
    try {
        chooseMode(mode);
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TLUTBaseFrame", EXC_WHERE);
    }
    view_.ModelChanged();
}

void CAdjustTabLogic::chooseMode(int mode) {
    switch (mode) {
    case kModeCorrectionList:
    case kModeHandValve: {
        reference_->HideFrame();
        production_->HideFrame();
        TDocLookup* target = hand_->GetDocument();
        // carryOver takes current_ as the former document, so it must run before current_ is
        // reassigned. Only the hand valve clears the former document's flag; the correction list
        // leaves it set.
        carryOver(target, mode == kModeHandValve);
        current_ = target;
        if (target)
            target->SetPropertyByName("CalibrationMode", std::int32_t{kCalibrationMode[mode]});
        hand_->ShowFrame();
        break;
    }
    case kModeGasController:
    case kModeGasMeter: {
        production_->HideFrame();
        hand_->HideFrame();
        TDocLookup* target = reference_->GetDocument();
        carryOver(target, true);
        reference_->ShowFrame();
        current_ = target;
        if (target)
            target->SetPropertyByName("CalibrationMode", std::int32_t{kCalibrationMode[mode]});
        break;
    }
    case kModeProductionFile:
        reference_->HideFrame();
        hand_->HideFrame();
        production_->ShowFrame();
        current_ = nullptr;
        break;
    default:
        reference_->HideFrame();
        hand_->HideFrame();
        production_->HideFrame();
        current_ = nullptr;
        break;
    }
    const std::string picture = SchemePicture(mode);
    if (picture.empty())
        view_.ClearSchemePicture();
    else
        view_.showSchemePicture(picture);
}

// Returns whether points were copied. Example: leaving a modified hand document for the gas meter
// copies its points into the reference document and clears the hand document's modified flag.
bool CAdjustTabLogic::carryOver(TDocLookup* target, bool clearFormer) {
    TDocLookup* former = current_;
    // Two modes of one frame share its document: copying it into itself and clearing its flag would
    // drop its unsaved points from the next commit.
    if (!former || !target || former == target || !former->IsModified())
        return false;
    former->CopyElementsTo(*target);
    if (clearFormer)
        former->SetModified(false);
    return true;
}

#include "shell/CPageRoutine.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"
#include "shell/CCommStateMachine.h"
#include "shell/COverviewPanel.h"
#include "shell/CPollScheduler.h"
#include "shell/CSetpointEntry.h"
#include "shell/ICommDeviceList.h"
#include "shell/IPageRoutineView.h"
#include "shell/InstrumentOff.h"
#include "shell/InstrumentTimerTick.h"
#include "shell/SProjectManager.h"

#include <exception>
#include <memory>

namespace {

constexpr int kSerialColumn = 2;
constexpr int kRecording = 1;
const char* const kClassName = "CPageRoutine";

const char* sheetName(int page) {
    switch (page) {
    case tsDataLogger:
        return "tsDataLogger";
    case tsParameter:
        return "tsParameter";
    default:
        return "pcCtrl";
    }
}

} // namespace

CPageRoutine::CPageRoutine(IMainWindowServices& window, ICommDeviceList& devices, CCommStateMachine& comm,
                           IPageRoutineView& view)
    : window_(window), devices_(devices), comm_(comm), view_(view) {
    CurrentTabSet = &tabs_.TabSetStartUp;
}

void CPageRoutine::ShowTabSet() {
    for (TabSheet sheet : tabs_.TabSetAll.Sheets())
        window_.SetTabSheetVisible(sheet, false);
    const std::vector<TabSheet> shown = CurrentTabSet ? CurrentTabSet->Sheets() : std::vector<TabSheet>{};
    for (TabSheet sheet : shown)
        window_.SetTabSheetVisible(sheet, true);
    switch (PageToActivate) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
        view_.SetActivePage(PageToActivate);
        break;
    default:
        if (!shown.empty())
            view_.SetActivePage(shown.front());
        break;
    }
    view_.RepaintWindow();
}

void CPageRoutine::pcCtrlTabChange() {
    PageToActivate = view_.ActivePage();
    view_.SetActivePage(PageToActivate);
    ActivatePage(PageToActivate);
}

void CPageRoutine::TabClicked(int page) {
    if (page == view_.ActivePage() || !pcCtrlChanging())
        return;
    if (!view_.IsPageShown(page))
        return;
    view_.SetActivePage(page);
    pcCtrlTabChange();
}

bool CPageRoutine::selectedRowDeviceOff() const {
    const std::string serial = window_.deviceGridCell(kSerialColumn, window_.deviceGridCurrentRow());
    if (serial.empty())
        return false;
    const std::shared_ptr<CDeviceNew> device = devices_.getDeviceByName(serial);
    return device && !device->getDeviceIsOn();
}

bool CPageRoutine::RefusedWhileBusy() {
    if (!SProjectManager::GetInstance()->IsBusy())
        return false;
    Screen().showBalloonHint(kTabControlName, BalloonIcon::Error, GetText(91), GetText(622), kBalloonMs);
    return true;
}

bool CPageRoutine::pcCtrlChanging() {
    if (selectedRowDeviceOff()) {
        Screen().showBalloonHint(kTabControlName, BalloonIcon::Error, GetText(91), GetText(647), kBalloonMs);
        view_.SetActivePage(tsConnection);
        return false;
    }
    if (RefusedWhileBusy())
        return false;
    if (view_.ActivePage() == tsDataLogger && LoggerMayLeave && !LoggerMayLeave())
        return false;
    if (view_.ActivePage() == tsMixer && MixerMayLeave && !MixerMayLeave())
        return false;
    // A question's box lets polling run: a line lost behind it switched the instrument off, and the
    // page is then the one a tab click on it gets.
    if (selectedRowDeviceOff()) {
        ShowInstrumentOff();
        return false;
    }
    return true;
}

void CPageRoutine::PageShown(int page) {
    if (page != tsParameter && page != tsDataLogger)
        return;
    if (SProjectManager::GetInstance()->IsSelectedDeviceOff())
        Screen().showBalloonHint(sheetName(page), BalloonIcon::Error, GetText(91), GetText(647), kBalloonMs);
}

void CPageRoutine::ActivatePage(int page) {
    std::exception_ptr failure;
    try {
        activatePage(page);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !IsLineFailureOfATick(failure)) {
        tellPageFailed();
        return;
    }
    // A lost line the page's reads met is judged as a timer's tick meets it: a missed reading is
    // missed quietly (the page stays as far as it was filled), a gone line or an instrument that
    // stopped answering switches it off with its one message.
    const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
    if (failure)
        RunInstrumentTick(device, kClassName, [&failure] { std::rethrow_exception(failure); });
    // An instrument that is off (found so by the overview, or switched off by what the page met) gets
    // what a tab click gets: the balloon and the connection page, not a page it cannot fill.
    if ((page == tsDevice || failure) && device && !device->getDeviceIsOn())
        ShowInstrumentOff();
}

void CPageRoutine::tellPageFailed() {
    // Captioned as the failure it reports ("Error"): the page could not be filled.
    Screen().messageBox(GetText(105) + "\n" + GetText(106), GetText(91), MsgButtons::Ok, MsgIcon::None);
}

void CPageRoutine::activatePage(int page) {
    for (const Frame& frame : Frames)
        if (frame.visible && frame.visible() && frame.hide)
            frame.hide();
    window_.setDeviceGridEnabled(true);
    auto show = [this](int which) {
        if (Frames[static_cast<std::size_t>(which)].show)
            Frames[static_cast<std::size_t>(which)].show();
    };
    switch (page) {
    case tsMixer:
        show(kMixer);
        break;
    case tsJustieren:
        show(kAdjust);
        break;
    case tsDataLogger:
        show(kDataLogger);
        break;
    case tsParameter:
        show(kParameter);
        break;
    case tsDevice:
        fillOverview();
        break;
    default:
        break;
    }
}

void CPageRoutine::applyPressureState(const TOverviewValue& value) {
    if (Setpoints) {
        Setpoints->PressureMode = value.pressureMode;
        if (value.pressureMode) {
            Setpoints->PressScaleMax = value.pressScaleMax;
            Setpoints->PressScaleMin = value.pressScaleMin;
        }
    }
    if (Poll)
        Poll->PressureMode = value.pressureMode;
}

void CPageRoutine::fillOverview() {
    const std::string serial = window_.deviceGridCell(kSerialColumn, comm_.SelectedRow);
    const std::shared_ptr<CDeviceNew> device = serial.empty() ? nullptr : devices_.getDeviceByName(serial);
    view_.SetActivePage(tsDevice);
    // Pressure mode ends before anything is read: a failing read must not leave the set-point entry
    // scaling flow set-points as pressures.
    const TOverviewValue reset;
    applyPressureState(reset);
    view_.ShowOverview(reset);
    if (!device)
        return;
    // What the reads fill stays another instrument's until they went through: for another instrument
    // the fields start empty, so that a fill that stops part-way shows nothing that is not this one's.
    if (serial != overviewSerial_) {
        view_.ShowOverview(COverviewPanel::Blank());
        overviewSerial_.clear();
    }
    // Nothing is asked of an instrument that is off (the routine then shows the connection page).
    if (!device->getDeviceIsOn())
        return;
    std::exception_ptr failure;
    try {
        const TOverviewValue value = COverviewPanel::ForDevice(device.get());
        applyPressureState(value);
        view_.ShowOverview(value);
        overviewSerial_ = serial;
    } catch (...) {
        failure = std::current_exception();
    }
    // The fields polling fills follow the row in any case: they come from its grid texts.
    if (Poll)
        Poll->ShowSelectedRowFromGrid();
    if (failure)
        std::rethrow_exception(failure);
    UpdateGraphControls();
}

bool CPageRoutine::LoggerRecording() const {
    return LoggerRunState && LoggerRunState() == kRecording;
}

void CPageRoutine::UpdateGraphControls() {
    const bool enabled = devices_.getSelectedDevice() && !LoggerRecording();
    EnableGraphButton(enabled);
    EnableGraphMenu(enabled);
}

void CPageRoutine::EnableGraphButton(bool enabled) {
    view_.SetGraphButtonEnabled(enabled && OpenTuningWindow);
}

void CPageRoutine::EnableGraphMenu(bool enabled) {
    view_.SetGraphMenuEnabled(enabled && OpenTuningWindow);
}

void CPageRoutine::OpenGraphWindow() {
    // The tuning window talks to the instrument and ends on the overview page: neither while a
    // parameter set is on its way.
    if (RefusedWhileBusy())
        return;
    const std::shared_ptr<CDeviceNew> selected = devices_.getSelectedDevice();
    if (!selected) {
        Screen().messageBox(GetText(852), GetText(194), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // The menu's entry is there whatever page shows: an instrument that is off gets what a tab click
    // on it gets, and no window that would read and write it.
    if (InstrumentIsOff(selected.get())) {
        ShowInstrumentOff();
        return;
    }
    // The tuning window talks to the instrument itself: polling must not compete with it. Afterwards
    // the state's own rule decides, so that a recording that holds the instruments keeps polling off.
    window_.setCommTimerEnabled(false);
    std::exception_ptr failure;
    try {
        if (OpenTuningWindow)
            OpenTuningWindow();
        pageAfterTheWindow();
    } catch (...) {
        failure = std::current_exception();
    }
    comm_.SetCommState(comm_.GetCommState());
    if (failure)
        std::rethrow_exception(failure);
}

void CPageRoutine::pageAfterTheWindow() {
    const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
    // The window's own readings end when it closes; the first reading after it settles the
    // instrument at once, as polling would over its next polls: a gone line or an instrument that
    // stopped answering switches it off, its loss told once. The overview then follows the routine's
    // rule: the connection page for an instrument that is off.
    if (device && device->getDeviceIsOn())
        SettleInstrument(device, kClassName, [&device] { device->getValueFromDevice(FlowIst); });
    ActivatePage(tsDevice);
}

void CPageRoutine::LeavePageOfAnInstrumentThatIsOff() {
    if (view_.ActivePage() == tsConnection || !selectedRowDeviceOff())
        return;
    platform::trace("CPageRoutine: the selected instrument is off, its page goes");
    ShowInstrumentOff();
}

void CPageRoutine::ShowInstrumentOff() {
    Screen().showBalloonHint(kTabControlName, BalloonIcon::Error, GetText(91), GetText(647), kBalloonMs);
    PageToActivate = tsConnection;
    view_.SetActivePage(tsConnection);
    ActivatePage(tsConnection);
}

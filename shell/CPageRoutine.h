#pragma once
// The main window's tabs: which tab set shows, the veto before a page change (a switched-off device,
// a parameter set in transfer), the balloon when the parameter or logger page shows for a device that
// is off, and the one routine every page change runs: it hides the frames of the other main tabs and
// shows the new page's frame or fills the overview of the selected first-series instrument. Also the
// graph controls and the tuning window, which runs with the communication timer off. TfrmMain
// forwards its page control's events here. User-interface thread.

#include "shell/CMainTabs.h"

#include <array>
#include <functional>
#include <string>

class CCommStateMachine;
class CPollScheduler;
class CSetpointEntry;
class ICommDeviceList;
class IMainWindowServices;
class IPageRoutineView;
struct TOverviewValue;

class CPageRoutine {
public:
    // One main-tab frame as the routine sees it.
    struct Frame {
        std::function<bool()> visible;
        std::function<void()> show;
        std::function<void()> hide;
    };
    enum : int { kAdjust = 0, kDataLogger = 1, kParameter = 2, kMixer = 3 };

    CPageRoutine(IMainWindowServices& window, ICommDeviceList& devices, CCommStateMachine& comm,
                 IPageRoutineView& view);

    // The four frames, each may be absent (empty functions).
    std::array<Frame, 4> Frames;
    // The data-logger frame's run state (1 recording); empty while there is no logger frame.
    std::function<int()> LoggerRunState;
    // Asked before the user leaves the data-logger page (its save question); false keeps the page.
    std::function<bool()> LoggerMayLeave;
    // The same for the mixer page.
    std::function<bool()> MixerMayLeave;
    // Shows the pressure-controller tuning window modally and destroys it; empty until that window
    // exists, and the graph controls stay disabled meanwhile.
    std::function<void()> OpenTuningWindow;
    // Where the overview's pressure-control state goes besides the window (either may be absent).
    CSetpointEntry* Setpoints = nullptr;
    CPollScheduler* Poll = nullptr;

    const CMainTabs& Tabs() const { return tabs_; }
    // The set ShowTabSet shows and the page it makes active.
    const TTabSheetSet* CurrentTabSet = nullptr;
    int PageToActivate = 1;

    // Hides every tab, shows those of CurrentTabSet, and makes PageToActivate active when it is 2, 3,
    // 4, 5 or 8, else the set's first tab.
    void ShowTabSet();
    // The page control's change: the active page becomes PageToActivate and its routine runs.
    void pcCtrlTabChange();
    // The user clicked the page's tab. The change is asked first (pcCtrlChanging); its question may let
    // a recording end meanwhile and the tab row change behind it. The page clicked becomes active (and
    // its routine runs) when its tab is still in the row; otherwise the page stays as it is.
    void TabClicked(int page);
    // Asked before the user changes the page: false (with a balloon) while the selected row's device
    // is switched off (page 1 becomes active) or a page transfers a parameter set, and false when the
    // user leaving the data-logger page cancels its save question. The device is judged again after
    // the question: one switched off behind it gets ShowInstrumentOff, and the change is refused.
    bool pcCtrlChanging();
    // While the busy mark is on (a parameter set on its way), the balloon at the tabs says so: true.
    // Every command that would change the page or the instruments asks first.
    static bool RefusedWhileBusy();
    // A page became visible: the parameter and logger pages warn when the selected device is off.
    void PageShown(int page);
    // The page routine. A failure shows one message box (texts 105, 106, caption 91) and leaves the
    // page as far as it got; a lost line its reads met is no such failure: it is judged as an
    // instrument's timer judges it (InstrumentTimerTick.h), quietly for a missed reading. The overview
    // of an instrument that is off, or of one the page's reads switched off, becomes the connection
    // page with a tab click's balloon (ShowInstrumentOff); nothing is read of an instrument that is
    // off. The overview never shows another instrument's values under the selected row: the fields
    // its reads fill start empty for another instrument than the one it showed.
    void ActivatePage(int page);
    // The graph button and menu entry: enabled with a selected device while no logger records.
    void UpdateGraphControls();
    // The tuning window for the selected device, with the communication timer off meanwhile; the timer
    // is put back by the communication state's rule whatever happens. Afterwards the overview, or, for
    // an instrument the window found gone and switched off, the connection page with a tab click's
    // balloon. For an instrument that is off no window: ShowInstrumentOff.
    void OpenGraphWindow();

    // What a tab click on an instrument that is off gives, for one a window left switched off: the
    // balloon at the tabs and the connection page.
    void ShowInstrumentOff();
    // Once polling runs again (the window's communication timer, each tick): a page still showing
    // while the selected row's instrument is off goes, as ShowInstrumentOff. Polling's own switch-off
    // and the user's already show the connection page; this is for the others that leave a page
    // behind: the port's line-gone box in an operation, a page's or a window's timer. Waiting for
    // polling lets a window that keeps polling off (and the operation's own message) end first.
    void LeavePageOfAnInstrumentThatIsOff();

    // ButtonGraphModus as the grid's click sets it (never enabled without the tuning window).
    void EnableGraphButton(bool enabled);
    void EnableGraphMenu(bool enabled);
    bool LoggerRecording() const;

    static constexpr const char* kTabControlName = "pcCtrl";
    static constexpr int kBalloonMs = 5000;

private:
    // The page routine without its guard, and the guard's box.
    void activatePage(int page);
    static void tellPageFailed();
    // The overview once the tuning window has closed, or the connection page for an instrument that
    // is off by then.
    void pageAfterTheWindow();
    void fillOverview();
    void applyPressureState(const TOverviewValue& value);
    bool selectedRowDeviceOff() const;

    IMainWindowServices& window_;
    ICommDeviceList& devices_;
    CCommStateMachine& comm_;
    IPageRoutineView& view_;
    CMainTabs tabs_;
    // The instrument whose values the overview's read fields show; empty while they show none.
    std::string overviewSerial_;
};

#pragma once
// The main window's communication states and its 50 ms tick: the start-up restore of the device
// list, the copy of a running bus search's results into the device grid, and the polling state. Also
// builds the grid's rows, runs the user's bus search and the serial-number read-back check. It reaches
// the window only through the main-window seam and the screen only through the screen seam; TfrmMain
// forwards its members of the same names here and its Qt timer only calls TimerCommunicationTimer.
// User-interface thread only.

#include "comm/CInterfaceSettings.h"
#include "shell/CMainTabs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDeviceNew;
class CInstrumentOwners;
class ICommDeviceList;
class IMainWindowServices;

enum enumThreadState {
    THREAD_STATE_NOT_INITIALIZED = -1,
    THREAD_STATE_INITIAL_STARTUP = 0,
    THREAD_STATE_USER_SEARCH = 1,
    THREAD_STATE_POLLING = 3,
    THREAD_STATE_IDLE = 8,
};

class CCommStateMachine {
public:
    // What other parts of the window add; every hook may be empty.
    struct Hooks {
        std::function<void()> PollStep;          // one polling step in state 3
        std::function<void()> RefreshDeviceGrid; // the static columns of every row
        std::function<void()> ClearValueFilter;  // the value filter's histories
        std::function<void(const TTabSheetSet&, int pageToActivate)> ShowTabSet;
        // The grid's click handling at grid pixels (x, y): a rebuilt grid passes -1, -1 so that the
        // current row's device and its tabs are chosen.
        std::function<void(int x, int y)> GridMouseUp;
    };

    CCommStateMachine(IMainWindowServices& window, ICommDeviceList& devices, CInstrumentOwners& owners);
    ~CCommStateMachine();

    Hooks hooks;

    // A search and the start-up restore are line operations: while they run the window's commands
    // are refused, except these two a search takes (its stop button and the tick that lists what it
    // finds).
    static constexpr const char* kStopSearchCommand = "btnSearchEnd";
    static constexpr const char* kTickCommand = "TimerCommunication";

    // One tick of the communication timer. Swallows every failure of its step; a tick that starts
    // while another runs (events let run inside a step) does nothing.
    void TimerCommunicationTimer();

    // State := s; the timer on for 1, and for 3 while no recording claims the instruments; off for
    // every other value. Always 0.
    int SetCommState(int state);
    int GetCommState() const { return state_; }

    // The start-up restore: true when at least one row was written.
    bool LoadDeviceGrid();
    // Rebuilds the rows from the device list (entries of address 0 get none), refreshes them and runs
    // the grid's click for the current row. Throws CExceptions "Fill String Grid failed!".
    void FillDeviceGrid();
    void ClearDeviceGrid();
    // Copies the scan's results into the grid; true once the scan has ended.
    bool doStateUserSearch();

    void btnSearchStartClick();
    void btnSearchEndClick();
    // The search after a firmware update: each port in turn with its own settings (the instruments
    // found add up); the user's stop ends one port's scan, a search that fails ends them all. The
    // port box then names the first port; when no instrument is listed at the end of scans nobody
    // stopped, a box names the ports searched. No ports: the port box's, as btnSearchStartClick.
    void SearchPorts(const std::vector<CInterfaceSettings>& ports);
    // The connection page's settings button: polling stops, the dialog runs, its settings (none after
    // Cancel) become the search's, polling resumes.
    void btnConfigComClick(const std::function<std::unique_ptr<CInterfaceSettings>()>& runDialog);

    // State 8 (the timer is not touched), then the device and its settings section go.
    void RemoveDevice(const std::string& serial);
    // Reads the serial number four times; two or more wrong or invalid answers show a warning and
    // answer true. Read failures reach the caller.
    bool CheckSerialNumberReadback(int address, const std::string& expectedSerial, CDeviceNew* device);

    // The port settings of the next search; none until a search or the connection dialog made them.
    const CInterfaceSettings* ConnectionSettings() const { return connectionSettings_.get(); }
    void SetConnectionSettings(std::unique_ptr<CInterfaceSettings> settings);

    int PolledRow = 1;
    int SelectedRow = 1;
    bool SearchStarted() const { return searchStarted_; }

private:
    void tickStep();
    // The search of the port box's port with connectionSettings_ (made anew when they name another
    // port); false when it could not be started or failed.
    bool searchPortBox();
    // From a search's stop until its rows are rebuilt the found instruments are read, which takes
    // seconds on a slow line: the hourglass and a status text say so meanwhile.
    void showReading();
    void endReading();
    void setRowCells(int row, const std::string& on, int address, const std::string& name);

    IMainWindowServices& window_;
    ICommDeviceList& devices_;
    CInstrumentOwners& owners_;
    CMainTabs tabs_;
    int state_ = THREAD_STATE_INITIAL_STARTUP;
    bool searchStarted_ = false;
    bool searchStopped_ = false; // the user stopped a running scan
    int searchRow_ = 0;
    bool inTick_ = false;
    bool reading_ = false;
    std::unique_ptr<CInterfaceSettings> connectionSettings_;
};

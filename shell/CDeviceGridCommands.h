#pragma once
// The device grid's own behaviour besides polling: the refresh of every row's static columns, the
// removal of a device that stopped answering, what a click or the Enter key on a row does (select its
// device, show the tabs of its kind, open the alarm page or a zoom window), the grid's context menu
// with its entry states and commands, the overview's filter menu, and how each cell looks (colours and
// marks) as data the Qt delegate paints. Every command finds its device by the serial-number text of
// the row's column 2. User-interface thread.

#include <exception>
#include <functional>
#include <string>
#include <vector>

class CCommStateMachine;
class CDeviceNew;
class CPageRoutine;
struct TTabSheetSet;
class ICommDeviceList;
class IMainWindowServices;
class IPageRoutineView;

// A colour of the grid: the grid's own and the highlight colours of the system, or fixed ones.
enum class EGridColour { Grid, Text, Highlight, HighlightText, LightCyan, Grey, Red };

// The three pictures the grid draws over its cells.
enum class EGridMark { Alarm, Polling, Zoom };

// A picture stretched into the cell's rectangle moved by these offsets (left, top, right, bottom).
struct TGridMark {
    EGridMark picture;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct TGridCellLook {
    EGridColour background = EGridColour::Grid;
    EGridColour text = EGridColour::Text;
    std::vector<TGridMark> marks;
};

// The context menu pmStringGridDevice as its popup leaves it. A row without a device changes only the
// register tool's enabled flag, so the others keep what the last popup set.
struct TGridMenuState {
    bool registerToolEnabled = false;
    // Also the search button's menu entry MenuItem1.
    bool registerToolVisible = true;
    // MnuDeviceEnabled's caption: 780 (switch off) for a device that is on, 78 (switch on) otherwise.
    int deviceEnabledCaption = 780;
    bool changeAddressEnabled = false;
    bool changeAddressVisible = true;
    bool addToReferenceEnabled = true;
    bool addToReferenceVisible = true;
    bool tagNameEnabled = false;
    bool tagNameVisible = true;
};

class CDeviceGridCommands {
public:
    // What other parts of the window add; every hook may be empty. An empty window hook leaves the menu
    // entry or cell that opens it without effect (and the entry disabled).
    struct Hooks {
        std::function<void()> ClearValueFilter;
        // The parameter frame's ShowFrame and its alarm button's page choice; empty without the frame.
        std::function<void()> OpenAlarmPage;
        // A zoom window, shown without waiting, for the serial number, flow unit, tag name and
        // whether the device has the controller function.
        std::function<void(const std::string& serial, const std::string& unit, const std::string& tag,
                           bool controller)>
            ShowZoomWindow;
        std::function<void(const std::string& serial)> ShowRegisterTool;
        std::function<void()> ShowModbusAddressDialog;
        std::function<void()> ShowTagNameDialog;
        // The value filter of the overview's flow (0 off, 1 medium, 2 slow), for polling and the
        // settings file alike.
        std::function<void(int mode)> SetFilterMode;
    };

    CDeviceGridCommands(IMainWindowServices& window, ICommDeviceList& devices, CCommStateMachine& comm,
                        CPageRoutine& pages, IPageRoutineView& view);

    Hooks hooks;

    // The static columns of every row, with polling stopped; the communication state found is put back
    // on every path. A row whose instrument is off gets "off" and nothing goes to the instrument; its
    // other texts stay. Column 0 says "on" before a row's reads, so that a row rebuilt empty says it
    // whatever they meet. A lost line the reads meet is judged as an instrument's timer judges it
    // (InstrumentTimerTick.h): a missed reading quietly, the row keeping its texts; an instrument that
    // stopped answering, or whose line has gone, switched off with its one message. A device that
    // refuses (an exception reply: code 2 without the line-fault mark) is removed after the user was
    // told, and the grid is rebuilt once at the end. Any other CExceptions ends the refresh and
    // reaches the caller.
    void RefreshDeviceGrid();
    // The same for one row only.
    void RefreshDeviceGridRow(int row);
    // Tells the user (OK/Cancel, then a second box after Cancel) and removes the device either way.
    void RemoveFailedDevice(const std::string& serial);
    // On flag := not flag; the grid repainted.
    void SetDeviceOff(bool flag, CDeviceNew& device);

    // A click with any button at grid pixels (x, y), after the grid's current row became the row
    // under the mouse. -1, -1 is no cell.
    void StringGridDeviceConnectionsMouseUp(int x, int y);
    // Enter (13) is a click on the header's serial-number cell: the row's device and tabs, never the
    // alarm page or a zoom window.
    void StringGridDeviceConnectionsKeyUp(int key);

    void pmStringGridDevicePopup(TGridMenuState& menu);
    void MenuItemDatei_RegisterToolClick();
    void MnuDeviceEnabledClick();
    void popupMnuRemoveDeviceClick();
    void popupMnuChangeModbusAddressClick();
    void popupMnuAddToReferenceListClick();
    void mnuTagNameChangeClick();
    void popupMnuFilterOffClick() { setFilter(0); }
    void popupMnuFilterMediumClick() { setFilter(1); }
    void popupMnuFilterSlowClick() { setFilter(2); }

    // How the cell of that column and grid row is drawn.
    TGridCellLook CellLook(int column, int row) const;

    // The column under grid pixel x by the fixed widths; -1 left of the grid, right of it, or for a
    // negative y.
    static int ColumnAt(int x, int y);
    // 31 and 32 joined, "-" before the 4th character and then before the 9th (where there is one).
    static std::string FormatTypeCode(const std::string& typeCode1, const std::string& typeCode2);

    static constexpr int kColumnWidths[13] = {22, 25, 49, 79, 56, 73, 85, 68, 39, 37, 45, 37, 179};

private:
    void refreshRow(int row, CDeviceNew& device);
    // RefreshDeviceGrid over rows first to last. With `lineLoss`, a row whose reads met a lost line
    // hands the failure over instead of keeping its texts quietly.
    void refreshRows(int first, int last, std::exception_ptr* lineLoss = nullptr);
    // Switches the row's instrument on and reads its row; an instrument that does not answer is
    // switched off again as polling does it, and the text of its one box returned (empty otherwise).
    std::string switchOn(int row, const std::string& serial, CDeviceNew& device);
    // The tabs of an instrument kind (device type); none for a kind without tabs of its own.
    const TTabSheetSet* tabSetOf(int type) const;
    // After a command of the menu: the highlighted row's instrument is the one selected and shown.
    void followHighlight();
    void setFilter(int mode);
    std::string serialOfRow(int row) const;

    IMainWindowServices& window_;
    ICommDeviceList& devices_;
    CCommStateMachine& comm_;
    CPageRoutine& pages_;
    IPageRoutineView& view_;
};

#pragma once
// What the core uses of the main window: its settings store, port box, device grid, communication
// timer, status bar, search controls and a few of its operations. TfrmMain implements it; tests
// install a fake. Together with the screen services this is the only way from the core upwards.

#include "platform/IniFile.h"

#include <functional>
#include <string>
#include <vector>

class CDeviceNew;
class TDocRefDeviceList;

// A frame's menu as it joins the main window's menu bar while the frame is shown: one drop-down
// (its caption and group index, which orders it among the window's own menus) with its items. An
// item runs its command on the user-interface thread.
struct FrameMenuItem {
    std::string name; // object name, so tests and look-ups find it
    std::string caption;
    std::function<void()> command;
    bool enabled = true;
};
struct FrameMenu {
    std::string name;
    std::string caption;
    int groupIndex = 4;
    std::vector<FrameMenuItem> items;
};

class IMainWindowServices {
public:
    virtual ~IMainWindowServices() = default;

    // ---- A frame's menu in the menu bar, keyed by the frame's own owner text (one menu per owner).
    // Merging again replaces the owner's menu (new captions after a language change); removing a menu
    // that is not merged does nothing. An item is found by its index in the merged menu.
    virtual void MergeFrameMenu(const std::string& owner, const FrameMenu& menu) {
        (void)owner;
        (void)menu;
    }
    virtual void RemoveFrameMenu(const std::string& owner) { (void)owner; }
    virtual void EnableFrameMenuItem(const std::string& owner, int item, bool enabled) {
        (void)owner;
        (void)item;
        (void)enabled;
    }

    // The settings store over the settings file (executable path + ".INI").
    virtual platform::IniFile& settingsStore() = 0;

    // Port box: its current text, the index of an item (-1 when absent), select an item (-1: none).
    virtual std::string comPortText() const = 0;
    virtual int findComPort(const std::string& portName) const = 0;
    virtual void selectComPort(int index) = 0;
    // Shows that port in the box, adding it to the items when the box does not list it.
    virtual void setComPortText(const std::string& portName) = 0;

    // The 50 ms communication timer: only its enabled flag is used from below. Both calls are accepted
    // from any thread (ReportApiError runs on workers too): off the user-interface thread the switch is
    // queued and the flag answered from its last known value.
    virtual bool isCommTimerEnabled() const = 0;
    virtual void setCommTimerEnabled(bool enabled) = 0;
    // Its interval in ms, which the correction frames slow to 1000 ms while a flow settles so that
    // polling goes on. User-interface thread; a window without the timer answers 50 and ignores it.
    virtual int commTimerInterval() const { return 50; }
    virtual void setCommTimerInterval(int milliseconds) { (void)milliseconds; }
    // The program settings the correction frames use: the settling countdown in seconds
    // ("FlowStabilizationTime", 10 unless set) and how many readings of the instrument under test
    // come to one reading of the external reference ("AdjustmentSamplePointFaktorExternalDevice", 1).
    virtual int GetFlowStabilizationTime() const { return 10; }
    virtual int GetAdjustmentSamplePointFaktorExternalDevice() const { return 1; }

    // The set-point field of the overview (EditSollwert), which a recording fills as it writes the
    // set-point of the instrument with that serial number. The field takes it only while that
    // instrument is the selected one: the field belongs to the selected instrument and Apply writes it
    // there. Accepted from any thread and queued like the timer switch; a window without the field
    // ignores it.
    virtual void setSetpointFieldText(const std::string& serial, const std::string& text) {
        (void)serial;
        (void)text;
    }

    // The line width of chart signals in pixels (the setting "DiagrammBorderWidth", 1 unless set).
    virtual int GetDiagrammBorderWidth() const { return 1; }
    // The font size of the logger channel charts' legends (the setting "GraphLegendSize", 8 unless set).
    virtual int GetGraphLegendSize() const { return 8; }
    // The font size of the mix channel charts' legends (the setting "MixerLegendSize", 8 unless set).
    virtual int GetMixerLegendSize() const { return 8; }

    // Device grid: row 0 is the title row.
    virtual void setDeviceGridRowCount(int rows) = 0;
    virtual void setDeviceGridCell(int column, int row, const std::string& text) = 0;
    virtual void repaintDeviceGrid() = 0;
    // The static columns of every row again, after a page, window or worker wrote to an instrument.
    // Accepted from any thread: off the user-interface thread the refresh is queued to it.
    virtual void RefreshDeviceGrid() {}
    // The Extras menu's graph entry (MenuItemGraph), as the extras page sets it for a controller; the
    // window's page routine decides whether the entry can be enabled at all.
    virtual void EnableGraphMenu(bool enabled) { (void)enabled; }
    // Whether the device grid takes clicks and keys (off while a page works with the instrument).
    virtual void setDeviceGridEnabled(bool enabled) { (void)enabled; }
    // State 8 (the timer is not touched), then the device and its settings section go.
    virtual void RemoveDevice(const std::string& serial) { (void)serial; }

    virtual void SetStatusText(int panel, const std::string& text) = 0;
    virtual void EnableSearchControls(bool idle) = 0;
    virtual void btnSearchEndClick() = 0;
    virtual bool CheckSerialNumberReadback(int address, const std::string& expectedSerial,
                                           CDeviceNew* device) = 0;
    virtual void LoadDeviceGrid() = 0;
    virtual void SaveSettings() = 0;
    virtual std::string GetExternalReferenceFile() const = 0;
    virtual void SetExternalReferenceFile(const std::string& fileName) = 0;
    virtual int SetCommState(int state) = 0;
    virtual int GetCommState() const = 0;

    // Device grid as read by the facade: a cell's text and the selected data row.
    virtual std::string deviceGridCell(int column, int row) const = 0;
    virtual int deviceGridCurrentRow() const = 0;
    virtual void setDeviceGridCurrentRow(int row) = 0;
    // Whether a main tab sheet (its page index, see CMainTabs) shows in the tab row.
    virtual void SetTabSheetVisible(int sheet, bool visible) = 0;
    // The check mark of MenuItemExtras_ShowSerialMonitor.
    virtual bool isSerialMonitorChecked() const = 0;
    virtual void setSerialMonitorChecked(bool checked) = 0;
    // The reference-device list the window keeps for the program's life (nullptr before it exists),
    // and its list window, placed at half the main window's width and height and shown modally.
    virtual TDocRefDeviceList* referenceDeviceList() = 0;
    virtual void ShowReferenceDeviceListWindow() = 0;
};

// The installed main window (nullptr before it exists and in tests that need none).
IMainWindowServices* MainWindow();
void InstallMainWindow(IMainWindowServices* window);

/*
 * Stands in for the main window: getters return public fields the test sets, and setters store the
 * value and often append it to a history vector or bump a counter. The settings store, the grid
 * map and the frame menus are plain containers the test reads back. The setters defined in the
 * source file that touch the grid, timer flag, status texts, comm state or set-point lists lock
 * the private mutex, as do gridCell and the set-point getters; the inline members use the fields
 * directly.
 */
#pragma once
// A main window for tests: an in-memory settings store, a port box, a device grid and the timer
// flag, with every call recorded. Installs itself while it lives.

#include "foundation/IMainWindowServices.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FakeMainWindowServices : public IMainWindowServices {
public:
    FakeMainWindowServices();
    ~FakeMainWindowServices() override;

    platform::IniFile& settingsStore() override { return settings; }
    std::string comPortText() const override { return comPort; }
    int findComPort(const std::string& portName) const override;
    void selectComPort(int index) override;
    // Changes only the text; selectedComPort keeps its last index.
    void setComPortText(const std::string& portName) override { comPort = portName; }
    bool isCommTimerEnabled() const override { return timerEnabled; }
    void setCommTimerEnabled(bool enabled) override;
    int commTimerInterval() const override { return timerInterval; }
    // Each interval is also appended to timerIntervals, in call order.
    void setCommTimerInterval(int milliseconds) override {
        timerInterval = milliseconds;
        timerIntervals.push_back(milliseconds);
    }
    int GetFlowStabilizationTime() const override { return flowStabilizationTime; }
    int GetAdjustmentSamplePointFaktorExternalDevice() const override { return samplePointFaktorExternal; }
    void setSetpointFieldText(const std::string& serial, const std::string& text) override;
    int GetDiagrammBorderWidth() const override { return diagrammBorderWidth; }
    int GetGraphLegendSize() const override { return graphLegendSize; }
    int GetMixerLegendSize() const override { return mixerLegendSize; }
    void setDeviceGridRowCount(int rows) override;
    void setDeviceGridCell(int column, int row, const std::string& text) override;
    // gridRepaints and gridRefreshes only count calls; being public, they can be zeroed by the
    // test between steps.
    void repaintDeviceGrid() override { ++gridRepaints; }
    void RefreshDeviceGrid() override { ++gridRefreshes; }
    void setDeviceGridEnabled(bool enabled) override { gridEnabled.push_back(enabled); }
    void EnableGraphMenu(bool enabled) override { graphMenu.push_back(enabled); }
    // Records the removal and runs onRemoveDevice (a test's state machine does the work).
    void RemoveDevice(const std::string& serial) override;
    void SetStatusText(int panel, const std::string& text) override;
    void EnableSearchControls(bool idle) override { searchControlsIdle.push_back(idle); }
    void btnSearchEndClick() override { ++searchEndClicks; }
    bool CheckSerialNumberReadback(int address, const std::string& expectedSerial, CDeviceNew* device) override;
    void LoadDeviceGrid() override { ++loadDeviceGridCalls; }
    void SaveSettings() override { ++saveSettingsCalls; }
    std::string GetExternalReferenceFile() const override { return externalReferenceFile; }
    void SetExternalReferenceFile(const std::string& fileName) override { externalReferenceFile = fileName; }
    int SetCommState(int state) override;
    int GetCommState() const override { return commState; }

    // Goes through gridCell, so the read takes the mutex.
    std::string deviceGridCell(int column, int row) const override { return gridCell(column, row); }
    int deviceGridCurrentRow() const override { return gridCurrentRow; }
    void setDeviceGridCurrentRow(int row) override { gridCurrentRow = row; }
    void SetTabSheetVisible(int sheet, bool visible) override { tabSwitches.emplace_back(sheet, visible); }
    bool isSerialMonitorChecked() const override { return serialMonitorChecked; }
    void setSerialMonitorChecked(bool checked) override { serialMonitorChecked = checked; }
    // Null unless the test assigns refDeviceList.
    TDocRefDeviceList* referenceDeviceList() override { return refDeviceList; }
    void ShowReferenceDeviceListWindow() override { ++refListWindowsShown; }
    // The merged frame menus by owner; an item's enabling is stored in the item.
    void MergeFrameMenu(const std::string& owner, const FrameMenu& menu) override { menus[owner] = menu; }
    void RemoveFrameMenu(const std::string& owner) override { menus.erase(owner); }
    // An unknown owner or an index outside the menu's items is ignored, so a call before
    // MergeFrameMenu has no effect.
    void EnableFrameMenuItem(const std::string& owner, int item, bool enabled) override {
        auto found = menus.find(owner);
        if (found != menus.end() && item >= 0 && item < static_cast<int>(found->second.items.size()))
            found->second.items[static_cast<std::size_t>(item)].enabled = enabled;
    }

    // Returns the cell's text, or empty when it was never set; read under the mutex.
    std::string gridCell(int column, int row) const;
    // Every text given to the set-point field, from any thread, in order.
    std::vector<std::string> setpointFieldTexts() const;
    // The instruments whose set-points those were.
    std::vector<std::string> setpointFieldSerials() const;

    // Public so tests script and inspect them directly.
    platform::IniFile settings;
    std::string comPort = "/dev/ttyUSB0";
    std::vector<std::string> comPorts;
    // Stays -1 until selectComPort is called, and an out-of-range index is kept as given.
    int selectedComPort = -1;
    // Starts enabled; timerSwitches records only calls to setCommTimerEnabled, not this initial
    // value.
    bool timerEnabled = true;
    int diagrammBorderWidth = 1;
    int graphLegendSize = 8;
    int mixerLegendSize = 8;
    std::vector<bool> timerSwitches;
    int timerInterval = 50;
    std::vector<int> timerIntervals;
    int flowStabilizationTime = 10;
    int samplePointFaktorExternal = 1;
    // Written by setDeviceGridRowCount under the mutex; no member function reads it back.
    int gridRows = 1;
    // Cells are keyed by (column, row), and setDeviceGridCell does not bound them by gridRows.
    std::map<std::pair<int, int>, std::string> grid;
    int gridRepaints = 0;
    int gridRefreshes = 0;
    std::vector<bool> gridEnabled;
    std::vector<bool> graphMenu;
    std::vector<std::string> removedDevices;
    // Optional; when it is empty, RemoveDevice only records.
    std::function<void(const std::string&)> onRemoveDevice;
    std::vector<std::pair<int, std::string>> statusTexts;
    std::vector<bool> searchControlsIdle;
    int searchEndClicks = 0;
    // Answers CheckSerialNumberReadback; when it is empty, the readback fails.
    std::function<bool(int, const std::string&, CDeviceNew*)> serialReadback;
    int loadDeviceGridCalls = 0;
    int saveSettingsCalls = 0;
    std::string externalReferenceFile = "ml_one.mcf";
    // The last state given to SetCommState; commStates holds the full sequence.
    int commState = 0;
    std::vector<int> commStates;
    // The grid's current row, starting at 1, read and set without the mutex.
    int gridCurrentRow = 1;
    std::vector<std::pair<int, bool>> tabSwitches;
    bool serialMonitorChecked = false;
    TDocRefDeviceList* refDeviceList = nullptr;
    // Menus by owner as merged; merging again for an owner replaces its whole menu.
    std::map<std::string, FrameMenu> menus;
    int refListWindowsShown = 0;

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    // Filled only by setSetpointFieldText and read only through the copying getters.
    std::vector<std::string> setpointFieldTexts_;
    std::vector<std::string> setpointFieldSerials_;
};

/*
 * Records the window calls a test inspects. Setters that fill the recorded lists, the grid or the
 * status texts hold the mutex, and callbacks let a test script the serial readback and device
 * removal.
 */
#include "FakeMainWindowServices.h"

#include <algorithm>

FakeMainWindowServices::FakeMainWindowServices() { InstallMainWindow(this); }

// Passes nullptr to InstallMainWindow on destruction, which undoes the constructor's installation.
FakeMainWindowServices::~FakeMainWindowServices() { InstallMainWindow(nullptr); }

int FakeMainWindowServices::findComPort(const std::string& portName) const {
    auto it = std::find(comPorts.begin(), comPorts.end(), portName);
    // Returns the position in comPorts, or -1 when absent: with ports {"a", "b"}, "b" gives 1.
    return it == comPorts.end() ? -1 : static_cast<int>(it - comPorts.begin());
}

void FakeMainWindowServices::selectComPort(int index) {
    selectedComPort = index;
    // The index is stored as given, but an index outside comPorts leaves the port text empty.
    comPort = (index >= 0 && index < static_cast<int>(comPorts.size())) ? comPorts[index] : std::string();
}

void FakeMainWindowServices::setCommTimerEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    timerEnabled = enabled;
    timerSwitches.push_back(enabled);
}

void FakeMainWindowServices::setSetpointFieldText(const std::string& serial, const std::string& text) {
    std::lock_guard lock(mutex_);
    setpointFieldSerials_.push_back(serial);
    setpointFieldTexts_.push_back(text);
}

// Copies under the lock, so the caller gets a snapshot that later writes do not change.
std::vector<std::string> FakeMainWindowServices::setpointFieldTexts() const {
    std::lock_guard lock(mutex_);
    return setpointFieldTexts_;
}

std::vector<std::string> FakeMainWindowServices::setpointFieldSerials() const {
    std::lock_guard lock(mutex_);
    return setpointFieldSerials_;
}

void FakeMainWindowServices::setDeviceGridRowCount(int rows) {
    std::lock_guard lock(mutex_);
    gridRows = rows;
}

void FakeMainWindowServices::setDeviceGridCell(int column, int row, const std::string& text) {
    std::lock_guard lock(mutex_);
    grid[{column, row}] = text;
}

void FakeMainWindowServices::SetStatusText(int panel, const std::string& text) {
    std::lock_guard lock(mutex_);
    statusTexts.emplace_back(panel, text);
}

bool FakeMainWindowServices::CheckSerialNumberReadback(int address, const std::string& expectedSerial,
                                                       CDeviceNew* device) {
    // Without a test callback, the readback always fails.
    return serialReadback ? serialReadback(address, expectedSerial, device) : false;
}

int FakeMainWindowServices::SetCommState(int state) {
    std::lock_guard lock(mutex_);
    commState = state;
    commStates.push_back(state);
    // Always answers 0 and keeps every state in call order.
    return 0;
}

std::string FakeMainWindowServices::gridCell(int column, int row) const {
    std::lock_guard lock(mutex_);
    auto it = grid.find({column, row});
    // A cell that was never set reads as empty.
    return it == grid.end() ? std::string() : it->second;
}

void FakeMainWindowServices::RemoveDevice(const std::string& serial) {
    // The removal is recorded before the callback runs, so the callback already sees it listed.
    removedDevices.push_back(serial);
    if (onRemoveDevice)
        onRemoveDevice(serial);
}

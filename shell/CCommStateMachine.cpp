#include "shell/CCommStateMachine.h"

#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextConversions.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "shell/CDeviceGridModel.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CLineOperation.h"
#include "shell/CatchPattern.h"
#include "shell/ICommDeviceList.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <map>

namespace {

const char* stateName(int state) {
    switch (state) {
    case THREAD_STATE_NOT_INITIALIZED:
        return "THREAD_STATE_NOT_INITIALIZED";
    case THREAD_STATE_INITIAL_STARTUP:
        return "THREAD_STATE_INITIAL_STARTUP";
    case THREAD_STATE_USER_SEARCH:
        return "THREAD_STATE_USER_SEARCH";
    case THREAD_STATE_POLLING:
        return "THREAD_STATE_POLLING";
    case THREAD_STATE_IDLE:
        return "THREAD_STATE_IDLE";
    default:
        return nullptr;
    }
}

std::string addressText(int address) {
    const std::string text = std::to_string(address);
    return text == "-1" ? "AP" : text;
}

int guiState() {
    return SProjectManager::GetInstance()->GetGuiState()->getState();
}

} // namespace

CCommStateMachine::CCommStateMachine(IMainWindowServices& window, ICommDeviceList& devices,
                                     CInstrumentOwners& owners)
    : window_(window), devices_(devices), owners_(owners) {}

CCommStateMachine::~CCommStateMachine() {
    if (reading_ && ScreenInstalled())
        Screen().setHourglass(false);
}

void CCommStateMachine::TimerCommunicationTimer() {
    // The scan and the idle step let events run, and with them the timer: a nested tick would copy
    // into rows the outer one is still writing.
    if (inTick_)
        return;
    FlagScope inTick(inTick_);
    try {
        tickStep();
    } catch (const std::exception& e) {
        platform::trace(std::string("communication tick failed: ") + e.what());
    } catch (...) {
        platform::trace("communication tick failed");
    }
}

void CCommStateMachine::tickStep() {
    if (const char* name = stateName(state_))
        platform::trace(name);
    // Device work or the close query took the state while the search's rows were still due.
    if (state_ != THREAD_STATE_USER_SEARCH)
        endReading();
    switch (state_) {
    case THREAD_STATE_INITIAL_STARTUP:
        state_ = THREAD_STATE_IDLE;
        if (guiState() == 2)
            return;
        if (LoadDeviceGrid()) {
            PolledRow = 1;
            window_.setDeviceGridCurrentRow(1);
            FillDeviceGrid();
            state_ = THREAD_STATE_POLLING;
            window_.setCommTimerEnabled(true);
        }
        return;
    case THREAD_STATE_USER_SEARCH:
        if (!searchStarted_) {
            ClearDeviceGrid();
            searchStarted_ = true;
            PolledRow = 1;
        }
        if (doStateUserSearch()) {
            // The rows get their data below, or there are none: busy no longer, also when it fails.
            // The search is over however it ended: by the stop button, by itself, or failed with the
            // exceptions window open. Its controls come back once the rows are read, so that a click
            // on them is never one the window takes without acting.
            struct ReadingEnds {
                CCommStateMachine& machine;
                ~ReadingEnds() {
                    machine.window_.EnableSearchControls(true);
                    machine.endReading();
                }
            } readingEnds{*this};
            searchStarted_ = false;
            PolledRow = 1;
            if (!window_.deviceGridCell(2, 1).empty()) {
                state_ = THREAD_STATE_POLLING;
                PolledRow = 1;
                window_.setDeviceGridCurrentRow(1);
                FillDeviceGrid();
            } else {
                state_ = THREAD_STATE_IDLE;
            }
        }
        return;
    case THREAD_STATE_POLLING:
        if (hooks.PollStep)
            hooks.PollStep();
        return;
    case THREAD_STATE_IDLE:
        // Idle is no line work: the user's clicks are welcome here.
        Screen().processEvents();
        platform::sleepMs(30);
        return;
    case THREAD_STATE_NOT_INITIALIZED:
        platform::sleepMs(30);
        return;
    default:
        return;
    }
}

int CCommStateMachine::SetCommState(int state) {
    if (ScreenInstalled() && !Screen().isUiThread()) {
        // The timer belongs to the user-interface thread; a worker must hand the request over.
        platform::trace("SetCommState(" + std::to_string(state) + ") off the user-interface thread");
        assert(!"SetCommState off the user-interface thread");
    }
    state_ = state;
    const bool on = state == THREAD_STATE_USER_SEARCH || (state == THREAD_STATE_POLLING && !owners_.IsClaimed());
    window_.setCommTimerEnabled(on);
    return 0;
}

bool CCommStateMachine::LoadDeviceGrid() {
    bool result = false;
    try {
        window_.EnableSearchControls(false);
        // The restore asks every listed instrument and lets events run meanwhile.
        const CLineOperation::Scope restore("the restore of the instruments", CLineOperation::Boxes::Shown);
        if (devices_.restoreDevices()) {
            window_.setDeviceGridRowCount(2);
            int row = 0;
            for (const TDeviceListEntry& entry : devices_.getDeviceList()) {
                ++row;
                window_.setDeviceGridCell(1, row, addressText(entry.address));
                window_.setDeviceGridCell(2, row, entry.name);
                window_.setDeviceGridRowCount(row + 1);
                result = true;
            }
        }
        const std::string current = window_.deviceGridCell(2, window_.deviceGridCurrentRow());
        if (!current.empty()) {
            for (const TDeviceListEntry& entry : devices_.getDeviceList()) {
                if (entry.name != current || !entry.device)
                    continue;
                if (const CInterfaceSettings* settings = entry.device->getInterfaceSettings())
                    window_.setComPortText(settings->getPortName());
                break;
            }
        }
    } catch (const std::exception& e) {
        platform::trace(std::string("start-up restore failed: ") + e.what());
    } catch (...) {
        platform::trace("start-up restore failed");
    }
    window_.EnableSearchControls(true);
    return result;
}

void CCommStateMachine::setRowCells(int row, const std::string& on, int address, const std::string& name) {
    if (!on.empty())
        window_.setDeviceGridCell(0, row, on);
    window_.setDeviceGridCell(1, row, addressText(address));
    window_.setDeviceGridCell(2, row, name);
}

void CCommStateMachine::FillDeviceGrid() {
    Screen().setHourglass(true);
    try {
        // What a row showed of its instrument stays with it when its row moves: while a recording keeps
        // polling off, a row must not show another's values, nor none; and the refresh passes over an
        // instrument that is off, whose row keeps what it showed.
        constexpr int kKeptColumns[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        std::map<std::string, std::vector<std::string>> shown;
        for (int row = 1; row < CDeviceGridModel::kMaxRows; ++row) {
            const std::string serial = window_.deviceGridCell(2, row);
            if (serial.empty())
                break;
            std::vector<std::string>& cells = shown[serial];
            for (int column : kKeptColumns)
                cells.push_back(window_.deviceGridCell(column, row));
        }
        ClearDeviceGrid();
        PolledRow = 0;
        const std::vector<TDeviceListEntry> list = devices_.getDeviceList();
        if (list.empty()) {
            window_.setDeviceGridRowCount(2);
            window_.repaintDeviceGrid();
        } else {
            int rows = 2;
            for (const TDeviceListEntry& entry : list) {
                // Address 0 marks an entry that stands for no instrument on the bus.
                if (entry.address == 0)
                    continue;
                setRowCells(rows - 1, "", entry.address, entry.name);
                if (const auto kept = shown.find(entry.name); kept != shown.end())
                    for (std::size_t i = 0; i < std::size(kKeptColumns); ++i)
                        window_.setDeviceGridCell(kKeptColumns[i], rows - 1, kept->second[i]);
                ++rows;
                window_.setDeviceGridRowCount(rows);
                PolledRow = 1;
            }
            window_.setDeviceGridRowCount(std::max(2, rows - 1)); // the spare row goes
            if (hooks.RefreshDeviceGrid)
                hooks.RefreshDeviceGrid();
            if (hooks.GridMouseUp)
                hooks.GridMouseUp(-1, -1);
        }
    } catch (...) {
        Screen().setHourglass(false);
        throw CExceptions("Fill String Grid failed!", "TfrmMain", EXC_WHERE, 0);
    }
    Screen().setHourglass(false);
}

void CCommStateMachine::ClearDeviceGrid() {
    window_.setDeviceGridRowCount(CDeviceGridModel::kMaxRows);
    for (int row = 1; row < CDeviceGridModel::kMaxRows; ++row)
        for (int column = 0; column < CDeviceGridModel::kColumns; ++column)
            window_.setDeviceGridCell(column, row, "");
    window_.setDeviceGridRowCount(2);
    window_.repaintDeviceGrid();
}

bool CCommStateMachine::doStateUserSearch() {
    if (guiState() == 2)
        return false;
    try {
        const bool scanning = devices_.isScanning();
        // The tick that sees the scan's end copies too: a scan shorter than a tick would otherwise
        // leave row 1 empty and end in the idle state although it found instruments.
        int row = 0;
        for (const TDeviceListEntry& entry : devices_.getScanResults()) {
            searchRow_ = ++row;
            setRowCells(searchRow_, "on", entry.address, entry.name);
            window_.setDeviceGridRowCount(searchRow_ + 2);
        }
        return !scanning;
    } catch (...) {
        Screen().messageBox("ComTimer!", "TfrmMain::doStateUserSearch", MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
}

void CCommStateMachine::btnSearchStartClick() {
    searchPortBox();
}

bool CCommStateMachine::searchPortBox() {
    const std::string port = window_.comPortText();
    if (port.empty()) {
        Screen().showBalloonHint("cboComPort", BalloonIcon::Error, GetText(91), GetText(757), 5000);
        return false;
    }
    window_.EnableSearchControls(false);
    window_.SetStatusText(0, GetText(360));
    if (hooks.ShowTabSet)
        hooks.ShowTabSet(tabs_.TabSetConnection, 1);
    ClearDeviceGrid();
    try {
        SProjectManager::GetInstance()->GetGuiState()->setState(3);
        // Settings made for another port than the box now names would search the old line.
        if (!connectionSettings_ || connectionSettings_->getPortName() != port)
            connectionSettings_ = std::make_unique<CInterfaceSettings>(port);
        SetCommState(THREAD_STATE_USER_SEARCH);
        const CInterfaceSettings settings = *connectionSettings_;
        // The scan lets events run between its requests: only its stop and the tick that lists what
        // it found may act meanwhile.
        const CLineOperation::Scope search("the search", CLineOperation::Boxes::Shown,
                                           {kStopSearchCommand, kTickCommand});
        if (settings.protocol == 0)
            devices_.scanBus(settings, 2, true);
        else if (settings.protocol == 1)
            devices_.scanBus(settings, 1, false);
        // The scan has read what it found; the next tick rebuilds the rows from it.
        if (state_ == THREAD_STATE_USER_SEARCH)
            showReading();
        return true;
    } catch (const CExceptions&) {
        if (ExceptionsWindowOpenCount() < 1) {
            window_.EnableSearchControls(true);
            SProjectManager::GetInstance()->GetGuiState()->setState(0);
            Screen().messageBox(GetText(111) + "\n" + GetText(112) + "\n" + GetText(113), GetText(114),
                                MsgButtons::Ok, MsgIcon::None);
            devices_.stopScan();
        }
    } catch (...) {
        if (ExceptionsWindowOpenCount() < 1)
            ShowInExceptionsWindow(CExceptions(GetText(481), "TfrmMain", "MainWindow.cpp", 1634, 0));
    }
    // A search that failed before it was under way has no tick to end it.
    if (state_ != THREAD_STATE_USER_SEARCH)
        window_.EnableSearchControls(true);
    return false;
}

void CCommStateMachine::SearchPorts(const std::vector<CInterfaceSettings>& ports) {
    if (ports.empty()) {
        btnSearchStartClick();
        return;
    }
    searchStopped_ = false;
    std::string searched;
    for (const CInterfaceSettings& settings : ports) {
        // Each port with the settings its instruments had: the port's section may never have been
        // written, and its protocol decides how it is searched.
        window_.setComPortText(settings.getPortName());
        connectionSettings_ = std::make_unique<CInterfaceSettings>(settings);
        searched += "\n" + settings.getPortName();
        // A stop ends this port's scan, the way a user ends a search once the instruments are in the
        // grid; the other ports still had instruments listed and are searched all the same.
        if (!searchPortBox())
            return;
    }
    window_.setComPortText(ports.front().getPortName());
    if (devices_.getDeviceList().empty() && !searchStopped_)
        Screen().messageBox(GetText(1981) + searched, GetText(114), MsgButtons::Ok, MsgIcon::Warning);
}

void CCommStateMachine::btnSearchEndClick() {
    // A second-series scan ends itself through here, after it has stopped running.
    if (devices_.isScanning())
        searchStopped_ = true;
    devices_.stopScan();
    // A search that still runs gives its controls back when it has read its rows (the tick).
    if (state_ == THREAD_STATE_USER_SEARCH)
        showReading();
    else
        window_.EnableSearchControls(true);
}

void CCommStateMachine::showReading() {
    if (!reading_) {
        Screen().setHourglass(true);
        reading_ = true;
    }
    // Again after the scan: it clears the status text when it returns.
    window_.SetStatusText(0, GetText(1877));
}

void CCommStateMachine::endReading() {
    if (!reading_)
        return;
    reading_ = false;
    window_.SetStatusText(0, "");
    Screen().setHourglass(false);
}

void CCommStateMachine::btnConfigComClick(
    const std::function<std::unique_ptr<CInterfaceSettings>()>& runDialog) {
    SetCommState(THREAD_STATE_IDLE);
    std::unique_ptr<CInterfaceSettings> settings;
    try {
        settings = runDialog();
    } catch (...) {
        SetCommState(THREAD_STATE_POLLING);
        throw;
    }
    SetConnectionSettings(std::move(settings));
    SetCommState(THREAD_STATE_POLLING);
}

void CCommStateMachine::SetConnectionSettings(std::unique_ptr<CInterfaceSettings> settings) {
    connectionSettings_ = std::move(settings);
}

void CCommStateMachine::RemoveDevice(const std::string& serial) {
    state_ = THREAD_STATE_IDLE;
    devices_.removeDevice(serial, true);
}

bool CCommStateMachine::CheckSerialNumberReadback(int address, const std::string& expectedSerial,
                                                  CDeviceNew* device) {
    int failures = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string text = device->getSerialNumber(true);
        if (!IsSerialNumberText(text) || text != expectedSerial)
            ++failures;
    }
    if (failures <= 1)
        return false;
    const std::string caption = GetText(725) + "SN:" + expectedSerial;
    const std::string message = FormatIntegers(GetText(723), {address}) + " " + GetText(724) + "\n" +
                                FormatIntegers(GetText(726), {TextToInt(expectedSerial)});
    Screen().messageBox(message, caption, MsgButtons::Ok, MsgIcon::Warning);
    return true;
}

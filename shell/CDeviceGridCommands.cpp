#include "shell/CDeviceGridCommands.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "drivers/CDeviceTrelvan2.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPageRoutine.h"
#include "shell/CatchPattern.h"
#include "shell/ICommDeviceList.h"
#include "shell/IPageRoutineView.h"
#include "shell/InstrumentTimerTick.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"
#include "shell/StoppedAnswering.h"
#include "shell/UnconfirmedAddress.h"

#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr int kColOn = 0;
constexpr int kColSerial = 2;
constexpr int kColUnit = 7;
constexpr int kColTag = 12;
constexpr int kControllerFunction = 2;
constexpr int kKeyEnter = 13;
// The zoom mark's hot spot in grid pixels (column 12 starts at 615).
constexpr int kZoomLeft = 630;
constexpr int kZoomRight = 650;
const std::string kNoValue = "----";
// "No instrument is switched on or off while a recording runs. ..."
constexpr int kTextRecordingHolds = 2253;
constexpr int kCaptionError = 91;

} // namespace

CDeviceGridCommands::CDeviceGridCommands(IMainWindowServices& window, ICommDeviceList& devices,
                                         CCommStateMachine& comm, CPageRoutine& pages, IPageRoutineView& view)
    : window_(window), devices_(devices), comm_(comm), pages_(pages), view_(view) {}

std::string CDeviceGridCommands::serialOfRow(int row) const {
    return window_.deviceGridCell(kColSerial, row);
}

int CDeviceGridCommands::ColumnAt(int x, int y) {
    if (x < 0 || y < 0)
        return -1;
    int left = 0;
    for (int column = 0; column < 13; ++column) {
        left += kColumnWidths[column];
        if (x < left)
            return column;
    }
    return -1;
}

std::string CDeviceGridCommands::FormatTypeCode(const std::string& typeCode1, const std::string& typeCode2) {
    std::string code = typeCode1 + typeCode2;
    // A grouping of 3, 4 and the rest; a short code gets no dash after its last character.
    if (code.size() > 3)
        code.insert(3, "-");
    if (code.size() > 8)
        code.insert(8, "-");
    return code;
}

// ---------------------------------------------------------------- refresh

void CDeviceGridCommands::refreshRow(int row, CDeviceNew& device) {
    auto text = [&device](int orderId) { return device.getValueAsString(orderId, true); };
    // The on flag needs no request: a row rebuilt empty says it even when its reads fail.
    window_.setDeviceGridCell(kColOn, row, device.getDeviceIsOn() ? "on" : "off");
    // Everything is read before the row changes: a read that fails half-way leaves the row as it was.
    std::vector<std::pair<int, std::string>> cells;
    const int type = device.getType();
    if (type == 2 || (type >= 3 && type <= 6)) {
        const std::string typeCode = FormatTypeCode(text(TypeCode1), text(TypeCode2));
        if (type == 2) {
            cells.emplace_back(3, typeCode.substr(0, 13));
            cells.emplace_back(kColUnit, text(FlowEinheit));
            for (int column : {6, 9, 8, 11, 10})
                cells.emplace_back(column, kNoValue);
            cells.emplace_back(4, text(GasMediumShort) + " " + text(FlowRange));
        } else {
            device.syncLutSelect();
            cells.emplace_back(3, typeCode);
            cells.emplace_back(kColUnit, text(FlowEinheit));
            if (type == 3)
                cells.emplace_back(kColTag, "");
            cells.emplace_back(11, text(Totalisatoreinheit));
            cells.emplace_back(9, text(TempUnit));
            const bool controller = device.isFunctionAvailable(kControllerFunction);
            // The row's own set-point: the overview's field belongs to the selected instrument only.
            cells.emplace_back(6, controller ? FormatDecimal("0.###", device.getValueAsFloat(FlowSoll, true))
                                             : kNoValue);
            const std::string gas = text(GasMediumShort);
            const std::string range =
                type == 3 ? text(FlowRange) : FormatDecimal("0.##", device.getValueAsFloat(FlowRange, true));
            cells.emplace_back(4, gas + " " + range);
            if (type != 3)
                cells.emplace_back(kColTag, text(TagName));
        }
    }
    for (const auto& [column, value] : cells)
        window_.setDeviceGridCell(column, row, value);
}

void CDeviceGridCommands::RefreshDeviceGrid() {
    int rows = 0;
    while (!serialOfRow(rows + 1).empty())
        ++rows;
    refreshRows(1, rows);
}

void CDeviceGridCommands::RefreshDeviceGridRow(int row) {
    refreshRows(row, row);
}

void CDeviceGridCommands::refreshRows(int first, int last, std::exception_ptr* lineLoss) {
    const int kept = comm_.GetCommState();
    comm_.SetCommState(THREAD_STATE_IDLE);
    bool removed = false;
    std::exception_ptr failure;
    try {
        for (int row = first; row <= last; ++row) {
            const std::string serial = serialOfRow(row);
            const std::shared_ptr<CDeviceNew> device = devices_.getDeviceByName(serial);
            if (!device)
                continue;
            // An instrument that is off is passed over without a request: its row keeps what it
            // showed, and the switch-on reads it afresh.
            if (!device->getDeviceIsOn()) {
                window_.setDeviceGridCell(kColOn, row, "off");
                continue;
            }
            std::exception_ptr rowFailure;
            try {
                refreshRow(row, *device);
            } catch (...) {
                rowFailure = std::current_exception();
            }
            if (!rowFailure)
                continue;
            // Whatever way the line was lost (the port gone included), when the caller asks.
            if (lineLoss && LineWasLost(rowFailure)) {
                *lineLoss = rowFailure;
                continue;
            }
            // A lost line is judged as an instrument's timer judges it: a missed reading quietly (the
            // row keeps its texts), an instrument that stopped answering or whose line has gone is
            // switched off with its one message (none when the port's box told the gone line).
            if (IsLineFailureOfATick(rowFailure)) {
                RunInstrumentTick(device, ClassNameOf(*this),
                                  [&rowFailure] { std::rethrow_exception(rowFailure); });
                continue;
            }
            try {
                std::rethrow_exception(rowFailure);
            } catch (const CExceptions& chain) {
                // An instrument that refused (an exception reply) goes; anything else ends the refresh.
                if (chain.empty() || chain.getFirst().getCode() != 2)
                    throw;
                RemoveFailedDevice(serial);
                removed = true;
            } catch (...) {
                ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A removed device must not leave a row that names it. The rebuild refreshes the rows left.
    if (removed) {
        try {
            comm_.FillDeviceGrid();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    comm_.SetCommState(kept);
    if (failure)
        std::rethrow_exception(failure);
}

void CDeviceGridCommands::RemoveFailedDevice(const std::string& serial) {
    const MsgResult answer = Screen().messageBox(GetText(115) + serial + GetText(116) + "\n", GetText(117),
                                                 MsgButtons::OkCancel, MsgIcon::Question, MsgResult::Ok);
    if (answer == MsgResult::Cancel)
        Screen().messageBox(GetText(118), GetText(119), MsgButtons::Ok, MsgIcon::None);
    SProjectManager::GetInstance()->RemoveDevice(serial);
    window_.EnableSearchControls(true);
}

void CDeviceGridCommands::SetDeviceOff(bool flag, CDeviceNew& device) {
    if (!flag && !device.getDeviceIsOn())
        device.forgetInstrumentValues();
    device.setDeviceIsOn(!flag);
    window_.repaintDeviceGrid();
}

// ---------------------------------------------------------------- click and Enter

void CDeviceGridCommands::StringGridDeviceConnectionsMouseUp(int x, int y) {
    auto clearValueFilter = [this] {
        if (hooks.ClearValueFilter)
            hooks.ClearValueFilter();
    };
    auto unknownKind = [] {
        Screen().messageBox(GetText(104) + "\n", GetText(103), MsgButtons::Ok, MsgIcon::None);
    };
    const CMainTabs& tabs = pages_.Tabs();
    if (serialOfRow(1).empty()) {
        pages_.CurrentTabSet = &tabs.TabSetConnection;
        pages_.PageToActivate = tsConnection;
        clearValueFilter();
        pages_.ShowTabSet();
        pages_.pcCtrlTabChange();
        return;
    }
    const int row = window_.deviceGridCurrentRow();
    comm_.SelectedRow = row;
    devices_.setSelectedDevice(serialOfRow(row));

    if (pages_.LoggerRecording()) {
        // The recording keeps its tab set: only the overview of the row's kind is shown.
        const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
        if (device && !device->getDeviceIsOn()) {
            view_.SetActivePage(tsConnection);
            return;
        }
        if (device) {
            const int type = device->getType();
            if (type == 2)
                pages_.PageToActivate = tsDeviceTrelvan;
            else if (type >= 3 && type <= 6)
                pages_.PageToActivate = tsDevice;
            else
                unknownKind();
        }
        clearValueFilter();
        view_.SetActivePage(pages_.PageToActivate);
        view_.RepaintWindow();
        pages_.pcCtrlTabChange();
        return;
    }

    const int column = ColumnAt(x, y);
    const std::shared_ptr<CDeviceNew> device = devices_.getSelectedDevice();
    if (!device) {
        clearValueFilter();
        pages_.ShowTabSet();
        pages_.pcCtrlTabChange();
        return;
    }
    if (!device->getDeviceIsOn()) {
        // The tabs are those of the highlighted instrument's kind even while it is off: the grid and
        // the tab row never name two instruments.
        const TTabSheetSet* set = tabSetOf(device->getType());
        if (set && set != pages_.CurrentTabSet) {
            pages_.CurrentTabSet = set;
            pages_.PageToActivate = tsConnection;
            pages_.ShowTabSet();
        }
        view_.SetActivePage(tsConnection);
        return;
    }
    if (column == kColOn && device->getAlarmActive()) {
        pages_.PageToActivate = tsParameter;
        pages_.ShowTabSet();
        pages_.pcCtrlTabChange();
        if (hooks.OpenAlarmPage)
            hooks.OpenAlarmPage();
        return;
    }
    if (column == kColTag && x > kZoomLeft && x < kZoomRight && hooks.ShowZoomWindow)
        hooks.ShowZoomWindow(serialOfRow(row), window_.deviceGridCell(kColUnit, row),
                             window_.deviceGridCell(kColTag, row),
                             device->isFunctionAvailable(kControllerFunction));
    const int type = device->getType();
    if (const TTabSheetSet* set = tabSetOf(type))
        pages_.CurrentTabSet = set;
    if (type == 2) {
        pages_.PageToActivate = tsDeviceTrelvan;
        pages_.EnableGraphMenu(false);
        pages_.EnableGraphButton(false);
    } else if (type == 3) {
        pages_.PageToActivate = tsDevice;
        view_.SetFirmwareMenuVisible(true);
        pages_.EnableGraphButton(true);
    } else if (type >= 4 && type <= 6) {
        pages_.PageToActivate = tsDevice;
        pages_.EnableGraphButton(true);
    } else {
        unknownKind();
    }
    clearValueFilter();
    pages_.ShowTabSet();
    pages_.pcCtrlTabChange();
}

const TTabSheetSet* CDeviceGridCommands::tabSetOf(int type) const {
    const CMainTabs& tabs = pages_.Tabs();
    if (type == 2)
        return &tabs.TabSetTrelvan;
    if (type == 3)
        return &tabs.TabSetDravo3;
    if (type >= 4 && type <= 6)
        return &tabs.TabSetDravo;
    return nullptr;
}

void CDeviceGridCommands::followHighlight() {
    // A command of the menu acts on the highlighted row, which a right click may have moved to
    // another instrument, even of the other series: the tabs and the overview follow it.
    StringGridDeviceConnectionsMouseUp(-1, -1);
}

void CDeviceGridCommands::StringGridDeviceConnectionsKeyUp(int key) {
    // A point in the header row over column 2: the row's device, never its alarm or zoom cell.
    if (key == kKeyEnter)
        StringGridDeviceConnectionsMouseUp(60, 0);
}

// ---------------------------------------------------------------- context menu

void CDeviceGridCommands::pmStringGridDevicePopup(TGridMenuState& menu) {
    menu.registerToolEnabled = false;
    const std::string serial = serialOfRow(window_.deviceGridCurrentRow());
    const std::shared_ptr<CDeviceNew> device = serial.empty() ? nullptr : devices_.getDeviceByName(serial);
    if (!device)
        return;
    const bool on = device->getDeviceIsOn();
    menu.deviceEnabledCaption = on ? 780 : 78;
    menu.changeAddressEnabled = on && static_cast<bool>(hooks.ShowModbusAddressDialog);
    menu.addToReferenceEnabled = on;
    menu.registerToolEnabled = on && static_cast<bool>(hooks.ShowRegisterTool);
    menu.registerToolVisible = on;
    const bool secondSeries = device->getDeviceType() == 2;
    menu.changeAddressVisible = !secondSeries;
    menu.tagNameVisible = !secondSeries;
    // The tag name dialog reads and writes the instrument: not one that is off.
    menu.tagNameEnabled = on && static_cast<bool>(hooks.ShowTagNameDialog);
    menu.addToReferenceVisible = true;
}

void CDeviceGridCommands::MenuItemDatei_RegisterToolClick() {
    {
        HourglassScope hourglass;
        if (hooks.ShowRegisterTool)
            hooks.ShowRegisterTool(serialOfRow(window_.deviceGridCurrentRow()));
    }
    followHighlight();
}

std::string CDeviceGridCommands::switchOn(int row, const std::string& serial, CDeviceNew& device) {
    std::exception_ptr lost;
    bool notFound = false;
    try {
        // An address sent without a reply: the instrument is looked for there first, then where the
        // driver holds it.
        const TAddressAsk ask = FindAtUnconfirmedAddress(device, serial);
        notFound = ask.inDoubt && !ask.found;
        if (notFound)
            lost = ask.failure;
        // The second series measures only in mode 1: the instrument hears of it before the grid.
        else if (auto* trelvan = dynamic_cast<CDeviceTrelvan2*>(&device))
            trelvan->setMode(1);
    } catch (...) {
        if (!LineWasLost(std::current_exception()))
            throw;
        lost = std::current_exception();
    }
    if (!lost && !notFound) {
        // What the program knew of an instrument that was off may be stale: its row is read afresh,
        // and only its row (the others were polled meanwhile).
        device.forgetInstrumentValues();
        device.setDeviceIsOn(true);
        window_.setDeviceGridCell(kColOn, row, "on");
        window_.repaintDeviceGrid();
        refreshRows(row, row, &lost);
    }
    if (!lost && !notFound) {
        view_.SetActivePage(tsConnection);
        return {};
    }
    // It does not answer: off again, told in the box polling gives an instrument that stopped
    // answering, so that neither the overview nor polling meets it after the switch.
    const int held = device.getModbusAddress();
    std::string box =
        SwitchOffStoppedInstrument(device, serial, PortIntegerOf(lost), {}, devices_.getDeviceList(), &window_)
            .box;
    // Its address still in doubt: the box names both addresses asked.
    if (const std::optional<int> sent = AddressUnconfirmed(serial); notFound && sent && !box.empty())
        box += "\n" + NotFoundAtEitherAddressText(*sent, held);
    return box;
}

void CDeviceGridCommands::MnuDeviceEnabledClick() {
    // A recording holds the instruments and asks them on its own: it takes only instruments that are
    // on, at its Start and when it resumes from a pause, so none is switched on or off under it.
    if (CInstrumentOwners::Instance().IsClaimed()) {
        Screen().messageBox(GetText(kTextRecordingHolds), GetText(kCaptionError), MsgButtons::Ok,
                            MsgIcon::Warning);
        return;
    }
    std::exception_ptr failure;
    std::string notAnswering;
    {
        HourglassScope hourglass;
        comm_.SetCommState(THREAD_STATE_IDLE);
        try {
            const int row = window_.deviceGridCurrentRow();
            const std::string serial = serialOfRow(row);
            const std::shared_ptr<CDeviceNew> device =
                serial.empty() ? nullptr : devices_.getDeviceByName(serial);
            if (device && device->getDeviceIsOn()) {
                if (auto* trelvan = dynamic_cast<CDeviceTrelvan2*>(device.get()))
                    trelvan->setMode(2);
                device->setDeviceIsOn(false);
                window_.setDeviceGridCell(kColOn, row, "off");
                window_.repaintDeviceGrid();
            } else if (device) {
                notAnswering = switchOn(row, serial, *device);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!notAnswering.empty())
        Screen().messageBox(notAnswering, GetText(kCaptionNoAnswer), MsgButtons::Ok, MsgIcon::Warning);
    comm_.SetCommState(THREAD_STATE_POLLING);
    if (failure)
        std::rethrow_exception(failure);
    followHighlight();
}

void CDeviceGridCommands::popupMnuRemoveDeviceClick() {
    std::exception_ptr failure;
    Screen().setHourglass(true);
    comm_.SetCommState(THREAD_STATE_IDLE);
    try {
        const std::string serial = serialOfRow(window_.deviceGridCurrentRow());
        if (!serial.empty()) {
            devices_.removeDevice(serial, true);
            window_.EnableSearchControls(true);
            comm_.FillDeviceGrid();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    Screen().setHourglass(false);
    try {
        StringGridDeviceConnectionsMouseUp(-1, -1);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    comm_.SetCommState(THREAD_STATE_POLLING);
    if (failure)
        std::rethrow_exception(failure);
}

void CDeviceGridCommands::popupMnuChangeModbusAddressClick() {
    if (hooks.ShowModbusAddressDialog)
        hooks.ShowModbusAddressDialog();
    followHighlight();
}

void CDeviceGridCommands::popupMnuAddToReferenceListClick() {
    SProjectManager::GetInstance()->AddToReferenceList(serialOfRow(window_.deviceGridCurrentRow()));
    followHighlight();
}

void CDeviceGridCommands::mnuTagNameChangeClick() {
    if (hooks.ShowTagNameDialog)
        hooks.ShowTagNameDialog();
    followHighlight();
}

void CDeviceGridCommands::setFilter(int mode) {
    if (hooks.SetFilterMode)
        hooks.SetFilterMode(mode);
}

// ---------------------------------------------------------------- drawing

TGridCellLook CDeviceGridCommands::CellLook(int column, int row) const {
    TGridCellLook look;
    const bool selected = row >= 1 && row == window_.deviceGridCurrentRow();
    const bool off = window_.deviceGridCell(kColOn, row) == "off";
    if (off) {
        look.background = selected ? EGridColour::LightCyan : EGridColour::Grid;
        look.text = column == kColOn ? EGridColour::Red : EGridColour::Grey;
    } else if (selected) {
        look.background = EGridColour::Highlight;
        look.text = EGridColour::HighlightText;
    }
    if (row < 1)
        return look;
    const std::string polled = window_.deviceGridCell(kColOn, comm_.PolledRow);
    if (column == kColOn) {
        const std::string serial = serialOfRow(row);
        for (const TDeviceListEntry& entry : devices_.getDeviceList()) {
            if (entry.device && entry.device->getAlarmActive() && !serial.empty() &&
                entry.device->getSerialNumber(false) == serial) {
                look.marks.push_back({EGridMark::Alarm, 2, 1, 0, 0});
                break;
            }
        }
        if (polled == "on-")
            look.marks.push_back({EGridMark::Polling, 10, -4, 0, 0});
    } else if (column == kColTag && polled.find("on") != std::string::npos) {
        // Drawn over the cell's height: a rectangle ending 20 pixels above the bottom of a 19-pixel row
        // would have no height at all.
        look.marks.push_back({EGridMark::Zoom, 0, 0, -20, 0});
    }
    return look;
}

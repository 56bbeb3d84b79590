/*
 * Holds the program-wide manager, created on first use, and passes most calls on to the main
 * window, doing nothing or returning -1 or false when there is none. It also runs several flows of
 * its own: adding a serial to the reference list and rolling back when the file is not written,
 * switching off the instruments on a gone line and telling it, checking and changing an
 * instrument's Modbus address while noting any doubt about where it answers, and opening the
 * manual. The address change sets state 8 while it writes and 3 once the write is over, success or
 * failure, and the dialogs also end in state 3.
 */
#include "shell/SProjectManager.h"

#include "comm/TComMonitor.h"
#include "comm/enumOrderID.h"
#include "foundation/TDocRefDeviceList.h"
#include "devices/AddressesInDoubt.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "shell/CMainMenuCommands.h"
#include "shell/CMainTabs.h"
#include "shell/LineLost.h"
#include "shell/StoppedAnswering.h"
#include "shell/UnconfirmedAddress.h"
#include "foundation/ScopeExit.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IShellDeviceList.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>

namespace {
// Stored with release and loaded with acquire in GetInstance, so the usual path takes no lock; the
// mutex serialises only creation, deletion and the lazy GUI state.
std::atomic<SProjectManager*> instance{nullptr};
std::mutex instanceMutex; // creation, deletion and the lazy program state
} // namespace

SProjectManager::SProjectManager() {
    if (IMainWindowServices* window = MainWindow())
        guiState_.store(new CGuiState(window->settingsStore()));
}

SProjectManager::~SProjectManager() {
    delete guiState_.load();
}

// Double-checked creation: a caller that lost the race finds the instance on the reload under the
// lock, so only one manager is made.
SProjectManager* SProjectManager::GetInstance() {
    if (SProjectManager* p = instance.load(std::memory_order_acquire))
        return p;
    std::lock_guard lock(instanceMutex);
    if (SProjectManager* p = instance.load())
        return p;
    auto* created = new SProjectManager();
    instance.store(created, std::memory_order_release);
    return created;
}

void SProjectManager::DeleteInstance() {
    std::lock_guard lock(instanceMutex);
    delete instance.exchange(nullptr);
}

CGuiState* SProjectManager::GetGuiState() {
    if (CGuiState* state = guiState_.load(std::memory_order_acquire))
        return state;
    std::lock_guard lock(instanceMutex);
    if (CGuiState* state = guiState_.load())
        return state;
    IMainWindowServices* window = MainWindow();
    // Without a main window there is no settings store to build the state from, so the call throws
    // instead of caching a null.
    if (!window)
        throw CExceptions("SProjectManager::GetGuiState failed (no main window)", ClassNameOf(*this),
                          EXC_WHERE, 0);
    auto* state = new CGuiState(window->settingsStore());
    guiState_.store(state, std::memory_order_release);
    return state;
}

void SProjectManager::SetStatusText(int panel, const std::string& text) {
    if (IMainWindowServices* window = MainWindow())
        window->SetStatusText(panel, text);
}

int SProjectManager::SetCommState(int state) {
    if (IMainWindowServices* window = MainWindow())
        window->SetCommState(state);
    return 0;
}

int SProjectManager::GetCommState() {
    IMainWindowServices* window = MainWindow();
    // -1 marks that there is no main window; TellWritesCut skips restoring on a negative state.
    return window ? window->GetCommState() : -1;
}

void SProjectManager::SetTabsVisible(bool visible, int caller) {
    if (IMainWindowServices* window = MainWindow())
        for (TabSheet sheet : CMainTabs::TabsOfRecording(caller))
            window->SetTabSheetVisible(sheet, visible);
}

void SProjectManager::RemoveDevice(const std::string& serial) {
    if (IMainWindowServices* window = MainWindow())
        window->RemoveDevice(serial);
}

bool SProjectManager::IsSelectedDeviceOff() {
    IMainWindowServices* window = MainWindow();
    // Only the exact text "off" in column 0 of the grid's current row counts.
    return window && window->deviceGridCell(0, window->deviceGridCurrentRow()) == "off";
}

void SProjectManager::ShowReferenceDeviceList() {
    try {
        if (IMainWindowServices* window = MainWindow())
            window->ShowReferenceDeviceListWindow();
    } catch (...) {
        // The list window's failures end with its window.
    }
}

void SProjectManager::AddToReferenceList(const std::string& serial) {
    if (serial.empty())
        return;
    IMainWindowServices* window = MainWindow();
    TDocRefDeviceList* list = window ? window->referenceDeviceList() : nullptr;
    if (list && list->FindDevice(serial)) {
        Screen().messageBox(GetText(120), GetText(121), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    try {
        if (!list)
            throw CExceptions("SProjectManager::AddToReferenceList failed (no reference list)",
                              ClassNameOf(*this), EXC_WHERE, 0);
        list->AddDevice(serial);
        // A list still marked modified after AddDevice is taken as unwritten: the last entry, the
        // one just added, is popped and the flag cleared before the failure box.
        if (list->IsModified()) {
            // The file was not written: the device is not on the list the next start reads either.
            list->GetDevices().pop_back();
            list->SetModified(false);
            throw CExceptions("SProjectManager::AddToReferenceList failed (list not written)",
                              ClassNameOf(*this), EXC_WHERE, 0);
        }
        Screen().messageBox(GetText(771), GetText(164), MsgButtons::Ok, MsgIcon::None);
    } catch (...) {
        // Any failure, including a missing list, ends in this one box, and the exception is not
        // passed on.
        Screen().messageBox(GetText(772), GetText(91), MsgButtons::Ok, MsgIcon::None);
    }
}

bool SProjectManager::TellLineGone(const std::string& path, const std::string& portFailure) {
    // Off the user-interface thread nothing is switched off or shown, and the result is false.
    if (!Screen().isUiThread())
        return false;
    const TStoppedAnswering gone = SwitchOffGoneLine(
        path, portFailure, CDeviceContainer::getInstance()->getListedDevices(), MainWindow());
    // False when no listed instrument was switched off; true without a box when instruments were
    // switched off but the box text is empty.
    if (gone.off.empty())
        return false;
    if (gone.box.empty())
        return true;
    // The box's own event loop must not run polling ticks on the gone line meanwhile.
    IMainWindowServices* window = MainWindow();
    const bool timerWasOn = window && window->isCommTimerEnabled();
    if (window)
        window->setCommTimerEnabled(false);
    Screen().messageBox(gone.box, GetText(kCaptionNoAnswer), MsgButtons::Ok, MsgIcon::Warning);
    if (window && timerWasOn)
        window->setCommTimerEnabled(true);
    return true;
}

void SProjectManager::ToggleSerialMonitor() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    // The new visibility is the opposite of the menu's check mark. It is applied to each monitor
    // that is not null, then written back to the check mark, so the two stay in step.
    const bool show = !window->isSerialMonitorChecked();
    if (IShellDeviceList* devices = ShellDeviceList())
        for (TComMonitor* monitor : devices->serialMonitors())
            if (monitor)
                monitor->SetVisible(show);
    window->setSerialMonitorChecked(show);
}

namespace {

constexpr int kTextAddressRange = 107;
constexpr int kTextAddressTaken = 729;
} // namespace

std::string TAddressRefusal::message() const {
    return GetText(text) + suffix();
}

std::optional<TAddressRefusal> SProjectManager::ModbusAddressRefusal(const CDeviceNew* device,
                                                                     std::int64_t address) {
    // The range is checked first, so an out-of-range address is refused even if the device has it
    // now; after that the device's own current address is always accepted.
    if (!ModbusAddressInRange(address))
        return TAddressRefusal{kTextAddressRange, {}};
    if (device && address == device->getModbusAddress())
        return std::nullopt;
    // Two instruments at one address on a line garble every reply to it: the address of every listed
    // instrument, on or off, and both addresses of every instrument whose address is in doubt, listed
    // or not (after a restart that did not find it, its note is all that is left of it).
    const std::string own = device ? ListedSerial(device) : std::string();
    for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList())
        if (entry.address > 0 && entry.address == address && entry.device.get() != device)
            return TAddressRefusal{kTextAddressTaken, entry.name};
    const std::string inDoubt = InstrumentInDoubtAt(static_cast<int>(address), own);
    if (!inDoubt.empty())
        return TAddressRefusal{kTextAddressOfInstrumentInDoubt, inDoubt};
    return std::nullopt;
}

void SProjectManager::ChangeModbusAddressBy(const std::function<std::string()>& readAddress,
                                            const std::function<bool(int)>& changeAddress, int address) {
    if (!ModbusAddressInRange(address))
        throw CExceptions(GetText(kTextAddressRange), ClassNameOf(*this), EXC_WHERE, 0);
    const std::string current = readAddress();
    // When the instrument already reports the address, nothing is written and state 3 is set at
    // once: a current "12" with address 12 returns here.
    if (current == std::to_string(address)) {
        SetCommState(3);
        return;
    }
    SetCommState(8);
    bool confirmed = false;
    // Any failure of the write sets state 3 before it is rethrown, and a CExceptions gains a line
    // naming this step.
    try {
        confirmed = changeAddress(address);
    } catch (CExceptions& e) {
        SetCommState(3);
        e.AddException("SProjectManager::ChangeModbusAddress failed", ClassNameOf(*this), EXC_WHERE, 0);
        throw;
    } catch (...) {
        SetCommState(3);
        throw;
    }
    // A plain false with no exception is a refusal and becomes an exception of its own, after
    // state 3.
    if (!confirmed) {
        SetCommState(3);
        throw CExceptions("SProjectManager::ChangeModbusAddress: the instrument did not take address " +
                              std::to_string(address),
                          ClassNameOf(*this), EXC_WHERE, 0);
    }
    if (IMainWindowServices* window = MainWindow())
        window->setDeviceGridCell(1, window->deviceGridCurrentRow(), std::to_string(address));
    SetCommState(3);
}

void SProjectManager::ChangeModbusAddress(CDeviceNew* device, int address) {
    // The refusal is checked before any request. The serial comes from the list, so it is known
    // even when the line is gone.
    if (const std::optional<TAddressRefusal> refusal = ModbusAddressRefusal(device, address))
        throw CExceptions(refusal->message(), ClassNameOf(*this), EXC_WHERE, 0);
    const std::string serial = ListedSerial(device);
    device->openWriteNotes();
    const ScopeExit closeNotes([device] { device->closeWriteNotes(); });
    try {
        ChangeModbusAddressBy([device] { return device->getValueAsString(ModbusAddress, true); },
                              [device](int a) {
                                  // An unconfirmed write that LastWriteCutByLostLine blames on the
                                  // line is thrown as a line fault; otherwise false reaches
                                  // ChangeModbusAddressBy as the instrument's refusal.
                                  if (device->changeModbusAddress(a))
                                      return true;
                                  // Unconfirmed: refused by the instrument, or cut by a lost line.
                                  if (LastWriteCutByLostLine(device))
                                      throw UnconfirmedWrite(device, "address " + std::to_string(a) + " not confirmed",
                                                             "SProjectManager", EXC_WHERE);
                                  return false;
                              },
                              address);
    } catch (...) {
        // Sent without a valid reply: the instrument may answer at either address from now on.
        const std::vector<TWriteNote> notes = device->writeNotes();
        // Only an address write noted as Unconfirmed records the doubt. A refusal or a failed read
        // records none, and every failure is rethrown.
        if (std::any_of(notes.begin(), notes.end(), [](const TWriteNote& note) {
                return note.orderId == ModbusAddress && note.outcome == TWriteOutcome::Unconfirmed;
            }))
            NoteAddressUnconfirmed(*device, serial, address);
        throw;
    }
    // Confirmed: the instrument answers at the address, whatever was in doubt before.
    EndAddressDoubt(serial, address);
}

namespace {

// The state goes to 3 whether the dialog returns or throws; an empty hook shows nothing but still
// sets state 3.
void showThenPoll(SProjectManager& manager, const std::function<void()>& dialog) {
    try {
        if (dialog)
            dialog();
    } catch (...) {
        manager.SetCommState(3);
        throw;
    }
    manager.SetCommState(3);
}

} // namespace

void SProjectManager::ShowModbusAddressDialog() {
    showThenPoll(*this, ModbusAddressDialogHook);
}

void SProjectManager::ShowTagNameDialog() {
    showThenPoll(*this, TagNameDialogHook);
}

std::string SProjectManager::ManualPath() {
    std::string code = "DE";
    if (IMainWindowServices* window = MainWindow())
        code = window->settingsStore().readString("Installed", "Language", "DE");
    const char* name = code == "EN" ? "Manual get Tarvo 5.pdf" : "Bedienungsanleitung get Tarvo 5.pdf";
    return (platform::executableFolder() / name).string();
}

void SProjectManager::OpenManual() {
    const std::string path = ManualPath();
    std::error_code ec;
    // A missing file, or a filesystem error caught in ec, is reported as ENOENT without trying to
    // open it; any nonzero result from openDocument gets the same cannot-open box with its code.
    const int error = std::filesystem::is_regular_file(path, ec) ? Screen().openDocument(path) : ENOENT;
    if (error != 0)
        Screen().messageBox(CMainMenuCommands::CannotOpenText(error, path, false), GetText(596),
                            MsgButtons::Ok, MsgIcon::Error);
}

#include "params/CParamLutDatenLogic.h"

#include "Justierung/LUT.h"
#include "Justierung/ProductionDataPath.h"
#include "comm/CInterface.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TLutWalk.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/ScopeExit.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/TextHelpers.h"
#include "params/GridTable.h"
#include "params/PageScopes.h"
#include "platform/IniFile.h"
#include "platform/ProfileFile.h"
#include "shell/CatchPattern.h"
#include "shell/LineLost.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int kTextFileDialog = 879;
constexpr int kTextRenameQuestion = 905;
constexpr int kTextRenameCaption = 906;
constexpr int kTextEmptyTable = 958;
constexpr int kTextTransferQuestion = 960;
constexpr int kTextTransferCaption = 961;
constexpr int kTextActivated = 962;
constexpr int kTextActivateCaption = 963;
constexpr int kTextActiveNotDeleted = 964;
constexpr int kTextDeleteQuestion = 965;
constexpr int kTextDeleteCaption = 969;
constexpr int kTextError = 91;
constexpr int kTextNotConfirmed = 1340;
// Our own: a name longer than the instrument keeps; a section that is no numbered table section.
constexpr int kTextNameTooLong = 1471;
constexpr int kTextNotATableSection = 1472;
constexpr int kTextEmptyRefused = 1705; // "%d": the entry's number
constexpr int kTextEntryUnreadable = 1757; // "%d": an entry whose slot could not be read again
constexpr int kTextEntryIncomplete = 2140; // "%d": an entry whose slot may hold a half-written table
// What a lost line left of a copy, a delete or a rename; each "%s", "%d": the instrument, the entry.
constexpr int kTextCopyNothingWritten = 1882;
constexpr int kTextCopyOnlyAccessWritten = 2230;
constexpr int kTextCopyTablePartly = 1883;
constexpr int kTextCopyTableWritten = 1884;
constexpr int kTextCopyAllWritten = 1885;
constexpr int kTextDeleteNothingWritten = 1886;
constexpr int kTextDeleteUnconfirmed = 1887;
constexpr int kTextDeleteWritten = 1888;
constexpr int kTextRenameNothingWritten = 1889;
constexpr int kTextRenameUnconfirmed = 1890;
constexpr int kTextRenameWritten = 1891;
constexpr int kTextActivateUnconfirmed = 1893;
constexpr int kTextActivateWritten = 1894;
// What a lost line left of a transfer: "%s", "%d": the instrument, the entry.
constexpr int kTextTransferNothingWritten = 1895;
constexpr int kTextTransferTablePartly = 1699;
constexpr int kTextTransferNotSelected = 1896;
constexpr int kTextTransferSelected = 1897;
constexpr int kTextLineCutCaption = 103;
constexpr int kBalloonMs = 5000;

constexpr const char* kSettingsSection = "Produktion";
constexpr const char* kSettingsKey = "DeviceDatPath";
constexpr const char* kLookup = "LOOKUP";

// The instrument's answer to a write: false is a failure like a refused request, so nothing further
// goes to an instrument in an unknown state; its write note tells a lost line from a refusal.
void confirmed(const CDeviceNew& device, bool written, int orderId) {
    if (!written)
        throw UnconfirmedWrite(&device, GetText(kTextNotConfirmed) + std::to_string(orderId),
                               "CParamLutDatenLogic", EXC_WHERE);
}

std::string beforeColon(const std::string& text) {
    return text.substr(0, text.find(':'));
}

// A failure that says the line is lost (LineWasLost): no reply, a short or garbled one, a request
// that could not be sent, or the port's integer for an instrument that stopped answering.
bool isLineLoss(const std::exception_ptr& failure) {
    return LineWasLost(failure);
}

// After a put-back the instrument did not confirm: whether its line is what failed. The put-back is
// the action's last exchange, a read of the selection and the write of the access: its write's note,
// or for the read before it, the port's verdict on that read.
bool putBackMetALostLine(const CDeviceNew& device) {
    const CInterface* port = device.getInterface();
    return LastWriteCutByLostLine(&device) ||
           (port && (port->isLineGone() || port->getLastReplyVerdict() == TReplyVerdict::Silent ||
                     port->getLastReplyVerdict() == TReplyVerdict::Short ||
                     port->getLastReplyVerdict() == TReplyVerdict::FailedCheck));
}

std::string serialOf(CDeviceNew& device) {
    try {
        return device.getSerialNumber(false);
    } catch (...) {
        return {};
    }
}

// Whether a write besides the unlock went out, confirmed or not: the instrument may hold it.
bool wroteBesidesUnlock(const std::vector<TWriteNote>& notes) {
    return std::any_of(notes.begin(), notes.end(), [](const TWriteNote& note) {
        return note.orderId != Password &&
               (note.outcome == TWriteOutcome::Confirmed || note.outcome == TWriteOutcome::Unconfirmed);
    });
}

} // namespace

CParamLutDatenLogic::CParamLutDatenLogic(IParamPageView& view) : CParamBaseOptionLogic(view) {}

void CParamLutDatenLogic::Progress::StepIt() {
    page_.step();
}

void CParamLutDatenLogic::step() {
    ++ProgressPos;
    view_.ModelChanged();
}

std::optional<std::filesystem::path> CParamLutDatenLogic::DataFilePath(const std::filesystem::path& folder,
                                                                       int deviceType,
                                                                       const std::string& serial) {
    // The serial number comes from the instrument: only digits may become part of a path.
    if (deviceType < 4 || deviceType > 6 || !justierung::IsSerialNumberDigits(serial))
        return std::nullopt;
    // The page's own file name in the folders the lookup editor's export uses too.
    return justierung::FindProductionFile(folder, deviceType, serial,
                                          serial + "s0" + std::to_string(deviceType) + ".dat");
}

std::vector<CParamLutDatenLogic::DataTable>
CParamLutDatenLogic::LookupTables(const platform::ProfileFile& file) {
    std::vector<DataTable> tables;
    for (const std::string& section : file.sections()) {
        if (section.find(kLookup) == std::string::npos)
            continue;
        tables.push_back({section, section + "   " + file.readString(section, "Gas", "") + "   " +
                                       file.readString(section, "FlowRange", "") + "   " +
                                       file.readString(section, "FlowUnit", "")});
    }
    return tables;
}

std::optional<int> CParamLutDatenLogic::SectionNumber(const std::string& section) {
    const std::string prefix = kLookup;
    if (section.size() < prefix.size() + 2 || section.size() > prefix.size() + 4 ||
        section.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string digits = section.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int number = std::stoi(digits);
    LUT named;
    named.setNumber(number);
    if (named.sectionName() != section)
        return std::nullopt;
    return number;
}

CParamLutDatenLogic::Entry CParamLutDatenLogic::textEntry(std::string text, bool checked) {
    Entry entry;
    entry.text = std::move(text);
    entry.checked = checked;
    return entry;
}

CParamLutDatenLogic::Entry CParamLutDatenLogic::usedEntry(CDeviceNew& device, int position) const {
    Entry entry;
    entry.gas = device.getValueAsString(kGasShortId, true);
    const std::string range = device.getValueAsString(kFlowRangeId, true);
    entry.unit = device.getValueAsString(kFlowUnitId, true);
    entry.range = TextToDoubleSilent(range);
    entry.text = std::to_string(position) + ": " + entry.gas + ", " + range + entry.unit;
    return entry;
}

void CParamLutDatenLogic::usedEntryInto(CDeviceNew& device, int position) {
    Entry& entry = clbLookupActivateDeviceLUT[static_cast<std::size_t>(position)];
    const bool checked = entry.checked;
    entry = usedEntry(device, position);
    entry.checked = checked;
}

std::string CParamLutDatenLogic::emptyTableText(int position) const {
    return std::to_string(position) + ": " + GetText(kTextEmptyTable);
}

bool CParamLutDatenLogic::isIncompleteEntry(int position) const {
    const std::shared_ptr<CDeviceNew> device = Device();
    return device && position >= 0 && device->tableMayBeIncomplete(position + 1);
}

std::string CParamLutDatenLogic::incompleteText(int position) const {
    return FormatIntegers(GetText(kTextEntryIncomplete), {static_cast<long long>(position)});
}

void CParamLutDatenLogic::refuseIncompleteTable(int position) {
    Screen().showBalloonHint("clbLookupActivateDeviceLUT", BalloonIcon::Warning, GetText(kTextError),
                             incompleteText(position), kBalloonMs);
}

void CParamLutDatenLogic::checkOnly(int position) {
    for (std::size_t i = 0; i < clbLookupActivateDeviceLUT.size(); ++i)
        clbLookupActivateDeviceLUT[i].checked = static_cast<int>(i) == position;
}

void CParamLutDatenLogic::ShowPage() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    // A page shown afresh has no transfer under way: no bar left over from an earlier visit.
    ProgressPos = 0;
    {
        CPageHourglass hourglass;
        CPollingPause polling;
        lstCalibDat.clear();
        lstItemIndex = -1;
        clbLookupActivateDeviceLUT.clear();
        clbItemIndex = -1;
        selectionUnknown_ = false;
        if (device) {
            deviceType_ = device->getType();
            const std::string serial = device->getSerialNumber(false);
            dataFolder_.clear();
            if (IMainWindowServices* window = MainWindow())
                dataFolder_ = window->settingsStore().readString(kSettingsSection, kSettingsKey, "");
            if (dataFolder_.empty())
                dataFolder_ = kDefaultFolder;
            if (deviceType_ >= 4 && deviceType_ <= 6) {
                const auto path = DataFilePath(dataFolder_, deviceType_, serial);
                dataFile_ = path ? path->string() : std::string();
            }
            JvInitialDir = dataFolder_;
            JvFilenameEdit1 = dataFile_;
            // The default folder is a drive of another system: like a missing file, it lists nothing.
            if (!dataFile_.empty() && dataFolder_ != kDefaultFolder)
                lstCalibDat = LookupTables(platform::ProfileFile::read(dataFile_));
            lstItemIndex = static_cast<int>(lstCalibDat.size()) - 1;

            const int selected = device->getValueAsInt(kLutSelectId, true);
            const int active = selected != 0 ? selected : device->getValueAsInt(kLutAccessId, true);
            {
                // The list walks every table; the walk's end puts the access back on the selected one.
                TLutWalk walk(*device);
                const int limit = std::min(device->getValueAsInt(kLutCountId, true) + 1, kMostEntries + 1);
                for (int k = 1; k < limit; ++k) {
                    // A slot a cut write may have left half-written still carries its old header:
                    // read, it would look whole.
                    if (device->tableMayBeIncomplete(k)) {
                        clbLookupActivateDeviceLUT.push_back(textEntry(incompleteText(k - 1)));
                        continue;
                    }
                    confirmed(*device, device->setValueAsFloat(kLutAccessId, k, true), kLutAccessId);
                    const bool empty = device->getValueAsInt(kLookupIdentId, true) <= 0;
                    clbLookupActivateDeviceLUT.push_back(empty ? textEntry(emptyTableText(k - 1))
                                                               : usedEntry(*device, k - 1));
                }
            }
            // With no table selected the put-back leaves nothing to measure with: the access goes
            // back to the table it was on.
            if (selected == 0)
                confirmed(*device, device->setValueAsFloat(kLutAccessId, active, true), kLutAccessId);
            if (active - 1 >= 0 && active - 1 < static_cast<int>(clbLookupActivateDeviceLUT.size())) {
                clbItemIndex = active - 1;
                clbLookupActivateDeviceLUT[static_cast<std::size_t>(clbItemIndex)].checked = true;
            }
        }
        ShowView();
        OnClick();
        view_.ModelChanged();
    }
}

void CParamLutDatenLogic::SelectEntry(int index) {
    clbItemIndex = index >= 0 && index < static_cast<int>(clbLookupActivateDeviceLUT.size()) ? index : -1;
    OnClick();
}

void CParamLutDatenLogic::OnClick() {
    if (clbItemIndex < 0) {
        btnCopieEnabled = btnLookupDeleteEnabled = btnLookupActivateEnabled = btnRenameEnabled = false;
        return;
    }
    const Entry& entry = clbLookupActivateDeviceLUT[static_cast<std::size_t>(clbItemIndex)];
    const bool deletable = !isEmptyEntry(clbItemIndex) && clbItemIndex != 0;
    // A slot that may hold a half-written table counts as empty, except that deleting clears it.
    const bool incomplete = isIncompleteEntry(clbItemIndex);
    const bool usable = deletable && !incomplete;
    btnCopieEnabled = entry.checked && !isEmptyEntry(clbItemIndex) && !incomplete;
    // While the list cannot tell which table the instrument measures with, any entry may be it.
    btnLookupDeleteEnabled = deletable && !entry.checked && !selectionUnknown_;
    btnLookupActivateEnabled = usable && !entry.checked;
    btnRenameEnabled = usable;
}

void CParamLutDatenLogic::lineCut(CDeviceNew& device, int text, int position) {
    lineCutText_ = FormatIntegers(GetText(text), {serialOf(device), static_cast<long long>(position)});
}

void CParamLutDatenLogic::putBack(TLutWalk& walk, CDeviceNew& device) {
    if (walk.end())
        return;
    lineLost_ = putBackMetALostLine(device);
    throw CExceptions(GetText(kTextNotConfirmed) + std::to_string(kLutAccessId), "CParamLutDatenLogic",
                      EXC_WHERE, 0);
}

template <class Work> void CParamLutDatenLogic::guarded(Work&& work, bool hourglass) {
    // Every button's device work passes here.
    if (RefusedWhileOff())
        return;
    std::exception_ptr failure;
    lineCutText_.clear();
    lineLost_ = false;
    {
        // Polling comes back only once the failure has been shown: a transfer cut by a line failure
        // is told first, and polling's own reports of the gone instrument follow it. The cursor comes
        // back before.
        CPollingPause polling;
        try {
            std::optional<CPageHourglass> busy;
            if (hourglass)
                busy.emplace();
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // The page behind the message is the page after the action: the entries as the action left
        // them (a slot it may have left half-written says so) and the buttons they offer.
        OnClick();
        view_.ModelChanged();
        // A lost line has had its own box (or none, for an instrument fallen silent): the user reads
        // in one message of the page what reached the instrument, not the failure's records.
        if (failure && !lineCutText_.empty() && (lineLost_ || isLineLoss(failure)))
            Screen().messageBox(lineCutText_, GetText(kTextLineCutCaption), MsgButtons::Ok, MsgIcon::Error);
        else if (failure)
            ShowCaughtException(failure, "CParamLutDatenLogic", EXC_WHERE);
        lineCutText_.clear();
    }
}

bool CParamLutDatenLogic::isEmptyEntry(int position) const {
    return position >= 0 && position < static_cast<int>(clbLookupActivateDeviceLUT.size()) &&
           clbLookupActivateDeviceLUT[static_cast<std::size_t>(position)].text.find(GetText(kTextEmptyTable)) !=
               std::string::npos;
}

void CParamLutDatenLogic::refuseEmptyTable(int position) {
    Screen().showBalloonHint("clbLookupActivateDeviceLUT", BalloonIcon::Warning, GetText(kTextError),
                             FormatIntegers(GetText(kTextEmptyRefused), {position}), kBalloonMs);
}

void CParamLutDatenLogic::OnClickCheck(int index) {
    if (index < 0 || index >= static_cast<int>(clbLookupActivateDeviceLUT.size()))
        return;
    clbItemIndex = index;
    // An empty (deleted) table would leave the instrument measuring with nothing: its box neither
    // activates it nor stays ticked. Entry 0 keeps the box's behaviour, as its button rule does.
    if (index != 0 && isEmptyEntry(index)) {
        refuseEmptyTable(index);
        OnClick();
        view_.ModelChanged();
        return;
    }
    if (isIncompleteEntry(index)) {
        refuseIncompleteTable(index);
        OnClick();
        view_.ModelChanged();
        return;
    }
    checkOnly(index);
    btnLookupActivateClick();
}

void CParamLutDatenLogic::activate(CDeviceNew& device, int position) {
    bool selected = false;
    try {
        // Ends with the access on the newly selected table (LutAccess := LutSelect), so that the
        // grid and everything read afterwards show the table the instrument now measures with.
        TLutWalk walk(device);
        lineCut(device, kTextActivateUnconfirmed, position);
        confirmed(device, device.setValueAsFloat(kLutSelectId, position + 1, true), kLutSelectId);
        selected = true;
        // The grid names the table the instrument now measures with, as the list read it: a line
        // that fails from here on leaves the grid's refresh nothing to read.
        if (position < static_cast<int>(clbLookupActivateDeviceLUT.size())) {
            const Entry& entry = clbLookupActivateDeviceLUT[static_cast<std::size_t>(position)];
            if (!entry.gas.empty() || !entry.unit.empty())
                params::ShowTableInGrid(device, entry.gas, entry.range, entry.unit);
        }
        lineCut(device, kTextActivateWritten, position);
        checkOnly(position);
        putBack(walk, device);
    } catch (...) {
        // The selection may have reached the instrument without its reply: the check mark shows what
        // the instrument holds, or none while that is not known. A confirmed one is shown already.
        if (!selected)
            rereadSelection(device);
        throw;
    }
    selectionUnknown_ = false;
    RefreshDeviceGrid();
}

void CParamLutDatenLogic::rereadSelection(CDeviceNew& device) {
    try {
        checkOnly(device.getValueAsInt(kLutSelectId, true) - 1);
        selectionUnknown_ = false;
    } catch (...) {
        checkOnly(-1);
        selectionUnknown_ = true;
    }
}

void CParamLutDatenLogic::rereadAfterCut(CDeviceNew& device, int position) {
    // A walk of its own: the cut one has ended, perhaps with the access astray.
    TLutWalk walk(device);
    rereadEntry(device, position);
}

void CParamLutDatenLogic::btnLookupActivateClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    const int position = clbItemIndex;
    if (!device || position < 0)
        return;
    if (isIncompleteEntry(position)) {
        refuseIncompleteTable(position);
        return;
    }
    bool done = false;
    guarded([&] {
        activate(*device, position);
        done = true;
    });
    if (done)
        Screen().messageBox(FormatIntegers(GetText(kTextActivated), {position}),
                            GetText(kTextActivateCaption), MsgButtons::Ok, MsgIcon::Information);
}

void CParamLutDatenLogic::btnLookupDeleteClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    const int position = clbItemIndex;
    if (!device || position < 0)
        return;
    Entry& entry = clbLookupActivateDeviceLUT[static_cast<std::size_t>(position)];
    // With the selection unknown, the entry may be the table the instrument measures with.
    if (entry.checked || selectionUnknown_) {
        Screen().messageBox(GetText(kTextActiveNotDeleted), GetText(kTextDeleteCaption), MsgButtons::Ok,
                            MsgIcon::Warning);
        return;
    }
    guarded([&] {
        const std::string name = beforeColon(entry.text);
        if (Screen().messageBox(FormatIntegers(GetText(kTextDeleteQuestion), {name}),
                                GetText(kTextDeleteCaption), MsgButtons::YesNo, MsgIcon::Question,
                                MsgResult::No) == MsgResult::Yes) {
            bool unconfirmed = false;
            try {
                // In every case the access ends on the selected table: the walk puts it back.
                TLutWalk walk(*device);
                lineCut(*device, kTextDeleteNothingWritten, position);
                confirmed(*device, device->setValueAsFloat(kLutAccessId, position + 1, true), kLutAccessId);
                lineCut(*device, kTextDeleteUnconfirmed, position);
                unconfirmed = true;
                confirmed(*device, device->setValueAsFloat(kLookupIdentId, 0.0, true), kLookupIdentId);
                unconfirmed = false;
                entry = textEntry(emptyTableText(position), entry.checked);
                lineCut(*device, kTextDeleteWritten, position);
                putBack(walk, *device);
            } catch (...) {
                // The ident may have been cleared without its reply: the entry shows what the slot holds.
                if (unconfirmed)
                    rereadAfterCut(*device, position);
                throw;
            }
        }
    });
}

void CParamLutDatenLogic::btnRenameClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    const int position = clbItemIndex;
    if (!device || position < 0)
        return;
    if (isIncompleteEntry(position)) {
        refuseIncompleteTable(position);
        return;
    }
    Entry& entry = clbLookupActivateDeviceLUT[static_cast<std::size_t>(position)];
    guarded([&] {
        bool unconfirmed = false;
        try {
            TLutWalk walk(*device);
            lineCut(*device, kTextRenameNothingWritten, position);
            confirmed(*device, device->setValueAsFloat(kLutAccessId, position + 1, true), kLutAccessId);
            const std::string name = device->getValueAsString(kGasShortId, true);
            const std::optional<std::string> entered = Screen().inputQuery(
                GetText(kTextRenameCaption),
                FormatIntegers(GetText(kTextRenameQuestion), {beforeColon(entry.text)}), name);
            if (entered) {
                // The instrument would cut a longer name while the list showed it whole.
                if (CharacterCount(*entered) > kMostNameCharacters) {
                    Screen().messageBox(GetText(kTextNameTooLong), GetText(kTextError), MsgButtons::Ok,
                                        MsgIcon::Warning);
                } else {
                    // Read before the name goes out: once the instrument confirmed it, the entry
                    // shows what the slot holds, also when the line is lost right after.
                    const std::string rangeAndUnit = device->getValueAsString(kFlowRangeId, true) +
                                                     device->getValueAsString(kFlowUnitId, true);
                    lineCut(*device, kTextRenameUnconfirmed, position);
                    unconfirmed = true;
                    confirmed(*device, device->setValue(kGasShortId, *entered, true), kGasShortId);
                    unconfirmed = false;
                    entry.text = std::to_string(position) + ": " + *entered + ", " + rangeAndUnit;
                    entry.gas = *entered;
                    lineCut(*device, kTextRenameWritten, position);
                }
            }
            putBack(walk, *device);
        } catch (...) {
            // The name may have reached the instrument without its reply: the entry shows what the
            // slot holds.
            if (unconfirmed)
                rereadAfterCut(*device, position);
            throw;
        }
        RefreshDeviceGrid();
    });
}

void CParamLutDatenLogic::upload(CDeviceNew& device, int target) {
    const DataTable& table = lstCalibDat[static_cast<std::size_t>(lstItemIndex)];
    // The table read is the one the question names: its number comes from the section's name.
    const std::optional<int> number = SectionNumber(table.section);
    if (!number) {
        Screen().messageBox(GetText(kTextNotATableSection) + table.section, GetText(kTextError),
                            MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (Screen().messageBox(FormatIntegers(GetText(kTextTransferQuestion), {table.text, target}),
                            GetText(kTextTransferCaption), MsgButtons::YesNo, MsgIcon::Question,
                            MsgResult::No) != MsgResult::Yes)
        return;
    LUT lut;
    bool selecting = false;
    TLutWalk walk(device);
    try {
        step();
        lut.setNumber(*number);
        lut.readFromIni(dataFile_, deviceType_);
        // Until a block went out, only the unlock reached the instrument: the slot is as it was.
        lineCut(device, kTextTransferNothingWritten, target);
        try {
            lut.setLUT(device, target + 1, 0, &progress_);
        } catch (...) {
            if (lut.sendStarted())
                lineCut(device, kTextTransferTablePartly, target);
            throw;
        }
        lineCut(device, kTextTransferNotSelected, target);
        selecting = true;
        confirmed(device, device.setValueAsFloat(kLutSelectId, target + 1, true), kLutSelectId);
        selecting = false;
        lineCut(device, kTextTransferSelected, target);
        // The instrument measures with the slot now, whatever reading it back meets.
        checkOnly(target);
        selectionUnknown_ = false;
        device.clearLutDependentValues();
        RefreshDeviceGrid();
        usedEntryInto(device, target);
        // The transfer is done once the access is back on the selected table.
        putBack(walk, device);
        step();
    } catch (...) {
        // The bar shows a transfer under way, and none is; the entry shows what the slot holds now,
        // which after a block went out is no longer what the list read before.
        ProgressPos = 0;
        if (lut.sendStarted())
            rereadAfterCut(device, target);
        // The selection may have reached the instrument without its reply: the check mark shows
        // what the instrument holds, or none while that is not known.
        if (selecting)
            rereadSelection(device);
        view_.ModelChanged();
        throw;
    }
}

void CParamLutDatenLogic::rereadEntry(CDeviceNew& device, int position) {
    Entry& entry = clbLookupActivateDeviceLUT[static_cast<std::size_t>(position)];
    const bool checked = entry.checked;
    try {
        confirmed(device, device.setValueAsFloat(kLutAccessId, position + 1, true), kLutAccessId);
        entry = device.getValueAsInt(kLookupIdentId, true) <= 0 ? textEntry(emptyTableText(position))
                                                                 : usedEntry(device, position);
    } catch (...) {
        // The failure being told is the transfer's; this entry only must not claim the old table.
        entry = textEntry(FormatIntegers(GetText(kTextEntryUnreadable), {position}));
    }
    // Read whole or not, a slot a cut write went into does not vouch for its table.
    if (isIncompleteEntry(position))
        entry = textEntry(incompleteText(position));
    entry.checked = checked;
}

void CParamLutDatenLogic::btnUploadClick() {
    ProgressMax = 6;
    ProgressPos = 0;
    const std::shared_ptr<CDeviceNew> device = Device();
    const int target = clbItemIndex;
    if (!device || target < 0 || lstItemIndex < 0 || lstItemIndex >= static_cast<int>(lstCalibDat.size()) ||
        dataFile_.empty())
        return;
    guarded(
        [&] {
            btnUploadEnabled = false;
            view_.ModelChanged();
            // Also after a failure: the next transfer must stay possible.
            const ScopeExit uploadUsable([this] { btnUploadEnabled = true; });
            upload(*device, target);
        },
        true);
}

void CParamLutDatenLogic::copy(CDeviceNew& device, int source, int slot) {
    step();
    lineCut(device, kTextCopyNothingWritten, slot);
    // Reading the source moves the table and PID set accesses: a cut before the table went out has
    // written nothing else but the unlock, yet those may stay where the reading left them.
    device.openWriteNotes();
    const ScopeExit closeNotes([&device] { device.closeWriteNotes(); });
    const bool listed = slot < static_cast<int>(clbLookupActivateDeviceLUT.size());
    std::string ident;
    LUT lut;
    bool selecting = false;
    try {
        try {
            // As text: an ident uses all 32 bits, which an integer read could turn negative.
            ident = device.getValueAsString(kLookupIdentId, true);
            lut.loadFromDevice(device, source + 1);
            lut.writeAdjustmentReport(kReportBefore);
            step();
            lut.setLUT(device, slot + 1, 1, &progress_);
        } catch (...) {
            if (lut.sendStarted())
                lineCut(device, kTextCopyTablePartly, slot);
            else if (wroteBesidesUnlock(device.writeNotes()))
                lineCut(device, kTextCopyOnlyAccessWritten, slot);
            throw;
        }
        lineCut(device, kTextCopyTableWritten, slot);
        step();
        const LUT::TPidRecord pid = lut.getPidSets();
        device.writePidSets(pid.flow, pid.pressure);
        selecting = true;
        confirmed(device, device.setValueAsFloat(kLutSelectId, slot + 1, true), kLutSelectId);
        selecting = false;
        // The instrument measures with the slot now, whatever reading it back meets.
        if (listed) {
            checkOnly(slot);
            clbItemIndex = slot;
        }
        selectionUnknown_ = false;
        confirmed(device, device.setValue(kLookupIdentId, ident, true), kLookupIdentId);
        lineCut(device, kTextCopyAllWritten, slot);
        LUT after;
        after.loadFromDevice(device, slot + 1);
        after.writeAdjustmentReport(kReportAfter);
        if (listed)
            usedEntryInto(device, slot);
    } catch (...) {
        // Once the table began to go out the slot no longer holds what the list read: its entry shows
        // what it holds now (a table not confirmed whole says so). The selection may have reached the
        // instrument without its reply: the check mark shows what the instrument holds, or none while
        // that is not known.
        if (lut.sendStarted() && listed)
            rereadEntry(device, slot);
        if (selecting)
            rereadSelection(device);
        throw;
    }
    step();
}

void CParamLutDatenLogic::btnCopieClick() {
    ProgressMax = 8;
    ProgressPos = 0;
    const std::shared_ptr<CDeviceNew> device = Device();
    const int source = clbItemIndex;
    if (!device || source < 0 || !AskCopySlot)
        return;
    // The dialog that chooses the slot reads the instrument's tables as it opens.
    if (RefusedWhileOff())
        return;
    if (isEmptyEntry(source)) {
        refuseEmptyTable(source);
        return;
    }
    if (isIncompleteEntry(source)) {
        refuseIncompleteTable(source);
        return;
    }
    const std::optional<int> slot = AskCopySlot();
    if (!slot || *slot < 0)
        return;
    guarded(
        [&] {
            // Also after a failure: a transfer that failed before is possible again.
            const ScopeExit uploadUsable([this] { btnUploadEnabled = true; });
            try {
                TLutWalk walk(*device);
                copy(*device, source, *slot);
            } catch (...) {
                // No copy is under way any more: the bar does not stay part-way.
                ProgressPos = 0;
                throw;
            }
        },
        true);
}

bool CParamLutDatenLogic::UploadUsable() const {
    return btnUploadEnabled && clbItemIndex >= 0 && lstItemIndex >= 0 &&
           lstItemIndex < static_cast<int>(lstCalibDat.size());
}

void CParamLutDatenLogic::ChooseFile() {
    FileDialogOptions options;
    options.title = GetText(kTextFileDialog);
    options.initialDir = JvInitialDir;
    options.fileName = JvFilenameEdit1;
    options.filter = "Dat File (*.dat)|*.DAT";
    options.defaultExt = "dat";
    if (const std::optional<std::string> chosen = Screen().openFileDialog(options)) {
        JvFilenameEdit1 = *chosen;
        view_.ModelChanged();
    }
}

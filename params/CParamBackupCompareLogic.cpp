#include "params/CParamBackupCompareLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDumpDev.h"
#include "foundation/ApiErrors.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocumentObserver.h"
#include "foundation/TextConversions.h"
#include "params/CParamDumpSection.h"
#include "params/CaughtMessage.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"
#include "params/ParamDumpRows.h"
#include "params/TDocParamDumpFile.h"
#include "platform/Trace.h"
#include "shell/CLineOperation.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <variant>

namespace {

// Texts of our own.
constexpr int kTextNoTableCount = 1430; // the opened file gives no entries; then the file
constexpr int kTextReadFailures = 1431; // "%d" values failed to read
constexpr int kTextValueRefused = 1433; // "%s = %s": key and value
constexpr int kTextSaveFailed = 1434;   // "%s", "%s": the file and the system's reason
// A write-back the line cut off: "%s" the instrument; "%d" the entries it confirmed, or none; "%s" what
// went out without a valid reply (the words of every lost line's report); nothing else written.
constexpr int kTextWriteCut = 2146;
constexpr int kTextEntriesConfirmed = 2147;
constexpr int kTextNoEntryConfirmed = 2148;
constexpr int kTextSentNotConfirmed = 2001;
constexpr int kTextNothingElseOfTheSet = 2149;
constexpr int kTextSetFromAddress = 1704; // "%s" x3: the set's address twice, the instrument's address
constexpr int kTextReadCut = 1811;        // "%s": the instrument whose read was cut
constexpr int kTextWriteOtherSet = 1812;  // "%s", "%s": the set's instrument, the instrument written

// The set selected a table slot that may hold part of a table: "%s", "%d" the instrument and the slot
// (as the lookup-table page lists it), the selection confirmed or sent without a valid reply; then the
// way back, "%s" the write button, or without a whole table of that slot in the set the lookup-table
// page's transfer ("%s", "%s": its button and the page).
constexpr int kTextSlotLeftMeasured = 2351;
constexpr int kTextSlotLeftMaybeMeasured = 2355;
constexpr int kTextBackWriteSetAgain = 2356;
constexpr int kTextBackTransfer = 2354;
constexpr int kTextWriteButton = 301;
constexpr int kTextTransferButton = 884;
constexpr int kTextLutPage = 958;

constexpr int kDumpTypeDevice = 0;
constexpr int kDumpTypeFile = 1;
// A generation-3 instrument's writes use lookup-table slots 1 to 4 only.
constexpr int kGeneration3LastTable = 4;

// The lines naming the slot the set selected, when the instrument may hold part of a table there
// (a cut of this write or an earlier one left it so): by the last note of the selection's write,
// confirmed (it measures with the slot) or sent without a valid reply (it may); nothing when the
// selection did not go out. Then the way back: the set written again when that makes the slot's table
// whole, else the lookup-table page's transfer.
std::string selectedSlotLeft(const std::string& name, const std::vector<TDevParam>& entries,
                             const CDeviceNew& device, const std::vector<TWriteNote>& notes) {
    const auto note = std::find_if(notes.rbegin(), notes.rend(),
                                   [](const TWriteNote& n) { return n.orderId == LutSelect; });
    if (note == notes.rend() ||
        (note->outcome != TWriteOutcome::Confirmed && note->outcome != TWriteOutcome::Unconfirmed))
        return {};
    const auto selection = std::find_if(entries.begin(), entries.end(),
                                        [](const TDevParam& entry) { return entry.orderId == LutSelect; });
    if (selection == entries.end() || !IsInteger(selection->value))
        return {};
    const int slot = TextToInt(selection->value);
    if (slot <= 0 || !device.tableMayBeIncomplete(slot))
        return {};
    const long long shown = slot - 1;
    const int measured =
        note->outcome == TWriteOutcome::Confirmed ? kTextSlotLeftMeasured : kTextSlotLeftMaybeMeasured;
    const std::string back = TDocParamDumpDev::WritesWholeTableInto(entries, slot)
                                 ? FormatIntegers(GetText(kTextBackWriteSetAgain), {GetText(kTextWriteButton)})
                                 : FormatIntegers(GetText(kTextBackTransfer),
                                                  {GetText(kTextTransferButton), GetText(kTextLutPage)});
    return "\n" + FormatIntegers(GetText(measured), {name, shown}) + "\n" + back;
}

std::int32_t intProperty(const TDocument& document, int number) {
    TPropertyValue value = std::int32_t{0};
    document.GetProperty(number, value);
    const auto* integer = std::get_if<std::int32_t>(&value);
    return integer ? *integer : 0;
}

std::int32_t deviceTypeOf(const TDocParamDump& dump) {
    return intProperty(dump, TDocParamDump::PropDeviceType);
}

std::int32_t dumpTypeOf(const TDocParamDump& dump) {
    return intProperty(dump, TDocParamDump::PropDumpType);
}

std::int32_t dumpId(const TDocParamDump& dump) {
    return intProperty(dump, TDocParamDump::PropID);
}

void inform(int text, int caption) {
    Screen().messageBox(GetText(text), GetText(caption), MsgButtons::Ok, MsgIcon::None);
}

void refuse(const std::string& text) {
    Screen().messageBox(text, GetText(103), MsgButtons::Ok, MsgIcon::Error);
}

bool isTableValue(int orderId) {
    return orderId == LookupTicks || orderId == FlowTicks_0x4000 || orderId == FlowTicks_0xC000;
}

// Whether the text goes into the register as the number it shows. The driver sends any other text as
// 0 after a conversion box, or refuses it halfway through the write.
bool fitsRegister(const std::string& text, int cast) {
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::int64_t integer = 0;
    switch (cast) {
    case ctFloat:
    case ctFloat2: {
        // The instrument's own texts for values no number shows.
        if (upper.find("INF") != std::string::npos || upper.find("NAN") != std::string::npos)
            return true;
        double value = 0;
        return TryStrToFloat(text, value) && std::fabs(value) <= FLT_MAX;
    }
    case ctUInt16Byte:
    case ctUInt16:
        return TryStrToInt64(text, integer) && integer >= -32768 && integer <= 65535;
    case ctUInt32:
        return TryStrToInt64(text, integer) && integer >= -2147483648LL && integer <= 4294967295LL;
    case ctInt16:
        return TryStrToInt64(text, integer) && integer >= -32768 && integer <= 32767;
    default:
        return true;
    }
}

// Whether the instrument-bound set's write would send the entry's value (the same rules it follows).
bool wouldSend(const TDevParam& entry, int deviceType) {
    if (entry.value == "N/A" || entry.value == "Error" || entry.value == "-999999" || entry.readOnly)
        return false;
    if (entry.value.empty() && entry.castType != ctText8 && entry.castType != ctText50)
        return false;
    if (deviceType == 3)
        return entry.index <= kGeneration3LastTable;
    return entry.orderId != Baudrate && !isTableValue(entry.orderId);
}

} // namespace

// ---------------------------------------------------------------- the progress of the sets' transfers

class CParamBackupCompareLogic::ProgressListener : public TDocumentObserver {
public:
    explicit ProgressListener(CParamBackupCompareLogic& logic) : logic_(logic) {}
    ~ProgressListener() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override {
        if (notification.message != WM_DOC_PROGRESS)
            return;
        logic_.Progress = std::clamp(notification.Value(), 0, 100);
        logic_.changed();
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}

private:
    CParamBackupCompareLogic& logic_;
};

// ---------------------------------------------------------------- the bracket of a set operation

class CParamBackupCompareLogic::Bracket {
public:
    Bracket(CParamBackupCompareLogic& logic, int state, bool progressAtEnd)
        : logic_(logic), progressAtEnd_(progressAtEnd) {
        Screen().setHourglass(true);
        SProjectManager* manager = SProjectManager::GetInstance();
        manager->SetCommState(CPollingPause::kIdle);
        manager->SetBusy(true);
        if (IMainWindowServices* window = MainWindow())
            window->setDeviceGridEnabled(false);
        if (logic_.SetPageControlEnabled)
            logic_.SetPageControlEnabled(false);
        logic_.SetTaskState(state);
    }
    ~Bracket() {
        releasePage();
        SProjectManager* manager = SProjectManager::GetInstance();
        manager->SetBusy(false);
        manager->SetCommState(CPollingPause::kPolling);
        if (IMainWindowServices* window = MainWindow())
            window->setDeviceGridEnabled(true);
        logic_.changed();
    }
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

    // The page's half of the closing: idle, its sheets and tabs usable, no hourglass. Polling stays
    // off until the bracket closes, so a message given in between comes before any polling failure.
    void releasePage() {
        if (released_)
            return;
        released_ = true;
        logic_.SetTaskState(kStateIdle);
        if (logic_.SetPageControlEnabled)
            logic_.SetPageControlEnabled(true);
        Screen().setHourglass(false);
        if (progressAtEnd_)
            logic_.Progress = 100;
        logic_.changed();
    }
    // The operation stopped part-way: the page ends with an empty bar, never at 100 %.
    void releasePageCleared() {
        progressAtEnd_ = false;
        releasePage();
        logic_.Progress = 0;
        logic_.changed();
    }

private:
    // The set's progress lets events run between its requests: the window starts no line work and
    // does not touch the device list meanwhile. Ends last, once polling is back.
    CLineOperation::Scope lineOperation_{"the transfer of a parameter set", CLineOperation::Boxes::Shown};
    CParamBackupCompareLogic& logic_;
    bool progressAtEnd_;
    bool released_ = false;
};

// ---------------------------------------------------------------- the page

CParamBackupCompareLogic::CParamBackupCompareLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view), document_(std::make_unique<TDocParamBackupCompare>()),
      listener_(std::make_unique<ProgressListener>(*this)) {
    document_->AddView(listener_.get());
    const std::string filter = GetText(556) + " (*.bprm)|*.bprm";
    for (FileDialogOptions* dialog : {&OpenDialog1, &SaveDialog1}) {
        dialog->defaultExt = "bprm";
        dialog->filter = filter;
    }
    SaveDialog1.overwritePrompt = true;
    // State 5 as the fields start; the form is not built yet, so nothing is shown from here.
}

CParamBackupCompareLogic::~CParamBackupCompareLogic() {
    listener_.reset();
    document_.reset();
}

void CParamBackupCompareLogic::ShowPage() {
    SetDevice(CDeviceContainer::getInstance()->getSelectedDevice());
    ShowView();
    const std::shared_ptr<CDeviceNew> device = Device();
    FactoryEnabled = device && device->getDeviceType() == 6;
    // A page shown afresh has no operation under way: no bar left over from an earlier visit.
    Progress = 0;
    changed();
}

TDocParamDump* CParamBackupCompareLogic::ActiveDump() const {
    return document_->GetDump(intProperty(*document_, TDocParamBackupCompare::PropActiveDump));
}

std::string CParamBackupCompareLogic::SerialOfSet(const TDocParamDump& dump) {
    std::string serial = ParamDumpRootText(dump);
    if (serial == "Error" || serial == "N/A")
        serial.clear();
    if (serial.empty() && dumpTypeOf(dump) == kDumpTypeDevice)
        serial = dump.GetPropertyText("Device");
    return serial;
}

void CParamBackupCompareLogic::SetTaskState(int state) {
    static const int kTexts[] = {0, 336, 335, 337, 338, 0};
    if (state < kStateIdle || state > kStateNothingActive)
        return;
    if (state == kStateIdle && !ActiveDump())
        state = kStateNothingActive;
    TaskState = state;
    ReadEnabled = state == kStateIdle || state == kStateNothingActive;
    WriteEnabled = state == kStateIdle;
    TaskText = kTexts[state] ? GetText(kTexts[state]) : std::string();
    const TDocParamDump* active = ActiveDump();
    ShownSet = active ? SerialOfSet(*active) : std::string();
    const auto target = active ? writtenInto_.find(dumpId(*active)) : writtenInto_.end();
    ShownTarget = target != writtenInto_.end() ? target->second : std::string();
    const auto cutInto = active ? writeCutInto_.find(dumpId(*active)) : writeCutInto_.end();
    ShownWriteCutInto = cutInto != writeCutInto_.end() ? cutInto->second : std::string();
    changed();
}

void CParamBackupCompareLogic::runOperation(int state, bool progressAtEnd,
                                            const std::function<bool()>& operation) {
    bool fade = false;
    cut_.reset();
    {
        Bracket bracket(*this, state, progressAtEnd);
        fade = operation();
        if (cut_) {
            // A read or a write that stopped part-way, in either case told the same way: said first,
            // with the page idle and its bar empty; polling resumes only after the box, so the
            // failures it meets on a line that is gone come after this message.
            bracket.releasePageCleared();
            refuse(*cut_);
            cut_.reset();
            return;
        }
    }
    if (fade)
        FadeProgress();
}

void CParamBackupCompareLogic::FadeProgress() {
    params::PageWait(1000);
    for (int position = 99; position >= 0; --position) {
        Progress = position;
        changed();
        params::PageWait(position >= 50 ? 4 : 2);
    }
    Progress = 0;
    changed();
}

namespace {

void activate(TDocParamBackupCompare& document, TDocParamDump& dump) {
    document.SetProperty(TDocParamBackupCompare::PropActiveDump, intProperty(dump, TDocParamDump::PropID));
    dump.updateView();
}

} // namespace

// ---------------------------------------------------------------- reading from the instrument

void CParamBackupCompareLogic::ButtAuslesenClick() {
    if (RefusedWhileOff())
        return;
    runOperation(kStateReading, false, [this] { return readFromDevice(); });
}

bool CParamBackupCompareLogic::readFromDevice() {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    long long failed = 0;
    if (container->getSelectedDevice()) {
        const std::string name = container->getSelectedDeviceName();
        TDocParamDumpDev* dump = nullptr;
        try {
            dump = document_->AddDeviceDump(name, true);
        } catch (...) {
            // The part read stays listed but never becomes the active set; the set shown before
            // stays shown. Whatever cut the read, the user learns it as one message, before polling
            // meets the same line again.
            platform::trace("the read of " + name + "'s parameters was cut: " +
                            CaughtMessage(std::current_exception()));
            cut_ = FormatIntegers(GetText(kTextReadCut), {name});
            // The page goes on showing the set it showed, named as one read earlier.
            ShownReadCutOf = ActiveDump() ? name : std::string();
            return false;
        }
        if (dump) {
            sourceAddress_[dumpId(*dump)] = std::to_string(container->getSelectedDevice()->getModbusAddress());
            activate(*document_, *dump);
            ShownReadCutOf.clear();
            const std::vector<TDevParam> entries = dump->getParams();
            failed = std::count_if(entries.begin(), entries.end(),
                                   [](const TDevParam& entry) { return entry.value == "Error"; });
        }
    }
    if (failed > 0)
        Screen().messageBox(FormatIntegers(GetText(kTextReadFailures), {failed}), GetText(164),
                            MsgButtons::Ok, MsgIcon::Warning);
    else
        inform(988, 164);
    return true;
}

// ---------------------------------------------------------------- opening a file

void CParamBackupCompareLogic::btnOpenClick() {
    runOperation(kStateOpening, false, [this] { return openFile(); });
}

bool CParamBackupCompareLogic::openFile() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!device) {
        Screen().messageBox(GetText(140), GetText(103), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    const std::optional<std::string> path = Screen().openFileDialog(OpenDialog1);
    std::error_code error;
    if (!path || !std::filesystem::exists(*path, error))
        return false;
    const std::string serial = std::to_string(device->getValueAsInt(SerialNumber, true));
    TDocParamDumpFile* dump = document_->AddFileDump(*path, serial, true);
    if (!dump)
        return false;
    if (deviceTypeOf(*dump) != device->getType()) {
        refuse(GetText(189));
        SetTaskState(kStateNothingActive);
        return true;
    }
    // A set without entries (no usable "LUT_Count") would be written as if it were whole.
    if (dump->getParams().empty()) {
        refuse(GetText(kTextNoTableCount) + "\n" + *path);
        SetTaskState(kStateNothingActive);
        return true;
    }
    activate(*document_, *dump);
    ShownReadCutOf.clear();
    // A refused file never stands for the active set.
    LastDumpFile = *path;
    return true;
}

// ---------------------------------------------------------------- saving into a file

void CParamBackupCompareLogic::ButtSpeichernClick() {
    runOperation(kStateSaving, true, [this] { return saveActive(); });
}

bool CParamBackupCompareLogic::saveActive() {
    TDocParamDump* dump = ActiveDump();
    if (!dump)
        return false;
    // The file is named after the instrument the set belongs to, whichever instrument is selected now:
    // the name and the file's SerialNumber never tell two instruments.
    SaveDialog1.fileName = SerialOfSet(*dump);
    const std::optional<std::string> path = Screen().saveFileDialog(SaveDialog1);
    if (!path)
        return false;
    int error = 0;
    bool failed = false;
    if (dumpTypeOf(*dump) == kDumpTypeFile) {
        const std::string oldPath = dump->GetPropertyText("Path");
        const std::string oldFile = dump->GetPropertyText("File");
        dump->SetPropertyByName("Path", *path);
        dump->SetPropertyByName("File", *path);
        dump->SetModified(true);
        errno = 0;
        dump->Commit();
        error = errno;
        failed = dump->IsModified();
        if (failed) {
            // The set still stands for the file it came from.
            dump->SetPropertyByName("Path", oldPath);
            dump->SetPropertyByName("File", oldFile);
            dump->SetModified(false);
        }
    } else {
        TDocParamDumpFile file(document_.get(), *path, dump->GetPropertyText("Device"));
        file.setParams(dump->getParams());
        file.SetProperty(TDocParamDump::PropDeviceType, deviceTypeOf(*dump));
        file.SetModified(true);
        errno = 0;
        file.Commit();
        error = errno;
        failed = file.IsModified();
    }
    if (failed) {
        const std::string reason = SystemErrorText(error != 0 ? error : EIO);
        refuse(FormatIntegers(GetText(kTextSaveFailed), {*path, reason}));
    } else {
        // The saved file is now the set's file: its address is the one a later write asks about.
        LastDumpFile = *path;
    }
    return true;
}

// ---------------------------------------------------------------- writing into the instrument

void CParamBackupCompareLogic::ButtSchreibenClick() {
    if (RefusedWhileOff())
        return;
    runOperation(kStateWriting, true, [this] { return writeActive(); });
}

bool CParamBackupCompareLogic::writeActive() {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    const std::shared_ptr<CDeviceNew> device = container->getSelectedDevice();
    if (!device) {
        Screen().messageBox(GetText(140), GetText(103), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    TDocParamDump* dump = ActiveDump();
    if (!dump)
        return false;
    const bool fromFile = dumpTypeOf(*dump) != kDumpTypeDevice;
    const int type = device->getType();
    // A set that does not fit the instrument is refused before anything is asked about it.
    if (deviceTypeOf(*dump) != type) {
        refuse(GetText(189));
        SetTaskState(kStateNothingActive);
        return false;
    }
    // A question, no error: captioned as a note. A set of another instrument is named with both serial
    // numbers, so that copying a set between two instruments is never a surprise.
    const std::string name = container->getSelectedDeviceName();
    const std::string setSerial = SerialOfSet(*dump);
    const std::string first = setSerial.empty() || setSerial == name
                                  ? GetText(190)
                                  : FormatIntegers(GetText(kTextWriteOtherSet), {setSerial, name});
    const std::string question = first + "\n" + GetText(191) + "\n" + GetText(192);
    if (Screen().messageBox(question, GetText(194), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) !=
        MsgResult::Yes)
        return false;
    // The address asked about is that of the set being written: the file it was opened from, or the
    // instrument it was read from.
    if (fromFile) {
        if (!CheckDumpModbusAddress(*device, dump->GetPropertyText("Path")))
            return false;
    } else if (!confirmSourceAddress(*device, *dump)) {
        return false;
    }

    TDocParamDump* target = dump;
    // A set from a file, or one read from another instrument, goes in through a new set bound to the
    // selected instrument (a set writes into the instrument it names).
    if (fromFile || dump->GetPropertyText("Device") != name) {
        TDocParamDumpDev* fresh = document_->AddDeviceDump(name, false);
        if (!fresh)
            return false;
        fresh->SetProperty(TDocParamDump::PropDeviceType, std::int32_t{type});
        if (!checkValues(*dump, type))
            return false;
        fresh->setParams(dump->getParams());
        sourceAddress_[dumpId(*fresh)] = sourceAddressOf(*dump);
        activate(*document_, *fresh);
        ShownReadCutOf.clear();
        target = fresh;
    } else if (!checkValues(*dump, type)) {
        return false;
    }
    device->invalidateParamDump();
    const int id = dumpId(*target);
    // What became of each write, for a message that must say which table the instrument measures with.
    device->openWriteNotes();
    bool written = false;
    try {
        written = commitInto(*target, name);
    } catch (...) {
        device->closeWriteNotes();
        throw;
    }
    const std::vector<TWriteNote> notes = device->closeWriteNotes();
    if (!written) {
        // No grid refresh here: it would take an instrument that stopped answering off the list
        // before the user learns what the write left behind. Polling, once it resumes after the
        // message, treats a silent instrument as it treats any other (switched off, not removed).
        // The page names the set as one whose write was cut, never as written.
        writeCutInto_[id] = name;
        // After it, the table the instrument now measures with when that may be half-written.
        cut_ = writeCutReport(name, *target, type, *device) +
               selectedSlotLeft(name, target->getParams(), *device, notes);
        return false;
    }
    writeCutInto_.erase(id);
    // A set made to copy a file's set or another instrument's: the page names that set's instrument
    // and this one.
    if (target != dump)
        writtenInto_[id] = name;
    SetTaskState(TaskState);
    RefreshDeviceGrid();
    // The set's own progress stops short of the instrument's restart; the box says it is all done.
    Progress = 100;
    changed();
    inform(989, 164);
    return true;
}

bool CParamBackupCompareLogic::commitInto(TDocParamDump& dump, const std::string& /*device*/) {
    if (ResetWaitMs)
        if (auto* bound = dynamic_cast<TDocParamDumpDev*>(&dump))
            bound->setResetWaitMs(*ResetWaitMs);
    dump.SetModified(true);
    dump.Commit();
    // The set stops quietly at a failing entry and stays modified.
    return !dump.IsModified();
}

std::string CParamBackupCompareLogic::writeCutReport(const std::string& name, const TDocParamDump& dump,
                                                     int deviceType, const CDeviceNew& device) {
    const auto* bound = dynamic_cast<const TDocParamDumpDev*>(&dump);
    const std::size_t confirmed = bound ? bound->WrittenEntries() : 0;
    std::string report = FormatIntegers(GetText(kTextWriteCut), {name}) + "\n";
    report += confirmed > 0
                  ? FormatIntegers(GetText(kTextEntriesConfirmed), {static_cast<long long>(confirmed)})
                  : GetText(kTextNoEntryConfirmed);
    // Named as the set's file names it, with the parameter's number.
    const auto named = [](const std::string& key, int id) { return key + " (" + std::to_string(id) + ")"; };
    if (bound && bound->UnconfirmedEntry()) {
        const TDevParam& entry = *bound->UnconfirmedEntry();
        report += "\n" + FormatIntegers(GetText(kTextSentNotConfirmed),
                                        {named(TDocParamDumpFile::KeyOf(entry, deviceType), entry.orderId)});
    } else if (bound && bound->ResetUnconfirmed()) {
        std::string reset = "Softreset";
        for (const auto& [key, id] : device.getKeyNames())
            if (id == Softreset && !key.empty())
                reset = key;
        report += "\n" + FormatIntegers(GetText(kTextSentNotConfirmed), {named(reset, Softreset)});
    }
    return report + "\n" + GetText(kTextNothingElseOfTheSet);
}

bool CParamBackupCompareLogic::checkValues(const TDocParamDump& dump, int deviceType) {
    for (const TDevParam& entry : dump.getParams()) {
        if (!wouldSend(entry, deviceType) || fitsRegister(entry.value, entry.castType))
            continue;
        refuse(FormatIntegers(GetText(kTextValueRefused),
                              {TDocParamDumpFile::KeyOf(entry, deviceType), entry.value}));
        return false;
    }
    return true;
}

bool CParamBackupCompareLogic::CheckDumpModbusAddress(CDeviceNew& device, const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        Screen().messageBox(GetText(1071) + "\n" + path, GetText(103), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    const std::string text = CParamDumpSection::Load(path).Value("ModBusAddress", kDefaultAddress);
    std::int64_t address = 0;
    if (TryStrToInt64(text, address) && address == device.getModbusAddress())
        return true;
    const std::string question =
        FormatIntegers(GetText(1070), {text, text, std::to_string(device.getModbusAddress())}) + "\n" +
        GetText(193);
    return Screen().messageBox(question, GetText(91), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) ==
           MsgResult::Yes;
}

std::string CParamBackupCompareLogic::sourceAddressOf(const TDocParamDump& dump) const {
    if (dumpTypeOf(dump) != kDumpTypeDevice)
        return CParamDumpSection::Load(dump.GetPropertyText("Path")).Value("ModBusAddress", kDefaultAddress);
    const auto found = sourceAddress_.find(dumpId(dump));
    return found != sourceAddress_.end() ? found->second : std::string(kDefaultAddress);
}

bool CParamBackupCompareLogic::confirmSourceAddress(CDeviceNew& device, const TDocParamDump& dump) {
    const std::string text = sourceAddressOf(dump);
    std::int64_t address = 0;
    if (TryStrToInt64(text, address) && address == device.getModbusAddress())
        return true;
    const std::string question =
        FormatIntegers(GetText(kTextSetFromAddress), {text, text, std::to_string(device.getModbusAddress())}) +
        "\n" + GetText(193);
    return Screen().messageBox(question, GetText(91), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) ==
           MsgResult::Yes;
}

// ---------------------------------------------------------------- the factory setting

void CParamBackupCompareLogic::ButtonBackupClick() {
    factoryWrite(1099, 2.0, true);
}

void CParamBackupCompareLogic::ButtonRestoreClick() {
    factoryWrite(1100, 1.0, false);
}

void CParamBackupCompareLogic::factoryWrite(int question, double value, bool waitBeforeRead) {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || RefusedWhileOff())
        return;
    if (Screen().messageBox(GetText(question) + "\n" + GetText(193), GetText(91), MsgButtons::YesNo,
                            MsgIcon::Question, MsgResult::No) != MsgResult::Yes)
        return;
    // Polling went on under the question: a line lost behind it may have switched the instrument off.
    if (RefusedWhileOff())
        return;
    CPageHourglass hourglass;
    CPollingPause pause;
    if (waitBeforeRead)
        params::PageWait(100);
    device->getValueAsString(SerialNumber, true);
    if (waitBeforeRead)
        params::PageWait(100);
    device->setValueAsFloat(kFactoryId, value, true);
    params::PageWait(500);
}

void CParamBackupCompareLogic::ButtonBackupDeleteClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || RefusedWhileOff())
        return;
    CPageHourglass hourglass;
    CPollingPause pause;
    device->setValueAsFloat(kFactoryId, 3.0, true);
}

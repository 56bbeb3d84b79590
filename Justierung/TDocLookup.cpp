/*
 * Holds an adjustment document's header fields, its points and column definitions, and a
 * before-and-after pair of lookup tables. It runs the operations that read a table from the
 * selected instrument, adjust it through a replaceable engine, and write it back. Header and
 * tables are guarded by dataMutex_: readers take copies with Header or CopyLuts, work on them
 * without the lock, and publish them with StoreHeader or StoreLuts. Process, PreViewLookup, Undo
 * and ReturnToBackup each choose the instrument series by type and follow a fixed order of read,
 * adjust, write, restart and slot selection. Failures are traced, shown in a message box and
 * answered with false, and a write that is cut short records the slot it may have left
 * half-written so that the next failure box names it.
 */
#include "Justierung/TDocLookup.h"

#include "Justierung/CJustierung.h"
#include "Justierung/JustierungWait.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TLutWalk.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TVersion.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"
#include "platform/Trace.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <variant>

namespace {

// The order follows the property numbers: FindProperty returns PropSerialNumber + i for entry i,
// and its loop bound of 12 is this array's length.
const char* const kPropertyNames[] = {"SerialNumber", "Media",    "Range",       "Dynamic",
                                      "EndValue",     "Unit",     "ShowRangeAs", "OperatorsName",
                                      "CreationDate", "LastFile", "BackupFile",  "CalibrationMode"};

// Texts of the failure boxes.
constexpr int kCaptionError = 103;
constexpr int kReadFailed = 173;
constexpr int kTryAgain = 174;
constexpr int kAdjustFailed = 175;
constexpr int kProcessFailed = 178;
constexpr int kProcessFailedHint = 179;
constexpr int kBackupFailed = 180;
constexpr int kRestoreCaption = 181;
constexpr int kResetFailed = 182;
constexpr int kSlotTwoSelected = 183;
constexpr int kUndoReadFailed = 185;
constexpr int kUndoFailed = 186;
constexpr int kUndoFailedHint = 187;
constexpr int kUndoCaption = 188;
// A cut write left the slot the instrument measures with possibly half-written: "%s", "%d" the
// instrument and the slot; then the way back, "%s" its button: the adjustment's Default (the backup
// table), its undo (the table from before the last adjustment), or the lookup-table page's transfer
// ("%s", "%s": the button and the page).
constexpr int kSlotLeftMeasured = 2351;
constexpr int kBackBackupTable = 2352;
constexpr int kBackLastTable = 2353;
constexpr int kBackTransfer = 2354;
constexpr int kButtonDefault = 280;
constexpr int kButtonUndo = 133;
constexpr int kButtonTransfer = 884;
constexpr int kLutPage = 958;

// Parameter ids of the instrument.
constexpr int kSerialNumber = 17;
constexpr int kFlowUnit = 21;
constexpr int kFlowRange = 29;
constexpr int kGas = 34;
constexpr int kDynamic = 72;
constexpr int kLutSelect = 87;

// The instrument stores what it got before the restart, and needs time to come up again after it.
constexpr unsigned kBeforeResetMs = 1000;
constexpr unsigned kAfterResetMs = 3000;
// The slot a failed restart of ReturnToBackup falls back to.
constexpr double kFallbackSlot = 2.0;

// The section Undo and ReturnToBackup restore from (section names compare without regard to case).
const char* const kRestoreSection = "Lookup00";

// Types 3 to 6. RunProcess and RunPreview treat type 2 as the second series and refuse every other
// type.
bool isFirstSeries(int type) {
    return type >= 3 && type <= 6;
}

// What a caught failure was, for the trace: the records of a chain, the text of anything else.
void traceCaught(const std::string& where) {
    // The bare throw rethrows the exception being handled, so this may only be called inside a
    // catch block; outside one it calls std::terminate. A CExceptions chain gives one trace line
    // per record.
    try {
        throw;
    } catch (const CExceptions& e) {
        for (const CException& record : e)
            platform::trace(where + ": " + record.getClassName() + " " + record.getMessage());
    } catch (const std::exception& e) {
        platform::trace(where + ": " + e.what());
    } catch (int code) {
        platform::trace(where + ": " + std::to_string(code));
    } catch (...) {
        platform::trace(where + ": unknown failure");
    }
}

// The soft reset and the slot selection answer false when the instrument did not confirm them; that
// fails the step like a thrown failure.
void require(bool confirmed, const char* what) {
    // Turning an unconfirmed step into an exception lets the caller's catch block handle it the
    // same way as a failed call to the instrument.
    if (!confirmed)
        throw std::runtime_error(std::string(what) + " not confirmed by the instrument");
}

// The serial number the program holds for the instrument, without asking it (its line may be gone).
std::string storedSerial(CDeviceNew& device) {
    // Any failure gives an empty text. This runs inside WriteTable's catch block, where a new
    // exception would replace the one being passed on.
    try {
        return device.getSerialNumber(false);
    } catch (...) {
        return {};
    }
}

void refreshDeviceGrid() {
    // Without a main window there is no grid to refresh, and nothing happens.
    if (IMainWindowServices* window = MainWindow())
        window->RefreshDeviceGrid();
}

} // namespace

TDocLookup::TDocLookup(TDocument* parent) : TDocument(parent) {
    // The default engine is a CJustierung bound to this document. SetAdjustmentEngineFactory can
    // replace it, and Adjust calls the factory anew for each adjustment.
    SetProperty(PropDescription, std::string("Adjustment"));
    engineFactory_ = [](TDocLookup& document) { return std::make_unique<CJustierung>(document); };
}

TDocLookup::~TDocLookup() = default;

// ---------------------------------------------------------------- properties

int TDocLookup::FindProperty(const std::string& name) const {
    // Names compare with exact letter case; any other name goes to the base class.
    for (int i = 0; i < 12; ++i)
        if (name == kPropertyNames[i])
            return PropSerialNumber + i;
    return TDocument::FindProperty(name);
}

std::string TDocLookup::FileProperty(int number) const {
    // The serial number goes by its name, so a kind that answers "SerialNumber" itself supplies it.
    TPropertyValue serial = std::int32_t{0};
    GetProperty(FindProperty("SerialNumber"), serial);
    const auto* value = std::get_if<std::int32_t>(&serial);
    return GetPropertyText("DefaultFilePath") + std::to_string(value ? *value : 0) +
           (number == PropLastFile ? "_last." : "_backup.") + GetPropertyText("DefaultFileExt");
}

int TDocLookup::GetProperty(int number, TPropertyValue& value) const {
    // The file names are handled before the lock is taken, because FileProperty goes back through
    // GetProperty for the serial number, and that path takes dataMutex_.
    if (number == PropLastFile || number == PropBackupFile) {
        value = FileProperty(number);
        return number;
    }
    std::lock_guard lock(dataMutex_);
    switch (number) {
    case PropSerialNumber:
        value = header_.serialNumber;
        break;
    case PropMedia:
        value = header_.media;
        break;
    case PropRange:
        // The header keeps floats, but they leave as doubles, the variant's real type.
        value = static_cast<double>(header_.range);
        break;
    case PropDynamic:
        value = static_cast<double>(header_.dynamic);
        break;
    case PropEndValue:
        value = static_cast<double>(header_.endValue);
        break;
    case PropUnit:
        value = header_.unit;
        break;
    case PropShowRangeAs:
        value = header_.showRangeAs;
        break;
    case PropOperatorsName:
        value = header_.operatorsName;
        break;
    case PropCreationDate:
        value = header_.creationDate;
        break;
    case PropCalibrationMode:
        value = calibrationMode_;
        break;
    default:
        return TDocument::GetProperty(number, value);
    }
    return number;
}

bool TDocLookup::SetProperty(int number, const TPropertyValue& value) {
    // Both names are derived from path, serial and extension in FileProperty, so there is nothing
    // to store.
    if (number == PropLastFile)
        throw std::runtime_error("Not allowed to set Last File Name!");
    if (number == PropBackupFile)
        throw std::runtime_error("Not allowed to set Backup File Name!");
    // This range test relies on the document's own property numbers being consecutive from
    // PropSerialNumber to PropCalibrationMode.
    if (number < PropSerialNumber || number > PropCalibrationMode)
        return TDocument::SetProperty(number, value);

    const auto* text = std::get_if<std::string>(&value);
    const auto* integer = std::get_if<std::int32_t>(&value);
    const auto* real = std::get_if<double>(&value);
    bool changed = false;
    {
        std::lock_guard lock(dataMutex_);
        // Only a differing value is written and noted as a change, so setting a field to what it
        // already holds leaves the document unmodified.
        const auto store = [&changed](auto& field, const auto& newValue) {
            if (field == newValue)
                return;
            field = newValue;
            changed = true;
        };
        switch (number) {
        case PropMedia:
        case PropUnit:
        case PropOperatorsName:
        case PropCreationDate: {
            // A value of the wrong variant type refuses the set with false and changes nothing;
            // the lock guard releases the lock on return.
            if (!text)
                return false;
            std::string& field = number == PropMedia           ? header_.media
                                 : number == PropUnit          ? header_.unit
                                 : number == PropOperatorsName ? header_.operatorsName
                                                               : header_.creationDate;
            store(field, *text);
            break;
        }
        case PropRange:
        case PropDynamic:
        case PropEndValue: {
            // Integers are accepted too and converted to float: an int32 of 250 stores 250.0f.
            if (!real && !integer)
                return false;
            const float newValue = static_cast<float>(real ? *real : *integer);
            float& field = number == PropRange     ? header_.range
                           : number == PropDynamic ? header_.dynamic
                                                   : header_.endValue;
            store(field, newValue);
            break;
        }
        default: {
            // The serial number, ShowRangeAs and CalibrationMode land here, and all three must be
            // int32.
            if (!integer)
                return false;
            std::int32_t& field = number == PropSerialNumber  ? header_.serialNumber
                                  : number == PropShowRangeAs ? header_.showRangeAs
                                                              : calibrationMode_;
            store(field, *integer);
            break;
        }
        }
    }
    // The workbench's display choices are no edits of the adjustment.
    if (changed && number != PropShowRangeAs && number != PropCalibrationMode)
        SetModified(true);
    // True means the value was accepted, whether or not it differed from the stored one.
    return true;
}

TDocLookup::THeader TDocLookup::Header() const {
    // Returns a copy, so callers read the header without holding the lock.
    std::lock_guard lock(dataMutex_);
    return header_;
}

void TDocLookup::StoreHeader(const THeader& header) {
    std::lock_guard lock(dataMutex_);
    header_ = header;
}

// ---------------------------------------------------------------- tables

TDocLookup::TLutCopies TDocLookup::CopyLuts() const {
    std::lock_guard lock(dataMutex_);
    // Copies of both tables: operations change the copies without the lock, then publish them with
    // StoreLuts, which replaces both under one lock.
    return {lutBefore_, lutAfter_};
}

void TDocLookup::StoreLuts(const LUT& before, const LUT& after) {
    std::lock_guard lock(dataMutex_);
    lutBefore_ = before;
    lutAfter_ = after;
}

void TDocLookup::SetAdjustmentEngineFactory(TAdjustmentEngineFactory factory) {
    engineFactory_ = std::move(factory);
}

void TDocLookup::Adjust(LUT& target, const std::string& inputFile) {
    // A fresh engine is made for each call. An empty factory, or one that returns null, fails the
    // step with an exception that the callers' catch blocks report.
    std::unique_ptr<IAdjustmentEngine> engine = engineFactory_ ? engineFactory_(*this) : nullptr;
    if (!engine)
        throw std::runtime_error("TDocLookup: no adjustment engine");
    engine->Adjust(target, inputFile);
}

// ---------------------------------------------------------------- the kinds' operations

bool TDocLookup::OpenFile(const std::string& path) {
    return Open(path);
}

void TDocLookup::LocateFile() {}

// HasLastFile and HasBackupFile both answer false here, which makes SlotLeftText offer the
// lookup-table page's transfer as the way back.
bool TDocLookup::HasLastFile() {
    return false;
}

bool TDocLookup::HasBackupFile() {
    return false;
}

void TDocLookup::BuildColumns(bool) {}

void TDocLookup::ClearTable() {
    // Neither marks the document modified nor refreshes the views.
    columns_.clear();
    elements_.clear();
}

// ---------------------------------------------------------------- points and definitions

bool TDocLookup::InsertElement(int position, const TListElement& point, bool notify) {
    // Positions count from 0 here: position 0 inserts in front, and any position at or past the
    // end appends. A negative position is refused without change.
    if (position < 0)
        return false;
    if (static_cast<std::size_t>(position) >= elements_.size())
        elements_.push_back(point);
    else
        elements_.insert(elements_.begin() + position, point);
    SetModified(true);
    if (notify)
        UpdateAllViews(WM_DOC_UPDATE, true, this);
    return true;
}

bool TDocLookup::DeleteElement(int position, bool notify) {
    // Positions count from 1 here: position 1 removes the first point. Position 0, or one past the
    // count, is refused without change.
    if (position < 1 || static_cast<std::size_t>(position) > elements_.size())
        return false;
    elements_.erase(elements_.begin() + (position - 1));
    SetModified(true);
    if (notify)
        UpdateAllViews(WM_DOC_UPDATE, true, this);
    return true;
}

TListRowElement* TDocLookup::GetColumnByName(const std::string& name) {
    // Returns the first column in the container's order whose name matches, or null.
    for (auto& [key, column] : columns_)
        if (column.GetName() == name)
            return &column;
    return nullptr;
}

bool TDocLookup::CopyElementsTo(TDocLookup& target) {
    // Copying onto itself answers true without marking anything modified.
    if (&target == this)
        return true;
    std::vector<TListElement> copies = elements_;
    // Each copy is pointed at the target document. The target's earlier points are replaced, not
    // merged.
    for (TListElement& point : copies)
        point.SetDocument(&target);
    target.elements_ = std::move(copies);
    target.SetModified(true);
    return true;
}

void TDocLookup::RefreshViews() {
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

void TDocLookup::ResetElements() {
    // Nominal values are percents of the range: with a range of 200 and a nominal of 50, reference
    // and DUT both become 100 and the error becomes 0.
    const double flowPerPercent = static_cast<double>(Header().range) * 0.01;
    for (TListElement& point : elements_) {
        const auto flow = static_cast<float>(static_cast<double>(point.GetNominal()) * flowPerPercent);
        point.SetReference(flow);
        point.SetDUT(flow);
        point.SetError(0);
        // Because this sits inside the loop, an empty point list leaves the document unmodified,
        // while the views are refreshed in any case.
        SetModified(true);
    }
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

// ---------------------------------------------------------------- helpers of the operations

std::shared_ptr<CDeviceNew> TDocLookup::SelectedDevice() {
    // A shared pointer, so a caller that holds it keeps the device alive for the whole operation.
    return CDeviceContainer::getInstance()->getSelectedDevice();
}

void TDocLookup::ReadDeviceIdentity(CDeviceNew& device, THeader& header) {
    header.serialNumber = device.getValueAsInt(kSerialNumber, true);
    header.media = device.getValueAsString(kGas, true);
    header.range = TextToFloat(device.getValueAsString(kFlowRange, true));
    header.dynamic = TextToFloat(device.getValueAsString(kDynamic, true));
    // The end value is range over dynamic, so a range of 100 with a dynamic of 50 gives 2. A
    // dynamic of 0 gives 0 without dividing.
    header.endValue = header.dynamic == 0 ? 0.0f : header.range / header.dynamic;
    header.unit = device.getValueAsString(kFlowUnit, true);
}

void TDocLookup::EnsureDefaultFolder(const std::string& owner) const {
    // A failure to create the folder is only traced, not thrown, so the caller carries on.
    std::error_code error;
    std::filesystem::create_directories(GetPropertyText("DefaultFilePath"), error);
    if (error)
        platform::trace(owner + ": folder " + GetPropertyText("DefaultFilePath") +
                        " not created: " + error.message());
}

void TDocLookup::ShowFailure(const std::vector<int>& texts, int caption) {
    std::string text;
    // The texts are joined one per line, and the note about a half-written slot, when one was
    // recorded, comes last.
    for (int number : texts)
        text += (text.empty() ? "" : "\n") + GetText(number);
    const std::string slotLeft = SlotLeftText();
    if (!slotLeft.empty())
        text += "\n" + slotLeft;
    Screen().messageBox(text, GetText(caption), MsgButtons::Ok, MsgIcon::Error);
}

std::string TDocLookup::SlotLeftText() {
    // std::exchange clears the record as it reads it, so a half-written slot is named in one
    // failure box only.
    const int slot = std::exchange(slotLeft_, 0);
    if (slot <= 0)
        return {};
    // The slot is shown one lower than the instrument's number, so slot 3 is shown as 2.
    const long long shown = slot - 1;
    const std::string named = FormatIntegers(GetText(kSlotLeftMeasured), {slotLeftSerial_, shown});
    // The way back is a whole table written into the slot; the document names the one it offers.
    if (HasBackupFile())
        return named + "\n" + FormatIntegers(GetText(kBackBackupTable), {GetText(kButtonDefault)});
    if (HasLastFile())
        return named + "\n" + FormatIntegers(GetText(kBackLastTable), {GetText(kButtonUndo)});
    return named + "\n" + FormatIntegers(GetText(kBackTransfer), {GetText(kButtonTransfer), GetText(kLutPage)});
}

std::string TDocLookup::AdjustmentInputFile(const std::string& path) {
    const std::filesystem::path file(path);
    // The input file sits beside the given file with its extension replaced: "D/4711_backup.ini"
    // gives "D/4711_backup_toDLL.xml".
    std::filesystem::path input = file.parent_path() / file.stem();
    return input.string() + "_toDLL.xml";
}

std::string TDocLookup::ProgramOperator() {
    // This operator name stands in when the header's operator name is NoOperatorName: a fixed
    // program name followed by the file version.
    return "GetTarvo " + TVersion().GetFileVersion();
}

// ---------------------------------------------------------------- Process

bool TDocLookup::Process() {
    // Only success is reported here; ProcessKeepingTables also uses whether a table was written.
    return RunProcess().succeeded;
}

bool TDocLookup::ProcessKeepingTables(const std::string& where, int failureText,
                                      const std::function<void(TLutCopies& tables, int deviceType)>& keep) {
    // keep runs only once a write to the instrument was begun, even if that write or the restart
    // after it failed. Before that point, nothing is done and the answer is false.
    const TOutcome outcome = RunProcess();
    if (!outcome.tableWritten)
        return false;
    TLutCopies tables = CopyLuts();
    // keep changes copies of the tables, and they are stored back whether keep finishes or throws,
    // so its partial changes stay. Only std::exception is caught here.
    try {
        keep(tables, outcome.deviceType);
    } catch (const std::exception& e) {
        platform::trace(where + ": " + e.what());
        StoreLuts(tables.before, tables.after);
        ShowFailure({failureText}, kCaptionError);
        return false;
    }
    StoreLuts(tables.before, tables.after);
    // Success needs both: a keep that finished after a failed process still answers false.
    return outcome.succeeded;
}

TDocLookup::TOutcome TDocLookup::RunProcess() {
    // Held for the whole operation: the device stays usable even when the list lets go of it.
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    if (!device)
        return {};
    const int type = device->getType();
    // Any type other than 2 to 6 returns a default outcome without touching the instrument.
    if (isFirstSeries(type))
        return ProcessFirstSeries(*device);
    if (type == 2)
        return ProcessSecondSeries(*device);
    return {};
}

TDocLookup::TOutcome TDocLookup::ProcessFirstSeries(CDeviceNew& device) {
    TOutcome outcome;
    outcome.deviceType = device.getType();
    // The work is done on copies, and each StoreLuts publishes progress, so the views show the
    // read table before the adjustment ends.
    TLutCopies tables = CopyLuts();
    LUT& before = tables.before;
    LUT& after = tables.after;
    TLutWalk walk(device);
    try {
        // Pending edits of the document are committed before the instrument is read.
        if (IsModified())
            Commit();
        device.syncLutSelect();
        const int slot = device.getValueAsInt(kLutSelect, true);
        // The table of the slot in use is read, and that same slot is written and selected again
        // at the end.
        before.getLUT(device, slot);
        outcome.tableRead = true;
        StoreLuts(before, after);
        UpdateAllViews(WM_DOC_UPDATE, true, this);

        // Both tables carry number 0, and after starts as a copy of before, so the engine adjusts
        // the table that was just read.
        before.setNumber(0);
        after.assign(before);
        // A failure of the engine ends the operation here, before anything goes to the instrument.
        Adjust(after, AdjustmentInputFile(GetPropertyText("BackupFile")));
        before.setParameter("Comment", "Lookup vor Justierung");
        after.setParameter("Comment", "Lookup nach Justierung");
        std::string operatorsName = Header().operatorsName;
        // The placeholder name is replaced by the program's own name and version before both
        // tables are stamped.
        if (operatorsName == NoOperatorName)
            operatorsName = ProgramOperator();
        before.setParameter("Operator", operatorsName);
        after.setParameter("Operator", operatorsName);
        StoreLuts(before, after);
        UpdateAllViews(WM_DOC_UPDATE, true, this);

        after.writeAdjustmentReport(AdjustmentReportFile);
        // The flag is set before the write, so a write that throws still counts as written, and
        // ProcessKeepingTables then runs its keep step.
        outcome.tableWritten = true;
        // If the write is cut short, slotLeft_ stays set so that the failure box in the catch
        // below can name the slot.
        WriteTable(device, tables, slot, 1);
        // The waits bracket the restart: the instrument stores the table before it and needs time
        // afterwards. The slot read before the write is then selected again, because the restart
        // may select another one.
        justierung::JustierungWait(kBeforeResetMs);
        require(device.softReset(), "Soft reset");
        justierung::JustierungWait(kAfterResetMs);
        require(device.setValueAsFloat(kLutSelect, slot, true), "Slot selection");
        refreshDeviceGrid();
        outcome.succeeded = true;
    } catch (...) {
        // Any failure, including an unconfirmed restart or slot selection, ends here, and the
        // outcome keeps the flags reached so far.
        traceCaught("TDocLookup::Process");
        ShowFailure({kProcessFailed, kProcessFailedHint}, kCaptionError);
    }
    return outcome;
}

TDocLookup::TOutcome TDocLookup::ProcessSecondSeries(CDeviceNew& device) {
    TOutcome outcome;
    outcome.deviceType = device.getType();
    // The second series has one table, number 1. It is read, adjusted and written back without a
    // restart, and each step shows its own failure texts and ends the operation when it fails.
    TLutCopies tables = CopyLuts();
    LUT& before = tables.before;
    LUT& after = tables.after;
    const std::string where = "TDocLookup::Process";
    if (!Attempt(where, {kReadFailed, kTryAgain}, [&] { before.getLUT(device, 1); }))
        return outcome;
    outcome.tableRead = true;
    after = before;
    StoreLuts(before, after);
    UpdateAllViews(WM_DOC_UPDATE, true, this);
    if (!Attempt(where, {kAdjustFailed, kTryAgain},
                 [&] { Adjust(after, AdjustmentInputFile(GetPropertyText("BackupFile"))); }))
        return outcome;
    outcome.succeeded = Attempt(where, {kProcessFailed, kProcessFailedHint}, [&] {
        StoreLuts(before, after);
        UpdateAllViews(WM_DOC_UPDATE, true, this);
        // The flag is set before the write, as in the first series, so a failed write still counts
        // as written.
        outcome.tableWritten = true;
        WriteTable(device, tables, 1, 1);
        refreshDeviceGrid();
    });
    return outcome;
}

// ---------------------------------------------------------------- PreViewLookup

bool TDocLookup::PreViewLookup() {
    return RunPreview().succeeded;
}

TDocLookup::TOutcome TDocLookup::RunPreview() {
    TOutcome outcome;
    // The preview reads and adjusts the table but never writes to the instrument.
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    if (!device)
        return outcome;
    const int type = device->getType();
    if (type != 2 && !isFirstSeries(type))
        return outcome;
    outcome.deviceType = type;

    TLutCopies tables = CopyLuts();
    LUT& before = tables.before;
    LUT& after = tables.after;
    const std::string where = "TDocLookup::PreViewLookup";
    if (!Attempt(where, {kReadFailed, kTryAgain}, [&] {
            if (IsModified())
                Commit();
            // The first series reads the slot the instrument works with; the second series its one
            // table.
            const int table = type == 2 ? 0 : device->getValueAsInt(kLutSelect, true);
            before.getLUT(*device, table);
        }))
        return outcome;
    outcome.tableRead = true;
    after = before;
    StoreLuts(before, after);
    if (!Attempt(where, {kAdjustFailed, kTryAgain}, [&] {
            // The second series takes its input beside the document's own file, the first series
            // beside the backup file.
            const std::string input = type == 2 ? GetPropertyText("File") : GetPropertyText("BackupFile");
            Adjust(after, AdjustmentInputFile(input));
        }))
        return outcome;
    StoreLuts(before, after);
    UpdateAllViews(WM_DOC_UPDATE, true, this);
    outcome.succeeded = true;
    return outcome;
}

// ---------------------------------------------------------------- Undo and ReturnToBackup

bool TDocLookup::ReadTableToRestore(const std::string& path, int deviceType, TLutCopies& tables,
                                    const std::vector<int>& failureTexts, int caption) {
    // The document's current after table becomes before, so the views show the table being
    // replaced next to the restored one.
    tables = CopyLuts();
    LUT& before = tables.before;
    LUT& after = tables.after;
    before = after;
    bool read = false;
    try {
        // A file without the section would read as "-1" parameters and whatever curves the table
        // held: nothing of that may reach the instrument.
        if (!platform::ProfileFile::read(path).sectionExists(kRestoreSection))
            throw std::runtime_error("no section " + std::string(kRestoreSection) + " in " + path);
        // The table is given number 0 before reading, the number the tables of an adjustment
        // carry.
        after.setNumber(0);
        after.readFromIni(path, deviceType);
        read = true;
    } catch (...) {
        traceCaught("TDocLookup: " + path);
        // On any failure, after goes back to the table it replaced, so nothing half-read stays in
        // the document.
        after = before;
    }
    StoreLuts(before, after);
    if (!read)
        ShowFailure(failureTexts, caption);
    return read;
}

bool TDocLookup::Attempt(const std::string& where, const std::vector<int>& failureTexts,
                         const std::function<void()>& step) {
    // Each step of the second series and of the preview runs here: an exception of any type is
    // traced and shown, and the answer is false.
    try {
        step();
        return true;
    } catch (...) {
        traceCaught(where);
        ShowFailure(failureTexts, kCaptionError);
        return false;
    }
}

void TDocLookup::WriteTable(CDeviceNew& device, TLutCopies& tables, int table, int mode) {
    // The record is cleared first, so any slot recorded afterwards comes from this write.
    slotLeft_ = 0;
    try {
        tables.after.setLUT(device, table, mode, nullptr);
    } catch (...) {
        // The document writes into the slot the instrument measures with (table 0 is that one): a
        // slot the write left possibly half-written is what it measures with now.
        const int slot = device.tableSlotWritten();
        // A slot is recorded only when sending had begun and the instrument reports that slot as
        // possibly incomplete; otherwise nothing is recorded.
        if (tables.after.sendStarted() && slot > 0 && device.tableMayBeIncomplete(slot)) {
            slotLeft_ = slot;
            slotLeftSerial_ = storedSerial(device);
        }
        // The tables are stored even on failure, and the exception goes on to the caller, whose
        // ShowFailure then names the recorded slot.
        StoreLuts(tables.before, tables.after);
        throw;
    }
    StoreLuts(tables.before, tables.after);
}

bool TDocLookup::ReturnToBackup() {
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    if (!device)
        return false;
    TLutCopies tables;
    // The backup file's restore section is the table written back; a file without that section
    // stops the operation here, before anything reaches the instrument.
    if (!ReadTableToRestore(GetPropertyText("BackupFile"), device->getType(), tables, {kBackupFailed, kTryAgain},
                            kTryAgain))
        return false;

    try {
        device->syncLutSelect();
        // Table 0 is the slot the instrument measures with.
        WriteTable(*device, tables, 0, 0);
    } catch (...) {
        traceCaught("TDocLookup::ReturnToBackup");
        ShowFailure({kBackupFailed, kRestoreCaption}, kRestoreCaption);
        return false;
    }

    try {
        justierung::JustierungWait(kBeforeResetMs);
        require(device->softReset(), "Soft reset");
        justierung::JustierungWait(kAfterResetMs);
        // Unlike Undo, this reads the slot after the restart and then selects it again.
        const int slot = device->getValueAsInt(kLutSelect, true);
        require(device->setValueAsFloat(kLutSelect, slot, true), "Slot selection");
    } catch (...) {
        traceCaught("TDocLookup::ReturnToBackup");
        // Not a slot a cut write may have left half-written: the instrument would measure with it.
        const bool fallback = !device->tableMayBeIncomplete(static_cast<int>(kFallbackSlot));
        if (!fallback) {
            ShowFailure({kResetFailed, kResetFailed}, kCaptionError);
            return false;
        }
        ShowFailure({kResetFailed, kResetFailed, kSlotTwoSelected}, kCaptionError);
        justierung::JustierungWait(kBeforeResetMs);
        try {
            // A failure of this last selection is only traced; the operation answers false in
            // either case.
            device->setValueAsFloat(kLutSelect, kFallbackSlot, true);
        } catch (...) {
            traceCaught("TDocLookup::ReturnToBackup, slot 2");
        }
        return false;
    }
    return true;
}

bool TDocLookup::Undo() {
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    if (!device)
        return false;
    const std::string path = GetPropertyText("LastFile");
    TLutCopies tables;
    // Reads the restore section of the last file, which holds the table from before the last
    // adjustment.
    if (!ReadTableToRestore(path, device->getType(), tables, {kUndoReadFailed, kRestoreCaption}, kRestoreCaption))
        return false;

    try {
        device->syncLutSelect();
        WriteTable(*device, tables, 0, 0);
        justierung::JustierungWait(kBeforeResetMs);
        // The slot is read before the restart, which may select another one.
        const int slot = device->getValueAsInt(kLutSelect, true);
        require(device->softReset(), "Soft reset");
        justierung::JustierungWait(kAfterResetMs);
        require(device->setValueAsFloat(kLutSelect, slot, true), "Slot selection");
        // Undo is offered once per adjustment.
        platform::eraseProfileSection(path, kRestoreSection);
    } catch (...) {
        // A failure at any step ends here. Because the section is erased only after the slot was
        // selected again, a failed Undo can be tried again, while a successful one cannot be
        // repeated until a new adjustment writes the section.
        traceCaught("TDocLookup::Undo");
        ShowFailure({kUndoFailed, kUndoFailedHint}, kUndoCaption);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- SaveBackup

bool TDocLookup::SaveBackup(const std::string&) {
    // The argument is not used: the backup always goes to the document's BackupFile.
    return WriteBackupOnce(GetPropertyText("BackupFile"));
}

bool TDocLookup::WriteBackupOnce(const std::string& path) {
    std::error_code error;
    // An existing backup is kept, so only the first save writes one, and later calls answer true
    // without writing. When the existence check itself fails, the write is attempted.
    if (std::filesystem::exists(path, error))
        return true;
    // SaveAs points "File" at the backup before it writes; whatever stops the write, the next save
    // of the document must go to its own file again.
    const std::string file = GetPropertyText("File");
    bool saved = false;
    try {
        // SaveAs writes the document first, then the table from before the adjustment is written
        // into the same file under number 0, for the selected device's type, or type 0 when no
        // device is selected.
        if (SaveAs(path)) {
            const std::shared_ptr<CDeviceNew> device = SelectedDevice();
            TLutCopies tables = CopyLuts();
            tables.before.setNumber(0);
            tables.before.writeToIni(path, device ? device->getType() : 0);
            StoreLuts(tables.before, tables.after);
            saved = true;
        }
    } catch (...) {
        traceCaught("TDocLookup::SaveBackup " + path);
    }
    // The file did not exist before: whatever is there now is a backup without its table, which
    // would stand in the way of every later backup for good.
    if (!saved)
        std::filesystem::remove(path, error);
    // "File" is restored on every path, whether the save succeeded or not.
    SetPropertyByName("File", file);
    return saved;
}

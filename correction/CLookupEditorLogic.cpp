#include "correction/CLookupEditorLogic.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TDocLookupVonHand.h"
#include "correction/CStoredTableFit.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/CDeviceTrelvan2.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/InstrumentOff.h"
#include "shell/SProjectManager.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <variant>

namespace {

constexpr int kNominalHeader = 535;
constexpr int kRefInstrHeader = 553;
constexpr int kRefDeviceHeading = 216;
constexpr int kExportDone = 137;
constexpr int kCaptionInformation = 138;
constexpr int kOperationFailed = 136;
constexpr int kCaptionError = 103;
// Our own text for a successful import: 793 carries another message in the table.
constexpr int kImportDone = 1491;
constexpr int kImportFailed = 794;
// A lookup file that could not be read whole; the shown table stays.
constexpr int kTableNotReadWhole = 2100;

constexpr int kKeyDelete = 46;
constexpr int kKeyInsert = 45;
constexpr int kErrorColumn = 4;

const char* const kLookupFilter = "LUT files (*.lookup)|*.lookup";

bool contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

std::string headerText(const TListRowElement& definition) {
    return GetText(definition.GetHeadingTextId()) + " " + definition.GetUnit();
}

} // namespace

void CLookupEditorLogic::SetDocument(TDocLookup* document) {
    document_ = document;
    if (document_)
        dialogFolder_ = document_->GetPropertyText("DefaultFilePath");
}

std::string CLookupEditorLogic::Cell(int column, int row) const {
    if (row < 0 || column < 0 || row >= static_cast<int>(cells_.size()))
        return {};
    const auto& cells = cells_[static_cast<std::size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

std::string CLookupEditorLogic::ColumnKey(int column) const {
    return column >= 0 && column < static_cast<int>(keys_.size()) ? keys_[static_cast<std::size_t>(column)]
                                                                  : std::string();
}

// ---------------------------------------------------------------- the table

std::string CLookupEditorLogic::PointText(const TListElement& point, int column) {
    if (column == kErrorColumn && !point.HasDeviation())
        return {};
    return point.GetValueAsString(column);
}

void CLookupEditorLogic::RewriteHeader() {
    if (!document_ || cells_.empty())
        return;
    std::size_t column = 0;
    for (const auto& [key, definition] : document_->GetColumns()) {
        if (!definition.IsColumn())
            continue;
        if (column < cells_[0].size())
            cells_[0][column] = headerText(definition);
        ++column;
    }
}

void CLookupEditorLogic::Rebuild() {
    if (!document_)
        return;
    FollowShowRangeAs();
    const std::vector<TListElement>& points = document_->GetElementList();
    const std::size_t rows = points.size() + 1;
    std::vector<std::vector<std::string>> cells(rows);
    keys_.clear();
    std::size_t i = 0;
    const auto key = [this](std::size_t index) -> std::string& {
        // The key list grows with the columns: a document may define any number of them.
        if (keys_.size() <= index)
            keys_.resize(index + 1);
        return keys_[index];
    };
    for (auto& [number, definition] : document_->GetColumns()) {
        if (!definition.IsColumn()) {
            key(i) = "0";
            continue;
        }
        // The Nominal column leads every lookup document: in percent display it shows "%".
        if (i == 0 && percent_)
            definition.SetUnit("%");
        for (auto& row : cells)
            row.resize(i + 1);
        cells[0][i] = headerText(definition);
        // Absolute flows are percent of the document's range; opening a file with an instrument
        // selected replaces the file's range with the instrument's, so the heading says which it is.
        if (i == 0 && absolute_)
            cells[0][i] += " (100 % = " + FormatFloats("%g", {document_->GetPropertyDouble("Range")}) + ")";
        key(i) = definition.GetName();
        const int column = TListElement::GetColumnIndex(definition.GetName());
        for (std::size_t r = 0; r < points.size(); ++r)
            cells[r + 1][i] = PointText(points[r], column);
        ++i;
    }
    cells_ = std::move(cells);
    colCount_ = i > 0 ? static_cast<int>(i) : 1;
    rowCount_ = static_cast<int>(rows);
    fixedCols_ = fixedColumnCount_;
    fixedRows_ = rowCount_ > 1 ? 1 : 0;
    // As in any grid with a header row, some point row is current: a spot, insert or delete before
    // the first click then works on the first point instead of the header.
    if (currentRow_ >= rowCount_)
        currentRow_ = rowCount_ - 1;
    if (currentRow_ < fixedRows_)
        currentRow_ = fixedRows_;
}

std::optional<int> CLookupEditorLogic::SetEditText(int column, int row, const std::string& text) {
    // The header, a row the document no longer holds and a lone minus sign store nothing.
    if (!document_ || row < 1 || text == "-" ||
        static_cast<std::size_t>(row) > document_->GetElementList().size())
        return std::nullopt;
    document_->SetModified(true);
    const std::string name = ColumnKey(column);
    const int index = TListElement::GetColumnIndex(name);
    TListElement& point = document_->GetElementList().at(static_cast<std::size_t>(row - 1));
    // A number may be typed with either separator; a text that is no number shows the conversion box
    // once and counts as 0.
    std::string stored = text;
    double value = 0;
    if (name != "RefInstr" && name != "Note" && TryTextToDoubleEitherSeparator(text, value))
        for (char& c : stored)
            if (c == '.' || c == ',')
                c = DecimalSeparator();
    point.SetValueFromString(index, stored);
    if (row < static_cast<int>(cells_.size()) && column >= 0 &&
        column < static_cast<int>(cells_[static_cast<std::size_t>(row)].size()))
        cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
            index >= 0 ? PointText(point, index) : text;
    if (name != "Reference" && name != "DUT")
        return std::nullopt;
    for (std::size_t e = 0; e < keys_.size(); ++e) {
        if (keys_[e].empty() || keys_[e] == "0")
            break;
        if (keys_[e] != "Error")
            continue;
        if (static_cast<std::size_t>(row) < cells_.size() && e < cells_[static_cast<std::size_t>(row)].size())
            cells_[static_cast<std::size_t>(row)][e] = PointText(point, kErrorColumn);
        return static_cast<int>(e);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- display

void CLookupEditorLogic::FollowShowRangeAs() {
    // The document's "ShowRangeAs" decides how its points write Nominal; an open (a file's own choice,
    // or percent for a selected instrument) changes it behind the check marks, which follow it here.
    TPropertyValue showRangeAs;
    const int number = document_->FindProperty("ShowRangeAs");
    if (number < 0 || document_->GetProperty(number, showRangeAs) < 0)
        return;
    const auto* value = std::get_if<std::int32_t>(&showRangeAs);
    if (!value)
        return;
    percent_ = *value != 0;
    absolute_ = !percent_;
    if (absolute_) {
        TListRowElement* nominal = document_->GetColumnByName("Nominal");
        const TListRowElement* dut = document_->GetColumnByName("DUT");
        if (nominal && dut)
            nominal->SetUnit(dut->GetUnit());
    }
}

void CLookupEditorLogic::Aspercentage1Click() {
    percent_ = true;
    absolute_ = false;
    if (!document_)
        return;
    // A display choice, no edit: neither call marks the document modified.
    document_->SetPropertyByName("ShowRangeAs", std::int32_t{1});
    document_->UpdateAllViews(WM_DOC_UPDATE, true, document_);
}

void CLookupEditorLogic::AsAbsoluteValue1Click() {
    percent_ = false;
    absolute_ = true;
    if (!document_)
        return;
    document_->SetPropertyByName("ShowRangeAs", std::int32_t{0});
    TListRowElement* nominal = document_->GetColumnByName("Nominal");
    const TListRowElement* dut = document_->GetColumnByName("DUT");
    if (nominal && dut)
        nominal->SetUnit(dut->GetUnit());
    document_->UpdateAllViews(WM_DOC_UPDATE, true, document_);
}

// ---------------------------------------------------------------- the right click

std::string CLookupEditorLogic::DeviceDatPath() {
    IMainWindowServices* window = MainWindow();
    return window ? window->settingsStore().readString("Produktion", "DeviceDatPath", "0") : std::string("0");
}

CLookupEditorLogic::TPopupChoice CLookupEditorLogic::ChoosePopup(int column, int row,
                                                                 const std::string& deviceDatPath) {
    clickedColumn_ = column;
    clickedRow_ = row;
    TPopupChoice choice;
    choice.datFileVisible = deviceDatPath != "0";
    if (column == -1 || row == -1)
        return choice;
    choice.importVisible = column == 1 || column == 2;
    const std::string header = Cell(column, 0);
    if (row != 0 && contains(header, GetText(kNominalHeader))) {
        currentRow_ = row;
        choice.popup = EPopup::Row;
    } else if (row != 0 && contains(header, GetText(kRefInstrHeader))) {
        choice.popup = EPopup::RefDevice;
    }
    return choice;
}

std::vector<CLookupEditorLogic::TMenuItem>
CLookupEditorLogic::RefDeviceMenu(const std::vector<std::string>& captions) const {
    const std::string hint = std::to_string(clickedColumn_) + ";" + std::to_string(clickedRow_);
    std::vector<TMenuItem> items;
    items.push_back({GetText(kRefDeviceHeading), hint, false});
    for (const std::string& caption : captions)
        items.push_back({caption, hint, true});
    return items;
}

std::optional<std::pair<int, int>> CLookupEditorLogic::RefDeviceChosen(const std::string& caption,
                                                                       const std::string& hint) {
    std::string text = caption;
    if (const auto amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    const auto separator = hint.find(';');
    if (separator == std::string::npos)
        return std::nullopt;
    const int column = TextToInt(hint.substr(0, separator));
    const int row = TextToInt(hint.substr(separator + 1));
    if (row < 1 || row >= rowCount_ || column < 0 || column >= colCount_)
        return std::nullopt;
    SetEditText(column, row, text);
    return std::make_pair(column, row);
}

// ---------------------------------------------------------------- lines

CLookupEditorLogic::EKeyAction CLookupEditorLogic::KeyUp(int key, bool shift) {
    if (key == kKeyDelete && shift)
        return EKeyAction::DeleteLine;
    if (key == kKeyInsert)
        return EKeyAction::NewLine;
    return EKeyAction::None;
}

std::string CLookupEditorLogic::NominalUnit() const {
    const TListRowElement* nominal = document_ ? document_->GetColumnByName("Nominal") : nullptr;
    return nominal ? nominal->GetUnit() : std::string();
}

void CLookupEditorLogic::InsertPoint(double nominal) {
    if (!document_)
        return;
    TListElement point(document_, 0.0f);
    point.SetValueFromString(1, FloatToStr(nominal));
    const double flow = percent_ ? nominal * (document_->GetPropertyDouble("Range") * 0.01) : nominal;
    point.SetDUT(static_cast<float>(flow));
    point.SetReference(static_cast<float>(flow));
    // The points fall by nominal value: the new one goes before the first smaller one (after its
    // equals), so that the table stays in order whichever row was current.
    const std::vector<TListElement>& points = document_->GetElementList();
    std::size_t position = 0;
    while (position < points.size() && !(points[position].GetNominal() < point.GetNominal()))
        ++position;
    currentRow_ = static_cast<int>(position) + 1;
    document_->InsertElement(static_cast<int>(position), point, true);
}

bool CLookupEditorLogic::DeleteLine() {
    // The last point stays: a table needs one.
    if (!document_ || rowCount_ <= 2)
        return false;
    return document_->DeleteElement(currentRow_, true);
}

void CLookupEditorLogic::Reset() {
    if (document_)
        document_->ResetElements();
}

// ---------------------------------------------------------------- property view

void CLookupEditorLogic::DefaultTaken(const TMsgLookupProperty& message) {
    if (!document_)
        return;
    const TMsgLookupProperty taken = message;
    const int column = TListElement::GetColumnIndex(taken.key);
    for (TListElement& point : document_->GetElementList())
        if (taken.mode != 1 || point.GetValueAsString(column).empty())
            point.SetValueFromString(column, taken.value);
    document_->UpdateAllViews(WM_DOC_UPDATE, true, document_);
    document_->SetModified(true);
}

void CLookupEditorLogic::ColumnToggled(int wparam) {
    if (document_)
        document_->SetModified(wparam != 0);
}

// ---------------------------------------------------------------- commands

void CLookupEditorLogic::HandleNew() {
    if (!document_)
        return;
    shown_.Settle(document_, [this] {
        if (!document_->QuerySaveIfModified())
            return false;
        document_->ClearTable();
        document_->OpenFile("");
        document_->SetPropertyByName("FileName", TDocument::GetDefaultDocumentName());
        document_->SetPropertyByName("FilePath", document_->GetPropertyText("DefaultFilePath"));
        document_->SetPropertyByName("FileExt", document_->GetPropertyText("DefaultFileExt"));
        return true;
    });
}

void CLookupEditorLogic::HandleOpen() {
    if (!document_)
        return;
    FileDialogOptions options;
    options.initialDir = dialogFolder_;
    options.defaultExt = "lookup";
    options.filter = kLookupFilter;
    shown_.Open(document_, {[this] { return document_->QuerySaveIfModified(); },
                            [&options] { return Screen().openFileDialog(options); },
                            [this](const std::string& path) { return OpenChosen(path); }});
}

bool CLookupEditorLogic::OpenChosen(const std::string& path) {
    auto* byHand = dynamic_cast<TDocLookupVonHand*>(document_);
    // The other kinds read what their file names (a data set) themselves.
    if (!byHand) {
        document_->ClearTable();
        document_->OpenFile(path);
        return true;
    }
    // The file is read once. The shown table, its file and its modified mark stay until it has been
    // read whole and found to fit.
    TDocLookupVonHand read;
    if (!CStoredTableFit::ReadWhole(read, path)) {
        Screen().messageBox(GetText(kTableNotReadWhole) + "\n" + path, GetText(kCaptionError), MsgButtons::Ok,
                            MsgIcon::Warning);
        return false;
    }
    if (!CStoredTableFit::MayOpenByHand(*document_, read, path))
        return false;
    byHand->ClearTable();
    byHand->OpenFileRead(read, path);
    return true;
}

void CLookupEditorLogic::HandleSaveAs() {
    if (!document_)
        return;
    FileDialogOptions options;
    options.initialDir = dialogFolder_;
    options.defaultExt = "lookup";
    options.filter = kLookupFilter;
    options.fileName = document_->GetPropertyText("FileName");
    options.overwritePrompt = true;
    const std::optional<std::string> path = Screen().saveFileDialog(options);
    if (!path)
        return;
    document_->SetFile(*path);
    document_->SetModified(true);
    document_->Commit();
}

// ---------------------------------------------------------------- exports

bool CLookupEditorLogic::RunExport(EExport kind, const std::function<bool()>& operation,
                                   const std::function<bool()>& cancelled) {
    // The production data export reads the selected instrument: not one that is off.
    if (kind == EExport::DatFile &&
        RefusedWhileOff(CDeviceContainer::getInstance()->getSelectedDevice().get(), EOffRefusal::BoxNamingIt))
        return false;
    Screen().setHourglass(true);
    SProjectManager::GetInstance()->SetCommState(8);
    // Polling and the cursor come back whatever happens below.
    struct TRestore {
        ~TRestore() {
            SProjectManager::GetInstance()->SetCommState(3);
            Screen().setHourglass(false);
        }
    } restore;

    // The production data export reads the second-series instrument's parameters in its mode 2; it
    // goes back to mode 1 in every case once mode 2 was set.
    std::shared_ptr<CDeviceNew> device;
    if (kind == EExport::DatFile) {
        device = CDeviceContainer::getInstance()->getSelectedDevice();
        if (device && device->getDeviceType() != 2)
            device.reset();
    }
    auto* trelvan = dynamic_cast<CDeviceTrelvan2*>(device.get());
    bool succeeded = false;
    if (trelvan) {
        trelvan->setMode(2);
        try {
            succeeded = operation();
        } catch (...) {
            try {
                trelvan->setMode(1);
            } catch (...) {
                platform::trace("CLookupEditorLogic: mode 1 not restored after a failed export");
            }
            throw;
        }
        trelvan->setMode(1);
    } else {
        succeeded = operation();
    }
    if (succeeded)
        Screen().messageBox(GetText(kExportDone), GetText(kCaptionInformation), MsgButtons::Ok,
                            MsgIcon::None);
    else if (!cancelled || !cancelled()) // a cancel is the user's choice, no failure
        Screen().messageBox(GetText(kOperationFailed), GetText(kCaptionError), MsgButtons::Ok, MsgIcon::None);
    return succeeded;
}

void CLookupEditorLogic::ReportImport(bool imported) {
    if (imported) {
        if (document_)
            document_->UpdateAllViews(WM_DOC_UPDATE, true, document_);
        Screen().messageBox(GetText(kImportDone), GetText(kCaptionInformation), MsgButtons::Ok,
                            MsgIcon::None);
    } else {
        Screen().messageBox(GetText(kImportFailed), GetText(kCaptionError), MsgButtons::Ok, MsgIcon::None);
    }
}

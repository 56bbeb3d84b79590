#include "correction/TExportData.h"

#include "Justierung/DATA.h"
#include "Justierung/ProductionDataPath.h"
#include "Justierung/TDocLookup.h"
#include "Justierung/TListElement.h"
#include "Justierung/TListRowElement.h"
#include "correction/CLookupEditorLogic.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/DateTimes.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int kError = 91;
constexpr int kFileExported = 198;
constexpr int kOverwriteFile = 199;
constexpr int kOverwriteFileCaption = 200;
constexpr int kOverwriteDataSet = 201;
constexpr int kOverwriteDataSetCaption = 202;
constexpr int kClipboardEmpty = 758;
constexpr int kImportNoNumber = 1620;
constexpr int kImportCountDiffers = 1621;

constexpr int kGas = 34;
constexpr int kGain = 70;
constexpr int kHeatPower = 71;

const char* const kLineEnd = "\r\n";
// As the LUT data page offers production data files.
const char* const kDatFilter = "Dat File (*.dat)|*.dat";

// "Range         :\t": the key padded to 14.
std::string keyLabel(const std::string& key) {
    std::string label = key;
    if (label.size() < 14)
        label.append(14 - label.size(), ' ');
    return label + ":\t";
}

// Single precision, written as the general form with 15 digits: 0.989 reads 0.989000022411346.
std::string singleText(float value) {
    return FloatToStr(static_cast<double>(value));
}

std::string meanAboveZero(const std::vector<float>& values) {
    float sum = 0;
    int count = 0;
    for (float value : values)
        if (value > 0) {
            sum += value;
            ++count;
        }
    return singleText(count > 0 ? sum / static_cast<float>(count) : 0.0f);
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Lines split at LF (a CR before it dropped); a final line break makes no line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Without the blanks and tabs around it.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

void TExportData::SetDocument(TDocument* document) {
    document_ = dynamic_cast<TDocLookup*>(document);
}

std::string TExportData::BuildExportText() const {
    if (!document_)
        return {};
    TDocLookup& doc = *document_;
    TPropertyValue serial = std::int32_t{0};
    doc.GetProperty(doc.FindProperty("SerialNumber"), serial);
    const auto* serialNumber = std::get_if<std::int32_t>(&serial);

    std::string text;
    auto line = [&](const std::string& key, const std::string& value) {
        text += keyLabel(key) + value + kLineEnd;
    };
    line("SerialNumber", std::to_string(serialNumber ? *serialNumber : 0));
    line("Media", doc.GetPropertyText("Media"));
    for (const char* key : {"Range", "Dynamic", "EndValue"})
        line(key, singleText(static_cast<float>(doc.GetPropertyDouble(key))));
    line("Unit", doc.GetPropertyText("Unit"));
    line("OperatorsName", doc.GetPropertyText("OperatorsName"));
    line("CreationDate", doc.GetPropertyText("CreationDate"));
    text += kLineEnd;

    std::vector<int> shown;
    text += "pos.\t";
    for (const auto& [number, definition] : doc.GetColumns())
        if (definition.IsColumn()) {
            text += GetText(definition.GetTextId()) + "\t";
            shown.push_back(TListElement::GetColumnIndex(definition.GetName()));
        }
    text += kLineEnd;

    int position = 1;
    for (const TListElement& point : doc.GetElementList()) {
        text += std::to_string(position++) + "\t";
        // The grid's texts: a point without a deviation exports none either.
        for (int column : shown)
            text += CLookupEditorLogic::PointText(point, column) + "\t";
        text += kLineEnd;
    }
    return text;
}

bool TExportData::ExportToClipboard() {
    Screen().setClipboardText(BuildExportText());
    return true;
}

bool TExportData::AskFileName(std::string& chosen) {
    FileDialogOptions options;
    options.fileName = dialogFileName_;
    const std::optional<std::string> answer = Screen().saveFileDialog(options);
    if (!answer)
        return false;
    dialogFileName_ = *answer;
    chosen = *answer;
    return true;
}

bool TExportData::ExportToTextFile() {
    // A cancelled dialog exports nothing: the name it held from the last export is no choice of the
    // user's, and the file behind it stays as it is.
    cancelled_ = false;
    std::string name;
    if (!AskFileName(name) || name.empty()) {
        cancelled_ = true;
        return false;
    }
    // No keeps the file as it is: the user's choice, as a cancelled dialog is, and no failure.
    if (name == lastFile_ && Screen().messageBox(GetText(kFileExported) + "\n" + GetText(kOverwriteFile),
                                                 GetText(kOverwriteFileCaption), MsgButtons::YesNo,
                                                 MsgIcon::Question, MsgResult::No) != MsgResult::Yes) {
        cancelled_ = true;
        return false;
    }
    const std::string text = BuildExportText();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;
    // In CP1252 like every file the program writes; the clipboard keeps the text as it is.
    out << platform::utf8ToCp1252(text);
    out.close();
    if (!out)
        return false;
    lastFile_ = name;
    return true;
}

std::string TExportData::GetDatFilePath() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!device)
        return {};
    // The stored serial text: a text of anything but digits forms no path, and the dialog follows.
    if (const auto production =
            justierung::ProductionDataFile(device->getType(), device->getSerialNumber(false)))
        if (isFile(*production))
            return production->string();
    // No file yet: the dialog proposes it where it belongs, under its own name, as a ".dat" file (never
    // the text export's name). Its folder is made when none of any spelling exists, so that Enter
    // puts the file where every reader looks. A cancelled dialog gives no file.
    FileDialogOptions options;
    options.filter = kDatFilter;
    options.defaultExt = "dat";
    const int type = device->getType();
    const std::string serial = device->getSerialNumber(false);
    if (const auto base = justierung::ProductionDataBase()) {
        options.initialDir = base->string();
        if (const auto folder = justierung::MakeProductionFolder(*base, type, serial))
            options.initialDir = folder->string();
        options.fileName = justierung::ProductionDataFileName(type, serial);
    }
    const std::optional<std::string> answer = Screen().saveFileDialog(options);
    if (!answer || answer->empty()) {
        cancelled_ = true;
        return {};
    }
    return *answer;
}

std::uint16_t TExportData::GetFreeDataNumber(const std::string& path) {
    const platform::ProfileFile file = platform::ProfileFile::read(path);
    std::uint16_t i = 0;
    while (i < 0xFFFF && (file.sectionExists(DATA::SectionName(i)) ||
                          (i < 10 && file.sectionExists("DATA0" + std::to_string(i)))))
        ++i;
    return i;
}

bool TExportData::ExportToDatFile() {
    cancelled_ = false;
    if (!document_)
        return false;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!device)
        return false;
    const std::vector<TListElement>& points = document_->GetElementList();
    // A table without points has no first reference flow to stand for the range.
    const float range = points.at(0).GetReference();

    const std::string path = GetDatFilePath();
    if (path.empty())
        return false;
    int number = isFile(path) ? GetFreeDataNumber(path) : 0;

    DATA data;
    data.SetFlowMode(true);
    std::vector<float> pressures;
    std::vector<float> temperatures;
    int k = 0;
    for (const TListElement& point : points) {
        const float dut = point.GetValue(TListElement::GetColumnIndex("DUT"));
        data.SetFlowDevice(k, dut);
        data.SetSetFlow(k, dut);
        data.SetFlowRef(k, point.GetValue(TListElement::GetColumnIndex("Reference")));
        data.SetTempDevice(k, point.GetTemperature());
        data.SetPressureIn(k, static_cast<double>(point.GetPressure() - 1.0f));
        data.SetPressureOut(k, static_cast<double>(point.GetPressureOut() - 1.0f));
        data.SetPressureAmb(k, static_cast<double>(point.GetPressureAmb() * 1000.0f));
        data.SetHumidity(k, point.GetHumidity());
        data.SetRefUsed(k, point.GetRefInstr());
        pressures.push_back(point.GetPressure());
        temperatures.push_back(point.GetTemperature());
        ++k;
    }
    const TDateTime now = Now();
    data.SetParameter("CalibPressure", meanAboveZero(pressures));
    data.SetParameter("SetTemp", meanAboveZero(temperatures));
    data.SetParameter("Date", DateToStr(now));
    data.SetParameter("Time", TimeToStr(now));
    data.SetParameter("Mode", "Flow");
    data.SetParameter("OperatorName", document_->GetPropertyText("OperatorsName"));
    data.SetParameter("Range", singleText(range));
    data.SetParameter("Unit", document_->GetPropertyText("Unit"));
    // The gas slot's own values: the instrument shows the selected slot's only after the sync.
    device->syncLutSelect();
    data.SetParameter("Gas", device->getValueAsString(kGas, true));
    data.SetParameter("Gain", device->getValueAsString(kGain, true));
    data.SetParameter("HeatPower", device->getValueAsString(kHeatPower, true));

    if (path == lastFile_ && lastDataNumber_ + 1 == number &&
        Screen().messageBox(GetText(kOverwriteDataSet), GetText(kOverwriteDataSetCaption), MsgButtons::YesNo,
                            MsgIcon::Question, MsgResult::No) == MsgResult::Yes)
        --number;
    data.SetNumber(number);
    data.WriteIni(path);
    lastDataNumber_ = number;
    lastFile_ = path;
    return true;
}

bool TExportData::ImportColumn(const std::string& header, int column) {
    (void)column; // the header names the column
    explained_ = false;
    if (!document_)
        return false;
    const std::vector<std::string> lines = splitLines(Screen().clipboardText());
    const TListRowElement* target = nullptr;
    for (const auto& [number, definition] : document_->GetColumns()) {
        const std::string heading = GetText(definition.GetHeadingTextId());
        // An empty heading would occur in every header.
        if (!heading.empty() && header.find(heading) != std::string::npos) {
            target = &definition;
            break;
        }
    }
    if (lines.empty()) {
        Screen().messageBox(GetText(kClipboardEmpty), GetText(kError), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    if (!target)
        return false;
    std::vector<TListElement>& points = document_->GetElementList();
    const int n = static_cast<int>(lines.size());
    const int m = static_cast<int>(points.size());
    // All lines are judged before anything changes: one number per point, or nothing is imported.
    if (n != m) {
        explained_ = true;
        Screen().messageBox(FormatIntegers(GetText(kImportCountDiffers), {n, m}), GetText(kError), MsgButtons::Ok,
                            MsgIcon::None);
        return false;
    }
    const int index = TListElement::GetColumnIndex(target->GetName());
    const bool numeric = target->GetName() != "RefInstr" && target->GetName() != "Note";
    const auto refuse = [this](int line) {
        explained_ = true;
        Screen().messageBox(FormatIntegers(GetText(kImportNoNumber), {line}), GetText(kError), MsgButtons::Ok,
                            MsgIcon::None);
        return false;
    };
    // Each line is set into a copy of its point; the copies are what the points become. A number the
    // point refuses (one it cannot hold) refuses the import as a line that is no number does.
    std::vector<TListElement> imported = points;
    for (int i = 0; i < n; ++i) {
        std::string value = trimmed(lines[static_cast<std::size_t>(i)]);
        if (numeric) {
            double number = 0;
            if (!TryTextToDoubleEitherSeparator(value, number))
                return refuse(i + 1);
            // Either separator is taken; the point reads the user's.
            for (char& c : value)
                if (c == '.' || c == ',')
                    c = DecimalSeparator();
        }
        CHeldConversionNotices refused;
        imported[static_cast<std::size_t>(i)].SetValueFromString(index, value);
        if (refused.Any()) {
            refused.Drop();
            return refuse(i + 1);
        }
    }
    points = std::move(imported);
    return true;
}

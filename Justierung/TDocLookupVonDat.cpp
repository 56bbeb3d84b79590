/*
 * Fills the lookup document from a production data file. One data set, numbered by dataIndex_,
 * becomes the points, and the points are written back as that set. LocateFile picks the file and
 * resets the set number to 0. OpenFile reads the set only when the number is not 0, and otherwise
 * starts from the instrument's identity and the default points. Process stores the adjusted table
 * in the same file under nextLutIndex_. The four integer properties sit right after the base's, in
 * kPropertyNames order.
 */
#include "Justierung/TDocLookupVonDat.h"

#include "Justierung/DATA.h"
#include "Justierung/DatFile.h"
#include "Justierung/ProductionDataPath.h"
#include "devices/CDeviceNew.h"
#include "foundation/DateTimes.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "platform/Trace.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace {

// The box of a save without a data set number.
constexpr int kNoDataSetText = 92;
constexpr int kNoDataSetCaption = 93;
// The box of a table that went to the instrument but not into the production data file.
constexpr int kTableNotStored = 1400;

// Parameter ids of the instrument.
constexpr int kSerialNumber = 17;
constexpr int kFlowUnit = 21;
constexpr int kFlowRange = 29;
constexpr int kGas = 34;
constexpr int kGain = 70;
constexpr int kHeatPower = 71;
constexpr int kDynamic = 72;

// Index i names property PropDatSerialNumber + i; FindProperty, and the range check in
// SetProperty, rely on the four numbers being consecutive in this order.
const char* const kPropertyNames[] = {"SerialNumber", "DataIndex", "NextDataIndex", "NextLutIndex"};

// A point the curve lacks reads as 0.0, so curves shorter than the set-flow curve give zeros
// rather than failing.
double pointOf(const TCurve& curve, int point) {
    const auto it = curve.find(point);
    return it == curve.end() ? 0.0 : it->second.Value;
}

// The mean of the values above 0, as the adjustment takes its calibration pressure: in single
// precision, 0 when none is above 0.
std::string meanAboveZero(const std::vector<float>& values) {
    // Example: {1.2, 0, 0.8} skips the 0, sums 2.0 over 2 values and gives 1.0; {0, -1} gives 0.
    float sum = 0;
    int count = 0;
    for (float value : values)
        if (value > 0) {
            sum += value;
            ++count;
        }
    return FloatToStr(static_cast<double>(count > 0 ? sum / static_cast<float>(count) : 0.0f));
}

} // namespace

// The extension and default path are set before EnsureLookupFolder, which creates that path.
TDocLookupVonDat::TDocLookupVonDat(TDocument* parent) : TDocLookup(parent) {
    SetProperty(PropDefaultFileExt, std::string("dat"));
    SetProperty(PropDefaultFilePath, std::string(LookupFolder));
    EnsureLookupFolder();
}

TDocLookupVonDat::~TDocLookupVonDat() = default;

void TDocLookupVonDat::EnsureLookupFolder() const {
    // The LastFile and the adjustment's input file live there.
    EnsureDefaultFolder("TDocLookupVonDat");
}

// ---------------------------------------------------------------- properties

int TDocLookupVonDat::FindProperty(const std::string& name) const {
    // The loop tries only this kind's four names; any other name goes to the base lookup.
    for (int i = 0; i < 4; ++i)
        if (name == kPropertyNames[i])
            return PropDatSerialNumber + i;
    return TDocLookup::FindProperty(name);
}

int TDocLookupVonDat::GetProperty(int number, TPropertyValue& value) const {
    switch (number) {
    case PropDatSerialNumber:
        value = Header().serialNumber;
        return number;
    case PropDataIndex:
        value = dataIndex_.load();
        return number;
    case PropNextDataIndex:
        value = nextDataIndex_.load();
        return number;
    case PropNextLutIndex:
        value = nextLutIndex_.load();
        return number;
    default:
        return TDocLookup::GetProperty(number, value);
    }
}

bool TDocLookupVonDat::SetProperty(int number, const TPropertyValue& value) {
    // Numbers outside the four go to the base unchanged. Within them, only an int32 value is
    // taken, so a double or a text is refused with false and stores nothing.
    if (number < PropDatSerialNumber || number > PropNextLutIndex)
        return TDocLookup::SetProperty(number, value);
    const auto* integer = std::get_if<std::int32_t>(&value);
    if (!integer)
        return false;
    switch (number) {
    case PropDatSerialNumber: {
        // The serial number lives in the shared header, so it is read, changed and stored back as
        // one record under the document's lock.
        THeader header = Header();
        header.serialNumber = *integer;
        StoreHeader(header);
        break;
    }
    case PropDataIndex:
        dataIndex_ = *integer;
        break;
    case PropNextDataIndex:
        nextDataIndex_ = *integer;
        break;
    // The range check above leaves only PropNextLutIndex for this branch.
    default:
        nextLutIndex_ = *integer;
        break;
    }
    return true;
}

// ---------------------------------------------------------------- definitions and points

std::vector<std::string> TDocLookupVonDat::ReferenceChoices() {
    std::vector<std::string> choices;
    IMainWindowServices* window = MainWindow();
    if (TDocRefDeviceList* list = window ? window->referenceDeviceList() : nullptr)
        for (const TRefDevice& device : list->GetDevices())
            choices.push_back(device.SerialNo);
    // The choice column always gets at least one entry: the NoReferenceDevices text when no
    // reference device list or no device is found.
    if (choices.empty())
        choices.emplace_back(NoReferenceDevices);
    return choices;
}

void TDocLookupVonDat::BuildColumns(bool leaveOutDefaultPoints) {
    ClearTable();
    const std::string unit = Header().unit;
    const std::string error = NormalizeDecimalSeparator("0.0");
    const std::string pressure = NormalizeDecimalSeparator("0.989");
    const std::string temperature = NormalizeDecimalSeparator("24.0");
    // Name, caption and heading texts; IsProperty, IsColumn, IsDefault, IsVisible; choices, kind, unit.
    const TListRowElement definitions[] = {
        {"Nominal", 534, 535, false, true, false, false, {""}, 2, "[%]", 0},
        {"DUT", 536, 537, false, true, false, false, {""}, 2, unit, 0},
        {"Reference", 538, 539, false, true, false, false, {""}, 2, unit, 0},
        {"Error", 540, 541, false, true, false, false, {error}, 2, "%", 0},
        {"Pressure", 542, 543, true, true, true, true, {pressure}, 2, "[bar a]", 0},
        {"PressureOut", 546, 547, true, true, true, true, {pressure}, 2, "[bar a]", 0},
        {"PressureAmb", 548, 549, true, true, true, true, {pressure}, 2, "[bar a]", 0},
        {"Temperature", 544, 545, true, true, true, true, {temperature}, 2, "[\u00b0C]", 0},
        {"Humidity", 550, 551, true, true, true, true, {"10"}, 2, "[%]", 0},
        {"RefInstr", 552, 553, true, true, true, true, ReferenceChoices(), TListRowElement::KindChoice, "",
         0},
        {"Note", 554, 555, false, false, false, false, {"Kommentar"}, 2, "", 0},
    };
    // Keys 0 to 10 follow the array order. GetColumnByName returns the first definition in key
    // order, so a repeated name would resolve to the earlier row.
    auto& columns = GetColumns();
    std::int32_t key = 0;
    for (const TListRowElement& definition : definitions)
        columns.insert_or_assign(key++, definition);
    if (leaveOutDefaultPoints)
        return;

    // Ten points from 100 % down to 0 %. Each goes in at the next position, which equals the
    // current count, so each is appended and the list keeps this order.
    const float nominals[] = {100, 80, 60, 40, 20, 15, 10, 5, 2, 0};
    int position = 0;
    for (float nominal : nominals)
        InsertElement(position++, TListElement(this, nominal), false);
    // InsertElement marks the document modified. The default table counts as unchanged, so the
    // flag is cleared before the views are told.
    SetModified(false);
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

// ---------------------------------------------------------------- locating and opening

void TDocLookupVonDat::LocateFile() {
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    if (!device)
        return;
    // The serial property takes the value the instrument reports now, read with true. The file
    // lookup below uses the stored serial text, read with false.
    SetProperty(PropDatSerialNumber, device->getValueAsInt(kSerialNumber, true));
    std::string file = GetPropertyText("LastFile");
    // The stored serial text, never one asked of the instrument now: the list knows it by that name.
    if (const auto production =
            justierung::ProductionDataFile(device->getType(), device->getSerialNumber(false))) {
        std::error_code error;
        // The production data file wins over LastFile only when it exists as a regular file. A
        // failed check sets error and leaves LastFile.
        if (std::filesystem::is_regular_file(*production, error))
            file = production->string();
    }
    SetPropertyByName("File", file);
    // After locating, the set number is 0, so the following OpenFile builds the document from the
    // instrument instead of reading a set.
    dataIndex_ = 0;
}

bool TDocLookupVonDat::OpenFile(const std::string& path) {
    // The conditions are checked in order. A file that cannot be opened never reaches the base
    // OpenFile. Any failure falls through to the rebuild below, and the answer is then false.
    if (dataIndex_ != 0 && std::ifstream(path, std::ios::binary).is_open() && TDocLookup::OpenFile(path))
        return true;

    // No data set chosen: the document starts from what the instrument says of itself.
    SetModified(true);
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    THeader header = Header();
    if (device) {
        device->syncLutSelect();
        ReadDeviceIdentity(*device, header);
    }
    // A fresh document shows ranges in the first way, carries the operator placeholder and is
    // dated today.
    header.showRangeAs = 1;
    header.operatorsName = NoOperatorName;
    header.creationDate = DateToStr(Now());
    StoreHeader(header);
    BuildColumns(false);
    return false;
}

// ---------------------------------------------------------------- the data set

void TDocLookupVonDat::ReadData(std::istream&) {
    ReadData();
}

void TDocLookupVonDat::ReadData() {
    // Set 0 is a set like any other (the lookup export writes DATA0 into a new file); only a negative
    // number, a new verification, has nothing to read.
    if (dataIndex_ < 0)
        return;
    // Identity values come from the instrument when one is selected. Without one, the stored
    // header keeps them, while gas, operator and date always come from the set.
    const std::shared_ptr<CDeviceNew> device = SelectedDevice();
    THeader header = Header();
    if (device)
        device->syncLutSelect();
    DatFile file(GetPropertyText("File"));
    file.Read();
    if (device) {
        header.unit = device->getValueAsString(kFlowUnit, true);
        header.serialNumber = device->getValueAsInt(kSerialNumber, true);
        header.range = TextToFloat(device->getValueAsString(kFlowRange, true));
        header.dynamic = TextToFloat(device->getValueAsString(kDynamic, true));
        // Example: range 200 and dynamic 10 give an end value of 20; a dynamic of 0 gives 0
        // instead of dividing.
        header.endValue = header.dynamic == 0 ? 0.0f : header.range / header.dynamic;
    }
    // A number the file does not hold reads as a set without points or keys.
    DATA data;
    if (const DATA* held = file.GetDataSet(dataIndex_))
        data = *held;
    const TCurve setFlow = data.GetSetFlow();
    const TCurve flowRef = data.GetFlowRef();
    const TCurve flowDevice = data.GetFlowDevice();
    const TCurve tempDevice = data.GetTempDevice();
    const TCurve pressureIn = data.GetPressureIn();
    const TCurve pressureOut = data.GetPressureOut();
    const TCurve pressureAmb = data.GetPressureAmb();
    const TCurve humidity = data.GetHumidity();
    const std::map<int, std::string> refUsed = data.GetRefUsed();
    header.media = data.GetParameter("Gas");
    header.operatorsName = data.GetParameter("OperatorName");
    header.creationDate = data.GetParameter("Date");
    // ShowRangeAs is the workbench's display choice; the header copy keeps it.
    StoreHeader(header);

    BuildColumns(true);
    const int count = static_cast<int>(setFlow.size());
    for (int i = 0; i < count; ++i) {
        // A range of 0 leaves nothing to relate the set-point to: the nominal is 0 then.
        const double nominal = header.range == 0 ? 0.0 : pointOf(setFlow, i) * 100.0 / header.range;
        const auto ref = refUsed.find(i);
        const TListElement point(
            ref == refUsed.end() ? std::string() : ref->second, std::string(), static_cast<float>(nominal),
            static_cast<float>(pointOf(flowRef, i)), static_cast<float>(pointOf(flowDevice, i)),
            static_cast<float>(pointOf(pressureIn, i) + 1.0),
            static_cast<float>(pointOf(pressureOut, i) + 1.0),
            static_cast<float>(pointOf(pressureAmb, i) * 0.001), static_cast<float>(pointOf(tempDevice, i)),
            static_cast<float>(pointOf(humidity, i)), this);
        InsertElement(i, point, false);
    }
    // The views are told before the modified flag is cleared, so they still see the document as
    // modified while they refresh.
    UpdateAllViews(WM_DOC_UPDATE, true, this);
    SetModified(false);
}

void TDocLookupVonDat::WriteData(std::ostream&) {
    WriteDataSet();
}

void TDocLookupVonDat::WriteData() {
    WriteDataSet();
}

bool TDocLookupVonDat::WriteDataSet() {
    const std::int32_t number = dataIndex_;
    // A negative set number has no set to write: the box tells the user, and nothing reaches the
    // file.
    if (number < 0) {
        Screen().messageBox(GetText(kNoDataSetText), GetText(kNoDataSetCaption), MsgButtons::Ok,
                            MsgIcon::None);
        return false;
    }
    DATA data;
    data.SetFlowMode(true);
    data.SetNumber(number);
    std::vector<float> pressures;
    std::vector<float> temperatures;
    int k = 0;
    // k numbers the points from 0 in list order, the same index ReadData uses to rebuild them.
    for (const TListElement& point : GetElementList()) {
        data.SetFlowDevice(k, point.GetDUT());
        data.SetSetFlow(k, point.GetDUT());
        data.SetFlowRef(k, point.GetReference());
        data.SetTempDevice(k, point.GetTemperature());
        data.SetPressureIn(k, static_cast<double>(point.GetPressure()) - 1.0);
        data.SetPressureOut(k, static_cast<double>(point.GetPressureOut()) - 1.0);
        data.SetPressureAmb(k, static_cast<double>(point.GetPressureAmb()) * 1000.0);
        data.SetHumidity(k, point.GetHumidity());
        data.SetRefUsed(k, point.GetRefInstr());
        pressures.push_back(point.GetPressure());
        temperatures.push_back(point.GetTemperature());
        ++k;
    }

    THeader header = Header();
    const TDateTime now = Now();
    // Only values above 0 count, so unset pressures or temperatures of 0 do not pull the mean
    // down.
    data.SetParameter("CalibPressure", meanAboveZero(pressures));
    data.SetParameter("SetTemp", meanAboveZero(temperatures));
    data.SetParameter("Date", DateToStr(now));
    data.SetParameter("Time", TimeToStr(now));
    data.SetParameter("Mode", "Flow");
    data.SetParameter("OperatorName", header.operatorsName);
    // Without points there is no first reference flow to stand for the range.
    const std::vector<TListElement>& points = GetElementList();
    // The first point's reference flow is written as the range; BuildColumns puts the 100 % point
    // first.
    data.SetParameter("Range", points.empty() ? "0" : FloatToStr(points.front().GetReference()));
    // Without an instrument the unit is the document's own and the instrument's keys stay out.
    if (const std::shared_ptr<CDeviceNew> device = SelectedDevice()) {
        header.unit = device->getValueAsString(kFlowUnit, true);
        data.SetParameter("Unit", header.unit);
        device->syncLutSelect();
        data.SetParameter("Gas", device->getValueAsString(kGas, true));
        data.SetParameter("Gain", device->getValueAsString(kGain, true));
        data.SetParameter("HeatPower", device->getValueAsString(kHeatPower, true));
        StoreHeader(header);
    } else {
        data.SetParameter("Unit", header.unit);
    }

    // The set goes to the file in the File property, and the modified flag is cleared right after
    // that call.
    data.WriteIni(GetPropertyText("File"));
    SetModified(false);
    return true;
}

// ---------------------------------------------------------------- saving

void TDocLookupVonDat::Commit() {
    // An unchanged document writes nothing.
    if (!IsModified())
        return;
    const std::string name = GetPropertyText("FileName");
    // A document still under its default name has no file of its own, so it goes through SaveAs to
    // get one.
    if (name == GetDefaultDocumentName()) {
        SaveAs("");
        return;
    }
    UpdateAllViews(WM_DOC_UPDATE, true, this);
    // An empty name skips the write; the views were still told.
    if (!name.empty())
        WriteDataSet();
}

bool TDocLookupVonDat::SaveAs(const std::string& path) {
    // With no usable path, the views are asked to pick one (WM_DOC_SAVE_AS), and the name is
    // checked afterwards.
    if (path.empty() || path == GetDefaultDocumentName())
        UpdateAllViews(WM_DOC_SAVE_AS, false, this);
    else
        SetPropertyByName("File", path);
    const std::string name = GetPropertyText("FileName");
    // If no name or no file resulted, for example when the user gave no path, nothing is written
    // and the answer is false.
    if (name.empty() || name == GetDefaultDocumentName() || GetPropertyText("File").empty())
        return false;
    return WriteDataSet();
}

// ---------------------------------------------------------------- the instrument operations

bool TDocLookupVonDat::Process() {
    // The instrument may hold the new table once it was sent, whatever followed: the production data
    // file keeps it.
    return ProcessKeepingTables("TDocLookupVonDat::Process", kTableNotStored,
                                [this](TLutCopies& tables, int deviceType) {
                                    const std::int32_t next = nextLutIndex_;
                                    // A negative next index stores the table as number 0. Example:
                                    // -1 gives table 0, 3 gives table 3.
                                    tables.after.setNumber(next < 0 ? 0 : next);
                                    tables.after.setParameter("User", Header().operatorsName);
                                    tables.after.writeToIni(GetPropertyText("File"), deviceType);
                                });
}

bool TDocLookupVonDat::SaveBackup(const std::string& name) {
    // The name becomes part of a path: a serial number's digits and nothing else.
    if (!justierung::IsSerialNumberDigits(name))
        return false;
    // Backups go to a "lookup" folder beside the executable. If creating it fails, error holds the
    // reason and WriteBackupOnce then reports the failure itself.
    const std::filesystem::path folder = platform::executableFolder() / "lookup";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return WriteBackupOnce((folder / (name + ".lookup")).string());
}

#include "params/CParamAdjustRangeLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "devices/TLutWalk.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/GridTable.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"
#include "shell/LineLost.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kControllerFunction = 2;
constexpr int kFirstUserTable = 2;
constexpr int kDensityId = ::Density;

constexpr int kTextNotice = 23;
constexpr int kTextQuestionCaption = 91;
constexpr int kTextNotNumber = 96;
constexpr int kTextInput = 103;
constexpr int kTextAttention = 104;
constexpr int kTextRangeNotNumber = 1742;
constexpr int kTextRangeQuestion = 193;
constexpr int kTextNoTable = 710;
constexpr int kTextTableOne = 711;
constexpr int kTextNoTableHint = 712;
constexpr int kTextEmpty = 728;
constexpr int kTextDynamicAbove = 782;
constexpr int kTextRangeAbove = 783;
constexpr int kTextUnitFactor = 793;
constexpr int kTextDynamicZero = 944;
constexpr int kTextStandard20 = 1049;
constexpr int kTextStandard0 = 1050;
constexpr int kTextStandardOther = 1051;
constexpr int kTextNormal = 1052;
constexpr int kTextMass = 1053;
constexpr int kTextNoDensity = 1055;
constexpr int kTextTemperature = 1056;
constexpr int kTextPressure = 1057;
constexpr int kTextKnScale = 1103;
constexpr int kTextNotConfirmed = 1381;
constexpr int kTextEditedTable = 1702; // "%s": the entry of the table the page shows
constexpr int kTextIncompleteTable = 2140; // "%d": the entry of a slot that may hold a half-written table

bool IsEnter(int key) {
    return key == CParamBaseOptionLogic::kKeyEnter;
}

} // namespace

CParamAdjustRangeLogic::CParamAdjustRangeLogic(IParamPageView& view) : CParamBaseOptionLogic(view) {
    UpdateView = [this] { UpdateViewFromDevice(); };
    ApplyChanges = [this] { ApplyToDevice(); };
    // The scale is written as typed (expert view); the range, the dynamic and the reference
    // conditions have checks of their own (CheckInputs).
    NumberField scale;
    scale.name = "LEditkn_scale";
    scale.text = &KnScale.text;
    scale.whole = false;
    AddNumberField(scale);
    Temp.enabled = false;
    Druck.enabled = false;
    Dichte.visible = false;
    Density.enabled = false;
    CaliMax.enabled = false;
    Min.enabled = false;
}

CParamAdjustRangeLogic::~CParamAdjustRangeLogic() = default;

std::string CParamAdjustRangeLogic::UnitText() const {
    return UnitIndex >= 0 && static_cast<std::size_t>(UnitIndex) < Units.size()
               ? Units[static_cast<std::size_t>(UnitIndex)]
               : std::string();
}

void CParamAdjustRangeLogic::Balloon(const std::string& anchor, bool refused, const std::string& text) {
    Screen().showBalloonHint(anchor, refused ? BalloonIcon::Error : BalloonIcon::Warning,
                             GetText(refused ? kTextInput : kTextAttention), text, kBalloonMs,
                             [this] { BalloonHintErrorClose(); });
}

bool CParamAdjustRangeLogic::Fail(Field& field, const std::string& anchor, int message) {
    Balloon(anchor, true, GetText(message));
    field.red = true;
    view_.ModelChanged();
    return false;
}

namespace {

// The put-back reads the selected table before it writes the access: whether its last request, a
// read or a write, met a lost line (no reply, a short or corrupt one, or the line gone), or its write
// was cut by one.
bool PutBackMetALostLine(const CDeviceNew& device) {
    const CInterface* port = device.getInterface();
    const TReplyVerdict verdict = port ? port->getLastReplyVerdict() : TReplyVerdict::Usable;
    return LastWriteCutByLostLine(&device) ||
           (port && (port->isLineGone() || verdict == TReplyVerdict::Silent || verdict == TReplyVerdict::Short ||
                     verdict == TReplyVerdict::FailedCheck));
}

} // namespace

std::string CParamAdjustRangeLogic::EntryOfTable(CDeviceNew& device, int table) {
    return std::to_string(table - 1) + ": " + device.getValueAsString(GasMediumShort, true);
}

void CParamAdjustRangeLogic::CheckExpertClick(bool ticked) {
    ExpertChecked = ticked;
    for (Field* field : {&KnSccm, &KnScale, &KnUnit, &Density, &CaliMax})
        field->visible = ticked;
    DensityRowVisible = ticked;
    Dichte.visible = ticked;
}

void CParamAdjustRangeLogic::ShowPage() {
    CPageHourglass hourglass;
    CPollingPause polling;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    for (Field* field : {&Bereich, &Dynamic})
        field->enabled = true;
    CheckExpertClick(ExpertChecked);
    for (Field* field : {&KnSccm, &KnUnit, &KnScale, &Bereich, &Dynamic, &Min})
        field->text.clear();
    if (!device)
        return;
    const std::string unit = device->getValueAsString(FlowEinheit, true);
    converter_ = std::make_unique<TUnitConverter>(unit);
    Units.clear();
    UnitIndex = -1;
    for (int i = 0;; ++i) {
        const std::string name = TUnitConverter::GetUnitName(i);
        if (name.empty())
            break;
        Units.push_back(name);
    }
    const int selectedTable = device->getValueAsInt(LutSelect, true);
    int table = selectedTable;
    if (table == 0)
        table = device->getValueAsInt(LutAccess, true);
    if (table == 0)
        table = kFirstUserTable;
    GasEntries.clear();
    GasIndex = -1;
    tableHeaders_.clear();
    std::string selected;
    {
        // The gas list walks every table, the page shows the one it edits; afterwards the access is
        // on the selected table again, however the walk ended.
        TLutWalk walk(*device);
        const int count = std::min(device->getValueAsInt(LutCount, true), kMaxTables);
        for (int k = kFirstUserTable; k < count; ++k) {
            device->setValueAsFloat(LutAccess, k, true);
            if (device->getValueAsInt(LookupIdent, true) > 0) {
                TableHeader header;
                header.gas = device->getValueAsString(GasMediumShort, true);
                header.range = device->getValueAsFloat(FlowRange, true);
                header.unit = device->getValueAsString(FlowEinheit, true);
                GasEntries.push_back(std::to_string(k - 1) + ": " + header.gas);
                tableHeaders_[k] = header;
            }
        }
        PageTable = table;
        device->setValueAsFloat(LutAccess, table, true);
        UpdateViewFromDevice();
        selected = EntryOfTable(*device, table);
    }
    for (std::size_t i = 0; i < GasEntries.size(); ++i)
        if (GasEntries[i] == selected)
            GasIndex = static_cast<int>(i);
    if (TDocParamDump* cache = device->getParamDump())
        cache->writeUndoFile();
    ShowView();
    // Said once the page is on the screen, under the gas list. Without a selected table the instrument
    // measures with none of the listed ones: the page says which table it shows and writes.
    std::string hint;
    if (selectedTable == 0) {
        hint = GetText(kTextNoTable);
        if (table == kFirstUserTable)
            hint += " " + GetText(kTextNoTableHint);
        hint += " " + FormatIntegers(GetText(kTextEditedTable), {selected});
    } else if (table == 1) {
        hint = GetText(kTextTableOne);
    }
    if (!hint.empty())
        Screen().showBalloonHint("ComboGasart", BalloonIcon::Information, GetText(kTextNotice), hint, kBalloonMs);
}

void CParamAdjustRangeLogic::HidePage() {
    converter_.reset();
}

void CParamAdjustRangeLogic::Reload() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    TLutWalk walk(*device);
    selectPageTable(*device);
    UpdateViewFromDevice();
}

void CParamAdjustRangeLogic::showHeldTable(CDeviceNew& device, int confirmed) {
    const auto showTable = [this](int table) {
        GasIndex = -1;
        for (std::size_t i = 0; i < GasEntries.size(); ++i)
            if (GasEntries[i].rfind(std::to_string(table - 1) + ":", 0) == 0)
                GasIndex = static_cast<int>(i);
    };
    if (confirmed > 0)
        showTable(confirmed);
    try {
        TLutWalk walk(device);
        const int table = confirmed > 0 ? confirmed : device.getValueAsInt(LutSelect, true);
        if (table > 0)
            PageTable = table;
        showTable(PageTable);
        selectPageTable(device);
        UpdateViewFromDevice();
    } catch (...) {
        // The line is still gone: its loss has been told; the page shows no values it cannot vouch for.
        for (Field* field : {&Bereich, &Dynamic, &Min, &KnSccm, &KnScale, &KnUnit, &Density, &CaliMax, &Temp,
                             &Druck, &Dichte})
            field->text.clear();
        UnitLabel.clear();
        UnitIndex = -1;
        if (confirmed == 0)
            GasIndex = -1;
    }
    view_.ModelChanged();
}

void CParamAdjustRangeLogic::nameTableInGrid(CDeviceNew& device, int table) {
    if (const auto header = tableHeaders_.find(table); header != tableHeaders_.end())
        params::ShowTableInGrid(device, header->second.gas, header->second.range, header->second.unit);
}

void CParamAdjustRangeLogic::selectPageTable(CDeviceNew& device) {
    // The device grid points the instrument's table access at the selected table whenever it refreshes
    // a row; the page reads and writes the table it shows.
    if (PageTable > 0)
        device.setValueAsFloat(LutAccess, PageTable, true);
}

void CParamAdjustRangeLogic::UpdateViewFromDevice() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    const std::string unit = device->getValueAsString(FlowEinheit, true);
    UnitIndex = -1;
    for (std::size_t i = 0; i < Units.size(); ++i)
        if (Units[i] == unit)
            UnitIndex = static_cast<int>(i);
    const std::string density = device->getValueAsString(kDensityId, true);
    ApplyVisible = true;
    Density.text = density;
    Dichte.text = density;
    converter_->SetDensity(IsValidDensity(density) ? TextToDoubleSilent(density) : 1.0);
    KnSccm.text = device->getValueAsString(kn_sccm, true);
    KnUnit.text = device->getValueAsString(kn_Unit, true);
    HeldKnUnit = TextToDouble(KnUnit.text);
    KnScale.text = device->getValueAsString(kn_Scale, true);
    const std::string temperature = device->getValueAsString(RefTemp, true);
    const std::string pressure = device->getValueAsString(RefPressure, true);
    const std::string density2 = device->getValueAsString(kDensityId, true);
    HeldRefTemperature = TextToDouble(temperature);
    HeldRefPressure = TextToDouble(pressure);
    HeldDensity = TextToDouble(density2);
    Temp.text = temperature;
    Druck.text = pressure;
    Dichte.text = density2;
    UpdateReferenceConditions(unit);
    // The range is shown in the instrument's unit and conditions; only a change of either converts it.
    converter_ = std::make_unique<TUnitConverter>(unit, TextToDoubleSilent(Temp.text), TextToDoubleSilent(Druck.text),
                                                  IsValidDensity(density) ? TextToDoubleSilent(density) : 1.0);
    CalibrationMaximum = converter_->ToBaseUnit(TextToDouble(device->getValueAsString(Offset_k0, true)) *
                                                TextToDouble(KnSccm.text) * HeldKnUnit);
    CaliMax.text = FormatValue("%.10f", CalibrationMaximum) + " [sccm]";
    HeldRange = device->getValueAsFloat(FlowRange, true);
    // A range the instrument holds as 0 or less is shown as it is, never through a logarithm.
    Bereich.text = FormatDecimal("0.######", HeldRange);
    Dynamic.text = device->getValueAsString(MessdynamikLimitierung, true);
    ShowMinimum(TextToDouble(Dynamic.text));
    UnitLabel = unit;
    if (const auto header = tableHeaders_.find(PageTable); header != tableHeaders_.end()) {
        header->second.range = HeldRange;
        header->second.unit = unit;
    }
    markDirty(false);
}

void CParamAdjustRangeLogic::OnLutChange(int entry) {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || entry < 0 || static_cast<std::size_t>(entry) >= GasEntries.size())
        return;
    // Before anything: the put-back of a choice that was not written reads the instrument.
    if (RefusedWhileOff()) {
        view_.ModelChanged();
        return;
    }
    const std::string& text = GasEntries[static_cast<std::size_t>(entry)];
    if (text.empty() || text[0] < '1' || text[0] > '9')
        return;
    const int table = text[0] - '0' + 1;
    // A slot a cut write may have left half-written is never chosen to measure with: nothing is
    // written, and the list goes back to the page's table.
    if (device->tableMayBeIncomplete(table)) {
        Balloon("ComboGasart", true, FormatIntegers(GetText(kTextIncompleteTable), {static_cast<long long>(table - 1)}));
        view_.ModelChanged();
        return;
    }
    GasIndex = entry;
    CPageHourglass hourglass;
    bool chosen = false;
    bool selected = false;
    // The choice writes the instrument's selection: a line lost on the way is told as for the page's
    // other writes, in one message saying what the instrument confirmed.
    // Cut short, the page shows what the instrument now holds, not the table it showed before, and
    // shows it before the message opens.
    const bool done = RunWrites(
        [&] {
            if (device->getValueAsInt(LutAccess, true) == table)
                return;
            chosen = true;
            PageTable = table;
            {
                // LutAccess := LutSelect is the walk's own put-back; the page's table is then the selected one.
                TLutWalk walk(*device);
                Confirm(device->setValueAsFloat(LutSelect, table, true), LutSelect);
                selected = true;
                nameTableInGrid(*device, table);
                walk.end();
            }
            Noted(device->setValueAsFloat(Softreset, 1.0, true), Softreset);
            UpdateViewFromDevice();
        },
        [&] { showHeldTable(*device, selected ? table : 0); });
    // The instrument measures with the table it confirmed: the grid names it as the page now knows
    // it, also where the grid's own refresh meets a line that fails.
    if (selected)
        nameTableInGrid(*device, table);
    if (!done || !chosen)
        return;
    if (IMainWindowServices* window = MainWindow())
        window->RefreshDeviceGrid();
    markDirty(true);
}

void CParamAdjustRangeLogic::BtnApplyClick() {
    CPageHourglass hourglass;
    CPollingPause polling;
    params::PageWait(kApplyWaitMs);
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    // The apply writes into the table the page shows; afterwards the access is on the selected one.
    TLutWalk walk(*device);
    const std::string unit = UnitText();
    pendingConditions_.reset();
    // The range written is the text in the field: a text that is no range is refused before anything
    // is asked.
    if (!CheckRangeText())
        return;
    HeldRange = *RangeNumber();
    bool ok = true;
    if (IsStandardFlowUnit(unit)) {
        std::optional<ReferenceConditions> conditions;
        if (AskReferenceConditions)
            conditions = AskReferenceConditions(device, Temp.text, Druck.text);
        ok = conditions.has_value();
        if (ok) {
            // As the instrument will hold them: single precision.
            HeldRefTemperature = static_cast<float>(conditions->temperature);
            HeldRefPressure = static_cast<float>(conditions->pressure);
            Temp.text = FormatDecimal("0.##", HeldRefTemperature);
            Druck.text = FormatDecimal("0.##", HeldRefPressure);
            // Confirmed unchanged, the range stays as typed; other conditions convert it from the
            // ones it was shown in, and the field shows the result before it is checked and written.
            const bool same = converter_ && converter_->GetUnit() == unit &&
                              std::fabs(converter_->GetReferenceTemperature() - TextToDouble(Temp.text)) < 1e-9 &&
                              std::fabs(converter_->GetReferencePressure() - TextToDouble(Druck.text)) < 1e-9;
            if (!same)
                ConvertToUnit(unit);
        }
    }
    const bool valid = CheckInputs() && ok;
    if (!valid)
        return;
    if (ok && IsStandardFlowUnit(unit))
        pendingConditions_ = ReferenceConditions{HeldRefTemperature, HeldRefPressure};
    CParamBaseOptionLogic::BtnApplyClick();
    pendingConditions_.reset();
    selectPageTable(*device);
    UpdateViewFromDevice();
    // The put-back of the access is the apply's last request: a line lost there leaves the page's
    // writes done but the instrument unreachable, which the page's message says like any other cut.
    if (!walk.end() && PutBackMetALostLine(*device))
        throw CExceptions::LineFault(GetText(kTextNotConfirmed), ClassNameOf(*this), EXC_WHERE);
}

void CParamAdjustRangeLogic::ApplyToDevice() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    const std::string unit = UnitText();
    const double knSccm = TextToDouble(KnSccm.text);
    const double knScale = TextToDouble(KnScale.text);
    // The number the check took (CheckInputs before this), never another reading of the text.
    const double dynamic = DynamicNumber().value_or(0.0);
    // Each write the instrument confirms is noted for the message of a line lost part-way.
    // Every write goes into the table the page shows, whatever the grid pointed the access at since.
    if (PageTable > 0)
        Noted(device->setValueAsFloat(LutAccess, PageTable, true), LutAccess);
    // The reference conditions of a confirmed apply, temperature first. An unconfirmed one stops the
    // apply before anything else is written.
    if (const std::optional<ReferenceConditions> conditions =
            std::exchange(pendingConditions_, std::nullopt)) {
        if (!Noted(device->setValueAsFloat(RefTemp, static_cast<float>(conditions->temperature), true),
                   RefTemp) ||
            !Noted(device->setValueAsFloat(RefPressure, static_cast<float>(conditions->pressure), true),
                   RefPressure)) {
            throw UnconfirmedWrite(device.get(), GetText(kTextNotConfirmed), ClassNameOf(*this), EXC_WHERE);
        }
    }
    Noted(device->unlock(), Password);
    Noted(device->setValueAsFloat(FlowSoll, 0.0, true), FlowSoll);
    Noted(device->setValue(FlowEinheit, unit, true), FlowEinheit);
    Noted(device->setValueAsFloat(kn_sccm, knSccm, true), kn_sccm);
    Noted(device->setValueAsFloat(kn_Unit, HeldKnUnit, true), kn_Unit);
    Noted(device->setValueAsFloat(kn_Scale, knScale, true), kn_Scale);
    Noted(device->setValueAsFloat(FlowRange, HeldRange, true), FlowRange);
    Noted(device->setValueAsFloat(MessdynamikLimitierung, dynamic, true), MessdynamikLimitierung);
    markDirty(false);
}

void CParamAdjustRangeLogic::ShowDensityRowOnly() {
    PressureRowVisible = false;
    TemperatureRowVisible = false;
    DensityRowVisible = true;
    Dichte.visible = true;
}

void CParamAdjustRangeLogic::UpdateReferenceConditions(const std::string& unit) {
    ApplyVisible = true;
    if (IsStandardFlowUnit(unit)) {
        const bool near = std::fabs(HeldRefPressure - 1013.0) < 1.0;
        if (HeldRefPressure <= 700.0 || HeldRefPressure >= 1500.0 || std::isnan(HeldRefPressure)) {
            if (const std::shared_ptr<CDeviceNew> device = Device()) {
                device->setValueAsFloat(RefPressure, kResetPressure, true);
                HeldRefPressure = device->getValueAsFloat(RefPressure, true);
            }
            Druck.text = FormatDecimal("0.##", HeldRefPressure);
        } else {
            if (near && std::fabs(HeldRefTemperature - 20.0) < 0.1)
                ConditionsCaption = kTextStandard20;
            else if (near && std::fabs(HeldRefTemperature) < 0.01)
                ConditionsCaption = kTextStandard0;
            else
                ConditionsCaption = kTextStandardOther;
            Temp.text = FormatDecimal("0.##", HeldRefTemperature);
            Druck.text = FormatDecimal("0.##", HeldRefPressure);
        }
        PressureRowVisible = true;
        TemperatureRowVisible = true;
        DensityRowVisible = false;
        Dichte.visible = false;
        Temp.enabled = true;
        Druck.enabled = true;
        Dichte.text = Density.text;
    } else if (IsMassFlowUnit(unit)) {
        if (!IsValidDensity(FloatToStr(HeldDensity))) {
            Screen().messageBox(GetText(kTextNoDensity), GetText(kTextInput), MsgButtons::Ok,
                                MsgIcon::Warning);
            ShowDensityRowOnly();
            ApplyVisible = false;
            return;
        }
        ConditionsCaption = kTextMass;
        ShowDensityRowOnly();
        Temp.enabled = false;
        Druck.enabled = false;
        Dichte.text = Density.text;
    } else if (IsNormalFlowUnit(unit)) {
        ConditionsCaption = kTextNormal;
        const int i = TUnitConverter::IndexOfUnit(unit);
        Druck.text = NormalizeDecimalSeparator(TUnitConverter::GetReferencePressureText(i));
        Temp.text = TUnitConverter::GetReferenceTemperatureText(i);
        PressureRowVisible = true;
        TemperatureRowVisible = true;
        DensityRowVisible = false;
        Dichte.visible = false;
        Temp.enabled = false;
        Druck.enabled = false;
    } else {
        PressureRowVisible = false;
    }
}

double CParamAdjustRangeLogic::SnapUnitFactor(double k) {
    if (!(k > 0.0))
        return k;
    const double lg = std::log10(k);
    const double n = std::trunc(lg);
    return std::fabs(lg - n) < 0.01 ? std::pow(10.0, n) : k;
}

int CParamAdjustRangeLogic::RangeDecimals(double range) {
    if (!(range > 0.0))
        return 3;
    return std::max(0, 3 - static_cast<int>(std::log10(range)));
}

std::string CParamAdjustRangeLogic::RangeText(double range) {
    return FormatFixed("%0.*f", RangeDecimals(range), 10, range);
}

std::string CParamAdjustRangeLogic::RangeTextNotAbove(double limit) {
    // Rounded down, so that the range shown is one the instrument's calibration still covers.
    const double scale = std::pow(10.0, RangeDecimals(limit));
    const double shown = std::floor(limit * scale + 1e-9) / scale;
    return RangeText(shown);
}

std::string CParamAdjustRangeLogic::MinimumText(double minimum) {
    return TrimTrailingZeros(FormatFixed("%0.*f", RangeDecimals(minimum), 10, minimum));
}

void CParamAdjustRangeLogic::ConvertToUnit(const std::string& unit) {
    const double t = TextToDouble(Temp.text);
    const double p = TextToDouble(Druck.text);
    const double density = IsValidDensity(Density.text) ? TextToDoubleSilent(Density.text) : 1.0;
    UnitLabel = unit;
    // A range typed without Enter is the range converted.
    if (const std::optional<double> range = RangeNumber(); range && *range > 0.0)
        HeldRange = *range;
    auto fresh = std::make_unique<TUnitConverter>(unit, t, p, density);
    const TUnitConverter old = converter_ ? *converter_ : TUnitConverter(unit);
    HeldKnUnit = fresh->FromBaseUnit(SnapUnitFactor(old.ToBaseUnit(HeldKnUnit)));
    HeldRange = fresh->FromBaseUnit(old.ToBaseUnit(HeldRange));
    KnUnit.text = FormatValue("%f", HeldKnUnit);
    if (HeldKnUnit < 1e-6 || HeldKnUnit > 1e6)
        Screen().showBalloonHint("LEditkn_unit", BalloonIcon::Warning, GetText(kTextNotice),
                                 GetText(kTextNoTable) + " " + GetText(kTextUnitFactor), kBalloonMs);
    Bereich.text = RangeText(HeldRange);
    const double dynamic = TextToDoubleSilent(Dynamic.text);
    if (dynamic > 0.0)
        Min.text = MinimumText(HeldRange / dynamic);
    converter_ = std::move(fresh);
}

void CParamAdjustRangeLogic::ShowMinimum(double dynamic) {
    if (dynamic > 0.0) {
        params::PageWait(kMinimumWaitMs);
        Min.text = MinimumText(HeldRange / dynamic);
    } else {
        Min.text = "0";
    }
}

bool CParamAdjustRangeLogic::IsValidDensity(const std::string& text) {
    double value = 0.0;
    return TryTextToDoubleEitherSeparator(text, value) && std::isfinite(value) && value > 0.0;
}

bool CParamAdjustRangeLogic::CheckRangeText() {
    Bereich.red = false;
    switch (JudgeNumber(rangeField(), Bereich.text).verdict) {
    case NumberVerdict::Taken:
        return true;
    case NumberVerdict::Empty:
        return Fail(Bereich, "LEditBereich", kTextEmpty);
    case NumberVerdict::Below:
        return Fail(Bereich, "LEditBereich", kTextRangeNotPositive);
    default:
        return Fail(Bereich, "LEditBereich", kTextRangeNotNumber);
    }
}

CParamBaseOptionLogic::NumberField CParamAdjustRangeLogic::fieldOf(int orderId) const {
    NumberField field;
    field.orderId = orderId;
    if (const std::shared_ptr<CDeviceNew> device = Device())
        field.castType = device->getCastType(static_cast<enumOrderID>(orderId));
    return field;
}

CParamBaseOptionLogic::NumberField CParamAdjustRangeLogic::rangeField() const {
    NumberField range = fieldOf(FlowRange);
    // A range may have decimals. One of 0 or less would be written as the instrument's full scale: the
    // range must lie above 0 as typed and as the instrument holds it (1e-50 goes out as 0).
    range.whole = false;
    range.lowest = 0.0;
    range.aboveLowest = true;
    return range;
}

std::optional<double> CParamAdjustRangeLogic::RangeNumber() const {
    const JudgedNumber range = JudgeNumber(rangeField(), Bereich.text);
    return range.taken() ? std::optional<double>(range.value) : std::nullopt;
}

std::optional<double> CParamAdjustRangeLogic::DynamicNumber() const {
    const JudgedNumber dynamic = JudgeNumber(fieldOf(MessdynamikLimitierung), Dynamic.text);
    return dynamic.taken() ? std::optional<double>(dynamic.value) : std::nullopt;
}

bool CParamAdjustRangeLogic::CheckRange() {
    if (!CheckRangeText())
        return false;
    const double r = *RangeNumber();
    const TUnitConverter& converter = converter_ ? *converter_ : TUnitConverter(UnitText());
    // The range held is the one the field shows.
    HeldRange = r;
    // The calibration covers the range as typed and as the instrument will hold it, both in the base
    // unit: a range just below the maximum may go out as the single above it.
    NumberRule calibration;
    calibration.whole = false;
    calibration.highest = CalibrationMaximum;
    if (JudgeLimits(calibration, converter.ToBaseUnit(r), converter.ToBaseUnit(SentNumber(rangeField(), r))) !=
        NumberVerdict::Taken) {
        const double m = converter.FromBaseUnit(CalibrationMaximum);
        const std::string message = FormatFloats(GetText(kTextRangeAbove), {m});
        Balloon("LEditBereich", false, message);
        Bereich.red = true;
        view_.ModelChanged();
        const MsgResult answer =
            Screen().messageBox(message + " " + GetText(kTextRangeQuestion), GetText(kTextQuestionCaption),
                                MsgButtons::YesNo, MsgIcon::Question, MsgResult::No);
        if (answer != MsgResult::Yes) {
            // The field now holds the limit, and that is the range an apply writes: the minimum
            // shown is the one of this range, not of the range before.
            Bereich.text = RangeTextNotAbove(m);
            HeldRange = TextToDouble(Bereich.text);
            const double dynamic = TextToDoubleSilent(Dynamic.text);
            if (IsFloat(Dynamic.text) && dynamic > 0.0)
                Min.text = MinimumText(HeldRange / dynamic);
            view_.ModelChanged();
            return false;
        }
    }
    return true;
}

bool CParamAdjustRangeLogic::CheckDynamic() {
    Dynamic.red = false;
    if (Dynamic.text.empty())
        return Fail(Dynamic, "LEditDynamic", kTextEmpty);
    const std::optional<double> dynamic = DynamicNumber();
    if (!dynamic)
        return Fail(Dynamic, "LEditDynamic", kTextNotNumber);
    NumberField notNegative = fieldOf(MessdynamikLimitierung);
    notNegative.lowest = 0.0;
    if (JudgeLimits(notNegative, *dynamic, SentNumber(notNegative, *dynamic)) != NumberVerdict::Taken)
        return Fail(Dynamic, "LEditDynamic", kTextEmpty);
    const auto d = static_cast<long long>(*dynamic);
    const std::shared_ptr<CDeviceNew> device = Device();
    const bool controller = device && device->isFunctionAvailable(kControllerFunction);
    const int limit = controller ? 1000 : 300;
    std::string warning;
    if (d > limit)
        warning = FormatFloats(GetText(kTextDynamicAbove), {static_cast<double>(limit)});
    else if (d == 0)
        warning = FormatIntegers(GetText(kTextDynamicZero), {1});
    if (!warning.empty()) {
        // A warning only: the value is accepted.
        Balloon("LEditDynamic", false, warning);
        Dynamic.red = true;
        view_.ModelChanged();
    }
    return true;
}

bool CParamAdjustRangeLogic::CheckTemperature() {
    Temp.red = false;
    if (Temp.text.empty())
        return Fail(Temp, "EditTemp", kTextEmpty);
    if (!IsFloat(Temp.text))
        return Fail(Temp, "EditTemp", kTextNotNumber);
    // As typed and as the instrument will hold it: 40.000001 is above 40 though its single is not.
    NumberField temperature = fieldOf(RefTemp);
    temperature.whole = false;
    temperature.lowest = kLowestTemperature;
    temperature.highest = kHighestTemperature;
    const double t = TextToDouble(Temp.text);
    if (JudgeLimits(temperature, t, SentNumber(temperature, t)) != NumberVerdict::Taken)
        return Fail(Temp, "EditTemp", kTextTemperature);
    return true;
}

bool CParamAdjustRangeLogic::CheckPressure() {
    Druck.red = false;
    if (Druck.text.empty())
        return Fail(Druck, "EditDruck", kTextEmpty);
    if (!IsFloat(Druck.text))
        return Fail(Druck, "EditDruck", kTextNotNumber);
    NumberField pressure = fieldOf(RefPressure);
    pressure.whole = false;
    pressure.lowest = kLowestPressure;
    pressure.highest = kHighestPressure;
    const double p = TextToDouble(Druck.text);
    if (JudgeLimits(pressure, p, SentNumber(pressure, p)) != NumberVerdict::Taken)
        return Fail(Druck, "EditDruck", kTextPressure);
    return true;
}

bool CParamAdjustRangeLogic::CheckInputs() {
    if (!CheckRange() || !CheckDynamic())
        return false;
    if (Temp.enabled && !CheckTemperature())
        return false;
    if (Druck.enabled && !CheckPressure())
        return false;
    return true;
}

bool CParamAdjustRangeLogic::AcceptRange() {
    if (!CheckInputs())
        return false;
    Bereich.text = FloatToStr(HeldRange);
    ShowMinimum(TextToDouble(Dynamic.text));
    return true;
}

void CParamAdjustRangeLogic::OnUnitChange(int index) {
    UnitIndex = index;
    const std::string unit = UnitText();
    UpdateReferenceConditions(unit);
    ConvertToUnit(unit);
    markDirty(true);
}

void CParamAdjustRangeLogic::OnBereichEnter(int key) {
    if (!IsEnter(key) || Bereich.text.empty())
        return;
    // A refused entry leaves Apply as it was: enabled, its click would only repeat the refusal.
    if (AcceptRange())
        markDirty(true);
}

void CParamAdjustRangeLogic::OnDynamicEnter(int key) {
    if (!CheckInputs())
        return;
    if (IsEnter(key) && !Dynamic.text.empty()) {
        ShowMinimum(TextToDouble(Dynamic.text));
        markDirty(true);
    }
}

void CParamAdjustRangeLogic::EditTempKeyUp(int key) {
    if (!CheckInputs() || !IsEnter(key))
        return;
    if (!Temp.text.empty()) {
        ConvertToUnit(UnitText());
        markDirty(true);
    }
}

void CParamAdjustRangeLogic::EditDruckKeyUp(int key) {
    if (!CheckInputs() || !IsEnter(key))
        return;
    if (!Druck.text.empty()) {
        ConvertToUnit(UnitText());
        markDirty(true);
    }
}

void CParamAdjustRangeLogic::OnKnScaleEnter(int key) {
    if (IsEnter(key) && !KnScale.text.empty())
        markDirty(true);
}

void CParamAdjustRangeLogic::LEditkn_scaleEnter() {
    Screen().showBalloonHint("LEditkn_scale", BalloonIcon::Information, GetText(kTextQuestionCaption),
                             GetText(kTextKnScale), kBalloonMs);
}

void CParamAdjustRangeLogic::BalloonHintErrorClose() {
    for (Field* field : {&Bereich, &Dynamic, &Temp, &Druck})
        field->red = false;
    view_.ModelChanged();
}

#pragma once
// The measuring-range page without the screen: gas table, flow unit, measuring and dynamic range of
// a generation 4-6 instrument, with the unit scaling values, the calibration range and the reference
// conditions the unit is based on. Every entry is checked before anything is written, and the apply
// writes the set-point 0 first. The Qt page (params/ui/TParamAdjustRange) mirrors the fields; balloons,
// boxes and questions go through the screen seam. Main thread only.

#include "foundation/TUnitConverter.h"
#include "params/CParamBaseOptionLogic.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CParamAdjustRangeLogic : public CParamBaseOptionLogic {
public:
    // An edit of the page as the form shows it.
    struct Field {
        std::string text;
        bool red = false;
        bool enabled = true;
        bool visible = true;
    };

    explicit CParamAdjustRangeLogic(IParamPageView& view);
    ~CParamAdjustRangeLogic() override;

    // The reference temperature (°C) and pressure (mbar absolute) the popup returns.
    struct ReferenceConditions {
        double temperature = 0.0;
        double pressure = 0.0;
    };
    // Opens the reference-conditions popup for the device with the temperature and pressure texts;
    // the conditions when it ended with OK, nothing otherwise. The popup writes nothing: the apply
    // writes them, and only when it goes on. Set by the form; without it the conditions count as
    // refused.
    std::function<std::optional<ReferenceConditions>(
        const std::shared_ptr<CDeviceNew>&, const std::string& temperature, const std::string& pressure)>
        AskReferenceConditions;

    void ShowPage();
    void HidePage();
    void Reload();
    // Apply is the base's: the click below under RunWrites, so a lost line gives the page's one
    // message naming what the instrument confirmed.
    void BtnApplyClick() override;
    // The entry of the gas list at that index was chosen: the instrument selects its table. A line
    // lost on the way is told in one message (RunWrites).
    void OnLutChange(int entry);
    void CheckExpertClick(bool ticked);

    // ---- units, reference conditions and checks
    void UpdateReferenceConditions(const std::string& unit);
    void ConvertToUnit(const std::string& unit);
    void ShowMinimum(double dynamic);
    // A density is usable when its text converts silently to a finite number above 0.
    static bool IsValidDensity(const std::string& text);
    // The decimals the range is shown with (at least 0; a range not above 0 gets 3).
    static int RangeDecimals(double range);
    // The range as the page shows it: with the decimals RangeDecimals gives for it.
    static std::string RangeText(double range);
    // The same for the largest range shown that is not above the limit.
    static std::string RangeTextNotAbove(double limit);
    // The minimum as the page shows it: with the decimals RangeDecimals gives for it, no trailing zeros.
    static std::string MinimumText(double minimum);
    // 10^n when log10(k) lies within 0.01 of its integer part n (truncated toward zero), else k.
    static double SnapUnitFactor(double k);
    bool CheckInputs();
    // The range field holds a number above 0, as typed and as the instrument holds it; a balloon on it
    // otherwise.
    bool CheckRangeText();
    // The numbers the range and dynamic fields hold as the pages' number check takes them against
    // their registers (a range may have decimals and lies above 0, the dynamic is whole); none for a
    // text it refuses.
    std::optional<double> RangeNumber() const;
    std::optional<double> DynamicNumber() const;
    bool CheckRange();
    bool CheckDynamic();
    bool CheckTemperature();
    bool CheckPressure();
    // Whether the entry passed the checks (the field then shows the range as held).
    bool AcceptRange();

    // ---- events (keys as the base counts them: kKeyEnter)
    void OnUnitChange(int index);
    void OnBereichEnter(int key);
    void OnDynamicEnter(int key);
    void EditTempKeyUp(int key);
    void EditDruckKeyUp(int key);
    void OnKnScaleEnter(int key);
    void LEditkn_scaleEnter();
    void LEditBereichEnter() { LabelEnterVisible = true; }
    void LEditBereichExit() { LabelEnterVisible = false; }
    void BalloonHintErrorClose();

    // ---- controls
    std::vector<std::string> GasEntries;
    int GasIndex = -1;
    std::vector<std::string> Units;
    int UnitIndex = -1;
    Field Bereich, Dynamic, Min, KnSccm, KnScale, KnUnit, Density, CaliMax, Temp, Druck, Dichte;
    bool PressureRowVisible = true;
    bool TemperatureRowVisible = true;
    bool DensityRowVisible = false;
    bool ApplyVisible = true;
    bool ExpertChecked = false;
    bool LabelEnterVisible = false;
    // The group's caption by text number (0: the design caption).
    int ConditionsCaption = 0;
    std::string UnitLabel;
    std::string UnitText() const;

    // ---- held values
    double HeldRange = 0.0;
    // The lookup table the page shows and writes (LutAccess before each of its reads and writes).
    int PageTable = 0;
    double CalibrationMaximum = 0.0;
    double HeldKnUnit = 1.0;
    double HeldDensity = 0.0;
    double HeldRefTemperature = 0.0;
    double HeldRefPressure = 0.0;
    const TUnitConverter* Converter() const { return converter_.get(); }

    static constexpr int kMaxTables = 11;
    static constexpr unsigned kApplyWaitMs = 100;
    static constexpr unsigned kMinimumWaitMs = 2000;
    static constexpr int kBalloonMs = 5000;
    static constexpr double kResetPressure = 1013.25;
    static constexpr int kTextRangeNotPositive = 1380;
    // The reference conditions the page takes, the limits included.
    static constexpr double kLowestTemperature = 0.0;
    static constexpr double kHighestTemperature = 40.0;
    static constexpr double kLowestPressure = 700.0;
    static constexpr double kHighestPressure = 1500.0;

private:
    // A field written to that parameter, judged against its register (the device's cast type).
    NumberField fieldOf(int orderId) const;
    NumberField rangeField() const;
    void UpdateViewFromDevice();
    void ApplyToDevice();
    // A refused entry is an error; a value that is taken but unusual (above the calibration, an odd
    // dynamic) a warning: heading and icon say the same.
    void Balloon(const std::string& anchor, bool refused, const std::string& text);
    bool Fail(Field& field, const std::string& anchor, int message);
    std::string EntryOfTable(CDeviceNew& device, int table);
    void selectPageTable(CDeviceNew& device);
    // The device grid's row names the table as the page last read it (no request).
    void nameTableInGrid(CDeviceNew& device, int table);
    // After a gas change the line cut: the table the instrument measures with (`confirmed`, or 0 when
    // that is read from it), or no values at all while they cannot be read.
    void showHeldTable(CDeviceNew& device, int confirmed);
    void ShowDensityRowOnly();

    std::unique_ptr<TUnitConverter> converter_;
    // Each listed table's gas, range and unit as the page last read them: what the device grid names
    // once the instrument measures with that table, also when the line fails right after.
    struct TableHeader {
        std::string gas;
        double range = 0.0;
        std::string unit;
    };
    std::map<int, TableHeader> tableHeaders_;
    // The conditions the popup returned for the apply under way; written first by ApplyToDevice.
    std::optional<ReferenceConditions> pendingConditions_;
};

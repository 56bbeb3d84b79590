#pragma once
// The pressure-PID tuning view without the screen: what loading reads and writes, the pressure step
// list, the two set-point fields (set-points go to the recording, never to the instrument), the
// pressure PID set's read and write orders and the PID-set change. The view's own writes run inside
// the recorder hold with the hourglass; a write the instrument does not confirm is a failure like a
// refused one. User-interface thread.

#include "pressure/FlowPidTuningRules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDeviceNew;
class IPressurePidTuningView;
class ITuningRecorder;
class TDocDataPresureLogger;

class CPressurePidTuning {
public:
    enum PidField { kP = 0, kI = 1, kD = 2, kN = 3 };
    static constexpr const char* kFieldAnchors[2] = {"EditSollwert", "EditSollwert2"};
    // The PID fields by their names (the view's N field, hidden, is txtN).
    static constexpr const char* kPidAnchors[4] = {kPidFieldNames[0], kPidFieldNames[1], kPidFieldNames[2],
                                                   "txtN"};
    static constexpr int kBalloonMs = 5000;
    static constexpr unsigned kWritePauseMs = 200;
    static constexpr int kTextNotConfirmed = 1340;

    explicit CPressurePidTuning(IPressurePidTuningView& view);

    void SetDevice(std::shared_ptr<CDeviceNew> device) { device_ = std::move(device); }
    // The chart's recording; none: nothing is handed over and nothing is held.
    void SetRecorder(ITuningRecorder* recorder) { recorder_ = recorder; }

    // The recorder's one channel for the instrument: set-point, flow, valve and pressure.
    static void SetupChannel(TDocDataPresureLogger& project, const std::string& serial);

    // ---- tables
    // The step rows for the pressure range and control mode: 100 % to 25 %, the 20 % row in mode 5 or
    // the 10 % row in mode 6, and 0 %. MAX and MIN are taken as they read back from their texts.
    static std::vector<std::string> StepRows(float scaleMax, float scaleMin, const std::string& unit,
                                             int mode);
    // The percentage of the range a row stands for (0 for the 0 % row and beyond the table).
    static int StepPercent(int row, int mode);
    // The set-point a row hands over: STEP x p + MIN as a 32-bit float.
    static float StepSetpoint(int row, float scaleMax, float scaleMin, int mode);
    // P, I, D 0..10000 and N 0..8000 above 4.3.05 (compared as versions), else the design ranges.
    static TPidBarRanges BarRanges(const std::string& firmwareVersion);
    // A scale value as it reads back from its own text.
    static float ThroughText(float value);

    // Loading, before the recording starts: the readings, both fields, the lookup table made
    // accessible (it stays so until WritePidSet), the PID set the box names made accessible, the
    // bars, the step list and the box.
    void Load();
    void SetupTrackBars();
    void ReadPidSet();
    void WritePidSet();
    void FillStepList();

    // ---- handlers
    void SetListClick(int row);
    // ButtonSollOkClick (field 0) and ButtonSetpoint2Click (field 1).
    void ApplyPressureSetpoint(int field);
    // The spin buttons of a field.
    void SpinClick(int field, int direction);
    // A key released in a field, as a virtual-key code.
    void EditSollwertKeyUp(int field, std::uint16_t key);
    void TrackBarChange(PidField field, int position);
    // A PID field's text as typed: a whole number moves its bar (within the bar's range), anything
    // else leaves the bar where it was and is refused with a balloon at the field.
    void EditChange(PidField field, const std::string& text);
    // Both run inside the hold with the hourglass; a failure ends both, shows one exceptions window
    // and writes nothing further. While a PID field holds no number, Apply gives a balloon there and
    // sends nothing.
    void PIDBoxChange();
    void BitBtn1Click();

    // ---- what was read and chosen
    const std::string& FirmwareVersion() const { return version_; }
    const std::string& Unit() const { return unit_; }
    float ScaleMax() const { return scaleMax_; }
    float ScaleMin() const { return scaleMin_; }
    int DeviceType() const { return deviceType_; }
    int Mode() const { return mode_; }
    float Pid(PidField field) const { return pid_[field]; }
    int PidSet() const { return pidSet_; }
    const TPidBarRanges& Ranges() const { return ranges_; }

private:
    CDeviceNew& Device() const;
    bool WritesPidSets() const { return deviceType_ >= 4 && deviceType_ <= 6; }
    void Confirmed(bool written, int orderId) const;
    float ReadGain(int orderId);
    // Positions from the values (truncated, within the bar), then the values and fields from them.
    void ApplyPositions(bool withN);
    int Position(PidField field, double value) const;
    void Balloon(int field, const std::string& heading, const std::string& text);
    void ShowPidText(PidField field, const std::string& text);
    TPidEntry JudgedField(PidField field, const std::string& text);
    void PidBalloon(PidField field, const std::string& refusal);
    // False, with the first refused field's balloon, while a field holds no number.
    bool FieldsHoldNumbers();
    std::string MaxText(float max, const std::string& entry) const;

    IPressurePidTuningView& view_;
    std::shared_ptr<CDeviceNew> device_;
    ITuningRecorder* recorder_ = nullptr;

    std::string version_;
    std::string unit_;
    float scaleMax_ = 0.0f;
    float scaleMin_ = 0.0f;
    int deviceType_ = 0;
    int mode_ = 0;
    float pid_[4] = {0, 0, 0, 0};
    // What each PID field holds: typed, or shown from its bar.
    std::string pidText_[4];
    int pidSet_ = 0;
    TPidBarRanges ranges_;
};

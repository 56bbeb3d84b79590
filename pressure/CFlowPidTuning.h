#pragma once
// The flow-PID tuning view without the screen: what loading reads, the step list and the set-point
// entry (flow set-points and valve values go to the recording, never to the instrument), the PID
// set's read and write orders, the PID-set and control-mode lists, and the recorder hold around the
// view's own writes while a recording may run. User-interface thread.
//
// Firmware below 4.3.06 keeps Ki in thousandths on the I bar: read as round(Ki x 1000), shown as
// I x 0.001, written back as I / 1000, so a set read and applied unchanged keeps its Ki.

#include "pressure/FlowPidTuningRules.h"

#include <cstdint>
#include <memory>
#include <string>

class CDeviceNew;
class IFlowPidTuningView;
class ITuningRecorder;
class TDocDataPresureLogger;

class CFlowPidTuning {
public:
    enum PidField { kP = 0, kI = 1, kD = 2, kN = 3 };
    static constexpr const char* kSetpointAnchor = "EditSollwert";
    static constexpr const char* kModeAnchor = "ComboBoxRegelModus";
    static constexpr int kBalloonMs = 5000;
    static constexpr unsigned kApplyPauseMs = 100;

    explicit CFlowPidTuning(IFlowPidTuningView& view);

    void SetDevice(std::shared_ptr<CDeviceNew> device) { device_ = std::move(device); }
    // The chart's recording; none: nothing is handed over and nothing is held.
    void SetRecorder(ITuningRecorder* recorder) { recorder_ = recorder; }

    // The recorder's one channel for the instrument: set-point, flow and valve for a controller, the
    // flow alone for a meter. Then 2024 to the project's views.
    static void SetupChannel(TDocDataPresureLogger& project, const std::string& serial, bool controller);

    // Loading of a controller, before the recording starts: the readings, the field, the bars, the
    // step list, the PID set and the control mode. Returns the control mode read.
    int LoadController();
    void SetupTrackBars();
    // The selected set into the bars; they are set also when a read fails.
    void ReadPidSet();
    void WritePidSet();
    void FillStepList();
    void ShowControlMode(int mode);

    // ---- handlers
    void SetListClick(int row);
    void ApplySetpoint(const std::string& text);
    void ApplyFlowSetpoint(const std::string& text);
    void ApplyValveSetpoint(const std::string& text);
    void SpinUpClick() { Spin(+1); }
    void SpinDownClick() { Spin(-1); }
    // A key released in the field, as a key code (character codes for ",", ".", "-", "+").
    void EditSollwertKeyUp(std::uint16_t key);
    void TrackBarChange(PidField field, int position);
    // A PID field's text as typed: a number moves its bar (within the bar's range), anything else
    // leaves the bar where it was and is refused with a balloon at the field.
    void EditChange(PidField field, const std::string& text);
    void PIDBoxChange();
    // While a PID field holds no number, a balloon there and nothing is sent.
    void ButtonChangePIDClick();
    void ComboBoxRegelModusSelect();
    void ComboBoxRegelModusDropDown();

    // ---- what was read and chosen
    const std::string& FirmwareVersion() const { return version_; }
    const std::string& Unit() const { return unit_; }
    float FullScale() const { return fullScale_; }
    float DynamicLimit() const { return dynamicLimit_; }
    int DeviceType() const { return deviceType_; }
    int Pid(PidField field) const { return pid_[field]; }
    const std::string& PidText(PidField field) const { return pidText_[field]; }
    int PidSet() const { return pidSet_; }
    bool ValveMode() const { return valveMode_; }
    const TPidBarRanges& Ranges() const { return ranges_; }

private:
    CDeviceNew& Device() const;
    bool WritesPidSets() const { return deviceType_ >= 4 && deviceType_ <= 6; }
    // The value of one PID parameter read as the instrument gives it ("-NaN" is 0).
    double ReadPidValue(int orderId, bool& notANumber);
    void SelectPidSet(int& readBack);
    void ShowBars();
    std::string BarText(PidField field) const;
    int Clamp(PidField field, long long value) const;
    TPidEntry JudgedField(PidField field, const std::string& text);
    // False, with the first refused field's balloon, while a field holds no number.
    bool FieldsHoldNumbers();
    void Spin(int direction);
    void Balloon(const char* anchor, const std::string& heading, const std::string& text);
    // A refusal or a failure is answered on screen; false: nothing may be handed over.
    bool CheckedSetpoint(const std::string& text, float limit, const std::string& limitHint, float& value);

    IFlowPidTuningView& view_;
    std::shared_ptr<CDeviceNew> device_;
    ITuningRecorder* recorder_ = nullptr;

    std::string version_;
    std::string unit_;
    float fullScale_ = 0.0f;
    float dynamicLimit_ = 0.0f;
    int deviceType_ = 0;
    int pid_[4] = {0, 0, 0, 0};
    std::string pidText_[4];
    int pidSet_ = 0;
    bool valveMode_ = false;
    TPidBarRanges ranges_;
};

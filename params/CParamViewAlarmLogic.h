#pragma once
// The alarm page without the screen: which alarm groups the instrument has, the alarm delay, the
// detector behaviour of controllers, the reverse-flow threshold of meters with that function and, on
// generation 6 from firmware 6.0.11, the alarm LED switch. Apply writes what changed (the delay
// always) and reads the page again; the undo button resets the instrument's hardware error instead.
// The page owns the LED state that polling paints while the page exists. The Qt page
// (params/ui/TParamViewAlarm) mirrors the model.

#include "params/CParamBaseOptionLogic.h"
#include "shell/CAlarmLedState.h"

#include <memory>
#include <string>

class CParamViewAlarmLogic : public CParamBaseOptionLogic {
public:
    explicit CParamViewAlarmLogic(IParamPageView& view);

    // Reads the instrument with polling stopped and shows the page clean.
    void ShowPage();
    // The check first; then the threshold, the delay, the detector, a soft reset when the threshold
    // or the detector's switching off needs one, the LED switch, and the page read again. A write
    // the instrument does not confirm stops the writes and is thrown like a failed request.
    void BtnApplyClick() override;
    // Resets the instrument's hardware error (38 := 65535), nothing else.
    void BtnUndoClickAlarm();
    void JvgExtSpeedButton1Click();
    void JvgExtSpeedButton2Click();
    void SetDirtyFlag(int key) override;
    void BalloonHintErrrorClose();
    void ImageDiagrammClick();
    void ImageHelpAlarmLEDClick();
    bool CheckInputs();

    CAlarmLedState& Leds() { return leds_; }

    // ---- controls
    bool SensorGroupVisible = true;
    bool ControllerGroupVisible = true;
    bool GroupBox3Visible = true;
    bool DetectorGroupVisible = false;
    bool MeterGroupVisible = false;
    bool ReverseFlowGroupVisible = false;
    bool AlarmLedGroupVisible = false;
    bool DetectorChecked = false;
    bool AlarmLedChecked = false;
    std::string Verzug;
    std::string ReverseFlowEdit;
    int VerzugColour = kWhite;
    int ReverseFlowColour = kWhite;

    static constexpr int kDetectorModeId = 33;
    static constexpr int kAlarmDelayId = 42;
    static constexpr int kReverseFlowId = 211;
    static constexpr int kAlarmLedId = 617;
    static constexpr int kHardwareErrorResetId = 38;
    static constexpr int kSoftResetId = 94;
    static constexpr int kVersionId = 18;
    static constexpr int kThresholdMaximum = 20;
    // The first firmware of generation 6 that has the LED switch lies above this one.
    static constexpr const char* kLedFirmwareAbove = "6.0.10";
    static constexpr int kWhite = 16777215;
    static constexpr int kRed = 255;
    static constexpr int kBalloonMs = 5000;
    static constexpr const char* kVerzugName = "Verzug";
    static constexpr const char* kReverseFlowName = "ReverseFlowEdit";

private:
    CAlarmLedState leds_;
    bool detectorShown_ = false;
    std::string thresholdWritten_;
};

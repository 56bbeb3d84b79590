#pragma once
// The zero-point shift of a pressure controller's analog input without the screen: the input's raw
// value and the measured pressure read live, and the zero coefficient (158 AdcVoltage_k0 when 101
// VoltageOutActive reads 1, else 156 AdcCurrent_k0) written from the slider at once or from the edit
// on Save. The slider's range is centred on the coefficient (150 either side) when the window opens
// and after every Save, with no write of its own. The Qt window
// (pressure/ui/TFormAnalogNullpunktVerschiebung) shows the fields and forwards its events.
// User-interface thread.

#include <functional>
#include <memory>
#include <string>

class CDeviceNew;

class CAnalogZeroShiftLogic {
public:
    // Reads the unit, the input mode and the coefficient, and centres the slider on it.
    explicit CAnalogZeroShiftLogic(std::shared_ptr<CDeviceNew> device);

    // ---- hooks the window sets
    std::function<void()> Changed;
    std::function<void()> Repaint;

    // Every 500 ms while TimerOn: a line fault is a missed reading (the fields keep their texts);
    // any other failure stops the timer without a message.
    void TimerNullpunktVerschiebungTimer();
    // The user moved the slider: the edit shows the position and it is written at once.
    void JvxSliderNullPunktChanged(int position);
    void btnSaveClick();
    // Cancel: when the slider wrote since the window opened (or since the last Save), the
    // coefficient read then is written back; a failed write is told with box 854.
    void ButtonCancelClick();
    void BalloonHintErrorClose();
    // Sets the range around the value and the position; the window moves the slider with its
    // signals blocked, so this writes nothing.
    void CentreSlider(int value);

    int CoefficientId() const;
    const std::shared_ptr<CDeviceNew>& Device() const { return device_; }
    bool VoltageMode() const { return voltageMode_; }

    // ---- fields
    std::string EditAnalogNullpunktVerschiebung;
    std::string EditAnalogEingang;
    std::string EditPressure;
    std::string PressureUnit;
    int SliderMin = 0;
    int SliderMax = 0;
    int SliderPosition = 0;
    int TickFrequency = 30;
    std::string LabelMin;
    std::string LabelMax;
    bool TimerOn = true;
    bool EditRed = false;

    static constexpr int kHalfRange = 150;
    static constexpr int kBalloonMs = 5000;
    static constexpr unsigned kRefusalWaitMs = 600;
    static constexpr unsigned kTimerMs = 500;
    static constexpr const char* kEditName = "EditAnalogNullpunktVerschiebung";

private:
    // The edit turns red and a balloon at it says why the text was refused.
    void refuse(const std::string& text);
    void changed();

    std::shared_ptr<CDeviceNew> device_;
    bool voltageMode_ = false;
    // The coefficient Cancel restores, and whether the slider has written another since.
    std::string keptCoefficient_;
    bool sliderWrote_ = false;
    std::shared_ptr<CAnalogZeroShiftLogic*> self_;
};

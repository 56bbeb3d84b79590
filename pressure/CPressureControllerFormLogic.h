#pragma once
// The pressure controller's set-up window without the screen: the sensor's scale and unit, the
// inverted action (bit 1 of Press_WorkMode), the control mode (5 or 6), the pressure filter width
// (601), k0 and k1, and the five PID sets, one CPressContSetupLogic each, with the active one
// (Press_PIDSelect). Inputs are checked before anything is written: a refused field turns red under a
// balloon until the balloon closes. Save writes in a fixed order, and a write the instrument does not
// confirm stops it there. The Qt window (pressure/ui/TFormPressureControllerForm) shows the fields and
// forwards its events. User-interface thread.

#include "comm/TypedNumber.h"
#include "pressure/CPressContSetupLogic.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDeviceNew;

class CPressureControllerFormLogic {
public:
    explicit CPressureControllerFormLogic(std::shared_ptr<CDeviceNew> device);

    // ---- hooks the window sets
    std::function<void()> Changed;     // the fields changed (not for a typed edit)
    std::function<void()> StartTimer1; // the one-shot prompt timer
    std::function<void()> Repaint;
    std::function<void()> CloseWindow;

    // The set panels (new ones each time), the fields and the control mode from the instrument. A
    // Press_PIDSelect outside 0 to 4 selects no set, and the set change picks set 0 with its balloon.
    void LoadValues();
    // The set list's choice (or none: -1).
    void ComboBoxReglerParaChange();
    void SelectSet(int index);
    void Timer1Timer();
    bool ValidateInputs();
    // Writes the window's values and closes it. A lost line is told in one message and the window
    // stays open.
    void btnSaveClick();
    void BalloonHintErrrorClose();
    // After the tuning window opened from here (polling off meanwhile): the instrument is judged at
    // once, as after the page's own tuning window. False when it is off (its loss told once): nothing is
    // left to set up, and the window closes.
    bool InstrumentOnAfterTheTuningWindow();

    // ---- fields
    std::string ScaleMin;   // 186
    std::string ScaleMax;   // 185
    std::string PressUnit;  // 188, also the two unit labels
    std::string FilterText; // 601
    std::string K0;         // 193
    std::string K1;         // 194
    bool Invert = false;    // bit 1 of 191
    int ModeIndex = -1;     // 0 mode 5, 1 mode 6, 2 the flow mode the instrument is in, -1 none
    // The mode list: the two pressure modes (797, 798), then the instrument's own flow mode when it
    // is in one (its text from 800 to 807); Save writes a mode only when a pressure mode is chosen.
    std::vector<std::string> ModeTexts;
    int FlowMode = -1; // the instrument's flow mode at loading, -1 none
    int SetIndex = -1; // the active set in the list, -1 none
    int PendingPrompt = -1;
    // The object names of the fields shown red.
    std::set<std::string> RedFields;

    const std::vector<std::unique_ptr<CPressContSetupLogic>>& Panels() const { return panels_; }
    CPressContSetupLogic& Panel(int set) { return *panels_.at(static_cast<std::size_t>(set)); }
    std::shared_ptr<CDeviceNew> Device() const { return device_; }

    // The panels' gain fields are named per set so that a balloon finds the right one.
    static std::string GainFieldName(const char* gain, int set) { return gain + std::to_string(set + 1); }

    static constexpr int kSetCount = 5;
    static constexpr int kModeTag = 1;
    static constexpr int kBalloonMs = 5000;
    static constexpr int kFilterMax = 25;
    static constexpr const char* kModeAnchor = "cmbControlMode";
    static constexpr const char* kFilterField = "EditAnalogFilterIn";
    static constexpr const char* kUnitField = "txtPControlPUnit";
    static constexpr const char* kScaleMinField = "txtPControlScaleMin";
    static constexpr const char* kScaleMaxField = "txtPControlScaleMax";
    static constexpr const char* kK0Field = "txtk0Pressure";
    static constexpr const char* kK1Field = "txtk1Pressure";

private:
    void refuse(const std::string& field, int message);
    void refuse(const std::string& field, const std::string& message);
    // A number field of the window as the register it goes to holds it: a single, or a whole number
    // within the register's width.
    NumberRule registerRule(int orderId) const;
    void changed();
    void balloonAtMode(int heading);

    std::shared_ptr<CDeviceNew> device_;
    std::vector<std::unique_ptr<CPressContSetupLogic>> panels_;
    // Lets a balloon that closes after the window has gone leave it alone.
    std::shared_ptr<CPressureControllerFormLogic*> self_;
};

#pragma once
// The pressure-controller page (parameter page 7) without the screen: live pressure, flow and valve
// read on two 500 ms ticks out of three with polling stopped (communication state 8) and handed back
// to polling (state 3) on the third; the pressure set-point with its limits and spin steps; the tag,
// the flow limit (bit 0 of Press_WorkMode and 189), and on generation 6 above 6.0.10 the start-up
// set-point (50, 616) and the control behaviour (618); Save in a fixed order; the set-up and tuning
// windows. The Qt page (pressure/ui/TPressureControllerView) shows the fields, runs Timer2 as told and
// opens the windows through the hooks. User-interface thread.

#include "params/CParamBaseOptionLogic.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDeviceNew;

class CPressureControllerViewLogic : public CParamBaseOptionLogic {
public:
    explicit CPressureControllerViewLogic(IParamPageView& view);

    // ---- hooks the page sets
    std::function<void(bool)> SwitchTimer2;
    std::function<void()> FocusSetpoint; // focus on the set-point field, its text selected
    // Shows the set-up window modally.
    std::function<void(std::shared_ptr<CDeviceNew>)> OpenSetupWindow;
    std::function<void()> OpenTuningWindow;
    // After the tuning window, for an instrument that is off by then: the main window's balloon and
    // connection page, as a tab click on an instrument that is off gets them.
    std::function<void()> InstrumentOffAfterTheWindow;
    std::function<void()> HideView;

    // A failure gives the instruments back to polling before it goes on to the caller.
    void ShowPage();
    void HidePage();
    void Timer2Timer();
    void chkPControlFLimitClick(bool checked);
    void CheckBoxDruckAufstartSollwertAktivClick(bool checked);
    void RadioGroupReglerVerhaltenClick(int index);
    void ApplySetpoint(const std::string& text);
    void Button1Click();
    void CSpinButtonSollwertUpClick() { spin(+1); }
    void CSpinButtonSollwertDownClick() { spin(-1); }
    void EditSollWertKeyUp(std::uint16_t key);
    // Save: the flow limit, the start-up set-point (CheckOtherInputs) and the set-point (a number
    // within the instrument's pressure scale, which it reads) are checked before its first write.
    void btnSavePressClick();
    bool CheckOtherInputs() override;
    void btnPressSettingsClick();
    void ButtonGraphToolClick();

    // Controller function, generation 6, firmware above 6.0.10 (compared by its numbers).
    static bool HasExtendedFunctions(CDeviceNew& device);

    // ---- fields
    std::string TagName;      // 200
    std::string SetpointText; // 187
    // The set-point field holds one sent without the instrument's confirmation (CSetpointWrite),
    // until the page reads the instrument's set-point again.
    bool SetpointUnconfirmed = false;
    std::string PressureUnit; // 188
    std::string FlowUnit;     // 21
    std::string PressureText; // 184
    std::string FlowText;     // 20
    std::string ValveText;    // 92
    bool FlowLimitChecked = false;
    bool FlowLimitVisible = false;
    std::string FlowLimitText; // 189
    bool StartupGroupVisible = false;
    bool StartupChecked = false;
    bool StartupFieldsVisible = false;
    std::string StartupText; // 616
    bool RadioVisible = false;
    int RadioIndex = -1;
    bool SaveEnabled = true;
    bool SettingsEnabled = true;

    int WorkMode() const { return workMode_; }
    bool Live() const { return live_; }
    int TickCounter() const { return tickCounter_; }
    int ControlBehaviour() const { return controlBehaviour_; }

    static constexpr int kStartupSetpointId = 616;
    static constexpr int kControlBehaviourId = 618;
    static constexpr int kTimerMs = 500;
    static constexpr int kBalloonMs = 5000;
    static constexpr const char* kSetpointField = "EditSollWert";
    static constexpr const char* kFlowLimitField = "txtPControlFLimit";
    static constexpr const char* kStartupField = "EditDruckaufstartSollwertWert";
    static constexpr const char* kTagField = "txtPControlPTagName";
    // The instrument's tag is a text of eight bytes with its terminating zero: seven characters come
    // back whole.
    static constexpr std::size_t kLongestTag = 7;

private:
    // The set-point, the flow limit and the start-up set-point as the pages' number check takes them.
    static NumberField numberField();
    // Whether the set-point text is a number within the instrument's pressure scale (read only for a
    // number), its value then, and the field shows the number taken; a balloon at the field
    // otherwise, which shows the limit passed.
    bool checkSetpoint(CDeviceNew& device, const std::string& text, float& value);
    void spin(int direction);
    void switchTimer(bool on);
    // After a window that held the instrument, which is now off: the page goes, as a tab click on an
    // instrument that is off takes it away.
    void leaveForAnInstrumentThatIsOff();
    void changed() { view_.ModelChanged(); }

    int workMode_ = 0;
    bool live_ = false;
    // Set while Save runs: its set-point step leaves a lost line to Save's one message.
    bool saving_ = false;
    int tickCounter_ = 0;
    int controlBehaviour_ = 0;
};

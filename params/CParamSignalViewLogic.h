#pragma once
// The signals page without the screen: where a first-series instrument takes its set-point from (an
// analog input range), what range its measured-value output gives out (with a user-defined range on
// instruments that measure negative flow), the control mode, the set-point taken at power-up and the
// cut-off value. Generation 3 takes its ranges from the type code and writes list positions;
// generations 4 to 6 write codes, the type code's letters and the voltage switches. Apply asks
// first and writes only the groups the page shows; a write the instrument does not confirm stops
// the writes like a refused request. The Qt page (params/ui/TParamSignalView) mirrors the model.

#include "params/CParamBaseOptionLogic.h"

#include <memory>
#include <string>
#include <vector>

class CParamSignalViewLogic : public CParamBaseOptionLogic {
public:
    explicit CParamSignalViewLogic(IParamPageView& view);

    // Reads the instrument with polling stopped, rebuilds the lists and shows the page clean.
    void ShowPage();
    // The check, the question, the writes in order, then the page read again and the grid refreshed.
    // No undo snapshot: this page has its own Apply.
    void BtnApplyClick() override;
    // Any key released in the range fields or the expert box marks the page.
    void SetDirtyFlag(int key) override;

    // A selection made by the user or by the page; the click handler runs only on a real change.
    void SetMesswertausgabe(int entry);
    void SetSollwertvorgabe(int entry);
    void SetPowerUpSet(bool checked);
    void MesswertausgabeClick();
    void SollwertvorgabeClick();
    void PowerUpSetClick();
    // The row chosen in the control-mode list (-1: none).
    void ModusBoxSelect(int row);
    void ModusBoxDropDown();
    void BalloonHintErrorClose();
    bool ValidateUserRange();

    int ControlMode() const { return controlMode_; }
    int PressureModeState() const { return pressureModeState_; }

    // One row of the control-mode list: its text number and the ControlMode value it stands for.
    struct ModeRow {
        int text;
        int mode;
    };
    static const std::vector<ModeRow>& AllModeRows();

    // ---- controls
    std::vector<std::string> SollwertItems;
    int SollwertIndex = -1;
    std::vector<std::string> MesswertItems;
    int MesswertIndex = -1;
    std::vector<ModeRow> ModusRows;
    int ModusIndex = -1;
    bool ModusGroupVisible = true;
    bool AufstartwertVisible = false;
    bool SollwertvorgabeVisible = true;
    bool UserDefinedVisible = false;
    bool UserDefinedEnabled = false;
    bool PowerUpSet = false;
    bool PowerUpValEnabled = false;
    std::string PowerUpVal;
    std::string CutOff;
    // FlowEinheit: the captions of CutLabel and SUpLabel.
    std::string FlowUnit;
    std::string EditSetPointMin;
    std::string EditSetPointMax;
    int EditSetPointMinColour = kWhite;
    int EditSetPointMaxColour = kWhite;
    int PowerUpValColour = kWhite;

    // Entries 0 to 5 of both groups on generations 4 to 6 (entries 2 and 4 with two blanks), the two
    // user-defined output entries, and generation 3's NAMUR entry.
    static const std::vector<std::string>& RangeTexts();
    static constexpr const char* kNamurText = "4..20mA Namur NE43";
    static constexpr int kUserVoltageEntry = 6;
    static constexpr int kUserCurrentEntry = 7;

    static constexpr int kFlowUnitId = 21;
    static constexpr int kTypeCode2Id = 32;
    static constexpr int kControlModeId = 39;
    static constexpr int kSignalInId = 47;
    static constexpr int kSignalOutId = 48;
    static constexpr int kPowerUpSetpointId = 49;
    static constexpr int kPowerUpId = 50;
    static constexpr int kLutAccessId = 52;
    static constexpr int kCutoffId = 73;
    static constexpr int kLutSelectId = 87;
    static constexpr int kVoltageOutId = 101;
    static constexpr int kVoltageInId = 102;
    static constexpr int kVoltageUserMinId = 106;
    static constexpr int kVoltageUserMaxId = 107;
    static constexpr int kCurrentUserMinId = 108;
    static constexpr int kCurrentUserMaxId = 109;
    static constexpr int kAnalogInId = 213;
    static constexpr int kUserRangeWaitMs = 600;
    static constexpr int kBalloonMs = 5000;
    static constexpr int kWhite = 16777215;
    static constexpr int kRed = 255;
    static constexpr const char* kModusBoxName = "ModusBox";
    static constexpr const char* kModusGroupName = "ModusGroup";
    static constexpr const char* kMinName = "EditSetPointMin";
    static constexpr const char* kMaxName = "EditSetPointMax";

private:
    void fillModeRows();
    void SelectControlMode(int mode, bool pressureController);
    void selectOutputEntry(int code, int voltage);
    void selectSetpointEntry(int code, int voltage);
    void readGeneration3(CDeviceNew& device, bool controller);
    void writeGeneration3(CDeviceNew& device);
    void WriteOutputSignal(CDeviceNew& device);
    void WriteSetpointSource(CDeviceNew& device);
    void writeSharedValues(CDeviceNew& device);
    void balloon(const char* anchor, int heading, const std::string& text);

    int controlMode_ = 0;
    std::string pressureModeText_;
    int pressureModeState_ = -1;
    // Set while ShowPage or Apply holds the instrument, so a handler they run reads under their claim.
    bool deviceWork_ = false;
    std::shared_ptr<CParamSignalViewLogic*> self_;
};

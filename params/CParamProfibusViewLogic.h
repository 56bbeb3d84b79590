#pragma once
// The Profibus page without the screen: the slave address (0 to 127) and its change lock, the
// acyclic access with the slot and index of its data and address compartments (shown in hex), and in
// expert mode what the instrument does when Profibus falls silent. Both the acyclic group and the
// loss values need firmware newer than 4.3.10, compared by number. The page has no Apply and Undo of
// the base: its save button writes everything at once, stops at the first write the instrument does
// not confirm, and gives polling and the button back on every path. The Qt page
// (params/ui/TParamProfibusView) mirrors the model.

#include "params/CParamBaseOptionLogic.h"

#include <memory>
#include <optional>
#include <string>

class CParamProfibusViewLogic : public CParamBaseOptionLogic {
public:
    explicit CParamProfibusViewLogic(IParamPageView& view);

    // Reads the instrument with polling stopped and shows the page clean. Failures reach the caller
    // (polling given back first).
    void ShowPage();
    // The check box set by the user or by the page: its handler runs only on a real change.
    void SetIndexedAccess(bool checked);
    void SetExpert(bool checked);
    void SetKeepLastValue(bool checked);
    void chkIndexedAccessClick();
    void CheckExpertClick();
    void CheckBoxProfiKeepLastValueClick();
    // The checks, then the writes in the instrument's order and the page read again. A failure is
    // shown once in the exceptions window.
    void btnProfibusSaveClick();
    // The address box: empty (706) or outside 0 to 127, a number or not (707): a balloon at it, red
    // until the balloon closes.
    bool CheckProfibusAddress();
    bool CheckOtherInputs() override;
    // Each slot and index box holds one or two hex digits (either case); otherwise a balloon at it.
    bool CheckSlotsAndIndices();
    void BalloonHintErrrorClose();

    // "12" and "34" of 0x1234: the slot (word shifted right by 8, sign kept) and the low byte, in
    // upper-case hex without leading zeros.
    static std::string SlotText(int word);
    static std::string IndexText(int word);
    // One or two hex digits, either case; nothing for any other text.
    static std::optional<int> HexByte(const std::string& text);

    // ---- controls
    std::string txtProfibusAdr;
    bool chkChangeDisable = false;
    bool chkIndexedAccess = false;
    std::string txtDataSlot;
    std::string txtDataIndex;
    std::string txtAddressSlot;
    std::string txtAddressIndex;
    bool CheckExpert = false;
    bool CheckExpertVisible = true;
    bool CheckBoxProfiKeepLastValue = false;
    std::string EditProfiSetDefault;
    bool LossValueEnabled = true; // EditProfiSetDefault, Label1 and Label2
    bool gpbProfibusVisible = true;
    bool gpbAzComVisible = false;
    bool IndexControlsVisible = false;
    bool GroupBox1Visible = false;
    bool btnProfibusSaveVisible = true;
    bool btnProfibusSaveEnabled = true;
    bool lblProfibusNotActiveVisible = false;
    int AddressColour = kWhite;

    // The texts of 602 and 603 as ShowPage read them last.
    const std::string& KeptDataText() const { return keptData_; }
    const std::string& KeptAddressText() const { return keptAddress_; }

    static constexpr int kVersionId = 18;
    static constexpr int kAddressId = 43;
    static constexpr int kLockId = 44;
    static constexpr int kSoftresetId = 94;
    static constexpr int kDataCompartmentId = 602;
    static constexpr int kAddressCompartmentId = 603;
    static constexpr int kIndexedAccessId = 604;
    static constexpr int kKeepSetpointId = 605;
    static constexpr int kLossFlowId = 606;
    static constexpr int kFunctionProfibus = 3;
    static constexpr const char* kNewerThan = "4.3.10";
    static constexpr int kBalloonMs = 5000;
    static constexpr int kWhite = 16777215;
    static constexpr int kRed = 255;
    static constexpr const char* kAddressName = "txtProfibusAdr";

private:
    bool versionAbove(CDeviceNew& device) const;
    void fillIndexBoxes(CDeviceNew& device, bool keep);
    void readLossValues(CDeviceNew& device);
    void save(CDeviceNew& device);

    std::string keptData_;
    std::string keptAddress_;
    // The expert values were read since the page or the expert box last changed: save writes them.
    bool lossValuesRead_ = false;
};

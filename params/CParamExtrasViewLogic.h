#pragma once
// The extras page without the screen: the long gas name and tag name, the device functions the
// instrument runs (the bit word FunctionsSelected: controller, totaliser, negative-flow detection and
// measurement, Profibus, pressure controller, display), the second totaliser and the request to reset
// the non-resettable one. The boxes run their click handlers also when the page changes them, but only
// on a real change, so a controller loaded with negative-flow detection loses it with a balloon.
// Apply changes only the word's function bits, writes the gas name with exactly one trailing blank,
// and stops on a write the instrument does not confirm. The Qt page (params/ui/TParamExtrasView)
// mirrors the model.

#include "comm/enumCastType.h"
#include "params/CParamBaseOptionLogic.h"

#include <cstdint>
#include <memory>
#include <string>

class CParamExtrasViewLogic : public CParamBaseOptionLogic {
public:
    explicit CParamExtrasViewLogic(IParamPageView& view);

    // Reads the instrument with polling stopped and shows the page clean; enables the main window's
    // graph menu entry exactly for a controller.
    void ShowPage();
    // The name check, the reset question, the pressure-function notice, then the writes (functions,
    // names, unlock, the function word read back, the reset) and the page read again around a grid
    // refresh. No undo snapshot: this page has its own Apply.
    void BtnApplyClick() override;

    // A box set by the user or by the page; its click handler runs only on a real change.
    void SetFRegler(bool checked);
    void SetFTot(bool checked);
    void SetFNegDet(bool checked);
    void SetFNegFlow(bool checked);
    void SetFProfibus(bool checked);
    void SetFPControl(bool checked);
    void SetTotalisatorRueckstellbar(bool checked);
    void chkFReglerClick();
    void chkFNegDetClick();
    void chkFNegFlowClick();
    void CheckBoxTotalisatorRueckstellbarClick();
    void BalloonHintErrorClose();
    bool ValidateNameLengths();
    // FunctionsSelected as read now, with bits 0 to 5 (and 6 on generation 6) from the boxes.
    void ComposeFunctions(CDeviceNew& device);

    std::uint32_t FunctionWord() const { return functionWord_; }

    // ---- controls
    bool chkFRegler = false;
    bool chkFTot = false;
    bool chkFNegDet = false;
    bool chkFNegFlow = false;
    bool chkFProfibus = false;
    bool chkFPControl = false;
    bool CheckBoxDisplay = false;
    bool ProfibusVisible = true;
    bool PControlVisible = true;
    bool DisplayVisible = false;
    bool NamesEnabled = true;
    bool CheckBoxTotalisatorRueckstellbar = false;
    std::string txtLongGas;
    std::string txtMessstellenbezeichnung;
    std::string txt2ndTot;
    std::string LabelUnit;
    int LongGasColour = kWhite;
    int TagNameColour = kWhite;

    static constexpr int kVersionId = 18;
    static constexpr int kTotalisatorId = 26;
    static constexpr int kTotalisatorUnitId = 28;
    static constexpr int kGasNameId = 35;
    static constexpr int kTagNameId = 41;
    static constexpr int kFunctionsId = 45;
    static constexpr int kLutAccessId = 52;
    static constexpr int kLutSelectId = 87;
    static constexpr int kTotalisatorNId = 125;
    // The most the instrument's texts give back whole: the tag as typed; the gas name with the blank
    // the page appends. The fields take a little more, so that a longer name gets its message.
    static constexpr auto kTagMaximum = static_cast<std::size_t>(kText50Characters);
    static constexpr std::size_t kGasNameMaximum = kTagMaximum - 1;
    static constexpr std::size_t kFieldLength = 51;
    static constexpr const char* kProfibusFrom = "4.3.06";
    static constexpr const char* kNamesFrom = "4.3.15";
    static constexpr int kBalloonMs = 5000;
    static constexpr int kWhite = 16777215;
    static constexpr int kRed = 255;
    static constexpr const char* kLongGasName = "txtLongGas";
    static constexpr const char* kTagName = "txtMessstellenbezeichnung";
    static constexpr const char* kNegDetName = "chkFNegDet";
    static constexpr const char* kNegFlowName = "chkFNegFlow";

private:
    void warn(const char* anchor, const std::string& text);
    std::string negativeFlowConflict() const;

    std::uint32_t functionWord_ = 0;
    bool pressureControllerFlag_ = false;
    std::shared_ptr<CParamExtrasViewLogic*> self_;
};

#pragma once
// The set-point delay page without the screen: the instrument's delay (612, milliseconds; 0 off, 200
// or more on). Shown, the page reads the delay; applied, it checks the entry (200 to 65535 while the
// delay is switched on) and writes it, or "0" when the delay is switched off, with polling stopped.
// A refused entry turns the edit red under a balloon until the balloon closes. The Qt page
// (params/ui/TParamSetpointDelay) mirrors the model.

#include "params/CParamBaseOptionLogic.h"

#include <memory>
#include <string>

class CParamSetpointDelayLogic : public CParamBaseOptionLogic {
public:
    explicit CParamSetpointDelayLogic(IParamPageView& view);

    void ShowPage();
    // The check first: a refused entry writes nothing and leaves polling alone.
    void BtnApplyClick() override;
    void CheckboxSetpointDelayActiveClick(bool ticked);
    // Any key released in the edit marks the page.
    void SetDirtyFlag(int key) override;
    void BalloonHintErrrorClose();
    // The check of the entry before apply; a refusal shows its balloon and turns the edit red.
    bool InputCheck();

    // ---- controls
    bool Active = false;
    std::string EditText;
    bool EditEnabled = false;
    int EditColour = kWhite;

    static constexpr int kDelayId = 612;
    static constexpr int kMinimum = 200;
    // The instrument takes any 16-bit value; the label's "65525" is a slip of the form.
    static constexpr int kMaximum = 65535;
    static constexpr int kWhite = 16777215;
    static constexpr int kRed = 255;
    static constexpr int kBalloonMs = 5000;
    static constexpr const char* kEditName = "EditSetpointDelay";

};

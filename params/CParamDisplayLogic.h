#pragma once
// The display page without the screen: the instrument's three-line display layout, all of it in the
// display configuration word (614). Shown, the page reads the word and offers each line the entries
// the instrument's functions allow; applied, it writes the whole word from its controls and restarts
// the instrument. Polling is off meanwhile. The Qt page (params/ui/TParamDisplay) mirrors the model.
//
// The word: bit 0 display turned by 180 degrees, bit 1 measured value with four digits, bit 2 set on
// an instrument without the controller function; line 1 in bits 8 to 10 (codes 0, 1), line 2 in bits
// 11 to 13 (codes 0 to 2), line 3 in bits 14 to 16 (codes 0 to 3). Everything else is written as 0.

#include "params/CParamBaseOptionLogic.h"

#include <array>
#include <cstdint>
#include <vector>

class CParamDisplayLogic : public CParamBaseOptionLogic {
public:
    // One entry of a line's list: its text number and the line code it stands for.
    struct Entry {
        int text;
        int code;
        bool operator==(const Entry&) const = default;
    };

    explicit CParamDisplayLogic(IParamPageView& view);

    // The entries of line 1 to 3 by the instrument's controller and pressure-controller functions.
    static std::vector<Entry> LineEntries(int line, bool controller, bool pressure);
    // The code the word holds for the line; -1 when its bits hold no valid code.
    static int LineCode(int line, std::uint32_t word);
    // The word's bits for a code of the line.
    static std::uint32_t LineBits(int line, int code);

    // Reads the word of the selected instrument into the controls and shows the page.
    void ShowPage();
    // Writes the whole word from the controls, reloads the page, then soft-resets the instrument with
    // 500 ms before and 200 ms after the reset.
    void BtnApplyClick() override;
    // Any key released in the expert box marks the page.
    void SetDirtyFlag(int key) override;
    // A list whose typed text is none of its entries: a balloon at it, nothing written (its line
    // would go out as code 0, a line nobody chose).
    bool CheckOtherInputs() override;

    // ---- controls
    bool Value4Digits = false;
    bool Rotation = false;
    // Each line's list, and the chosen entry (-1: none, for instance after free text was typed).
    std::array<std::vector<Entry>, 3> Lines;
    std::array<int, 3> Chosen{-1, -1, -1};
    // The user typed into the list, and the text is no entry (emptied among them). Showing the page
    // clears it; a list the page itself left without a choice is not typed.
    std::array<bool, 3> Typed{};
    // The base's expert box is shown on this page.
    bool ExpertVisible = false;

    // The word the controls stand for.
    std::uint32_t ControlWord(bool controller) const;

    static constexpr int kWordId = 614;
    static constexpr unsigned kWaitBeforeResetMs = 500;
    static constexpr unsigned kWaitAfterResetMs = 200;
};

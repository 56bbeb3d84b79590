#pragma once
// What the gas set-up twins decide beyond their logger twins, without a screen: the mix mode check of
// the run set-up, the save checks of the channel set-up (the mixer tree's rule and the set-point
// delay question), and for the signal set-up the percentage controls, the percentage check, the
// first channel of a chain, the share still missing to 100 % and what Save writes.

#include <string>
#include <vector>

class CProjectTreeNodes;
class IMixerTree;
class TDocGasLogger;
class TMixDocProject;

class CGasSetupLogic {
public:
    // ---- run set-up
    // -1 when no mode is chosen: the caller shows balloon 1011. Otherwise whether to apply; a mode
    // change on a project with channels asks (1034 or 1036, 1033; caption 1032): Yes removes every
    // channel through the tree and answers false, No shows 1035 and answers true.
    static int CheckMixMode(int selectedMode, TMixDocProject& project, IMixerTree& tree);
    // Writes "MixMode" and gives the tree's mode node its text (1024 mode 0, 1023 mode 1).
    static void SetMixMode(int mode, TMixDocProject& project, IMixerTree& tree);

    // ---- channel set-up: whether Save may apply (after the tree's rule and the set-point delay
    // question of a generation-5 controller whose delay 612 is 200 or more; Yes writes 0).
    static bool CheckChannelSave(const std::string& serial, IMixerTree& tree);

    // ---- signal set-up
    struct PercentControls {
        bool change = false; // false: leave them as they are
        bool show = false;
        int select = -1; // -1: keep the selection
    };
    static PercentControls SignalChange(bool refresh, int state, int mode, int count, int selected,
                                        bool hasSetpointSignal, bool firstOfChain);
    static bool IsFirstOfChain(const CProjectTreeNodes& nodes);
    // 0 when the share may be saved; otherwise the balloon's text (1003, 1005, 1031).
    static int CheckPercentage(const std::string& text, bool visible, int mode);
    // 100 minus the shares the other signal nodes show (their text before "%"), as "0.0##".
    static std::string MissingTo100(const CProjectTreeNodes& nodes);

    struct Edits {
        std::string description;
        int color = 0;
        bool visible = false;
        std::string percentage;
        std::vector<std::string> scriptLines;
    };
    // "FlowSoll" (state 1) for a share above 0, else "FlowIst" (state 2); then as the logger's Save.
    static void ApplySignal(TMixDocProject& project, TDocGasLogger& channel, int position,
                            const Edits& edits);
};

#pragma once
// The adjust tab without the screen: the five correction modes and which frame and scheme picture
// each one shows, the mode buttons the selected instrument gets (enabled, shown, down) with the markers
// over the disabled ones, the carry-over of unsaved points when the mode changes frames, the fall-back
// from the production-file mode when no production folder is configured, and the mode kept in the
// settings file ("Programm"/"AddjustmentIndex"). The Qt tab (correction/ui/TLUTBaseFrame) shows the
// model and forwards its events. Main thread only.
//
// Modes: 0 correction list and 1 hand valve (the hand frame), 2 gas controller and 3 gas meter (the
// reference frame), 4 production file (the production-file frame).

#include "correction/IAdjustTabView.h"

#include <array>
#include <string>

class IAdjustFrame;
class TDocLookup;

class CAdjustTabLogic {
public:
    enum : int {
        kModeCorrectionList = 0,
        kModeHandValve = 1,
        kModeGasController = 2,
        kModeGasMeter = 3,
        kModeProductionFile = 4,
        kModeCount = 5,
    };

    struct Button {
        bool enabled = true;
        bool visible = true;
        bool down = false;
        // The marker over the button's left part (modes 0 to 3 have one).
        bool marker = false;
    };

    static constexpr const char* kSettingsSection = "Programm";
    static constexpr const char* kSettingsKey = "AddjustmentIndex";
    static constexpr const char* kProductionSection = "Produktion";
    static constexpr const char* kProductionFolderKey = "DeviceDatPath";

    explicit CAdjustTabLogic(IAdjustTabView& view);
    ~CAdjustTabLogic();
    CAdjustTabLogic(const CAdjustTabLogic&) = delete;
    CAdjustTabLogic& operator=(const CAdjustTabLogic&) = delete;

    // The tab's construction: the reference, hand and production-file frames in that order, the stored
    // mode read and its button pressed.
    void Create();
    // The tab's destruction: the hand, production-file and reference frames deleted in that order, then
    // the mode stored.
    void Destroy();

    // Shows the tab: the buttons for the selected instrument, the reference document re-opened when
    // the instrument's file changed, the stored mode chosen as its button's click would (a mode whose
    // button is disabled for the instrument gives way to UsableMode's), the markers.
    void ShowFrame();
    // The mode itself when its button is enabled and shown; else the other mode of its frame when
    // that one is, else the first such mode (the mode itself when none is).
    int UsableMode(int mode) const;
    // When visible: hides the tab and its three frames (committing their documents), then gives the
    // instruments back to polling, also when a frame failed to hide (that failure is thrown on).
    void HideFrame();
    // Asks all three frames, even after one refuses.
    bool CanClose();
    void UpdateLanguage();

    // A mode button's click (its tag). A failure is shown once in the exceptions window; the mode
    // change stops where it failed.
    void RadioGroup1Click(int mode);
    void UpdateModeButtons();
    void SetDownButton(int mode);
    void UpdateButtonImages();

    // ---- the model
    const Button& button(int mode) const { return buttons_.at(static_cast<std::size_t>(mode)); }
    int ModeIndex() const { return modeIndex_; }
    // The document whose points go over at the next mode change (none in mode 4).
    TDocLookup* CurrentDocument() const { return current_; }
    IAdjustFrame* Frame(IAdjustTabView::EFrame frame) const;
    // The scheme picture of a mode below the executable's folder; "" for none.
    static std::string SchemePicture(int mode);

private:
    Button& buttonOf(int mode) { return buttons_.at(static_cast<std::size_t>(mode)); }
    void chooseMode(int mode);
    // The points of the current document go into the target when they are unsaved and the target is
    // another document; the current document's flag is cleared when asked, never the target's.
    bool carryOver(TDocLookup* target, bool clearFormer);

    IAdjustTabView& view_;
    std::array<Button, kModeCount> buttons_{};
    IAdjustFrame* reference_ = nullptr;
    IAdjustFrame* hand_ = nullptr;
    IAdjustFrame* production_ = nullptr;
    TDocLookup* current_ = nullptr;
    int modeIndex_ = 0;
};

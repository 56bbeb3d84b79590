#pragma once
// The main window's page routine as far as the parameter tab needs it: a tab change hides the visible
// main-tab frames and, on the parameter tab, shows the parameter frame; while a page transfers a
// parameter set (the busy mark) tab changes are refused with a balloon. TfrmMain forwards its tab
// control's changes here. User-interface thread.

#include <array>
#include <functional>

class CPageRoutine {
public:
    // One main-tab frame as the routine sees it.
    struct Frame {
        std::function<bool()> visible;
        std::function<void()> show;
        std::function<void()> hide;
    };
    enum : int { kAdjust = 0, kDataLogger = 1, kParameter = 2, kMixer = 3 };
    std::array<Frame, 4> Frames;

    // Asked before the tab changes: false, with a balloon at the tab control, while the busy mark is set.
    bool pcCtrlChanging();
    // Hides every visible frame, then shows the parameter frame on the parameter tab. A failure shows
    // one message box (texts 105, 106) and leaves the page as far as it got.
    void ActivatePage(int page);

    static constexpr const char* kTabControlName = "pcCtrl";
    static constexpr int kBalloonMs = 5000;
};

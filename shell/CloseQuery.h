#pragma once
// The main window's close query: polling stops, then every frame is asked, also after one has
// refused, because each offers its unsaved documents for saving on the way. When closing is refused
// the communication state found is put back, so polling goes on where it was. A frame that refuses
// is named in the trace: a close that keeps the window open without a box says there why.

#include <functional>
#include <string>
#include <vector>

class IMainWindowServices;

// One frame the close asks: its name for the trace, and whether it lets the window close.
struct TCloseFrame {
    std::string name;
    std::function<bool()> canClose;
};

bool QueryClose(IMainWindowServices& window, const std::vector<TCloseFrame>& frames);

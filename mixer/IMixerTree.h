#pragma once
// What the mix set-up frames use of the mixer's project tree beyond any project tree (the node list,
// its enabling, the new-channel mark): the channel-count rule of the mix, the mode-dependent
// controls, removing every channel and the text of the mode node (the node after the root). The
// mixer tree view implements it; tests use a fake.

#include "logger/IProjectTree.h"

#include <string>

class IMixerTree : public IProjectTree {
public:
    // Whether an instrument with (or without) the controller function may join the mix at this
    // point; shows its own box when it refuses.
    virtual bool CheckChannelCount(bool isController) = 0;
    virtual void UpdateMixModeControls() = 0;
    // Hides the set-up views, deletes every channel of the project, then 2044 and 2024.
    virtual void RemoveAllChannels() = 0;
    virtual void SetModeNodeText(const std::string& text) = 0;
};

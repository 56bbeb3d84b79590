#pragma once
// What a set-up frame uses of the project tree that owns it: the node list (the selected node names
// the channel or signal being edited), the enabling of the tree, and the new-channel mark that the
// channel set-up's Cancel clears. The logger tree implements it; the mixer tree through IMixerTree.

class CProjectTreeNodes;

class IProjectTree {
public:
    virtual ~IProjectTree() = default;
    virtual CProjectTreeNodes& Nodes() = 0;
    virtual void SetTreeEnabled(bool enabled) = 0;
    virtual void SetNewChannelMark(bool mark) = 0;
};

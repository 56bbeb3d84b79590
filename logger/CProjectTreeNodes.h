#pragma once
// The nodes of a project tree without a screen: level (0 the project, 1 the run set-up node and the
// channels, 2 the signals), text, data (the project or a channel; a signal node carries its channel
// and its position in the channel's list), state picture, and which node is selected. The logger tree
// and the mixer tree fill it and paint it; the set-up frames read their nodes from it.

#include <cstddef>
#include <string>
#include <vector>

class TDocument;

class CProjectTreeNodes {
public:
    // State pictures: none, enabled, disabled, the project.
    enum : int { kNoPicture = 0, kEnabled = 1, kDisabled = 2, kProject = 3 };

    struct Node {
        int level = 0;
        std::string text;
        TDocument* data = nullptr; // the project (level 0), a channel (levels 1 and 2), none
        int signal = -1;           // level 2: the signal's position in its channel
        int picture = kNoPicture;
    };

    void Clear();
    // Appends the node (depth-first order) and returns its index.
    int Add(Node node);
    std::size_t Count() const { return nodes_.size(); }
    const Node& At(std::size_t index) const { return nodes_.at(index); }
    Node& At(std::size_t index) { return nodes_.at(index); }
    const std::vector<Node>& All() const { return nodes_; }

    // -1: none.
    int Selected() const { return selected_; }
    void Select(int index);
    const Node* SelectedNode() const;
    // The nearest node before the index with a smaller level; -1 for the root or a bad index.
    int ParentOf(int index) const;
    // The level-1 nodes, in order.
    std::vector<int> LevelOne() const;
    // The last level-1 node that carries data; -1 when none.
    int LastChannelNode() const;

private:
    std::vector<Node> nodes_;
    int selected_ = -1;
};

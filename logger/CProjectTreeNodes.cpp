/*
 * Keeps the tree's nodes in one vector in depth-first order, plus the index of the selected node.
 * Parents and channel nodes are found by scanning levels, not through stored links.
 */
#include "logger/CProjectTreeNodes.h"

void CProjectTreeNodes::Clear() {
    nodes_.clear();
    selected_ = -1;
}

int CProjectTreeNodes::Add(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
}

void CProjectTreeNodes::Select(int index) {
    // An out-of-range index clears the selection rather than keeping the old one.
    selected_ = index >= 0 && index < static_cast<int>(nodes_.size()) ? index : -1;
}

const CProjectTreeNodes::Node* CProjectTreeNodes::SelectedNode() const {
    return selected_ < 0 ? nullptr : &nodes_[static_cast<std::size_t>(selected_)];
}

int CProjectTreeNodes::ParentOf(int index) const {
    if (index <= 0 || index >= static_cast<int>(nodes_.size()))
        return -1;
    const int level = nodes_[static_cast<std::size_t>(index)].level;
    // Example: with levels 0,1,1,2,2, ParentOf(4) walks back past index 3 (same level) to index 2.
    for (int i = index - 1; i >= 0; --i)
        if (nodes_[static_cast<std::size_t>(i)].level < level)
            return i;
    return -1;
}

std::vector<int> CProjectTreeNodes::LevelOne() const {
    std::vector<int> result;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].level == 1)
            result.push_back(static_cast<int>(i));
    return result;
}

int CProjectTreeNodes::LastChannelNode() const {
    int last = -1;
    for (int i : LevelOne())
        if (nodes_[static_cast<std::size_t>(i)].data)
            last = i;
    return last;
}

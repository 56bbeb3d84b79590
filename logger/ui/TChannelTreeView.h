#pragma once
// What every project tree of channels and signals has: the tree painted from its CProjectTreeNodes,
// the four popup menus (empty space, run set-up node, channel, signal), the Save button, the
// disabling while a recording runs (2037, 2038) and the refill on a set-up change (2044), and the
// three set-up frames it shows one at a time in the tab's right-hand area. The logger's tree and the
// mixer's tree derive from it and keep their own rules of what a node's menu offers and does.

#include "foundation/ui/TView.h"
#include "logger/CProjectTreeNodes.h"

#include <functional>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class TDocLoggerChannel;
class TViewSetupChannel;
class TViewSetupSignal;
class TViewXSetup;

class TChannelTreeView : public TView {
    Q_OBJECT
public:
    // The refill; a new channel's first signal opens after the channel frame that saved it.
    void HandleUpdate(const TDocNotification& notification) override;
    void ApplyChanges() override {}

    bool NewChannelMark() const { return newChannelMark_; }

    // ---- actions (the menus', clicks')
    void SelectNode(int index);
    virtual void TreeView1Click();
    void TreeView1DblClick();
    // The popup menu for the node (-1: empty space).
    virtual QMenu* MenuForNode(int index) = 0;
    virtual void muiNewChannelClick() = 0;
    void muiEditChannelClick();
    virtual void muiDeleteChannelClick() = 0;
    virtual void muiAddSignalClick() = 0;
    void muiEditSignalClick();
    virtual void muiDeleteSignalClick() = 0;
    void SpeichernClick();

    // Runs the owner's Save As (the tab's frame sets it).
    std::function<void()> SaveAs;

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Speichern = nullptr;
    QMenu* pumTreeView = nullptr;
    QMenu* pumXSetup = nullptr;
    QMenu* pumSetupChannel = nullptr;
    QMenu* pumSetupSignal = nullptr;
    QAction* muiNewChannel = nullptr;
    QAction* muiEditX = nullptr;
    QAction* muiEditChannel = nullptr;
    QAction* muiDeleteChannel = nullptr;
    QAction* muiAddSignal = nullptr;
    QAction* muiEditSignal = nullptr;
    QAction* muiDeleteSignal = nullptr;

protected:
    explicit TChannelTreeView(QWidget* owner);

    // The tree in a column without margins (gives the column, for what goes below the tree), then,
    // once the Save button is made, the menus and every connection of tree, menus and Save.
    QVBoxLayout* CreateTree(int indentation);
    void CreateMenus();
    // The menu a right click opens on the node (-1: empty space).
    virtual QMenu* ContextMenuFor(int index) { return MenuForNode(index); }

    // 2044 refills; 2037 disables the tree, 2038 enables it.
    void Dispatch(const TDocNotification& notification) override;
    void Paint();
    void EnableTree(bool enabled);
    // The channel of the selected node (a channel or one of its signals); none on other nodes.
    TDocLoggerChannel* SelectedLoggerChannel();

    // The set-up frames, children of the tree's parent; the derived tree makes them and attaches
    // the channel set-up to the project and itself.
    virtual void AttachChannelSetup(TDocument* document) = 0;
    void AddSetupViewsTo(TDocument* document);
    void HideSetupViews();
    // The run set-up node clicked: its frame in front.
    virtual void ShowRunSetup();
    // A new channel's nodes are painted; its set-up opens with the tree disabled.
    void OpenNewChannelSetup();
    // The signal at the position of the channel, new or selected, in its set-up.
    void OpenNewSignalSetup(TDocLoggerChannel* channel, int position);

    CProjectTreeNodes nodes_;
    // The run set-up node's text, by which a click finds its menu.
    std::string runSetupCaption_;
    TViewSetupChannel* channelSetup_ = nullptr;
    TViewSetupSignal* signalSetup_ = nullptr;
    TViewXSetup* runSetup_ = nullptr;
    bool newChannelMark_ = false;
};

// The tree with the seam its set-up frames use (IProjectTree or one that extends it) implemented.
template <class Tree> class TChannelTreeOf : public TChannelTreeView, public Tree {
public:
    CProjectTreeNodes& Nodes() override { return nodes_; }
    void SetTreeEnabled(bool enabled) override { EnableTree(enabled); }
    void SetNewChannelMark(bool mark) override { newChannelMark_ = mark; }

protected:
    using TChannelTreeView::TChannelTreeView;
};

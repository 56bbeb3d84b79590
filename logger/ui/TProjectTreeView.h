#pragma once
// The left half of the logger tab: the project as a tree of channels and signals, where channels and
// signals are added, edited and deleted through popup menus and clicks, and the owner of the three
// set-up frames, of which it shows one at a time in the tab's right-hand area. Its nodes are a
// CProjectTreeNodes, built by CProjectTreeLogic and painted here; a button below saves the project.

#include "foundation/ui/TView.h"
#include "logger/CChannelWatch.h"
#include "logger/CProjectTreeNodes.h"
#include "logger/IProjectTree.h"

#include <functional>
#include <string>

class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDocDataLogger;
class TDocDataLoggerProject;
class TViewSetupChannel;
class TViewSetupSignal;
class TViewXSetup;

class TProjectTreeView : public TView, public IProjectTree {
    Q_OBJECT
public:
    explicit TProjectTreeView(QWidget* owner = nullptr);
    ~TProjectTreeView() override;

    // The set-up frames, children of the tree's parent at the container's place.
    void CreateSetupViews();
    void SetDocument(TDocument* document) override;
    void UpdateView() override;
    void HandleUpdate(const TDocNotification& notification) override;
    void UpdateLanguage() override;
    void ApplyChanges() override {}

    // ---- IProjectTree
    CProjectTreeNodes& Nodes() override { return nodes_; }
    void SetTreeEnabled(bool enabled) override;
    void SetNewChannelMark(bool mark) override { newChannelMark_ = mark; }
    bool NewChannelMark() const { return newChannelMark_; }

    // ---- actions (the menus', clicks')
    void SelectNode(int index);
    void TreeView1Click();
    void TreeView1DblClick();
    // The popup menu for the node (-1: empty space).
    QMenu* MenuForNode(int index);
    void muiNewChannelClick();
    void muiEditChannelClick();
    void muiDeleteChannelClick();
    void muiAddSignalClick();
    void muiEditSignalClick();
    void muiDeleteSignalClick();
    void SpeichernClick();

    // Runs the owner's Save As (the logger tab frame sets it).
    std::function<void()> SaveAs;

    TViewSetupChannel* ChannelSetup() const { return channelSetup_; }
    TViewSetupSignal* SignalSetup() const { return signalSetup_; }
    TViewXSetup* RunSetup() const { return runSetup_; }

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
    // 2037 disables the tree, 2038 enables it.
    void Dispatch(const TDocNotification& notification) override;

private:
    TDocDataLoggerProject* Project();
    void Paint();
    void HideSetupViews();
    TDocDataLogger* SelectedChannel();

    CProjectTreeNodes nodes_;
    std::string runSetupCaption_;
    TViewSetupChannel* channelSetup_ = nullptr;
    TViewSetupSignal* signalSetup_ = nullptr;
    TViewXSetup* runSetup_ = nullptr;
    bool newChannelMark_ = false;
    // A channel the project deletes leaves the nodes at once: the set-up frames read them on any
    // message that comes before the tree's own refill.
    CChannelWatch channelWatch_{[this](TDocument&) { UpdateView(); }};
};

#pragma once
// The left half of the logger tab: the project as a tree of channels and signals, where channels and
// signals are added, edited and deleted through popup menus and clicks, and the owner of the three
// set-up frames, of which it shows one at a time in the tab's right-hand area. Its nodes are a
// CProjectTreeNodes, built by CProjectTreeLogic and painted here; a button below saves the project.

#include "logger/CChannelWatch.h"
#include "logger/IProjectTree.h"
#include "logger/ui/TChannelTreeView.h"

class TDocDataLogger;
class TDocDataLoggerProject;

class TProjectTreeView : public TChannelTreeOf<IProjectTree> {
    Q_OBJECT
public:
    explicit TProjectTreeView(QWidget* owner = nullptr);
    ~TProjectTreeView() override;

    // The set-up frames, children of the tree's parent at the container's place.
    void CreateSetupViews();
    void SetDocument(TDocument* document) override;
    void UpdateView() override;
    void UpdateLanguage() override;

    // ---- actions (the menus', clicks')
    QMenu* MenuForNode(int index) override;
    void muiNewChannelClick() override;
    void muiDeleteChannelClick() override;
    void muiAddSignalClick() override;
    void muiDeleteSignalClick() override;

    TViewSetupChannel* ChannelSetup() const { return channelSetup_; }
    TViewSetupSignal* SignalSetup() const { return signalSetup_; }
    TViewXSetup* RunSetup() const { return runSetup_; }

protected:
    // A right click selects the node it is on, or none on empty space.
    QMenu* ContextMenuFor(int index) override;
    void AttachChannelSetup(TDocument* document) override;

private:
    TDocDataLoggerProject* Project();
    TDocDataLogger* SelectedChannel();

    // A channel the project deletes leaves the nodes at once: the set-up frames read them on any
    // message that comes before the tree's own refill.
    CChannelWatch channelWatch_{[this](TDocument&) { UpdateView(); }};
};

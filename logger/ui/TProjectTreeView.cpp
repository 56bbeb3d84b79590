/*
 * Shows a logger project as a tree whose node list CProjectTreeLogic rebuilds from the project on
 * every UpdateView, and sends the popup menus' clicks on the selected node to CProjectTreeLogic's
 * channel and signal operations. CreateSetupViews makes the three set-up frames as hidden siblings
 * in the tree's parent, all at one fixed place, and SetDocument hands a new document to those
 * already made. Level-1 nodes hold a channel, level-2 nodes a channel plus a signal index into it.
 * A channel watch on every level-1 node runs UpdateView again from its callback.
 */
#include "logger/ui/TProjectTreeView.h"

#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "logger/CProjectTreeLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TViewSetupChannel.h"
#include "logger/ui/TViewSetupSignal.h"
#include "logger/ui/TViewXSetup.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Pixel place of all three set-up frames in the parent area; each frame keeps its own width.
constexpr int kSetupLeft = 205;
constexpr int kSetupTop = 85;
constexpr int kSetupHeight = 280;

} // namespace

TProjectTreeView::TProjectTreeView(QWidget* owner) : TChannelTreeOf(owner) {
    setObjectName("ProjectTreeView");
    resize(185, 370);
    QVBoxLayout* layout = CreateTree(10);
    TreeView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Speichern = new QPushButton(this);
    Speichern->setObjectName("Speichern");
    layout->addWidget(Speichern);
    // UpdateLanguage writes to the menu actions and to Speichern, so both must exist before it is
    // first called.
    CreateMenus();
}

TProjectTreeView::~TProjectTreeView() = default;

// Null when the document is not a project; every caller checks before use.
TDocDataLoggerProject* TProjectTreeView::Project() {
    return dynamic_cast<TDocDataLoggerProject*>(GetDocument());
}

void TProjectTreeView::CreateSetupViews() {
    hide();
    QWidget* area = parentWidget();
    channelSetup_ = new TViewSetupChannel(area);
    // The channel frame is attached to the current document and this tree before it is placed; the
    // signal frame gets the tree and its texts at once.
    AttachChannelSetup(GetDocument());
    channelSetup_->setGeometry(kSetupLeft, kSetupTop, channelSetup_->width(), kSetupHeight);
    channelSetup_->hide();
    signalSetup_ = new TViewSetupSignal(area);
    signalSetup_->SetTree(this);
    signalSetup_->UpdateLanguage();
    signalSetup_->setGeometry(kSetupLeft, kSetupTop, signalSetup_->width(), kSetupHeight);
    signalSetup_->hide();
    runSetup_ = new TViewXSetup(area);
    runSetup_->setGeometry(kSetupLeft, kSetupTop, runSetup_->width(), kSetupHeight);
    runSetup_->HideView();
    ShowView();
}

// Frames not yet made by CreateSetupViews are skipped, but AddSetupViewsTo and the refill run in
// every case.
void TProjectTreeView::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    if (channelSetup_)
        AttachChannelSetup(document);
    if (runSetup_)
        runSetup_->SetDocument(document);
    AddSetupViewsTo(document);
    UpdateView();
}

void TProjectTreeView::UpdateView() {
    TDocDataLoggerProject* project = Project();
    if (!project)
        return;
    // The run-setup caption passed in is the one UpdateLanguage last stored from text 410.
    CProjectTreeLogic::Build(nodes_, *project, runSetupCaption_);
    // Unwatching first makes the watches follow the rebuilt list, so a channel no longer in the
    // project is no longer watched.
    channelWatch_.UnwatchAll();
    for (std::size_t i = 0; i < nodes_.Count(); ++i)
        if (nodes_.At(i).level == 1)
            channelWatch_.Watch(nodes_.At(i).data);
    Paint();
}

// Some entries share a text: both deletes take 406, both edits 407, new channel and the run-setup
// entry 408.
void TProjectTreeView::UpdateLanguage() {
    muiAddSignal->setText(qs(GetText(405)));
    muiDeleteChannel->setText(qs(GetText(406)));
    muiDeleteSignal->setText(qs(GetText(406)));
    muiEditChannel->setText(qs(GetText(407)));
    muiEditSignal->setText(qs(GetText(407)));
    muiNewChannel->setText(qs(GetText(408)));
    muiEditX->setText(qs(GetText(408)));
    runSetupCaption_ = GetText(410);
    Speichern->setText(qs(GetText(979)));
    // Frames that CreateSetupViews has not made yet are skipped.
    for (TView* view : std::initializer_list<TView*>{channelSetup_, signalSetup_, runSetup_})
        if (view)
            view->UpdateLanguage();
    // With fewer than two nodes nothing is relabelled or repainted.
    if (nodes_.Count() >= 2) {
        nodes_.At(0).text = GetText(409);
        nodes_.At(1).text = GetText(410);
        // The signals by the dictionary's labels, which the tab has relabelled first.
        for (std::size_t i = 2; i < nodes_.Count(); ++i) {
            CProjectTreeNodes::Node& node = nodes_.At(i);
            const auto* channel = dynamic_cast<const TDocLoggerChannel*>(node.data);
            // Skips channel nodes, nodes without a logger channel and stale indexes, e.g. signal 3
            // on a channel that now has 3 signals (0 to 2).
            if (node.level != 2 || !channel || node.signal < 0 ||
                static_cast<std::size_t>(node.signal) >= channel->GetSignalCount())
                continue;
            const std::string name = channel->GetSignal(static_cast<std::size_t>(node.signal)).SignalName;
            node.text = IDTransformer().GetLabel(name);
        }
        Paint();
    }
}

QMenu* TProjectTreeView::MenuForNode(int index) {
    // Run-setup, channel and signal nodes get their own menus; every other case, Tree included,
    // falls to the tree's menu.
    switch (CProjectTreeLogic::MenuFor(nodes_, index, runSetupCaption_)) {
    case CProjectTreeLogic::Menu::RunSetup:
        return pumXSetup;
    case CProjectTreeLogic::Menu::Channel:
        return pumSetupChannel;
    case CProjectTreeLogic::Menu::Signal:
        return pumSetupSignal;
    case CProjectTreeLogic::Menu::Tree:
        break;
    }
    return pumTreeView;
}

QMenu* TProjectTreeView::ContextMenuFor(int index) {
    // Selecting first makes the menu's actions work on the node that was clicked.
    SelectNode(index);
    return MenuForNode(index);
}

TDocDataLogger* TProjectTreeView::SelectedChannel() {
    // Null when nothing is selected or the node's data is not a TDocDataLogger; a signal node
    // yields its channel too.
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    return node ? dynamic_cast<TDocDataLogger*>(node->data) : nullptr;
}

// Every action hides the set-up frames first; a new channel's frame opens only when NewChannel
// reports one was made.
void TProjectTreeView::muiNewChannelClick() {
    HideSetupViews();
    TDocDataLoggerProject* project = Project();
    if (!project)
        return;
    if (!CProjectTreeLogic::NewChannel(nodes_, *project))
        return;
    OpenNewChannelSetup();
}

void TProjectTreeView::AttachChannelSetup(TDocument* document) {
    channelSetup_->AttachTree(document, this);
}

void TProjectTreeView::muiDeleteChannelClick() {
    HideSetupViews();
    TDocDataLoggerProject* project = Project();
    TDocDataLogger* channel = SelectedChannel();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    // The level check is needed because a selected signal also yields its channel; without it
    // deleting a signal's node would delete the whole channel.
    if (project && channel && node && node->level == 1)
        CProjectTreeLogic::DeleteChannel(*project, *channel);
}

void TProjectTreeView::muiAddSignalClick() {
    HideSetupViews();
    TDocDataLogger* channel = SelectedChannel();
    if (!channel)
        return;
    // Works from a channel or one of its signals; a negative position means no signal was added
    // and no frame opens.
    const int position = CProjectTreeLogic::AddSignal(*channel);
    if (position >= 0)
        OpenNewSignalSetup(channel, position);
}

void TProjectTreeView::muiDeleteSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocDataLogger* channel = SelectedChannel();
    TDocDataLoggerProject* project = Project();
    if (!node || node->level != 2 || !channel || !project || node->signal < 0 ||
        static_cast<std::size_t>(node->signal) >= channel->GetSignalCount())
        return;
    // The signal is deleted by its name, taken from the node's index after the range check above.
    CProjectTreeLogic::DeleteSignal(*project, *channel,
                                    channel->GetSignal(static_cast<std::size_t>(node->signal)).SignalName);
}

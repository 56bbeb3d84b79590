/*
 * Builds the shared channel-and-signal tree and routes its clicks and menus. CreateTree makes the
 * borderless tree widget. CreateMenus makes the four popup menus and connects tree, menus and
 * Speichern, so it needs CreateTree done and Speichern already made. Paint rebuilds every widget
 * item from nodes_ and stores each node's index in the item, so clicks map back to nodes_. A click
 * selects that node, and TreeView1Click asks CProjectTreeLogic which kind of node it is, then
 * hides the set-up frames and opens the one that kind needs.
 */
#include "logger/ui/TChannelTreeView.h"

#include "foundation/DocumentMessages.h"
#include "logger/CProjectTreeLogic.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TViewSetupChannel.h"
#include "logger/ui/TViewSetupSignal.h"
#include "logger/ui/TViewXSetup.h"
#include "platform/Folders.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The enabled picture gets its own bitmap and kNoPicture gets an empty icon; any other picture
// value falls to the disabled bitmap.
QIcon NodePicture(int picture) {
    const char* name = picture == CProjectTreeNodes::kEnabled     ? "TreeNodeEnabled.bmp"
                       : picture == CProjectTreeNodes::kNoPicture ? nullptr
                                                                  : "TreeNodeDisabled.bmp";
    if (!name)
        return {};
    return QIcon(qs((platform::resourcesFolder() / "Images" / name).string()));
}

} // namespace

TChannelTreeView::TChannelTreeView(QWidget* owner) : TView(owner) {}

QVBoxLayout* TChannelTreeView::CreateTree(int indentation) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(indentation);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setIconSize(QSize(12, 12));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TreeView1);
    return layout;
}

void TChannelTreeView::CreateMenus() {
    pumTreeView = new QMenu(this);
    muiNewChannel = pumTreeView->addAction(QString());
    muiNewChannel->setObjectName("muiNewChannel");
    pumXSetup = new QMenu(this);
    muiEditX = pumXSetup->addAction(QString());
    muiEditX->setObjectName("muiEditX");
    pumSetupChannel = new QMenu(this);
    muiEditChannel = pumSetupChannel->addAction(QString());
    muiEditChannel->setObjectName("muiEditChannel");
    muiDeleteChannel = pumSetupChannel->addAction(QString());
    muiDeleteChannel->setObjectName("muiDeleteChannel");
    muiAddSignal = pumSetupChannel->addAction(QString());
    muiAddSignal->setObjectName("muiAddSignal");
    pumSetupSignal = new QMenu(this);
    muiEditSignal = pumSetupSignal->addAction(QString());
    muiEditSignal->setObjectName("muiEditSignal");
    muiDeleteSignal = pumSetupSignal->addAction(QString());
    muiDeleteSignal->setObjectName("muiDeleteSignal");

    connect(muiNewChannel, &QAction::triggered, this, [this] { muiNewChannelClick(); });
    // Editing the run set-up from its menu runs the same handler as a new channel.
    connect(muiEditX, &QAction::triggered, this, [this] { muiNewChannelClick(); });
    connect(muiEditChannel, &QAction::triggered, this, [this] { muiEditChannelClick(); });
    connect(muiDeleteChannel, &QAction::triggered, this, [this] { muiDeleteChannelClick(); });
    connect(muiAddSignal, &QAction::triggered, this, [this] { muiAddSignalClick(); });
    connect(muiEditSignal, &QAction::triggered, this, [this] { muiEditSignalClick(); });
    connect(muiDeleteSignal, &QAction::triggered, this, [this] { muiDeleteSignalClick(); });
    connect(Speichern, &QPushButton::clicked, this, [this] { SpeichernClick(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Qt::UserRole holds the node's index in nodes_ as Paint stored it; nodes_ is selected
        // first so that TreeView1Click reads this node as the selection.
        SelectNode(item->data(0, Qt::UserRole).toInt());
        TreeView1Click();
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        SelectNode(item->data(0, Qt::UserRole).toInt());
        TreeView1DblClick();
    });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = TreeView1->itemAt(at);
        // A click on empty space gives -1, which ContextMenuFor takes as the empty-space menu.
        const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
        ContextMenuFor(index)->popup(TreeView1->viewport()->mapToGlobal(at));
    });
}

void TChannelTreeView::Paint() {
    TreeView1->clear();
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* selected = nullptr;
    for (std::size_t i = 0; i < nodes_.Count(); ++i) {
        const CProjectTreeNodes::Node& node = nodes_.At(i);
        // parents keeps the last item made at each depth; cutting it to the node's level makes the
        // node a child of the latest item one level up. For levels 0, 1, 2, 1, the second level-1
        // node cuts parents to one entry and hangs under the level-0 item.
        parents.resize(static_cast<std::size_t>(node.level));
        auto* item = parents.empty() ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parents.back());
        item->setText(0, qs(node.text));
        item->setIcon(0, NodePicture(node.picture));
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        parents.push_back(item);
        // The selected item is only remembered here and made current after expandAll, once every
        // item exists.
        if (static_cast<int>(i) == nodes_.Selected())
            selected = item;
    }
    TreeView1->expandAll();
    if (selected)
        TreeView1->setCurrentItem(selected);
}

void TChannelTreeView::EnableTree(bool enabled) {
    TreeView1->setEnabled(enabled);
}

TDocLoggerChannel* TChannelTreeView::SelectedLoggerChannel() {
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    // A selected node whose data is not a TDocLoggerChannel, or no selected node, gives nullptr.
    return node ? dynamic_cast<TDocLoggerChannel*>(node->data) : nullptr;
}

void TChannelTreeView::SelectNode(int index) {
    nodes_.Select(index);
    // Every item is walked and matched by its stored index, so the widget's current item follows
    // the selection in nodes_.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == index)
            TreeView1->setCurrentItem(*it);
}

void TChannelTreeView::HandleUpdate(const TDocNotification&) {
    // Without a document there is nothing to refill from.
    if (!GetDocument())
        return;
    UpdateView();
    if (newChannelMark_) {
        // The mark is cleared before the deferred call, so a second update before it runs does not
        // open the signal set-up twice.
        newChannelMark_ = false;
        // The channel frame that saved is still in its handler (it enables the tree as it hides):
        // the new channel's first signal opens after it.
        QTimer::singleShot(0, this, [this] { muiAddSignalClick(); });
    }
}

void TChannelTreeView::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_SETUP_CHANGED:
        HandleUpdate(notification);
        break;
    case WM_DOC_START:
        TreeView1->setEnabled(false);
        break;
    case WM_DOC_STOP:
        TreeView1->setEnabled(true);
        break;
    default:
        // Every other message takes TView's handling.
        TView::Dispatch(notification);
        break;
    }
}

// ---------------------------------------------------------------- set-up frames

void TChannelTreeView::AddSetupViewsTo(TDocument* document) {
    if (!document)
        return;
    // Frames the derived tree has not made are skipped.
    for (TDocumentObserver* view :
         std::initializer_list<TDocumentObserver*>{runSetup_, channelSetup_, signalSetup_})
        if (view)
            document->AddView(view);
}

void TChannelTreeView::HideSetupViews() {
    if (channelSetup_)
        channelSetup_->Hide();
    if (signalSetup_)
        signalSetup_->Hide();
    // The run set-up hides by HideView, not Hide like the other two frames.
    if (runSetup_)
        runSetup_->HideView();
}

void TChannelTreeView::ShowRunSetup() {
    // runSetup_ must already be made; this method has no null check.
    runSetup_->ShowView();
    runSetup_->raise();
}

void TChannelTreeView::OpenNewChannelSetup() {
    // Paint first so the new channel's nodes show. The mark makes the next HandleUpdate open the
    // channel's first signal.
    Paint();
    EnableTree(false);
    channelSetup_->UpdateView();
    channelSetup_->Show();
    newChannelMark_ = true;
}

void TChannelTreeView::OpenNewSignalSetup(TDocLoggerChannel* channel, int position) {
    // The frame gets its signal before UpdateView refills the tree, then opens with the tree
    // disabled.
    signalSetup_->SetSignal(GetDocument(), channel, position);
    UpdateView();
    EnableTree(false);
    signalSetup_->Show();
}

// ---------------------------------------------------------------- actions

void TChannelTreeView::TreeView1Click() {
    // Nothing is done without a selected node.
    if (!nodes_.SelectedNode())
        return;
    // The kind of node is found from nodes_, the selected index and the run set-up node's text.
    switch (CProjectTreeLogic::MenuFor(nodes_, nodes_.Selected(), runSetupCaption_)) {
    case CProjectTreeLogic::Menu::Tree:
        HideSetupViews();
        break;
    case CProjectTreeLogic::Menu::RunSetup:
        HideSetupViews();
        ShowRunSetup();
        break;
    case CProjectTreeLogic::Menu::Channel:
        muiEditChannelClick();
        break;
    case CProjectTreeLogic::Menu::Signal:
        muiEditSignalClick();
        break;
    }
}

void TChannelTreeView::muiEditChannelClick() {
    HideSetupViews();
    // The channel frame is attached to the document again on every edit, before it is shown.
    AttachChannelSetup(GetDocument());
    channelSetup_->Show();
}

void TChannelTreeView::muiEditSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocLoggerChannel* channel = SelectedLoggerChannel();
    // Only level-2 nodes are signals; the frames stay hidden for any other node or one without a
    // channel.
    if (!node || node->level != 2 || !channel)
        return;
    signalSetup_->SetSignal(GetDocument(), channel, node->signal);
    signalSetup_->Show();
}

void TChannelTreeView::TreeView1DblClick() {
    // A double click on a level-0 node does nothing; on any other node it acts as a single click.
    if (!nodes_.SelectedNode() || nodes_.SelectedNode()->level == 0)
        return;
    TreeView1Click();
}

void TChannelTreeView::SpeichernClick() {
    // Without a SaveAs set by the owner, the Save button does nothing.
    if (SaveAs)
        SaveAs();
}

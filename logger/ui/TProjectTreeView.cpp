#include "logger/ui/TProjectTreeView.h"

#include "foundation/DocumentMessages.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "logger/CProjectTreeLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TViewSetupChannel.h"
#include "logger/ui/TViewSetupSignal.h"
#include "logger/ui/TViewXSetup.h"
#include "platform/Folders.h"

#include <QAction>
#include <QHeaderView>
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

QIcon NodePicture(int picture) {
    const char* name = picture == CProjectTreeNodes::kEnabled     ? "TreeNodeEnabled.bmp"
                       : picture == CProjectTreeNodes::kNoPicture ? nullptr
                                                                  : "TreeNodeDisabled.bmp";
    if (!name)
        return {};
    return QIcon(qs((platform::resourcesFolder() / "Images" / name).string()));
}

constexpr int kSetupLeft = 205;
constexpr int kSetupTop = 85;
constexpr int kSetupHeight = 280;

} // namespace

TProjectTreeView::TProjectTreeView(QWidget* owner) : TView(owner) {
    setObjectName("ProjectTreeView");
    resize(185, 370);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(10);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setIconSize(QSize(12, 12));
    TreeView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TreeView1);
    Speichern = new QPushButton(this);
    Speichern->setObjectName("Speichern");
    layout->addWidget(Speichern);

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
    connect(muiEditX, &QAction::triggered, this, [this] { muiNewChannelClick(); });
    connect(muiEditChannel, &QAction::triggered, this, [this] { muiEditChannelClick(); });
    connect(muiDeleteChannel, &QAction::triggered, this, [this] { muiDeleteChannelClick(); });
    connect(muiAddSignal, &QAction::triggered, this, [this] { muiAddSignalClick(); });
    connect(muiEditSignal, &QAction::triggered, this, [this] { muiEditSignalClick(); });
    connect(muiDeleteSignal, &QAction::triggered, this, [this] { muiDeleteSignalClick(); });
    connect(Speichern, &QPushButton::clicked, this, [this] { SpeichernClick(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        SelectNode(item->data(0, Qt::UserRole).toInt());
        TreeView1Click();
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        SelectNode(item->data(0, Qt::UserRole).toInt());
        TreeView1DblClick();
    });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = TreeView1->itemAt(at);
        const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
        SelectNode(index);
        MenuForNode(index)->popup(TreeView1->viewport()->mapToGlobal(at));
    });
}

TProjectTreeView::~TProjectTreeView() = default;

TDocDataLoggerProject* TProjectTreeView::Project() {
    return dynamic_cast<TDocDataLoggerProject*>(GetDocument());
}

void TProjectTreeView::CreateSetupViews() {
    hide();
    QWidget* area = parentWidget();
    channelSetup_ = new TViewSetupChannel(area);
    channelSetup_->AttachTree(GetDocument(), this);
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

void TProjectTreeView::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    if (channelSetup_)
        channelSetup_->AttachTree(document, this);
    if (runSetup_)
        runSetup_->SetDocument(document);
    if (document) {
        for (TDocumentObserver* view :
             std::initializer_list<TDocumentObserver*>{runSetup_, channelSetup_, signalSetup_})
            if (view)
                document->AddView(view);
    }
    UpdateView();
}

void TProjectTreeView::UpdateView() {
    TDocDataLoggerProject* project = Project();
    if (!project)
        return;
    CProjectTreeLogic::Build(nodes_, *project, runSetupCaption_);
    channelWatch_.UnwatchAll();
    for (std::size_t i = 0; i < nodes_.Count(); ++i)
        if (nodes_.At(i).level == 1)
            channelWatch_.Watch(nodes_.At(i).data);
    Paint();
}

void TProjectTreeView::Paint() {
    TreeView1->clear();
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* selected = nullptr;
    for (std::size_t i = 0; i < nodes_.Count(); ++i) {
        const CProjectTreeNodes::Node& node = nodes_.At(i);
        parents.resize(static_cast<std::size_t>(node.level));
        auto* item = parents.empty() ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parents.back());
        item->setText(0, qs(node.text));
        item->setIcon(0, NodePicture(node.picture));
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        parents.push_back(item);
        if (static_cast<int>(i) == nodes_.Selected())
            selected = item;
    }
    TreeView1->expandAll();
    if (selected)
        TreeView1->setCurrentItem(selected);
}

void TProjectTreeView::SelectNode(int index) {
    nodes_.Select(index);
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == index)
            TreeView1->setCurrentItem(*it);
}

void TProjectTreeView::HandleUpdate(const TDocNotification&) {
    if (!GetDocument())
        return;
    UpdateView();
    if (newChannelMark_) {
        newChannelMark_ = false;
        // The channel frame that saved is still in its handler (it enables the tree as it hides):
        // the new signal opens after it.
        QTimer::singleShot(0, this, [this] { muiAddSignalClick(); });
    }
}

void TProjectTreeView::Dispatch(const TDocNotification& notification) {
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
        TView::Dispatch(notification);
        break;
    }
}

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
    for (TView* view : std::initializer_list<TView*>{channelSetup_, signalSetup_, runSetup_})
        if (view)
            view->UpdateLanguage();
    if (nodes_.Count() >= 2) {
        nodes_.At(0).text = GetText(409);
        nodes_.At(1).text = GetText(410);
        // The signals by the dictionary's labels, which the tab has relabelled first.
        for (std::size_t i = 2; i < nodes_.Count(); ++i) {
            CProjectTreeNodes::Node& node = nodes_.At(i);
            const auto* channel = dynamic_cast<const TDocLoggerChannel*>(node.data);
            if (node.level != 2 || !channel || node.signal < 0 ||
                static_cast<std::size_t>(node.signal) >= channel->GetSignalCount())
                continue;
            const std::string name = channel->GetSignal(static_cast<std::size_t>(node.signal)).SignalName;
            node.text = IDTransformer().GetLabel(name);
        }
        Paint();
    }
}

void TProjectTreeView::SetTreeEnabled(bool enabled) {
    TreeView1->setEnabled(enabled);
}

void TProjectTreeView::HideSetupViews() {
    if (channelSetup_)
        channelSetup_->Hide();
    if (signalSetup_)
        signalSetup_->Hide();
    if (runSetup_)
        runSetup_->HideView();
}

QMenu* TProjectTreeView::MenuForNode(int index) {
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

TDocDataLogger* TProjectTreeView::SelectedChannel() {
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    return node ? dynamic_cast<TDocDataLogger*>(node->data) : nullptr;
}

void TProjectTreeView::TreeView1Click() {
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    if (!node)
        return;
    switch (CProjectTreeLogic::MenuFor(nodes_, nodes_.Selected(), runSetupCaption_)) {
    case CProjectTreeLogic::Menu::Tree:
        HideSetupViews();
        break;
    case CProjectTreeLogic::Menu::RunSetup:
        HideSetupViews();
        runSetup_->ShowView();
        runSetup_->raise();
        break;
    case CProjectTreeLogic::Menu::Channel:
        muiEditChannelClick();
        break;
    case CProjectTreeLogic::Menu::Signal:
        muiEditSignalClick();
        break;
    }
}

void TProjectTreeView::TreeView1DblClick() {
    if (!nodes_.SelectedNode() || nodes_.SelectedNode()->level == 0)
        return;
    TreeView1Click();
}

void TProjectTreeView::muiNewChannelClick() {
    HideSetupViews();
    TDocDataLoggerProject* project = Project();
    if (!project)
        return;
    if (!CProjectTreeLogic::NewChannel(nodes_, *project))
        return;
    Paint();
    SetTreeEnabled(false);
    channelSetup_->UpdateView();
    channelSetup_->Show();
    newChannelMark_ = true;
}

void TProjectTreeView::muiEditChannelClick() {
    HideSetupViews();
    channelSetup_->AttachTree(GetDocument(), this);
    channelSetup_->Show();
}

void TProjectTreeView::muiDeleteChannelClick() {
    HideSetupViews();
    TDocDataLoggerProject* project = Project();
    TDocDataLogger* channel = SelectedChannel();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    if (project && channel && node && node->level == 1)
        CProjectTreeLogic::DeleteChannel(*project, *channel);
}

void TProjectTreeView::muiAddSignalClick() {
    HideSetupViews();
    TDocDataLogger* channel = SelectedChannel();
    if (!channel)
        return;
    const int position = CProjectTreeLogic::AddSignal(*channel);
    if (position < 0)
        return;
    signalSetup_->SetSignal(GetDocument(), channel, position);
    UpdateView();
    SetTreeEnabled(false);
    signalSetup_->Show();
}

void TProjectTreeView::muiEditSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocDataLogger* channel = SelectedChannel();
    if (!node || node->level != 2 || !channel)
        return;
    signalSetup_->SetSignal(GetDocument(), channel, node->signal);
    signalSetup_->Show();
}

void TProjectTreeView::muiDeleteSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocDataLogger* channel = SelectedChannel();
    TDocDataLoggerProject* project = Project();
    if (!node || node->level != 2 || !channel || !project || node->signal < 0 ||
        static_cast<std::size_t>(node->signal) >= channel->GetSignalCount())
        return;
    CProjectTreeLogic::DeleteSignal(*project, *channel,
                                    channel->GetSignal(static_cast<std::size_t>(node->signal)).SignalName);
}

void TProjectTreeView::SpeichernClick() {
    if (SaveAs)
        SaveAs();
}

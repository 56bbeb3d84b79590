#include "mixer/ui/TMixerTreeView.h"

#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "logger/CProjectTreeLogic.h"
#include "mixer/CMixerTreeLogic.h"
#include "mixer/MixMode.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewSetupGas.h"
#include "mixer/ui/TViewSetupGasSignal.h"
#include "mixer/ui/TXViewOperationModeSetup.h"
#include "platform/Folders.h"

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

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

constexpr int kSetupLeft = 198;
constexpr int kSetupTop = 85;
constexpr int kSetupHeight = 280;

} // namespace

TMixerTreeView::TMixerTreeView(QWidget* owner) : TView(owner) {
    setObjectName("MixerTreeView");
    resize(184, 417);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setIconSize(QSize(12, 12));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TreeView1);

    PanelSum = new QFrame(this);
    PanelSum->setObjectName("PanelSum");
    // The sum's caption is longer than the panel is wide in some languages: it wraps rather than
    // hiding the number.
    PanelSum->setMinimumHeight(24);
    auto* sumLayout = new QHBoxLayout(PanelSum);
    sumLayout->setContentsMargins(8, 0, 0, 0);
    LabelSumOfGases = new QLabel(PanelSum);
    LabelSumOfGases->setObjectName("LabelSumOfGases");
    QFont bold = LabelSumOfGases->font();
    bold.setBold(true);
    LabelSumOfGases->setFont(bold);
    LabelSumOfGases->setWordWrap(true);
    sumLayout->addWidget(LabelSumOfGases);
    layout->addWidget(PanelSum);

    auto* buttons = new QFrame(this);
    buttons->setObjectName("PanelOpenSaveProject");
    buttons->setFixedHeight(25);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    Speichern = new QPushButton(buttons);
    Speichern->setObjectName("Speichern");
    Speichern->setFixedWidth(88);
    ButtonOpen = new QPushButton(buttons);
    ButtonOpen->setObjectName("ButtonOpen");
    buttonLayout->addWidget(Speichern);
    buttonLayout->addWidget(ButtonOpen);
    layout->addWidget(buttons);

    pumTreeView = new QMenu(this);
    muiNewChannel = pumTreeView->addAction(QString());
    muiNewChannel->setObjectName("muiNewChannel");
    pumXSetup = new QMenu(this);
    muiEditX = pumXSetup->addAction(QString());
    muiEditX->setObjectName("muiEditX");
    pumSetupChannel = new QMenu(this);
    muiEditChannel = pumSetupChannel->addAction(QString());
    muiEditChannel->setObjectName("muiEditChannel");
    muiEditChannel->setVisible(false);
    muiDeleteChannel = pumSetupChannel->addAction(QString());
    muiDeleteChannel->setObjectName("muiDeleteChannel");
    muiAddSignal = pumSetupChannel->addAction(QString());
    muiAddSignal->setObjectName("muiAddSignal");
    pumSetupSignal = new QMenu(this);
    muiEditSignal = pumSetupSignal->addAction(QString());
    muiEditSignal->setObjectName("muiEditSignal");
    muiEditSignal->setVisible(false);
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
    connect(ButtonOpen, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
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
        MenuForNode(index)->popup(TreeView1->viewport()->mapToGlobal(at));
    });
}

TMixerTreeView::~TMixerTreeView() {
    DetachFromDocuments();
    delete channelSetup_;
    channelSetup_ = nullptr;
    delete signalSetup_;
    signalSetup_ = nullptr;
    delete modeSetup_;
    modeSetup_ = nullptr;
}

TMixDocProject* TMixerTreeView::Project() {
    return dynamic_cast<TMixDocProject*>(GetDocument());
}

int TMixerTreeView::MixMode() {
    return GetMixMode(this, GetDocument());
}

void TMixerTreeView::CreateSetupViews() {
    hide();
    QWidget* area = parentWidget();
    channelSetup_ = new TViewSetupGas(area);
    channelSetup_->AttachMixerTree(GetDocument(), this);
    channelSetup_->setGeometry(kSetupLeft, kSetupTop, channelSetup_->width(), kSetupHeight);
    channelSetup_->Hide();
    signalSetup_ = new TViewSetupGasSignal(area);
    signalSetup_->SetMixerTree(this);
    signalSetup_->UpdateLanguage();
    signalSetup_->setGeometry(kSetupLeft, kSetupTop, signalSetup_->width(), kSetupHeight);
    signalSetup_->Hide();
    if (!modeSetup_) {
        modeSetup_ = new TXViewOperationModeSetup(area);
        modeSetup_->setGeometry(kSetupLeft, kSetupTop, modeSetup_->width(), kSetupHeight);
        modeSetup_->HideView();
    }
    ShowView();
}

void TMixerTreeView::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    if (channelSetup_)
        channelSetup_->AttachMixerTree(document, this);
    if (modeSetup_)
        modeSetup_->SetDocument(document, this);
    if (document) {
        for (TDocumentObserver* view :
             std::initializer_list<TDocumentObserver*>{modeSetup_, channelSetup_, signalSetup_})
            if (view)
                document->AddView(view);
    }
    UpdateView();
}

void TMixerTreeView::UpdateView() {
    TMixDocProject* project = Project();
    if (!project)
        return;
    UpdateMixModeControls();
    CMixerTreeLogic::Build(nodes_, *project, modeCaption_);
    Paint();
    if (MixMode() == TMixDocProject::kMixShares)
        UpdateSumOfGases();
}

void TMixerTreeView::Paint() {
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

void TMixerTreeView::SelectNode(int index) {
    nodes_.Select(index);
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == index)
            TreeView1->setCurrentItem(*it);
}

void TMixerTreeView::HandleUpdate(const TDocNotification&) {
    if (!GetDocument())
        return;
    UpdateView();
    if (newChannelMark_) {
        newChannelMark_ = false;
        // The channel frame that saved is still in its handler (it enables the tree as it hides):
        // the new channel's first signal opens after it.
        QTimer::singleShot(0, this, [this] { muiAddSignalClick(); });
    }
}

void TMixerTreeView::Dispatch(const TDocNotification& notification) {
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

void TMixerTreeView::UpdateSumOfGases() {
    const double sum = CMixerTreeLogic::SumOfShares(nodes_);
    QPalette palette = LabelSumOfGases->palette();
    palette.setColor(QPalette::WindowText, CMixerTreeLogic::SumIsWrong(sum) ? Qt::red : Qt::black);
    LabelSumOfGases->setPalette(palette);
    LabelSumOfGases->setText(qs(CMixerTreeLogic::SumText(sum)));
}

void TMixerTreeView::UpdateMixModeControls() {
    if (!GetDocument())
        return;
    if (const std::optional<bool> shown = CMixerTreeLogic::SumPanelShown(MixMode()))
        PanelSum->setVisible(*shown);
}

void TMixerTreeView::UpdateLanguage() {
    muiAddSignal->setText(qs(GetText(405)));
    muiDeleteChannel->setText(qs(GetText(406)));
    muiDeleteSignal->setText(qs(GetText(406)));
    muiEditChannel->setText(qs(GetText(407)));
    muiEditSignal->setText(qs(GetText(407)));
    muiEditX->setText(qs(GetText(1022)));
    muiNewChannel->setText(qs(GetText(1022)));
    modeCaption_ = GetText(1020);
    Speichern->setText(qs(GetText(1039)));
    ButtonOpen->setText(qs(GetText(1040)));
    if (channelSetup_)
        channelSetup_->UpdateLanguage();
    if (signalSetup_)
        signalSetup_->UpdateLanguage();
    if (modeSetup_)
        modeSetup_->UpdateLanguage();
    if (Project()) {
        // The signal labels (the charts' legends), the channel names (their captions) and the sum
        // label follow the language; the node the user had selected stays selected.
        try {
            IDTransformer().UpdateLabels();
        } catch (const std::logic_error&) {
            // No dictionary yet: nothing to relabel.
        }
        const int selected = nodes_.Selected();
        UpdateView();
        if (selected >= 0 && static_cast<std::size_t>(selected) < nodes_.Count())
            SelectNode(selected);
    } else if (nodes_.Count() >= 2) {
        nodes_.At(0).text = GetText(1006);
        nodes_.At(1).text = GetText(1020);
        Paint();
    }
}

void TMixerTreeView::SetTreeEnabled(bool enabled) {
    TreeView1->setEnabled(enabled);
}

void TMixerTreeView::SetModeNodeText(const std::string& text) {
    modeCaption_ = text;
    if (nodes_.Count() >= 2) {
        nodes_.At(1).text = text;
        Paint();
    }
}

bool TMixerTreeView::CheckChannelCount(bool isController) {
    return CMixerTreeLogic::CheckChannelCount(nodes_, MixMode(), isController);
}

void TMixerTreeView::RemoveAllChannels() {
    HideSetupViews();
    if (TMixDocProject* project = Project())
        CMixerTreeLogic::RemoveAllChannels(nodes_, *project);
}

void TMixerTreeView::HideSetupViews() {
    if (channelSetup_)
        channelSetup_->Hide();
    if (signalSetup_)
        signalSetup_->Hide();
    if (modeSetup_)
        modeSetup_->HideView();
}

QMenu* TMixerTreeView::MenuForNode(int index) {
    if (index >= 0)
        SelectNode(index);
    const int mode = MixMode();
    switch (CProjectTreeLogic::MenuFor(nodes_, index, modeCaption_)) {
    case CProjectTreeLogic::Menu::RunSetup: {
        const auto captions = CMixerTreeLogic::NewChannelCaption(nodes_, mode);
        if (!captions.editX.empty())
            muiEditX->setText(qs(captions.editX));
        return pumXSetup;
    }
    case CProjectTreeLogic::Menu::Channel:
        if (const std::optional<bool> enabled = CMixerTreeLogic::AddSignalEnabled(nodes_, mode))
            muiAddSignal->setEnabled(*enabled);
        return pumSetupChannel;
    case CProjectTreeLogic::Menu::Signal:
        return pumSetupSignal;
    case CProjectTreeLogic::Menu::Tree:
        break;
    }
    const auto captions = CMixerTreeLogic::NewChannelCaption(nodes_, mode);
    if (!captions.newChannel.empty())
        muiNewChannel->setText(qs(captions.newChannel));
    if (!captions.editX.empty())
        muiEditX->setText(qs(captions.editX));
    return pumTreeView;
}

TDocGasLogger* TMixerTreeView::SelectedChannel() {
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    return node ? dynamic_cast<TDocGasLogger*>(node->data) : nullptr;
}

void TMixerTreeView::TreeView1Click() {
    if (!nodes_.SelectedNode())
        return;
    switch (CProjectTreeLogic::MenuFor(nodes_, nodes_.Selected(), modeCaption_)) {
    case CProjectTreeLogic::Menu::Tree:
        HideSetupViews();
        break;
    case CProjectTreeLogic::Menu::RunSetup:
        HideSetupViews();
        modeSetup_->HideView();
        modeSetup_->ShowView();
        modeSetup_->raise();
        break;
    case CProjectTreeLogic::Menu::Channel:
        muiEditChannelClick();
        break;
    case CProjectTreeLogic::Menu::Signal:
        muiEditSignalClick();
        break;
    }
}

void TMixerTreeView::TreeView1DblClick() {
    if (!nodes_.SelectedNode() || nodes_.SelectedNode()->level == 0)
        return;
    TreeView1Click();
}

void TMixerTreeView::muiNewChannelClick() {
    HideSetupViews();
    TMixDocProject* project = Project();
    if (!project || !CMixerTreeLogic::NewChannel(nodes_, *project))
        return;
    Paint();
    SetTreeEnabled(false);
    channelSetup_->UpdateView();
    channelSetup_->Show();
    newChannelMark_ = true;
}

void TMixerTreeView::muiEditChannelClick() {
    HideSetupViews();
    channelSetup_->AttachMixerTree(GetDocument(), this);
    channelSetup_->Show();
}

void TMixerTreeView::muiDeleteChannelClick() {
    HideSetupViews();
    TMixDocProject* project = Project();
    TDocGasLogger* channel = SelectedChannel();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    if (project && channel && node && node->level == 1)
        CMixerTreeLogic::DeleteChannel(*project, channel->GetSerialNumber());
}

void TMixerTreeView::muiAddSignalClick() {
    HideSetupViews();
    TDocGasLogger* channel = SelectedChannel();
    if (!channel)
        return;
    const int position = CMixerTreeLogic::AddSignal(*channel);
    if (position < 0)
        return;
    signalSetup_->SetSignal(GetDocument(), channel, position);
    UpdateView();
    SetTreeEnabled(false);
    signalSetup_->Show();
}

void TMixerTreeView::muiEditSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocGasLogger* channel = SelectedChannel();
    if (!node || node->level != 2 || !channel)
        return;
    signalSetup_->SetSignal(GetDocument(), channel, node->signal);
    signalSetup_->Show();
}

void TMixerTreeView::muiDeleteSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocGasLogger* channel = SelectedChannel();
    TMixDocProject* project = Project();
    if (!node || node->level != 2 || !channel || !project)
        return;
    if (const std::optional<TGasMixSetup> signal = channel->GetSignal(node->signal))
        CMixerTreeLogic::DeleteSignal(*project, *channel, signal->SignalName);
}

void TMixerTreeView::SpeichernClick() {
    if (SaveAs)
        SaveAs();
}

void TMixerTreeView::ButtonOpenClick() {
    if (OpenFile)
        OpenFile();
}

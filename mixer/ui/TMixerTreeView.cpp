/*
 * The tree view builds its own widgets (the tree, the sum panel, the Save and Open buttons) and
 * leaves node building, share sums and channel and signal edits to CMixerTreeLogic, then paints
 * what it built. The three set-up frames are created in the parent's area and share one rectangle,
 * so only the one shown is visible. SetDocument attaches the frames that already exist before
 * UpdateView rebuilds the nodes, and UpdateView does nothing without a TMixDocProject. Each menu
 * action hides the set-up frames first, then works on the selected node.
 */
#include "mixer/ui/TMixerTreeView.h"

#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "logger/CProjectTreeLogic.h"
#include "mixer/CMixerTreeLogic.h"
#include "mixer/MixMode.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewSetupGas.h"
#include "mixer/ui/TViewSetupGasSignal.h"
#include "mixer/ui/TXViewOperationModeSetup.h"

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The container's place in the tab: the same left, top and height the mixer frame gives the
// container, while each frame keeps its own width.
constexpr int kSetupLeft = 198;
constexpr int kSetupTop = 85;
constexpr int kSetupHeight = 280;

} // namespace

TMixerTreeView::TMixerTreeView(QWidget* owner) : TChannelTreeOf(owner) {
    setObjectName("MixerTreeView");
    resize(184, 417);
    QVBoxLayout* layout = CreateTree(19);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);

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
    // Save keeps a fixed width and Open takes the rest of the row.
    Speichern->setFixedWidth(88);
    ButtonOpen = new QPushButton(buttons);
    ButtonOpen->setObjectName("ButtonOpen");
    buttonLayout->addWidget(Speichern);
    buttonLayout->addWidget(ButtonOpen);
    layout->addWidget(buttons);

    // The menus must exist before their items are touched; with both Edit items hidden, the
    // channel and signal popups offer no Edit entry.
    CreateMenus();
    muiEditChannel->setVisible(false);
    muiEditSignal->setVisible(false);
    // Only Open is connected here, and it goes out through OpenFile, which the owner sets.
    connect(ButtonOpen, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
}

// The set-up frames are children of the tree's parent, not of the tree, so Qt would not delete
// them along with it.
TMixerTreeView::~TMixerTreeView() {
    DetachFromDocuments();
    delete channelSetup_;
    channelSetup_ = nullptr;
    delete signalSetup_;
    signalSetup_ = nullptr;
    delete runSetup_;
    runSetup_ = nullptr;
}

// The pointer is null until CreateSetupViews has run.
TViewSetupGas* TMixerTreeView::ChannelSetup() const {
    return static_cast<TViewSetupGas*>(channelSetup_);
}

TViewSetupGasSignal* TMixerTreeView::SignalSetup() const {
    return static_cast<TViewSetupGasSignal*>(signalSetup_);
}

TXViewOperationModeSetup* TMixerTreeView::ModeSetup() const {
    return static_cast<TXViewOperationModeSetup*>(runSetup_);
}

// Null when there is no document or the document is not a mix project; callers check for this.
TMixDocProject* TMixerTreeView::Project() {
    return dynamic_cast<TMixDocProject*>(GetDocument());
}

int TMixerTreeView::MixMode() {
    return GetMixMode(this, GetDocument());
}

// The channel frame is attached to the current document at once, and the signal frame gets this
// tree. A mode frame is created only if there is none yet. Each frame is hidden, and the tree is
// shown again at the end.
void TMixerTreeView::CreateSetupViews() {
    hide();
    QWidget* area = parentWidget();
    channelSetup_ = new TViewSetupGas(area);
    AttachChannelSetup(GetDocument());
    channelSetup_->setGeometry(kSetupLeft, kSetupTop, channelSetup_->width(), kSetupHeight);
    channelSetup_->Hide();
    signalSetup_ = new TViewSetupGasSignal(area);
    SignalSetup()->SetMixerTree(this);
    signalSetup_->UpdateLanguage();
    signalSetup_->setGeometry(kSetupLeft, kSetupTop, signalSetup_->width(), kSetupHeight);
    signalSetup_->Hide();
    if (!runSetup_) {
        runSetup_ = new TXViewOperationModeSetup(area);
        runSetup_->setGeometry(kSetupLeft, kSetupTop, runSetup_->width(), kSetupHeight);
        runSetup_->HideView();
    }
    ShowView();
}

void TMixerTreeView::SetDocument(TDocument* document) {
    // The base comes first so that GetDocument, which the frames and UpdateView use, already
    // returns the new document. The frames are attached only if they exist: the mixer frame calls
    // CreateSetupViews before this.
    TView::SetDocument(document);
    if (channelSetup_)
        AttachChannelSetup(document);
    if (runSetup_)
        ModeSetup()->SetDocument(document, this);
    AddSetupViewsTo(document);
    UpdateView();
}

void TMixerTreeView::UpdateView() {
    TMixDocProject* project = Project();
    if (!project)
        return;
    // The sum panel's visibility is set first. The mode node then takes runSetupCaption_, and the
    // sum label is refreshed only in shares mode; in other modes it keeps its last text.
    UpdateMixModeControls();
    CMixerTreeLogic::Build(nodes_, *project, runSetupCaption_);
    Paint();
    if (MixMode() == TMixDocProject::kMixShares)
        UpdateSumOfGases();
}

void TMixerTreeView::UpdateSumOfGases() {
    // The sum comes from the nodes just built. The label is red when CMixerTreeLogic judges the
    // sum wrong and black otherwise.
    const double sum = CMixerTreeLogic::SumOfShares(nodes_);
    QPalette palette = LabelSumOfGases->palette();
    palette.setColor(QPalette::WindowText, CMixerTreeLogic::SumIsWrong(sum) ? Qt::red : Qt::black);
    LabelSumOfGases->setPalette(palette);
    LabelSumOfGases->setText(qs(CMixerTreeLogic::SumText(sum)));
}

void TMixerTreeView::UpdateMixModeControls() {
    if (!GetDocument())
        return;
    // When there is no value, the panel's visibility stays as it was.
    if (const std::optional<bool> shown = CMixerTreeLogic::SumPanelShown(MixMode()))
        PanelSum->setVisible(*shown);
}

void TMixerTreeView::UpdateLanguage() {
    // The two Delete items share text 406 and the two Edit items share 407. Edit X and New Channel
    // both start with 1022, and MenuForNode may replace these captions later.
    muiAddSignal->setText(qs(GetText(405)));
    muiDeleteChannel->setText(qs(GetText(406)));
    muiDeleteSignal->setText(qs(GetText(406)));
    muiEditChannel->setText(qs(GetText(407)));
    muiEditSignal->setText(qs(GetText(407)));
    muiEditX->setText(qs(GetText(1022)));
    muiNewChannel->setText(qs(GetText(1022)));
    // This is set before UpdateView so that the rebuilt mode node carries the new caption.
    runSetupCaption_ = GetText(1020);
    Speichern->setText(qs(GetText(1039)));
    ButtonOpen->setText(qs(GetText(1040)));
    if (channelSetup_)
        channelSetup_->UpdateLanguage();
    if (signalSetup_)
        signalSetup_->UpdateLanguage();
    if (runSetup_)
        runSetup_->UpdateLanguage();
    if (Project()) {
        // The signal labels (the charts' legends), the channel names (their captions) and the sum
        // label follow the language; the node the user had selected stays selected.
        try {
            IDTransformer().UpdateLabels();
        } catch (const std::logic_error&) {
            // No dictionary yet: nothing to relabel.
        }
        // The index is taken before the rebuild and restored only if it still lies inside the new
        // nodes. For example, index 3 with three nodes after the rebuild is dropped.
        const int selected = nodes_.Selected();
        UpdateView();
        if (selected >= 0 && static_cast<std::size_t>(selected) < nodes_.Count())
            SelectNode(selected);
    } else if (nodes_.Count() >= 2) {
        // Without a project, only the first two nodes are relabelled, and only if both exist.
        nodes_.At(0).text = GetText(1006);
        nodes_.At(1).text = GetText(1020);
        Paint();
    }
}

void TMixerTreeView::SetModeNodeText(const std::string& text) {
    // It is stored so that later rebuilds keep this caption. Node 1 is the mode node.
    runSetupCaption_ = text;
    if (nodes_.Count() >= 2) {
        nodes_.At(1).text = text;
        Paint();
    }
}

bool TMixerTreeView::CheckChannelCount(bool isController) {
    return CMixerTreeLogic::CheckChannelCount(nodes_, MixMode(), isController);
}

void TMixerTreeView::RemoveAllChannels() {
    // The operating-mode frame asks for this when the user changes the mode, and stays open with the
    // new mode chosen, so that one more Apply takes it; the frames of the channels and their signals
    // go with what they show.
    if (channelSetup_)
        channelSetup_->Hide();
    if (signalSetup_)
        signalSetup_->Hide();
    // The frames are hidden even when there is no project to remove channels from.
    if (TMixDocProject* project = Project())
        CMixerTreeLogic::RemoveAllChannels(nodes_, *project);
}

QMenu* TMixerTreeView::MenuForNode(int index) {
    if (index >= 0)
        SelectNode(index);
    // The mode is read once, and each menu's captions are prepared from it. An empty caption from
    // the logic leaves the item's current text as it is.
    const int mode = MixMode();
    switch (CProjectTreeLogic::MenuFor(nodes_, index, runSetupCaption_)) {
    case CProjectTreeLogic::Menu::RunSetup: {
        const auto captions = CMixerTreeLogic::NewChannelCaption(nodes_, mode);
        if (!captions.editX.empty())
            muiEditX->setText(qs(captions.editX));
        return pumXSetup;
    }
    case CProjectTreeLogic::Menu::Channel:
        // When there is no value, Add Signal keeps its current enabled state.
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
    // Null when nothing is selected or the node carries no gas channel, as with the mode node.
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    return node ? dynamic_cast<TDocGasLogger*>(node->data) : nullptr;
}

void TMixerTreeView::ShowRunSetup() {
    runSetup_->HideView();
    TChannelTreeView::ShowRunSetup();
}

// The new channel's set-up opens only if NewChannel reports that a channel was added.
void TMixerTreeView::muiNewChannelClick() {
    HideSetupViews();
    TMixDocProject* project = Project();
    if (project && CMixerTreeLogic::NewChannel(nodes_, *project))
        OpenNewChannelSetup();
}

void TMixerTreeView::AttachChannelSetup(TDocument* document) {
    ChannelSetup()->AttachMixerTree(document, this);
}

void TMixerTreeView::muiDeleteChannelClick() {
    HideSetupViews();
    TMixDocProject* project = Project();
    TDocGasLogger* channel = SelectedChannel();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    // Only level-1 nodes, the channels, are deleted, and the channel is identified by its serial
    // number.
    if (project && channel && node && node->level == 1)
        CMixerTreeLogic::DeleteChannel(*project, channel->GetSerialNumber());
}

void TMixerTreeView::muiAddSignalClick() {
    HideSetupViews();
    TDocGasLogger* channel = SelectedChannel();
    if (!channel)
        return;
    // A negative position means no signal was added, so no set-up opens.
    const int position = CMixerTreeLogic::AddSignal(*channel);
    if (position >= 0)
        OpenNewSignalSetup(channel, position);
}

void TMixerTreeView::muiDeleteSignalClick() {
    HideSetupViews();
    const CProjectTreeNodes::Node* node = nodes_.SelectedNode();
    TDocGasLogger* channel = SelectedChannel();
    TMixDocProject* project = Project();
    // Only level-2 nodes are signals. The signal is looked up by the node's index and deleted by
    // its name; if the lookup gives nothing, nothing is deleted.
    if (!node || node->level != 2 || !channel || !project)
        return;
    if (const std::optional<TGasMixSetup> signal = channel->GetSignal(node->signal))
        CMixerTreeLogic::DeleteSignal(*project, *channel, signal->SignalName);
}

void TMixerTreeView::ButtonOpenClick() {
    // Nothing happens until the owner has set OpenFile.
    if (OpenFile)
        OpenFile();
}

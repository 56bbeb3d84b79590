/*
 * Lists the instruments the selected tree node's channel can be set to and writes the choice back
 * through CChannelSetupLogic. AttachTree binds the project and the tree and fills the list.
 * UpdateView takes the entries, the selected row, the current serial and the visible flag from
 * CChannelSetupLogic::Fill. Save hands the remembered current serial, the selected entry's serial
 * and the checkbox to CChannelSetupLogic::Apply. The virtual IsGas, MixMode and text numbers let a
 * subclass run the same steps with its own lists and texts.
 */
#include "logger/ui/TViewSetupChannel.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/CChannelSetupLogic.h"
#include "logger/CProjectTreeNodes.h"
#include "logger/IProjectTree.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocLoggerChannel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TViewSetupChannel::TViewSetupChannel(QWidget* owner) : TView(owner) {
    setObjectName("ViewSetupChannel");
    resize(577, 280);
    // The frame covers the container it sits over.
    setAutoFillBackground(true);
    Group = new QGroupBox(this);
    Group->setObjectName("Group");
    Group->setGeometry(0, 0, 577, 280);
    lstDevice = new QListWidget(Group);
    lstDevice->setObjectName("lstDevice");
    lstDevice->setGeometry(10, 22, 260, 210);
    Image2 = new QLabel(Group);
    Image2->setObjectName("Image2");
    Image2->setGeometry(285, 22, 280, 120);
    Image2->setStyleSheet("background-color: rgb(220, 235, 250);");
    memDescription = new QPlainTextEdit(Group);
    memDescription->setObjectName("memDescription");
    memDescription->setGeometry(290, 30, 270, 104);
    memDescription->setReadOnly(true);
    memDescription->setFrameShape(QFrame::NoFrame);
    memDescription->setStyleSheet("color: navy; background-color: rgb(220, 235, 250);");
    chkChannelVisible = new QCheckBox(Group);
    chkChannelVisible->setObjectName("chkChannelVisible");
    chkChannelVisible->setGeometry(290, 150, 200, 22);
    chkChannelVisible->setLayoutDirection(Qt::RightToLeft);
    chkChannelVisible->setChecked(true);
    btnSave = new QPushButton(Group);
    btnSave->setObjectName("btnSave");
    btnSave->setGeometry(380, 244, 90, 26);
    btnCancel = new QPushButton(Group);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(476, 244, 90, 26);

    // Clicks and row changes only set whether Save is enabled; a double-click saves at once.
    connect(lstDevice, &QListWidget::itemClicked, this, [this] { lstDeviceClick(); });
    connect(lstDevice, &QListWidget::currentRowChanged, this, [this] { lstDeviceClick(); });
    connect(lstDevice, &QListWidget::itemDoubleClicked, this, [this] { btnSaveClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TViewSetupChannel::~TViewSetupChannel() = default;

void TViewSetupChannel::AttachTree(TDocument* project, IProjectTree* tree) {
    TView::SetDocument(project);
    tree_ = tree;
    UpdateView();
}

void TViewSetupChannel::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    // Before AttachTree there is no tree to read nodes from, so the refill waits for it.
    if (tree_)
        UpdateView();
}

void TViewSetupChannel::Show() {
    ShowView();
    raise();
    const CProjectTreeNodes::Node* node = tree_ ? tree_->Nodes().SelectedNode() : nullptr;
    // Cancel is offered only for a node whose channel still carries the new-channel serial, since
    // cancelling removes that channel.
    btnCancel->setVisible(node && node->data &&
                          CChannelSetupLogic::SerialOf(node->data) == CChannelSetupLogic::kNewChannel);
}

void TViewSetupChannel::Hide() {
    HideView();
    // The tree is enabled again on every hide, whether through Save, Cancel or a direct call.
    if (tree_)
        tree_->SetTreeEnabled(true);
}

void TViewSetupChannel::UpdateLanguage() {
    Group->setTitle(qs(GetText(GroupText())));
    memDescription->clear();
    memDescription->setPlainText(qs(GetText(DescriptionText()) + "\r\n\r\n" + GetText(380)));
    chkChannelVisible->setText(qs(GetText(VisibleText())));
    btnSave->setText(qs(GetText(320)));
    btnCancel->setText(qs(GetText(172)));
    setupCaption_ = GetText(SetupCaptionText());
}

void TViewSetupChannel::UpdateView() {
    if (!GetDocument() || !tree_)
        return;
    // UpdateLanguage normally sets the caption; this covers a fill that comes before it.
    if (setupCaption_.empty())
        setupCaption_ = GetText(SetupCaptionText());
    const CChannelSetupLogic::Filled filled =
        CChannelSetupLogic::Fill(tree_->Nodes(), setupCaption_, IsGas(), MixMode());
    // Signals are blocked so that clearing and refilling does not run lstDeviceClick for the rows
    // in between.
    lstDevice->blockSignals(true);
    lstDevice->clear();
    for (const std::string& entry : filled.entries)
        lstDevice->addItem(qs(entry));
    lstDevice->setCurrentRow(filled.selected);
    lstDevice->blockSignals(false);
    // Without a channel the list is shown, but the current serial, Save's state and the checkbox
    // keep their earlier values.
    if (!filled.haveChannel)
        return;
    currentSerial_ = filled.currentSerial;
    btnSave->setEnabled(filled.selected >= 0);
    chkChannelVisible->setChecked(filled.visible);
}

void TViewSetupChannel::lstDeviceClick() {
    btnSave->setEnabled(lstDevice->currentRow() >= 0);
}

std::string TViewSetupChannel::SelectedSerial() const {
    const QListWidgetItem* item = lstDevice->currentItem();
    if (!item || lstDevice->currentRow() < 0)
        return {};
    // The serial is read back out of the shown entry text, so it follows whatever form
    // CChannelSetupLogic gave the entry.
    return CChannelSetupLogic::EntrySerial(item->text().toStdString(), IsGas());
}

void TViewSetupChannel::ShowNoSelection() {
    Screen().messageBox(GetText(160), GetText(103), MsgButtons::Ok, MsgIcon::None);
}

TDocLoggerChannel* TViewSetupChannel::ChannelBySerial(const std::string& serial) const {
    auto* project = dynamic_cast<TDocChannelProject*>(const_cast<TViewSetupChannel*>(this)->GetDocument());
    return project ? project->GetChannelBySerial(serial) : nullptr;
}

void TViewSetupChannel::ApplyChanges() {
    TDocument* project = GetDocument();
    if (!project)
        return;
    // The channel is found by the serial it had when the list was filled; the selected entry's
    // serial is the one Apply is given next to it.
    CChannelSetupLogic::Apply(*project, ChannelBySerial(currentSerial_), SelectedSerial(),
                              chkChannelVisible->isChecked());
}

void TViewSetupChannel::btnSaveClick() {
    // Without a selected row nothing is applied and the frame stays open after the message.
    if (lstDevice->currentRow() < 0) {
        ShowNoSelection();
        return;
    }
    ApplyChanges();
    Hide();
}

void TViewSetupChannel::btnCancelClick() {
    auto* project = dynamic_cast<TDocChannelProject*>(GetDocument());
    // The new-channel mark is cleared even without a project; the unsaved channel itself is
    // handled by CChannelSetupLogic::Cancel.
    if (tree_)
        tree_->SetNewChannelMark(false);
    if (project)
        CChannelSetupLogic::Cancel(*project);
    Hide();
}

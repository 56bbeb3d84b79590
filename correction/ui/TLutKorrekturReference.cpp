#include "correction/ui/TLutKorrekturReference.h"

#include "Justierung/TDocLookupVonHand.h"
#include "correction/ui/TMeasurementPanel.h"
#include "correction/ui/TSetpointGroup.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

} // namespace

TLutKorrekturReference::TLutKorrekturReference(QWidget* owner) : TLutKorrektur(owner) {
    setObjectName("LutKorrekturReference");
    SetMenuText(255);

    BtnAlleMessen = new QPushButton("Alle Messen", GroupBox1);
    BtnAlleMessen->setObjectName("BtnAlleMessen");
    BtnAlleMessen->setToolTip("Alle ab markierter Zelle messen");
    SideLayout()->insertWidget(0, BtnAlleMessen);
    SideLayout()->insertSpacing(1, 8);
    connect(BtnAlleMessen, &QPushButton::clicked, this, &TLutKorrekturReference::BtnAlleMessenClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(CReferenceMeasurement::TickMs);
    connect(Timer1, &QTimer::timeout, this, &TLutKorrekturReference::onTimer);

    Panel1 = new TMeasurementPanel(this, 271);
    Label4 = Panel1->Label4;
    Label4->setText("Messwerte DUT, Ref  No: %d");

    GroupBoxSollwertVorgbeTrelvan = new TSetpointGroup(GroupBox1, true);
    CheckBoxSollwertvorgabe = GroupBoxSollwertVorgbeTrelvan->CheckBoxSollwertvorgabe;
    EditSNSollwertvorgabe = GroupBoxSollwertVorgbeTrelvan->EditSNSollwertvorgabe;
    SideLayout()->insertWidget(SideLayout()->count() - 1, GroupBoxSollwertVorgbeTrelvan);
    connect(CheckBoxSollwertvorgabe, &QCheckBox::clicked, this, [this] { CheckBoxSollwertvorgabeClick(); });

    TViewLookupEditor1->BInsert->setText("* Spot");
    TViewLookupEditor1->BInsert->show();
    TViewLookupEditor1->BDel->setText("Stop");
    TViewLookupEditor1->BDel->show();
    TViewLookupEditor1->BDel->setEnabled(false);
    connect(TViewLookupEditor1->BInsert, &QPushButton::clicked, this,
            &TLutKorrekturReference::TViewLookupEditor1BInsertClick);
    connect(TViewLookupEditor1->BDel, &QPushButton::clicked, this,
            &TLutKorrekturReference::TViewLookupEditor1BDelClick);

    referenceDocument_ = new TDocLookupVonHand(nullptr);
    SetDocument(referenceDocument_);
    measurement_ = std::make_unique<CReferenceMeasurement>(*referenceDocument_, *this);
    UpdateLanguage();
}

TLutKorrekturReference::~TLutKorrekturReference() {
    // Polling and the timer come back before the frame goes.
    if (IsMeasuring())
        StopMeasurement();
}

void TLutKorrekturReference::HandleUpdate() {
    if (!GetDocument())
        return;
    TLutKorrektur::HandleUpdate();
    ApplyFileButtons();
    TViewLookupEditor1->SetFixedColumnCount(0);
}

void TLutKorrekturReference::ShowFrame() {
    if (!isHidden())
        return;
    TLutKorrektur::ShowFrame();
    GroupBoxSollwertVorgbeTrelvan->Reset();
    for (QWidget* button : {static_cast<QWidget*>(BtnProcess), static_cast<QWidget*>(BtnUndo),
                            static_cast<QWidget*>(btnReturnToBackup)})
        button->show();
    SetMeasuring(false);
    MergeMenu();
    ReapplyDisplayMode();
    // The set-point group is for a meter under test; no instrument counts as no controller.
    deviceUnderTest_ = CDeviceContainer::getInstance()->getSelectedDevice();
    GroupBoxSollwertVorgbeTrelvan->setVisible(
        !(deviceUnderTest_ && deviceUnderTest_->isFunctionAvailable(CDeviceContainer::kControllerFunction)));
}

void TLutKorrekturReference::HideFrame() {
    if (isHidden())
        return;
    TLutKorrektur::HideFrame();
}

void TLutKorrekturReference::UpdateLanguage() {
    GroupBox1->setTitle(text(279));
    BtnAlleMessen->setText(text(371));
    BtnAlleMessen->setToolTip(text(788));
    TViewLookupEditor1->BInsert->setText(text(763));
    TViewLookupEditor1->BDel->setText(text(314));
    BtnPreview->setText(text(285));
    BtnProcess->setText(text(5));
    btnReturnToBackup->setText(text(280));
    BtnUndo->setText(text(133));
    Label1->setText(text(287));
    // The field follows the language while it shows the placeholder (an edit is applied on leaving it).
    if (!OpName->hasFocus())
        ShowOperatorName();
    Label2->setText(text(288));
    Label3->setText(text(289));
    LabelFilename->setText(text(290));
    GroupBoxSollwertVorgbeTrelvan->UpdateLanguage();
    // A running measurement keeps the template it started with and puts it back at its end.
    if (!IsMeasuring())
        Label4->setText(text(917));
    if (IsMenuMerged())
        MergeMenu();
}

bool TLutKorrekturReference::IsMeasuring() const {
    return measurement_ && measurement_->IsRunning();
}

void TLutKorrekturReference::StopMeasurement() {
    Timer1->stop();
    measurement_->Stop();
    SetMeasuring(false);
}

void TLutKorrekturReference::SetMeasuring(bool on) {
    SetMeasuringLock(on);
    TViewLookupEditor1->UpdateLanguage();
    BtnAlleMessen->setEnabled(!on);
    TViewLookupEditor1->BDel->setEnabled(on);
    // The set-point device was taken at the start: the group waits for the next run.
    GroupBoxSollwertVorgbeTrelvan->setEnabled(!on);
}

void TLutKorrekturReference::StartRun(bool measureAll) {
    if (IsMeasuring() || IsMeasuringLocked())
        return;
    const int index = TViewLookupEditor1->Logic().CurrentRow() - 1;
    if (!measurement_->Start(index, deviceUnderTest_, GroupBoxSollwertVorgbeTrelvan->Serial(), measureAll))
        return;
    SetMeasuring(true);
    Timer1->start(CReferenceMeasurement::TickMs);
}

void TLutKorrekturReference::BtnAlleMessenClick() {
    if (IsMeasuring() || IsMeasuringLocked())
        return;
    deviceUnderTest_ = CDeviceContainer::getInstance()->getSelectedDevice();
    StartRun(true);
}

void TLutKorrekturReference::TViewLookupEditor1BInsertClick() {
    StartRun(false);
}

void TLutKorrekturReference::TViewLookupEditor1BDelClick() {
    if (IsMeasuring())
        StopMeasurement();
}

void TLutKorrekturReference::onTimer() {
    const int delay = measurement_->Step();
    if (delay < 0)
        SetMeasuring(false);
    else
        Timer1->start(delay);
}

void TLutKorrekturReference::OnSetEditText(int column, const QString& text, int row) {
    TViewLookupEditor1->OnSetEditText(column, row, text);
}

void TLutKorrekturReference::CheckBoxSollwertvorgabeClick() {
    GroupBoxSollwertVorgbeTrelvan->CheckBoxClick(SchemePicture());
}

// ---------------------------------------------------------------- the progress panel

void TLutKorrekturReference::setPanelVisible(bool visible) {
    if (visible) {
        // Over the lower part of the grid, so the rows above stay readable.
        const QTableWidget* grid = TViewLookupEditor1->StringGrid1;
        const QPoint corner = grid->mapTo(this, QPoint(0, grid->height()));
        Panel1->move(corner.x() + std::max(0, (grid->width() - Panel1->width()) / 2),
                     std::max(0, corner.y() - Panel1->height() - 24));
        Panel1->raise();
    }
    Panel1->setVisible(visible);
}

void TLutKorrekturReference::setPanelCaption(const std::string& caption) {
    Panel1->setCaption(QString::fromStdString(caption));
}

std::string TLutKorrekturReference::sampleLabel() const {
    return Label4->text().toStdString();
}

void TLutKorrekturReference::setSampleLabel(const std::string& text) {
    Label4->setText(QString::fromStdString(text));
    Label4->repaint();
}

void TLutKorrekturReference::pointMeasured(int index) {
    // The grid row follows the run.
    TViewLookupEditor1->Logic().SetCurrentRow(index + 1);
    QTableWidget* grid = TViewLookupEditor1->StringGrid1;
    if (index + 1 < grid->rowCount())
        grid->setCurrentCell(index + 1, std::max(grid->currentColumn(), 0));
}

void TLutKorrekturReference::setBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

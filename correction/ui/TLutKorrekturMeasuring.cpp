/*
 * Holds the parts shared by the measuring correction frames. The constructor only stores the fixed
 * column count. A subclass calls CreateMeasuringControls once in its own constructor,
 * ResetMeasuringControls when it is shown, and UpdateMeasuringTexts from its UpdateLanguage.
 * HandleUpdate runs after the base's and again applies the file buttons and the fixed columns. The
 * IMeasurementPanel methods let a measurement place the progress panel over the grid and read or
 * write Label4, whose text is the sample-number template while a run goes on.
 */
#include "correction/ui/TLutKorrekturMeasuring.h"

#include "correction/ui/TMeasurementPanel.h"
#include "correction/ui/TSetpointGroup.h"
#include "correction/ui/TViewLookupEditor.h"
#include "foundation/SLanguageManager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

} // namespace

TLutKorrekturMeasuring::TLutKorrekturMeasuring(QWidget* owner, int fixedColumns)
    : TLutKorrektur(owner), fixedColumns_(fixedColumns) {}

void TLutKorrekturMeasuring::CreateMeasuringControls(int panelWidth, const char* sampleText,
                                                     bool againstReference) {
    // The panel's parent is the frame and not GroupBox1, so setPanelVisible can move it freely
    // over the editor's grid.
    Panel1 = new TMeasurementPanel(this, panelWidth);
    // Label4 is the panel's own label, so sampleLabel and setSampleLabel work on the text that the
    // panel shows.
    Label4 = Panel1->Label4;
    Label4->setText(sampleText);

    GroupBoxSollwertVorgbeTrelvan = new TSetpointGroup(GroupBox1, againstReference);
    CheckBoxSollwertvorgabe = GroupBoxSollwertVorgbeTrelvan->CheckBoxSollwertvorgabe;
    EditSNSollwertvorgabe = GroupBoxSollwertVorgbeTrelvan->EditSNSollwertvorgabe;
    // A row of its own between the header and the table: the buttons' column has no height to spare.
    BoxLayout()->insertWidget(1, GroupBoxSollwertVorgbeTrelvan);
    // The click passes the scheme picture as it is at click time, and that picture may be null if
    // SetSchemePicture never ran.
    connect(CheckBoxSollwertvorgabe, &QCheckBox::clicked, this, [this] { CheckBoxSollwertvorgabeClick(); });

    // The German caption stays only until UpdateMeasuringTexts sets text 763.
    TViewLookupEditor1->BInsert->setText("* Spot");
    TViewLookupEditor1->BInsert->show();
    TViewLookupEditor1->BDel->setText("Stop");
}

void TLutKorrekturMeasuring::HandleUpdate() {
    // ApplyFileButtons needs a document, so with none the update does nothing at all.
    if (!GetDocument())
        return;
    TLutKorrektur::HandleUpdate();
    ApplyFileButtons();
    // This is applied again after each update: the hand frame keeps 1 fixed column and the
    // reference frame keeps 0.
    TViewLookupEditor1->SetFixedColumnCount(fixedColumns_);
}

void TLutKorrekturMeasuring::ResetMeasuringControls() {
    GroupBoxSollwertVorgbeTrelvan->Reset();
    // These buttons are only shown here; whether they are enabled still follows the button word.
    for (QWidget* button : {static_cast<QWidget*>(BtnProcess), static_cast<QWidget*>(BtnUndo),
                            static_cast<QWidget*>(btnReturnToBackup)})
        button->show();
}

void TLutKorrekturMeasuring::HideFrame() {
    // A hidden frame returns at once, so the base's stop, commit and menu removal run only once
    // for each showing.
    if (isHidden())
        return;
    TLutKorrektur::HideFrame();
}

void TLutKorrekturMeasuring::UpdateMeasuringTexts(int sampleTemplate) {
    GroupBox1->setTitle(text(279));
    TViewLookupEditor1->BInsert->setText(text(763));
    BtnPreview->setText(text(285));
    BtnProcess->setText(text(5));
    btnReturnToBackup->setText(text(280));
    BtnUndo->setText(text(133));
    Label1->setText(text(287));
    // The fields follow the language: the placeholder name and the date (an edit is applied on leaving
    // it).
    ShowOperatorFieldsAgain();
    Label2->setText(text(288));
    Label3->setText(text(289));
    LabelFilename->setText(text(290));
    GroupBoxSollwertVorgbeTrelvan->UpdateLanguage();
    // A running measurement keeps the template it started with and puts it back at its end.
    if (!IsMeasuring())
        Label4->setText(text(sampleTemplate));
    // MergeMenu would merge a menu that is not yet merged, so this guard keeps a hidden frame out
    // of the menu bar.
    if (IsMenuMerged())
        MergeMenu();
}

void TLutKorrekturMeasuring::CheckBoxSollwertvorgabeClick() {
    GroupBoxSollwertVorgbeTrelvan->CheckBoxClick(SchemePicture());
}

// ---------------------------------------------------------------- the progress panel

void TLutKorrekturMeasuring::setPanelVisible(bool visible) {
    if (visible) {
        // Over the lower part of the grid, so the rows above stay readable.
        const QTableWidget* grid = TViewLookupEditor1->StringGrid1;
        // The grid's bottom-left corner is mapped into frame coordinates, because the panel is a
        // child of the frame.
        const QPoint corner = grid->mapTo(this, QPoint(0, grid->height()));
        // With a grid 600 wide and a panel 271 wide, x is corner plus 164. With a corner y of 500
        // and a panel height of 120, y is 356. Both values are clamped at 0.
        Panel1->move(corner.x() + std::max(0, (grid->width() - Panel1->width()) / 2),
                     std::max(0, corner.y() - Panel1->height() - 24));
        Panel1->raise();
    }
    Panel1->setVisible(visible);
}

void TLutKorrekturMeasuring::setPanelCaption(const std::string& caption) {
    Panel1->setCaption(QString::fromStdString(caption));
}

std::string TLutKorrekturMeasuring::sampleLabel() const {
    return Label4->text().toStdString();
}

void TLutKorrekturMeasuring::setSampleLabel(const std::string& text) {
    Label4->setText(QString::fromStdString(text));
    // The label is painted at once instead of waiting for the next update.
    Label4->repaint();
}

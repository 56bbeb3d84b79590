/*
 * Builds the setpoint group box: a check box, a caption and a digits-only serial field, all in one
 * row. The field starts disabled. CheckBoxClick enables or disables it as CLutKorrekturLogic
 * decides from the check state, the reference flag given at construction and the scheme picture.
 * Serial gives the typed serial only while the group is shown and checked, and an empty string
 * otherwise. Reset disables the field and unchecks the box.
 */
#include "correction/ui/TSetpointGroup.h"

#include "correction/CLutKorrekturLogic.h"
#include "foundation/SLanguageManager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TSetpointGroup::TSetpointGroup(QWidget* parent, bool againstReference)
    : QGroupBox("Sollwertvorgabe", parent), againstReference_(againstReference) {
    setObjectName("GroupBoxSollwertVorgbeTrelvan");
    CheckBoxSollwertvorgabe = new QCheckBox("mit Sollwertvorgabe justieren", this);
    CheckBoxSollwertvorgabe->setObjectName("CheckBoxSollwertvorgabe");
    LabelSollwertVorgabe = new QLabel("Seriennummer der Sollwertvorgabe", this);
    LabelSollwertVorgabe->setObjectName("LabelSollwertVorgabe");
    EditSNSollwertvorgabe = new QLineEdit(this);
    EditSNSollwertvorgabe->setObjectName("EditSNSollwertvorgabe");
    // The length limit and the validator together allow zero to six digits. An empty field is
    // accepted, so Serial can return an empty string even while the box is checked.
    EditSNSollwertvorgabe->setMaxLength(6);
    EditSNSollwertvorgabe->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), EditSNSollwertvorgabe));
    EditSNSollwertvorgabe->setEnabled(false);
    // One row across the frame: the check box, the serial's caption and a field for its six digits.
    LabelSollwertVorgabe->setWordWrap(false);
    // The field is as wide as seven zeros plus 12 pixels, so six digits fit with room to spare.
    EditSNSollwertvorgabe->setMinimumWidth(EditSNSollwertvorgabe->fontMetrics().horizontalAdvance("0000000") +
                                           12);
    auto* layout = new QHBoxLayout(this);
    // Below the title only the row itself: the table under it keeps its height.
    layout->setContentsMargins(6, 0, 6, 2);
    layout->addWidget(CheckBoxSollwertvorgabe);
    layout->addSpacing(12);
    layout->addWidget(LabelSollwertVorgabe);
    layout->addWidget(EditSNSollwertvorgabe);
    layout->addStretch(1);
}

void TSetpointGroup::Reset() {
    EditSNSollwertvorgabe->setEnabled(false);
    CheckBoxSollwertvorgabe->setChecked(false);
}

void TSetpointGroup::UpdateLanguage() {
    const auto text = [](int number) { return QString::fromStdString(GetText(number)); };
    setTitle(text(672));
    CheckBoxSollwertvorgabe->setText(text(949));
    LabelSollwertVorgabe->setText(text(950));
}

std::string TSetpointGroup::Serial() const {
    // A hidden group counts as unchecked, whatever its box shows.
    if (isHidden() || !CheckBoxSollwertvorgabe->isChecked())
        return {};
    return EditSNSollwertvorgabe->text().toStdString();
}

void TSetpointGroup::CheckBoxClick(IAdjustSchemePicture* picture) {
    EditSNSollwertvorgabe->setEnabled(CLutKorrekturLogic::SetpointCheckBoxClicked(
        CheckBoxSollwertvorgabe->isChecked(), againstReference_, picture));
}

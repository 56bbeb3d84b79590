#include "correction/ui/TSetpointGroup.h"

#include "correction/CLutKorrekturLogic.h"
#include "foundation/SLanguageManager.h"

#include <QCheckBox>
#include <QGridLayout>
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
    LabelSollwertVorgabe->setWordWrap(true);
    EditSNSollwertvorgabe = new QLineEdit(this);
    EditSNSollwertvorgabe->setObjectName("EditSNSollwertvorgabe");
    EditSNSollwertvorgabe->setMaxLength(6);
    EditSNSollwertvorgabe->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), EditSNSollwertvorgabe));
    EditSNSollwertvorgabe->setEnabled(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(CheckBoxSollwertvorgabe, 0, 0);
    layout->addWidget(LabelSollwertVorgabe, 1, 0);
    layout->addWidget(EditSNSollwertvorgabe, 2, 0);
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
    if (isHidden() || !CheckBoxSollwertvorgabe->isChecked())
        return {};
    return EditSNSollwertvorgabe->text().toStdString();
}

void TSetpointGroup::CheckBoxClick(IAdjustSchemePicture* picture) {
    EditSNSollwertvorgabe->setEnabled(CLutKorrekturLogic::SetpointCheckBoxClicked(
        CheckBoxSollwertvorgabe->isChecked(), againstReference_, picture));
}

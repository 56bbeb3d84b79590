/*
 * Builds a modal tool dialog where a device label, an up to three-digit edit and Apply/Cancel
 * buttons let the user enter a number for the device selected in CDeviceContainer.
 * CInputValidatorBoxLogic fills the texts on the first show, checks each Apply, and colours the
 * edit red through a hook set in the constructor. Apply either accepts the dialog, rejects it when
 * the logic reports the instrument switched off, or leaves it open for another try.
 */
#include "shell/ui/TInputValidatorBox.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TInputValidatorBox::TInputValidatorBox(QWidget* owner) : QDialog(owner, Qt::Tool) {
    setObjectName("InputValidatorBox");
    setModal(true);
    resize(252, 132);
    auto* layout = new QVBoxLayout(this);
    auto* deviceLine = new QHBoxLayout;
    LabelDevice = new QLabel(this);
    LabelDevice->setObjectName("LabelDevice");
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    deviceLine->addWidget(LabelDevice);
    deviceLine->addWidget(Label1);
    deviceLine->addStretch();
    layout->addLayout(deviceLine);
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::HLine);
    layout->addWidget(Panel1);
    EditLabel = new QLabel(this);
    EditLabel->setObjectName("LabeledEdit1Label");
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(CInputValidatorBoxLogic::kEditName);
    // Together with the digits-only validator, the edit holds 0 to 3 digits; an empty text is
    // allowed and is passed to the logic as it is.
    LabeledEdit1->setMaxLength(3);
    LabeledEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), LabeledEdit1));
    EditLabel->setBuddy(LabeledEdit1);
    layout->addWidget(EditLabel);
    layout->addWidget(LabeledEdit1);
    auto* buttons = new QHBoxLayout;
    ButtonApply = new QPushButton(this);
    ButtonApply->setObjectName("ButtonApply");
    ButtonApply->setDefault(true);
    ButtonCancel = new QPushButton(this);
    ButtonCancel->setObjectName("ButtonCancel");
    // Cancel never becomes the default button when it has focus, so Enter stays with ButtonApply.
    ButtonCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ButtonApply);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    // The hook is set before any show, so FormShow and ButtonApplyClick can already colour the
    // edit.
    logic_.SetEditColourHook([this](bool red) { setEditRed(red); });
    connect(ButtonApply, &QPushButton::clicked, this, &TInputValidatorBox::ButtonApplyClick);
    // Enter reaches the default button (ButtonApply) through the dialog: one attempt per key.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInputValidatorBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The texts and FormShow run only on the first show, so showing the dialog again does not
    // overwrite what the user typed.
    if (shown_)
        return;
    shown_ = true;
    setWindowTitle(qs(GetText(80)));
    EditLabel->setText(qs(GetText(109)));
    ButtonApply->setText(qs(GetText(320)));
    ButtonCancel->setText(qs(GetText(461)));
    LabelDevice->setText(qs(GetText(730)));
    try {
        logic_.FormShow(CDeviceContainer::getInstance()->getSelectedDevice().get());
    } catch (...) {
        // A failure is shown, but the dialog still opens and fills its fields from whatever the
        // logic holds.
        ShowCaughtException(std::current_exception(), "TInputValidatorBox", EXC_WHERE);
    }
    Label1->setText(qs(logic_.serialText));
    LabeledEdit1->setText(qs(logic_.editText));
    LabeledEdit1->setFocus();
}

// If the check fails but the instrument is still on, the dialog stays open for another try.
void TInputValidatorBox::ButtonApplyClick() {
    if (logic_.ButtonApplyClick(LabeledEdit1->text().toStdString()))
        accept();
    else if (logic_.instrumentSwitchedOff)
        reject();
}

void TInputValidatorBox::setEditRed(bool red) {
    // An empty style sheet brings back the edit's normal look.
    LabeledEdit1->setStyleSheet(red ? "QLineEdit { background-color: rgb(255, 0, 0); }" : QString());
}

/*
 * Builds the new-reference-device dialog and returns its entries through ShowOwnModal. The fields
 * are emptied before each run, and exec blocks until Add (result 1) or Close or the close box
 * (result 2). The entries are read back whatever the result. Toggling the external-device box
 * swaps the serial label between two language texts.
 */
#include "correction/ui/TFormRefListInput.h"

#include "foundation/SLanguageManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

} // namespace

TFormRefListInput::TFormRefListInput(QWidget* owner) : QDialog(owner, Qt::Tool) {
    setObjectName("FormRefListInput");
    CheckBoxExternDevice = new QCheckBox(this);
    CheckBoxExternDevice->setObjectName("CheckBoxExternDevice");
    LabelSerialNo = new QLabel(this);
    LabeledEditSerialNo = new QLineEdit(this);
    LabeledEditSerialNo->setObjectName("LabeledEditSerialNo");
    // With this validator, a text that contains TAB, CR or LF is refused, whether typed or pasted.
    LabeledEditSerialNo->setValidator(NewStorableTextValidator(LabeledEditSerialNo));
    LabelSerialNo->setBuddy(LabeledEditSerialNo);
    LabelBeschreibung = new QLabel(this);
    LabeledEditBeschreibung = new QLineEdit(this);
    LabeledEditBeschreibung->setObjectName("LabeledEditBeschreibung");
    LabeledEditBeschreibung->setValidator(NewStorableTextValidator(LabeledEditBeschreibung));
    LabelBeschreibung->setBuddy(LabeledEditBeschreibung);
    ButtonAdd = new QPushButton(this);
    ButtonAdd->setObjectName("ButtonAdd");
    // As the default button, Add is triggered by Enter in either edit.
    ButtonAdd->setDefault(true);
    ButtonClose = new QPushButton(this);
    ButtonClose->setObjectName("ButtonClose");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBoxExternDevice);
    layout->addWidget(LabelSerialNo);
    layout->addWidget(LabeledEditSerialNo);
    layout->addWidget(LabelBeschreibung);
    layout->addWidget(LabeledEditBeschreibung);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    resize(237, 176);

    connect(CheckBoxExternDevice, &QCheckBox::toggled, this, [this] { UpdateSerialLabel(); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(2); });
    // The close box (and Escape) count as Close.
    connect(this, &QDialog::rejected, this, [this] { setResult(2); });
    SetTexts();
}

QValidator* TFormRefListInput::NewStorableTextValidator(QObject* parent) {
    // The whole text must match: any run of characters other than TAB, CR and LF, including the
    // empty text.
    return new QRegularExpressionValidator(QRegularExpression("[^\\t\\r\\n]*"), parent);
}

void TFormRefListInput::SetTexts() {
    setWindowTitle(text(373));
    LabelSerialNo->setText(text(374));
    LabelBeschreibung->setText(text(156));
    ButtonAdd->setText(text(773));
    ButtonClose->setText(text(172));
    CheckBoxExternDevice->setText(text(1108));
}

// Called on every toggle and before each showing, so the label always matches the state of the
// box.
void TFormRefListInput::UpdateSerialLabel() {
    CheckBoxExternDevice->setEnabled(true);
    LabelSerialNo->setText(text(CheckBoxExternDevice->isChecked() ? 1108 : 374));
}

// SetTexts resets the serial label to the unchecked text. UpdateSerialLabel then corrects it for
// the box's current state.
void TFormRefListInput::showEvent(QShowEvent* event) {
    SetTexts();
    UpdateSerialLabel();
    QDialog::showEvent(event);
}

int TFormRefListInput::ShowOwnModal(std::string& serial, std::string& description, bool& externDevice) {
    // The values passed in are not shown: a new device starts from empty fields.
    LabeledEditSerialNo->clear();
    LabeledEditBeschreibung->clear();
    CheckBoxExternDevice->setChecked(false);
    int result = exec();
    // Any result other than Add is reported as 2, including a plain reject that would otherwise
    // give 0.
    if (result != 1)
        result = 2;
    // The entries are copied out whatever the result, so the caller must check the result before
    // using them.
    serial = LabeledEditSerialNo->text().toStdString();
    description = LabeledEditBeschreibung->text().toStdString();
    externDevice = CheckBoxExternDevice->isChecked();
    return result;
}

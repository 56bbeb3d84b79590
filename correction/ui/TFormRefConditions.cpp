/*
 * Shows and edits the reference temperature and pressure held in a CRefConditionsLogic, which does
 * the checking and decides the modal result. As the user types, each edit copies its text into the
 * logic's Temp or Druck field. The logic's Changed callback, and every apply, repaint both edits
 * from the logic's red flags. Apply ends the dialog only when the logic accepts. Cancel, Esc and
 * the close box all go through the logic's Button2Click first.
 */
#include "correction/ui/TFormRefConditions.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Sets the edit's base colour to red for a refused value and to white otherwise. The edits fill
// their own background, so the colour shows.
void paint(QLineEdit* edit, bool red) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, red ? QColor(255, 0, 0) : QColor(255, 255, 255));
    edit->setPalette(palette);
    edit->update();
}

} // namespace

TFormRefConditions::TFormRefConditions(std::shared_ptr<CDeviceNew> device, const std::string& temperature,
                                       const std::string& pressure, QWidget* parent)
    : QDialog(parent), logic_(std::move(device), temperature, pressure) {
    setObjectName("FormRefConditions");
    setWindowFlag(Qt::Tool);
    resize(467, 196);

    GroupBoxStandardConditions = new QGroupBox(this);
    GroupBoxStandardConditions->setGeometry(8, 8, 220, 110);
    LabelTemp = new QLabel(GroupBoxStandardConditions);
    LabelTemp->setGeometry(8, 24, 90, 22);
    // The edit starts with the text passed in; the logic received the same strings through its
    // constructor.
    EditTemp = new QLineEdit(qs(temperature), GroupBoxStandardConditions);
    EditTemp->setObjectName("EditTemp");
    EditTemp->setGeometry(100, 24, 70, 22);
    EditTemp->setAutoFillBackground(true);
    (new QLabel(QString::fromUtf8("C°"), GroupBoxStandardConditions))->setGeometry(174, 24, 40, 22);
    LabelDruck = new QLabel(GroupBoxStandardConditions);
    LabelDruck->setGeometry(8, 60, 90, 22);
    EditDruck = new QLineEdit(qs(pressure), GroupBoxStandardConditions);
    EditDruck->setObjectName("EditDruck");
    EditDruck->setGeometry(100, 60, 70, 22);
    EditDruck->setAutoFillBackground(true);
    (new QLabel("mbar a", GroupBoxStandardConditions))->setGeometry(174, 60, 44, 22);
    // textEdited fires only when the user types, not on setText, so the logic receives only the
    // user's changes.
    connect(EditTemp, &QLineEdit::textEdited, this,
            [this](const QString& t) { logic_.Temp.text = t.toStdString(); });
    connect(EditDruck, &QLineEdit::textEdited, this,
            [this](const QString& t) { logic_.Druck.text = t.toStdString(); });

    Button1 = new QPushButton(this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(8, 150, 100, 30);
    connect(Button1, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
    Button2 = new QPushButton(this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(120, 150, 100, 30);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    LabelHeaderLine = new QLabel(this);
    LabelHeaderLine->setGeometry(240, 8, 220, 22);
    QFont bold = LabelHeaderLine->font();
    bold.setBold(true);
    LabelHeaderLine->setFont(bold);
    ImgHint = new QPushButton("?", this);
    ImgHint->setObjectName("ImgHint");
    ImgHint->setGeometry(430, 8, 28, 28);
    connect(ImgHint, &QPushButton::clicked, this, [this] { ImgHintClick(); });
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setGeometry(240, 40, 220, 148);

    // Set only after both edits exist, because sync paints them.
    logic_.Changed = [this] { sync(); };
    SetTexts();
}

TFormRefConditions::~TFormRefConditions() = default;

void TFormRefConditions::SetTexts() {
    setWindowTitle(qs(GetText(1082)));
    Button1->setText(qs(GetText(29)));
    Button2->setText(qs(GetText(461)));
    LabelTemp->setText(qs(GetText(544)));
    LabelDruck->setText(qs(GetText(939)));
    LabelHeaderLine->setText(qs(GetText(164)));
    Memo->setPlainText(qs(GetText(1084)));
    GroupBoxStandardConditions->setTitle(qs(GetText(1085)));
}

void TFormRefConditions::sync() {
    paint(EditTemp, logic_.Temp.red);
    paint(EditDruck, logic_.Druck.red);
}

// sync runs after every apply, whether it succeeded, was refused or threw, so the red marks match
// what the logic decided. The dialog ends only when the apply is accepted.
void TFormRefConditions::BtnApplyClick() {
    bool applied = false;
    // Whatever fails reaches the program's exception handling; the popup stays open.
    try {
        applied = logic_.BtnApplyClick();
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TFormRefConditions", EXC_WHERE);
    }
    sync();
    if (applied)
        done(logic_.ModalResult());
}

// The result is whatever the logic reports after cancelling.
void TFormRefConditions::Button2Click() {
    logic_.Button2Click();
    done(logic_.ModalResult());
}

void TFormRefConditions::ImgHintClick() {
    Screen().showBalloonHint("ImgHint", BalloonIcon::Information, GetText(164), GetText(1083),
                             CRefConditionsLogic::kBalloonMs);
}

// Esc takes the same cancel path as the Cancel button.
void TFormRefConditions::reject() {
    Button2Click();
}

// The close box also cancels in the logic. setResult is used rather than done, because the close
// event itself ends the dialog.
void TFormRefConditions::closeEvent(QCloseEvent* event) {
    logic_.Button2Click();
    setResult(logic_.ModalResult());
    QDialog::closeEvent(event);
}

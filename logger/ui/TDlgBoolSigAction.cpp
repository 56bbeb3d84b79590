/*
 * A modal tool dialog for one action of a channel's signal. Its widgets are built here, but
 * CBoolSigActionLogic holds the values and the checks. SetAction points the logic at the channel
 * and action number, and Fill then copies the logic's Controls into three editable combo boxes,
 * the reference field and the check box. Shown reads the widgets back into the same Controls
 * shape. OK closes only when CBoolSigActionLogic::Acceptable approves it, and Take hands the shown
 * values to the logic.
 */
#include "logger/ui/TDlgBoolSigAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

void Show(QComboBox* box, const std::vector<std::string>& items, int index) {
    box->clear();
    for (const std::string& item : items)
        box->addItem(qs(item));
    box->setCurrentIndex(index);
    // A negative index selects no item; the edit text is also cleared so an editable box shows
    // empty, not stale text.
    if (index < 0)
        box->setEditText({});
}

} // namespace

TDlgBoolSigAction::TDlgBoolSigAction(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("DlgBoolSigAction");
    setWindowTitle("Aktion");
    setModal(true);
    resize(384, 187);

    auto* outer = new QVBoxLayout(this);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto* fields = new QGridLayout(Bevel1);

    CheckStatus = new QCheckBox("Aktion aktivieren", Bevel1);
    CheckStatus->setObjectName("CheckStatus");
    fields->addWidget(CheckStatus, 0, 0, 1, 3);

    auto editableBox = [this](const char* name) {
        auto* box = new QComboBox(Bevel1);
        box->setObjectName(name);
        box->setEditable(true);
        // With NoInsert, typed text is never added to the list, so Shown reads back only the items
        // Fill put in, plus the typed text.
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    Label2 = new QLabel("Aktion", Bevel1);
    Label2->setObjectName("Label2");
    ComboBox1 = editableBox("ComboBox1");
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(ComboBox1, 1, 1, 1, 2);

    Label1 = new QLabel("wenn Signal", Bevel1);
    Label1->setObjectName("Label1");
    ComboBox2 = editableBox("ComboBox2");
    ComboBox3 = editableBox("ComboBox3");
    fields->addWidget(Label1, 2, 0);
    fields->addWidget(ComboBox2, 2, 1);
    fields->addWidget(ComboBox3, 2, 2);

    Label3 = new QLabel("Referenz", Bevel1);
    Label3->setObjectName("Label3");
    EditReference = new QLineEdit("1", Bevel1);
    EditReference->setObjectName("EditReference");
    fields->addWidget(Label3, 3, 0);
    fields->addWidget(EditReference, 3, 1, 1, 2);
    outer->addWidget(Bevel1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Abbrechen", this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    outer->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Centred on the primary screen's usable area; without a primary screen, the position is left
    // to Qt.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDlgBoolSigAction::SetAction(TDocLoggerChannel* channel, int actionNumber) {
    logic_.SetAction(channel, actionNumber);
    // The logic gives the caption for the chosen action, replacing the fixed title.
    setWindowTitle(qs(logic_.Caption()));
}

void TDlgBoolSigAction::Fill() {
    const CBoolSigActionLogic::Controls shown = logic_.Fill();
    Show(ComboBox1, shown.actions, shown.actionIndex);
    Show(ComboBox2, shown.signalNames, shown.signalIndex);
    Show(ComboBox3, shown.comparisons, shown.comparisonIndex);
    EditReference->setText(qs(shown.reference));
    CheckStatus->setChecked(shown.active);
}

CBoolSigActionLogic::Controls TDlgBoolSigAction::Shown() const {
    CBoolSigActionLogic::Controls shown;
    // Index and text are read separately, because in an editable box the typed text need not match
    // the current item.
    auto read = [](const QComboBox* box, std::vector<std::string>& items, int& index, std::string& text) {
        for (int i = 0; i < box->count(); ++i)
            items.push_back(box->itemText(i).toStdString());
        index = box->currentIndex();
        text = box->currentText().toStdString();
    };
    read(ComboBox1, shown.actions, shown.actionIndex, shown.actionText);
    read(ComboBox2, shown.signalNames, shown.signalIndex, shown.signalText);
    read(ComboBox3, shown.comparisons, shown.comparisonIndex, shown.comparisonText);
    shown.reference = EditReference->text().toStdString();
    shown.active = CheckStatus->isChecked();
    return shown;
}

bool TDlgBoolSigAction::Take() {
    // Whether the values were taken is the logic's answer; no check is done here beyond it.
    return logic_.Take(Shown());
}

void TDlgBoolSigAction::OKBtnClick() {
    // Values the logic does not accept leave the dialog open, with no message from this method.
    if (CBoolSigActionLogic::Acceptable(Shown()))
        accept();
}

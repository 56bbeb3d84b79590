/*
 * Builds the register tool dialog in code and mirrors CRegisterToolLogic, which decides what is
 * read, written or refused. Every user action that changes the logic goes through run(): it calls
 * the logic's handler, sends any exception to ShowCaughtException, then copies the whole logic
 * state back into the widgets with showState and closes the dialog when the logic asks. showState
 * blocks the signals of the key list, the key-mode box and the type buttons, while the line edits
 * report only textEdited, which fires on user edits and not on setText, so the mirroring triggers
 * no handler. An event filter moves the keyboard focus to a field under the mouse and runs
 * cbCmdCodeEnter when the key list is pressed or focused.
 */
#include "shell/ui/TfRegisterTool.h"

#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// logic_ is built from the device before this body runs, so its slave address text is ready for
// eSlaveAdr.
TfRegisterTool::TfRegisterTool(QWidget* owner, CDeviceNew* device) : QDialog(owner), logic_(device) {
    setObjectName("fRegisterTool");
    setModal(true);
    resize(429, 275);

    auto* layout = new QGridLayout(this);
    gbSlaveAdr = new QGroupBox(this);
    gbSlaveAdr->setObjectName("gbSlaveAdr");
    auto* slaveLayout = new QVBoxLayout(gbSlaveAdr);
    eSlaveAdr = new QLineEdit(gbSlaveAdr);
    eSlaveAdr->setObjectName("eSlaveAdr");
    // The lengths fit one register address: up to 3 characters for the slave address, 4 hex digits
    // and 5 decimal digits, as the hex maximum FFFF is 65535 in decimal.
    eSlaveAdr->setMaxLength(3);
    eSlaveAdr->setText(qs(logic_.slaveAddressText));
    eSlaveAdr->setEnabled(false);
    slaveLayout->addWidget(eSlaveAdr);
    slaveLayout->addStretch();

    gbRegAdresse = new QGroupBox(this);
    gbRegAdresse->setObjectName("gbRegAdresse");
    auto* regLayout = new QGridLayout(gbRegAdresse);
    rbCmdCode = new QCheckBox(gbRegAdresse);
    rbCmdCode->setObjectName("rbCmdCode");
    cbCmdCode = new QComboBox(gbRegAdresse);
    cbCmdCode->setObjectName("cbCmdCode");
    cbCmdCode->installEventFilter(this);
    eRegAdr = new QLineEdit(gbRegAdresse);
    eRegAdr->setObjectName("eRegAdr");
    eRegAdr->setMaxLength(4);
    // The validators only restrict the characters; a validator is parented to its field and goes
    // with it.
    eRegAdr->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), eRegAdr));
    eRegAdrDec = new QLineEdit(gbRegAdresse);
    eRegAdrDec->setObjectName("eRegAdrDec");
    eRegAdrDec->setMaxLength(5);
    eRegAdrDec->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), eRegAdrDec));
    regLayout->addWidget(rbCmdCode, 0, 0);
    regLayout->addWidget(cbCmdCode, 0, 1, 1, 3);
    regLayout->addWidget(new QLabel("hex", gbRegAdresse), 1, 0);
    regLayout->addWidget(eRegAdr, 1, 1);
    regLayout->addWidget(new QLabel("dec", gbRegAdresse), 1, 2);
    regLayout->addWidget(eRegAdrDec, 1, 3);

    rgDatatypes = new QGroupBox(this);
    rgDatatypes->setObjectName("rgDatatypes");
    dataTypeButtons = new QButtonGroup(this);
    auto* typeLayout = new QGridLayout(rgDatatypes);
    // A button's id is its data-type number, the same number showState looks up in
    // logic_.dataType; two buttons share a row, so button 3 sits in row 1, column 1.
    for (int i = 0; i < CRegisterToolLogic::kDataTypeCount; ++i) {
        auto* button = new QRadioButton(CRegisterToolLogic::kDataTypeLabels[i], rgDatatypes);
        button->setObjectName(QString("rgDatatypes%1").arg(i));
        dataTypeButtons->addButton(button, i);
        typeLayout->addWidget(button, i / 2, i % 2);
    }

    eValue = new QLineEdit(this);
    eValue->setObjectName("eValue");
    bRead = new QPushButton(this);
    bRead->setObjectName("bRead");
    // Enter in the dialog presses Read; autoDefault is off on all three buttons so that focus on
    // Write or Close does not make that button the Enter button.
    bRead->setDefault(true);
    bWrite = new QPushButton(this);
    bWrite->setObjectName("bWrite");
    bCloseWindow = new QPushButton(this);
    bCloseWindow->setObjectName("bCloseWindow");
    bRead->setAutoDefault(false);
    bWrite->setAutoDefault(false);
    bCloseWindow->setAutoDefault(false);

    layout->addWidget(gbSlaveAdr, 0, 0);
    layout->addWidget(gbRegAdresse, 0, 1, 1, 2);
    layout->addWidget(rgDatatypes, 1, 0, 1, 3);
    layout->addWidget(eValue, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bRead);
    buttons->addWidget(bWrite);
    buttons->addStretch();
    buttons->addWidget(bCloseWindow);
    layout->addLayout(buttons, 3, 0, 1, 3);

    // Moving the mouse over a field gives it the keyboard focus.
    for (QLineEdit* field : {eRegAdr, eRegAdrDec, eValue}) {
        field->setMouseTracking(true);
        // The filter in eventFilter gives focus only to an enabled field.
        field->installEventFilter(this);
    }

    // clicked, not toggled, so only a user click reaches the logic, never the check state that
    // showState sets.
    connect(rbCmdCode, &QCheckBox::clicked, this,
            [this](bool on) { run([this, on] { logic_.SetKeyNameMode(on); }); });
    // activated fires only on the user's choice, not on the index showState sets.
    connect(cbCmdCode, &QComboBox::activated, this,
            [this](int index) { run([this, index] { logic_.cbCmdCodeChange(index); }); });
    connect(eRegAdr, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The hex text goes to the logic upper-cased; the field then shows the logic's hexText
        // once showState runs.
        run([this, text] { logic_.eRegAdrChange(text.toUpper().toStdString()); });
    });
    connect(eRegAdrDec, &QLineEdit::textEdited, this, [this](const QString& text) {
        run([this, text] { logic_.eRegAdrDecChange(text.toStdString()); });
    });
    connect(dataTypeButtons, &QButtonGroup::idClicked, this,
            [this](int id) { run([this, id] { logic_.SetDataType(id); }); });
    // The value is stored directly, without run(), so a keystroke triggers no refresh of the form
    // and no exception handling.
    connect(eValue, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_.value = text.toStdString(); });
    connect(bRead, &QPushButton::clicked, this, &TfRegisterTool::bReadClick);
    connect(bWrite, &QPushButton::clicked, this, &TfRegisterTool::bWriteClick);
    connect(bCloseWindow, &QPushButton::clicked, this, &QDialog::close);

    // Runs through run() so the starting state is shown and a failure of FormCreate reaches the
    // exceptions window.
    run([this] { logic_.FormCreate(); });
}

void TfRegisterTool::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The texts are set on every showing, so a language change between openings is picked up.
    setWindowTitle(qs(GetText(298)));
    bCloseWindow->setText(qs(GetText(299)));
    bRead->setText(qs(GetText(300)));
    bWrite->setText(qs(GetText(301)));
    gbRegAdresse->setTitle(qs(GetText(304)));
    gbSlaveAdr->setTitle(qs(GetText(305)));
    rgDatatypes->setTitle(qs(GetText(306)));
}

// The key list branch runs cbCmdCodeEnter on a press or focus only while key-name mode is off and
// the list is enabled. Other watched objects are handled only on mouse move or enter, and only
// when they are line edits. The base result is always returned, so no event is swallowed.
bool TfRegisterTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbCmdCode &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)) {
        if (!logic_.keyNameMode && cbCmdCode->isEnabled())
            run([this] { logic_.cbCmdCodeEnter(); });
    } else if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && field->isEnabled())
            field->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void TfRegisterTool::bReadClick() {
    run([this] { logic_.bReadClick(); });
}

void TfRegisterTool::bWriteClick() {
    // The field's text is copied first, so the write uses what the field shows even if textEdited
    // did not report it.
    logic_.value = eValue->text().toStdString();
    run([this] { logic_.bWriteClick(); });
}

// Any exception from the handler is caught and shown; showState still runs, so the form shows
// whatever state the logic was left in, and a close the logic asked for follows that.
void TfRegisterTool::run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TfRegisterTool", EXC_WHERE);
    }
    showState();
    if (logic_.closeRequested)
        close();
}

void TfRegisterTool::showState() {
    // The blockers last to the end of the method and are released in reverse order.
    const QSignalBlocker blockList(cbCmdCode);
    const QSignalBlocker blockCheck(rbCmdCode);
    const QSignalBlocker blockTypes(dataTypeButtons);
    // The list is rebuilt only when its length differs from the logic's names; a list of the same
    // length keeps its items.
    if (cbCmdCode->count() != static_cast<int>(logic_.keyNames.size())) {
        cbCmdCode->clear();
        for (const std::string& name : logic_.keyNames)
            cbCmdCode->addItem(qs(name));
    }
    // An index of -1 leaves the list with no current item.
    cbCmdCode->setCurrentIndex(logic_.keyIndex);
    cbCmdCode->setEnabled(logic_.keyListEnabled);
    rbCmdCode->setChecked(logic_.keyNameMode);
    rbCmdCode->setEnabled(logic_.keyModeEnabled);
    // Comparing before setText keeps the cursor in place while the user types, since setText would
    // move it to the end even when the text is the same.
    if (eRegAdr->text().toStdString() != logic_.hexText)
        eRegAdr->setText(qs(logic_.hexText));
    if (eRegAdrDec->text().toStdString() != logic_.decText)
        eRegAdrDec->setText(qs(logic_.decText));
    eRegAdr->setEnabled(logic_.addressFieldsEnabled);
    eRegAdrDec->setEnabled(logic_.addressFieldsEnabled);
    // An id with no button changes no check, and the group keeps the button that was checked
    // before.
    if (QAbstractButton* button = dataTypeButtons->button(logic_.dataType))
        button->setChecked(true);
    rgDatatypes->setEnabled(logic_.dataTypesEnabled);
    if (eValue->text().toStdString() != logic_.value)
        eValue->setText(qs(logic_.value));
    bRead->setEnabled(logic_.readEnabled);
    bWrite->setEnabled(logic_.writeEnabled);
}

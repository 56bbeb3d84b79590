/*
 * Builds the connection dialog's widgets in code and keeps them in step with
 * CConnectionSettingsLogic, which holds every decision. Each showing reads the main window's port
 * text, opens the logic on it and copies the logic's boxes and series choice into the widgets. A
 * series radio button the user checks forwards the choice to the logic and copies the boxes again.
 * Save gathers the four box texts and passes them, with the port and the window's settings store,
 * to the logic; Cancel tells the logic and rejects. The syncing_ flag stops the mirroring of the
 * radio buttons from feeding back into the series handlers.
 */
#include "shell/ui/TfConnection.h"

#include "foundation/SLanguageManager.h"
#include "foundation/IMainWindowServices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Without an installed main window the port is an empty string, and FormShow opens the logic and
// titles the dialog with that empty text.
std::string portBoxText() {
    IMainWindowServices* window = MainWindow();
    return window ? window->comPortText() : std::string();
}

} // namespace

TfConnection::TfConnection(QWidget* owner) : QDialog(owner, Qt::Tool) {
    setObjectName("fConnection");
    resize(211, 246);
    auto* layout = new QVBoxLayout(this);
    rdbDravo = new QRadioButton("Tarvo Dravo", this);
    rdbDravo->setObjectName("rdbDravo");
    rdbTrelvan = new QRadioButton("Tarvo Trelvan", this);
    rdbTrelvan->setObjectName("rdbTrelvan");
    layout->addWidget(rdbDravo);
    layout->addWidget(rdbTrelvan);

    GroupBoxSerial = new QGroupBox(this);
    GroupBoxSerial->setObjectName("GroupBoxSerial");
    auto* form = new QFormLayout(GroupBoxSerial);
    auto addRow = [this, form](QLabel*& label, QComboBox*& box, const char* labelName, const char* boxName) {
        label = new QLabel(GroupBoxSerial);
        label->setObjectName(labelName);
        box = new QComboBox(GroupBoxSerial);
        box->setObjectName(boxName);
        form->addRow(label, box);
    };
    // The lambda writes through its reference parameters, so each call sets the member label and
    // box pointers; UpdateLanguage fills the labels' texts later.
    addRow(Label13, cbBaud, "Label13", "cbBaud");
    addRow(Label14, cbByteSize, "Label14", "cbByteSize");
    addRow(Label15, cbParity, "Label15", "cbParity");
    addRow(Label16, cbStopBits, "Label16", "cbStopBits");
    // Of the four serial boxes only the baud box can be changed by the user, and showBoxes sets
    // its enabled state from the logic; the other three stay disabled but still show the logic's
    // texts.
    cbBaud->setEditable(true);
    cbBaud->addItems({"9600", "19200", "57600"});
    cbByteSize->setEditable(true);
    cbByteSize->addItem("8");
    cbByteSize->setEnabled(false);
    cbParity->setEditable(true);
    cbParity->setEnabled(false);
    cbStopBits->setEditable(true);
    cbStopBits->addItem("2");
    cbStopBits->setEnabled(false);
    layout->addWidget(GroupBoxSerial);

    // The port label and box are built but hidden; FormShow still writes the port text into
    // cbPort.
    Label11 = new QLabel(this);
    Label11->setObjectName("Label11");
    Label11->hide();
    cbPort = new QComboBox(this);
    cbPort->setObjectName("cbPort");
    cbPort->setEditable(true);
    cbPort->hide();

    auto* buttons = new QHBoxLayout;
    btnSaveSettings = new QPushButton(this);
    btnSaveSettings->setObjectName("btnSaveSettings");
    btnAbortSettings = new QPushButton(this);
    btnAbortSettings->setObjectName("btnAbortSettings");
    buttons->addWidget(btnSaveSettings);
    buttons->addWidget(btnAbortSettings);
    layout->addLayout(buttons);

    // toggled, not clicked: a check the program makes runs the series handler as a click would. An
    // exclusive pair also reports the other button going off, which runs nothing.
    connect(rdbDravo, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && !syncing_) {
            logic_.CheckDravo();
            showBoxes();
        }
    });
    connect(rdbTrelvan, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && !syncing_) {
            logic_.CheckTrelvan();
            showBoxes();
        }
    });
    connect(btnSaveSettings, &QPushButton::clicked, this, [this] { btnSaveSettingsClick(); });
    connect(btnAbortSettings, &QPushButton::clicked, this, [this] { btnAbortSettingsClick(); });
    // UpdateLanguage runs last because it needs every label and the parity box to exist.
    UpdateLanguage();
}

void TfConnection::UpdateLanguage() {
    btnAbortSettings->setText(qs(GetText(172)));
    btnSaveSettings->setText(qs(GetText(433)));
    GroupBoxSerial->setTitle(qs(GetText(434)));
    Label11->setText(qs(GetText(437)));
    Label13->setText(qs(GetText(435)));
    Label14->setText(qs(GetText(436)));
    Label15->setText(qs(GetText(438)));
    Label16->setText(qs(GetText(439)));
    // The index is read before clear(), which resets it, so KeepParityIndex can choose the new
    // index from the old one and the new item count.
    const int previous = cbParity->currentIndex();
    const QString shown = cbParity->currentText();
    cbParity->clear();
    const std::vector<std::string> items = CConnectionSettingsLogic::ParityItems();
    for (const std::string& item : items)
        cbParity->addItem(qs(item));
    cbParity->setCurrentIndex(CConnectionSettingsLogic::KeepParityIndex(previous, static_cast<int>(items.size())));
    (void)shown;
}

// The base handler runs first, then FormShow, so each exec() reloads the port and the logic's
// boxes.
void TfConnection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The language runs first so the parity list exists before showBoxes writes its text, and Open
// must come before showBoxes because Shown and the check states come from the opened logic.
void TfConnection::FormShow() {
    UpdateLanguage();
    rdbDravo->show();
    rdbTrelvan->show();
    const std::string port = portBoxText();
    logic_.Open(port);
    setWindowTitle(qs(port));
    cbPort->setEditText(qs(port));
    showBoxes();
}

// The flag is set around setChecked because setChecked emits toggled, which would otherwise call
// CheckDravo or CheckTrelvan again and re-enter this method.
void TfConnection::showBoxes() {
    const CConnectionSettingsLogic::Boxes& boxes = logic_.Shown();
    syncing_ = true;
    rdbDravo->setChecked(logic_.DravoChecked());
    rdbTrelvan->setChecked(logic_.TrelvanChecked());
    syncing_ = false;
    cbBaud->setEditText(qs(boxes.baud));
    cbBaud->setEnabled(boxes.baudEnabled);
    cbByteSize->setEditText(qs(boxes.byteSize));
    // The boxes are editable, so setEditText shows the logic's text even when it matches no list
    // item.
    cbParity->setEditText(qs(boxes.parity));
    cbStopBits->setEditText(qs(boxes.stopBits));
}

// With no main window the click does nothing and the dialog stays open.
void TfConnection::btnSaveSettingsClick() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    CConnectionSettingsLogic::Boxes shown;
    // For an editable box currentText is the edited text, so a baud rate the user typed is passed
    // on as typed.
    shown.baud = cbBaud->currentText().toStdString();
    shown.byteSize = cbByteSize->currentText().toStdString();
    shown.parity = cbParity->currentText().toStdString();
    shown.stopBits = cbStopBits->currentText().toStdString();
    // The dialog closes only when the logic accepts the settings; on false it stays open with the
    // user's entries.
    if (logic_.btnSaveSettingsClick(shown, window->comPortText(), window->settingsStore()))
        accept();
}

// The logic hears of the cancel before reject() ends exec(), so the caller's GetSettings after
// exec() already sees it.
void TfConnection::btnAbortSettingsClick() {
    logic_.btnAbortSettingsClick();
    reject();
}

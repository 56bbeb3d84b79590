/*
 * Builds the widgets of two overview sheets, shows the values that callers push into them, and
 * forwards the set-point controls' clicks and keys to the CSetpointEntry given by
 * SetSetpointEntry. Polling writes labels by object name through fields_, which both the
 * first-sheet lookup and field() fill. ShowOverview sets modeAllowsEntry_, and UpdateEnabled
 * combines it with the entry's own claims; a 250 ms timer also runs UpdateEnabled. markUnconfirmed
 * sets setpointUnconfirmed_, and ShowOverview or setpointPolled clear it. Until SetSetpointEntry
 * is called, clicks and keys do nothing and UpdateEnabled leaves every control as it is.
 */
#include "shell/ui/TDeviceOverview.h"

#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/QtKeyCodes.h"
#include "params/ui/TParameterFrame.h"
#include "shell/COverviewPanel.h"
#include "shell/CSetpointWrite.h"

#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Tab index in pages_ whose icon setParameterTabImage sets or clears.
constexpr int kParameterSheet = 8;

} // namespace

// Parented to deviceSheet, so Qt deletes this view together with that sheet; both sheets must
// already have a layout, since their layout() is used without a null check.
TDeviceOverview::TDeviceOverview(QWidget* deviceSheet, QWidget* trelvanSheet, QTabWidget* pages,
                                 TParameterFrame* parameterFrame)
    : QObject(deviceSheet), pages_(pages), parameterFrame_(parameterFrame) {
    // A group box: the language texts give it its caption.
    auto* panel = new QGroupBox(deviceSheet);
    panel->setObjectName("gboDeviceInformation");
    panel->setMinimumSize(800, 300);
    deviceSheet->layout()->addWidget(panel);

    // The first panel has no layout: label() places each child at a fixed position and 22 pixels
    // high, and ShowOverview later moves the flow row by hand.
    txtTagName = label(panel, "txtTagName", 16, 12, 330);
    QFont tagFont = txtTagName->font();
    tagFont.setBold(true);
    txtTagName->setFont(tagFont);
    // The caption sits 8 pixels below the top of the 36-pixel-high flow value, which roughly
    // centres the 22-pixel caption on it; ShowOverview keeps the same 8-pixel offset when it moves
    // both.
    LabelReferenceValue = label(panel, "LabelReferenceValue", 16, COverviewPanel::kFlowTop + 8, 122);
    txtDeviceInformationFlow = label(panel, "txtDeviceInformationFlow", 140, COverviewPanel::kFlowTop, 200);
    txtDeviceInformationFlow->setFixedHeight(36);
    styleFlow();
    // Pressure rows stay hidden until ShowOverview reports pressure mode.
    LabelIstWertDruck = label(panel, "LabelIstWertDruck", 16, 91, 122);
    MemoDruckIstwert = label(panel, "MemoDruckIstwert", 140, 91, 200);
    LabelIstWertDruck->hide();
    MemoDruckIstwert->hide();
    // Captions are not kept in members; the language texts reach them by object name.
    label(panel, "lblDeviceInformationSetpoint", 16, 130, 122);
    txtDeviceInformationSetpoint = label(panel, "txtDeviceInformationSetpoint", 140, 130, 200);
    label(panel, "lblDeviceInformationTotal", 16, 160, 122);
    // The total value is kept in no member, so the fields_ entry made below is the only way to
    // write it.
    label(panel, "txtDeviceInformationTotal", 140, 160, 200);
    label(panel, "lblDeviceInformationSerialNumber", 16, 190, 122);
    label(panel, "txtDeviceInformationSerialNumber", 140, 190, 200);
    label(panel, "LabelSW", 16, 220, 122);
    edSoftware = label(panel, "edSoftware", 140, 220, 200);
    label(panel, "LabelHWVersion", 16, 250, 122);
    edHardware = label(panel, "edHardware", 140, 250, 200);
    // Right-aligns the values that are kept in members.
    for (QLabel* value :
         {txtDeviceInformationFlow, MemoDruckIstwert, txtDeviceInformationSetpoint, edSoftware, edHardware})
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Finds these labels again by object name and registers them in fields_, so setOverviewText's
    // field argument must match one of these names exactly.
    for (const char* name :
         {"txtDeviceInformationSerialNumber", "txtDeviceInformationFlow", "txtDeviceInformationSetpoint",
          "txtDeviceInformationTotal", "MemoDruckIstwert"}) {
        auto* value = panel->findChild<QLabel*>(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields_[name] = value;
    }

    // The controller group sits at a fixed position right of the values and stays hidden until
    // ShowOverview reports a controller group.
    GroupBoxRegler = new QGroupBox(panel);
    GroupBoxRegler->setObjectName("GroupBoxRegler");
    GroupBoxRegler->setGeometry(370, 8, 420, 226);
    LabelPressCont = label(GroupBoxRegler, "LabelPressCont", 12, 24, 396);
    LabelControllModeWarning = label(GroupBoxRegler, "LabelControllModeWarning", 12, 46, 396);
    LabelControllModeWarning->setWordWrap(true);
    LabelControllModeWarning->setFixedHeight(36);
    LabelControllModeWarning->setStyleSheet("color: rgb(200, 0, 0);");
    LabelSollwert = label(GroupBoxRegler, "LabelSollwert", 12, 88, 200);
    EditSollwert = new QLineEdit(GroupBoxRegler);
    EditSollwert->setObjectName("EditSollwert");
    EditSollwert->setAlignment(Qt::AlignRight);
    EditSollwert->setGeometry(12, 110, 110, 26);
    // The filter routes the field's key and mouse-enter events to eventFilter below.
    EditSollwert->installEventFilter(this);
    // The two 13-pixel arrow buttons stack at 110 and 123, which together match the field's
    // 26-pixel height and form one spin pair beside it.
    spinUp_ = new QToolButton(GroupBoxRegler);
    spinUp_->setObjectName("CSpinButtonSollwertUp");
    spinUp_->setArrowType(Qt::UpArrow);
    spinUp_->setGeometry(124, 110, 20, 13);
    spinDown_ = new QToolButton(GroupBoxRegler);
    spinDown_->setObjectName("CSpinButtonSollwertDown");
    spinDown_->setArrowType(Qt::DownArrow);
    spinDown_->setGeometry(124, 123, 20, 13);
    lbUnit = label(GroupBoxRegler, "lbUnit", 150, 113, 80);
    ButtonSollOk = new QPushButton(GroupBoxRegler);
    ButtonSollOk->setObjectName("ButtonSollOk");
    ButtonSollOk->setGeometry(236, 109, 90, 28);
    // Enter is taken by the field's key handler; the button must not write the same value again.
    ButtonSollOk->setAutoDefault(false);
    ButtonAlleSoll_Zero = new QPushButton(GroupBoxRegler);
    ButtonAlleSoll_Zero->setObjectName("ButtonAlleSoll_Zero");
    ButtonAlleSoll_Zero->setGeometry(12, 176, 190, 28);
    ButtonTotal_Zero = new QPushButton(GroupBoxRegler);
    ButtonTotal_Zero->setObjectName("ButtonTotal_Zero");
    ButtonTotal_Zero->setGeometry(212, 176, 190, 28);
    GroupBoxRegler->hide();

    ButtonGraphModus = new QPushButton(panel);
    ButtonGraphModus->setObjectName("ButtonGraphModus");
    ButtonGraphModus->setGeometry(370, 244, 200, 28);
    ButtonGraphModus->setEnabled(false);

    // A recording claims the instruments from its own thread and polling is off meanwhile, so the
    // entries look at the claims on a timer of their own.
    auto* claims = new QTimer(this);
    // Four claim checks a second, independent of whether polling runs.
    claims->setInterval(250);
    connect(claims, &QTimer::timeout, this, [this] { UpdateEnabled(); });
    claims->start();

    // Each forward checks setpoints_, because the entry is attached only after construction.
    connect(spinUp_, &QToolButton::clicked, this, [this] {
        if (setpoints_)
            setpoints_->SpinButtonSollWertTopClick();
    });
    connect(spinDown_, &QToolButton::clicked, this, [this] {
        if (setpoints_)
            setpoints_->SpinButtonSollWertBottomClick();
    });
    connect(ButtonSollOk, &QPushButton::clicked, this, [this] {
        if (setpoints_)
            setpoints_->ButtonSollOkClick();
    });
    connect(ButtonAlleSoll_Zero, &QPushButton::clicked, this, [this] {
        if (setpoints_)
            setpoints_->ButtonAlleSoll_ZeroClick();
    });
    connect(ButtonTotal_Zero, &QPushButton::clicked, this, [this] {
        if (setpoints_)
            setpoints_->ButtonTotal_ZeroClick();
    });

    // The second series' "Informationen" box: each value beside its label.
    auto* information = new QGroupBox(trelvanSheet);
    information->setObjectName("GroupBoxDeviceInformation");
    auto* rows = new QGridLayout(information);
    // Each pair is a caption and a value name; the value goes through field(), which registers it
    // in fields_.
    const std::pair<const char*, const char*> trelvanRows[] = {
        {"lblDevTrelvanSerialNumber", "txtDevTrelvanSerialNumber"},
        {"lblDevTrelvanFlow", "txtDevTrelvanFlow"},
        {"lblDevTrelvanSetpoint", "txtDevTrelvanSetpoint"},
        {"lblDevTrelvanTotal", "txtDevTrelvanTotal"},
    };
    int row = 0;
    // The rows run 0 to 3, so the heading takes row 4 and the memo row 5.
    for (const auto& [caption, value] : trelvanRows) {
        auto* name = new QLabel(information);
        name->setObjectName(caption);
        rows->addWidget(name, row, 0);
        rows->addWidget(field(information, value), row++, 1);
    }
    // The overview's heading directly above its memo, below the values.
    auto* heading = new QLabel(information);
    heading->setObjectName("LabelUebersichtTrelvan");
    rows->addWidget(heading, row++, 0, 1, 2);
    auto* memo = new QPlainTextEdit(information);
    memo->setObjectName("MemoÜbersicht2");
    memo->setReadOnly(true);
    memo->setMaximumHeight(90);
    // The memo spans three columns, including the stretching column 2, so it widens with the box
    // while captions and values keep the first two columns.
    rows->addWidget(memo, row++, 0, 1, 3);
    // The window's texts name version labels here too, but the second series' polling reads no
    // versions: rows without values would only puzzle, so the labels stay hidden.
    for (const char* name : {"lblDevTrelvanSWVer", "lblDevTrelvanHWVer"}) {
        auto* version = new QLabel(information);
        version->setObjectName(name);
        version->hide();
    }
    rows->setColumnStretch(2, 1);
    trelvanSheet->layout()->addWidget(information);
}

// The label belongs to its parent, which deletes it; every label made here is 22 pixels high.
QLabel* TDeviceOverview::label(QWidget* parent, const char* name, int x, int y, int width) {
    auto* made = new QLabel(parent);
    made->setObjectName(name);
    made->setGeometry(x, y, width, 22);
    return made;
}

// The whole style sheet is rebuilt each time, so the background, padding and font size survive a
// change of colour.
void TDeviceOverview::styleFlow() {
    // The flow reads like the instrument's own display: white figures, red outside the band.
    txtDeviceInformationFlow->setStyleSheet(
        QString("background-color: rgb(32, 36, 40); padding-right: 6px; font-size: 20px; color: %1;")
            .arg(flowRed_ ? "rgb(255, 60, 60)" : "white"));
}

// Returns early when the colour is unchanged, so repeated calls with the same state do not restyle
// the label.
void TDeviceOverview::SetFlowRed(bool red) {
    if (red == flowRed_)
        return;
    flowRed_ = red;
    styleFlow();
}

// The pressure rows and the flow row's position are updated even without an instrument; everything
// after the hasDevice check needs one. For example, a flowTop of 60 puts the flow value at y 60
// and its caption at y 68.
void TDeviceOverview::ShowOverview(const TOverviewValue& value) {
    LabelIstWertDruck->setVisible(value.pressureMode);
    MemoDruckIstwert->setVisible(value.pressureMode);
    LabelReferenceValue->move(LabelReferenceValue->x(), value.flowTop + 8);
    txtDeviceInformationFlow->move(txtDeviceInformationFlow->x(), value.flowTop);
    if (!value.hasDevice)
        return;
    edSoftware->setText(QString::fromStdString(value.software));
    edHardware->setText(QString::fromStdString(value.hardware));
    EditSollwert->setText(QString::fromStdString(value.setpoint));
    // The field now shows the value just read, so any earlier unconfirmed mark is cleared.
    markUnconfirmed(false);
    txtTagName->setText(QString::fromStdString(value.tagName));
    GroupBoxRegler->setVisible(value.controllerGroup);
    // Without a unit, lbUnit and shownUnit_ keep what the last instrument put there.
    if (value.unit) {
        shownUnit_ = *value.unit;
        lbUnit->setText(QString::fromStdString(*value.unit));
    }
    // Without a controller group, the mode texts and modeAllowsEntry_ keep their old values and
    // UpdateEnabled is not called here.
    if (!value.controllerGroup)
        return;
    // The mode's text number is kept so that UpdateLanguage can rebuild the text in a new
    // language.
    shownModeText_ = value.modeTextNumber;
    LabelPressCont->setText(QString::fromStdString(value.modeText));
    LabelPressCont->setVisible(value.modeTextVisible);
    LabelControllModeWarning->setText(QString::fromStdString(value.warningText));
    LabelControllModeWarning->setVisible(value.warningVisible);
    modeAllowsEntry_ = value.setpointControlsEnabled;
    UpdateEnabled();
}

// Puts back only what an instrument has already shown: an empty unit or a mode number of 0 leaves
// the texts the language pass just set.
void TDeviceOverview::UpdateLanguage() {
    if (!shownUnit_.empty())
        lbUnit->setText(QString::fromStdString(shownUnit_));
    if (shownModeText_ != 0) {
        LabelPressCont->setText(QString::fromStdString(COverviewPanel::ModeText(shownModeText_)));
        LabelControllModeWarning->setText(QString::fromStdString(COverviewPanel::ModeWarningText()));
    }
}

// The label is registered under its own name, so a second field with the same name replaces the
// first in fields_.
QLabel* TDeviceOverview::field(QWidget* sheet, const char* name) {
    auto* label = new QLabel(sheet);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(120);
    fields_[name] = label;
    return label;
}

// A field name that is not registered is ignored without error.
void TDeviceOverview::setOverviewText(const std::string& field, const std::string& text) {
    const auto it = fields_.find(field);
    if (it != fields_.end())
        it->second->setText(QString::fromStdString(text));
}

// Returns null when the window has no parameter frame.
CAlarmLedState* TDeviceOverview::alarmPage() {
    return parameterFrame_ ? parameterFrame_->AlarmLedState() : nullptr;
}

// Reads the tag property rather than isVisible, so the answer does not depend on whether the page
// holding the image is on screen.
bool TDeviceOverview::alarmImageShown() const {
    return parameterFrame_ && parameterFrame_->ImageAlarmOn->property("tag").toInt() == 1;
}

void TDeviceOverview::showAlarmImage(bool shown) {
    if (!parameterFrame_)
        return;
    // The tag and the visibility are set together so that alarmImageShown matches what is shown.
    parameterFrame_->ImageAlarmOn->setProperty("tag", shown ? 1 : 0);
    parameterFrame_->ImageAlarmOn->setVisible(shown);
}

// The icon is set only for index 0 and only when the frame's picture is not null; any other index,
// for example 1, clears the icon.
void TDeviceOverview::setParameterTabImage(int index) {
    const QPixmap picture = parameterFrame_ ? parameterFrame_->ImageAlarmOn->pixmap() : QPixmap();
    pages_->setTabIcon(kParameterSheet, index == 0 && !picture.isNull() ? QIcon(picture) : QIcon());
}

void TDeviceOverview::showPage(int page) {
    pages_->setCurrentIndex(page);
}

std::string TDeviceOverview::text() const {
    return EditSollwert->text().toStdString();
}

void TDeviceOverview::setText(const std::string& text) {
    EditSollwert->setText(QString::fromStdString(text));
}

// Replaces the text only while a write is unconfirmed, so each poll does not overwrite a set-point
// the user is still typing.
void TDeviceOverview::setpointPolled(const std::string& setpoint) {
    if (!setpointUnconfirmed_)
        return;
    setText(setpoint);
    markUnconfirmed(false);
}

// An unconfirmed value shows in italics, and its tooltip carries the unconfirmed-mark text.
void TDeviceOverview::markUnconfirmed(bool unconfirmed) {
    setpointUnconfirmed_ = unconfirmed;
    QFont font = EditSollwert->font();
    font.setItalic(unconfirmed);
    EditSollwert->setFont(font);
    EditSollwert->setToolTip(
        unconfirmed ? QString::fromStdString(GetText(CSetpointWrite::kTextUnconfirmedMark)) : QString());
}

void TDeviceOverview::focusAndSelectAll() {
    EditSollwert->setFocus();
    EditSollwert->selectAll();
}

// Calls UpdateEnabled at once, so the controls follow the claims without waiting for the timer.
void TDeviceOverview::SetSetpointEntry(CSetpointEntry* setpoints) {
    setpoints_ = setpoints;
    UpdateEnabled();
}

// Set-point entry needs both the control mode and the entry's consent; the zero buttons follow the
// entry alone, not the control mode. Without an entry nothing is changed.
void TDeviceOverview::UpdateEnabled() {
    if (!setpoints_)
        return;
    const bool entry = modeAllowsEntry_ && setpoints_->SetpointEntryEnabled();
    LabelSollwert->setEnabled(entry);
    EditSollwert->setEnabled(entry);
    spinUp_->setEnabled(entry);
    spinDown_->setEnabled(entry);
    ButtonSollOk->setEnabled(entry);
    const bool zero = setpoints_->ZeroButtonsEnabled();
    ButtonAlleSoll_Zero->setEnabled(zero);
    ButtonTotal_Zero->setEnabled(zero);
}

// Passes every event on to QObject::eventFilter and returns its result, so the field still handles
// its own keys after they are forwarded.
bool TDeviceOverview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSollwert) {
        // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+Z are the field's own shortcuts, no input, in whichever order
        // their keys come up; a pasted text is judged when it is applied. A key counts only when its
        // press came to the field: Return applies on its press, and a release whose press went to
        // a message box does nothing here.
        const TKeyPressPairing::Kind kind = keys_.classify(*event);
        // The cast to QKeyEvent relies on classify returning Press or Release only for key events.
        // Without an entry, a key event falls through the remaining branches and does nothing.
        if (kind == TKeyPressPairing::Kind::Press && setpoints_)
            setpoints_->EditSollwertKeyDown(keyCode(static_cast<QKeyEvent&>(*event)));
        else if (kind == TKeyPressPairing::Kind::Release && setpoints_)
            setpoints_->EditSollwertKeyUp(keyCode(static_cast<QKeyEvent&>(*event)));
        else if (event->type() == QEvent::Enter && EditSollwert->isEnabled()) {
            // The mouse over the field gives it the focus.
            EditSollwert->setFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Builds and runs the run set-up frame. The constructor places the boxes at fixed positions, fills
 * the texts and unit lists through UpdateLanguage, and wires the buttons, check boxes, unit lists
 * and context-menu actions to the handlers. UpdateView copies what CRunSetupLogic::Fill reads from
 * the project into the controls. ApplyFields reads the controls back into CRunSetupLogic::Fields
 * for CRunSetupLogic::Apply, which may refuse them. Date-times travel as TDateTime day counts,
 * which SetPickers, DateOf and TimeOf split between a date picker and a time picker; edits in
 * between only mark the project modified.
 */
#include "logger/ui/TViewXSetup.h"

#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "logger/CRunSetupLogic.h"
#include "logger/ui/FieldBalloon.h"
#include "foundation/ui/LanguageDates.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <cmath>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Whole TDateTime days count from this date, so the value 0 is its midnight and 1.5 is noon of the
// following day.
const QDate kEpoch(1899, 12, 30);

} // namespace

TViewXSetup::TViewXSetup(QWidget* owner) : TView(owner) {
    setObjectName("ViewXSetup");
    resize(577, 280);
    // The frame covers the container it sits over.
    setAutoFillBackground(true);
    gbxDataLogXSettings = new QGroupBox(this);
    gbxDataLogXSettings->setObjectName("gbxDataLogXSettings");
    gbxDataLogXSettings->setGeometry(0, 0, 577, 240);

    rgpLogTimeType = new QGroupBox(gbxDataLogXSettings);
    rgpLogTimeType->setObjectName("rgpLogTimeType");
    rgpLogTimeType->setGeometry(8, 20, 130, 70);
    rbEndless = new QRadioButton(rgpLogTimeType);
    rbEndless->setObjectName("rbEndless");
    rbEndless->setGeometry(8, 20, 115, 20);
    rbTimed = new QRadioButton(rgpLogTimeType);
    rbTimed->setObjectName("rbTimed");
    rbTimed->setGeometry(8, 42, 115, 20);

    gbxLogTimed = new QGroupBox(gbxDataLogXSettings);
    gbxLogTimed->setObjectName("gbxLogTimed");
    // Time type and time window on the first row, the chart's axis and the sample rate on the second:
    // each box as wide as its longest caption needs.
    gbxLogTimed->setGeometry(145, 20, 425, 70);
    chkStartDateTime = new QCheckBox(gbxLogTimed);
    chkStartDateTime->setObjectName("chkStartDateTime");
    chkStartDateTime->setGeometry(6, 18, 180, 20);
    dtpStartDate = new QDateEdit(gbxLogTimed);
    dtpStartDate->setObjectName("dtpStartDate");
    dtpStartDate->setGeometry(190, 18, 110, 20);
    dtpStartDate->setCalendarPopup(true);
    dtpStartTime = new QTimeEdit(gbxLogTimed);
    dtpStartTime->setObjectName("dtpStartTime");
    dtpStartTime->setGeometry(306, 18, 90, 20);
    dtpStartTime->setDisplayFormat("HH:mm:ss");
    chkEndDateTime = new QCheckBox(gbxLogTimed);
    chkEndDateTime->setObjectName("chkEndDateTime");
    chkEndDateTime->setGeometry(6, 44, 180, 20);
    dtpEndDate = new QDateEdit(gbxLogTimed);
    dtpEndDate->setObjectName("dtpEndDate");
    dtpEndDate->setGeometry(190, 44, 110, 20);
    dtpEndDate->setCalendarPopup(true);
    dtpEndTime = new QTimeEdit(gbxLogTimed);
    dtpEndTime->setObjectName("dtpEndTime");
    dtpEndTime->setGeometry(306, 44, 90, 20);
    dtpEndTime->setDisplayFormat("HH:mm:ss");

    Jetzt1 = new QMenu(this);
    // The menus start with an empty entry each; UpdateLanguage gives them their text.
    JetztStart = Jetzt1->addAction(QString());
    JetztStart->setObjectName("JetztStart");
    Jetzt2 = new QMenu(this);
    JetztStop = Jetzt2->addAction(QString());
    JetztStop->setObjectName("JetztStop");
    // A right click on either time picker opens its "now" menu at the clicked point, mapped to
    // screen coordinates because popup takes global ones.
    for (auto [picker, menu] : {std::pair<QTimeEdit*, QMenu*>{dtpStartTime, Jetzt1}, {dtpEndTime, Jetzt2}}) {
        picker->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(picker, &QWidget::customContextMenuRequested, this,
                [picker, menu](const QPoint& at) { menu->popup(picker->mapToGlobal(at)); });
    }

    gbxSampleRate = new QGroupBox(gbxDataLogXSettings);
    gbxSampleRate->setObjectName("gbxSampleRate");
    gbxSampleRate->setGeometry(368, 96, 202, 80);
    txtSampleRate = new QLineEdit(gbxSampleRate);
    txtSampleRate->setObjectName("txtSampleRate");
    txtSampleRate->setGeometry(6, 40, 60, 22);
    cboSampleRateUnit = new QComboBox(gbxSampleRate);
    cboSampleRateUnit->setObjectName("cboSampleRateUnit");
    cboSampleRateUnit->setGeometry(70, 40, 80, 22);

    gbxVisual = new QGroupBox(gbxDataLogXSettings);
    gbxVisual->setObjectName("gbxVisual");
    gbxVisual->setGeometry(8, 96, 354, 80);
    gbxGraphXSettings = new QGroupBox(gbxVisual);
    gbxGraphXSettings->setObjectName("gbxGraphXSettings");
    gbxGraphXSettings->setGeometry(6, 18, 340, 56);
    lblMaxX = new QLabel(gbxGraphXSettings);
    lblMaxX->setObjectName("lblMaxX");
    lblMaxX->setGeometry(6, 22, 180, 22);
    txtMaxX = new QLineEdit(gbxGraphXSettings);
    txtMaxX->setObjectName("txtMaxX");
    txtMaxX->setGeometry(190, 22, 60, 22);
    cboMaxXUnit = new QComboBox(gbxGraphXSettings);
    cboMaxXUnit->setObjectName("cboMaxXUnit");
    cboMaxXUnit->setGeometry(254, 22, 80, 22);

    btnSaveX = new QPushButton(this);
    btnSaveX->setObjectName("btnSaveX");
    btnSaveX->setGeometry(480, 248, 90, 26);

    // UpdateLanguage must come before the unit index is set: it fills the unit lists, and an index
    // set on an empty combo box would not hold.
    UpdateLanguage();
    txtSampleRate->setText("1");
    cboSampleRateUnit->setCurrentIndex(CRunSetupLogic::kMinutes);
    // Endless by default, so EnableTimeControls disables the start and stop check boxes and all
    // four pickers until timed is chosen.
    SetLogTimeType(0);
    EnableTimeControls();

    // The filter judges each key typed into the two number fields and marks the project modified.
    txtSampleRate->installEventFilter(this);
    txtMaxX->installEventFilter(this);
    connect(btnSaveX, &QPushButton::clicked, this, [this] { btnSaveXClick(); });
    connect(rbEndless, &QRadioButton::clicked, this, [this] { rgpLogTimeTypeClick(); });
    connect(rbTimed, &QRadioButton::clicked, this, [this] { rgpLogTimeTypeClick(); });
    connect(chkStartDateTime, &QCheckBox::clicked, this, [this] { chkStartDateTimeClick(); });
    connect(chkEndDateTime, &QCheckBox::clicked, this, [this] { chkEndDateTimeClick(); });
    connect(cboSampleRateUnit, &QComboBox::activated, this, [this] { SetDirty(); });
    connect(cboMaxXUnit, &QComboBox::activated, this, [this] { SetDirty(); });
    connect(JetztStart, &QAction::triggered, this, [this] { JetztStartClick(); });
    connect(JetztStop, &QAction::triggered, this, [this] { JetztStopClick(); });
}

TViewXSetup::~TViewXSetup() = default;

void TViewXSetup::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    UpdateView();
}

// The entries come from one comma-separated text. The selection survives a change of language by
// index: index 2 stays 2 if the new list has at least three entries, otherwise the first entry is
// chosen. Splitting always yields at least one entry, so index 0 exists.
void TViewXSetup::FillList(QComboBox* box, int text) {
    const int selected = box->currentIndex();
    box->clear();
    box->addItems(qs(GetText(text)).split(','));
    box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : 0);
}

void TViewXSetup::UpdateLanguage() {
    gbxDataLogXSettings->setTitle(qs(GetText(390)));
    rgpLogTimeType->setTitle(qs(GetText(792)));
    // Both radio captions share one comma list; a missing second entry gives rbTimed an empty
    // caption rather than failing.
    const QStringList types = qs(GetText(396)).split(',');
    rbEndless->setText(types.value(0));
    rbTimed->setText(types.value(1));
    gbxLogTimed->setTitle(qs(GetText(391)));
    chkStartDateTime->setText(qs(GetText(393)));
    chkEndDateTime->setText(qs(GetText(392)));
    JetztStart->setText(qs(GetText(404)));
    JetztStop->setText(qs(GetText(404)));
    gbxSampleRate->setTitle(qs(GetText(394)));
    FillList(cboSampleRateUnit, 395);
    gbxVisual->setTitle(qs(GetText(397)));
    gbxGraphXSettings->setTitle(qs(GetText(400)));
    lblMaxX->setText(qs(GetText(399)));
    FillList(cboMaxXUnit, 398);
    btnSaveX->setText(qs(GetText(29)));
    // The date pickers follow the language's short date format, so it is set again on each change
    // of language.
    for (QDateEdit* date : {dtpStartDate, dtpEndDate})
        date->setDisplayFormat(LanguageShortDateFormat());
}

int TViewXSetup::LogTimeType() const {
    return rbTimed->isChecked() ? 1 : 0;
}

void TViewXSetup::SetLogTimeType(int type) {
    (type == 0 ? rbEndless : rbTimed)->setChecked(true);
}

// Splits the day count: the whole days go to the date picker, the fraction to the time picker.
// Example: 2.75 gives 2 days, which is 1900-01-01, and 0.75 × 86400000 = 64800000 ms, which is
// 18:00:00. The modulo turns a fraction that rounds up to a full day into midnight. floor also
// keeps the time positive for values below zero: -0.25 gives day -1 at 18:00.
void TViewXSetup::SetPickers(QDateEdit* date, QTimeEdit* time, TDateTime value) {
    const double days = std::floor(value);
    date->setDate(kEpoch.addDays(static_cast<qint64>(days)));
    const int ms = static_cast<int>(std::llround((value - days) * 86400000.0)) % 86400000;
    time->setTime(QTime(0, 0).addMSecs(ms));
}

TDateTime TViewXSetup::DateOf(const QDateEdit* date) {
    return static_cast<TDateTime>(kEpoch.daysTo(date->date()));
}

// The time as a fraction of a day, the inverse of SetPickers' second half; ApplyFields passes date
// and time separately.
TDateTime TViewXSetup::TimeOf(const QTimeEdit* time) {
    return QTime(0, 0).msecsTo(time->time()) / 86400000.0;
}

void TViewXSetup::UpdateView() {
    TDocument* project = GetDocument();
    if (!project)
        return;
    const CRunSetupLogic::Filled filled = CRunSetupLogic::Fill(*project);
    txtSampleRate->setText(qs(filled.sampleRate.text));
    // A negative unit from Fill leaves the box's current unit selected.
    if (filled.sampleRate.unit >= 0)
        cboSampleRateUnit->setCurrentIndex(filled.sampleRate.unit);
    txtMaxX->setText(qs(filled.maxX.text));
    if (filled.maxX.unit >= 0)
        cboMaxXUnit->setCurrentIndex(filled.maxX.unit);
    SetLogTimeType(filled.timed ? 1 : 0);
    // Fill's start and stop only tick their check boxes and load the pickers; when one is absent,
    // its check box and pickers keep what they showed.
    if (filled.start) {
        chkStartDateTime->setChecked(true);
        SetPickers(dtpStartDate, dtpStartTime, *filled.start);
    }
    if (filled.stop) {
        chkEndDateTime->setChecked(true);
        SetPickers(dtpEndDate, dtpEndTime, *filled.stop);
    }
    EnableTimeControls();
}

// The check boxes need timed mode; each pair of pickers needs timed mode and its own check box.
void TViewXSetup::EnableTimeControls() {
    const bool timed = LogTimeType() != 0;
    chkStartDateTime->setEnabled(timed);
    chkEndDateTime->setEnabled(timed);
    dtpStartDate->setEnabled(timed && chkStartDateTime->isChecked());
    dtpStartTime->setEnabled(timed && chkStartDateTime->isChecked());
    dtpEndDate->setEnabled(timed && chkEndDateTime->isChecked());
    dtpEndTime->setEnabled(timed && chkEndDateTime->isChecked());
}

void TViewXSetup::ShowFieldError(QWidget* field, int text) {
    ShowFieldBalloon(field, text);
}

bool TViewXSetup::ApplyFields() {
    TDocument* project = GetDocument();
    if (!project)
        return false;
    CRunSetupLogic::Fields fields;
    fields.timed = LogTimeType() != 0;
    fields.startChecked = chkStartDateTime->isChecked();
    fields.stopChecked = chkEndDateTime->isChecked();
    fields.startDate = DateOf(dtpStartDate);
    fields.startTime = TimeOf(dtpStartTime);
    fields.stopDate = DateOf(dtpEndDate);
    fields.stopTime = TimeOf(dtpEndTime);
    fields.sampleRate = txtSampleRate->text().toStdString();
    fields.sampleRateUnit = cboSampleRateUnit->currentIndex();
    fields.maxX = txtMaxX->text().toStdString();
    fields.maxXUnit = cboMaxXUnit->currentIndex();
    // Apply judges all fields together. A refusal about the chart span points the balloon at
    // txtMaxX, and any other refusal at txtSampleRate.
    const CRunSetupLogic::Refusal refusal = CRunSetupLogic::Apply(*project, fields);
    if (refusal != CRunSetupLogic::Refusal::None) {
        ShowFieldError(refusal == CRunSetupLogic::Refusal::MaxX ? txtMaxX : txtSampleRate,
                       CRunSetupLogic::RefusalText(refusal));
        return false;
    }
    // Only after a successful Apply are the other views told to refresh from the project.
    project->UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
    return true;
}

void TViewXSetup::btnSaveXClick() {
    // The frame hides only on success, so a refused field stays visible with its balloon.
    if (ApplyFields())
        HideView();
}

void TViewXSetup::rgpLogTimeTypeClick() {
    EnableTimeControls();
}

void TViewXSetup::chkStartDateTimeClick() {
    // Ticking loads the current moment into the pickers; unticking keeps their values, which stay
    // disabled.
    if (chkStartDateTime->isChecked())
        SetPickers(dtpStartDate, dtpStartTime, Now());
    EnableTimeControls();
    SetDirty();
}

void TViewXSetup::chkEndDateTimeClick() {
    if (chkEndDateTime->isChecked())
        SetPickers(dtpEndDate, dtpEndTime, Now());
    EnableTimeControls();
    SetDirty();
}

void TViewXSetup::SetDirty() {
    if (TDocument* project = GetDocument())
        project->SetModified(true);
}

// Only the time parts are compared, not the dates. Example: with the stop at 08:00 and now 09:30,
// the start becomes 09:30 ≥ 08:00, so the stop is also moved to now. That second now is not
// earlier than the start, so JetztStopClick does not call back here.
void TViewXSetup::JetztStartClick() {
    SetPickers(dtpStartDate, dtpStartTime, Now());
    if (dtpStartTime->time() >= dtpEndTime->time())
        JetztStopClick();
}

void TViewXSetup::JetztStopClick() {
    SetPickers(dtpEndDate, dtpEndTime, Now());
    if (dtpEndTime->time() < dtpStartTime->time())
        JetztStartClick();
}

bool TViewXSetup::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == txtSampleRate || field == txtMaxX) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Every key press in the field marks the project modified, including keys that are then
        // swallowed.
        SetDirty();
        // Editing and navigation keys and Ctrl combinations, such as paste, reach the field
        // unjudged.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left ||
            key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Home ||
            key->key() == Qt::Key_End || (key->modifiers() & Qt::ControlModifier))
            return false;
        const QString text = key->text();
        // Keys that produce no single character, such as a lone Shift with empty text, pass
        // through.
        if (text.size() != 1)
            return false;
        const std::optional<char> taken = CRunSetupLogic::FilterKey(
            field->text().toStdString(), field->cursorPosition(), text.at(0).toLatin1(), field == txtMaxX);
        // FilterKey rejects the character: the key is swallowed and the field stays unchanged.
        if (!taken)
            return true;
        // FilterKey returns another character: that one is inserted at the cursor instead, and the
        // typed key is swallowed.
        if (*taken != text.at(0).toLatin1()) {
            field->insert(QString(QChar(*taken)));
            return true;
        }
        return false;
    }
    return TView::eventFilter(watched, event);
}

/*
 * Builds the alarm page over CParamViewAlarmLogic and keeps it in step with the logic. The LED
 * rows come from tables of LedPlace entries: each row adds an image and a label, stored in arrays
 * indexed by EAlarmLed. The logic's CAlarmLedState reaches back through two hooks that the
 * constructor sets last and the destructor clears: repaintLed paints one LED, and countersChanged
 * resyncs the page. The checkboxes and the two number fields write into logic members.
 * SyncFromModel pushes visibility, check states, texts, colours and the counters back. The help
 * images and the counter buttons hand their clicks to the logic.
 */
#include "params/ui/TParamViewAlarm.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Unpacks red from the low byte, green from the next and blue from the third: 0x0000FF gives (255,
// 0, 0), 0xFFFFFF gives white.
QColor formColour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Side of an LED picture in pixels; the circle spans 1 to 13 so that its pen fits inside.
constexpr int kLed = 14;

// The LED pictures: 1 an alarm (red), 2 clear (dark green).
QPixmap ledPicture(int state) {
    QPixmap picture(kLed, kLed);
    // A transparent ground, so only the circle shows over the group box.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    // Any state other than 1 draws the dark green of a clear LED.
    painter.setBrush(state == 1 ? QColor(230, 30, 30) : QColor(20, 110, 20));
    painter.drawEllipse(1, 1, kLed - 2, kLed - 2);
    return picture;
}

// The help images: a blue circle with a question mark.
QPixmap helpPicture() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 90, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 16, 16);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "?");
    return picture;
}

// One LED row: the enum picks the array slot, name is the label's object name, and text is the
// label's GetText number.
struct LedPlace {
    EAlarmLed led;
    const char* name;
    int text;
};

} // namespace

TParamViewAlarm::TParamViewAlarm(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamViewAlarmLogic>(view); }) {
    setObjectName("ParamViewAlarm");
    // The page uses the whole width: no strip, no expert box.
    Shape2->hide();
    CheckExpert->hide();
    // The page area takes all but the bottom 60 px, where GroupBox3 (52 high) holds the delay and
    // the buttons.
    PageArea->setGeometry(0, 0, kWidth, kHeight - 60);
    GroupBox3->setGeometry(6, kHeight - 58, kWidth - 12, 52);
    // Apply sits 120 px in from the box's right edge; the undo button goes 200 px to its left and
    // is 190 wide, leaving a 10 px gap.
    BtnApply->move(GroupBox3->width() - 120, BtnApply->y());
    BtnUndo->setGeometry(BtnApply->x() - 200, BtnUndo->y(), 190, BtnUndo->height());

    // A null parent places the box on the page area; the counter boxes pass their outer group box
    // instead.
    auto group = [this](const char* name, int x, int y, int w, int h, QWidget* parent) {
        auto* box = new QGroupBox(parent ? parent : PageArea);
        box->setObjectName(name);
        box->setGeometry(x, y, w, h);
        return box;
    };
    // Derives the image name from the label name by dropping its first five characters, e.g.
    // "LabelPWM" becomes "JvLEDPWM". The arrays must be filled before paintLed, which looks the
    // image up there; each LED starts clear (2).
    auto ledRow = [this](QWidget* parent, const LedPlace& place, int y) {
        const int index = static_cast<int>(place.led);
        auto* image = new QLabel(parent);
        image->setObjectName(QString("JvLED") + QString(place.name).mid(5));
        image->setGeometry(10, y + 3, kLed, kLed);
        auto* label = new QLabel(parent);
        label->setObjectName(place.name);
        label->setGeometry(30, y, parent->width() - 36, 20);
        LedImages[static_cast<std::size_t>(index)] = image;
        LedLabels[static_cast<std::size_t>(index)] = label;
        LedTexts[static_cast<std::size_t>(index)] = place.text;
        paintLed(place.led, 2);
    };

    GroupBoxSensorAlarm = group("GroupBoxSensorAlarm", 6, 2, 220, 108, nullptr);
    // Rows step 21 px from 18, so the four sensor rows sit at 18, 39, 60 and 81 inside the 108 px
    // box.
    int y = 18;
    for (const LedPlace& place :
         {LedPlace{EAlarmLed::JvLEDCommunicationError, "LabelCommunicationError", 679},
          LedPlace{EAlarmLed::JvLEDRAMWriteError, "LabelRAMWriteError", 680},
          LedPlace{EAlarmLed::JvLEDEEPROMAccessError, "LabelEEPROMAccessError", 681},
          LedPlace{EAlarmLed::JvLEDTotalisatorLost, "LabelTotalisatorLost", 682}}) {
        ledRow(GroupBoxSensorAlarm, place, y);
        y += 21;
    }

    GroupBoxControllerAlarms = group("GroupBoxControllerAlarms", 232, 2, 220, 172, nullptr);
    y = 18;
    // The seven controller rows reach y 144 inside the 172 px box.
    for (const LedPlace& place :
         {LedPlace{EAlarmLed::JvLEDPowerUpAlarm, "LabelPowerUpAlarm", 691},
          LedPlace{EAlarmLed::JvLEDNoParameters, "LabelNoParameters", 685},
          LedPlace{EAlarmLed::JvLEDPWM, "LabelPWM", 686}, LedPlace{EAlarmLed::JvLEDSW, "LabelSW", 687},
          LedPlace{EAlarmLed::JvLEDNoFlowChange, "LabelNoFlowChange", 688},
          LedPlace{EAlarmLed::JvLEDAnalogCoilAlarm, "LabelAnalogCoilAlarm", 689},
          LedPlace{EAlarmLed::JvLEDCurrentAlarm, "LabelCurrentAlarm", 690}}) {
        ledRow(GroupBoxControllerAlarms, place, y);
        y += 21;
    }
    ImageDiagramm = new QLabel(GroupBoxControllerAlarms);
    ImageDiagramm->setObjectName("ImageDiagramm");
    // The help picture sits 24 px in from the box's right edge; eventFilter reacts to its mouse
    // release.
    ImageDiagramm->setGeometry(GroupBoxControllerAlarms->width() - 24, 4, 16, 16);
    ImageDiagramm->setPixmap(helpPicture());
    ImageDiagramm->installEventFilter(this);

    GroupBoxMeterAlarm = group("GroupBoxMeterAlarm", 458, 2, 230, 84, nullptr);
    ledRow(GroupBoxMeterAlarm, {EAlarmLed::JvLEDNegativeFlow, "LabelNegativeFlow", 683}, 16);
    GroupBox1 = group("GroupBox1", 6, 38, 218, 42, GroupBoxMeterAlarm);
    EditNegFlowCounter = new QLineEdit(GroupBox1);
    EditNegFlowCounter->setObjectName("EditNegFlowCounter");
    // The counters only display values; SyncFromModel fills them from the LED state.
    EditNegFlowCounter->setReadOnly(true);
    EditNegFlowCounter->setGeometry(8, 14, 90, 22);
    Button1 = new QPushButton(GroupBox1);
    Button1->setObjectName("Button1");
    Button1->setGeometry(108, 12, 100, 26);
    // The click runs the logic's handler under RunHandler with the page's class name.
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler(ClassNameOf(*this), [this] { logic().JvgExtSpeedButton1Click(); }); });

    GroupBoxReverseFlow = group("GroupBoxReverseFlow", 458, 88, 230, 106, nullptr);
    ledRow(GroupBoxReverseFlow, {EAlarmLed::JvLEDThresholdExceedsFlow, "LabelThresholdExceedsFlow", 684}, 16);
    GroupBox2 = group("GroupBox2", 6, 38, 218, 42, GroupBoxReverseFlow);
    EditNegThresholdCounter = new QLineEdit(GroupBox2);
    EditNegThresholdCounter->setObjectName("EditNegThresholdCounter");
    EditNegThresholdCounter->setReadOnly(true);
    EditNegThresholdCounter->setGeometry(8, 14, 90, 22);
    Button2 = new QPushButton(GroupBox2);
    Button2->setObjectName("Button2");
    Button2->setGeometry(108, 12, 100, 26);
    connect(Button2, &QPushButton::clicked, this,
            [this] { RunHandler(ClassNameOf(*this), [this] { logic().JvgExtSpeedButton2Click(); }); });
    ReverseFlowEdit = new QLineEdit(GroupBoxReverseFlow);
    ReverseFlowEdit->setObjectName(CParamViewAlarmLogic::kReverseFlowName);
    ReverseFlowEdit->setGeometry(14, 82, 60, 20);
    // This range caption is fixed text, not one of the translated texts.
    auto* percent = new QLabel("[0..20%]", GroupBoxReverseFlow);
    percent->setGeometry(80, 82, 80, 20);

    GroupBoxDetektorVerhalten = group("GroupBoxDetektorVerhalten", 6, 112, 220, 100, nullptr);
    CheckboxDectorSet = new QCheckBox(GroupBoxDetektorVerhalten);
    CheckboxDectorSet->setObjectName("CheckboxDectorSet");
    CheckboxDectorSet->setGeometry(10, 16, 200, 20);
    // The box writes straight into the logic and marks the page dirty; SyncFromModel blocks this
    // signal when it sets the box.
    connect(CheckboxDectorSet, &QCheckBox::toggled, this, [this](bool ticked) {
        logic().DetectorChecked = ticked;
        SetDirty();
    });
    LabelDetektorVerhalten = new QLabel(GroupBoxDetektorVerhalten);
    LabelDetektorVerhalten->setObjectName("LabelDetektorVerhalten");
    // The behaviour's explanation takes as many lines as its translation needs (up to three).
    LabelDetektorVerhalten->setGeometry(10, 38, 205, 58);
    LabelDetektorVerhalten->setWordWrap(true);
    LabelDetektorVerhalten->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GroupBoxAlarmLEDOff = group("GroupBoxAlarmLEDOff", 232, 176, 220, 38, nullptr);
    CheckBoxAlarmLed = new QCheckBox(GroupBoxAlarmLEDOff);
    CheckBoxAlarmLed->setObjectName("CheckBoxAlarmLed");
    CheckBoxAlarmLed->setGeometry(10, 14, 170, 20);
    connect(CheckBoxAlarmLed, &QCheckBox::toggled, this, [this](bool ticked) {
        logic().AlarmLedChecked = ticked;
        SetDirty();
    });
    ImageHelpAlarmLED = new QLabel(GroupBoxAlarmLEDOff);
    ImageHelpAlarmLED->setObjectName("ImageHelpAlarmLED");
    ImageHelpAlarmLED->setGeometry(GroupBoxAlarmLEDOff->width() - 24, 16, 16, 16);
    ImageHelpAlarmLED->setPixmap(helpPicture());
    ImageHelpAlarmLED->installEventFilter(this);
    // Hidden from the start; SyncFromModel shows it when AlarmLedGroupVisible is set.
    GroupBoxAlarmLEDOff->hide();

    LabelVerzug = new QLabel(GroupBox3);
    LabelVerzug->setObjectName("LabelVerzug");
    LabelVerzug->setGeometry(10, 20, 170, 20);
    Verzug = new QLineEdit(GroupBox3);
    Verzug->setObjectName(CParamViewAlarmLogic::kVerzugName);
    Verzug->setGeometry(184, 18, 70, 24);
    auto* seconds = new QLabel("[s]", GroupBox3);
    seconds->setGeometry(260, 20, 30, 20);

    // Both number fields take digits only, fill their background and report key releases to
    // eventFilter.
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    for (QLineEdit* edit : {Verzug, ReverseFlowEdit}) {
        edit->setValidator(digits);
        edit->setAutoFillBackground(true);
        edit->installEventFilter(this);
    }
    // The text only goes into the logic here; the dirty mark comes from the key release in
    // eventFilter, which passes the key's code.
    connect(Verzug, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic().Verzug = text.toStdString(); });
    connect(ReverseFlowEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic().ReverseFlowEdit = text.toStdString(); });

    // Set after every LED row exists, so a repaint always finds its image.
    CAlarmLedState& leds = logic().Leds();
    // Each change repaints one LED.
    leds.repaintLed = [this](EAlarmLed led, int state) { paintLed(led, state); };
    // A counter change resyncs the whole page.
    leds.countersChanged = [this] { SyncFromModel(); };

    UpdateLanguage();
    SyncFromModel();
}

TParamViewAlarm::~TParamViewAlarm() {
    // Polling may still hold the LED state for a moment; it must not paint a page that is gone.
    logic().Leds().repaintLed = nullptr;
    logic().Leds().countersChanged = nullptr;
}

void TParamViewAlarm::paintLed(EAlarmLed led, int state) {
    // A slot with no row has no image and is skipped; any state but 1 shows the clear picture, and
    // the tag keeps 1 or 2 for LedPicture.
    QLabel* image = LedImages[static_cast<std::size_t>(led)];
    if (!image)
        return;
    image->setPixmap(ledPicture(state == 1 ? 1 : 2));
    image->setProperty("tag", state == 1 ? 1 : 2);
}

int TParamViewAlarm::LedPicture(EAlarmLed led) const {
    const QLabel* image = LedImages[static_cast<std::size_t>(led)];
    // An LED that has no image on this page reads as 0.
    return image ? image->property("tag").toInt() : 0;
}

void TParamViewAlarm::ShowPage() {
    logic().ShowPage();
}

void TParamViewAlarm::BtnUndoClick() {
    // Runs the logic's alarm handler instead of the base's undo.
    logic().BtnUndoClickAlarm();
}

void TParamViewAlarm::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    BtnUndo->setText(qs(GetText(699)));
    // Slots without a row have no label and are skipped.
    for (std::size_t i = 0; i < LedLabels.size(); ++i)
        if (LedLabels[i])
            LedLabels[i]->setText(qs(GetText(LedTexts[i])));
    GroupBoxSensorAlarm->setTitle(qs(GetText(693)));
    GroupBoxReverseFlow->setTitle(qs(GetText(694)));
    GroupBoxControllerAlarms->setTitle(qs(GetText(695)));
    GroupBoxMeterAlarm->setTitle(qs(GetText(696)));
    GroupBox3->setTitle(qs(GetText(697)));
    // Both counter boxes share one caption and both buttons share one text.
    GroupBox1->setTitle(qs(GetText(698)));
    GroupBox2->setTitle(qs(GetText(698)));
    Button1->setText(qs(GetText(700)));
    Button2->setText(qs(GetText(700)));
    ReverseFlowEdit->setToolTip(qs(GetText(702)));
    LabelVerzug->setText(qs(GetText(692)));
    Verzug->setToolTip(qs(GetText(703)));
    CheckboxDectorSet->setText(qs(GetText(970)));
    GroupBoxDetektorVerhalten->setTitle(qs(GetText(971)));
    // All three parts get the same tooltip, so hovering anywhere on the detector group shows it.
    for (QWidget* hinted :
         {static_cast<QWidget*>(GroupBoxDetektorVerhalten), static_cast<QWidget*>(CheckboxDectorSet),
          static_cast<QWidget*>(LabelDetektorVerhalten)})
        hinted->setToolTip(qs(GetText(972)));
    LabelDetektorVerhalten->setText(qs(GetText(973)));
    GroupBoxAlarmLEDOff->setTitle(qs(GetText(1152)));
    CheckBoxAlarmLed->setText(qs(GetText(1153)));
}

void TParamViewAlarm::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamViewAlarmLogic& model = logic();
    // Hidden on every sync, after the base's sync has run.
    LabelHeaderLine->hide();
    LabelDescription->hide();
    GroupBoxSensorAlarm->setVisible(model.SensorGroupVisible);
    GroupBoxControllerAlarms->setVisible(model.ControllerGroupVisible);
    GroupBox3->setVisible(model.GroupBox3Visible);
    GroupBoxDetektorVerhalten->setVisible(model.DetectorGroupVisible);
    GroupBoxMeterAlarm->setVisible(model.MeterGroupVisible);
    GroupBoxReverseFlow->setVisible(model.ReverseFlowGroupVisible);
    GroupBoxAlarmLEDOff->setVisible(model.AlarmLedGroupVisible);
    {
        // Blocked so that setting the boxes does not mark the page dirty.
        const QSignalBlocker quietDetector(CheckboxDectorSet);
        const QSignalBlocker quietLed(CheckBoxAlarmLed);
        CheckboxDectorSet->setChecked(model.DetectorChecked);
        CheckBoxAlarmLed->setChecked(model.AlarmLedChecked);
    }
    // Sets the text only when it differs, because setText moves the cursor to the end, and counter
    // updates resync the page while the user may be typing. The colour is set every time.
    auto show = [](QLineEdit* edit, const std::string& text, int colour) {
        if (edit->text().toStdString() != text)
            edit->setText(qs(text));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, formColour(colour));
        edit->setPalette(palette);
    };
    show(Verzug, model.Verzug, model.VerzugColour);
    show(ReverseFlowEdit, model.ReverseFlowEdit, model.ReverseFlowColour);
    // The counters are set every time; they are read-only, so no typing can be lost.
    EditNegFlowCounter->setText(qs(model.Leds().EditNegFlowCounter));
    EditNegThresholdCounter->setText(qs(model.Leds().EditNegThresholdCounter));
}

bool TParamViewAlarm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Verzug || watched == ReverseFlowEdit) && TypedKeyReleased(watched, event))
        SetDirtyFlag(KeyCode(static_cast<QKeyEvent&>(*event)));
    // The help pictures react to the mouse release, not the press.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ImageDiagramm)
            logic().ImageDiagrammClick();
        else if (watched == ImageHelpAlarmLED)
            logic().ImageHelpAlarmLEDClick();
    }
    // Every event still goes on to the base.
    return TParamBaseOption::eventFilter(watched, event);
}

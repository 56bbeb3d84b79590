/*
 * Builds the zero-point shift dialog by hand from fixed geometry, wires each widget to
 * CAnalogZeroShiftLogic and copies the logic's state back into the widgets in SyncFromModel. Typed
 * text goes straight into logic_.EditAnalogNullpunktVerschiebung. Slider moves, Save, Enter and
 * the timer call into the logic and then resync. The logic reaches the form through Changed and
 * Repaint, which the destructor clears before logic_ itself is destroyed. A repeating timer drives
 * the instrument tick and stops itself once the logic clears TimerOn.
 */
#include "pressure/ui/TFormAnalogNullpunktVerschiebung.h"

#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"
#include "pressure/ui/LabelColumn.h"
#include "shell/InstrumentTimerTick.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace {

constexpr const char* kClass = "TFormAnalogNullpunktVerschiebung";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TFormAnalogNullpunktVerschiebung::TFormAnalogNullpunktVerschiebung(QWidget* owner,
                                                                   std::shared_ptr<CDeviceNew> device)
    : QDialog(owner, Qt::Tool), logic_(std::move(device)) {
    setObjectName("FormAnalogNullpunktVerschiebung");
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);

    // Each row puts a 150-wide label at x 10 and a 90-wide edit at x 165, so the edit's right edge
    // is at 255; FitLabelColumn later widens the labels if a translated text needs more.
    auto row = [this](QLabel*& label, QLineEdit*& edit, int top, const char* labelName,
                      const char* editName) {
        label = new QLabel(this);
        label->setObjectName(labelName);
        label->setGeometry(10, top, 150, 22);
        edit = new QLineEdit(this);
        edit->setObjectName(editName);
        edit->setGeometry(165, top, 90, 22);
    };
    row(LabelAnalogEingang, EditAnalogEingang, 10, "LabelAnalogEingang", "EditAnalogEingang");
    // The raw input is only shown; SyncFromModel fills it from logic_.EditAnalogEingang.
    EditAnalogEingang->setEnabled(false);
    row(LabelNullpunktverschiebung, EditAnalogNullpunktVerschiebung, 38, "LabelNullpunktverschiebung",
        CAnalogZeroShiftLogic::kEditName);
    EditAnalogNullpunktVerschiebung->setAutoFillBackground(true);
    // The filter lets eventFilter see this edit's key events, so that Enter in it saves.
    EditAnalogNullpunktVerschiebung->installEventFilter(this);
    // textEdited fires only for the user's typing, not for setText, so SyncFromModel writing the
    // field never echoes back into the logic.
    connect(EditAnalogNullpunktVerschiebung, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_.EditAnalogNullpunktVerschiebung = text.toStdString(); });
    row(lblPControlPLabel, EditPressure, 66, "lblPControlPLabel", "EditPressure");
    EditPressure->setReadOnly(true);
    EditPressure->setEnabled(false);
    lblPressureUnit = new QLabel(this);
    lblPressureUnit->setObjectName("lblPressureUnit");
    lblPressureUnit->setGeometry(260, 66, 50, 22);

    JvxSliderNullPunkt = new QSlider(Qt::Horizontal, this);
    JvxSliderNullPunkt->setObjectName("JvxSliderNullPunkt");
    JvxSliderNullPunkt->setGeometry(10, 96, kWidth - 20, 36);
    JvxSliderNullPunkt->setTickPosition(QSlider::TicksBothSides);
    // With both steps at 1, every arrow or page key moves one position, and each move raises
    // valueChanged and runs the logic once.
    JvxSliderNullPunkt->setPageStep(1);
    JvxSliderNullPunkt->setSingleStep(1);
    // Every position change, by mouse or key, goes to the logic first; the resync afterwards shows
    // what the logic made of it, such as a clamped value or new edit text.
    connect(JvxSliderNullPunkt, &QSlider::valueChanged, this, [this](int position) {
        RunHandler(kClass, [this, position] { logic_.JvxSliderNullPunktChanged(position); });
        SyncFromModel();
    });
    LabelMin = new QLabel(this);
    LabelMin->setObjectName("LabelMin");
    LabelMin->setGeometry(10, 134, 80, 18);
    LabelMax = new QLabel(this);
    LabelMax->setObjectName("LabelMax");
    LabelMax->setGeometry(kWidth - 90, 134, 80, 18);
    LabelMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    gbxPControlPFunctions = new QGroupBox(this);
    gbxPControlPFunctions->setObjectName("gbxPControlPFunctions");
    gbxPControlPFunctions->setGeometry(10, 160, kWidth - 20, 56);
    ButtonCancel = new QPushButton(gbxPControlPFunctions);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setGeometry(10, 16, 110, 30);
    // Enter in the edit saves; it must not also press a dialog button.
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnSave = new QPushButton(gbxPControlPFunctions);
    btnSave->setObjectName("btnSave");
    // The group box is kWidth - 20 = 295 wide, so Save sits at x 175 and its right edge at 285, 10
    // inside the box.
    btnSave->setGeometry(gbxPControlPFunctions->width() - 120, 16, 110, 30);
    btnSave->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        RunHandler(kClass, [this] { logic_.btnSaveClick(); });
        SyncFromModel();
    });

    TimerNullpunktVerschiebung = new QTimer(this);
    TimerNullpunktVerschiebung->setObjectName("TimerNullpunktVerschiebung");
    TimerNullpunktVerschiebung->setInterval(static_cast<int>(CAnalogZeroShiftLogic::kTimerMs));
    connect(TimerNullpunktVerschiebung, &QTimer::timeout, this, [this] {
        // After each tick the timer stops if the logic has cleared TimerOn; nothing in this file
        // starts it again after the start at the end of the constructor.
        RunInstrumentTick(logic_.Device(), kClass, [this] { logic_.TimerNullpunktVerschiebungTimer(); });
        if (!logic_.TimerOn)
            TimerNullpunktVerschiebung->stop();
    });

    setWindowTitle(qs(GetText(1002)));
    btnSave->setText(qs(GetText(29)));
    ButtonCancel->setText(qs(GetText(172)));
    LabelNullpunktverschiebung->setText(qs(GetText(1001)));
    LabelAnalogEingang->setText(qs(GetText(1000)));
    lblPControlPLabel->setText(qs(GetText(948)));
    // The labels widen to the widest translated text, and each edit moves and shrinks by the same
    // amount, so its right edge stays at 255. Example: a widest hint of 180 gives grow 30, so the
    // edits move to 195 and become 60 wide.
    FitLabelColumn({LabelAnalogEingang, LabelNullpunktverschiebung, lblPControlPLabel},
                   {EditAnalogEingang, EditAnalogNullpunktVerschiebung, EditPressure},
                   {EditAnalogEingang, EditAnalogNullpunktVerschiebung, EditPressure});

    // The callbacks are set only after every widget exists, because SyncFromModel touches all of
    // them.
    logic_.Changed = [this] { SyncFromModel(); };
    logic_.Repaint = [this] { repaint(); };
    // The first sync fills the fields before the first tick can run.
    SyncFromModel();
    TimerNullpunktVerschiebung->start();
}

TFormAnalogNullpunktVerschiebung::~TFormAnalogNullpunktVerschiebung() {
    logic_.Changed = nullptr;
    logic_.Repaint = nullptr;
}

void TFormAnalogNullpunktVerschiebung::SyncFromModel() {
    lblPressureUnit->setText(qs(logic_.PressureUnit));
    EditAnalogEingang->setText(qs(logic_.EditAnalogEingang));
    EditPressure->setText(qs(logic_.EditPressure));
    // The text is replaced only when it differs, so a resync while the user types leaves the
    // cursor and undo history alone.
    if (EditAnalogNullpunktVerschiebung->text().toStdString() != logic_.EditAnalogNullpunktVerschiebung)
        EditAnalogNullpunktVerschiebung->setText(qs(logic_.EditAnalogNullpunktVerschiebung));
    QPalette palette = EditAnalogNullpunktVerschiebung->palette();
    palette.setColor(QPalette::Base, logic_.EditRed ? QColor(Qt::red) : QColor(Qt::white));
    EditAnalogNullpunktVerschiebung->setPalette(palette);
    {
        // Only the user's movements write; the range and position set here do not.
        const QSignalBlocker quiet(JvxSliderNullPunkt);
        JvxSliderNullPunkt->setRange(logic_.SliderMin, logic_.SliderMax);
        JvxSliderNullPunkt->setTickInterval(logic_.TickFrequency);
        JvxSliderNullPunkt->setValue(logic_.SliderPosition);
    }
    // The tooltip is set after the block, so it shows the position the slider actually took after
    // any clamping to its new range.
    JvxSliderNullPunkt->setToolTip(QString::number(JvxSliderNullPunkt->value()));
    LabelMin->setText(qs(logic_.LabelMin));
    LabelMax->setText(qs(logic_.LabelMax));
}

void TFormAnalogNullpunktVerschiebung::reject() {
    // Cancel, Escape and the title bar's close button all end here: each leaves the instrument with
    // the coefficient it had when the window opened (or at the last Save), not the slider's last one.
    RunHandler(kClass, [this] { logic_.ButtonCancelClick(); });
    // The logic restores the coefficient first; only then does the dialog close.
    QDialog::reject();
}

bool TFormAnalogNullpunktVerschiebung::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditAnalogNullpunktVerschiebung &&
        editKeys_.classify(*event) == TKeyPressPairing::Kind::Release) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunHandler(kClass, [this] { logic_.btnSaveClick(); });
            SyncFromModel();
        }
    }
    // The event is always passed on, so the filter never swallows a key.
    return QDialog::eventFilter(watched, event);
}

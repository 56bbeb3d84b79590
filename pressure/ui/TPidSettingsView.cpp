/*
 * Builds and runs the flow-loop tuning view. The constructor lays out the step list, the set-point
 * field with its spin and apply buttons, the shared PID bars and the mode list, and connects each
 * control to CFlowPidTuning. Every call goes through Run, so a thrown error is shown instead of
 * leaving the Qt slot. LoadFromDevice empties the project and builds the chart; for a controller
 * it has the logic load the controller and starts the recording, and for any other instrument it
 * hides the lower panel. The logic writes back through the IFlowPidTuningView methods at the end,
 * which block signals where a change would call the logic again.
 */
#include "pressure/ui/TPidSettingsView.h"

#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/QtKeyCodes.h"
#include "pressure/TDocDataPresureLogger.h"
#include "pressure/ui/TPressureView.h"
#include "shell/CatchPattern.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The function number asked of the instrument in LoadFromDevice to choose between the controller
// layout and the recording-only layout.
constexpr int kControllerFunction = 2;
// Background that MarkModeChosen gives the mode list.
const QColor kCream(0xFF, 0xFB, 0xF0);
// Text colour of the set-point field, its unit and its label when ShowSetpointControls asks for
// green.
const QColor kGreen(0, 0x80, 0);

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The key codes the set-point field's check takes: those of the other number fields (QtKeyCodes.h),
// except that the separators and signs give their character codes (the keypad's keys keep theirs) and
// the editing keys give none.
std::uint16_t setpointKeyCode(const QKeyEvent& event) {
    // Keypad keys carry Qt::KeypadModifier, which picks the keypad's code for the same Qt key.
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Comma:
        return keypad ? 110 : 44;
    case Qt::Key_Period:
        return keypad ? 110 : 46;
    case Qt::Key_Minus:
        return keypad ? 109 : 45;
    case Qt::Key_Plus:
        return keypad ? 107 : 43;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return 0;
    default:
        // Every other key falls back to the code the number fields use.
        return keyCode(event);
    }
}

} // namespace

// logic_ receives the view before any widget exists. The base constructor has already taken the
// selected instrument, so SetDevice hands the logic that instrument, or none.
TPidSettingsView::TPidSettingsView(QWidget* owner) : TPidTuningViewBase(owner), logic_(*this) {
    logic_.SetDevice(device_);
    // Only an owner that is a window is kept. LoadFromDevice resizes it when a meter's controls
    // are hidden; any other owner leaves this null, so nothing is resized.
    ownerWindow_ = owner && owner->isWindow() ? owner : nullptr;
    CreateComponents();
}

// This runs in the destructor body, before logic_ and setpointKeys_ are destroyed, so the chart
// and the recording go while the logic still exists.
TPidSettingsView::~TPidSettingsView() {
    ReleaseChartAndProject();
}

// Only CreateChart sets chart_, and here it is always a TPressureView; it is null before that.
TPressureView* TPidSettingsView::Chart() const {
    return static_cast<TPressureView*>(chart_);
}

// Every slot goes through here: any exception from the logic is caught and shown under this
// class's name instead of reaching the Qt event loop.
template <class Handler> void TPidSettingsView::Run(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TPidSettingsView", EXC_WHERE);
    }
}

void TPidSettingsView::CreateComponents() {
    QVBoxLayout* outer = CreatePanels();
    // CreatePanels creates Panel1 but does not lay it out; it is added here, below the chart
    // panel.
    auto* lower = new QVBoxLayout(Panel1);
    lower->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(Panel1);
    ReglerBox = new QGroupBox(Panel1);
    ReglerBox->setObjectName("ReglerBox");
    lower->addWidget(ReglerBox);
    auto* row = new QHBoxLayout(ReglerBox);

    // The step list.
    auto* steps = new QVBoxLayout;
    LabelSetpointSetting = new QLabel(ReglerBox);
    CreateSetList(ReglerBox, 190);
    // Step rows are drawn in blue.
    QPalette blue = SetList->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    SetList->setPalette(blue);
    steps->addWidget(LabelSetpointSetting);
    steps->addWidget(SetList);
    row->addLayout(steps);

    // The set-point field.
    auto* entry = new QVBoxLayout;
    LabelSollwert = new QLabel(ReglerBox);
    auto* field = new QHBoxLayout;
    EditSollwert = new QLineEdit(ReglerBox);
    EditSollwert->setObjectName(CFlowPidTuning::kSetpointAnchor);
    EditSollwert->setAlignment(Qt::AlignRight);
    EditSollwert->setMaximumWidth(100);
    QVBoxLayout* spin =
        CreateSpinButtons(ReglerBox, "CSpinButtonSollwert", CSpinButtonSollwertUp, CSpinButtonSollwertDown);
    lbUnit = new QLabel(ReglerBox);
    field->addWidget(EditSollwert);
    field->addLayout(spin);
    field->addWidget(lbUnit);
    ButtonSollOk = new QPushButton(ReglerBox);
    ButtonSollOk->setObjectName("ButtonSollOk");
    // As the default button, it is pressed by Enter in the dialog, which applies the typed
    // set-point.
    ButtonSollOk->setDefault(true);
    QPalette red = ButtonSollOk->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    ButtonSollOk->setPalette(red);
    entry->addWidget(LabelSollwert);
    entry->addLayout(field);
    entry->addWidget(ButtonSollOk);
    entry->addStretch(1);
    row->addLayout(entry);

    // The PID set: four bars with their fields, the set list and its apply button.
    auto* pid = new QGridLayout;
    // The gain fields accept digits with at most one decimal point or comma, e.g. "12,5" or "3.".
    // The caption and the apply button come back through the reference arguments.
    CreatePidControls(pid, ReglerBox, "[0-9]*([.,][0-9]*)?", Label1, ButtonChangePID, "ButtonChangePID");
    Label2 = new QLabel(ReglerBox);
    ComboBoxRegelModus = new QComboBox(ReglerBox);
    ComboBoxRegelModus->setObjectName(CFlowPidTuning::kModeAnchor);
    // Row 5, below the PID set's row 4, holds the mode caption and list.
    pid->addWidget(Label2, 5, 0, 1, 2);
    pid->addWidget(ComboBoxRegelModus, 5, 2, 1, 3);
    row->addLayout(pid, 1);

    // The logic gets the clicked row's index as currentRow reports it.
    connect(SetList, &QListWidget::itemClicked, this,
            [this] { Run([this] { logic_.SetListClick(SetList->currentRow()); }); });
    connect(ButtonSollOk, &QPushButton::clicked, this,
            [this] { Run([this] { logic_.ApplySetpoint(SetpointText()); }); });
    connect(CSpinButtonSollwertUp, &QToolButton::clicked, this,
            [this] { Run([this] { logic_.SpinUpClick(); }); });
    connect(CSpinButtonSollwertDown, &QToolButton::clicked, this,
            [this] { Run([this] { logic_.SpinDownClick(); }); });
    // Keys in the set-point field reach the logic through eventFilter, not through a signal.
    EditSollwert->installEventFilter(this);
    for (int f = 0; f < 4; ++f) {
        const auto field = static_cast<CFlowPidTuning::PidField>(f);
        // valueChanged also fires for setValue and for range clamping. ShowPidBars and
        // ShowBarRanges block it, so only the user's moves reach TrackBarChange.
        connect(TrackBar[f], &QSlider::valueChanged, this,
                [this, field](int position) { Run([&] { logic_.TrackBarChange(field, position); }); });
        // textEdited comes only from user edits, so the logic's own ShowPidText writes do not come
        // back here.
        connect(PidEdit[f], &QLineEdit::textEdited, this, [this, field](const QString& text) {
            Run([&] { logic_.EditChange(field, text.toStdString()); });
        });
    }
    // activated fires only on a user choice, not on setCurrentIndex.
    connect(PIDBox, &QComboBox::activated, this, [this] { Run([this] { logic_.PIDBoxChange(); }); });
    connect(ButtonChangePID, &QPushButton::clicked, this,
            [this] { Run([this] { logic_.ButtonChangePIDClick(); }); });
    connect(ComboBoxRegelModus, &QComboBox::activated, this,
            [this] { Run([this] { logic_.ComboBoxRegelModusSelect(); }); });
    // The mode list is filtered for mouse presses, so the logic is told before the list drops
    // down.
    ComboBoxRegelModus->installEventFilter(this);
}

bool TPidSettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSollwert) {
        // A key pressed with Ctrl held is one of the field's shortcuts (select all, copy, paste, undo),
        // no input, in whichever order its keys come up; a release whose press went elsewhere neither.
        if (setpointKeys_.classify(*event) == TKeyPressPairing::Kind::Release) {
            // Separators, signs and editing keys map through setpointKeyCode. For example, the
            // main-row minus gives 45 and the keypad minus gives 109.
            const std::uint16_t code = setpointKeyCode(static_cast<QKeyEvent&>(*event));
            Run([&] { logic_.EditSollwertKeyUp(code); });
        }
    } else if (watched == ComboBoxRegelModus && event->type() == QEvent::MouseButtonPress) {
        Run([this] { logic_.ComboBoxRegelModusDropDown(); });
    }
    // This filter consumes nothing itself; both watched widgets' events go on to TView's filter.
    return TView::eventFilter(watched, event);
}

void TPidSettingsView::UpdateLanguage() {
    {
        // Refilling would emit index changes, so signals are blocked. The chosen index is saved
        // and restored: index 3 stays 3 across a language change, and -1 stays -1.
        const QSignalBlocker blocker(ComboBoxRegelModus);
        const int index = ComboBoxRegelModus->currentIndex();
        ComboBoxRegelModus->clear();
        // There are eight mode entries, so mode index i shows text 800 + i.
        for (int text = 800; text <= 807; ++text)
            ComboBoxRegelModus->addItem(qs(GetText(text)));
        ComboBoxRegelModus->setCurrentIndex(index);
    }
    FillPidBox();
    LabelSollwert->setText(qs(GetText(39) + " (" + GetText(815) + ")"));
    ButtonChangePID->setText(qs(GetText(29)));
    ButtonSollOk->setText(qs(GetText(29)));
    Label1->setText(qs(GetText(829)));
    Label2->setText(qs(GetText(668)));
    ReglerBox->setTitle(qs(GetText(19)));
    LabelSetpointSetting->setText(qs(GetText(39) + " (%)"));
}

void TPidSettingsView::CreateChart() {
    // A second call, e.g. on a reload, keeps the existing chart and its recorder.
    if (chart_)
        return;
    AttachChart(new TPressureView(Panel2, project_.get()));
    // The logic drives the recording through the chart's control, so this can only follow the
    // chart's creation.
    logic_.SetRecorder(&chart_->Control());
    chart_->ShowChart();
}

void TPidSettingsView::LoadFromDevice() {
    // This throws when no instrument is selected. LoadFromDevice is not wrapped in Run, so the
    // exception passes to its caller.
    BeginLoad();
    const std::string serial = device_->getSerialNumber(false);
    if (device_->isFunctionAvailable(kControllerFunction)) {
        CFlowPidTuning::SetupChannel(*project_, serial, true);
        CreateChart();
        // The controller is loaded before the recording starts, and the returned mode decides the
        // notice below.
        const int mode = logic_.LoadController();
        chart_->BtnStartClick();
        // In pressure control mode the view still loads, but the user gets an information box.
        if (IsPressureControlMode(mode))
            Screen().messageBox(GetText(992), GetText(91), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    CFlowPidTuning::SetupChannel(*project_, serial, false);
    CreateChart();
    // The height is read before hiding and then taken off the owner window: a window 700 high with
    // Panel1 at 200 becomes 500 high.
    const int lowerHeight = Panel1->height();
    ReglerBox->hide();
    Panel1->hide();
    if (ownerWindow_)
        ownerWindow_->resize(ownerWindow_->width(), ownerWindow_->height() - lowerHeight);
}

// ---------------------------------------------------------------- IFlowPidTuningView

std::string TPidSettingsView::SetpointText() const {
    return EditSollwert->text().toStdString();
}

void TPidSettingsView::SetSetpointText(const std::string& text) {
    // setText does not emit textEdited, and the field is only watched for keys, so this does not
    // reach the logic.
    EditSollwert->setText(qs(text));
}

void TPidSettingsView::FocusSetpoint() {
    // The whole text is selected so the next typed digits replace it.
    EditSollwert->setFocus();
    EditSollwert->selectAll();
}

void TPidSettingsView::SetUnitText(const std::string& text) {
    lbUnit->setText(qs(text));
}

int TPidSettingsView::ModeIndex() const {
    return ComboBoxRegelModus->currentIndex();
}

void TPidSettingsView::SetModeIndex(int index) {
    // This blocks currentIndexChanged; activated, which the logic listens to, is not emitted for
    // programmatic changes.
    const QSignalBlocker blocker(ComboBoxRegelModus);
    ComboBoxRegelModus->setCurrentIndex(index);
}

void TPidSettingsView::MarkModeChosen() {
    QPalette palette = ComboBoxRegelModus->palette();
    palette.setColor(QPalette::Base, kCream);
    palette.setColor(QPalette::Button, kCream);
    ComboBoxRegelModus->setPalette(palette);
}

void TPidSettingsView::ShowSetpointControls(const TSetpointControls& controls) {
    for (QWidget* widget : {static_cast<QWidget*>(EditSollwert), static_cast<QWidget*>(lbUnit),
                            static_cast<QWidget*>(LabelSollwert)}) {
        QPalette palette = widget->palette();
        // Line edits draw their text in Text and labels in WindowText, so both colours are set on
        // all three widgets.
        palette.setColor(QPalette::Text, controls.green ? kGreen : Qt::black);
        palette.setColor(QPalette::WindowText, controls.green ? kGreen : Qt::black);
        widget->setPalette(palette);
    }
    lbUnit->setText(qs(controls.unitText));
    LabelSollwert->setText(qs(controls.labelText));
    // An unset optional leaves that state as it was. For example, listEnabled unset with
    // entryEnabled false disables only the entry controls.
    if (controls.listEnabled)
        SetList->setEnabled(*controls.listEnabled);
    if (controls.entryEnabled)
        for (QWidget* widget :
             {static_cast<QWidget*>(EditSollwert), static_cast<QWidget*>(CSpinButtonSollwertUp),
              static_cast<QWidget*>(CSpinButtonSollwertDown), static_cast<QWidget*>(ButtonSollOk)})
            widget->setEnabled(*controls.entryEnabled);
}

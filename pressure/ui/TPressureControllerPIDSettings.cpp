/*
 * Builds and runs the pressure-loop tuning view: a step list, two set-point fields each with spin
 * and apply buttons, and the shared PID bars. They are wired to CPressurePidTuning through Run,
 * which shows any exception instead of letting it leave the slot. LoadFromDevice sets up the
 * project's pressure channel, builds the chart and updates all views. It then hides the N
 * controls, has the logic load the controller and starts the recording. Each set-point field has
 * its own key pairing, and both fields show one unit text.
 */
#include "pressure/ui/TPressureControllerPIDSettings.h"

#include "devices/CDeviceNew.h"
#include "foundation/DocumentMessages.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/QtKeyCodes.h"
#include "pressure/TDocDataPresureLogger.h"
#include "pressure/ui/TPressurePIDControllerView.h"
#include "shell/CatchPattern.h"

#include <QCheckBox>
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
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TPressureControllerPIDSettings::TPressureControllerPIDSettings(QWidget* owner)
    : TPidTuningViewBase(owner), logic_(*this) {
    logic_.SetDevice(device_);
    CreateComponents();
}

TPressureControllerPIDSettings::~TPressureControllerPIDSettings() {
    // This runs before logic_ is destroyed, so the chart and the recording go while the logic
    // still exists.
    ReleaseChartAndProject();
}

TPressurePIDControllerView* TPressureControllerPIDSettings::Chart() const {
    return static_cast<TPressurePIDControllerView*>(chart_);
}

template <class Handler> void TPressureControllerPIDSettings::Run(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TPressureControllerPIDSettings", EXC_WHERE);
    }
}

// Builds one set-point field in its own widget inside GroupBox4: a caption over a row of the
// field, spin buttons, unit and a narrow apply button with the standard apply icon. Fields 0 and 1
// differ only in their names.
QWidget* TPressureControllerPIDSettings::CreateField(int field, QLabel*& caption, QLineEdit*& edit,
                                                     QLabel*& unit, QToolButton*& up, QToolButton*& down,
                                                     QPushButton*& apply) {
    auto* box = new QWidget(GroupBox4);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    caption = new QLabel(box);
    auto* row = new QHBoxLayout;
    edit = new QLineEdit(box);
    edit->setObjectName(CPressurePidTuning::kFieldAnchors[field]);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(90);
    QVBoxLayout* spin = CreateSpinButtons(box, field == 0 ? "CSpinButton1" : "CSpinButton2", up, down);
    unit = new QLabel(box);
    unit->setMinimumWidth(40);
    apply = new QPushButton(box);
    apply->setObjectName(field == 0 ? "ButtonSetpoint1" : "ButtonSetpoint2");
    apply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    apply->setFixedWidth(32);
    row->addWidget(edit);
    row->addLayout(spin);
    row->addWidget(unit);
    row->addWidget(apply);
    column->addWidget(caption);
    column->addLayout(row);
    return box;
}

void TPressureControllerPIDSettings::CreateComponents() {
    QVBoxLayout* outer = CreatePanels();
    auto* lower = new QHBoxLayout(Panel1);
    lower->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(Panel1);

    // Left: the step list and the two set-point fields.
    GroupBox4 = new QGroupBox(Panel1);
    GroupBox4->setObjectName("GroupBox4");
    auto* left = new QHBoxLayout(GroupBox4);
    CreateSetList(GroupBox4, 170);
    left->addWidget(SetList);
    auto* fields = new QVBoxLayout;
    // Field 0 is EditSollwert under Label3, and field 1 is EditSollwert2 under Label2. The field
    // numbers sent to the logic follow this order.
    fields->addWidget(CreateField(0, Label3, EditSollwert, lblPControlSUnit, CSpinButton1Up, CSpinButton1Down,
                                  ButtonSetpoint1));
    fields->addWidget(CreateField(1, Label2, EditSollwert2, lblPControlS2Unit, CSpinButton2Up,
                                  CSpinButton2Down, ButtonSetpoint2));
    ButtonJumpBetweenUserSetpoints = new QPushButton(GroupBox4);
    ButtonJumpBetweenUserSetpoints->setObjectName("ButtonJumpBetweenUserSetpoints");
    ButtonJumpBetweenUserSetpoints->setVisible(false);
    fields->addWidget(ButtonJumpBetweenUserSetpoints);
    fields->addStretch(1);
    left->addLayout(fields);
    lower->addWidget(GroupBox4);

    // Right: the pressure PID set.
    GroupBox5 = new QGroupBox(Panel1);
    GroupBox5->setObjectName("GroupBox5");
    auto* pid = new QGridLayout(GroupBox5);
    // Digits only: the bars hold whole numbers.
    CreatePidControls(pid, GroupBox5, "[0-9]*", Label7, BitBtn1, "BitBtn1");
    // The N field, caption and limits get their own names here, replacing those CreatePidControls
    // gave them.
    PidEdit[3]->setObjectName(CPressurePidTuning::kPidAnchors[3]);
    PidLabel[3]->setObjectName("lblN");
    PidMinText[3]->setObjectName("lblNMin");
    PidMaxText[3]->setObjectName("lblNMax");
    chkFRegler = new QCheckBox(GroupBox5);
    chkFRegler->setObjectName("chkFRegler");
    chkFRegler->setVisible(false);
    pid->addWidget(chkFRegler, 5, 0, 1, 5);
    // The PID set takes the spare width.
    lower->addWidget(GroupBox5, 1);

    connect(SetList, &QListWidget::itemClicked, this,
            [this] { Run([this] { logic_.SetListClick(SetList->currentRow()); }); });
    connect(ButtonSetpoint1, &QPushButton::clicked, this,
            [this] { Run([this] { logic_.ApplyPressureSetpoint(0); }); });
    connect(ButtonSetpoint2, &QPushButton::clicked, this,
            [this] { Run([this] { logic_.ApplyPressureSetpoint(1); }); });
    // The sending button picks the field.
    const std::pair<QToolButton*, std::pair<int, int>> spins[] = {{CSpinButton1Up, {0, +1}},
                                                                  {CSpinButton1Down, {0, -1}},
                                                                  {CSpinButton2Up, {1, +1}},
                                                                  {CSpinButton2Down, {1, -1}}};
    for (const auto& [button, step] : spins) {
        // For example, CSpinButton2Down calls SpinClick(1, -1).
        const auto [field, direction] = step;
        connect(button, &QToolButton::clicked, this,
                [this, field, direction] { Run([&] { logic_.SpinClick(field, direction); }); });
    }
    // Each field's releases are counted against its own pairing, so a press in one field followed
    // by a release in the other does not count.
    EditSollwert->installEventFilter(this);
    EditSollwert2->installEventFilter(this);
    for (int f = 0; f < 4; ++f) {
        const auto field = static_cast<CPressurePidTuning::PidField>(f);
        // valueChanged also fires on setValue and on range clamping; the base's Show methods block
        // it.
        connect(TrackBar[f], &QSlider::valueChanged, this,
                [this, field](int position) { Run([&] { logic_.TrackBarChange(field, position); }); });
        connect(PidEdit[f], &QLineEdit::textEdited, this, [this, field](const QString& text) {
            Run([&] { logic_.EditChange(field, text.toStdString()); });
        });
    }
    connect(PIDBox, &QComboBox::activated, this, [this] { Run([this] { logic_.PIDBoxChange(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Run([this] { logic_.BitBtn1Click(); }); });
}

bool TPressureControllerPIDSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSollwert || watched == EditSollwert2) {
        // Only keys typed in the field count: a shortcut's keys (Ctrl+A, in whichever order they come
        // up) and a release whose press went elsewhere are no input.
        const int field = watched == EditSollwert ? 0 : 1;
        if (setpointKeys_[field].classify(*event) == TKeyPressPairing::Kind::Release) {
            // Unlike the flow view, every key here uses the number fields' code, separators and
            // editing keys included.
            const std::uint16_t code = keyCode(static_cast<QKeyEvent&>(*event));
            Run([&] { logic_.EditSollwertKeyUp(field, code); });
        }
    }
    return TView::eventFilter(watched, event);
}

void TPressureControllerPIDSettings::UpdateLanguage() {
    // Only PIDBox is refilled; this view has no mode list.
    FillPidBox();
    Label3->setText(qs(GetText(39) + " 1"));
    Label2->setText(qs(GetText(39) + " 2"));
    Label3->setToolTip(qs(GetText(834) + " 1"));
    Label2->setToolTip(qs(GetText(834) + " 2"));
    Label7->setText(qs(GetText(832)));
    BitBtn1->setText(qs(GetText(835)));
    chkFRegler->setText(qs(GetText(19)));
}

void TPressureControllerPIDSettings::CreateChart() {
    if (chart_)
        return;
    AttachChart(new TPressurePIDControllerView(Panel2, project_.get()));
    logic_.SetRecorder(&chart_->Control());
    chart_->ShowChart();
    // The chart is raised above Panel2's other children, and Panel2 is lowered beneath the view's
    // other children.
    chart_->raise();
    Panel2->lower();
}

void TPressureControllerPIDSettings::LoadFromDevice() {
    BeginLoad();
    // There is no function check here: any selected instrument gets the pressure channel.
    // BeginLoad has already thrown if none is selected.
    CPressurePidTuning::SetupChannel(*project_, device_->getSerialNumber(false));
    CreateChart();
    // This is sent after AttachChart, so both the chart and the view are attached when the update
    // goes out.
    project_->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    for (QWidget* hidden : {static_cast<QWidget*>(TrackBar[3]), static_cast<QWidget*>(PidLabel[3]),
                            static_cast<QWidget*>(PidMaxText[3]), static_cast<QWidget*>(PidMinText[3]),
                            static_cast<QWidget*>(PidEdit[3])})
        hidden->hide();
    // The controller's values are loaded before the recording starts.
    logic_.Load();
    chart_->BtnStartClick();
    chart_->raise();
}

// ---------------------------------------------------------------- IPressurePidTuningView

std::string TPressureControllerPIDSettings::FieldText(int field) const {
    return Field(field)->text().toStdString();
}

void TPressureControllerPIDSettings::SetFieldText(int field, const std::string& text) {
    Field(field)->setText(qs(text));
}

void TPressureControllerPIDSettings::FocusField(int field) {
    Field(field)->setFocus();
    // The text is selected so typing replaces it.
    Field(field)->selectAll();
}

void TPressureControllerPIDSettings::SetUnitText(const std::string& text) {
    // Both set-point fields show the same unit.
    lblPControlSUnit->setText(qs(text));
    lblPControlS2Unit->setText(qs(text));
}

/*
 * Builds the live tuning chart shared by the flow and pressure frames. The Kind fixed at
 * construction decides the layout, which fields exist, their colours and which chart kind the
 * channel view gets. Start, Pause and Stop go to the CTuningChartControl, and project
 * notifications arrive through Dispatch: ticks refresh readings and buttons, a finish stops the
 * run, and a setup change rebuilds the chart. SpeedButton1Click opens a separate window holding a
 * twin frame over the same project.
 */
#include "pressure/ui/TTuningChartFrame.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "logger/ui/TViewChannelLogger.h"
#include "pressure/FlowPidTuningRules.h"
#include "pressure/TDocDataPresureLogger.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kControllerFunction = 2;
constexpr int kFlowChartKind = 2;
constexpr int kPressureChartKind = 1;
// Background of the flow frame's single group box.
const QColor kCream(0xFF, 0xFB, 0xF0);

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// CreateComponents runs in the body, after kind_ is set, because the layout depends on it.
TTuningChartFrame::TTuningChartFrame(QWidget* owner, TDocument* project, Kind kind, bool stopProject)
    : TDocFrame(owner), control_(project, stopProject), kind_(kind) {
    CreateComponents();
}

// detachedWindow_ is null if the window is already gone, and deleting null does nothing. Otherwise
// the window and the twin inside it go here, after this frame has detached.
TTuningChartFrame::~TTuningChartFrame() {
    // No notification may reach the frame while its parts go.
    DetachFromDocuments();
    delete detachedWindow_.data();
}

// Stacks a caption above a read-only field in its own column. The static_cast requires box to
// already carry a QHBoxLayout. Width is capped at 130 px, the text colour comes from color, and
// bold is optional. The caption comes back through label.
QLineEdit* TTuningChartFrame::AddField(QWidget* box, QLabel*& label, const char* name, const QColor& color,
                                       bool bold) {
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    label = new QLabel(box);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMaximumWidth(130);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, color);
    edit->setPalette(palette);
    if (bold) {
        QFont font = edit->font();
        font.setBold(true);
        edit->setFont(font);
    }
    label->setBuddy(edit);
    column->addWidget(label);
    column->addWidget(edit);
    static_cast<QHBoxLayout*>(box->layout())->addLayout(column);
    return edit;
}

// Panel2 takes stretch 1 and later holds the channel view. The flow kind puts buttons and fields
// in one cream box; the pressure kind splits them into two boxes with the fields stretched.
void TTuningChartFrame::CreateComponents() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    auto* chartLayout = new QVBoxLayout(Panel2);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel2, 1);

    QWidget* buttonBox = nullptr;
    QWidget* fieldBox = nullptr;
    if (kind_ == Kind::Flow) {
        auto* group = new QGroupBox(this);
        group->setObjectName("GroupBox1");
        group->setAutoFillBackground(true);
        QPalette cream = group->palette();
        cream.setColor(QPalette::Window, kCream);
        group->setPalette(cream);
        // Installs the box's horizontal layout, which the button and field code later reaches
        // through static_cast.
        new QHBoxLayout(group);
        outer->addWidget(group);
        buttonBox = fieldBox = group;
    } else {
        auto* panel = new QWidget(this);
        panel->setObjectName("JvPanel1");
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* buttons = new QGroupBox(panel);
        buttons->setObjectName("GroupBox2");
        new QHBoxLayout(buttons);
        auto* fields = new QGroupBox(panel);
        fields->setObjectName("GroupBox3");
        new QHBoxLayout(fields);
        row->addWidget(buttons);
        row->addWidget(fields, 1);
        outer->addWidget(panel);
        buttonBox = buttons;
        fieldBox = fields;
    }

    auto* buttons = static_cast<QHBoxLayout*>(buttonBox->layout());
    BtnStart = new QPushButton(buttonBox);
    BtnStart->setObjectName("BtnStart");
    BtnPause = new QPushButton(buttonBox);
    BtnPause->setObjectName("BtnPause");
    BtnStop = new QPushButton(buttonBox);
    BtnStop->setObjectName("BtnStop");
    // The buttons stay disabled until UpdateButtons applies the run state.
    for (QPushButton* button : {BtnStart, BtnPause, BtnStop}) {
        button->setEnabled(false);
        buttons->addWidget(button);
    }

    // The pressure kind shows flow in bold blue, the valve in bold, and adds a red pressure field.
    // The flow kind shows flow in red and creates no pressure field, so later code tests
    // PressureEdit first.
    const bool pressure = kind_ == Kind::Pressure;
    LabeledEditGasFlow =
        AddField(fieldBox, LabelGasFlow, "LabeledEditGasFlow", pressure ? Qt::blue : Qt::red, pressure);
    PWMEdit = AddField(fieldBox, LabelPWM, "PWMEdit", QColor(0, 0x80, 0), pressure);
    if (pressure)
        PressureEdit = AddField(fieldBox, LabelPressure, "PressureEdit", Qt::red, false);
    LabeledEdit1 = AddField(fieldBox, LabelTime, "LabeledEdit1", Qt::black, false);
    // Provisional captions; UpdateLanguage replaces them.
    LabelTime->setText("Zeit");
    if (PressureEdit)
        LabelPressure->setText("Druck");
    // Hidden here. Its click opens or toggles the detached window.
    SpeedButton1 = new QToolButton(fieldBox);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("...");
    SpeedButton1->setVisible(false);
    static_cast<QHBoxLayout*>(fieldBox->layout())->addWidget(SpeedButton1);
    static_cast<QHBoxLayout*>(fieldBox->layout())->addStretch(1);

    connect(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(); });
    connect(BtnPause, &QPushButton::clicked, this, [this] { BtnPauseClick(); });
    connect(BtnStop, &QPushButton::clicked, this, [this] { BtnStopClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// ---------------------------------------------------------------- the frames' own operations

void TTuningChartFrame::HandleFileName(const TDocNotification& notification) {
    // The title changes only when the payload holds a string; the view updates either way.
    if (const auto* name = std::get_if<std::string>(&notification.payload))
        setWindowTitle(qs(*name));
    UpdateView();
}

// Does nothing without a document.
void TTuningChartFrame::ApplyChanges() {
    if (TDocument* project = control_.Document())
        project->SetModified(true);
}

void TTuningChartFrame::UpdateView() {}

void TTuningChartFrame::HandleUpdate(const TDocNotification&) {
    UpdateView();
}

void TTuningChartFrame::SetDocument(TDocument* document) {
    control_.SetDocument(document);
}

void TTuningChartFrame::RebuildChart() {
    // A rebuild (also on 2044) replaces the channel view; two would lie over each other, both attached.
    delete channelView_.data();
    auto* view = new TViewChannelLogger(this, kind_ == Kind::Flow ? kFlowChartKind : kPressureChartKind);
    channelView_ = view;
    const TDocDataPresureLogger* recorder = control_.Recorder();
    // The view binds to the recorder's first channel, or to nothing when there is no recorder yet.
    view->SetDocument(recorder ? recorder->GetChannel(0) : nullptr);
    view->setParent(Panel2);
    Panel2->layout()->addWidget(view);
    if (kind_ == Kind::Flow)
        view->UpdateLanguage();
    UpdateButtons();
    // The increment is a fifth of the recording's width, giving five divisions. For example,
    // MaxXAxis 60 gives ticks every 12.
    view->Chart2->bottomAxis().setIncrement(control_.MaxXAxis() * 0.2);
    view->BuildChart();
    // Until the first sample the time axis spans the recording's width from now; the plot's own range
    // would be days, its labels lying on each other. The first samples take the axis over.
    view->ShowTimeWindowFromNow(control_.MaxXAxis());
    view->show();
    UpdateView();
    RefreshValues();
}

// The units come from ShowChart and stay empty until it has read a device. The flow caption's text
// depends on the kind.
void TTuningChartFrame::UpdateLanguage() {
    BtnStart->setText(qs(GetText(312)));
    BtnPause->setText(qs(GetText(313)));
    BtnStop->setText(qs(GetText(314)));
    LabelTime->setText(qs(GetText(315) + " [sec]"));
    LabelPWM->setText(qs(GetText(607) + " [%]"));
    LabelGasFlow->setText(qs(GetText(kind_ == Kind::Flow ? 22 : 38) + " [" + flowUnit_ + "]"));
    if (LabelPressure)
        LabelPressure->setText(qs(GetText(609) + " [" + pressureUnit_ + "]"));
}

// ---------------------------------------------------------------- chart

void TTuningChartFrame::ShowChart() {
    // Without a selected device the units keep their old values and the valve field keeps its
    // look. The flow kind reads its unit before relabelling and rebuilding. The pressure kind
    // rebuilds first and relabels after reading both units.
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (kind_ == Kind::Flow) {
        if (device)
            flowUnit_ = device->getValueAsString(FlowEinheit, true);
        show();
        UpdateLanguage();
        RebuildChart();
        if (device) {
            PWMEdit->setVisible(device->isFunctionAvailable(kControllerFunction));
            // The valve field gets the normal base colour in valve control mode and the button
            // colour otherwise.
            const bool valveMode = device->getValueAsInt(ControlMode, true) == kValveControlMode;
            QPalette palette = PWMEdit->palette();
            palette.setColor(QPalette::Base,
                             QApplication::palette().color(valveMode ? QPalette::Base : QPalette::Button));
            PWMEdit->setPalette(palette);
        }
        return;
    }
    show();
    RebuildChart();
    if (device) {
        flowUnit_ = device->getValueAsString(FlowEinheit, true);
        pressureUnit_ = device->getValueAsString(Press_PressUnit, true);
    }
    UpdateLanguage();
}

void TTuningChartFrame::CloseChart() {
    hide();
    // Stops through the control, not a click: the buttons follow the run state only on the next
    // tick, and a Stop button not yet enabled would ignore the click and leave the run going.
    BtnStopClick();
    // Disables the buttons to match the stopped state now instead of waiting for the next tick.
    UpdateButtons();
}

void TTuningChartFrame::BtnStartClick() {
    control_.Start();
}

void TTuningChartFrame::BtnPauseClick() {
    // The view refreshes only when the control reports the pause took effect.
    if (control_.Pause())
        UpdateView();
}

void TTuningChartFrame::BtnStopClick() {
    control_.Stop();
}

void TTuningChartFrame::UpdateButtons() {
    // When ButtonsFor has no entry for the state, the buttons keep their current enabled states.
    if (const auto buttons = CTuningChartControl::ButtonsFor(control_.RunState())) {
        BtnStart->setEnabled(buttons->start);
        BtnPause->setEnabled(buttons->pause);
        BtnStop->setEnabled(buttons->stop);
    }
}

void TTuningChartFrame::RefreshValues() {
    UpdateButtons();
    // Each reading is optional; an absent one leaves its field's old text. The time is always
    // written.
    const CTuningChartControl::TReadings readings = control_.Readings(kind_ == Kind::Pressure);
    if (readings.flow)
        LabeledEditGasFlow->setText(qs(*readings.flow));
    if (readings.valve)
        PWMEdit->setText(qs(*readings.valve));
    if (readings.pressure && PressureEdit)
        PressureEdit->setText(qs(*readings.pressure));
    LabeledEdit1->setText(qs(readings.time));
}

// A second click toggles the existing window instead of making another. The window is a top-level
// window owned by this frame.
void TTuningChartFrame::SpeedButton1Click() {
    if (detachedWindow_) {
        detachedWindow_->setVisible(!detachedWindow_->isVisible());
        return;
    }
    auto* window = new QWidget(this, Qt::Window);
    detachedWindow_ = window;
    window->resize(800, 600);
    window->show();
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The twin is rebuilt over the same document and its own detach button is hidden. It is
    // registered with the project so it receives the same notifications.
    TTuningChartFrame* twin = CreateTwin(window);
    layout->addWidget(twin);
    twin->SetDocument(control_.Document());
    twin->RebuildChart();
    twin->SpeedButton1->setVisible(false);
    if (TDocument* project = control_.Document())
        project->AddView(twin);
}

// Forgets the document only if it is the one this frame uses; other documents are ignored.
void TTuningChartFrame::DocumentDestroyed(TDocument& document) {
    if (control_.Document() == &document)
        control_.SetDocument(nullptr);
}

// Notifications this frame does not handle go to DefaultHandler.
void TTuningChartFrame::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate(notification);
        break;
    case WM_DOC_NAME_CHANGED:
        HandleFileName(notification);
        break;
    case WM_DOC_TICK:
        RefreshValues();
        break;
    case WM_DOC_FINISHED:
        // A finished recording goes through the same stop path as the Stop button.
        BtnStopClick();
        break;
    case WM_DOC_SETUP_CHANGED:
        RebuildChart();
        break;
    default:
        DefaultHandler(notification);
        break;
    }
}

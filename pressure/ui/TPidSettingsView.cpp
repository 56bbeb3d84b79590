#include "pressure/ui/TPidSettingsView.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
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
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kControllerFunction = 2;
const QColor kCream(0xFF, 0xFB, 0xF0);
const QColor kGreen(0, 0x80, 0);

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The key codes the set-point field's check takes: virtual keys for Enter and the arrows, the
// character codes of the separators and signs, the keypad's own codes.
std::uint16_t keyCode(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint16_t>(keypad ? 96 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Comma:
        return keypad ? 110 : 44;
    case Qt::Key_Period:
        return keypad ? 110 : 46;
    case Qt::Key_Minus:
        return keypad ? 109 : 45;
    case Qt::Key_Plus:
        return keypad ? 107 : 43;
    default:
        return 0;
    }
}

} // namespace

TPidSettingsView::TPidSettingsView(QWidget* owner)
    : TView(owner), project_(std::make_unique<TDocDataPresureLogger>()), logic_(*this) {
    project_->Open("");
    SetDocument(project_.get());
    device_ = CDeviceContainer::getInstance()->getSelectedDevice();
    logic_.SetDevice(device_);
    ownerWindow_ = owner && owner->isWindow() ? owner : nullptr;
    CreateComponents();
}

TPidSettingsView::~TPidSettingsView() {
    // The chart and its channel view leave the project first; the project's destructor then stops
    // and joins the recording before the channels go.
    DetachFromDocuments();
    delete chart_;
    chart_ = nullptr;
    project_.reset();
}

template <class Handler> void TPidSettingsView::Run(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TPidSettingsView", EXC_WHERE);
    }
}

void TPidSettingsView::CreateComponents() {
    resize(800, 500);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setMinimumHeight(160);
    auto* chartLayout = new QVBoxLayout(Panel2);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel2, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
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
    SetList = new QListWidget(ReglerBox);
    SetList->setObjectName("SetList");
    QFont listFont("Tahoma");
    listFont.setBold(true);
    listFont.setPointSize(8);
    SetList->setFont(listFont);
    QPalette blue = SetList->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    SetList->setPalette(blue);
    SetList->setMinimumWidth(190);
    SetList->setMaximumHeight(150);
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
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    CSpinButtonSollwertUp = new QToolButton(ReglerBox);
    CSpinButtonSollwertUp->setObjectName("CSpinButtonSollwertUp");
    CSpinButtonSollwertUp->setArrowType(Qt::UpArrow);
    CSpinButtonSollwertDown = new QToolButton(ReglerBox);
    CSpinButtonSollwertDown->setObjectName("CSpinButtonSollwertDown");
    CSpinButtonSollwertDown->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {CSpinButtonSollwertUp, CSpinButtonSollwertDown}) {
        button->setFixedSize(18, 12);
        spin->addWidget(button);
    }
    lbUnit = new QLabel(ReglerBox);
    field->addWidget(EditSollwert);
    field->addLayout(spin);
    field->addWidget(lbUnit);
    ButtonSollOk = new QPushButton(ReglerBox);
    ButtonSollOk->setObjectName("ButtonSollOk");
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
    const char* names[] = {"P", "I", "D", "N"};
    for (int f = 0; f < 4; ++f) {
        PidLabel[f] = new QLabel(names[f], ReglerBox);
        PidMinText[f] = new QLabel("0", ReglerBox);
        PidMaxText[f] = new QLabel("255", ReglerBox);
        TrackBar[f] = new QSlider(Qt::Horizontal, ReglerBox);
        TrackBar[f]->setObjectName(QString("TrackBar") + names[f]);
        TrackBar[f]->setRange(0, 100);
        TrackBar[f]->setTickInterval(10);
        TrackBar[f]->setTickPosition(QSlider::TicksBothSides);
        TrackBar[f]->setMinimumWidth(160);
        PidEdit[f] = new QLineEdit(ReglerBox);
        PidEdit[f]->setObjectName(QString(names[f]) + "Edit");
        PidEdit[f]->setMaximumWidth(70);
        PidEdit[f]->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9]*([.,][0-9]*)?"), PidEdit[f]));
        pid->addWidget(PidLabel[f], f, 0);
        pid->addWidget(PidMinText[f], f, 1);
        pid->addWidget(TrackBar[f], f, 2);
        pid->addWidget(PidMaxText[f], f, 3);
        pid->addWidget(PidEdit[f], f, 4);
    }
    Label1 = new QLabel(ReglerBox);
    PIDBox = new QComboBox(ReglerBox);
    PIDBox->setObjectName("PIDBox");
    ButtonChangePID = new QPushButton(ReglerBox);
    ButtonChangePID->setObjectName("ButtonChangePID");
    pid->addWidget(Label1, 4, 0, 1, 2);
    pid->addWidget(PIDBox, 4, 2);
    pid->addWidget(ButtonChangePID, 4, 3, 1, 2);
    Label2 = new QLabel(ReglerBox);
    ComboBoxRegelModus = new QComboBox(ReglerBox);
    ComboBoxRegelModus->setObjectName(CFlowPidTuning::kModeAnchor);
    pid->addWidget(Label2, 5, 0, 1, 2);
    pid->addWidget(ComboBoxRegelModus, 5, 2, 1, 3);
    row->addLayout(pid, 1);

    connect(SetList, &QListWidget::itemClicked, this,
            [this] { Run([this] { logic_.SetListClick(SetList->currentRow()); }); });
    connect(ButtonSollOk, &QPushButton::clicked, this,
            [this] { Run([this] { logic_.ApplySetpoint(SetpointText()); }); });
    connect(CSpinButtonSollwertUp, &QToolButton::clicked, this,
            [this] { Run([this] { logic_.SpinUpClick(); }); });
    connect(CSpinButtonSollwertDown, &QToolButton::clicked, this,
            [this] { Run([this] { logic_.SpinDownClick(); }); });
    EditSollwert->installEventFilter(this);
    for (int f = 0; f < 4; ++f) {
        const auto field = static_cast<CFlowPidTuning::PidField>(f);
        connect(TrackBar[f], &QSlider::valueChanged, this,
                [this, field](int position) { Run([&] { logic_.TrackBarChange(field, position); }); });
        connect(PidEdit[f], &QLineEdit::textEdited, this, [this, field](const QString& text) {
            Run([&] { logic_.EditChange(field, text.toStdString()); });
        });
    }
    connect(PIDBox, &QComboBox::activated, this, [this] { Run([this] { logic_.PIDBoxChange(); }); });
    connect(ButtonChangePID, &QPushButton::clicked, this,
            [this] { Run([this] { logic_.ButtonChangePIDClick(); }); });
    connect(ComboBoxRegelModus, &QComboBox::activated, this,
            [this] { Run([this] { logic_.ComboBoxRegelModusSelect(); }); });
    ComboBoxRegelModus->installEventFilter(this);
}

bool TPidSettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSollwert && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key with Ctrl held is one of the field's shortcuts (select all, copy, paste, undo), no input.
        if (!key->isAutoRepeat() && !key->modifiers().testFlag(Qt::ControlModifier)) {
            const std::uint16_t code = keyCode(*key);
            Run([&] { logic_.EditSollwertKeyUp(code); });
        }
    } else if (watched == ComboBoxRegelModus && event->type() == QEvent::MouseButtonPress) {
        Run([this] { logic_.ComboBoxRegelModusDropDown(); });
    }
    return TView::eventFilter(watched, event);
}

void TPidSettingsView::UpdateLanguage() {
    {
        const QSignalBlocker blocker(ComboBoxRegelModus);
        const int index = ComboBoxRegelModus->currentIndex();
        ComboBoxRegelModus->clear();
        for (int text = 800; text <= 807; ++text)
            ComboBoxRegelModus->addItem(qs(GetText(text)));
        ComboBoxRegelModus->setCurrentIndex(index);
    }
    {
        const QSignalBlocker blocker(PIDBox);
        const int index = PIDBox->currentIndex();
        PIDBox->clear();
        for (int text = 808; text <= 812; ++text)
            PIDBox->addItem(qs(GetText(text)));
        PIDBox->setCurrentIndex(index);
    }
    LabelSollwert->setText(qs(GetText(39) + " (" + GetText(815) + ")"));
    ButtonChangePID->setText(qs(GetText(29)));
    ButtonSollOk->setText(qs(GetText(29)));
    Label1->setText(qs(GetText(829)));
    Label2->setText(qs(GetText(668)));
    ReglerBox->setTitle(qs(GetText(19)));
    LabelSetpointSetting->setText(qs(GetText(39) + " (%)"));
}

void TPidSettingsView::CreateChart() {
    if (chart_)
        return;
    chart_ = new TPressureView(Panel2, project_.get());
    Panel2->layout()->addWidget(chart_);
    project_->AddView(chart_);
    project_->AddView(this);
    logic_.SetRecorder(&chart_->Control());
    chart_->ShowChart();
}

void TPidSettingsView::LoadFromDevice() {
    UpdateLanguage();
    ShowView();
    project_->RemoveAllChannels();
    if (!device_)
        throw std::runtime_error("no instrument selected");
    const std::string serial = device_->getSerialNumber(false);
    if (device_->isFunctionAvailable(kControllerFunction)) {
        CFlowPidTuning::SetupChannel(*project_, serial, true);
        CreateChart();
        const int mode = logic_.LoadController();
        chart_->BtnStartClick();
        if (IsPressureControlMode(mode))
            Screen().messageBox(GetText(992), GetText(91), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    CFlowPidTuning::SetupChannel(*project_, serial, false);
    CreateChart();
    const int lowerHeight = Panel1->height();
    ReglerBox->hide();
    Panel1->hide();
    if (ownerWindow_)
        ownerWindow_->resize(ownerWindow_->width(), ownerWindow_->height() - lowerHeight);
}

void TPidSettingsView::CloseView() {
    if (project_)
        project_->QuerySave(project_->IsModified());
    if (chart_)
        chart_->CloseChart();
    HideView();
}

// ---------------------------------------------------------------- IFlowPidTuningView

std::string TPidSettingsView::SetpointText() const {
    return EditSollwert->text().toStdString();
}

void TPidSettingsView::SetSetpointText(const std::string& text) {
    EditSollwert->setText(qs(text));
}

void TPidSettingsView::FocusSetpoint() {
    EditSollwert->setFocus();
    EditSollwert->selectAll();
}

void TPidSettingsView::SetUnitText(const std::string& text) {
    lbUnit->setText(qs(text));
}

void TPidSettingsView::ShowStepRows(const std::vector<std::string>& rows) {
    SetList->clear();
    for (const std::string& row : rows)
        SetList->addItem(qs(row));
}

void TPidSettingsView::ShowBarRanges(const TPidBarRanges& ranges) {
    for (int f = 0; f < 4; ++f) {
        const TPidBar& bar = ranges.bars[f];
        const QSignalBlocker blocker(TrackBar[f]);
        TrackBar[f]->setRange(bar.min, bar.max);
        TrackBar[f]->setTickInterval(bar.frequency);
        PidLabel[f]->setText(qs(bar.label));
        PidMinText[f]->setText(qs(bar.minText));
        PidMaxText[f]->setText(qs(bar.maxText));
    }
}

void TPidSettingsView::ShowPidText(int field, const std::string& text) {
    const QSignalBlocker blocker(PidEdit[field]);
    PidEdit[field]->setText(qs(text));
}

void TPidSettingsView::ShowPidBars(int p, int i, int d, int n) {
    const int values[] = {p, i, d, n};
    for (int f = 0; f < 4; ++f) {
        const QSignalBlocker blocker(TrackBar[f]);
        TrackBar[f]->setValue(values[f]);
    }
}

int TPidSettingsView::PidBoxIndex() const {
    return PIDBox->currentIndex();
}

void TPidSettingsView::SetPidBoxIndex(int index) {
    const QSignalBlocker blocker(PIDBox);
    PIDBox->setCurrentIndex(index >= 0 && index < PIDBox->count() ? index : -1);
}

int TPidSettingsView::ModeIndex() const {
    return ComboBoxRegelModus->currentIndex();
}

void TPidSettingsView::SetModeIndex(int index) {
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
        palette.setColor(QPalette::Text, controls.green ? kGreen : Qt::black);
        palette.setColor(QPalette::WindowText, controls.green ? kGreen : Qt::black);
        widget->setPalette(palette);
    }
    lbUnit->setText(qs(controls.unitText));
    LabelSollwert->setText(qs(controls.labelText));
    if (controls.listEnabled)
        SetList->setEnabled(*controls.listEnabled);
    if (controls.entryEnabled)
        for (QWidget* widget :
             {static_cast<QWidget*>(EditSollwert), static_cast<QWidget*>(CSpinButtonSollwertUp),
              static_cast<QWidget*>(CSpinButtonSollwertDown), static_cast<QWidget*>(ButtonSollOk)})
            widget->setEnabled(*controls.entryEnabled);
}

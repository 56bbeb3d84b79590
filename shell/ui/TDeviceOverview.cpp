#include "shell/ui/TDeviceOverview.h"

#include "devices/CDeviceNew.h"
#include "params/ui/TParameterFrame.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kParameterSheet = 8;
constexpr int kControllerFunction = 2;

// The key codes the number-key check takes, from Qt's keys.
std::uint16_t keyCode(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint16_t>(keypad ? 96 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Comma:
        return keypad ? 110 : 188;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Space:
        return 32;
    default:
        return 0;
    }
}

} // namespace

TDeviceOverview::TDeviceOverview(QWidget* deviceSheet, QWidget* trelvanSheet, QTabWidget* pages,
                                 TParameterFrame* parameterFrame)
    : QObject(deviceSheet), pages_(pages), parameterFrame_(parameterFrame) {
    auto* deviceForm = new QFormLayout;
    deviceSheet->layout()->addItem(deviceForm);
    for (const char* name : {"txtDeviceInformationSerialNumber", "txtDeviceInformationFlow",
                             "txtDeviceInformationSetpoint", "txtDeviceInformationTotal", "MemoDruckIstwert"})
        deviceForm->addRow(field(deviceSheet, name));

    GroupBoxRegler = new QGroupBox(deviceSheet);
    GroupBoxRegler->setObjectName("GroupBoxRegler");
    auto* row = new QHBoxLayout(GroupBoxRegler);
    EditSollwert = new QLineEdit(GroupBoxRegler);
    EditSollwert->setObjectName("EditSollwert");
    EditSollwert->setAlignment(Qt::AlignRight);
    EditSollwert->installEventFilter(this);
    auto* spin = new QVBoxLayout;
    spinUp_ = new QToolButton(GroupBoxRegler);
    spinUp_->setObjectName("CSpinButtonSollwertUp");
    spinUp_->setArrowType(Qt::UpArrow);
    spinDown_ = new QToolButton(GroupBoxRegler);
    spinDown_->setObjectName("CSpinButtonSollwertDown");
    spinDown_->setArrowType(Qt::DownArrow);
    spin->addWidget(spinUp_);
    spin->addWidget(spinDown_);
    ButtonSollOk = new QPushButton(GroupBoxRegler);
    ButtonSollOk->setObjectName("ButtonSollOk");
    // Enter is taken by the field's key handler; the button must not write the same value again.
    ButtonSollOk->setAutoDefault(false);
    ButtonAlleSoll_Zero = new QPushButton(GroupBoxRegler);
    ButtonAlleSoll_Zero->setObjectName("ButtonAlleSoll_Zero");
    ButtonTotal_Zero = new QPushButton(GroupBoxRegler);
    ButtonTotal_Zero->setObjectName("ButtonTotal_Zero");
    row->addWidget(EditSollwert);
    row->addLayout(spin);
    row->addWidget(ButtonSollOk);
    row->addWidget(ButtonAlleSoll_Zero);
    row->addWidget(ButtonTotal_Zero);
    deviceSheet->layout()->addWidget(GroupBoxRegler);
    GroupBoxRegler->hide();

    // A recording claims the instruments from its own thread and polling is off meanwhile, so the
    // entries look at the claims on a timer of their own.
    auto* claims = new QTimer(this);
    claims->setInterval(250);
    connect(claims, &QTimer::timeout, this, [this] { UpdateEnabled(); });
    claims->start();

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

    auto* trelvanForm = new QFormLayout;
    trelvanSheet->layout()->addItem(trelvanForm);
    for (const char* name :
         {"txtDevTrelvanSerialNumber", "txtDevTrelvanFlow", "txtDevTrelvanSetpoint", "txtDevTrelvanTotal"})
        trelvanForm->addRow(field(trelvanSheet, name));
}

QLabel* TDeviceOverview::field(QWidget* sheet, const char* name) {
    auto* label = new QLabel(sheet);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(120);
    fields_[name] = label;
    return label;
}

void TDeviceOverview::setOverviewText(const std::string& field, const std::string& text) {
    const auto it = fields_.find(field);
    if (it != fields_.end())
        it->second->setText(QString::fromStdString(text));
}

bool TDeviceOverview::alarmImageShown() const {
    return parameterFrame_ && parameterFrame_->ImageAlarmOn->property("tag").toInt() == 1;
}

void TDeviceOverview::showAlarmImage(bool shown) {
    if (!parameterFrame_)
        return;
    parameterFrame_->ImageAlarmOn->setProperty("tag", shown ? 1 : 0);
    parameterFrame_->ImageAlarmOn->setVisible(shown);
}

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

void TDeviceOverview::focusAndSelectAll() {
    EditSollwert->setFocus();
    EditSollwert->selectAll();
}

void TDeviceOverview::SelectionChanged(CDeviceNew* device) {
    GroupBoxRegler->setVisible(device && device->getType() >= 3 && device->getType() <= 6 &&
                               device->isFunctionAvailable(kControllerFunction));
    UpdateEnabled();
}

void TDeviceOverview::SetSetpointEntry(CSetpointEntry* setpoints) {
    setpoints_ = setpoints;
    UpdateEnabled();
}

void TDeviceOverview::UpdateEnabled() {
    if (!setpoints_)
        return;
    const bool entry = setpoints_->SetpointEntryEnabled();
    EditSollwert->setEnabled(entry);
    spinUp_->setEnabled(entry);
    spinDown_->setEnabled(entry);
    ButtonSollOk->setEnabled(entry);
    const bool zero = setpoints_->ZeroButtonsEnabled();
    ButtonAlleSoll_Zero->setEnabled(zero);
    ButtonTotal_Zero->setEnabled(zero);
}

bool TDeviceOverview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSollwert) {
        if (event->type() == QEvent::KeyRelease && setpoints_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                setpoints_->EditSollwertKeyUp(keyCode(*key));
        } else if (event->type() == QEvent::Enter && EditSollwert->isEnabled()) {
            // The mouse over the field gives it the focus.
            EditSollwert->setFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "pressure/ui/TFormPressureGraph.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "pressure/CTuningWindowLogic.h"
#include "pressure/TDocDataPresureLogger.h"
#include "pressure/ui/TPidSettingsView.h"
#include "pressure/ui/TPressureControllerPIDSettings.h"
#include "shell/CatchPattern.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 500;

} // namespace

TFormPressureGraph::TFormPressureGraph(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName("FormPressureGraph");
    setSizeGripEnabled(true);
    resize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TFormPressureGraph::~TFormPressureGraph() {
    // A window deleted without closing still ends its recording before the view goes.
    FormClose();
}

std::function<void()>& TFormPressureGraph::InstrumentLeftOff() {
    static std::function<void()> handler;
    return handler;
}

void TFormPressureGraph::OpenModal(QWidget* centreOn) {
    TFormPressureGraph form(nullptr);
    if (centreOn) {
        const QRect area = centreOn->frameGeometry();
        form.move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
    form.exec();
}

void TFormPressureGraph::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from the task bar is shown again: that is no new opening.
    if (event->spontaneous() || opened_)
        return;
    opened_ = true;
    FormShow();
}

void TFormPressureGraph::CloseLater() {
    // Inside the show the modal loop has not begun yet; closing then would leave it running hidden.
    QTimer::singleShot(0, this, [this] { reject(); });
}

void TFormPressureGraph::FormShow() {
    setWindowTitle(QString::fromStdString(GetText(CTuningWindowLogic::kCaptionText)));
    if (CTuningWindowLogic::RefusedByOtherRecording()) {
        CTuningWindowLogic::ShowRefusal();
        CloseLater();
        return;
    }
    try {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
        if (!device)
            throw std::runtime_error("no instrument selected");
        pressureMode_ = CTuningWindowLogic::PressureMode(*device);
        if (pressureMode_) {
            pressureView_ = new TPressureControllerPIDSettings(this);
            layout()->addWidget(pressureView_);
            pressureView_->LoadFromDevice();
        } else {
            flowView_ = new TPidSettingsView(this);
            layout()->addWidget(flowView_);
            flowView_->LoadFromDevice();
        }
        // In a dialog every push button would take Enter: a set-point typed into a field would also
        // press Start or write the PID set. Enter belongs to the fields' own key handling.
        for (QPushButton* button : findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    } catch (...) {
        // A half-loaded view must not stay: its recording (if any) stops, its claim goes, and the
        // window closes after the failure has been shown once.
        const std::exception_ptr failure = std::current_exception();
        FormClose();
        ShowCaughtException(failure, "TFormPressureGraph", EXC_WHERE);
        CloseLater();
    }
}

void TFormPressureGraph::FormClose() {
    CTuningWindowLogic::SettleWhatTheRecordingLost(ShownProject());
    if (pressureView_) {
        TPressureControllerPIDSettings* view = pressureView_;
        pressureView_ = nullptr;
        try {
            view->CloseView();
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TFormPressureGraph", EXC_WHERE);
        }
        delete view;
    }
    if (flowView_) {
        TPidSettingsView* view = flowView_;
        flowView_ = nullptr;
        try {
            view->CloseView();
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TFormPressureGraph", EXC_WHERE);
        }
        delete view;
    }
}

const TDocRunProject* TFormPressureGraph::ShownProject() const {
    if (pressureView_)
        return pressureView_->Project();
    if (flowView_)
        return flowView_->Project();
    return nullptr;
}

void TFormPressureGraph::done(int result) {
    // The view's save question runs an event loop of its own: a second close from inside it (the
    // window's X, Escape, a queued call) would hide the window and end its loop under the question.
    // It is refused; the first close goes on once the question is answered.
    const bool closed = shown_.Settle(ShownProject(), [this] {
        FormClose(); // shows its failures itself
        return true;
    });
    if (!closed)
        return;
    opened_ = false;
    QDialog::done(result);
}

/*
 * Builds the logger container's widgets and keeps them in step with CLoggerContainerLogic and the
 * project. RebuildChannelViews makes one TViewChannel per project channel inside Panel2, sets up
 * their time axes and lays them out. UpdateView and FollowColumns match the alarm lamps in Panel3
 * to the logic's lamp list. TickRefresh copies the logic's lamp states, button states, time text
 * and progress onto the controls. Panel2 is sized by hand, so every viewport resize lays the views
 * out again through eventFilter, and the bottom bar's lamps start where a channel view's own lamp
 * panel starts.
 */
#include "logger/ui/TViewLoggerContainer.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/TImageSwitch.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TAlarmSound.h"
#include "logger/ui/TViewChannel.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAlarm = 316;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The own sound is parented to the container and handed to the logic before any widget exists, so
// the logic has a sound until SetAlarmSound replaces it.
TViewLoggerContainer::TViewLoggerContainer(QWidget* owner) : TChannelContainerView(owner, logic_) {
    ownSound_ = new TAlarmSound(this);
    logic_.SetSound(ownSound_);
    CreateComponents();
}

TViewLoggerContainer::~TViewLoggerContainer() {
    // The channel views go with Panel2; none may hear its channel meanwhile.
    DetachFromDocuments();
}

void TViewLoggerContainer::SetAlarmSound(IAlarmSound* sound) {
    // A null sound falls back to the container's own sound instead of leaving the logic without
    // one.
    logic_.SetSound(sound ? sound : ownSound_);
}

void TViewLoggerContainer::CreateComponents() {
    resize(570, 282);
    QVBoxLayout* column = CreateHeadings();

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable: Panel2 keeps the size LayoutChannelViews gives it, taller than the viewport
    // when the views do not fit, which is what makes the area scroll.
    ScrollBox->setWidgetResizable(false);
    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    ScrollBox->setWidget(Panel2);
    // Resize events of the viewport reach eventFilter, which lays the views out at the new size.
    ScrollBox->viewport()->installEventFilter(this);
    column->addWidget(ScrollBox, 1);

    CreateBottomBar(column);
    Label1 = new QLabel(QStringLiteral("Alarm"), GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setEnabled(false);
    Panel3 = new QWidget(GroupBox1);
    Panel3->setObjectName("Panel3");
    Panel3->setAutoFillBackground(true);
    QPalette yellow = Panel3->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    Panel3->setPalette(yellow);
    // Zero wide until FollowColumns sizes it to the logic's lamp panel width.
    Panel3->resize(0, 26);

    CreateRunControls();
    PlaceBottomBar();
}

void TViewLoggerContainer::PlaceBottomBar() {
    Label1->move(label1Left_, 10);
    Panel3->move(panel3Left_, 5);
    // The buttons are placed right to left, Stop first, each at least 60 wide with 4 pixels
    // between them; with PlaceRunControls() at 500 and all three 60 wide, Stop sits at 432, Pause
    // at 368 and Start at 304.
    int right = PlaceRunControls() - 8;
    for (QPushButton* button : {BtnStop, BtnPause, BtnStart}) {
        const int w = std::max(60, button->sizeHint().width());
        right -= w;
        button->setGeometry(right, 5, w, 26);
        right -= 4;
    }
}

void TViewLoggerContainer::QueueDeviceWrite(const std::string& serial, const std::string& value,
                                            int orderId) {
    logic_.QueueDeviceWrite(serial, value, orderId);
}

void TViewLoggerContainer::NameOwnControls() {
    // Label widths change with the language, so the labels are resized before the heading and the
    // bottom bar are placed again.
    Label1->setText(qs(GetText(kAlarm)));
    for (QLabel* label : {Label2, Label5, Label4, Label1})
        label->adjustSize();
    PlaceFunctionHeading();
    PlaceBottomBar();
    for (TViewChannel* view : channelViews_)
        view->UpdateLanguage();
}

void TViewLoggerContainer::HandleUpdate(const TDocNotification&) {
    // Every notification leads to the same refresh; its content is not looked at.
    UpdateView();
}

// ---------------------------------------------------------------- run control

void TViewLoggerContainer::BtnStopClick() {
    logic_.Stop();
}

void TViewLoggerContainer::ApplyButtons() {
    const CLoggerContainerLogic::Buttons& buttons = logic_.CurrentButtons();
    for (TViewChannel* view : channelViews_)
        view->Panel2->setEnabled(false);
    BtnStart->setEnabled(buttons.start);
    BtnPause->setEnabled(buttons.pause);
    BtnStop->setEnabled(buttons.stop);
    for (TViewChannel* view : channelViews_)
        view->Panel2->setEnabled(buttons.lampPanels);
}

void TViewLoggerContainer::TickRefresh() {
    logic_.Tick();
    const auto& lamps = logic_.Lamps();
    // Only indexes present in both lists are updated; FollowColumns is what brings the two counts
    // together.
    for (std::size_t k = 0; k < alarmLamps_.size() && k < lamps.size(); ++k) {
        alarmLamps_[k]->setFlat(lamps[k].flat ? 1 : 0);
        alarmLamps_[k]->setState(lamps[k].state);
    }
    ApplyButtons();
    LabeledEdit1->setText(qs(logic_.TimeText()));
    ProgressBar1->setValue(logic_.Progress());
}

// ---------------------------------------------------------------- views

void TViewLoggerContainer::UpdateView() {
    if (!GetDocument())
        return;
    if (RebuildOrRefillStack())
        return; // the rebuild ends with this refill
    FollowColumns();
    // A removed signal may leave nothing to record.
    logic_.ShowRunState();
    ApplyButtons();
}

void TViewLoggerContainer::FollowColumns() {
    // FitLamps runs first so Lamps() has the count the columns now call for; surplus lamps are
    // deleted from the end and missing ones added at the end.
    logic_.FitLamps();
    const auto& lamps = logic_.Lamps();
    while (alarmLamps_.size() > lamps.size()) {
        delete alarmLamps_.back();
        alarmLamps_.pop_back();
    }
    while (alarmLamps_.size() < lamps.size()) {
        // A new lamp takes the next slot: the third one, n = 2, is named AlarmLamp3, gets Tag 3
        // and sits at x = 2 * kLampWidth.
        const int n = static_cast<int>(alarmLamps_.size());
        auto* lamp = new TImageSwitch(Panel3);
        lamp->setObjectName(QStringLiteral("AlarmLamp%1").arg(n + 1));
        lamp->setProperty("Tag", n + 1);
        lamp->setFlat(lamps[static_cast<std::size_t>(n)].flat ? 1 : 0);
        lamp->setState(lamps[static_cast<std::size_t>(n)].state);
        lamp->setGeometry(n * CLoggerContainerLogic::kLampWidth, 7, CLoggerContainerLogic::kLampWidth,
                          CLoggerContainerLogic::kLampWidth);
        lamp->show();
        alarmLamps_.push_back(lamp);
    }
    Panel3->resize(logic_.LampPanelWidth(), 26);
    Label1->setEnabled(logic_.AlarmLabelEnabled());
}

void TViewLoggerContainer::RebuildChannelViews() {
    // The retiring views' held rows are collected before the views go and handed to each new view
    // in AddChannelView.
    std::vector<TChannelChartView::THeldRows> held = RetireViews(channelViews_);
    channelViews_.clear();
    // Reset here and read once all views are added; it decides whether any chart needs its time
    // axis set up.
    visibleCount_ = 0;
    auto* project = dynamic_cast<TDocChannelProject*>(GetDocument());
    if (!project)
        return;

    for (std::int32_t i = 0; i < project->GetChannelCount(); ++i) {
        auto* view = new TViewChannel(nullptr);
        AddChannelView(*view, project->GetChannel(i), i, Panel2, Panel2->width(), held);
        channelViews_.push_back(view);
    }
    logic_.ShowRunState();
    ApplyButtons();
    // With no visible view there is nothing to lay out: only the held zoom windows are filled and
    // the time text is brought up to date.
    if (visibleCount_ == 0) {
        FillHeldZoomWindows();
        logic_.Tick();
        LabeledEdit1->setText(qs(logic_.TimeText()));
        return;
    }

    // Every visible view gets the same label step, derived from the logic's MaxXAxis.
    const double increment = CLoggerContainerLogic::AxisIncrement(logic_.MaxXAxis());
    for (std::size_t j = 0; j < channelViews_.size(); ++j) {
        TViewChannel* view = channelViews_[j];
        if (!view->IsChannelOn())
            continue;
        CChartAxis& bottom = view->Chart2->bottomAxis();
        bottom.setVisible(true);
        // j counts every channel view, switched-off ones included; with three views all on, views
        // 0 and 1 get labels at size 1 and view 2 carries the readable black labels at size 8.
        if (static_cast<int>(j) < visibleCount_ - 1) {
            bottom.setLabelFontSize(1);
        } else {
            bottom.setLabelsVisible(true);
            bottom.setLineColor(Qt::black);
            bottom.setLabelFontSize(8);
            bottom.setLabelColor(Qt::black);
        }
        bottom.setIncrement(increment);
        OpenEmptyTimeWindow(*view, bottom);
    }
    LayoutChannelViews();
    panel3Left_ = LampPanelLeft(channelViews_.back());
    label1Left_ = 3;
    PlaceBottomBar();
    UpdateView();
    TickRefresh();
}

int TViewLoggerContainer::LampPanelLeft(TViewChannel* view) {
    // The layouts are activated so that child positions are current before they are mapped, since
    // this runs right after views are created or resized.
    if (QLayout* layout = view->layout())
        layout->activate();
    if (QLayout* layout = view->GroupBox2->layout())
        layout->activate();
    // The left edge of the view's lamp panel in the coordinates of the container's Panel2, where
    // the bottom bar's lamps are to start.
    return view->Panel2->mapTo(view, QPoint(0, 0)).x() + view->x();
}

void TViewLoggerContainer::LayoutChannelViews() {
    auto* project = dynamic_cast<TDocChannelProject*>(GetDocument());
    // Runs only while there is one view per project channel, because places is indexed in step
    // with channelViews_.
    if (!project || static_cast<std::int32_t>(channelViews_.size()) != project->GetChannelCount())
        return;
    std::vector<bool> on;
    for (TViewChannel* view : channelViews_)
        on.push_back(view->IsChannelOn());
    const QSize area = ScrollBox->viewport()->size();
    const auto places =
        CLoggerContainerLogic::Layout(on, area.height(), CLoggerContainerLogic::kMinimumViewHeight);
    int bottom = 0;
    for (const auto& place : places)
        if (place.shown)
            bottom = std::max(bottom, place.top + place.height);
    // Panel2 is at least as tall as the viewport and taller only when shown views reach below it:
    // a 300-high viewport whose lowest view ends at 420 gives a 420-high Panel2 and a scroll bar.
    Panel2->resize(area.width(), std::max(bottom, area.height()));
    for (std::size_t j = 0; j < channelViews_.size(); ++j) {
        TViewChannel* view = channelViews_[j];
        if (!places[j].shown) {
            view->hide();
            continue;
        }
        view->setGeometry(0, places[j].top, Panel2->width(), places[j].height);
    }
    if (!channelViews_.empty())
        panel3Left_ = LampPanelLeft(channelViews_.front());
    label1Left_ = 4;
    PlaceBottomBar();
}

bool TViewLoggerContainer::eventFilter(QObject* watched, QEvent* event) {
    // Only viewport resizes trigger a layout, and only once a project is set and at least one view
    // is visible.
    if (event->type() == QEvent::Resize && watched == ScrollBox->viewport() && GetDocument() &&
        visibleCount_ != 0)
        LayoutChannelViews();
    return TChannelContainerView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- zoom

TChannelContainerView* TViewLoggerContainer::MakeZoomContainer(QWidget* window) {
    return new TViewLoggerContainer(window);
}

#include "logger/ui/TViewLoggerContainer.h"

#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/TImageSwitch.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TAlarmSound.h"
#include "logger/ui/TViewChannel.h"
#include "platform/Folders.h"

#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kStart = 312;
constexpr int kPause = 313;
constexpr int kStop = 314;
constexpr int kTime = 315;
constexpr int kAlarm = 316;
constexpr int kChannelHeading = 317;
constexpr int kChartHeading = 318;
constexpr int kFunctionHeading = 319;
constexpr int kHintZoomShown = 977;
constexpr int kHintZoomHidden = 978;

constexpr int kTopBarHeight = 18;
constexpr int kBottomBarHeight = 35;
constexpr int kZoomWidth = 800;
constexpr int kZoomHeight = 600;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QIcon Picture(const char* name) {
    const std::filesystem::path path = platform::resourcesFolder() / "Images" / name;
    return QIcon(qs(path.string()));
}

QLabel* Heading(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    label->setPalette(grey);
    return label;
}

} // namespace

TViewLoggerContainer::TViewLoggerContainer(QWidget* owner) : TView(owner) {
    ownSound_ = new TAlarmSound(this);
    logic_.SetSound(ownSound_);
    CreateComponents();
}

TViewLoggerContainer::~TViewLoggerContainer() {
    // The channel views go with Panel2; none may hear its channel meanwhile.
    DetachFromDocuments();
}

void TViewLoggerContainer::SetAlarmSound(IAlarmSound* sound) {
    logic_.SetSound(sound ? sound : ownSound_);
}

void TViewLoggerContainer::CreateComponents() {
    resize(570, 282);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(kTopBarHeight);
    Label2 = Heading(Panel1, "Label2", "Kanal | Aktionen");
    Label2->move(4, 1);
    Label5 = Heading(Panel1, "Label5", "Diagramm | Liste");
    Label5->move(253, 1);
    Label4 = Heading(Panel1, "Label4", "Funktion");
    Panel1->installEventFilter(this);
    outer->addWidget(Panel1);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(false);
    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    ScrollBox->setWidget(Panel2);
    ScrollBox->viewport()->installEventFilter(this);
    outer->addWidget(ScrollBox, 1);

    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFixedHeight(kBottomBarHeight);
    GroupBox1->setAutoFillBackground(true);
    QPalette cream = GroupBox1->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    GroupBox1->setPalette(cream);
    GroupBox1->installEventFilter(this);
    outer->addWidget(GroupBox1);

    Label1 = new QLabel(QStringLiteral("Alarm"), GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setEnabled(false);
    Panel3 = new QWidget(GroupBox1);
    Panel3->setObjectName("Panel3");
    Panel3->setAutoFillBackground(true);
    QPalette yellow = Panel3->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    Panel3->setPalette(yellow);
    Panel3->resize(0, 26);

    BtnStart = new QPushButton(QStringLiteral("Start"), GroupBox1);
    BtnStart->setObjectName("BtnStart");
    BtnPause = new QPushButton(QStringLiteral("Pause"), GroupBox1);
    BtnPause->setObjectName("BtnPause");
    BtnStop = new QPushButton(QStringLiteral("Stop"), GroupBox1);
    BtnStop->setObjectName("BtnStop");
    for (QPushButton* button : {BtnStart, BtnPause, BtnStop})
        button->setEnabled(false);
    connect(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(); });
    connect(BtnPause, &QPushButton::clicked, this, [this] { BtnPauseClick(); });
    connect(BtnStop, &QPushButton::clicked, this, [this] { BtnStopClick(); });

    LabeledEdit1Label = new QLabel(QStringLiteral("Zeit :"), GroupBox1);
    LabeledEdit1Label->setObjectName("LabeledEdit1Label");
    LabeledEdit1 = new QLineEdit(GroupBox1);
    LabeledEdit1->setObjectName("LabeledEdit1");
    LabeledEdit1->setReadOnly(true);
    LabeledEdit1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(GroupBox1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, CLoggerContainerLogic::kProgressMaximum);
    ProgressBar1->setValue(0);

    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(Picture("buttonZoom_inactive.bmp"));
    SpeedButton1->setIconSize(QSize(18, 18));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { OnHuge(); });
    PlaceBottomBar();
}

void TViewLoggerContainer::PlaceBottomBar() {
    const int width = GroupBox1->width();
    Label1->move(label1Left_, 10);
    Panel3->move(panel3Left_, 5);
    SpeedButton1->setGeometry(width - 24, 7, 20, 20);
    const int editLeft = width - 24 - 4 - 70;
    LabeledEdit1->setGeometry(editLeft, 12, 70, 20);
    ProgressBar1->setGeometry(editLeft, 5, 70, 5);
    LabeledEdit1Label->adjustSize();
    LabeledEdit1Label->move(editLeft - LabeledEdit1Label->width() - 4, 14);
    int right = LabeledEdit1Label->x() - 8;
    for (QPushButton* button : {BtnStop, BtnPause, BtnStart}) {
        const int w = std::max(60, button->sizeHint().width());
        right -= w;
        button->setGeometry(right, 5, w, 26);
        right -= 4;
    }
}

void TViewLoggerContainer::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    logic_.SetProject(document);
}

int TViewLoggerContainer::GetRunState() const {
    return logic_.GetRunState();
}

void TViewLoggerContainer::QueueDeviceWrite(const std::string& serial, const std::string& value,
                                            int orderId) {
    logic_.QueueDeviceWrite(serial, value, orderId);
}

void TViewLoggerContainer::UpdateLanguage() {
    Label2->setText(qs(GetText(kChannelHeading)));
    Label5->setText(qs(GetText(kChartHeading)));
    Label4->setText(qs(GetText(kFunctionHeading)));
    Label1->setText(qs(GetText(kAlarm)));
    BtnStart->setText(qs(GetText(kStart)));
    BtnPause->setText(qs(GetText(kPause)));
    BtnStop->setText(qs(GetText(kStop)));
    LabeledEdit1Label->setText(qs(GetText(kTime)));
    SpeedButton1->setToolTip(qs(GetText(zoomShown_ ? kHintZoomShown : kHintZoomHidden)));
    for (QLabel* label : {Label2, Label5, Label4, Label1})
        label->adjustSize();
    Label4->move(Panel1->width() - Label4->width() - 4, 1);
    PlaceBottomBar();
}

void TViewLoggerContainer::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate(notification);
        break;
    case WM_DOC_TICK:
        TickRefresh();
        break;
    case WM_DOC_FINISHED:
        BtnStopClick();
        break;
    case WM_DOC_SETUP_CHANGED:
        if (logic_.RequestRebuild())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (logic_.TakeRebuild())
                        RebuildChannelViews();
                },
                Qt::QueuedConnection);
        break;
    default:
        TView::Dispatch(notification);
        break;
    }
}

void TViewLoggerContainer::HandleUpdate(const TDocNotification&) {
    UpdateView();
}

// ---------------------------------------------------------------- run control

void TViewLoggerContainer::BtnStartClick() {
    if (!GetDocument())
        return;
    logic_.Start();
    ProgressBar1->setRange(0, CLoggerContainerLogic::kProgressMaximum);
}

void TViewLoggerContainer::BtnPauseClick() {
    if (!GetDocument())
        return;
    if (logic_.Pause())
        ApplyButtons();
    else
        UpdateView();
}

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
    if (logic_.NeedsRebuild(channelViews_.size())) {
        RebuildChannelViews();
        return; // the rebuild ends with this refill
    }
    const std::vector<TViewChannel*> views = channelViews_;
    for (TViewChannel* view : views)
        view->UpdateView();
    logic_.AfterViewsUpdated();
    FollowColumns();
    // A removed signal may leave nothing to record.
    logic_.ShowRunState();
    ApplyButtons();
}

void TViewLoggerContainer::FollowColumns() {
    logic_.FitLamps();
    const auto& lamps = logic_.Lamps();
    while (alarmLamps_.size() > lamps.size()) {
        delete alarmLamps_.back();
        alarmLamps_.pop_back();
    }
    while (alarmLamps_.size() < lamps.size()) {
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
    for (TViewChannel* view : channelViews_) {
        view->hide();
        if (TDocument* channel = view->GetDocument())
            channel->RemoveView(view);
        else
            delete view;
    }
    channelViews_.clear();
    visibleCount_ = 0;
    auto* project = dynamic_cast<TDocChannelProject*>(GetDocument());
    if (!project)
        return;

    for (std::int32_t i = 0; i < project->GetChannelCount(); ++i) {
        TDocLoggerChannel* channel = project->GetChannel(i);
        auto* view = new TViewChannel(nullptr);
        view->SetDocument(channel);
        view->setParent(Panel2);
        view->BuildChart();
        if (view->IsChannelOn()) {
            ++visibleCount_;
            view->setProperty("Tag", i);
            view->ShowChannel();
        } else {
            view->HideChannel();
        }
        view->setGeometry(0, view->y(), Panel2->width(), view->height());
        channelViews_.push_back(view);
    }
    logic_.ShowRunState();
    ApplyButtons();
    if (visibleCount_ == 0) {
        logic_.Tick();
        LabeledEdit1->setText(qs(logic_.TimeText()));
        return;
    }

    const double increment = CLoggerContainerLogic::AxisIncrement(logic_.MaxXAxis());
    for (std::size_t j = 0; j < channelViews_.size(); ++j) {
        TViewChannel* view = channelViews_[j];
        if (!view->IsChannelOn())
            continue;
        CChartAxis& bottom = view->Chart2->bottomAxis();
        bottom.setVisible(true);
        if (static_cast<int>(j) < visibleCount_ - 1) {
            bottom.setLabelFontSize(1);
        } else {
            bottom.setLabelsVisible(true);
            bottom.setLineColor(Qt::black);
            bottom.setLabelFontSize(8);
            bottom.setLabelColor(Qt::black);
        }
        bottom.setIncrement(increment);
        // Until its first sample a chart shows the time window that starts now: the axis has no
        // range of its own yet, and its labels would pile up.
        const auto* channel = dynamic_cast<const TDocLoggerChannel*>(view->GetDocument());
        if (channel && channel->GetValueCount() == 0) {
            const TDateTime now = Now();
            bottom.setMinimum(now);
            bottom.setMaximum(now + logic_.MaxXAxis());
        }
    }
    LayoutChannelViews();
    panel3Left_ = LampPanelLeft(channelViews_.back());
    label1Left_ = 3;
    PlaceBottomBar();
    UpdateView();
    TickRefresh();
}

int TViewLoggerContainer::LampPanelLeft(TViewChannel* view) {
    if (QLayout* layout = view->layout())
        layout->activate();
    if (QLayout* layout = view->GroupBox2->layout())
        layout->activate();
    return view->Panel2->mapTo(view, QPoint(0, 0)).x() + view->x();
}

void TViewLoggerContainer::LayoutChannelViews() {
    auto* project = dynamic_cast<TDocChannelProject*>(GetDocument());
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
    if (event->type() == QEvent::Resize) {
        if (watched == ScrollBox->viewport() && GetDocument() && visibleCount_ != 0)
            LayoutChannelViews();
        else if (watched == GroupBox1)
            PlaceBottomBar();
        else if (watched == Panel1)
            Label4->move(Panel1->width() - Label4->width() - 4, 1);
    }
    return TView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- zoom

void TViewLoggerContainer::OnHuge() {
    const CLoggerContainerLogic::ZoomStep step = logic_.PressZoom(zoomWindow_ && zoomWindow_->isVisible());
    if (step.create) {
        zoomWindow_ = new QWidget(this, Qt::Window);
        zoomWindow_->setObjectName("ZoomWindow");
        zoomWindow_->resize(kZoomWidth, kZoomHeight);
        auto* layout = new QVBoxLayout(zoomWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        zoomContainer_ = new TViewLoggerContainer(zoomWindow_);
        layout->addWidget(zoomContainer_);
        zoomWindow_->show();
        zoomContainer_->SetDocument(GetDocument());
        zoomContainer_->UpdateLanguage();
        zoomContainer_->RebuildChannelViews();
        zoomContainer_->SpeedButton1->hide();
        if (TDocument* project = GetDocument())
            project->AddView(zoomContainer_);
    } else if (zoomWindow_) {
        zoomWindow_->setVisible(step.show);
    }
    zoomShown_ = zoomWindow_ && zoomWindow_->isVisible();
    SpeedButton1->setIcon(Picture(step.picture));
    SpeedButton1->setToolTip(qs(GetText(step.hint)));
}

#include "mixer/ui/TViewGasLoggerContainer.h"

#include "foundation/DateTimes.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewGasChannel.h"
#include "platform/Folders.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include <filesystem>

namespace {

constexpr int kEntryLabel = 23;
constexpr int kApply = 29;
constexpr int kStart = 312;
constexpr int kPause = 313;
constexpr int kStop = 314;
constexpr int kTime = 315;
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

TViewGasLoggerContainer::TViewGasLoggerContainer(QWidget* owner) : TView(owner) {
    CreateComponents();
}

TViewGasLoggerContainer::~TViewGasLoggerContainer() {
    // The channel views go with the scroll box; none may hear its channel meanwhile.
    DetachFromDocuments();
}

void TViewGasLoggerContainer::CreateComponents() {
    resize(579, 282);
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

    ScrollBoxViewContainer = new QScrollArea(this);
    ScrollBoxViewContainer->setObjectName("ScrollBoxViewContainer");
    ScrollBoxViewContainer->setFrameShape(QFrame::NoFrame);
    ScrollBoxViewContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxViewContainer->setWidgetResizable(false);
    auto* stack = new QWidget;
    stack->setObjectName("ViewStack");
    ScrollBoxViewContainer->setWidget(stack);
    ScrollBoxViewContainer->installEventFilter(this);
    outer->addWidget(ScrollBoxViewContainer, 1);

    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFixedHeight(kBottomBarHeight);
    GroupBox1->setAutoFillBackground(true);
    QPalette cream = GroupBox1->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    GroupBox1->setPalette(cream);
    GroupBox1->installEventFilter(this);
    outer->addWidget(GroupBox1);

    LabelSollwert = new QLabel(QStringLiteral("Sollwert:"), GroupBox1);
    LabelSollwert->setObjectName("LabelSollwert");
    EditSollwert = new QLineEdit(QStringLiteral("0"), GroupBox1);
    EditSollwert->setObjectName("EditSollwert");
    ButtonSollOk = new QPushButton(QString::fromUtf8("Übernehmen"), GroupBox1);
    ButtonSollOk->setObjectName("ButtonSollOk");
    ButtonSollOk->setDefault(true);
    QPalette red = ButtonSollOk->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    ButtonSollOk->setPalette(red);
    LabelUnit = new QLabel(QStringLiteral("ln/min"), GroupBox1);
    LabelUnit->setObjectName("LabelUnit");
    LabelUnit->hide();
    connect(ButtonSollOk, &QPushButton::clicked, this, [this] { ButtonSollOkClick(); });
    connect(EditSollwert, &QLineEdit::returnPressed, this, [this] { ButtonSollOkClick(); });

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

void TViewGasLoggerContainer::PlaceBottomBar() {
    const int width = GroupBox1->width();
    LabelSollwert->adjustSize();
    LabelSollwert->move(4, 10);
    int left = LabelSollwert->x() + LabelSollwert->width() + 4;
    EditSollwert->setGeometry(left, 7, 60, 22);
    left += 64;
    const int applyWidth = std::max(70, ButtonSollOk->sizeHint().width());
    ButtonSollOk->setGeometry(left, 5, applyWidth, 26);
    left += applyWidth + 4;
    LabelUnit->adjustSize();
    LabelUnit->move(left, 10);

    SpeedButton1->setGeometry(width - 24, 7, 20, 20);
    const int editLeft = width - 24 - 4 - 70;
    LabeledEdit1->setGeometry(editLeft, 12, 70, 20);
    ProgressBar1->setGeometry(editLeft, 5, 70, 5);
    LabeledEdit1Label->adjustSize();
    LabeledEdit1Label->move(editLeft - LabeledEdit1Label->width() - 4, 14);
    int right = LabeledEdit1Label->x() - 8;
    // The run buttons take their usual width unless the set-point group would be covered: then
    // they shrink to their captions.
    int leftEnd = 0;
    if (!EditSollwert->isHidden())
        leftEnd =
            (LabelUnit->isHidden() ? ButtonSollOk->geometry().right() : LabelUnit->geometry().right()) + 8;
    const std::array<QPushButton*, 3> buttons{BtnStop, BtnPause, BtnStart};
    std::array<int, 3> widths{};
    int needed = 2 * 4;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        needed += widths[i] = std::max(60, buttons[i]->sizeHint().width());
    if (right - needed < leftEnd)
        for (std::size_t i = 0; i < buttons.size(); ++i)
            widths[i] = buttons[i]->fontMetrics().horizontalAdvance(buttons[i]->text()) + 16;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        right -= widths[i];
        buttons[i]->setGeometry(right, 5, widths[i], 26);
        right -= 4;
    }
}

QWidget* TViewGasLoggerContainer::Stack() const {
    return ScrollBoxViewContainer->widget();
}

void TViewGasLoggerContainer::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    logic_.SetProject(document);
}

int TViewGasLoggerContainer::GetRunState() const {
    return logic_.GetRunState();
}

void TViewGasLoggerContainer::UpdateLanguage() {
    Label2->setText(qs(GetText(kChannelHeading)));
    Label5->setText(qs(GetText(kChartHeading)));
    Label4->setText(qs(GetText(kFunctionHeading)));
    BtnStart->setText(qs(GetText(kStart)));
    BtnPause->setText(qs(GetText(kPause)));
    BtnStop->setText(qs(GetText(kStop)));
    LabeledEdit1Label->setText(qs(GetText(kTime)));
    LabelSollwert->setText(qs(GetText(kEntryLabel)));
    ButtonSollOk->setText(qs(GetText(kApply)));
    SpeedButton1->setToolTip(qs(GetText(zoomShown_ ? kHintZoomShown : kHintZoomHidden)));
    for (QLabel* label : {Label2, Label5, Label4})
        label->adjustSize();
    Label4->move(Panel1->width() - Label4->width() - 4, 1);
    PlaceBottomBar();
    // The charts' captions and legends are the channels' names and the signals' labels: made anew.
    if (logic_.MixProject())
        RebuildChannelViews();
}

void TViewGasLoggerContainer::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate(notification);
        break;
    case WM_DOC_TICK:
        TickRefresh();
        break;
    case WM_DOC_FINISHED:
        logic_.Finished();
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

// ---------------------------------------------------------------- run control

void TViewGasLoggerContainer::BtnStartClick() {
    if (!GetDocument())
        return;
    logic_.Start();
    ProgressBar1->setRange(0, CLoggerContainerLogic::kProgressMaximum);
}

void TViewGasLoggerContainer::BtnPauseClick() {
    if (!GetDocument())
        return;
    if (logic_.Pause())
        ApplyButtons();
    else
        UpdateView();
}

void TViewGasLoggerContainer::BtnStopClick() {
    logic_.MixStop();
}

void TViewGasLoggerContainer::ButtonSollOkClick() {
    if (!GetDocument())
        return;
    const auto balloon =
        logic_.ApplySetpoint(EditSollwert->text().trimmed().toStdString(), LabelUnit->text().toStdString());
    if (balloon)
        Screen().showBalloonHint(EditSollwert->objectName().toStdString(), BalloonIcon::Error,
                                 balloon->heading, balloon->text, CMixContainerLogic::kBalloonMs);
}

void TViewGasLoggerContainer::ApplyButtons() {
    const CLoggerContainerLogic::Buttons& buttons = logic_.CurrentButtons();
    BtnStart->setEnabled(buttons.start);
    BtnPause->setEnabled(buttons.pause);
    BtnStop->setEnabled(buttons.stop);
    for (TViewGasChannel* view : channelViews_)
        view->Panel2->setEnabled(buttons.lampPanels);
}

void TViewGasLoggerContainer::TickRefresh() {
    logic_.Tick();
    ApplyButtons();
    LabeledEdit1->setText(qs(logic_.TimeText()));
    ProgressBar1->setValue(logic_.Progress());
}

// ---------------------------------------------------------------- views

bool TViewGasLoggerContainer::IsSetpointGroupShown() const {
    return !EditSollwert->isHidden();
}

void TViewGasLoggerContainer::ShowSetpointGroup() {
    const CMixContainerLogic::GroupLook look = CMixContainerLogic::SetpointGroup(logic_.MixMode());
    if (look == CMixContainerLogic::GroupLook::Keep)
        return;
    const bool show = look == CMixContainerLogic::GroupLook::Show;
    const bool changed = IsSetpointGroupShown() != show || LabelUnit->isHidden() == show;
    LabelSollwert->setVisible(show);
    EditSollwert->setVisible(show);
    ButtonSollOk->setVisible(show);
    LabelUnit->setVisible(show);
    if (changed)
        PlaceBottomBar();
}

void TViewGasLoggerContainer::UpdateView() {
    if (!GetDocument())
        return;
    ShowSetpointGroup();
    if (logic_.NeedsRebuild(channelViews_.size())) {
        RebuildChannelViews();
        return; // the rebuild ends with this refill
    }
    const std::vector<TViewGasChannel*> views = channelViews_;
    for (TViewGasChannel* view : views)
        view->UpdateView();
    logic_.AfterViewsUpdated();
}

void TViewGasLoggerContainer::RebuildChannelViews() {
    // The entry's unit is the first instrument's from the first build on: the design text would
    // name a unit the instruments may not use (a freshly opened project would show it).
    if (const auto unit = logic_.FirstChannelUnit()) {
        LabelUnit->setText(qs(*unit));
        LabelUnit->show();
        PlaceBottomBar();
    }
    for (TViewGasChannel* view : channelViews_) {
        view->hide();
        if (TDocument* channel = view->GetDocument())
            channel->RemoveView(view);
        else
            delete view;
    }
    channelViews_.clear();
    visibleCount_ = 0;
    TMixDocProject* project = logic_.MixProject();
    if (!project)
        return;

    const int width = CMixContainerLogic::ViewWidth(ScrollBoxViewContainer->width());
    for (std::int32_t i = 0; i < project->GetChannelCount(); ++i) {
        auto* view = new TViewGasChannel(nullptr);
        view->SetDocument(project->GetChannel(i));
        view->setParent(Stack());
        view->BuildChart();
        if (view->IsChannelOn()) {
            ++visibleCount_;
            view->setProperty("Tag", i);
            view->ShowChannel();
        } else {
            view->HideChannel();
        }
        view->setGeometry(0, view->y(), width, view->height());
        channelViews_.push_back(view);
    }
    logic_.ShowRunState();
    ApplyButtons();
    if (visibleCount_ == 0) {
        Stack()->resize(ScrollBoxViewContainer->width(), 0);
        return;
    }

    const double increment = CLoggerContainerLogic::AxisIncrement(logic_.MaxXAxis());
    for (TViewGasChannel* view : channelViews_) {
        if (!view->IsChannelOn())
            continue;
        CChartAxis& bottom = view->Chart2->bottomAxis();
        bottom.setLabelsVisible(true);
        bottom.setVisible(true);
        bottom.setLineColor(Qt::black);
        bottom.setLabelColor(Qt::black);
        bottom.setLabelFontSize(8);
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
    LayoutChannelViews(ScrollBoxViewContainer->height());
    UpdateView();
    TickRefresh();
}

void TViewGasLoggerContainer::LayoutChannelViews(int boxHeight) {
    TMixDocProject* project = logic_.MixProject();
    if (!project || static_cast<std::int32_t>(channelViews_.size()) != project->GetChannelCount())
        return;
    std::vector<bool> on;
    for (TViewGasChannel* view : channelViews_)
        on.push_back(view->IsChannelOn());
    const auto places = CMixContainerLogic::MixLayout(on, boxHeight);
    const int width = CMixContainerLogic::ViewWidth(ScrollBoxViewContainer->width());
    int bottom = 0;
    for (std::size_t j = 0; j < channelViews_.size(); ++j) {
        TViewGasChannel* view = channelViews_[j];
        if (!places[j].shown) {
            view->hide();
            continue;
        }
        view->setGeometry(0, places[j].top, width, places[j].height);
        bottom = std::max(bottom, places[j].top + places[j].height);
    }
    Stack()->resize(std::max(width, 0), bottom);
}

bool TViewGasLoggerContainer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == ScrollBoxViewContainer && GetDocument() && visibleCount_ != 0)
            LayoutChannelViews(static_cast<QResizeEvent*>(event)->size().height());
        else if (watched == GroupBox1)
            PlaceBottomBar();
        else if (watched == Panel1)
            Label4->move(Panel1->width() - Label4->width() - 4, 1);
    }
    return TView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- zoom

void TViewGasLoggerContainer::OnHuge() {
    const CLoggerContainerLogic::ZoomStep step = logic_.PressZoom(zoomWindow_ && zoomWindow_->isVisible());
    if (step.create) {
        zoomWindow_ = new QWidget(this, Qt::Window);
        zoomWindow_->setObjectName("ZoomWindow");
        zoomWindow_->resize(kZoomWidth, kZoomHeight);
        auto* layout = new QVBoxLayout(zoomWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        zoomContainer_ = new TViewGasLoggerContainer(zoomWindow_);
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

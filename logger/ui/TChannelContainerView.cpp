/*
 * Builds and drives what every container of stacked channel chart views shares: a grey heading
 * strip, a cream bottom bar with run buttons, time field, progress bar and zoom button, and a zoom
 * window holding a twin container of the same project. Derived containers call CreateHeadings,
 * CreateBottomBar and CreateRunControls in that order and supply the stack, the bar layout and
 * their own texts through pure virtuals. Document notifications arrive in Dispatch; a set-up
 * change is only queued, so the rebuild runs once from the event loop. After refills
 * AlignToSamples gives the stacked charts one time range, and after a moved window
 * AlignToNewestWindow slides them all to the newest one. Run state, rebuild flags, axis size and
 * zoom steps come from the CLoggerContainerLogic reference.
 */
#include "logger/ui/TChannelContainerView.h"

#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "logger/CChannelChartModel.h"
#include "logger/CChannelTable.h"
#include "logger/CLoggerContainerLogic.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TViewChannel.h"
#include "platform/Folders.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

// Text identifiers passed to GetText; the two zoom hints are chosen by whether the zoom window is
// shown.
constexpr int kStart = 312;
constexpr int kPause = 313;
constexpr int kStop = 314;
constexpr int kTime = 315;
constexpr int kChannelHeading = 317;
constexpr int kChartHeading = 318;
constexpr int kFunctionHeading = 319;
constexpr int kHintZoomShown = 977;
constexpr int kHintZoomHidden = 978;

// Fixed pixel heights of the heading strip and the bottom bar; the zoom window first opens at
// kZoomWidth by kZoomHeight.
constexpr int kTopBarHeight = 18;
constexpr int kBottomBarHeight = 35;
constexpr int kZoomWidth = 800;
constexpr int kZoomHeight = 600;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Pictures are read from the Images folder under the platform's resources folder.
QIcon Picture(const char* name) {
    const std::filesystem::path path = platform::resourcesFolder() / "Images" / name;
    return QIcon(qs(path.string()));
}

// The given text is only the first one; NameRunControls replaces it with the current language's
// text.
QLabel* Heading(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    label->setPalette(grey);
    return label;
}

// The earliest and the latest time of the table's samples (a sample without a time draws no point):
// after a clock set back the last row is not the latest.
std::optional<CChannelChartModel::TimeWindow> SampleSpan(const CChannelTable& table) {
    CChannelChartModel::TimeWindow span{0, 0, false};
    // No span when the table has no timed sample, so AlignToSamples leaves that chart out.
    if (!table.TimeSpan(span.minimum, span.maximum))
        return std::nullopt;
    return span;
}

} // namespace

// Only stores the reference: the logic belongs to the derived container and is not built yet.
TChannelContainerView::TChannelContainerView(QWidget* owner, CLoggerContainerLogic& logic)
    : TView(owner), runLogic_(logic) {}

// ---------------------------------------------------------------- parts

QVBoxLayout* TChannelContainerView::CreateHeadings() {
    // The column becomes this widget's layout; the derived container puts its views' area between
    // the strip added here and the bar CreateBottomBar appends.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(kTopBarHeight);
    // Label2 and Label5 sit at fixed x positions; Label4 is moved to the right end by
    // PlaceFunctionHeading on each resize of Panel1.
    Label2 = Heading(Panel1, "Label2", "Kanal | Aktionen");
    Label2->move(4, 1);
    Label5 = Heading(Panel1, "Label5", "Diagramm | Liste");
    Label5->move(253, 1);
    Label4 = Heading(Panel1, "Label4", "Funktion");
    // Through this filter eventFilter sees Panel1's resizes.
    Panel1->installEventFilter(this);
    column->addWidget(Panel1);
    return column;
}

void TChannelContainerView::CreateBottomBar(QVBoxLayout* column) {
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setFixedHeight(kBottomBarHeight);
    // Without autoFillBackground the palette's Window colour is not painted and the bar would not
    // show cream.
    GroupBox1->setAutoFillBackground(true);
    QPalette cream = GroupBox1->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    GroupBox1->setPalette(cream);
    // Every resize of the bar reaches eventFilter, which calls the derived PlaceBottomBar.
    GroupBox1->installEventFilter(this);
    column->addWidget(GroupBox1);
}

void TChannelContainerView::CreateRunControls() {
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
    // The bar covers 0 to the logic's fixed maximum and starts empty.
    ProgressBar1->setRange(0, CLoggerContainerLogic::kProgressMaximum);
    ProgressBar1->setValue(0);

    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setAutoRaise(true);
    // The inactive picture goes with a hidden zoom window; OnHuge swaps picture and hint at each
    // press.
    SpeedButton1->setIcon(Picture("buttonZoom_inactive.bmp"));
    SpeedButton1->setIconSize(QSize(18, 18));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { OnHuge(); });
}

// Lays the controls out from the right edge: a 20 px zoom button, a 4 px gap, then a 70 px column
// with the 5 px progress bar above the time field. Example: a bar 600 wide puts the button at x
// 576 and editLeft at 600 - 24 - 4 - 70 = 502.
int TChannelContainerView::PlaceRunControls() {
    const int width = GroupBox1->width();
    SpeedButton1->setGeometry(width - 24, 7, 20, 20);
    const int editLeft = width - 24 - 4 - 70;
    LabeledEdit1->setGeometry(editLeft, 12, 70, 20);
    ProgressBar1->setGeometry(editLeft, 5, 70, 5);
    // Fitted to its current text, so a label of any language length still ends 4 px left of the
    // field; the returned x is where the derived bar's run buttons must end.
    LabeledEdit1Label->adjustSize();
    LabeledEdit1Label->move(editLeft - LabeledEdit1Label->width() - 4, 14);
    return LabeledEdit1Label->x();
}

void TChannelContainerView::PlaceFunctionHeading() {
    // Right-aligned with a 4 px margin: Panel1 500 wide and Label4 60 wide put it at x 436.
    Label4->move(Panel1->width() - Label4->width() - 4, 1);
}

void TChannelContainerView::UpdateLanguage() {
    // The shared texts first, then the derived container's own.
    NameRunControls();
    NameOwnControls();
    // The container in the zoom window is this one's twin; it follows the language with it.
    if (zoomContainer_)
        zoomContainer_->UpdateLanguage();
}

void TChannelContainerView::NameRunControls() {
    Label2->setText(qs(GetText(kChannelHeading)));
    Label5->setText(qs(GetText(kChartHeading)));
    Label4->setText(qs(GetText(kFunctionHeading)));
    BtnStart->setText(qs(GetText(kStart)));
    BtnPause->setText(qs(GetText(kPause)));
    BtnStop->setText(qs(GetText(kStop)));
    LabeledEdit1Label->setText(qs(GetText(kTime)));
    // The hint follows the zoom window's visibility as OnHuge last recorded it.
    SpeedButton1->setToolTip(qs(GetText(zoomShown_ ? kHintZoomShown : kHintZoomHidden)));
}

// ---------------------------------------------------------------- project

void TChannelContainerView::SetDocument(TDocument* document) {
    // The view takes the document before the logic takes it as its project.
    TView::SetDocument(document);
    runLogic_.SetProject(document);
}

int TChannelContainerView::GetRunState() const {
    return runLogic_.GetRunState();
}

void TChannelContainerView::HandleFileName(const TDocNotification& notification) {
    // A new name changes nothing the channel views draw: refilling them here would read every sample
    // again (once more at each open and save).
    setWindowTitle(QString::fromStdString(notification.Text()));
}

void TChannelContainerView::Dispatch(const TDocNotification& notification) {
    // Notifications not listed here go on to TView's own handling.
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate(notification);
        break;
    case WM_DOC_TICK:
        TickRefresh();
        break;
    case WM_DOC_FINISHED:
        RunFinished();
        break;
    case WM_DOC_SETUP_CHANGED:
        // Never rebuilds here; QueueRebuild defers it to the event loop.
        QueueRebuild();
        break;
    default:
        TView::Dispatch(notification);
        break;
    }
}

bool TChannelContainerView::eventFilter(QObject* watched, QEvent* event) {
    // Only resize events of the two bars are acted on; every event still goes on to TView, so none
    // is swallowed.
    if (event->type() == QEvent::Resize) {
        if (watched == GroupBox1)
            PlaceBottomBar();
        else if (watched == Panel1)
            PlaceFunctionHeading();
    }
    return TView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- run control

void TChannelContainerView::BtnStartClick() {
    // Without a project the buttons do nothing.
    if (!GetDocument())
        return;
    runLogic_.Start();
    // After Start the progress bar again spans 0 to kProgressMaximum.
    ProgressBar1->setRange(0, CLoggerContainerLogic::kProgressMaximum);
}

void TChannelContainerView::BtnPauseClick() {
    if (!GetDocument())
        return;
    // Pause's result picks the refresh: true re-applies the button states, false refreshes the
    // whole view.
    if (runLogic_.Pause())
        ApplyButtons();
    else
        UpdateView();
}

// ---------------------------------------------------------------- views

void TChannelContainerView::RetireView(TView* view) {
    // Hidden first so it vanishes at once; the pointer must not be used after this call, in either
    // branch.
    view->hide();
    if (TDocument* channel = view->GetDocument())
        channel->RemoveView(view);
    else
        delete view;
}

std::vector<TChannelChartView::THeldRows>
TChannelContainerView::RetireViews(const std::vector<TViewChannel*>& views) {
    std::vector<TChannelChartView::THeldRows> held;
    for (TViewChannel* view : views) {
        // Only views that still hold rows give them up; the others are retired without.
        if (auto rows = view->GiveRows())
            held.push_back(std::move(*rows));
        RetireView(view);
    }
    return held;
}

void TChannelContainerView::AddChannelView(TViewChannel& view, TDocument* channel, std::int32_t index,
                                           QWidget* stack, int width,
                                           std::vector<TChannelChartView::THeldRows>& held) {
    // Held rows are matched to logger channels by InstanceId, and a matched entry leaves `held` so
    // no two views take the same rows; unmatched entries stay with the caller.
    if (const auto* logger = dynamic_cast<const TDocLoggerChannel*>(channel)) {
        const auto rows = std::find_if(held.begin(), held.end(), [&](const TChannelChartView::THeldRows& r) {
            return r.channel == logger->InstanceId();
        });
        if (rows != held.end()) {
            view.OfferRows(std::move(*rows));
            held.erase(rows);
        }
    }
    // The rows are offered before SetDocument and BuildChart, so the view has them when it builds.
    view.SetDocument(channel);
    view.setParent(stack);
    view.BuildChart();
    // visibleCount_ counts only switched-on views, and only they get their stack index as "Tag".
    if (view.IsChannelOn()) {
        ++visibleCount_;
        view.setProperty("Tag", index);
        view.ShowChannel();
    } else {
        view.HideChannel();
    }
    // Only the width changes; the view keeps its y and height.
    view.setGeometry(0, view.y(), width, view.height());
    // During RebuildOrRefillStack's loop refillingViews_ is set, so the range is aligned once
    // after the loop; a refill at any other time aligns at once.
    connect(&view, &TChannelChartView::Refilled, this, [this] {
        if (!refillingViews_)
            AlignToSamples();
    });
    // A window moved in any chart slides every other chart to the newest window.
    connect(&view, &TChannelChartView::TimeWindowMoved, this, [this] { AlignToNewestWindow(); });
}

bool TChannelContainerView::SwitchedOnChanged() const {
    for (TViewChannel* view : StackedViews()) {
        const auto* channel = dynamic_cast<const TDocLoggerChannel*>(view->GetDocument());
        // Views whose document is not a logger channel are skipped.
        if (channel && channel->GetChannelOnOff() != view->IsChannelOn())
            return true;
    }
    return false;
}

void TChannelContainerView::QueueRebuild() {
    // Only a request the logic accepts posts the call, and TakeRebuild decides at delivery whether
    // it still runs, so several set-up changes before the event loop turns give one rebuild.
    if (runLogic_.RequestRebuild())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (runLogic_.TakeRebuild())
                    RebuildChannelViews();
            },
            Qt::QueuedConnection);
}

bool TChannelContainerView::RebuildOrRefillStack() {
    // A changed channel count rebuilds at once.
    if (runLogic_.NeedsRebuild(StackedViews().size())) {
        RebuildChannelViews();
        return true;
    }
    // A failure or a re-arm: the channels of one pass or one Start switch with a notice each, and the
    // stack is rebuilt once after them all.
    if (SwitchedOnChanged()) {
        QueueRebuild();
        return true;
    }
    // A view that took its channel's share of the same notice holds every sample already, and its
    // refill reads nothing.
    refillingViews_ = true;
    for (TViewChannel* view : StackedViews())
        view->UpdateView();
    refillingViews_ = false;
    AlignToSamples();
    // The logic is told only after the views are refilled and aligned.
    runLogic_.AfterViewsUpdated();
    return false;
}

void TChannelContainerView::FillHeldZoomWindows() {
    // Only views holding a zoom window are refilled.
    for (TViewChannel* view : StackedViews())
        if (view->ZoomWindow())
            view->UpdateView();
}

// Walks the switched-on views: labelStep ends as the lowest shown chart's increment, and only
// charts that draw points add their sample span. The common window of all spans is applied to
// every chart that does not show its whole time; with no span the window runs from now for
// MaxXAxis.
void TChannelContainerView::AlignToSamples() {
    const std::vector<TViewChannel*> views = StackedViews();
    std::vector<CChannelChartModel::TimeWindow> spans;
    double labelStep = 0;
    for (TViewChannel* view : views) {
        if (!view->IsChannelOn())
            continue;
        // The shown charts have label steps as the rebuild set them (the design's, or one a refill
        // widened), the lowest one shows them.
        labelStep = view->Chart2->bottomAxis().increment();
        if (view->DrawsPoints())
            if (const auto span = SampleSpan(view->TableModel()->Table()))
                spans.push_back(*span);
    }
    const double designStep = CLoggerContainerLogic::AxisIncrement(runLogic_.MaxXAxis());
    // A lowest chart without labels (step 0) passes 0, and the increments are then left alone
    // below.
    auto common = CChannelChartModel::CommonRefillWindow(spans, labelStep > 0 ? designStep : 0.0);
    if (!common) {
        const TDateTime now = Now();
        // Example: now = N gives the window N to N + MaxXAxis with the design step.
        common = CChannelChartModel::LabelledWindow{{now, now + runLogic_.MaxXAxis(), false}, designStep};
    }
    for (TViewChannel* view : views) {
        if (view->ShowsWholeTime())
            continue;
        CChartAxis& bottom = view->Chart2->bottomAxis();
        bottom.setRange(common->window.minimum, common->window.maximum);
        if (labelStep > 0)
            bottom.setIncrement(common->labelStep);
    }
}

void TChannelContainerView::AlignToNewestWindow() {
    const std::vector<TViewChannel*> views = StackedViews();
    CChartAxis* newest = nullptr;
    // Only fixed-scaled axes of charts that do not show their whole time can lead; the one with
    // the greatest maximum wins, the first on a tie.
    for (TViewChannel* view : views) {
        CChartAxis& bottom = view->Chart2->bottomAxis();
        if (view->ShowsWholeTime() || bottom.scaling() != CChartAxis::Scaling::Fixed)
            continue;
        if (!newest || bottom.maximum() > newest->maximum())
            newest = &bottom;
    }
    if (!newest)
        return;
    const double minimum = newest->minimum();
    const double maximum = newest->maximum();
    // The window slides with its width again: five label steps in it, as designed.
    const double designStep = CLoggerContainerLogic::AxisIncrement(runLogic_.MaxXAxis());
    for (TViewChannel* view : views) {
        CChartAxis& bottom = view->Chart2->bottomAxis();
        if (view->ShowsWholeTime())
            continue;
        // The leading axis keeps its range; the others take it only when it differs.
        if (&bottom != newest && (bottom.minimum() != minimum || bottom.maximum() != maximum))
            bottom.setRange(minimum, maximum);
        // An axis with increment 0 shows no labels and keeps it.
        if (bottom.increment() > 0 && bottom.increment() != designStep)
            bottom.setIncrement(designStep);
    }
}

void TChannelContainerView::OpenEmptyTimeWindow(TViewChannel& view, CChartAxis& bottom) {
    const auto* channel = dynamic_cast<const TDocLoggerChannel*>(view.GetDocument());
    // Only a logger channel with no values gets the window; a chart with samples keeps its range.
    if (channel && channel->GetValueCount() == 0) {
        const TDateTime now = Now();
        bottom.setMinimum(now);
        bottom.setMaximum(now + runLogic_.MaxXAxis());
    }
}

// ---------------------------------------------------------------- zoom

void TChannelContainerView::OnHuge() {
    // The logic gets whether the window is visible now and answers whether to create or show it,
    // and which picture and hint to use.
    const CLoggerContainerLogic::ZoomStep step = runLogic_.PressZoom(zoomWindow_ && zoomWindow_->isVisible());
    if (step.create) {
        // A top-level window owned by this view; zoomWindow_ and zoomContainer_ are QPointers, so
        // they read null once Qt deletes what they point to.
        zoomWindow_ = new QWidget(this, Qt::Window);
        zoomWindow_->setObjectName("ZoomWindow");
        zoomWindow_->resize(kZoomWidth, kZoomHeight);
        auto* layout = new QVBoxLayout(zoomWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        zoomContainer_ = MakeZoomContainer(zoomWindow_);
        layout->addWidget(zoomContainer_);
        // The twin is shown, given the project, named and rebuilt; its own zoom button is hidden
        // so it cannot open a zoom window of its own.
        zoomWindow_->show();
        zoomContainer_->SetDocument(GetDocument());
        zoomContainer_->UpdateLanguage();
        zoomContainer_->RebuildChannelViews();
        zoomContainer_->SpeedButton1->hide();
        // As a view of the project the twin receives the project's notifications too.
        if (TDocument* project = GetDocument())
            project->AddView(zoomContainer_);
    } else if (zoomWindow_) {
        zoomWindow_->setVisible(step.show);
    }
    // Taken from the window's real visibility, not from the step.
    zoomShown_ = zoomWindow_ && zoomWindow_->isVisible();
    // A window the user asks for comes up in front of the main window, ready for the keyboard.
    if (zoomShown_) {
        zoomWindow_->raise();
        zoomWindow_->activateWindow();
    }
    SpeedButton1->setIcon(Picture(step.picture));
    SpeedButton1->setToolTip(qs(GetText(step.hint)));
}

/*
 * Runs one lookup-document operation on the TStateMachine worker while this window sweeps a
 * progress bar and charts the table before and after adjustment and the deviation between them.
 * The Start methods record the wanted state and start the worker once. The worker calls back
 * through the Do methods and posts its wishes with QueueRequest. The user-interface thread drains
 * those requests in order through RunRequests and Carry. The running_ flag is set on start and
 * cleared by the Idle, Close and completion requests; closeEvent and reject consult it. Document
 * updates reach Notify, are copied on the notifying thread and are drawn by UpdateChart, which
 * rescales the curves with ScaleCurves.
 */
#include "correction/ui/TFormProcess.h"

#include "correction/CProcessChartData.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/ChartShownSize.h"
#include "shell/CatchPattern.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The interval of OnTimer. The bar moves one step per tick, so a sweep from 0 to 100 takes 100
// ticks, which is 20 seconds.
constexpr int kAnimationMs = 200;
// The modal result when the window closes itself (cancel).
constexpr int kClosedByWorker = 2;

// The room above and below the curves, as a share of their span: no point is drawn on the plot's
// edge or on the axis line.
constexpr double kCurveMargin = 0.04;

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

// The type of the device selected in the container, or 0 when none is selected. UpdateChart passes
// it to CProcessChartData::Compute.
int selectedDeviceType() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    return device ? device->getType() : 0;
}

// Replaces the series' points with the given ones, in their order. An empty vector leaves the
// series empty.
void fill(CChartSeries& series, const std::vector<CProcessChartData::TPoint>& points) {
    series.clear();
    for (const CProcessChartData::TPoint& point : points)
        series.append(point.x, point.y);
}

} // namespace

// Lays the two charts side by side in a splitter, above the progress bar. The worker is created
// last, bound to this window, and it does not start until a Start method runs.
TFormProcess::TFormProcess(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("FormProcess");
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    setPalette(cream);
    resize(552, 322);

    Panel1 = new QSplitter(Qt::Horizontal, this);
    Panel1->setObjectName("Panel1");
    Chart1 = new CChart(Panel1);
    Chart1->setObjectName("Chart1");
    Chart1->bottomAxis().setDateTime(false);
    Chart1->bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
    Chart1->leftAxis().setScaling(CChartAxis::Scaling::Automatic);
    Chart1->legend().setVisible(true);
    Chart1->legend().setSeriesColoredFont(true);
    Chart1->legend().placeAbovePlot();
    LayOutAtShownSize(*Chart1);
    Chart2 = new CChart(Panel1);
    Chart2->setObjectName("Chart2");
    Chart2->bottomAxis().setDateTime(false);
    Chart2->bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
    Chart2->legend().setVisible(false);
    // Chart2's value axis starts at -1 to 1. This is the same range that UpdateChart falls back to
    // when the deviation has no span.
    Chart2->leftAxis().setRange(-1, 1);

    Series2 = &Chart1->addSeries(QString(), QColor(0, 160, 0), true);
    Series1 = &Chart1->addSeries(QString(), QColor(220, 0, 0), true);
    // Used for second-series instruments only.
    Series4 = &Chart1->addSeries(QString(), QColor(0, 160, 0), true);
    Series11 = &Chart1->addSeries(QString(), QColor(220, 0, 0), true);
    // The second-series pair stays inactive and out of the legend until UpdateChart draws a
    // second-series instrument. Because they are inactive, ScaleCurves also leaves them out until
    // then.
    for (CChartSeries* series : {Series4, Series11}) {
        series->setActive(false);
        series->setShowInLegend(false);
    }
    FastLineSeries1 = &Chart2->addSeries(QString(), QColor(220, 0, 0), true);

    PgBLoad = new QProgressBar(this);
    PgBLoad->setObjectName("PgBLoad");
    // During a run OnTimer moves the bar, and a BarFull request sets it to 100.
    PgBLoad->setRange(0, 100);
    PgBLoad->setValue(0);
    PgBLoad->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1, 1);
    layout->addWidget(PgBLoad);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kAnimationMs);
    // Only the AnimationOn and AnimationOff requests start and stop this timer.
    connect(Timer1, &QTimer::timeout, this, &TFormProcess::OnTimer);

    thread_ = std::make_unique<TStateMachine>(*this);
}

TFormProcess::~TFormProcess() {
    // Order: no more notifications from the document, then the worker ends (it is idle or done: the
    // operation never waits for this thread), then what it left is carried out.
    DetachFromDocuments();
    thread_->Terminate();
    thread_->WaitFor();
    // The queue is swapped out under the lock, so that Carry below runs without holding
    // requestsMutex_.
    std::deque<TProcessRequest> left;
    {
        std::lock_guard lock(requestsMutex_);
        left.swap(requests_);
    }
    // Only exception reports and the instrument release are carried out here. The animation, bar,
    // idle and close requests left in the queue are dropped.
    for (const TProcessRequest& request : left)
        if (request.kind == TProcessRequest::EKind::ShowException ||
            request.kind == TProcessRequest::EKind::Release)
            Carry(request);
    thread_.reset();
}

// A null document stays null. Every Do method then returns false, and Notify ignores updates.
void TFormProcess::SetDocument(TDocLookup* document) {
    document_ = document;
    if (document_)
        document_->AddView(this);
}

// ---------------------------------------------------------------- starting

void TFormProcess::StartProcess() {
    requestedState_ = TStateMachine::StateProcess;
    Start();
}

void TFormProcess::StartUndo() {
    requestedState_ = TStateMachine::StateUndo;
    Start();
}

void TFormProcess::StartPreview() {
    requestedState_ = TStateMachine::StatePreview;
    Start();
}

void TFormProcess::StartReturnToBackup() {
    requestedState_ = TStateMachine::StateReturnToBackup;
    Start();
}

// A second start while the worker runs is ignored, so the first operation's state stands. running_
// is set before the worker starts, so a close attempt made straight after is already refused.
void TFormProcess::Start() {
    if (thread_->Started())
        return;
    thread_->SetState(requestedState_);
    running_ = true;
    thread_->Start();
}

// ---------------------------------------------------------------- the worker's side

bool TFormProcess::DoProcess() {
    // Runs on the worker thread. Returns false when no document is set or when the operation
    // reports failure.
    return document_ && document_->Process();
}

bool TFormProcess::DoUndo() {
    return document_ && document_->Undo();
}

bool TFormProcess::DoReturnToBackup() {
    return document_ && document_->ReturnToBackup();
}

// Unlike the other operations, an exception from the preview is caught here and counts as failure.
// The outcome is stored in the atomic previewSucceeded_ so the user-interface thread can read it.
bool TFormProcess::DoPreview() {
    bool previewed = false;
    try {
        previewed = document_ && document_->PreViewLookup();
    } catch (...) {
        previewed = false;
    }
    previewSucceeded_ = previewed;
    return previewed;
}

// Called from the worker. Only the push that finds the queue empty posts RunRequests, because one
// RunRequests call drains everything queued until it ends. For example, three requests in a row
// give one posted call that carries out all three.
void TFormProcess::QueueRequest(TProcessRequest request) {
    bool post = false;
    {
        std::lock_guard lock(requestsMutex_);
        post = requests_.empty();
        requests_.push_back(std::move(request));
    }
    if (post)
        QMetaObject::invokeMethod(this, &TFormProcess::RunRequests, Qt::QueuedConnection);
}

void TFormProcess::RunRequests() {
    // A box shown by a request runs a nested event loop; requests queued meanwhile wait for it, so
    // that they are carried out in order by the loop below.
    if (carrying_)
        return;
    carrying_ = true;
    // Each request is taken out under the lock and carried out without it. This lets the worker
    // keep queuing while a message box is open.
    for (;;) {
        TProcessRequest request;
        {
            std::lock_guard lock(requestsMutex_);
            if (requests_.empty())
                break;
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        Carry(request);
    }
    carrying_ = false;
}

// Runs on the user-interface thread, called either from RunRequests or from the destructor.
void TFormProcess::Carry(const TProcessRequest& request) {
    using K = TProcessRequest::EKind;
    switch (request.kind) {
    case K::AnimationOn:
        Timer1->start();
        break;
    case K::AnimationOff:
        Timer1->stop();
        break;
    case K::BarFull:
        PgBLoad->setValue(100);
        break;
    case K::Idle:
        running_ = false;
        break;
    // The box blocks until the user confirms it. Only then is the operation marked ended and the
    // window closed with kClosedByWorker.
    case K::CompletionBoxAndClose:
        Screen().messageBox(GetText(request.text), GetText(request.caption), MsgButtons::Ok,
                            MsgIcon::Information);
        running_ = false;
        done(kClosedByWorker);
        break;
    case K::Close:
        running_ = false;
        done(kClosedByWorker);
        break;
    case K::ShowException:
        ShowCaughtException(request.failure, ClassNameOf(*this), EXC_WHERE);
        break;
    case K::Release:
        // A static call that needs no worker instance, so the destructor can still carry it out.
        TStateMachine::ReleaseInstruments();
        break;
    }
}

// ---------------------------------------------------------------- the window

void TFormProcess::UpdateLanguage() {
    // Both pairs of curves get the same two titles, so the legend reads the same whichever pair is
    // drawn.
    Chart1->setTitle(text(307));
    Chart2->setTitle(text(308));
    Series1->setTitle(text(310));
    Series2->setTitle(text(311));
    Series11->setTitle(text(310));
    Series4->setTitle(text(311));
}

// Each showing starts with fresh titles and empty first-series curves.
void TFormProcess::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateLanguage();
    Series1->clear();
    Series2->clear();
}

// While running_ is set the close is ignored and the window stays open. Otherwise the worker is
// told to end before the dialog closes.
void TFormProcess::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    thread_->Terminate();
    QDialog::closeEvent(event);
}

void TFormProcess::reject() {
    // Esc and the close box: not while the instrument is being worked on.
    if (running_)
        return;
    // As in closeEvent, the worker is told to end before the dialog is rejected.
    thread_->Terminate();
    QDialog::reject();
}

// Bounces the bar between 0 and 100. step_ starts at 0, turns to 1 at position 0 and to -1 at 100.
// From a fresh window the values run 1, 2, … 100, 99, … 0, 1, and so on.
void TFormProcess::OnTimer() {
    if (position_ == 100)
        step_ = -1;
    if (position_ == 0)
        step_ = 1;
    position_ += step_;
    PgBLoad->setValue(position_);
}

// ---------------------------------------------------------------- the charts

void TFormProcess::Notify(TDocNotification notification) {
    // Only WM_DOC_UPDATE redraws. Other notifications are ignored, as are any that arrive after
    // the document has gone.
    if (notification.message != WM_DOC_UPDATE || !document_)
        return;
    // Copied here, on the notifying thread: the worker may change the tables again before the
    // user-interface thread draws.
    TDocLookup::TLutCopies tables = document_->CopyLuts();
    // On the user-interface thread the copy is drawn at once. From any other thread it is moved
    // into a queued lambda, which hands it to UpdateChart later.
    if (QThread::currentThread() == thread()) {
        UpdateChart(tables);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, tables = std::move(tables)] { UpdateChart(tables); }, Qt::QueuedConnection);
}

// Deletes the window directly only on its own thread. From any other thread, deleteLater defers
// the deletion to the window's event loop.
void TFormProcess::DestroyView() {
    if (QThread::currentThread() == thread())
        delete this;
    else
        deleteLater();
}

// Forgets the document when it is the one this window shows, so that Notify and the Do methods no
// longer reach it.
void TFormProcess::DocumentDestroyed(TDocument& document) {
    if (&document == document_)
        document_ = nullptr;
}

void TFormProcess::UpdateChart(const TDocLookup::TLutCopies& tables) {
    const CProcessChartData::TResult result =
        CProcessChartData::Compute(selectedDeviceType(), tables.before, tables.after);
    using D = CProcessChartData::EDrawing;
    // With D::None every chart keeps what it showed before.
    if (result.drawing == D::None)
        return;
    if (result.drawing == D::FirstSeries) {
        fill(*Series2, result.before);
        fill(*Series1, result.after);
    } else {
        // Activating the second-series pair brings it into ScaleCurves, but it stays out of the
        // legend.
        Series4->setActive(true);
        Series11->setActive(true);
        fill(*Series4, result.before);
        fill(*Series11, result.after);
        Series4->setShowInLegend(false);
        Series11->setShowInLegend(false);
    }
    // Scaling runs after both curves are filled, because it reads their minimum and maximum
    // values.
    ScaleCurves();
    fill(*FastLineSeries1, result.deviation);
    // A range of 0 to 0 (no deviation at all) would leave nothing to draw against.
    if (result.axisMaximum > result.axisMinimum)
        Chart2->leftAxis().setRange(result.axisMinimum, result.axisMaximum);
    else
        Chart2->leftAxis().setRange(-1, 1);
    update();
}

// Sets Chart1's value axis from the lowest and highest points of all active, non-empty curve
// series, adding kCurveMargin of the span below and above. For example, values from 10 to 20 give
// a span of 10 and a range of 9.6 to 20.4.
void TFormProcess::ScaleCurves() {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (CChartSeries* series : {Series1, Series2, Series4, Series11})
        if (series->isActive() && series->count() > 0) {
            lowest = std::min(lowest, series->minimumValue());
            highest = std::max(highest, series->maximumValue());
        }
    // If no active series has points, both bounds stay infinite and the axis is left unchanged.
    if (!std::isfinite(lowest) || !std::isfinite(highest))
        return;
    // A flat curve has no span, so a tenth of its value is used instead, at least 1. For example,
    // all points at 50 give a span of 5 and a range of 49.8 to 55.2.
    const double span = highest > lowest ? highest - lowest : std::max(std::abs(lowest) * 0.1, 1.0);
    Chart1->leftAxis().setRange(lowest - kCurveMargin * span, lowest + (1.0 + kCurveMargin) * span);
}

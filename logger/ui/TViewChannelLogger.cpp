/*
 * A channel chart view with no number panel and no lamps: a legend with check boxes at a fixed
 * place, a chart that takes the focus and copies itself to the clipboard on a key, and a view that
 * fills its parent when the parent has no layout. BuildChart builds the chart from the plan,
 * UpdateView refills with the setups' axis ranges, DrawNewSamples draws only the samples after
 * those drawn. Its time-window width is its own static, shared by all views of this class, and
 * both constructors reset it.
 */
#include "logger/ui/TViewChannelLogger.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/CRowTableView.h"
#include "logger/CChannelTable.h"
#include "logger/TDocLoggerChannel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace {

constexpr double kFirstWindowWidth = 0.001;
constexpr int kButtonPanelWidth = 27;
// Legend place in pixels used by BuildChart and by the zoom view.
const QPoint kLegendPosition(100, 0);

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

double TViewChannelLogger::windowWidth_ = 0.0001;

TViewChannelLogger::TViewChannelLogger(QWidget* owner)
    : TChannelChartView(owner, CChannelChartModel::Options()) {
    windowWidth_ = kFirstWindowWidth;
    CreateComponents();
}

TViewChannelLogger::TViewChannelLogger(QWidget* ownerFrame, int kind)
    : TChannelChartView(ownerFrame, CChannelChartModel::Options()), ownerFrame_(ownerFrame), kind_(kind) {
    windowWidth_ = kFirstWindowWidth;
    CreateComponents();
}

TViewChannelLogger::~TViewChannelLogger() {
    // No notification may reach the view while its parts go.
    DetachFromDocuments();
    // This view deletes its zoom window itself.
    delete ZoomWindow();
}

void TViewChannelLogger::CreateComponents() {
    QHBoxLayout* row = CreateFrame();
    CreateChart(row);
    // The plot takes the mouse and the keys.
    for (QWidget* w : Chart2->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::StrongFocus);
    Chart2->setFocusPolicy(Qt::StrongFocus);
    // Every chart child present now gets this filter, so its key presses reach the copy test
    // below.
    for (QWidget* w : Chart2->findChildren<QWidget*>())
        w->installEventFilter(this);
    CreateSeriesLabel();
    BeginButtonPanel(kButtonPanelWidth, QSize(25, 25), QSize(22, 22));
    EndButtonPanel(row);
    CreateTableAndMenu();
}

void TViewChannelLogger::BuildChart() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    GroupBox2->setTitle(qs(CChannelChartModel::Caption(*channel)));
    SetChannelOn(channel->GetChannelOnOff());

    // Fill the parent: a layout of the creator's places the view itself.
    if (QWidget* parent = parentWidget(); parent && !parent->layout()) {
        setGeometry(parent->rect());
        // The filter then keeps the view at the parent's size on every resize and move.
        parent->installEventFilter(this);
    }

    Chart2->removeAllSeries();
    CChartLegend& legend = Chart2->legend();
    // Check boxes and coloured names for every series, whether active or not.
    legend.setCheckBoxes(true);
    legend.setSeriesColoredFont(true);
    legend.setVisible(true);
    legend.setPosition(kLegendPosition);
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setVisible(true);
    bottom.setLabelsVisible(true);
    bottom.setLabelFontSize(8);
    bottom.setLabelColor(Qt::black);
    // The time axis is visible, labelled and automatic; value axes start automatic and hidden.
    bottom.setScaling(CChartAxis::Scaling::Automatic);
    for (CChartAxis* axis : {&Chart2->leftAxis(), &Chart2->rightAxis()}) {
        axis->setScaling(CChartAxis::Scaling::Automatic);
        axis->setVisible(false);
    }
    Chart2->setMargins(CChannelChartModel::kMarginLeft, Chart2->marginTop(), CChannelChartModel::kMarginLeft,
                       Chart2->marginBottom());

    TakePlan(Model().Build(*channel, LineWidth(), Chart2->leftAxis().title().toStdString(),
                           Chart2->rightAxis().title().toStdString()),
             channel->GetSignals());
    // The stored chart or table mode is shown, then the zoom window is taken over.
    ShowStoredViewMode(*channel);
    TakeOverZoomWindow();
}

void TViewChannelLogger::UpdateView() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    BeginRefill(*channel);

    // An invisible signal gets no axis range: its series only sits on the left axis, whose range
    // belongs to the visible signal that took it.
    const TSetupSignals setups = channel->GetSignals();
    const int seriesCount = Chart2->seriesCount();
    // Active series take the setup's range without any check that a scale was stored.
    for (int i = 0; i < seriesCount && static_cast<std::size_t>(i) < setups.size(); ++i) {
        CChartSeries& series = Chart2->series(i);
        if (series.isActive())
            series.valueAxis().setRange(setups[static_cast<std::size_t>(i)].ScaleYMin,
                                        setups[static_cast<std::size_t>(i)].ScaleYMax);
    }

    RefillFrom([&](CChannelTable& table) {
        // The refill appends all samples from index 0 without action columns.
        return Model().AppendChannelSamples(*channel, 0, SignalNames(), table, false);
    });
}

void TViewChannelLogger::DrawNewSamples() {
    DrawSamplesAfterDrawn(*Channel(), [&](const TDataLogValues& samples, CChannelTable& rows) {
        Model().AppendSamples(samples, SignalNames(), rows, true);
    });
}

void TViewChannelLogger::SetupZoomView() {
    BecomeZoomView();
    // A zoom view hides FlowPanel2 and refills at once.
    FlowPanel2->hide();
    UpdateView();
}

TViewChannelLogger* TViewChannelLogger::MakeZoomView(QWidget* window) {
    return new TViewChannelLogger(window);
}

void TViewChannelLogger::FillZoomView() {
    TViewChannelLogger* zoom = ZoomView();
    // Texts go first here; the axis titles are copied from this view after the build, and the
    // legend is set up again.
    zoom->UpdateLanguage();
    zoom->BuildChart();
    zoom->Chart2->leftAxis().setTitle(Chart2->leftAxis().title());
    zoom->Chart2->rightAxis().setTitle(Chart2->rightAxis().title());
    CChartLegend& legend = zoom->Chart2->legend();
    legend.setCheckBoxes(true);
    legend.setPosition(kLegendPosition);
    legend.setSeriesColoredFont(true);
    legend.setVisible(true);
    zoom->SetupZoomView();
    zoom->ShowChannel();
}

bool TViewChannelLogger::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Keys from the parent are not handled as copy keys.
        if (watched == parentWidget())
            break;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrlC = key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier);
        const bool typedC = event->type() == QEvent::KeyPress && key->text() == QStringLiteral("C");
        // Ctrl+C counts on press and release, a capital C on press only; either copies the chart
        // and the event goes no further.
        if (ctrlC || typedC) {
            CopyChartToClipboard();
            return true;
        }
        break;
    }
    case QEvent::Resize:
    case QEvent::Move:
        // A parent without a layout keeps the view at its size; a chart resize fits a visible
        // table.
        if (watched == parentWidget() && !parentWidget()->layout())
            setGeometry(parentWidget()->rect());
        else if (watched == Chart2 && !StringGrid1->isHidden())
            FitGridToChart();
        break;
    default:
        break;
    }
    return TView::eventFilter(watched, event);
}

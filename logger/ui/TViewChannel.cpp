/*
 * One channel's chart view with action lamps. BuildChart lays out chart and table from a
 * CChannelChartModel plan and makes one lamp per action, each a TImageSwitch in Panel2 paired with
 * a colour line on the chart. UpdateView refills from the channel and then moves the lamp count
 * one step toward the project's action columns; DrawNewSamples draws the queued samples and lets
 * CActionLamps say which lamps change state. A lamp click edits its action in TDlgBoolSigAction
 * and has the project announce the change. lamps_, lines_ and lampModel_ grow and shrink together,
 * index for index.
 */
#include "logger/ui/TViewChannel.h"

#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColorLine.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/CRowTableView.h"
#include "foundation/ui/TImageSwitch.h"
#include "logger/CChannelTable.h"
#include "logger/IChannelProject.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TDlgBoolSigAction.h"
#include "platform/Trace.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// Tooltip text of the legend button set by UpdateLanguage; CycleLegend later replaces it with each
// step's own hint.
constexpr int kHintLegendHidden = 982;

// The public constructor resets the shared width to this; the protected one leaves it as it is.
constexpr double kFirstWindowWidth = 0.001;
constexpr int kButtonPanelWidth = 25;
constexpr int kNumberPanelWidth = 32;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Legend font size 8 when there is no main window.
int LegendSize() {
    IMainWindowServices* window = MainWindow();
    return window ? window->GetGraphLegendSize() : 8;
}

} // namespace

// Replaced by kFirstWindowWidth as soon as a view is made through the public constructor.
double TViewChannel::windowWidth_ = 0.0001;

TViewChannel::TViewChannel(QWidget* owner)
    : TChannelChartView(owner, CChannelChartModel::ChannelViewOptions()) {
    windowWidth_ = kFirstWindowWidth;
    CreateComponents();
}

TViewChannel::TViewChannel(QWidget* owner, const CChannelChartModel::Options& options)
    : TChannelChartView(owner, options) {
    CreateComponents();
}

TSetupSignals TViewChannel::ChartSignals(TDocLoggerChannel& channel) {
    return channel.GetSignals();
}

CChannelChartModel::ChartPlan TViewChannel::BuildPlan(TDocLoggerChannel& channel, int lineWidth) {
    // The plan gets the axis titles the chart shows now.
    return Model().Build(channel, lineWidth, Chart2->leftAxis().title().toStdString(),
                         Chart2->rightAxis().title().toStdString());
}

void TViewChannel::PlaceLegend() {
    CChartLegend& legend = Chart2->legend();
    // Legend at the top, starting at the chart's horizontal middle.
    legend.setPosition(QPoint(Chart2->width() / 2, 0));
    legend.setFontSize(LegendSize());
}

// Goes through the public constructor, so making a zoom view also resets the shared time-window
// width to its first value.
TViewChannel* TViewChannel::MakeZoomView(QWidget* window) {
    return new TViewChannel(window);
}

TViewChannel::~TViewChannel() {
    // Detaches before the members go, so no document message reaches a half-destroyed view.
    DetachFromDocuments();
}

void TViewChannel::CreateComponents() {
    QHBoxLayout* row = CreateFrame();

    Panel1 = new QLabel(GroupBox2);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(kNumberPanelWidth);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    // Gray number on the light window colour; Panel2 takes the same palette below.
    QPalette number = Panel1->palette();
    number.setColor(QPalette::Window, palette().color(QPalette::Light));
    number.setColor(QPalette::WindowText, Qt::gray);
    Panel1->setPalette(number);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(27);
    Panel1->setFont(font);
    row->addWidget(Panel1);

    Panel2 = new QWidget(GroupBox2);
    Panel2->setObjectName("Panel2");
    // Zero width until AddActionLamp sets it to the lamp model's panel width.
    Panel2->setFixedWidth(0);
    Panel2->setAutoFillBackground(true);
    Panel2->setPalette(number);
    row->addWidget(Panel2);

    CreateChart(row);
    Chart2->bottomAxis().setLabelFontSize(1);
    CreateSeriesLabel();

    BeginButtonPanel(kButtonPanelWidth, QSize(21, 20), QSize(18, 18));
    SpeedButtonShowLegend = AddPanelButton("SpeedButtonShowLegend");
    SpeedButtonShowLegend->setIcon(Picture("Legend1.bmp"));
    EndButtonPanel(row);
    // The legend button steps the legend as message 2045 does.
    connect(SpeedButtonShowLegend, &QToolButton::clicked, this, [this] { SpeedButtonShowLegendClick(); });

    CreateTableAndMenu();
    StringGrid1->setContextMenuPolicy(Qt::NoContextMenu); // the view's menu comes instead
}

void TViewChannel::UpdateLanguage() {
    TChannelChartView::UpdateLanguage();
    SpeedButtonShowLegend->setToolTip(qs(GetText(kHintLegendHidden)));
}

void TViewChannel::Dispatch(const TDocNotification& notification) {
    // Only WM_DOC_PROGRESS is handled here; every other message goes to the channel chart's
    // Dispatch.
    if (notification.message == WM_DOC_PROGRESS) // 2045 to a channel view: the next legend step
        CycleLegend();
    else
        TChannelChartView::Dispatch(notification);
}

void TViewChannel::BuildChart() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    // The number shown counts from 1: channel index 0 shows "1".
    Panel1->setText(QString::number(channel->GetChannelIndex() + 1));
    SetChannelOn(channel->GetChannelOnOff());

    Chart2->removeAllSeries();
    // Both value axes start automatic and hidden; the plan then sets up the series on them.
    for (CChartAxis* axis : {&Chart2->leftAxis(), &Chart2->rightAxis()}) {
        axis->setScaling(CChartAxis::Scaling::Automatic);
        axis->setVisible(false);
    }
    CChartLegend& legend = Chart2->legend();
    // Legend unplaced and uncoloured unless at least one series is active below.
    legend.setPosition(std::nullopt);
    legend.setSeriesColoredFont(false);
    Chart2->setMargins(CChannelChartModel::kMarginLeft, Chart2->marginTop(), CChannelChartModel::kMarginLeft,
                       Chart2->marginBottom());

    CChannelChartModel::ChartPlan plan = BuildPlan(*channel, LineWidth());
    GroupBox2->setTitle(qs(plan.caption));
    TakePlan(std::move(plan), ChartSignals(*channel));
    if (std::any_of(Plan().series.begin(), Plan().series.end(), [](const auto& s) { return s.active; })) {
        legend.setSeriesColoredFont(true);
        PlaceLegend();
    }

    // Lamps are rebuilt from nothing, one per action the channel has now.
    RemoveAllActionLamps();
    for (std::size_t k = 0; k < channel->GetActionCount(); ++k)
        AddActionLamp();
    ShowStoredViewMode(*channel);
    TakeOverZoomWindow();
}

// ---------------------------------------------------------------- lamps

CChartAxis* TViewChannel::AxisOfSignal(const std::string& name) {
    // Null when the plan has no axis for the name or its index lies past Axes().
    const auto axis = CActionLamps::AxisOfSignal(Plan(), name);
    if (!axis || static_cast<std::size_t>(*axis) >= Axes().size())
        return nullptr;
    return Axes()[static_cast<std::size_t>(*axis)];
}

std::int32_t TViewChannel::ColourOfSignal(const std::string& name) const {
    return CActionLamps::ColourOfSignal(Plan(), name);
}

void TViewChannel::AddActionLamp() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    // The new lamp takes the next index, the current count; if the channel has no action there,
    // nothing is added.
    const std::size_t k = lampModel_.Count();
    const TSigActions actions = channel->GetActions();
    if (k >= actions.size())
        return;
    lampModel_.Add(actions[k], Plan());
    auto* lamp = new TImageSwitch(Panel2);
    lamp->setObjectName(QStringLiteral("Lamp%1").arg(k + 1));
    // Each lamp's click reaches ButtonClick with that lamp, which reads its caption for the action
    // number.
    connect(lamp, &TImageSwitch::OnSwitchClick, this, [this, lamp](QObject*) { ButtonClick(lamp); });
    // The lamp's line on the chart, dash-dot and fixed in place.
    CChartColorLine& line = Chart2->addColorLine();
    line.setDraggable(false);
    line.setPenStyle(Qt::DashDotLine);
    lamps_.push_back(lamp);
    lines_.push_back(&line);
    Panel2->setFixedWidth(lampModel_.PanelWidth());
    PlaceLamp(k);
    ShowLamp(k);
    // In a zoom view Panel2 is hidden, so lamps added there stay hidden too.
    if (!Panel2->isHidden())
        lamp->show();
}

void TViewChannel::PlaceLamp(std::size_t index) {
    const CActionLamps::Lamp& lamp = lampModel_.At(index);
    lamps_[index]->setCaption(qs(lamp.caption));
    // Each lamp is a square kLampWidth wide, 2 pixels from the top, at the left the lamp model
    // computes.
    lamps_[index]->setGeometry(lamp.left, 2, CActionLamps::kLampWidth, CActionLamps::kLampWidth);
}

void TViewChannel::ShowLamp(std::size_t index) {
    const CActionLamps::Lamp& lamp = lampModel_.At(index);
    lamps_[index]->setFlat(lamp.flat ? 1 : 0);
    lamps_[index]->setState(lamp.state);
    CChartColorLine& line = *lines_[index];
    line.setValue(lamp.line.value);
    // The line sits on the plan's axis for the action's signal, or on none.
    line.setAxis(lamp.line.axis ? Axes()[static_cast<std::size_t>(*lamp.line.axis)] : nullptr);
    line.setColor(ChartColour(lamp.line.colour));
    line.setActive(lamp.line.active);
}

// Removes from model, widgets and lines in step, so the three stay the same length.
void TViewChannel::RemoveLastActionLamp() {
    if (lamps_.empty())
        return;
    lampModel_.RemoveLast();
    delete lamps_.back();
    lamps_.pop_back();
    Chart2->removeColorLine(*lines_.back());
    lines_.pop_back();
    Panel2->setFixedWidth(lampModel_.PanelWidth());
}

void TViewChannel::RemoveAllActionLamps() {
    while (!lamps_.empty())
        RemoveLastActionLamp();
}

void TViewChannel::ButtonClick(TImageSwitch* lamp) {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    // The caption is the action number from 1: caption "3" gives n 3 and index 2.
    const int n = TextToInt(lamp->caption().toStdString());
    {
        // The dialog lives only in this block, so it is gone before the lamp is refreshed.
        TDlgBoolSigAction dialog(this);
        dialog.SetAction(channel, n);
        dialog.Fill();
        // The project is marked modified only when OK was pressed and Take wrote to the action.
        if (dialog.exec() == QDialog::Accepted && dialog.Take())
            if (TDocument* project = channel->GetParent())
                project->SetModified(true);
    }
    const std::size_t index = static_cast<std::size_t>(n - 1);
    // n below 1 or past the lamps or actions leaves the lamp as it was, e.g. caption "0".
    if (n >= 1 && index < lamps_.size() && index < channel->GetActionCount()) {
        lampModel_.Refresh(index, channel->GetAction(index));
        ShowLamp(index);
    }
    // The container rebuilds on this, after the click has returned.
    if (TDocument* project = channel->GetParent())
        project->UpdateAllViews(WM_DOC_SETUP_CHANGED, true, nullptr);
}

std::vector<bool> TViewChannel::ActionsEnabled() {
    std::vector<bool> enabled;
    if (TDocLoggerChannel* channel = Channel())
        for (const TSigAction& action : channel->GetActions())
            enabled.push_back(action.Enabled);
    // The table has the columns of the build.
    enabled.resize(Plan().headers.size() - 1 - Plan().series.size());
    return enabled;
}

// ---------------------------------------------------------------- refill and new samples

void TViewChannel::UpdateView() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    const std::vector<bool> enabled = ActionsEnabled();
    BeginRefill(*channel, enabled);

    const TSetupSignals setups = ChartSignals(*channel);
    // Stored scales are put on active series only once the channel has samples, and only where the
    // setup has one.
    const bool hasSamples = channel->GetValueCount() > 0;
    const int seriesCount = Chart2->seriesCount();
    if (hasSamples)
        for (int i = 0; i < seriesCount && static_cast<std::size_t>(i) < setups.size(); ++i) {
            CChartSeries& series = Chart2->series(i);
            if (!series.isActive())
                continue;
            const TSignalSetup& setup = setups[static_cast<std::size_t>(i)];
            if (!CChannelChartModel::HasStoredScale(setup))
                continue;
            series.valueAxis().setRange(setup.ScaleYMin, setup.ScaleYMax);
            series.valueAxis().setTitle(qs(setup.ScaleYUnit));
        }

    platform::trace("Begin Werte einfüllen");
    RefillFrom([&](CChannelTable& table) {
        // The refill appends every sample from index 0, action columns included.
        return Model().AppendChannelActionSamples(*channel, 0, SignalNames(), enabled, table, false);
    });

    // One lamp more or less per refill, until they match the project's columns.
    if (auto* project = dynamic_cast<IChannelProject*>(channel->GetParent())) {
        // Example: 3 columns and 1 lamp add one lamp now and a second on the next refill.
        const int before = static_cast<int>(lamps_.size());
        const int columns = project->GetSigActionColumn();
        if (columns < before)
            RemoveLastActionLamp();
        else if (columns > before)
            AddActionLamp();
        project->FitActionColumns();
    }
}

void TViewChannel::DrawNewSamples() {
    TDocLoggerChannel* channel = Channel();
    const std::vector<bool> enabled = ActionsEnabled();
    // Draws the samples after the count already drawn and returns them for the lamps.
    const TDataLogValues samples =
        DrawSamplesAfterDrawn(*channel, [&](const TDataLogValues& values, CChannelTable& rows) {
            Model().AppendActionSamples(values, SignalNames(), enabled, rows, true);
        });
    for (const TDataLogValue& sample : samples)
        for (std::size_t m : lampModel_.ApplySample(sample))
            lamps_[m]->setState(lampModel_.At(m).state);
}

void TViewChannel::RowDrawn(const CChannelTable& rows, std::size_t row) {
    // Once a row is drawn the time axis no longer scales itself.
    Chart2->bottomAxis().setScaling(CChartAxis::Scaling::Fixed);
    const int seriesCount = Chart2->seriesCount();
    for (int i = 0; i < seriesCount; ++i) {
        const double v = rows.Value(static_cast<std::size_t>(i), row);
        if (CChannelTable::IsBlank(v))
            continue;
        CChartSeries& series = Chart2->series(i);
        // An invisible signal sits on an axis that belongs to another signal's range.
        if (!series.isActive() || static_cast<std::size_t>(i) >= Plan().ranges.size())
            continue;
        CChartAxis& axis = series.valueAxis();
        // Only fixed axes are widened; automatic ones follow their data.
        if (axis.scaling() != CChartAxis::Scaling::Fixed)
            continue;
        const CChannelChartModel::AxisRange was{axis.minimum(), axis.maximum()};
        const auto now = CChannelChartModel::WidenAxis(Plan().ranges[static_cast<std::size_t>(i)], was, v);
        // setRange is called only when WidenAxis changed a bound.
        if (now.minimum != was.minimum || now.maximum != was.maximum)
            axis.setRange(now.minimum, now.maximum);
    }
}

void TViewChannel::CycleLegend() {
    // The model gives the next step, its look, icon and hint; the step is stored for the next
    // cycle.
    const CChannelChartModel::LegendStep step = CChannelChartModel::NextLegendStep(legendStep_);
    legendStep_ = step.step;
    CChartLegend& legend = Chart2->legend();
    switch (step.look) {
    case CChannelChartModel::LegendLook::Series:
        legend.setStyle(CChartLegend::Style::Series);
        legend.setVisible(true);
        break;
    case CChannelChartModel::LegendLook::LastValues:
        legend.setStyle(CChartLegend::Style::LastValues);
        legend.setVisible(true);
        break;
    case CChannelChartModel::LegendLook::Hidden:
        legend.setVisible(false);
        break;
    }
    SpeedButtonShowLegend->setIcon(Picture(step.picture));
    SpeedButtonShowLegend->setToolTip(qs(GetText(step.hint)));
}

// ---------------------------------------------------------------- showing

void TViewChannel::HideChannel() {
    HideView();
}

void TViewChannel::SetupZoomView() {
    // A zoom view hides its zoom button, shows FlowPanel2, refills, and then hides the lamp panel
    // and every lamp in it.
    BecomeZoomView();
    SpeedZoom->hide();
    FlowPanel2->show();
    UpdateView();
    Panel2->hide();
    for (TImageSwitch* lamp : lamps_)
        lamp->hide();
}

void TViewChannel::FillZoomView() {
    // Built first, because SetupZoomView's refill needs the chart; texts next; shown last.
    TViewChannel* zoom = ZoomView();
    zoom->BuildChart();
    zoom->SetupZoomView();
    zoom->UpdateLanguage();
    zoom->ShowView();
}

bool TViewChannel::eventFilter(QObject* watched, QEvent* event) {
    // The table is fitted to the chart on a resize only while it is visible.
    if (watched == Chart2 && event->type() == QEvent::Resize && !StringGrid1->isHidden())
        FitGridToChart();
    return TView::eventFilter(watched, event);
}

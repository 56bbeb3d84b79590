/*
 * Fits the channel chart to gas channels. Chart signals come from CMixChannelChart only for
 * TDocGasLogger channels, and any other channel gets an empty set. The plan is built with the
 * chart's current axis titles, and the legend is placed by CMixChannelChart and sized from the
 * main window. ApplyChanges writes the series scales back into the gas channel.
 */
#include "mixer/ui/TViewGasChannel.h"

#include "foundation/IMainWindowServices.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "mixer/CMixChannelChart.h"
#include "mixer/TDocGasLogger.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr double kFirstWindowWidth = 0.001;
constexpr int kLegendLastValues = 1;

} // namespace

double TViewGasChannel::gasWindowWidth_ = 0.0001;

TViewGasChannel::TViewGasChannel(QWidget* owner) : TViewChannel(owner, CMixChannelChart::Options()) {
    // Each new view resets the shared width for every view to 0.001 days, and that includes the
    // zoom views MakeZoomView creates.
    gasWindowWidth_ = kFirstWindowWidth;
    // The narrow number panel, wide enough for a channel number's digit in the panel's large font.
    Panel1->setFixedWidth(std::max(CMixChannelChart::kNumberPanelWidth,
                                   Panel1->fontMetrics().horizontalAdvance(QStringLiteral("8")) + 6));
    // One step on from the series list: a new view shows the last values.
    SetLegendStep(kLegendLastValues);
    CycleLegend();
}

TSetupSignals TViewGasChannel::ChartSignals(TDocLoggerChannel& channel) {
    if (const auto* gas = dynamic_cast<const TDocGasLogger*>(&channel))
        return CMixChannelChart::ChartSignals(*gas);
    return {};
}

CChannelChartModel::ChartPlan TViewGasChannel::BuildPlan(TDocLoggerChannel& channel, int lineWidth) {
    return Model().Build(channel, ChartSignals(channel), lineWidth, Chart2->leftAxis().title().toStdString(),
                         Chart2->rightAxis().title().toStdString());
}

void TViewGasChannel::PlaceLegend() {
    CChartLegend& legend = Chart2->legend();
    legend.setPosition(QPoint(CMixChannelChart::LegendLeft(Chart2->width()), 0));
    IMainWindowServices* window = MainWindow();
    // Without a main window, the legend uses size 8.
    legend.setFontSize(window ? window->GetMixerLegendSize() : 8);
}

TViewChannel* TViewGasChannel::MakeZoomView(QWidget* window) {
    return new TViewGasChannel(window);
}

void TViewGasChannel::ApplyChanges() {
    // Nothing is written when the document is not a gas channel.
    if (auto* channel = dynamic_cast<TDocGasLogger*>(GetDocument()))
        CMixChannelChart::WriteBackScales(*channel, SeriesScales());
}

#pragma once
// The mix channel view's chart rules, without a screen: the channel chart rules (CChannelChartModel)
// with this view's options over a gas channel's signals, the write-back of the value scales into
// the gas signals, and where the legend goes. The ranges read from the instrument stay in the plan:
// a gas signal keeps the scales its set-up or a write-back gave it.

#include "logger/CChannelChartModel.h"
#include "logger/TSignalSetup.h"

#include <vector>

class TDocGasLogger;

class CMixChannelChart {
public:
    // The channel number panel at the left edge.
    static constexpr int kNumberPanelWidth = 15;

    // Caption "ChannelName", no action columns, "Press_Setpoint" 0 .. 4, kind-1 ranges from the
    // instrument without storing them, the channel view's axes and refill, and a failing signal
    // ends the build quietly.
    static CChannelChartModel::Options Options();

    // The gas signals as the chart rules read them, in the channel's order.
    static TSetupSignals ChartSignals(const TDocGasLogger& channel);

    // Each series' axis range and title into its gas signal (ScaleYMin, ScaleYMax, ScaleYUnit).
    static void WriteBackScales(TDocGasLogger& channel,
                                const std::vector<CChannelChartModel::AxisValues>& perSeries);

    // The legend's left edge: a tenth of the chart's width.
    static int LegendLeft(int chartWidth) { return chartWidth / 10; }
};

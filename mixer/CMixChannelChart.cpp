/*
 * Fits a gas channel to the generic channel chart: the channel view's options with three settings
 * changed, the gas signals copied field by field into chart signals, and each series' axis results
 * copied back into the gas signal at the same position.
 */
#include "mixer/CMixChannelChart.h"

#include "mixer/TDocGasLogger.h"

CChannelChartModel::Options CMixChannelChart::Options() {
    // Starting from the channel view's options, only these three settings differ.
    CChannelChartModel::Options options = CChannelChartModel::ChannelViewOptions();
    options.actionColumns = false;
    options.captionFromName = true;
    options.stopAtFailure = true;
    return options;
}

TSetupSignals CMixChannelChart::ChartSignals(const TDocGasLogger& channel) {
    TSetupSignals signals;
    for (const TGasMixSetup& gas : channel.GetSignals()) {
        TSignalSetup signal;
        signal.SignalName = gas.SignalName;
        signal.Description = gas.Description;
        signal.Color = gas.Color;
        signal.ShowInView = gas.ShowInView;
        signal.ScaleYMin = gas.ScaleYMin;
        signal.ScaleYMax = gas.ScaleYMax;
        signal.ScaleYUnit = gas.ScaleYUnit;
        signals.push_back(signal);
    }
    return signals;
}

void CMixChannelChart::WriteBackScales(TDocGasLogger& channel,
                                       const std::vector<CChannelChartModel::AxisValues>& perSeries) {
    const TGasMixSetups signals = channel.GetSignals();
    // Series and signals are paired by index up to the shorter list; anything beyond it stays
    // unchanged.
    for (std::size_t i = 0; i < signals.size() && i < perSeries.size(); ++i) {
        TGasMixSetup signal = signals[i];
        signal.SetScaleYMin(perSeries[i].minimum);
        signal.SetScaleYMax(perSeries[i].maximum);
        signal.SetScaleYUnit(perSeries[i].title);
        channel.SetSignal(i, signal);
    }
}

#pragma once
// One gas channel of a mix project in the mix container's stack: the channel chart view
// (TViewChannel) with the mix channel's rules (CMixChannelChart): the channel's name as caption, a
// narrow number panel, the gas signals, no action lamps, the legend at a tenth of the chart's
// width in the mixer's legend size, and a time-window width of its own. A new view shows its legend
// with the last values.

#include "logger/ui/TViewChannel.h"

class TDocGasLogger;

class TViewGasChannel : public TViewChannel {
    Q_OBJECT
public:
    // The container makes its views without an owner: they stand still while the project is paused.
    explicit TViewGasChannel(QWidget* owner = nullptr);

    // The value scales into the gas signals (2046).
    void ApplyChanges() override;

    // The time-window width in days, one value for every view of this class.
    static double WindowWidth() { return gasWindowWidth_; }

protected:
    TSetupSignals ChartSignals(TDocLoggerChannel& channel) override;
    CChannelChartModel::ChartPlan BuildPlan(TDocLoggerChannel& channel, int lineWidth) override;
    void PlaceLegend() override;
    double& SharedWindowWidth() override { return gasWindowWidth_; }
    TViewChannel* MakeZoomView(QWidget* window) override;

private:
    static double gasWindowWidth_;
};

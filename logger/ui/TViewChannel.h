#pragma once
// One channel of a logger project in the logger container's stack: a live chart (one line per
// signal over a sliding time window) or a table, a large channel number, a row of action lamps (one
// per action column, each with its alarm line on the chart at the action's reference), a legend
// button that steps through series, last values and hidden, and a zoom window with a second view.
//
// The chart rules are CChannelChartModel's with the channel view's options, the lamps CActionLamps'.
// Samples arrive queued, so the view draws the samples after the count it has drawn.

#include "logger/CActionLamps.h"
#include "logger/ui/TChannelChartView.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CChartAxis;
class CChartColorLine;
class QLabel;
class QToolButton;
class TImageSwitch;

class TViewChannel : public TChannelChartView {
    Q_OBJECT
public:
    // The container makes its views without an owner: they stand still while the project is paused.
    explicit TViewChannel(QWidget* owner = nullptr);
    // Leaves the zoom window to its owner, the parent control.
    ~TViewChannel() override;

    void UpdateLanguage() override;
    // Builds chart, table and lamps from the channel and attaches the view to it.
    void BuildChart();
    // The refill (2024), then the lamps follow the action columns by one and the project fits them.
    void UpdateView() override;
    // The next legend step (2045, the legend button).
    void CycleLegend();

    void HideChannel();
    void AddActionLamp();
    void RemoveLastActionLamp();
    void RemoveAllActionLamps();
    // The value axis and colour of the signal's series; none and black without one.
    CChartAxis* AxisOfSignal(const std::string& name);
    std::int32_t ColourOfSignal(const std::string& name) const;
    void SetupZoomView();

    // ---- handlers
    void SpeedButtonShowLegendClick() { CycleLegend(); }
    // A lamp: its action in the dialog; then the lamp follows the action and the project announces
    // the set-up change (2044), on which the container rebuilds.
    void ButtonClick(TImageSwitch* lamp);

    // The time-window width in days, one value for every view of this class.
    static double WindowWidth() { return windowWidth_; }

    // What the container, tests and the benchmark look at.
    TViewChannel* ZoomView() const { return static_cast<TViewChannel*>(ZoomChartView()); }
    int LegendStep() const { return legendStep_; }
    const CActionLamps& LampModel() const { return lampModel_; }
    const std::vector<TImageSwitch*>& ActionLamps() const { return lamps_; }
    const std::vector<CChartColorLine*>& ColourLines() const { return lines_; }

    QLabel* Panel1 = nullptr;  // the channel number
    QWidget* Panel2 = nullptr; // the lamp panel
    QToolButton* SpeedButtonShowLegend = nullptr;

protected:
    // A view of another kind of channel: its own chart options; the time-window width stays this
    // class's.
    TViewChannel(QWidget* owner, const CChannelChartModel::Options& options);

    // What a view of another kind of channel changes: the signals the chart is built from, the
    // plan, the legend's place and font, the time-window width it shares with its kind, and the
    // view its zoom window holds.
    virtual TSetupSignals ChartSignals(TDocLoggerChannel& channel);
    virtual CChannelChartModel::ChartPlan BuildPlan(TDocLoggerChannel& channel, int lineWidth);
    virtual void PlaceLegend();
    double& SharedWindowWidth() override { return windowWidth_; }
    TViewChannel* MakeZoomView(QWidget* window) override;
    void FillZoomView() override;
    void SetLegendStep(int step) { legendStep_ = step; }

    // 2045 here; 2024, 2035 and 2046 as every channel chart.
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DrawNewSamples() override;
    // With the value axes widened as a signal's range asks.
    void RowDrawn(const CChannelTable& rows, std::size_t row) override;

private:
    void CreateComponents();
    void PlaceLamp(std::size_t index);
    void ShowLamp(std::size_t index);
    std::vector<bool> ActionsEnabled();

    static double windowWidth_;

    CActionLamps lampModel_;
    std::vector<TImageSwitch*> lamps_;
    std::vector<CChartColorLine*> lines_;
    int legendStep_ = 0;
};

#pragma once
// One logger channel drawn live, one line per signal over a sliding time window, or listed in a
// table. A full refill on 2024, the new samples on 2035, the value scales written back on 2046. The
// pressure tuning charts embed it, and it opens a second instance of itself in its zoom window.
//
// The rules (axes, ranges, table, time window) are CChannelChartModel's; this view applies them to
// its chart and table. Samples arrive queued, so the view draws the samples after the count it has
// drawn; a refill draws a snapshot and takes its count. The table is a model over numbers: a cell's
// text is made when it is painted or copied.

#include "logger/ui/TChannelChartView.h"

class TViewChannelLogger : public TChannelChartView {
    Q_OBJECT
public:
    // A view without an owner (the logger container's) stands still while the project is paused.
    explicit TViewChannelLogger(QWidget* owner = nullptr);
    // The pressure tuning charts' form: the frame owns the view; the frame and kind are kept only.
    TViewChannelLogger(QWidget* ownerFrame, int kind);
    // Deletes the zoom window (with its view) unless the parent control took it along already.
    ~TViewChannelLogger() override;

    // Builds chart and table from the channel and attaches the view to it. Once per view.
    void BuildChart();
    // The refill (2024).
    void UpdateView() override;
    void SetupZoomView();

    // The time-window width in days, one value for every view of this class: 0.0001 before any
    // view exists, 0.001 after each constructor, the project's "MaxXAxis" after each refill.
    static double WindowWidth() { return windowWidth_; }

    // What tests and the embedding charts look at.
    TViewChannelLogger* ZoomView() const { return static_cast<TViewChannelLogger*>(ZoomChartView()); }
    bool IsAutomaticTimeAxis() const { return ShowsWholeTime(); }
    int Kind() const { return kind_; }

protected:
    double& SharedWindowWidth() override { return windowWidth_; }
    TViewChannelLogger* MakeZoomView(QWidget* window) override;
    void FillZoomView() override;
    void DrawNewSamples() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();

    static double windowWidth_;

    QWidget* ownerFrame_ = nullptr;
    int kind_ = 0;
};

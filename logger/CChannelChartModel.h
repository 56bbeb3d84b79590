#pragma once
// The chart rules of the channel chart views, without a screen: the caption, one series per signal,
// the signal ranges (from the dictionary or the instrument), which value axis each visible signal
// takes, the table's columns and cell values, the sliding time window, the view mode and the
// write-back of the value scales. The views apply what this computes to their chart and table.
//
// The views differ in a few points, which are options; the defaults are the single-channel view's.
//
// A value text that is no number shows the conversion box, but a view shows at most one at a time:
// new values arrive queued and would stack boxes while one is open. One batch of samples (a refill,
// or the samples behind one notification) shows at most one box; every other bad value counts as 0.

#include "devices/TMinMax.h"
#include "foundation/DateTimes.h"
#include "logger/TDataLogValue.h"
#include "logger/TSignalSetup.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CChannelTable;
class TDocLoggerChannel;
class TDocument;

class CChannelChartModel {
public:
    struct Options {
        // The channel view: "Press_Setpoint" is drawn 0 to 4 from the parameters' units.
        bool pressSetpointFromParameters = false;
        // This view: ranges and units read from the instrument, and the axis range a signal gets,
        // are stored into the signal's ScaleYMin, ScaleYMax and ScaleYUnit.
        bool storeScales = true;
        // This view: an axis a signal takes (not one it shares) gets the signal's colour.
        bool colourAxes = true;
        // The channel view: a totaliser's axis is automatic above its fixed minimum.
        bool totaliserAutomaticMaximum = false;
        // The channel view: one table column per action of the channel, "Alarm Nr. " + n.
        bool actionColumns = false;
        // The channel view: a refill sets a value axis's range and title from the signal only when
        // the channel holds a sample.
        bool rangesOnlyWithSamples = false;
        // The mix channel view: the caption is the channel's "ChannelName".
        bool captionFromName = false;
        // The mix channel view: a failure while a signal is placed leaves it and the signals after it
        // without a series (and without a box); the chart shows what was built.
        bool stopAtFailure = false;
    };

    // The channel view's options (the logger container's stacked charts).
    static Options ChannelViewOptions();

    // What the value axes carry before a signal takes them, and the design margins.
    static constexpr const char* kLeftDesignTitle = "Flow [ln/min]";
    static constexpr const char* kRightDesignTitle = "Ventil [%]";
    static constexpr int kMarginLeft = 5;
    static constexpr int kCustomAxisSpacing = 50;
    // Every shown value axis: labels 30 pixels apart at least, the line 5 pixels off the plot, 25
    // pixels kept for the labels.
    static constexpr int kLabelsSeparation = 30;
    static constexpr int kMinimumOffset = 5;
    static constexpr int kLabelsSize = 25;
    // Every fixed value axis opens 10 % above the signal's maximum.
    static constexpr double kHeadroom = 1.1;

    enum class Scaling { Fixed, Automatic, AutomaticMaximum };

    // Axes of a plan: 0 the left axis, 1 the right one, 1 + k custom axis k (k from 1).
    static constexpr int kLeftAxis = 0;
    static constexpr int kRightAxis = 1;

    struct AxisPlan {
        std::string title;
        bool visible = false;
        // The label and title colour a signal gave it (the chart's encoding), none: as designed.
        std::optional<std::int32_t> colour;
        Scaling scaling = Scaling::Automatic;
        double minimum = 0.0;
        double maximum = 0.0;
        // Pixels from the plot's left edge: 0, or -50 k for custom axis k.
        int position = 0;
    };

    struct SeriesPlan {
        std::string title;
        std::int32_t colour = 0;
        int width = 1;
        bool active = false;
        int axis = kLeftAxis;
    };

    struct ChartPlan {
        std::string caption;
        std::vector<AxisPlan> axes;
        std::vector<SeriesPlan> series;   // one per signal, in the channel's order
        std::vector<TMinMax> ranges;      // one per signal
        std::vector<std::string> headers; // the table's row 0
        int marginLeft = kMarginLeft;
    };

    // The bottom axis as rule of the time window sees it.
    struct TimeWindow {
        double minimum = 0.0;
        double maximum = 0.0;
        bool automatic = false;
    };

    // What a series' axis holds when the scales are written back.
    struct AxisValues {
        double minimum = 0.0;
        double maximum = 0.0;
        std::string title;
    };

    // Limits the conversion boxes of one batch of samples to one. Batches may nest (a notification
    // handled while a box is open); the outermost one counts.
    class Batch {
    public:
        explicit Batch(CChannelChartModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        CChannelChartModel& model_;
    };

    // The single-channel view's options.
    CChannelChartModel();
    explicit CChannelChartModel(Options options);
    virtual ~CChannelChartModel() = default;
    CChannelChartModel(const CChannelChartModel&) = default;
    CChannelChartModel& operator=(const CChannelChartModel&) = default;
    const Options& GetOptions() const { return options_; }

    // "CH " + (ChannelIndex + 1) + ": " + SerialNumber.
    static std::string Caption(const TDocLoggerChannel& channel);

    // The series, axes, ranges and table headers of the channel's signals, with the left and right
    // axes' titles as they are now. Stores the scales into the channel's signals (storeScales).
    ChartPlan Build(TDocLoggerChannel& channel, int lineWidth, const std::string& leftTitle,
                    const std::string& rightTitle) const;
    // The same over signals the channel keeps elsewhere (a gas channel's); nothing is stored back.
    ChartPlan Build(TDocLoggerChannel& channel, const TSetupSignals& setups, int lineWidth,
                    const std::string& leftTitle, const std::string& rightTitle) const;

    // The value of the signal in the sample: CChannelTable::Blank() (no point, an empty cell) when the
    // sample holds none or an empty text; "NaN", "NAN", "None": 0.
    double SignalValue(const TDataLogValue& sample, const std::string& name);
    // The same without any box.
    static double SignalValueSilent(const TDataLogValue& sample, const std::string& name);
    // Appends one table row per sample (its time and the value of every named signal). With
    // skipZeroTimes a sample whose time is 0 is left out.
    void AppendSamples(const TDataLogValues& samples, const std::vector<std::string>& names,
                       CChannelTable& table, bool skipZeroTimes);

    // The channel view's rows: the signals' values, then one value per action column ("xActionNo" n).
    // A disabled action's cell is empty, as the log line and the project file leave it: a refill and a
    // new sample's row show what the sample holds, nothing else.
    void AppendActionSamples(const TDataLogValues& samples, const std::vector<std::string>& names,
                             const std::vector<bool>& actionsEnabled, CChannelTable& table, bool skipZeroTimes);
    // A refill's rows straight from the channel's store: as AppendSamples and AppendActionSamples
    // over the channel's samples after the first `count`, without copying a sample or converting a
    // text where the store holds a number. The number of samples read.
    std::size_t AppendChannelSamples(const TDocLoggerChannel& channel, std::size_t count,
                                     const std::vector<std::string>& names, CChannelTable& table,
                                     bool skipZeroTimes);
    std::size_t AppendChannelActionSamples(const TDocLoggerChannel& channel, std::size_t count,
                                           const std::vector<std::string>& names,
                                           const std::vector<bool>& actionsEnabled, CChannelTable& table,
                                           bool skipZeroTimes);
    // Whether the signal holds a value axis of its own to show (its scales were written back or read
    // from a file): a new signal's empty range (0 .. 0, "None") is none, and the axis its build gave
    // stays rather than collapsing.
    static bool HasStoredScale(const TSignalSetup& signal);
    // The sample entry of action column n (from 1).
    static std::string ActionKey(std::size_t column);

    // The channel view widens a value axis for a new value v, unless the signal's range is a
    // totaliser's (kind 2): an axis maximum not above v becomes 1.1 times the range's maximum, an
    // axis minimum not below v the range's minimum. So the axis returns to the signal's range.
    struct AxisRange {
        double minimum = 0.0;
        double maximum = 0.0;
    };
    static AxisRange WidenAxis(const TMinMax& range, AxisRange axis, double value);

    // The channel view's legend button: 0 hidden -> 1 series -> 2 last values -> 0.
    enum class LegendLook { Hidden, Series, LastValues };
    struct LegendStep {
        int step = 0;
        LegendLook look = LegendLook::Hidden;
        const char* picture = "Legend1.bmp"; // under Resources/Images
        int hint = 982;
    };
    static LegendStep NextLegendStep(int step);

    // Whether a new sample is ignored: a view made without an owner stands still while the project
    // (the channel's parent) is paused.
    static bool IgnoresNewValues(TDocument* project, bool ownerless);
    // The project's "MaxXAxis", none when the project has no such property.
    static std::optional<double> WindowWidth(TDocument* project);
    // One sample at time x, the sampleIndex-th of the channel, moves the bottom axis: the first opens
    // the window x .. x + width; then the automatic time axis follows all points, or a sample past
    // the maximum puts itself at the right edge. `axis` is the bottom axis before the sample.
    static TimeWindow NextTimeWindow(TimeWindow axis, std::size_t sampleIndex, TDateTime x, double width,
                                     bool automaticTimeAxis);
    // The one time range of a container's stacked charts after a refill, given the first and last
    // sample time each chart draws: from the earliest to the newest of them, widened to whole label
    // steps counted as the chart's labels count them, so that the labelled axis carries a label at
    // either end however short or long the span. The step is the design's (days; 0: the span as it
    // is) or a whole multiple of it that keeps the range within kRefillSteps steps, whose labels fit
    // side by side. None when no chart draws a sample.
    static constexpr int kRefillSteps = 5;
    struct LabelledWindow {
        TimeWindow window;
        double labelStep = 0.0;
    };
    static std::optional<LabelledWindow> CommonRefillWindow(const std::vector<TimeWindow>& spans,
                                                            double labelStep);

    // Sets the channel's "ViewMode" (0 chart, 1 table) when it differs, and marks the project
    // modified then. Whether it changed.
    static bool SetViewMode(TDocLoggerChannel& channel, std::int32_t mode);
    static std::int32_t GetViewMode(const TDocLoggerChannel& channel);

    // Writes each series' axis range and title into its signal (ScaleYMin, ScaleYMax, ScaleYUnit).
    static void WriteBackScales(TDocLoggerChannel& channel, const std::vector<AxisValues>& perSeries);

protected:
    // Rule of the signal range; writes what it reads from the instrument into the set-up.
    virtual TMinMax SignalRange(const TDocLoggerChannel& channel, TSignalSetup& signal,
                                bool instrumentPresent) const;
    virtual std::string SignalUnit(const TDocLoggerChannel& channel, TSignalSetup& signal,
                                   bool instrumentPresent) const;

private:
    ChartPlan BuildPlan(TDocLoggerChannel& channel, const TSetupSignals& setups, bool ownSignals,
                        int lineWidth, const std::string& leftTitle, const std::string& rightTitle) const;
    // The value of a non-empty text, with SignalValue's box.
    double TextValue(const std::string& text);
    void PlaceOnAxis(ChartPlan& plan, std::size_t index, TSignalSetup& signal, const TMinMax& range,
                     const std::string& unit, int& customAxes, bool first) const;

    Options options_;
    bool boxOpen_ = false;
    int batchDepth_ = 0;
    bool batchBoxShown_ = false;
};

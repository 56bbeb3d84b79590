/*
 * Turns a logger channel's signals into a screen-free chart plan (caption, series, value axes,
 * ranges, table headers) and feeds sample values into a CChannelTable. BuildPlan walks the signals
 * in order, asks SignalRange and SignalUnit about each visible one, and passes them to
 * PlaceOnAxis. PlaceOnAxis reuses an axis already titled with the unit, or else claims the left
 * axis or adds a custom one. The append methods each open a Batch; together with boxOpen_ and
 * batchBoxShown_, this lets TextValue show at most one conversion box per outermost batch. The
 * static helpers compute the time window, legend step, view mode and scale write-back from channel
 * and project properties.
 */
#include "logger/CChannelChartModel.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CChannelTable.h"
#include "logger/CSampleStore.h"
#include "logger/TDocLoggerChannel.h"

#include <algorithm>
#include <cmath>

namespace {

// Text number handed to GetText for the table's first header, the time column.
constexpr int kTimeHeader = 416;
// The int32 value of the project's "RunState" that IgnoresNewValues treats as paused.
constexpr std::int32_t kRunPaused = 3;
constexpr const char* kPressureSetpoint = "Press_Setpoint";
constexpr const char* kAlarmHeader = "Alarm Nr. ";
constexpr const char* kActionEntry = "xActionNo";

// A parameter name of the custom range that stands for "take the dictionary's number".
bool KeepsDictionaryValue(const std::string& parameter) {
    return parameter.empty() || parameter == "None";
}

// Texts that count as "no value" and convert to 0 without a box.
bool IsNoValueText(const std::string& text) {
    // Matched anywhere and case-sensitively, so "12NaN" counts as no value but "nan" does not.
    return text.find("NaN") != std::string::npos || text.find("NAN") != std::string::npos ||
           text.find("None") != std::string::npos;
}

// A null document reads as absent. FindProperty gives a negative number for an unknown name, and
// GetProperty must return that same number for the read to count.
bool ReadProperty(TDocument* document, const char* name, TPropertyValue& value) {
    if (!document)
        return false;
    const int number = document->FindProperty(name);
    return number >= 0 && document->GetProperty(number, value) == number;
}

} // namespace

// Only the outermost batch (depth 0 -> 1) clears the flag, so a nested batch inherits whether its
// outer batch already showed a box.
CChannelChartModel::Batch::Batch(CChannelChartModel& model) : model_(model) {
    if (model_.batchDepth_++ == 0)
        model_.batchBoxShown_ = false;
}

// batchBoxShown_ is not reset here; the next outermost batch clears it.
CChannelChartModel::Batch::~Batch() {
    --model_.batchDepth_;
}

CChannelChartModel::CChannelChartModel() : options_(Options{}) {}

// captionFromName and stopAtFailure keep their defaults (false).
CChannelChartModel::Options CChannelChartModel::ChannelViewOptions() {
    Options options;
    options.pressSetpointFromParameters = true;
    options.storeScales = false;
    options.colourAxes = false;
    options.totaliserAutomaticMaximum = true;
    options.actionColumns = true;
    options.rangesOnlyWithSamples = true;
    return options;
}

CChannelChartModel::CChannelChartModel(Options options) : options_(options) {}

std::string CChannelChartModel::Caption(const TDocLoggerChannel& channel) {
    // The channel index is zero-based, so index 0 with serial "A1" gives "CH 1: A1".
    return "CH " + std::to_string(channel.GetChannelIndex() + 1) + ": " + channel.GetSerialNumber();
}

CChannelChartModel::ChartPlan CChannelChartModel::Build(TDocLoggerChannel& channel, int lineWidth,
                                                        const std::string& leftTitle,
                                                        const std::string& rightTitle) const {
    // Only this overload passes ownSignals, so only it lets storeScales write the signals back
    // through SetSignal.
    return BuildPlan(channel, channel.GetSignals(), true, lineWidth, leftTitle, rightTitle);
}

CChannelChartModel::ChartPlan CChannelChartModel::Build(TDocLoggerChannel& channel,
                                                        const TSetupSignals& signals, int lineWidth,
                                                        const std::string& leftTitle,
                                                        const std::string& rightTitle) const {
    return BuildPlan(channel, signals, false, lineWidth, leftTitle, rightTitle);
}

CChannelChartModel::ChartPlan CChannelChartModel::BuildPlan(TDocLoggerChannel& channel,
                                                            const TSetupSignals& signals, bool ownSignals,
                                                            int lineWidth, const std::string& leftTitle,
                                                            const std::string& rightTitle) const {
    ChartPlan plan;
    // The caption stays empty when GetProperty does not echo PropChannelName or the value is not a
    // string.
    if (options_.captionFromName) {
        TPropertyValue name;
        if (channel.GetProperty(TDocLoggerChannel::PropChannelName, name) ==
            TDocLoggerChannel::PropChannelName)
            if (const auto* text = std::get_if<std::string>(&name))
                plan.caption = *text;
    } else {
        plan.caption = Caption(channel);
    }
    // The left and right axes exist before any signal is placed; custom axes are appended after
    // them.
    plan.axes.resize(2);
    plan.axes[kLeftAxis].title = leftTitle;
    plan.axes[kRightAxis].title = rightTitle;
    // Headers run: time, one per series, then the alarm columns.
    plan.headers.push_back(GetText(kTimeHeader));

    // "0" is a value an instrument may well hold, so absence is asked of the device list itself.
    const bool instrumentPresent =
        CDeviceContainer::getInstance()->getDeviceByName(channel.GetSerialNumber()) != nullptr;
    // customAxes sets the next custom axis's position; firstVisible sends the first visible signal
    // to the right axis.
    int customAxes = 0;
    bool firstVisible = true;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        // A copy, so that SignalRange, SignalUnit and PlaceOnAxis can write its scales; it is
        // stored back only at the end of the iteration.
        TSignalSetup signal = signals[i];
        SeriesPlan series;
        series.title = IDTransformer().GetLabel(signal.SignalName);
        series.colour = signal.Color;
        series.width = lineWidth;
        series.active = signal.ShowInView;
        // The snapshot is only needed on the stopAtFailure path, which restores it.
        const ChartPlan before = options_.stopAtFailure ? plan : ChartPlan{};
        try {
            // The series is pushed before anything else so that PlaceOnAxis can index
            // plan.series[i]; each completed iteration pushes exactly one series, so series index
            // equals signal index.
            plan.series.push_back(series);
            plan.headers.push_back(series.title);
            const TMinMax range = SignalRange(channel, signal, instrumentPresent);
            plan.ranges.push_back(range);
            // A hidden signal still gets a range and a header, but it stays on the left axis and
            // does not use up firstVisible.
            if (signal.ShowInView) {
                const std::string unit = SignalUnit(channel, signal, instrumentPresent);
                PlaceOnAxis(plan, i, signal, range, unit, customAxes, firstVisible);
                firstVisible = false;
            }
        } catch (const std::exception&) {
            // Without stopAtFailure the exception propagates and the partial plan is discarded.
            if (!options_.stopAtFailure)
                throw;
            // The series of the signal that failed stays, as the chart had made it; no more follow.
            const SeriesPlan made = plan.series.back();
            plan = before;
            plan.series.push_back(made);
            plan.series.back().axis = kLeftAxis;
            plan.headers.push_back(made.title);
            plan.ranges.push_back(TMinMax());
            break;
        }
        // Stored even for hidden signals, which then carry only what SignalRange and SignalUnit
        // wrote.
        if (options_.storeScales && ownSignals)
            channel.SetSignal(i, signal);
    }
    // Numbered from 1: two actions give "Alarm Nr. 1" and "Alarm Nr. 2".
    if (options_.actionColumns)
        for (std::size_t n = 1; n <= channel.GetActionCount(); ++n)
            plan.headers.push_back(kAlarmHeader + std::to_string(n));
    return plan;
}

TMinMax CChannelChartModel::SignalRange(const TDocLoggerChannel& channel, TSignalSetup& signal,
                                        bool instrumentPresent) const {
    const TIDTransformer& dictionary = IDTransformer();
    TMinMax range = options_.pressSetpointFromParameters && signal.SignalName == kPressureSetpoint
                        ? TMinMax(1, 0.0, 4.0)
                        : dictionary.GetMinMax(signal.SignalName);
    // Without the instrument the dictionary's numbers stay: reading would only give "0".
    if (range.kind != 1 || !instrumentPresent)
        return range;
    const TCustomMinMax custom = dictionary.GetCustomMinMax(signal.SignalName);
    // Each bound is read on its own, so a range can take its minimum from the instrument and keep
    // the dictionary's maximum.
    if (!KeepsDictionaryValue(custom.minimumParameter)) {
        range.minimum = TextToDouble(channel.GetDeviceValueText(custom.minimumParameter));
        // This is the raw instrument value; for a visible signal, PlaceOnAxis later overwrites
        // ScaleYMin and ScaleYMax with the axis range, including headroom on the maximum.
        if (options_.storeScales)
            signal.ScaleYMin = range.minimum;
    }
    if (!KeepsDictionaryValue(custom.maximumParameter)) {
        range.maximum = TextToDouble(channel.GetDeviceValueText(custom.maximumParameter));
        if (options_.storeScales)
            signal.ScaleYMax = range.maximum;
    }
    return range;
}

std::string CChannelChartModel::SignalUnit(const TDocLoggerChannel& channel, TSignalSetup& signal,
                                           bool instrumentPresent) const {
    const TUnit unit = IDTransformer().GetUnit(signal.SignalName);
    // Only kind 1 units are read from the instrument, and only they are stored into ScaleYUnit.
    if (unit.kind != 1)
        return unit.text;
    const std::string text = instrumentPresent ? channel.GetDeviceValueText(unit.unitParameter) : unit.text;
    if (options_.storeScales)
        signal.ScaleYUnit = text;
    return text;
}

void CChannelChartModel::PlaceOnAxis(ChartPlan& plan, std::size_t index, TSignalSetup& signal,
                                     const TMinMax& range, const std::string& unit, int& customAxes,
                                     bool first) const {
    // axis -1 means not yet chosen; taken means the signal claims the axis and sets its title and
    // colour.
    int axis = -1;
    bool taken = false;
    if (first) {
        axis = kRightAxis;
        taken = true;
    } else {
        // The series being placed is among those compared: it sits on the left axis until placed.
        for (std::size_t j = 0; j <= index && axis < 0; ++j)
            if (plan.axes[static_cast<std::size_t>(plan.series[j].axis)].title == unit)
                axis = plan.series[j].axis;
        if (axis < 0) {
            taken = true;
            // The left axis is free until a signal makes it visible. A second distinct unit takes
            // it; a third gets custom axis 1 at index 2, position -50, and the margin grows by 50.
            if (!plan.axes[kLeftAxis].visible) {
                axis = kLeftAxis;
            } else {
                ++customAxes;
                AxisPlan custom;
                custom.position = -kCustomAxisSpacing * customAxes;
                plan.axes.push_back(custom);
                plan.marginLeft += kCustomAxisSpacing;
                axis = static_cast<int>(plan.axes.size()) - 1;
            }
        }
    }
    plan.series[index].axis = axis;
    AxisPlan& target = plan.axes[static_cast<std::size_t>(axis)];
    // A sharing signal keeps the axis's title and colour, but the lines below still set the axis's
    // minimum, maximum and scaling from this signal's range.
    if (taken) {
        target.title = unit;
        if (options_.colourAxes)
            target.colour = signal.Color;
    }
    target.minimum = range.minimum;
    // Only the maximum is left to the chart; the minimum stays fixed.
    if (options_.totaliserAutomaticMaximum && range.kind == 2) {
        target.scaling = Scaling::AutomaticMaximum;
    } else {
        target.scaling = Scaling::Fixed;
        // For example, a range maximum of 200 gives an axis maximum of 220.
        target.maximum = range.maximum * kHeadroom;
    }
    if (options_.storeScales) {
        signal.ScaleYMin = range.minimum;
        signal.ScaleYMax = range.maximum * kHeadroom;
    }
    target.visible = true;
}

// No box and no batch state are involved, which is why this can be static.
double CChannelChartModel::SignalValueSilent(const TDataLogValue& sample, const std::string& name) {
    std::string text;
    if (!sample.FindValue(name, text) || text.empty())
        return CChannelTable::Blank();
    return TextToDoubleSilent(text);
}

double CChannelChartModel::SignalValue(const TDataLogValue& sample, const std::string& name) {
    // A sample that holds no value of the signal (the one that ended a set-point list) draws nothing:
    // a 0 there would be a value nobody measured.
    std::string text;
    if (!sample.FindValue(name, text) || text.empty())
        return CChannelTable::Blank();
    return TextValue(text);
}

// Parsing comes first, so a valid number never touches the box flags.
double CChannelChartModel::TextValue(const std::string& text) {
    double value = 0.0;
    if (TryStrToFloat(NormalizeDecimalSeparator(text), value))
        return value;
    // Outside any batch (depth 0), only an open box suppresses a further one; inside a batch, the
    // first bad text shown also suppresses the rest.
    if (boxOpen_ || (batchDepth_ > 0 && batchBoxShown_) || IsNoValueText(text))
        return 0.0;
    // The box is modal: queued samples are handled while it is open and must not open another.
    batchBoxShown_ = true;
    boxOpen_ = true;
    // Clears boxOpen_ on every exit, including an exception from TextToDouble; batchBoxShown_
    // stays set for the rest of the batch.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{boxOpen_};
    // Called only for its box; the result is discarded and the value counts as 0.
    TextToDouble(text);
    return 0.0;
}

void CChannelChartModel::AppendSamples(const TDataLogValues& samples, const std::vector<std::string>& names,
                                       CChannelTable& table, bool skipZeroTimes) {
    Batch batch(*this);
    // The row buffer is reused, and every slot is overwritten for each sample.
    std::vector<double> values(names.size());
    for (const TDataLogValue& sample : samples) {
        // An exact comparison: only a time of exactly 0.0 is skipped.
        if (skipZeroTimes && sample.GetX() == 0.0)
            continue;
        for (std::size_t i = 0; i < names.size(); ++i)
            values[i] = SignalValue(sample, names[i]);
        table.AppendRow(sample.GetX(), values);
    }
}

void CChannelChartModel::AppendActionSamples(const TDataLogValues& samples,
                                             const std::vector<std::string>& names,
                                             const std::vector<bool>& actionsEnabled, CChannelTable& table,
                                             bool skipZeroTimes) {
    Batch batch(*this);
    // Signals first, then one slot per action; action k (from 0) reads ActionKey(k + 1), so k 0
    // reads "xActionNo1".
    std::vector<double> values(names.size() + actionsEnabled.size());
    for (const TDataLogValue& sample : samples) {
        if (skipZeroTimes && sample.GetX() == 0.0)
            continue;
        for (std::size_t i = 0; i < names.size(); ++i)
            values[i] = SignalValue(sample, names[i]);
        for (std::size_t k = 0; k < actionsEnabled.size(); ++k) {
            values[names.size() + k] =
                actionsEnabled[k] ? SignalValue(sample, ActionKey(k + 1)) : CChannelTable::Blank();
        }
        table.AppendRow(sample.GetX(), values);
    }
}

std::size_t CChannelChartModel::AppendChannelSamples(const TDocLoggerChannel& channel, std::size_t count,
                                                     const std::vector<std::string>& names, CChannelTable& table,
                                                     bool skipZeroTimes) {
    return AppendChannelActionSamples(channel, count, names, {}, table, skipZeroTimes);
}

std::size_t CChannelChartModel::AppendChannelActionSamples(const TDocLoggerChannel& channel, std::size_t count,
                                                           const std::vector<std::string>& names,
                                                           const std::vector<bool>& actionsEnabled,
                                                           CChannelTable& table, bool skipZeroTimes) {
    Batch batch(*this);
    // The names read: the signals, then the enabled actions' entries; a disabled action has none.
    std::vector<std::string> read = names;
    // Maps each output column to its index in `read`, or -1 for a disabled action. For example,
    // names {a, b} with actions {true, false, true} give read {a, b, xActionNo1, xActionNo3} and
    // source {0, 1, 2, -1, 3}.
    std::vector<std::ptrdiff_t> source(names.size() + actionsEnabled.size(), -1);
    for (std::size_t i = 0; i < names.size(); ++i)
        source[i] = static_cast<std::ptrdiff_t>(i);
    for (std::size_t k = 0; k < actionsEnabled.size(); ++k)
        if (actionsEnabled[k]) {
            source[names.size() + k] = static_cast<std::ptrdiff_t>(read.size());
            read.push_back(ActionKey(k + 1));
        }
    CSampleStore::NumberRows rows;
    channel.ReadNumbersAfter(count, read, DecimalSeparator(), rows);
    // The texts in sample and name order, as the samples would be read one by one: the first bad one
    // shows the box.
    for (const CSampleStore::NumberRows::Text& text : rows.texts)
        rows.columns[text.column][text.row] = text.text.empty() ? CChannelTable::Blank() : TextValue(text.text);

    // A disabled action's column is given without cells: the table keeps it Blank without a copy.
    std::vector<CStableColumn> columns(source.size());
    for (std::size_t c = 0; c < source.size(); ++c)
        if (source[c] >= 0)
            columns[c] = std::move(rows.columns[static_cast<std::size_t>(source[c])]);
    // Counted before zero-time samples are dropped, so the return covers every sample read from
    // the store.
    const std::size_t samples = rows.times.size();
    if (skipZeroTimes) {
        std::size_t kept = 0;
        // Compacts in place, keeping order; kept never exceeds r, so no cell is overwritten before
        // it is read.
        for (std::size_t r = 0; r < samples; ++r) {
            if (rows.times[r] == 0.0)
                continue;
            rows.times[kept] = rows.times[r];
            for (auto& column : columns)
                if (!column.empty())
                    column[kept] = column[r];
            ++kept;
        }
        rows.times.resize(kept);
        for (auto& column : columns)
            if (!column.empty())
                column.resize(kept);
    }
    table.AppendColumns(std::move(rows.times), std::move(columns));
    return samples;
}

bool CChannelChartModel::HasStoredScale(const TSignalSetup& signal) {
    // For example, a new signal with 0 .. 0 gives false, while 0 .. 10 gives true.
    return signal.ScaleYMax != signal.ScaleYMin;
}

std::string CChannelChartModel::ActionKey(std::size_t column) {
    // Column 3 gives "xActionNo3".
    return kActionEntry + std::to_string(column);
}

CChannelChartModel::AxisRange CChannelChartModel::WidenAxis(const TMinMax& range, AxisRange axis,
                                                            double value) {
    if (range.kind == 2)
        return axis;
    // For example, range 0 .. 100, axis 0 .. 150 and value 200 give an axis maximum of 110 with
    // the minimum staying 0. A value of 50 changes nothing.
    if (axis.maximum <= value)
        axis.maximum = range.maximum * kHeadroom;
    if (axis.minimum >= value)
        axis.minimum = range.minimum;
    return axis;
}

CChannelChartModel::LegendStep CChannelChartModel::NextLegendStep(int step) {
    // Any step other than 0 or 1 wraps back to hidden.
    switch (step) {
    case 0:
        return {1, LegendLook::Series, "Legend2.bmp", 983};
    case 1:
        return {2, LegendLook::LastValues, "Legend3.bmp", 984};
    default:
        return {0, LegendLook::Hidden, "Legend1.bmp", 982};
    }
}

bool CChannelChartModel::IgnoresNewValues(TDocument* project, bool ownerless) {
    // A view with an owner never ignores values.
    if (!ownerless)
        return false;
    TPropertyValue state;
    // A missing RunState, or a non-int32 one, does not pause the view.
    if (!ReadProperty(project, "RunState", state))
        return false;
    const auto* value = std::get_if<std::int32_t>(&state);
    return value && *value == kRunPaused;
}

std::optional<double> CChannelChartModel::WindowWidth(TDocument* project) {
    TPropertyValue width;
    if (!ReadProperty(project, "MaxXAxis", width))
        return std::nullopt;
    // A MaxXAxis of another type counts as absent.
    if (const auto* value = std::get_if<double>(&width))
        return *value;
    return std::nullopt;
}

CChannelChartModel::TimeWindow CChannelChartModel::NextTimeWindow(TimeWindow axis, std::size_t sampleIndex,
                                                                  TDateTime x, double width,
                                                                  bool automaticTimeAxis) {
    // Cleared on each call and set again only when automaticTimeAxis is on.
    axis.automatic = false;
    // For example, a first sample at 100 with width 10 opens 100 .. 110; a later one at 115
    // without the automatic axis moves it to 105 .. 115.
    if (sampleIndex == 0) {
        axis.minimum = x;
        axis.maximum = x + width;
    }
    if (automaticTimeAxis) {
        axis.automatic = true;
    } else if (x > axis.maximum) {
        // The newest point sits at the right edge.
        axis.minimum = x - width;
        axis.maximum = x;
    }
    return axis;
}

std::optional<CChannelChartModel::LabelledWindow>
CChannelChartModel::CommonRefillWindow(const std::vector<TimeWindow>& spans, double labelStep) {
    if (spans.empty())
        return std::nullopt;
    LabelledWindow common{spans.front(), labelStep};
    // Starts from the first span and widens over all of them, the first included.
    common.window.automatic = false;
    for (const TimeWindow& span : spans) {
        common.window.minimum = std::min(common.window.minimum, span.minimum);
        common.window.maximum = std::max(common.window.maximum, span.maximum);
    }
    // A non-positive or NaN step returns the plain union.
    if (!(labelStep > 0))
        return common;
    // The chart's labels stand on whole steps counted in seconds from 1 January 1970.
    constexpr double kDaysTo1970 = 25569.0;
    const double from = (common.window.minimum - kDaysTo1970) / kOneSecond;
    const double to = (common.window.maximum - kDaysTo1970) / kOneSecond;
    // Whole milliseconds: a width read from a file (20 s as 2.31481E-4 days) would put the labels
    // on steps a few microseconds short of whole seconds, and after 1970's many steps off them.
    double step = std::round(labelStep / kOneSecond * 1000.0) / 1000.0;
    // A time a microsecond off a whole step (the days' rounding) counts as on it.
    constexpr double kTolerance = 1e-6;
    const auto down = [&](double seconds) { return std::floor(seconds / step + kTolerance / step); };
    const auto up = [&](double seconds) { return std::ceil(seconds / step - kTolerance / step); };
    // At least one step, so a span whose ends fall on the same label still gets a label at either
    // end.
    const auto steps = [](double first, double last) { return std::max(last, first + 1) - first; };
    const double needed = steps(down(from), up(to));
    // For example, step 10 s with 12 steps needed becomes step 30 s (12 / 5 rounded up to 3);
    // first and last are then recomputed with the new step.
    if (needed > kRefillSteps)
        step *= std::ceil(needed / kRefillSteps);
    const double first = down(from);
    const double last = first + steps(first, up(to));
    // A millisecond beyond each end keeps the end labels on the axis whatever the rounding of days.
    constexpr double kMargin = 0.001 * kOneSecond;
    // Back to days, with the whole steps placed on either side of the span.
    common.window.minimum = kDaysTo1970 + first * step * kOneSecond - kMargin;
    common.window.maximum = kDaysTo1970 + last * step * kOneSecond + kMargin;
    common.labelStep = step * kOneSecond;
    return common;
}

std::int32_t CChannelChartModel::GetViewMode(const TDocLoggerChannel& channel) {
    TPropertyValue mode;
    // GetProperty's result is not checked; anything that is not an int32 reads as mode 0.
    channel.GetProperty(TDocLoggerChannel::PropViewMode, mode);
    const auto* value = std::get_if<std::int32_t>(&mode);
    return value ? *value : 0;
}

bool CChannelChartModel::SetViewMode(TDocLoggerChannel& channel, std::int32_t mode) {
    // An unchanged mode writes nothing and leaves the project unmarked.
    if (GetViewMode(channel) == mode)
        return false;
    channel.SetProperty(TDocLoggerChannel::PropViewMode, mode);
    // A channel without a parent gets the new mode, but nothing is marked modified.
    if (TDocument* project = channel.GetParent())
        project->SetModified(true);
    return true;
}

void CChannelChartModel::WriteBackScales(TDocLoggerChannel& channel,
                                         const std::vector<AxisValues>& perSeries) {
    const TSetupSignals signals = channel.GetSignals();
    // Surplus entries on either side are ignored, and signals beyond perSeries keep their scales.
    const std::size_t count = std::min(signals.size(), perSeries.size());
    for (std::size_t i = 0; i < count; ++i) {
        TSignalSetup signal = signals[i];
        signal.ScaleYMin = perSeries[i].minimum;
        signal.ScaleYMax = perSeries[i].maximum;
        signal.ScaleYUnit = perSeries[i].title;
        channel.SetSignal(i, signal);
    }
}

/*
 * Keeps a channel chart's action lamps in step with the channel's actions, without any widgets.
 * Add builds a lamp and finds its colour line's axis and colour through the series whose title is
 * the signal's label. Follow adds or removes at most one lamp per call, so repeated refills step
 * toward the column count. Refresh and ApplySample then change a lamp's look and state.
 */
#include "logger/CActionLamps.h"

#include "devices/TIDTransformer.h"
#include "foundation/TextConversions.h"
#include "logger/TDataLogValue.h"

#include <algorithm>

namespace {

std::optional<std::size_t> SeriesOfSignal(const CChannelChartModel::ChartPlan& plan,
                                          const std::string& name) {
    if (name.empty())
        return std::nullopt;
    // Series are matched by display label, so signals sharing a label resolve to the first such
    // series.
    const std::string label = IDTransformer().GetLabel(name);
    for (std::size_t i = 0; i < plan.series.size(); ++i)
        if (plan.series[i].title == label)
            return i;
    return std::nullopt;
}

} // namespace

std::optional<int> CActionLamps::AxisOfSignal(const CChannelChartModel::ChartPlan& plan,
                                              const std::string& name) {
    const auto series = SeriesOfSignal(plan, name);
    if (!series)
        return std::nullopt;
    return plan.series[*series].axis;
}

std::int32_t CActionLamps::ColourOfSignal(const CChannelChartModel::ChartPlan& plan,
                                          const std::string& name) {
    const auto series = SeriesOfSignal(plan, name);
    return series ? plan.series[*series].colour : 0;
}

void CActionLamps::Add(const TSigAction& action, const CChannelChartModel::ChartPlan& plan) {
    const int k = static_cast<int>(lamps_.size());
    Lamp lamp;
    lamp.flat = !action.Enabled;
    lamp.state = action.State ? 1 : 0;
    lamp.line.value = TextToDouble(action.Reference);
    lamp.line.active = !lamp.flat;
    lamp.line.axis = AxisOfSignal(plan, action.SignalName);
    lamp.line.colour = ColourOfSignal(plan, action.SignalName);
    // Caption and position follow the lamp index: the third lamp (k = 2) is captioned "3" at left
    // 24.
    lamp.caption = std::to_string(k + 1);
    lamp.left = kLampWidth * k;
    lamps_.push_back(lamp);
}

void CActionLamps::RemoveLast() {
    if (!lamps_.empty())
        lamps_.pop_back();
}

void CActionLamps::RemoveAll() {
    while (!lamps_.empty())
        RemoveLast();
}

int CActionLamps::Follow(int actionColumns, const std::vector<TSigAction>& actions,
                         const CChannelChartModel::ChartPlan& plan) {
    // A negative column count counts as 0, so each call removes one lamp until none is left.
    const auto columns = static_cast<std::size_t>(std::max(actionColumns, 0));
    if (columns < lamps_.size()) {
        RemoveLast();
        return -1;
    }
    // Every channel holds one action per column; a channel read short of one gets no lamp for it.
    if (columns > lamps_.size() && lamps_.size() < actions.size()) {
        Add(actions[lamps_.size()], plan);
        return 1;
    }
    return 0;
}

void CActionLamps::Refresh(std::size_t index, const TSigAction& action) {
    if (index >= lamps_.size())
        return;
    Lamp& lamp = lamps_[index];
    lamp.flat = !action.Enabled;
    lamp.state = action.State ? 1 : 0;
    lamp.line.active = !lamp.flat;
}

std::vector<std::size_t> CActionLamps::ApplySample(const TDataLogValue& sample) {
    std::vector<std::size_t> changed;
    for (std::size_t m = 0; m < lamps_.size(); ++m) {
        std::string text;
        // Entry keys count from 1, so lamp m reads ActionKey(m + 1); an entry that is missing or
        // empty leaves the lamp's state as it was.
        if (sample.FindValue(CChannelChartModel::ActionKey(m + 1), text) && !text.empty()) {
            lamps_[m].state = TextToInt(text);
            changed.push_back(m);
        }
    }
    return changed;
}

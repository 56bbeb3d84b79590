#pragma once
// The action lamps of a channel chart view, without a screen: one lamp per action column of the
// project, each with the alarm colour line it draws on the chart at its action's reference value.
//
// Lamp k (from 0) belongs to the channel's action k and to the sample entry "xActionNo" k + 1. A lamp
// is 12 pixels wide at left 12 k, its caption is its number k + 1, and the lamp panel is exactly 12
// pixels per lamp wide. A disabled action shows a flat lamp whose line is not drawn.

#include "logger/CChannelChartModel.h"
#include "logger/TSigAction.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TDataLogValue;

class CActionLamps {
public:
    static constexpr int kLampWidth = 12;

    struct ColourLine {
        double value = 0.0;
        // The chart plan's axis of the action's signal; none: the line has no axis (not drawn).
        std::optional<int> axis;
        std::int32_t colour = 0; // 0x00BBGGRR, black when the signal has no series
        bool active = false;
    };

    struct Lamp {
        std::string caption;
        int left = 0;
        bool flat = true;
        int state = 0;
        ColourLine line;
    };

    // The axis and colour of the first series whose title is the signal's display label; none and
    // black for an empty name or no such series.
    static std::optional<int> AxisOfSignal(const CChannelChartModel::ChartPlan& plan,
                                           const std::string& name);
    static std::int32_t ColourOfSignal(const CChannelChartModel::ChartPlan& plan, const std::string& name);

    // Appends the lamp of the next action. A reference that is no number shows the conversion box
    // and puts the line at 0.
    void Add(const TSigAction& action, const CChannelChartModel::ChartPlan& plan);
    void RemoveLast();
    void RemoveAll();

    // A refill: when the project's action columns differ from the lamps, one lamp is removed or the
    // next action's lamp added (at most one per refill). +1, -1 or 0.
    int Follow(int actionColumns, const std::vector<TSigAction>& actions,
               const CChannelChartModel::ChartPlan& plan);

    // The lamp refreshed from its action (after the action dialog): flat and line as enabled, state.
    void Refresh(std::size_t index, const TSigAction& action);

    // A new sample: lamp m (from 1) takes TextToInt of the entry "xActionNo" m when the sample holds
    // it with a non-empty text. The indexes of lamps whose state was set.
    std::vector<std::size_t> ApplySample(const TDataLogValue& sample);

    std::size_t Count() const { return lamps_.size(); }
    const Lamp& At(std::size_t index) const { return lamps_[index]; }
    const std::vector<Lamp>& Lamps() const { return lamps_; }
    int PanelWidth() const { return kLampWidth * static_cast<int>(lamps_.size()); }

private:
    std::vector<Lamp> lamps_;
};

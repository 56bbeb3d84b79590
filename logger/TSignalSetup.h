#pragma once
// How one signal of a logger channel is sampled, labelled and drawn. A plain value whose fields the
// channel, the views and the set-up frames read and write directly. Set-ups order by SignalName
// alone (byte-wise, as sample keys do), which is the order of a channel's signals.

#include <cstdint>
#include <string>
#include <vector>

class TSignalSetup {
public:
    TSignalSetup() = default;
    // The value constructor leaves the value axis at 0 to 0 with the unit "None".
    TSignalSetup(std::string channelIndex, std::string signalName, std::string description,
                 std::int32_t color, bool showInView);

    bool operator<(const TSignalSetup& other) const { return SignalName < other.SignalName; }

    void SetScaleYMin(double value) { ScaleYMin = value; }
    void SetScaleYMax(double value) { ScaleYMax = value; }
    void SetScaleYUnit(const std::string& unit) { ScaleYUnit = unit; }
    double GetScaleYMin() const { return ScaleYMin; }
    double GetScaleYMax() const { return ScaleYMax; }
    std::string GetScaleYUnit() const { return ScaleYUnit; }

    // The owning channel's index as text when the set-up was made.
    std::string channelIndex = "0";
    // The parameter name, and the key of the signal's value in every sample.
    std::string SignalName = "Default";
    // The display label.
    std::string Description = "Default";
    std::int32_t Color = 0;
    bool ShowInView = false;
    double ScaleYMin = 0.0;
    double ScaleYMax = 0.0;
    std::string ScaleYUnit = "None";
};

using TSetupSignals = std::vector<TSignalSetup>;

// "No colour chosen" in the colour encoding the charts use.
inline constexpr std::int32_t kNoColor = 0x1FFFFFFF;

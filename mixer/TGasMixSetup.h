#pragma once
// One signal of a gas channel: the instrument parameter it records (by its dictionary name), how it
// is drawn, and the share of the total mix set-point that the channel's controller takes when the
// signal is the set-point "FlowSoll". A plain value whose fields the tree and the set-up frames
// write directly. Signals order by SignalName alone (byte-wise, as sample keys do), which is the
// order of a channel's signals; two of one name are equivalent.

#include <cstdint>
#include <string>
#include <vector>

class TGasMixSetup {
public:
    TGasMixSetup() = default;
    // The value constructor leaves the value axis at 0 to 0 with the unit "None".
    TGasMixSetup(std::string channelIndex, std::string signalName, std::string description,
                 std::int32_t color, bool showInView, double percentage, std::int32_t signalState);

    bool operator<(const TGasMixSetup& other) const { return SignalName < other.SignalName; }

    double GetPercentage() const { return Percentage; }
    std::int32_t GetSignalState() const { return SignalState; }
    std::string GetSignalName() const { return SignalName; }
    void SetSignalName(const std::string& name) { SignalName = name; }
    void SetPercentage(double percentage) { Percentage = percentage; }
    void SetSignalState(std::int32_t state) { SignalState = state; }

    void SetScaleYMin(double value) { ScaleYMin = value; }
    void SetScaleYMax(double value) { ScaleYMax = value; }
    void SetScaleYUnit(const std::string& unit) { ScaleYUnit = unit; }
    double GetScaleYMin() const { return ScaleYMin; }
    double GetScaleYMax() const { return ScaleYMax; }
    std::string GetScaleYUnit() const { return ScaleYUnit; }

    // The owning channel's index as text when the signal was made.
    std::string channelIndex = "0";
    // The display label.
    std::string Description = "Default";
    // 0x00BBGGRR; kNoColor (logger/TSignalSetup.h) when none is chosen.
    std::int32_t Color = 0;
    bool ShowInView = false;
    double ScaleYMin = 0.0;
    double ScaleYMax = 0.0;
    std::string ScaleYUnit = "None";
    // The parameter name, and the key of the signal's value in every sample.
    std::string SignalName = "Default";
    // Share of the total mix set-point in percent; only the "FlowSoll" signal's is used.
    double Percentage = 0.0;
    // Set and read by the signal set-up frame (0 not set up, 1 set-point, 2 measured flow).
    std::int32_t SignalState = 0;
};

using TGasMixSetups = std::vector<TGasMixSetup>;

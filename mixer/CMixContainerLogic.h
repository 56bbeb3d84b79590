#pragma once
// The mix container's run control without a screen: the logger container's (CLoggerContainerLogic)
// with a mix project's rules. Start refuses a timed mix whose end time has passed or lies at or before
// its start time (TDocRunProject::MayStartAt, in the mix's words), checks that the channels' shares
// make a mix for the project's mode and stores the sum of the controllers' flow ranges; Stop asks whether
// the set-points are to be set to 0 of the instruments a write can reach (listed, switched on, their line
// there, answering in the run), and names every other controller with the set-point it keeps (gas may
// still flow), in the run's notice or in one box after the question; the total set-point entry
// is checked against that sum; the stacked charts are at least 111 pixels high and the box scrolls.
// There are no alarm lamps and no sound.
//
// The recording's end (2039) arrives queued: it may come while a Stop of the same project is still
// waiting for the mixing thread (which lets events run) or after the user stopped already. It stops
// only a project still recording or paused and not being stopped by any container, so the question
// is asked once and a Yes never races the last pass.

#include "logger/CLoggerContainerLogic.h"
#include "mixer/TMixDocProject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>


class CMixContainerLogic : public CLoggerContainerLogic {
public:
    static constexpr int kMinimumRowHeight = 111;
    // The views leave room for the scroll bar.
    static constexpr int kScrollBarMargin = 30;
    static constexpr int kBalloonMs = 5000;

    CMixContainerLogic();

    TMixDocProject* MixProject() const;
    // The project's "MixMode" (0 shares, 1 chained); -1 without a project.
    std::int32_t MixMode() const;

    // The text number of the first refusal of the mix, 0 when it may start.
    int MixRefusal() const;
    // The refusal as a box (caption 103): false, and nothing starts.
    bool CheckMix();
    // Mode 0: the largest total every controller can take its share of, the smallest "FlowRange" (29)
    // / share over the channels' "FlowSoll" signals, rounded down to the hundredth; a channel without
    // its instrument counts for nothing and beeps. 0 in other modes and without a share.
    double SumOfFlows() const;

    // The Stop button: the recording stops, then the question whether every set-point becomes 0.
    void MixStop();
    // The recording's end (2039): the same Stop, unless the project no longer records or a Stop of
    // it is under way.
    void Finished();
    bool IsStopping() const;

    // The total set-point entry: the balloon it refuses with, or none after "SollWertMix" took it.
    struct Balloon {
        std::string heading;
        std::string text;
    };
    std::optional<Balloon> ApplySetpoint(const std::string& entry, const std::string& unitText);

    // The set-point group by mode: shown in mode 0, hidden in mode 1, otherwise as it is.
    enum class GroupLook { Show, Hide, Keep };
    static GroupLook SetpointGroup(std::int32_t mode);
    // Channel 1's flow unit (21) when its instrument is connected.
    std::optional<std::string> FirstChannelUnit() const;

    // The switched-on views stacked from the top, each at least 111 high: box height / visible
    // count when that fits, otherwise 111 and the box scrolls.
    static int RowHeight(int boxHeight, int visibleCount);
    static std::vector<ViewPlace> MixLayout(const std::vector<bool>& switchedOn, int boxHeight);
    static int ViewWidth(int boxWidth) { return boxWidth - kScrollBarMargin; }

protected:
    void PrepareStart() override;
    std::vector<TDocLoggerChannel*> Channels() const override;
    bool HasSignals(const TDocLoggerChannel& channel) const override;
    void RaiseAlarms(const std::vector<TDataLogValue>&) override {}
    void RefreshLamps() override {}

private:
    void StopAndAsk();
    // The writes of a Yes; those that kept their set-point.
    std::vector<TMixDocProject::TKeptSetpoint> ZeroSetpoints();
};

#pragma once
// What the mixer tree decides without a screen: its nodes rebuilt from the mix project (the mode
// node's caption by the mix mode, the channel names with the instrument's gas, the signals with their
// shares, the state pictures, the last channel selected), the sum of the shares read back from the
// node texts, the channel-count rule of the mix, the enabling and captions of the menu items, a new
// channel and a new signal with the first free colour, and the deletes.

#include "logger/CProjectTreeNodes.h"
#include "mixer/TGasMixSetup.h"

#include <cstdint>
#include <optional>
#include <string>

class TDocGasLogger;
class TMixDocProject;

class CMixerTreeLogic {
public:
    // The project node (1006), the mode node (1023 in mode 1, 1024 in mode 0, otherwise the caption
    // as it was, which is updated here), then per channel its name (stored as "ChannelName") and its
    // signals; the last channel node is selected. Every channel of the project gets its node whatever
    // its instrument's line does: a gas text that cannot be read is the one read before (the serial
    // number alone without one). A lost line (a missed reply, the port's limit of them, the line gone,
    // whatever the driver adds over the cause) is no failure of the tree; when this rebuild found the
    // line gone and nobody has told it, it says so in the port's words (528, port and reason; caption
    // 679). Any other failure
    // is shown in the exceptions window while none is open, after every node is there.
    static void Build(CProjectTreeNodes& nodes, TMixDocProject& project, std::string& modeCaption);
    // "40.0% label" for a share above 0, else the label alone.
    static std::string SignalText(const TGasMixSetup& signal);
    // Every channel's "ChannelName" as Build names it, in the current mode and language (what the
    // charts show as their captions), without a word on a failed read.
    static void NameChannels(TMixDocProject& project);

    // The numbers before "%" in the channel and signal node texts, added up.
    static double SumOfShares(const CProjectTreeNodes& nodes);
    // 1008 + " " + the sum + " %"; red outside 0 .. 100.
    static std::string SumText(double sum);
    static bool SumIsWrong(double sum) { return sum > 100.0 || sum < 0.0; }
    // Whether the sum panel is shown: mode 0 shows it, mode 1 hides it, other modes leave it.
    static std::optional<bool> SumPanelShown(std::int32_t mixMode);

    // Whether a channel with (or without) the controller function may be saved at the place of the
    // selected channel node (a new channel's node is the last); shows 1017 or 1018 when not.
    static bool CheckChannelCount(const CProjectTreeNodes& nodes, std::int32_t mixMode, bool controller);
    // The enabling of "add signal" for the selected channel; nothing for modes that leave it.
    static std::optional<bool> AddSignalEnabled(const CProjectTreeNodes& nodes, std::int32_t mixMode);

    // The captions of the new-channel items for the selection; empty: leave that item's caption.
    struct NewChannelCaptions {
        std::string newChannel;
        std::string editX;
    };
    static NewChannelCaptions NewChannelCaption(const CProjectTreeNodes& nodes, std::int32_t mixMode);

    // The first palette colour no signal has; kNoColor when all eight are taken.
    static std::int32_t NextColor(const TGasMixSetups& taken);
    // A channel "Neuer Kanal", switched on, with its node (1022) selected; none after box 1059 (no
    // free instrument) or when the project refuses it.
    static TDocGasLogger* NewChannel(CProjectTreeNodes& nodes, TMixDocProject& project);
    // A visible "Neues Signal" in the first free colour; its position, or -1 after box 130.
    static int AddSignal(TDocGasLogger& channel);

    // The deletes ask nothing; then 2044 and 2024 to the project's views.
    static void DeleteChannel(TMixDocProject& project, const std::string& serial);
    static void DeleteSignal(TMixDocProject& project, TDocGasLogger& channel, const std::string& name);
    // Every channel that has a node, then 2044 and 2024.
    static void RemoveAllChannels(const CProjectTreeNodes& nodes, TMixDocProject& project);

private:
    static void Notify(TMixDocProject& project);
};

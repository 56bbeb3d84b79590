/*
 * Fills a CProjectTreeNodes list from a logger project and handles the tree's actions on it. Build
 * clears the nodes and appends them depth-first (project, run set-up, then each channel followed
 * by its signals), which is the order ParentOf and LastChannelNode rely on. MenuFor reads a node's
 * level and text back from that list. NewChannel appends to the same list. AddSignal and the
 * deletes change only the documents, and the deletes then notify the project's views.
 */
#include "logger/CProjectTreeLogic.h"

#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/CChannelSetupLogic.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"

#include <algorithm>

void CProjectTreeLogic::Build(CProjectTreeNodes& nodes, TDocDataLoggerProject& project,
                              const std::string& runSetupCaption) {
    // The selection is cleared with the nodes. The Select at the end also runs after a caught
    // failure, choosing among the nodes made so far.
    nodes.Clear();
    nodes.Add({0, GetText(409), &project, -1, CProjectTreeNodes::kProject});
    nodes.Add({1, runSetupCaption, nullptr, -1, CProjectTreeNodes::kNoPicture});
    try {
        for (std::int32_t i = 0; i < project.GetChannelCount(); ++i) {
            TDocDataLogger* channel = project.GetChannel(i);
            // A null channel stops the loop, so the channels after it get no node.
            if (!channel)
                break;
            // A switched-off channel disables all of its signals too: a signal node is enabled
            // only when its channel is on and its ShowInView is set.
            const bool on = channel->GetChannelOnOff();
            nodes.Add(
                {1,
                 "CH " + std::to_string(channel->GetChannelIndex() + 1) + ": " + channel->GetSerialNumber(),
                 channel, -1, on ? CProjectTreeNodes::kEnabled : CProjectTreeNodes::kDisabled});
            // Each signal node carries its channel and its index j, so a frame can find the signal
            // by position.
            const TSetupSignals signals = channel->GetSignals();
            for (std::size_t j = 0; j < signals.size(); ++j)
                nodes.Add({2, IDTransformer().GetLabel(signals[j].SignalName), channel, static_cast<int>(j),
                           on && signals[j].ShowInView ? CProjectTreeNodes::kEnabled
                                                       : CProjectTreeNodes::kDisabled});
        }
    } catch (...) {
        // The filling ends here; the nodes made so far stay.
    }
    // LastChannelNode skips the run set-up node because its data is null. With no channel nodes
    // the selection becomes -1.
    nodes.Select(nodes.LastChannelNode());
}

CProjectTreeLogic::Menu CProjectTreeLogic::MenuFor(const CProjectTreeNodes& nodes, int index,
                                                   const std::string& runSetupCaption) {
    // An index outside the list, such as -1, gets the tree's own menu, as the project node does.
    if (index < 0 || index >= static_cast<int>(nodes.Count()))
        return Menu::Tree;
    const auto& node = nodes.At(static_cast<std::size_t>(index));
    if (node.level == 0)
        return Menu::Tree;
    // Level-1 nodes are told apart only by their text: the one equal to the caption is the run
    // set-up node, and every other is a channel.
    if (node.level == 1)
        return node.text == runSetupCaption ? Menu::RunSetup : Menu::Channel;
    return Menu::Signal;
}

std::int32_t CProjectTreeLogic::NextColor(const std::vector<TSignalSetup>& signals) {
    // The palette is tried in order and the first entry no signal uses wins, so a colour freed by
    // a removed signal is handed out again.
    static constexpr std::int32_t kPalette[] = {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF,
                                                0x000000, 0xC0C0C0, 0x800080, 0x00FF00};
    for (std::int32_t color : kPalette)
        if (std::none_of(signals.begin(), signals.end(),
                         [&](const TSignalSetup& s) { return s.Color == color; }))
            return color;
    return kNoColor;
}

TDocDataLogger* CProjectTreeLogic::NewChannel(CProjectTreeNodes& nodes, TDocDataLoggerProject& project) {
    // When no free device remains, the box is the only outcome and the project is not touched.
    if (project.GetFreeDeviceCount() <= 0) {
        Screen().messageBox(GetText(129), GetText(103), MsgButtons::Ok, MsgIcon::None);
        return nullptr;
    }
    TDocDataLogger* channel = project.AddChannel(CChannelSetupLogic::kNewChannel);
    if (!channel)
        return nullptr;
    // The channel is switched on before its node is made, so the node gets the enabled picture.
    // The node is appended at level 1 after everything, including the last channel's signals.
    channel->SetPropertyByName("ChannelOnOff", true);
    nodes.Select(nodes.Add({1, GetText(408), channel, -1, CProjectTreeNodes::kEnabled}));
    return channel;
}

int CProjectTreeLogic::AddSignal(TDocDataLogger& channel) {
    // The limit is one below the dictionary's count: with 10 names a channel may hold 9 signals,
    // and the next call is refused.
    if (static_cast<int>(channel.GetSignalCount()) >= IDTransformer().GetSignalNameCount() - 1) {
        Screen().messageBox(GetText(130), GetText(103), MsgButtons::Ok, MsgIcon::None);
        return -1;
    }
    // The colour is chosen before the new signal exists, so it is compared only with the channel's
    // existing signals.
    const std::int32_t color = NextColor(channel.GetSignals());
    if (!channel.AddNewSignal(CSignalSetupLogic::kNewSignal))
        return -1;
    // The list is read again because AddNewSignal returns no position. The first signal still
    // named kNewSignal is the one shown, coloured and returned.
    const TSetupSignals signals = channel.GetSignals();
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (signals[i].SignalName != CSignalSetupLogic::kNewSignal)
            continue;
        TSignalSetup signal = signals[i];
        signal.ShowInView = true;
        signal.Color = color;
        channel.SetSignal(i, signal);
        return static_cast<int>(i);
    }
    return -1;
}

void CProjectTreeLogic::DeleteChannel(TDocDataLoggerProject& project, TDocDataLogger& channel) {
    // The channel is found by its serial number. The setup-changed message goes to the views
    // before the update message.
    project.DeleteChannel(channel.GetSerialNumber());
    project.UpdateAllViews(WM_DOC_SETUP_CHANGED, false, nullptr);
    project.UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
}

void CProjectTreeLogic::DeleteSignal(TDocDataLoggerProject& project, TDocDataLogger& channel,
                                     const std::string& name) {
    // The signal is removed by name, and the same two messages follow in the same order.
    channel.RemoveSignal(name);
    project.UpdateAllViews(WM_DOC_SETUP_CHANGED, false, nullptr);
    project.UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
}

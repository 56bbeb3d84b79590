#pragma once
// What the logger project tree decides without a screen: its nodes rebuilt from the project (texts,
// data, state pictures, the last channel selected), the popup menu of a node, a new channel and a new
// signal with the first free colour, and the deletes.

#include "logger/CProjectTreeNodes.h"

#include <cstdint>
#include <string>
#include <vector>

class TDocDataLogger;
class TDocDataLoggerProject;
class TSignalSetup;

class CProjectTreeLogic {
public:
    enum class Menu { Tree, RunSetup, Channel, Signal };

    // The project node (409), the run set-up node (the caption), then per channel "CH n: serial" with
    // its signals by display label; the last channel node is selected. A failure ends the filling
    // silently; the nodes made so far stay.
    static void Build(CProjectTreeNodes& nodes, TDocDataLoggerProject& project,
                      const std::string& runSetupCaption);
    static Menu MenuFor(const CProjectTreeNodes& nodes, int index, const std::string& runSetupCaption);

    // The first colour of blue, green, red, fuchsia, black, silver, purple and lime (0x00BBGGRR) that
    // no signal has; kNoColor when all are taken.
    static std::int32_t NextColor(const std::vector<TSignalSetup>& setups);

    // A channel "Neuer Kanal", switched on, with its node selected; none after box 129 (no free
    // instrument) or when the project refuses it.
    static TDocDataLogger* NewChannel(CProjectTreeNodes& nodes, TDocDataLoggerProject& project);
    // A visible "Neues Signal" in the first free colour; its position in the channel, or -1 after box
    // 130 (the channel has as many signals as the dictionary offers) or when the channel refuses it.
    static int AddSignal(TDocDataLogger& channel);

    // The deletes ask nothing; then 2044 and 2024 to the project's views.
    static void DeleteChannel(TDocDataLoggerProject& project, TDocDataLogger& channel);
    static void DeleteSignal(TDocDataLoggerProject& project, TDocDataLogger& channel,
                             const std::string& name);
};

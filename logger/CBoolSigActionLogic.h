#pragma once
// What the boolean action dialog shows and takes: one comparison action of a logger channel (action
// n is the channel's entry n - 1). Fill gives the lists and the selections of the controls; Take
// writes the controls into the action and has the channel tell its views (2024). The Qt dialog
// TDlgBoolSigAction shows the controls and forwards.
//
// The project file keeps an action as one line of ":"-separated fields, so a text holding ":" or a
// line break would shift the fields when the file is read back: such texts are refused with a box
// and nothing is taken.

#include <cstdint>
#include <string>
#include <vector>

class TDocLoggerChannel;

class CBoolSigActionLogic {
public:
    // The controls: each combo box's items, the selected item (-1: none) and the text it shows.
    struct Controls {
        std::vector<std::string> actions; // ComboBox1
        int actionIndex = -1;
        std::string actionText;
        std::vector<std::string> signalNames; // ComboBox2
        int signalIndex = -1;
        std::string signalText;
        std::vector<std::string> comparisons; // ComboBox3
        int comparisonIndex = -1;
        std::string comparisonText;
        std::string reference; // EditReference
        bool active = false;   // CheckStatus
    };

    static constexpr const char* kCaptionFormat = "Kanal: %d, Aktion Nummer: %d";

    // Keeps the channel (not owned) and the action number (from 1).
    void SetAction(TDocLoggerChannel* channel, int actionNumber);
    TDocLoggerChannel* Channel() const { return channel_; }
    int ActionNumber() const { return actionNumber_; }
    // The caption filled with ChannelIndex + 1 and the action number.
    std::string Caption() const;

    // The lists and the action's fields as the controls show them. Without a channel or an action of
    // that number the lists come with nothing selected.
    Controls Fill() const;
    // Whether the texts can be stored; otherwise the box (caption 103) is shown.
    static bool Acceptable(const Controls& shown);
    // Writes the texts and the flag into the action and sends 2024 to the channel's views. False
    // (nothing written, nobody told) when a text is refused or there is no such action.
    bool Take(const Controls& shown) const;

private:
    TDocLoggerChannel* channel_ = nullptr;
    int actionNumber_ = 0;
};

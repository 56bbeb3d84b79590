#pragma once
// What the signal set-up frames (the logger's and the gas twin) decide without a screen: the signals
// an instrument offers, the entries a frame lists for the edited signal, the set-point signals that
// take the script editor and the 100 % value, the sample interval the script gets, the set-point
// list computed from the script ("calculate diagramm") and what Save writes for the logger.
//
// The script is computed whole before anything changes: a value that is no number, a line the
// interpreter refuses or an expression it cannot finish shows one box naming the line (caption 103),
// and the channel's lines and list stay as they were. The interval is the sample interval in seconds
// (whole days included), rounded to the millisecond.

#include <string>
#include <vector>

class TCommandInterpreter;
class TDocChannelProject;
class TDocDataLogger;
class TDocLoggerChannel;
class TDocument;

class CSignalSetupLogic {
public:
    static constexpr const char* kNewSignal = "Neues Signal";

    // The dictionary's labelled names the instrument of that serial number offers, in dictionary order.
    static std::vector<std::string> AvailableSignals(const std::string& serial, bool gas);

    struct Offer {
        std::vector<std::string> names;
        std::vector<std::string> labels;
        int selected = -1;
    };
    // usedNames: the names of every signal of the channel; signalName: the edited signal's.
    static Offer OfferedEntries(const std::vector<std::string>& usedNames, const std::string& signalName,
                                const std::string& serial, bool gas);

    // Whether the signal takes a set-point script: "FlowSoll", and in the logger "Press_Setpoint". By
    // the signal's name, which the recording writes to: a description or label is the user's text and
    // changes with the language.
    static bool ShowsScript(const std::string& signalName, bool gas);
    static double IntervalSeconds(double sampleRateDays);
    // FlowRange (29) for "FlowSoll", Press_Scale_max (185, logger only) for "Press_Setpoint", else 0.
    static double HundredPercent(const std::string& signalName, const TDocLoggerChannel& channel, bool gas);

    struct Script {
        bool ok = true;
        int failedLine = 0; // 1-based
        std::vector<std::string> valueTexts;
        std::vector<float> setpoints;
    };
    static Script Calculate(TCommandInterpreter& interpreter, const std::vector<std::string>& lines,
                            double interval, double hundredPercent);
    // The box of a script that failed at that line.
    static void ShowScriptError(int line);

    // The preview chart's value axis for set-points from lowest to highest (both NaN: none yet), on an
    // axis that holds at most maxSteps label steps over its whole range. The labels lie on a readable
    // step (1, 2, 2.5 or 5 times a power of ten) from a label at or below the lowest set-point to one at
    // or above the highest, so the lowest is always labelled; beyond them the axis keeps a margin, so
    // that the lowest set-point lies above the axis line and a step up from it shows as a step.
    struct PreviewAxis {
        double minimum = 0;
        double maximum = 0;
        double increment = 0;
        // The outermost labels.
        double lowestLabel = 0;
        double highestLabel = 0;
    };
    static constexpr double kPreviewMargin = 0.15; // of the labels' span, below and above
    static PreviewAxis PreviewValueAxis(double lowest, double highest, int maxSteps);

    // Before a recording starts: every channel with script lines and an empty set-point list, or a
    // list computed for another sample interval (traced), gets its list computed as the button does
    // (no preview, no modified flag), so a script runs at its written times. False after the box of
    // a failed script; the channels computed before it keep their lists.
    static bool PrepareScripts(TDocChannelProject& project);

    // Save of the logger frame: name by the entry's label, description, colour, shown; the project
    // modified, the channel's script lines replaced, 2044 to every view. The channel's samples stay
    // unless the signal's name (what is recorded) changes; then a channel holding samples asks first
    // (1580): Yes clears them, No changes nothing and gives false. A new name moves the signal to its
    // place in name order; `position` is then its new place.
    struct Edits {
        std::string label;
        std::string description;
        int color = 0;
        bool visible = false;
        std::vector<std::string> scriptLines;
    };
    static bool ApplyLogger(TDocument& project, TDocDataLogger& channel, int& position, const Edits& edits);
};

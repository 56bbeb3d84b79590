#pragma once
// One comparison of an action column in one channel: after every sample the channel compares the
// watched signal's value with the reference and records "1" or "0" under "xActionNo" + column.
// A plain value whose fields the channel, the project and the dialogs read and write directly.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class TSigAction {
public:
    // "<", "=", ">" or "!=" between the value and the reference, both read as numbers (a text that
    // is no number reads 0, silently: this runs on the recording thread). Without a reference, and
    // for any other comparison, false.
    bool Evaluate(const std::string& value) const;

    std::string SignalName; // the watched signal
    std::string Comparison;
    std::string Action; // the reaction chosen in the dialog; stored and saved only
    std::string Reference = "1";
    bool Enabled = false; // only enabled actions are evaluated
    bool State = false;   // what the channel view's lamp shows
};

using TSigActions = std::vector<TSigAction>;

// One action line of the project file: " Action  " TAB ":" and the four texts and two flags, each
// followed by ":", then the line end.
std::ostream& operator<<(std::ostream& out, const TSigAction& action);
// Reads one such line, splitting it at every colon.
std::istream& operator>>(std::istream& in, TSigAction& action);

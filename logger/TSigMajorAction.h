#pragma once
// The project's state of one action column's alarm lamp: in alarm, muted, and whether its sound has
// been played for the current alarm. A plain value whose fields its users read and write directly.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class TSigMajorAction {
public:
    // Stored and saved with the column; nothing depends on them.
    std::string Text1;
    std::string Text2;
    std::string Text3;
    bool Sounded = false;
    bool Muted = false;
    bool Alarm = false;
};

using TSigMajorActions = std::vector<TSigMajorAction>;

// One major-action line: " MajorAction " TAB ":" and the three texts, muted and alarm, each followed
// by ":", then the line end. Sounded is not written.
std::ostream& operator<<(std::ostream& out, const TSigMajorAction& action);
// Takes the three texts from the line; muted and alarm become false whatever it holds (a project
// opens without alarms) and sounded stays as it was.
std::istream& operator>>(std::istream& in, TSigMajorAction& action);

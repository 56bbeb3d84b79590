/*
 * Writes and reads the major-action line of one alarm column; only the three texts survive a save
 * and reload, and the flags start cleared.
 */
#include "logger/TSigMajorAction.h"

#include "logger/ActionLines.h"

std::ostream& operator<<(std::ostream& out, const TSigMajorAction& action) {
    out << " MajorAction \t:" << action.Text1 << ':' << action.Text2 << ':' << action.Text3 << ':'
        << (action.Muted ? 1 : 0) << ':' << (action.Alarm ? 1 : 0) << ":\n";
    return out;
}

std::istream& operator>>(std::istream& in, TSigMajorAction& action) {
    const std::vector<std::string> fields = ReadActionLineFields(in);
    // A line with fewer than three fields leaves the missing texts empty.
    auto text = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    action.Text1 = text(0);
    action.Text2 = text(1);
    action.Text3 = text(2);
    action.Muted = false;
    action.Alarm = false;
    return in;
}

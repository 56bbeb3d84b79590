/*
 * Evaluates one action's comparison and writes or reads its project-file line.
 */
#include "logger/TSigAction.h"

#include "foundation/TextConversions.h"
#include "logger/ActionLines.h"

bool TSigAction::Evaluate(const std::string& value) const {
    if (Reference.empty())
        return false;
    // Both sides are parsed on every call, so a value and a reference written differently but of
    // equal number compare equal.
    const double x = TextToDoubleSilent(value);
    const double r = TextToDoubleSilent(Reference);
    if (Comparison == "<")
        return x < r;
    if (Comparison == "=")
        return x == r;
    if (Comparison == ">")
        return x > r;
    if (Comparison == "!=")
        return x != r;
    return false;
}

std::ostream& operator<<(std::ostream& out, const TSigAction& action) {
    // The fields go in the order the reader takes them back, with the flags as 1 or 0.
    out << " Action  \t:" << action.SignalName << ':' << action.Comparison << ':' << action.Action << ':'
        << action.Reference << ':' << (action.Enabled ? 1 : 0) << ':' << (action.State ? 1 : 0) << ":\n";
    return out;
}

std::istream& operator>>(std::istream& in, TSigAction& action) {
    const std::vector<std::string> fields = ReadActionLineFields(in);
    // Fields past the end of a short line read as empty text.
    auto text = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    action.SignalName = text(0);
    action.Comparison = text(1);
    action.Action = text(2);
    action.Reference = text(3);
    action.Enabled = ActionLineFlag(fields, 4);
    action.State = ActionLineFlag(fields, 5);
    return in;
}

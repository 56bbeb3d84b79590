/*
 * Turns each logged request and each incoming loader line into an entry holding its time, its
 * verdicts under the three rules and a short text, all fixed when it is added. Window() keeps the
 * entries between the stamps and orders them by time. KeptToItself and MarkCount both read that
 * window.
 */
#include "support/LineMonitor.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

std::string describe(const sim::ModbusRequest& request) {
    char text[64];
    // Gives text such as "slave 5 fn 3 @0010 x2", with the start in hex; snprintf cuts anything
    // past 64 bytes.
    std::snprintf(text, sizeof text, "slave %u fn %u @%04X x%u", request.slave, request.function, request.start,
                  request.count);
    return text;
}

std::string printable(const std::string& bytes) {
    std::string text;
    // Keeps the first 16 characters with non-printables shown as '.'; 20 bytes give those 16 plus
    // "... (20 bytes)".
    for (char c : bytes.substr(0, 16))
        text += c >= 32 && c < 127 ? c : '.';
    return bytes.size() > 16 ? text + "... (" + std::to_string(bytes.size()) + " bytes)" : text;
}

} // namespace

LineMonitor::LineMonitor(Rule marks, Rule kind, Rule closing)
    : marks_(std::move(marks)), kind_(std::move(kind)), closing_(std::move(closing)) {
    // An empty kind rule becomes the marks rule, so kind_ can always be called; closing_ may stay
    // empty and is tested before use.
    if (!kind_)
        kind_ = marks_;
}

LineMonitor::Rule LineMonitor::ToSlave(std::uint8_t slave) {
    return [slave](const sim::ModbusRequest& request) { return request.slave == slave; };
}

LineMonitor::Rule LineMonitor::WritesToSlave(std::uint8_t slave) {
    return [slave](const sim::ModbusRequest& request) {
        // Functions 6 and 16 are the Modbus writes of a single register and of multiple registers.
        return request.slave == slave && (request.function == 6 || request.function == 16);
    };
}

void LineMonitor::Start(Clock::time_point at) {
    start_ = at;
}

void LineMonitor::End(Clock::time_point at) {
    end_ = at;
}

void LineMonitor::addRequests(const std::vector<sim::ModbusRequest>& log) {
    for (const sim::ModbusRequest& request : log)
        entries_.push_back({request.time, marks_(request), marks_(request) || kind_(request),
                            closing_ && closing_(request), describe(request)});
}

void LineMonitor::addLoaderLog(const std::vector<sim::BootloaderLogEntry>& log) {
    for (const sim::BootloaderLogEntry& entry : log)
        if (entry.direction == sim::BootloaderLogEntry::Direction::In)
            entries_.push_back({entry.time, true, true, false, "loader <- " + printable(entry.bytes)});
}

std::vector<LineMonitor::Entry> LineMonitor::Window() const {
    std::vector<Entry> line;
    // An unstamped window is empty, so MarkCount gives 0.
    if (!start_ || !end_)
        return line;
    for (const Entry& entry : entries_)
        if (entry.time >= *start_ && entry.time <= *end_)
            line.push_back(entry);
    // A stable sort merges batches added separately by time; entries with equal times keep the
    // order they were added in.
    std::stable_sort(line.begin(), line.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return line;
}

std::size_t LineMonitor::MarkCount() const {
    const std::vector<Entry> line = Window();
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](const Entry& entry) { return entry.mark; }));
}

::testing::AssertionResult LineMonitor::KeptToItself() const {
    if (!start_ || !end_)
        return ::testing::AssertionFailure() << "the operation's window was not stamped (Start, End)";
    const std::vector<Entry> line = Window();
    const auto first = std::find_if(line.begin(), line.end(), [](const Entry& e) { return e.mark; });
    if (first == line.end())
        return ::testing::AssertionFailure() << "the operation sent nothing in its window (" << line.size()
                                             << " requests of other kinds)";
    // The reverse search's base() minus one points at the last mark; it exists, because a first
    // one was found.
    const auto last = std::find_if(line.rbegin(), line.rend(), [](const Entry& e) { return e.mark; }).base() - 1;
    std::vector<std::string> strangers;
    std::size_t count = 0;
    for (auto it = line.begin(); it != line.end(); ++it)
        if (!it->kind && !(it > last && it->closing)) {
            // Only eight strangers are named, but every one is counted.
            if (strangers.size() < 8)
                strangers.push_back("#" + std::to_string(it - line.begin()) + " " + it->text);
            ++count;
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << count << " requests of another kind inside the operation's window of " << line.size()
        << " requests (its marks from #" << (first - line.begin()) << " " << first->text << " to #"
        << (last - line.begin()) << " " << last->text << "):";
    for (const std::string& stranger : strangers)
        out << "\n  " << stranger;
    return ::testing::AssertionFailure() << out.str();
}

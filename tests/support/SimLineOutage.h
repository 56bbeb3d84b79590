#pragma once
// A simulated line that can be pulled out and plugged in again at the same path, as a USB adapter
// is: the program opens linkPath(), a symbolic link to the simulator's pseudo-terminal. unplug()
// stops the simulator's line (its pty closes, so the program's next read or write on the old one
// fails as gone) and removes the link; plugIn() starts the line again, on a new pty, and points the
// link at it. The instruments of the line keep their registers across an unplug, as the bus owns
// them. Works for any line with start(), stop() and path() (sim::SimBus, sim::TrelvanLine).

#include <filesystem>
#include <functional>
#include <string>

class SimLineOutage {
public:
    // `start` starts the line and returns false when it could not; `stop` stops it; `path` is its
    // pty's path while it runs. The link is made in a fresh temporary folder.
    SimLineOutage(std::function<bool()> start, std::function<void()> stop, std::function<std::string()> path);
    template <class Line> static SimLineOutage Of(Line& line) {
        return SimLineOutage([&line] { return line.start(); }, [&line] { line.stop(); },
                             [&line] { return std::string(line.path()); });
    }
    // The same for a line that was started with settings of its own (a faster second-series line):
    // plugIn starts it again with them.
    template <class Line, class Settings> static SimLineOutage Of(Line& line, Settings settings) {
        return SimLineOutage([&line, settings] { return line.start(settings); }, [&line] { line.stop(); },
                             [&line] { return std::string(line.path()); });
    }
    ~SimLineOutage(); // removes the link and its folder; leaves the line as it is

    SimLineOutage(const SimLineOutage&) = delete;
    SimLineOutage& operator=(const SimLineOutage&) = delete;

    // The path the program opens: stays the same across unplug and plugIn.
    std::string linkPath() const { return link_.string(); }

    // Starts the line and makes the link; false when the line would not start. A running line is
    // only linked.
    bool plugIn();
    // Stops the line and removes the link (nothing is at the path until plugIn).
    void unplug();
    bool pluggedIn() const { return pluggedIn_; }

private:
    std::function<bool()> start_;
    std::function<void()> stop_;
    std::function<std::string()> path_;
    std::filesystem::path folder_;
    std::filesystem::path link_;
    bool pluggedIn_ = false;
};

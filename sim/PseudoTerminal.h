#pragma once
// One pseudo-terminal pair standing in for a bus cable. The simulator serves the master side; the
// program under test opens the slave side by its path like any serial port.

#include "platform/SerialLine.h"

#include <string>

namespace sim {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pair with raw line settings; false with lastError() set when the system refuses.
    bool open(const platform::LineSettings& settings);
    void close();
    bool isOpen() const { return masterFd_ >= 0; }

    int masterFd() const { return masterFd_; }
    // The slave side's device path, e.g. /dev/pts/7.
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return lastError_; }

private:
    int masterFd_ = -1;
    // Kept open by the simulator itself: while no client holds the slave side, reads on the master
    // would otherwise fail with EIO and poll would report a hang-up over and over.
    int slaveFd_ = -1;
    std::string path_;
    std::string lastError_;
};

} // namespace sim

#include "sim/PseudoTerminal.h"

#include "platform/RawTerminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace sim {

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::open(const platform::LineSettings& settings) {
    close();
    char name[256] = {};
    if (::openpty(&masterFd_, &slaveFd_, name, nullptr, nullptr) != 0) {
        lastError_ = std::string("openpty: ") + std::strerror(errno);
        masterFd_ = slaveFd_ = -1;
        return false;
    }
    path_ = name;
    ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    // A client that stops reading must never block the bus thread: what does not fit is lost, as
    // on a line nobody listens to.
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);

    // Without raw settings the line discipline would turn 0x0D into 0x0A and echo requests back.
    // Reads wait for a byte, as a plain tool on the slave side that sets nothing expects.
    const platform::RawTerminalResult raw =
        platform::setRawTerminal(slaveFd_, settings, platform::EmptyRead::WaitsForByte);
    if (!raw) {
        lastError_ = std::string(raw.call()) + ": " + std::strerror(raw.error);
        close();
        return false;
    }
    return true;
}

void PseudoTerminal::close() {
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    if (masterFd_ >= 0)
        ::close(masterFd_);
    slaveFd_ = masterFd_ = -1;
    path_.clear();
}

} // namespace sim

/*
 * Opens a pseudo-terminal pair and keeps both descriptors and the slave's path until destruction,
 * when both are closed. Tests act as the instrument on the master end: a write counts only once
 * the slave end polls readable, and reads gather pieces, each waited for up to a second.
 */
#include "PtyPair.h"

#include <algorithm>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

PtyPair::PtyPair() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = name;
}

PtyPair::~PtyPair() {
    ::close(master_);
    ::close(slave_);
}

bool PtyPair::peerSends(const std::string& text) {
    if (::write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return false;
    pollfd pfd{slave_, POLLIN, 0};
    return ::poll(&pfd, 1, 1000) == 1;
}

std::string PtyPair::peerReceives(std::size_t count) {
    std::string got;
    while (got.size() < count) {
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, 1000) != 1)
            break;
        char buffer[256];
        // Asks only for the bytes still wanted, so a count of 300 reads at most 256 and then 44; a
        // poll timeout, end of file or error returns what has come so far.
        const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

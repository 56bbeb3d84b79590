/*
 * Runs a pty-backed peer: the constructor opens the pair and starts run on a worker thread, which
 * polls the master end, cuts incoming bytes into requests of requestLength_ bytes and answers each
 * with the next queued reply. requests_ and replies_ are shared with the test thread under mutex_,
 * and requestCame_ wakes waitForRequests after each request is stored. The destructor sets stop_
 * and joins before closing the descriptors, so the worker never reads a closed master.
 */
#include "ScriptedPtyPeer.h"

#include <chrono>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

ScriptedPtyPeer::ScriptedPtyPeer(std::size_t requestLength) : requestLength_(requestLength) {
    char name[128] = {};
    // openpty writes the slave's path into name; that path is what the ports under test open.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = name;
    // The thread starts last, once master_ and path_ are set, since run reads master_ at once.
    thread_ = std::thread([this] { run(); });
}

ScriptedPtyPeer::~ScriptedPtyPeer() {
    stop_ = true;
    thread_.join();
    ::close(master_);
    ::close(slave_);
}

void ScriptedPtyPeer::queueReply(Bytes reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

std::vector<ScriptedPtyPeer::Bytes> ScriptedPtyPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ScriptedPtyPeer::waitForRequests(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // Far above the time a request takes, also on a loaded machine: it returns once they are in.
    return requestCame_.wait_for(lock, std::chrono::seconds(60), [&] { return requests_.size() >= count; });
}

unsigned ScriptedPtyPeer::lineSpeed() const {
    termios tio{};
    // A slave end whose attributes cannot be read answers 0, as an unknown speed does.
    if (::tcgetattr(slave_, &tio) != 0)
        return 0;
    return BaudOf(cfgetospeed(&tio));
}

unsigned BaudOf(speed_t speed) {
    switch (speed) {
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

void ScriptedPtyPeer::run() {
    Bytes pending;
    while (!stop_) {
        pollfd pfd{master_, POLLIN, 0};
        // The 20 ms timeout lets the loop see stop_ soon even when no bytes arrive.
        if (::poll(&pfd, 1, 20) != 1 || (pfd.revents & POLLIN) == 0)
            continue;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // Bytes pile up across reads, so a request split over two reads is joined; with length 8,
        // a 12-byte read yields one request and leaves 4 pending.
        pending.insert(pending.end(), buffer, buffer + n);
        while (pending.size() >= requestLength_) {
            Bytes request(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(requestLength_));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(requestLength_));
            Bytes reply;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
                // With no queued reply the request is still logged but gets no answer, as with an
                // empty reply.
                if (!replies_.empty()) {
                    reply = std::move(replies_.front());
                    replies_.pop_front();
                }
            }
            requestCame_.notify_all();
            // A failed write ends the worker; later requests are no longer read.
            if (!reply.empty() && ::write(master_, reply.data(), reply.size()) < 0)
                return;
        }
    }
}

ScriptedPtyPeer::Bytes WithModbusCrc(ScriptedPtyPeer::Bytes frame) {
    // Starts at 0xFFFF; each byte is xored in, then eight right shifts follow, xoring 0xA001
    // whenever the dropped bit was 1.
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : frame) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

#pragma once
// An instrument stand-in at the master end of a pty pair, for tests of the ports over a real line:
// it reads requests of a fixed length and answers each with the next scripted reply (a reply may be
// short, or empty for silence). Runs on its own thread until destroyed. The slave end stays open
// here, so its line settings can be read and the path survives the ports' closes.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

class ScriptedPtyPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Requests are `requestLength` bytes long.
    explicit ScriptedPtyPeer(std::size_t requestLength = 8);
    ~ScriptedPtyPeer();
    ScriptedPtyPeer(const ScriptedPtyPeer&) = delete;
    ScriptedPtyPeer& operator=(const ScriptedPtyPeer&) = delete;

    const std::string& path() const { return path_; }

    // The answer to the next request that has none yet; an empty reply leaves it unanswered.
    void queueReply(Bytes reply);
    // Requests received so far.
    std::vector<Bytes> requests() const;
    // Waits up to a second until `count` requests have come.
    bool waitForRequests(std::size_t count) const;
    // The speed the line is set to (from the slave end's termios), in bits per second.
    unsigned lineSpeed() const;

private:
    void run();

    std::size_t requestLength_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    mutable std::mutex mutex_;
    mutable std::condition_variable requestCame_;
    std::deque<Bytes> replies_;
    std::vector<Bytes> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The Modbus RTU CRC of the bytes, appended low byte first.
ScriptedPtyPeer::Bytes WithModbusCrc(ScriptedPtyPeer::Bytes frame);

// A termios speed code in bits per second; 0 for a speed the tests do not set.
unsigned BaudOf(speed_t speed);

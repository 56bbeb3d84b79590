#pragma once
// A serial line in memory for tests of the layers above: records every write and answers reads from
// a script. The script is a timeline of chunks: bytes that arrive, silence (a gap long enough for
// any time-out) and read errors. Reads take bytes across chunks until they have enough or reach
// silence, an error or the end of the script (the end is endless silence). No read ever waits.

#include "platform/SerialLine.h"

#include <cerrno>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

class FakeSerialLine : public platform::SerialLine {
public:
    using Bytes = std::vector<std::uint8_t>;
    static Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

    // ---- script
    // Bytes that arrive for the next read(s).
    void queueReply(Bytes data);
    void queueReply(std::string_view text) { queueReply(bytes(text)); }
    // A read that reaches this returns what it has so far (0 bytes when it reaches it first).
    void queueSilence();
    // A read that reaches this fails with -1 and this errno; bytes it had taken are lost.
    void queueReadError(int error = EIO);
    // Bytes already waiting in the input buffer: read like a reply, dropped by purge(input).
    void queueStaleInput(Bytes data);
    // Called after each complete write with its bytes, outside the fake's lock, so it may queue the
    // instrument's answer to the request it sees.
    void onWrite(std::function<void(const Bytes&)> handler);
    // The next write sends only `count` bytes (recorded), returns `count` and sets lastError; the
    // onWrite handler does not see it.
    void failWriteAfter(std::size_t count, int error = EIO);
    // Every open fails with this errno until failOpen(0).
    void failOpen(int error);
    // The device goes away: every read and write fails with EIO and the line reports itself gone
    // until it is opened again.
    void pullOut();

    // ---- what happened
    std::vector<Bytes> writes() const; // one entry per write call (the bytes that went out)
    Bytes written() const;             // all written bytes in order
    void clearWrites();
    std::vector<std::size_t> readSizes() const; // bytes asked, per read call
    int inputPurges() const;
    int outputPurges() const;
    int openCount() const;             // successful opens
    std::size_t pendingChunks() const; // script chunks not yet consumed

    // ---- SerialLine
    bool open(const std::string& path) override;
    bool isOpen() const override;
    void close() override;
    const std::string& path() const override { return path_; }
    bool configure(const platform::LineSettings& settings) override;
    platform::LineSettings settings() const override;
    bool setTimeouts(const platform::Timeouts& timeouts) override;
    platform::Timeouts timeouts() const override;
    bool setModemLines(bool dtr, bool rts) override;
    long write(const std::uint8_t* data, std::size_t count) override;
    long read(std::uint8_t* data, std::size_t count) override;
    bool purge(bool input, bool output) override;
    int lastError() const override;
    std::string lastErrorText() const override;

    bool dtr() const;
    bool rts() const;

private:
    enum class Kind { Bytes, Stale, Silence, Error };
    struct Chunk {
        Kind kind;
        Bytes data;
        int error = 0;
    };

    mutable std::mutex mutex_;
    std::deque<Chunk> script_;
    std::function<void(const Bytes&)> onWrite_;
    std::vector<Bytes> writes_;
    std::vector<std::size_t> readSizes_;
    std::size_t failWriteAfter_ = 0;
    int failWriteError_ = 0;
    int failOpenError_ = 0;
    bool open_ = false;
    std::string path_;
    platform::LineSettings settings_;
    platform::Timeouts timeouts_;
    bool dtr_ = false;
    bool rts_ = false;
    int inputPurges_ = 0;
    int outputPurges_ = 0;
    int openCount_ = 0;
    int lastError_ = 0;
};

/*
 * Serial line held in memory: the queue methods append chunks to script_, which read consumes
 * front first. write records each request and hands it to the onWrite handler, so a test can queue
 * the instrument's answer to it. failOpen, failWriteAfter and pullOut decide how later calls fail,
 * and every call takes the one mutex.
 */
#include "FakeSerialLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void FakeSerialLine::queueReply(Bytes data) {
    std::lock_guard lock(mutex_);
    script_.push_back({Kind::Bytes, std::move(data)});
}

void FakeSerialLine::queueSilence() {
    std::lock_guard lock(mutex_);
    script_.push_back({Kind::Silence, {}});
}

void FakeSerialLine::queueReadError(int error) {
    std::lock_guard lock(mutex_);
    script_.push_back({Kind::Error, {}, error});
}

// Stale chunks read exactly like replies until purge(input) removes them.
void FakeSerialLine::queueStaleInput(Bytes data) {
    std::lock_guard lock(mutex_);
    script_.push_back({Kind::Stale, std::move(data)});
}

void FakeSerialLine::onWrite(std::function<void(const Bytes&)> handler) {
    std::lock_guard lock(mutex_);
    onWrite_ = std::move(handler);
}

// Arms a single failing write; the error is cleared once that write fires.
void FakeSerialLine::failWriteAfter(std::size_t count, int error) {
    std::lock_guard lock(mutex_);
    failWriteAfter_ = count;
    failWriteError_ = error;
}

void FakeSerialLine::failOpen(int error) {
    std::lock_guard lock(mutex_);
    failOpenError_ = error;
}

std::vector<FakeSerialLine::Bytes> FakeSerialLine::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

FakeSerialLine::Bytes FakeSerialLine::written() const {
    std::lock_guard lock(mutex_);
    Bytes all;
    for (const auto& w : writes_)
        all.insert(all.end(), w.begin(), w.end());
    return all;
}

void FakeSerialLine::clearWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}

std::vector<std::size_t> FakeSerialLine::readSizes() const {
    std::lock_guard lock(mutex_);
    return readSizes_;
}

int FakeSerialLine::inputPurges() const {
    std::lock_guard lock(mutex_);
    return inputPurges_;
}

int FakeSerialLine::outputPurges() const {
    std::lock_guard lock(mutex_);
    return outputPurges_;
}

int FakeSerialLine::openCount() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

std::size_t FakeSerialLine::pendingChunks() const {
    std::lock_guard lock(mutex_);
    return script_.size();
}

// A failing open sets lastError_ and leaves the open state and the path as they were.
bool FakeSerialLine::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (failOpenError_ != 0) {
        lastError_ = failOpenError_;
        return false;
    }
    open_ = true;
    path_ = path;
    ++openCount_;
    clearFailureState();
    return true;
}

void FakeSerialLine::pullOut() {
    markGone();
}

bool FakeSerialLine::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void FakeSerialLine::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    path_.clear();
}

// Needs an open line, else EBADF. Settings that lineSettingsProblem objects to fail with EINVAL
// and keep the previous settings.
bool FakeSerialLine::configure(const platform::LineSettings& settings) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        lastError_ = EBADF;
        return false;
    }
    if (!platform::lineSettingsProblem(settings).empty()) {
        lastError_ = EINVAL;
        return false;
    }
    settings_ = settings;
    return true;
}

platform::LineSettings FakeSerialLine::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

bool FakeSerialLine::setTimeouts(const platform::Timeouts& timeouts) {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
    return true;
}

platform::Timeouts FakeSerialLine::timeouts() const {
    std::lock_guard lock(mutex_);
    return timeouts_;
}

bool FakeSerialLine::setModemLines(bool dtr, bool rts) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        lastError_ = EBADF;
        return false;
    }
    dtr_ = dtr;
    rts_ = rts;
    return true;
}

bool FakeSerialLine::dtr() const {
    std::lock_guard lock(mutex_);
    return dtr_;
}

bool FakeSerialLine::rts() const {
    std::lock_guard lock(mutex_);
    return rts_;
}

// The request is copied before locking. The handler is copied under the lock and called after it
// is released, so it may call queueReply without deadlock. Checks run in order: closed (EBADF),
// gone (EIO), then the armed failure.
long FakeSerialLine::write(const std::uint8_t* data, std::size_t count) {
    std::function<void(const Bytes&)> handler;
    Bytes request(data, data + count);
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            lastError_ = EBADF;
            return -1;
        }
        if (isGone()) {
            lastError_ = EIO;
            return -1;
        }
        // Records and returns only the bytes sent, min(count, failWriteAfter_), and skips the
        // handler. E.g. count 10 with failWriteAfter(4) records 4 bytes and returns 4.
        if (failWriteError_ != 0) {
            const std::size_t sent = std::min(count, failWriteAfter_);
            writes_.emplace_back(data, data + sent);
            lastError_ = failWriteError_;
            failWriteError_ = 0;
            return static_cast<long>(sent);
        }
        writes_.push_back(request);
        handler = onWrite_;
    }
    if (handler)
        handler(request);
    return static_cast<long>(count);
}

// A closed or gone line fails before the size is recorded; otherwise every call, even with count
// 0, adds to readSizes_.
long FakeSerialLine::read(std::uint8_t* data, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        lastError_ = EBADF;
        return -1;
    }
    if (isGone()) {
        lastError_ = EIO;
        return -1;
    }
    readSizes_.push_back(count);
    std::size_t got = 0;
    // Trace with script ["abc", silence, "de"]: read(2) gives "ab" and leaves "c" at the front;
    // read(10) gives "c" and consumes the silence; the next read(10) gives "de"; once the script
    // is empty, reads return 0.
    while (got < count && !script_.empty()) {
        Chunk& chunk = script_.front();
        if (chunk.kind == Kind::Silence) {
            script_.pop_front();
            break;
        }
        // An error chunk fails the whole read even after bytes were copied into data; those bytes
        // are not returned and are gone from the script.
        if (chunk.kind == Kind::Error) {
            lastError_ = chunk.error;
            script_.pop_front();
            return -1;
        }
        const std::size_t take = std::min(count - got, chunk.data.size());
        std::copy_n(chunk.data.begin(), take, data + got);
        chunk.data.erase(chunk.data.begin(), chunk.data.begin() + static_cast<std::ptrdiff_t>(take));
        got += take;
        if (chunk.data.empty())
            script_.pop_front();
    }
    return static_cast<long>(got);
}

bool FakeSerialLine::purge(bool input, bool output) {
    std::lock_guard lock(mutex_);
    if (!open_) {
        lastError_ = EBADF;
        return false;
    }
    // Removes every Stale chunk wherever it sits in the script, even behind replies; output purges
    // are only counted.
    if (input) {
        ++inputPurges_;
        std::erase_if(script_, [](const Chunk& c) { return c.kind == Kind::Stale; });
    }
    if (output)
        ++outputPurges_;
    return true;
}

int FakeSerialLine::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

// Empty text for errno 0, otherwise the C library's description of the errno.
std::string FakeSerialLine::lastErrorText() const {
    std::lock_guard lock(mutex_);
    return lastError_ == 0 ? std::string() : std::string(std::strerror(lastError_));
}

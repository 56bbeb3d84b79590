/*
 * Hands out lines as views into one buffer that only grows. Next looks between begin_ and end_ for
 * a line feed and calls Fill only while none is found and the stream has not ended, so each Fill
 * can move the bytes that earlier views pointed to.
 */
#include "logger/CBlockLineReader.h"

#include <algorithm>
#include <cstring>

CBlockLineReader::CBlockLineReader(std::istream& in, std::size_t blockSize)
    : in_(in), blockSize_(std::max<std::size_t>(blockSize, 1)) {}

bool CBlockLineReader::Next(std::string_view& line) {
    for (;;) {
        const char* first = block_.data() + begin_;
        const auto* feed = static_cast<const char*>(std::memchr(first, '\n', end_ - begin_));
        if (feed || atEnd_) {
            // At the end with no bytes left there is no further line, so a final "\n" yields no
            // extra empty line.
            if (!feed && begin_ == end_) {
                line = {};
                return false;
            }
            const std::size_t length = feed ? static_cast<std::size_t>(feed - first) : end_ - begin_;
            line = std::string_view(first, length);
            // The feed is consumed but not included; a last line without one ends at end_.
            begin_ += feed ? length + 1 : length;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return true;
        }
        Fill();
    }
}

void CBlockLineReader::Fill() {
    // The start of an unfinished line moves to the front; a line longer than a block makes room for
    // itself.
    const std::size_t rest = end_ - begin_;
    if (begin_ > 0 && rest > 0)
        std::memmove(block_.data(), block_.data() + begin_, rest);
    begin_ = 0;
    end_ = rest;
    // Room for the unfinished rest plus a whole block keeps a full block of new space even when
    // one long line fills the old buffer.
    block_.resize(std::max(block_.size(), rest + blockSize_));
    std::size_t read = 0;
    if (in_) {
        in_.read(block_.data() + end_, static_cast<std::streamsize>(block_.size() - end_));
        read = static_cast<std::size_t>(in_.gcount());
    }
    end_ += read;
    // A short read means the stream ended; a full read leaves atEnd_ false so the next Fill reads
    // again.
    if (read < block_.size() - rest)
        atEnd_ = true;
}

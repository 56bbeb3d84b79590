#pragma once
// Reads the lines of a stream from where it stands, as ReadFileLine does (each without its "\n" and
// without one "\r" before it, a last line without a line end included), but from large blocks instead
// of line by line: a line is a view into the reader's block, valid until the next call. A long data
// part is read this way without a string per line.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

class CBlockLineReader {
public:
    explicit CBlockLineReader(std::istream& in, std::size_t blockSize = std::size_t{1} << 20);

    // The next line; false (and an empty line) when the stream has no more.
    bool Next(std::string_view& line);

private:
    // Keeps what is not read yet and appends the next block; at the end of the stream atEnd_ is set.
    void Fill();

    std::istream& in_;
    const std::size_t blockSize_;
    std::string block_;
    std::size_t begin_ = 0; // the first byte not given out yet
    std::size_t end_ = 0;   // the end of the bytes read
    bool atEnd_ = false;
};

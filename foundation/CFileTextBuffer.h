#pragma once
// Reads a document file as the program's text, block by block: the file's 8-bit (Windows-1252) bytes
// come out as UTF-8 with "\n" line ends (a CR before a line feed dropped, a lone CR kept), as if the
// whole file had been decoded at once, but holding only one block of it. A CR ending one block and the
// line feed beginning the next are one line end; a byte above 0x7F is one character in the file, so no
// character is ever cut by a block's end.
//
// It can go back to the start of the file (a reader that looks at the header first, then reads
// everything); any other seek fails.

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

class CFileTextBuffer : public std::streambuf {
public:
    explicit CFileTextBuffer(std::istream& file, std::size_t blockSize = std::size_t{1} << 16);

    // Whether the file failed to give its bytes (not the end of the file).
    bool Failed() const { return file_.bad(); }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::istream& file_;
    std::string bytes_; // one block as the file holds it
    std::string text_;  // that block decoded
    // The block ended in a CR: whether it goes depends on the first byte of the next one.
    bool carriageReturn_ = false;
};

// Where a document's file is read from: the file itself, unless a test has put another source in its
// place (one that fails at a block boundary, say) for as long as its CDocumentFileSource lasts.
// User-interface thread.
class CDocumentFileSource {
public:
    using Opener = std::function<std::unique_ptr<std::istream>(const std::string& path)>;
    explicit CDocumentFileSource(Opener opener);
    ~CDocumentFileSource();
    CDocumentFileSource(const CDocumentFileSource&) = delete;
    CDocumentFileSource& operator=(const CDocumentFileSource&) = delete;

    // The file opened for reading (binary); a stream in the fail state when it cannot be opened.
    static std::unique_ptr<std::istream> Open(const std::string& path);

private:
    Opener previous_;
};

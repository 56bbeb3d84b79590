/*
 * Reads a byte stream as text, one block at a time. CR LF becomes LF, a lone CR stays, and each
 * byte above 0x7F becomes the UTF-8 text that platform::cp1252ToUtf8 gives it. CDocumentFileSource
 * lets a scope replace how files are opened, and each object restores the opener it replaced when
 * it is destroyed, so nested sources unwind in order. Only a rewind to the start is a valid seek.
 */
#include "foundation/CFileTextBuffer.h"

#include "platform/TextCodec.h"

#include <array>
#include <fstream>
#include <utility>

namespace {

// Every byte above 0x7F as its UTF-8 sequence, decoded once.
const std::array<std::string, 128>& HighBytes() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> decoded;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = static_cast<char>(b);
            decoded[static_cast<std::size_t>(b - 0x80)] = platform::cp1252ToUtf8(std::string_view(&byte, 1));
        }
        return decoded;
    }();
    return table;
}

// An empty opener means plain files opened in binary mode.
CDocumentFileSource::Opener& currentOpener() {
    static CDocumentFileSource::Opener opener;
    return opener;
}

} // namespace

CDocumentFileSource::CDocumentFileSource(Opener opener)
    : previous_(std::exchange(currentOpener(), std::move(opener))) {}

CDocumentFileSource::~CDocumentFileSource() {
    currentOpener() = std::move(previous_);
}

std::unique_ptr<std::istream> CDocumentFileSource::Open(const std::string& path) {
    if (const Opener& opener = currentOpener())
        return opener(path);
    return std::make_unique<std::ifstream>(path, std::ios::binary);
}

CFileTextBuffer::CFileTextBuffer(std::istream& file, std::size_t blockSize)
    : file_(file), bytes_(blockSize > 0 ? blockSize : 1, '\0') {
    // With an empty get area, the first read calls underflow.
    setg(nullptr, nullptr, nullptr);
}

CFileTextBuffer::int_type CFileTextBuffer::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const auto& high = HighBytes();
    for (;;) {
        std::size_t size = 0;
        // After a short read has set eof or fail, later calls read nothing and end at EOF.
        if (file_) {
            file_.read(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
            size = static_cast<std::size_t>(file_.gcount());
        }
        text_.clear();
        if (size == 0) {
            // A CR that ended the file stays.
            if (!carriageReturn_)
                return traits_type::eof();
            carriageReturn_ = false;
            text_ = "\r";
            break;
        }
        const char* const bytes = bytes_.data();
        std::size_t i = 0;
        // A CR that ended the last block is dropped when this block begins with LF, which is then
        // copied by the run below. "ab\r" followed by "\ncd" gives "ab" and then "\ncd".
        if (carriageReturn_) {
            carriageReturn_ = false;
            if (bytes[0] != '\n')
                text_ += '\r';
        }
        while (i < size) {
            // A run of ASCII without a CR goes over as it is.
            std::size_t run = i;
            while (run < size && static_cast<unsigned char>(bytes[run]) < 0x80 && bytes[run] != '\r')
                ++run;
            text_.append(bytes + i, run - i);
            i = run;
            if (i == size)
                break;
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte >= 0x80) {
                text_ += high[byte - 0x80];
            } else if (i + 1 == size) {
                carriageReturn_ = true;
            } else if (bytes[i + 1] != '\n') {
                text_ += '\r';
            }
            ++i;
        }
        // A block of a single CR gives no text yet.
        if (!text_.empty())
            break;
    }
    char* begin = text_.data();
    setg(begin, begin, begin + text_.size());
    return traits_type::to_int_type(*gptr());
}

CFileTextBuffer::pos_type CFileTextBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                   std::ios_base::openmode which) {
    // Only offset 0 from the beginning is supported; every other seek fails with -1.
    if (offset != 0 || direction != std::ios_base::beg)
        return pos_type(off_type(-1));
    return seekpos(pos_type(0), which);
}

CFileTextBuffer::pos_type CFileTextBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
    if (position != pos_type(0) || !(which & std::ios_base::in))
        return pos_type(off_type(-1));
    // Eof and fail are cleared but badbit is kept, so a broken stream still fails the seekg below.
    file_.clear(file_.rdstate() & std::ios::badbit);
    file_.seekg(0);
    if (!file_)
        return pos_type(off_type(-1));
    // The pending CR and the decoded text are dropped, so the next underflow decodes again from
    // the first byte.
    carriageReturn_ = false;
    text_.clear();
    setg(nullptr, nullptr, nullptr);
    return pos_type(0);
}

// The document files' decoding (CFileTextBuffer, what TDocument::Open reads through): any bytes in
// blocks of any size give the text of the whole file decoded at once (Windows-1252 to UTF-8, a CR
// before a line feed dropped), and reading again from the start gives it again.

#include "foundation/CFileTextBuffer.h"
#include "platform/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string wholeFileText(const std::string& bytes) {
    std::string kept;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n')
            kept += bytes[i];
    return platform::cp1252ToUtf8(kept);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the block size, the rest is the file.
    const std::size_t block = data[0] % 64 + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string expected = wholeFileText(bytes);
    std::istringstream file(bytes);
    CFileTextBuffer buffer(file, block);
    std::istream in(&buffer);
    for (int pass = 0; pass < 2; ++pass) {
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text != expected)
            std::abort();
        in.clear();
        in.seekg(0);
    }
    return 0;
}

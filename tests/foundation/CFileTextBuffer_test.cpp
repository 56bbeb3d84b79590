// The document file's text read block by block: whatever the block size, the same text as the whole
// file decoded at once (a character and a CR LF at any block boundary), and back to the start.

#include "foundation/CFileTextBuffer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

namespace foundation_CFileTextBuffer_test {

namespace {

std::string readAll(std::istream& file, std::size_t blockSize) {
    CFileTextBuffer buffer(file, blockSize);
    std::istream in(&buffer);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(FileTextBuffer, GivesTheWholeFilesTextWhereverABlockEnds) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a unit after a number", "T:\t21.5 \xB0" "C\r\n", "T:\t21.5 °C\n"},
        {"a unit alone at the start", "\xB0" "C", "°C"},
        {"three-byte characters", "\x80\x99\r\n\x9C", "€™\nœ"},
        {"a lone CR stays", "a\rb\r\n", "a\rb\n"},
        {"a CR ending the file stays", "a\r\nb\r", "a\nb\r"},
        {"only the CR before the line feed goes", "a\r\r\nb\n\r", "a\r\nb\n\r"},
        {"line feeds alone", "a\nb\n\n", "a\nb\n\n"},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases)
        for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
            std::istringstream file(c.bytes);
            EXPECT_EQ(readAll(file, block), c.text) << c.what << ", blocks of " << block;
        }
}

TEST(FileTextBuffer, GoesBackToTheStartAndRefusesAnyOtherSeek) {
    std::istringstream file("Head:\t1\r\n\xB0" "C\r\n");
    CFileTextBuffer buffer(file, 4);
    std::istream in(&buffer);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Head:\t1");
    std::getline(in, line);
    EXPECT_EQ(line, "°C");
    EXPECT_FALSE(std::getline(in, line));

    in.clear();
    in.seekg(0);
    ASSERT_TRUE(in);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "Head:\t1\n°C\n");
    in.clear();
    in.seekg(3);
    EXPECT_TRUE(in.fail());
}

} // namespace foundation_CFileTextBuffer_test

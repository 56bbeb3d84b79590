/*
 * Tests that CBlockLineReader splits text into the same lines as ReadFileLine, and that
 * ReadLogDataLine turns a tab-separated log line into an x value plus texts keyed by column. Each
 * line-splitting check compares the reader's lines against ReadFileLine's as the reference. The
 * data-line cases fix how fields are trimmed, skipped and rendered for each decimal separator.
 */
#include "foundation/NumberRoutines.h"
#include "logger/CBlockLineReader.h"
#include "logger/ProjectFileLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace logger_ProjectFileLines_test {

namespace {

std::vector<std::string> linesByReadFileLine(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (ReadFileLine(in, line))
        lines.push_back(line);
    return lines;
}

// Collects the lines the block reader yields for the given block size, then checks that a further
// Next still fails and leaves the view empty.
std::vector<std::string> linesByBlocks(const std::string& text, std::size_t blockSize) {
    std::istringstream in(text);
    CBlockLineReader reader(in, blockSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line);
    EXPECT_FALSE(reader.Next(line)) << "the end stays the end";
    EXPECT_TRUE(line.empty());
    return lines;
}

// Restores '.' after each test, because the last data-line check switches the shared separator to
// ',' and later tests would otherwise see it.
class ProjectFileLinesTest : public ::testing::Test {
protected:
    void TearDown() override { SetDecimalSeparator('.'); }
};

} // namespace

TEST_F(ProjectFileLinesTest, BlocksGiveTheLinesOfReadFileLineWhateverTheBlockSize) {
    // At 300 characters, each of these lines is longer than every small block size, so a line must
    // be joined across many blocks.
    const std::string long_line(300, 'x');
    const std::string texts[] = {
        "",
        "\n",
        "one",
        "one\ntwo\n",
        "one\r\ntwo\r\n\r\nlast",
        "\r\n\n\r",
        "a\r\r\nb\rc\n",
        long_line + "\n" + long_line + "\r\n" + long_line,
        std::string("nul\0inside\nend", 14),
    };
    // Block sizes 1, 2 and 7 split lines, and even "\r\n" pairs, across blocks; 1 << 20 holds each
    // whole text in one block.
    for (const std::string& text : texts)
        for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1} << 20})
            EXPECT_EQ(linesByBlocks(text, block), linesByReadFileLine(text)) << block << " " << text;
}

TEST_F(ProjectFileLinesTest, BlocksStartWhereTheStreamStands) {
    std::istringstream in("head\nfirst\nsecond");
    std::string head;
    ASSERT_TRUE(ReadFileLine(in, head));
    // ReadFileLine has already consumed "head", so the reader must begin at the stream's current
    // position rather than its start.
    CBlockLineReader reader(in, 4);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(reader.Next(line));
}

TEST_F(ProjectFileLinesTest, DataLinesKeepTheTextsTheyAlwaysKept) {
    // Field 0 is the time; the header's columns: FlowIst, Temperatur, a column of no signal, Alarm1.
    const std::vector<std::string> keys = {"", "FlowIst", "Temperatur", "", "xActionNo1"};
    struct Case {
        const char* line;
        double x;
        TDataLogMap values;
        const char* last;
    } cases[] = {
        {"45352.5\t1.5\t 21.75\t 7\t 1\t ", 45352.5, {{"FlowIst", "1.5"}, {"Temperatur", "21.75"}, {"xActionNo1", "1"}}, "1"},
        {"45352,5\t1,5\t 21,750\t \t ", 45352.5, {{"FlowIst", "1.5"}, {"Temperatur", "21.75"}}, "21.75"},
        {"45352.5\t\t 3\t \t ", 45352.5, {{"Temperatur", "3"}}, "3"},
        {"1\t6.999995E007\t 7.798556E-007\t ", 1.0, {{"FlowIst", "69999950"}, {"Temperatur", "7.798556E-7"}}, "7.798556E-7"},
        {"1\t-1,5E-006\t 1e3\t ", 1.0, {{"FlowIst", "-1.5E-6"}, {"Temperatur", "1000"}}, "1000"},
        {"1\t+2\t  7\t ", 1.0, {{"FlowIst", "2"}, {"Temperatur", "7"}}, "7"},
        {"1\t-0\t 0.10\t ", 1.0, {{"FlowIst", "0"}, {"Temperatur", "0.1"}}, "0.1"},
        {"1\t-INF\t NaN\t ", 1.0, {{"FlowIst", "-INF"}, {"Temperatur", "NaN"}}, "NaN"},
        {"1\t0.1234567890123456\t 123456789012345678\t ", 1.0,
         {{"FlowIst", "0.123456789012346"}, {"Temperatur", "1.23456789012346E17"}}, "1.23456789012346E17"},
        {"damaged\t1.2.3\t 4", 0.0, {{"FlowIst", "1.2.3"}, {"Temperatur", "4"}}, "4"},
        {"", 0.0, {}, ""},
        {"2\t1\t 2\t 3\t 4\t 5\t 6", 2.0, {{"FlowIst", "1"}, {"Temperatur", "2"}, {"xActionNo1", "4"}}, "4"},
    };
    // Per these cases, fields are trimmed and blanks dropped, values are rewritten with up to 15
    // significant digits, fields past the keys are ignored, and an unreadable x gives 0.
    for (const Case& c : cases) {
        const TDataLogValue sample = ReadLogDataLine(c.line, keys);
        EXPECT_EQ(sample.GetX(), c.x) << c.line;
        EXPECT_EQ(sample.GetValues(), c.values) << c.line;
        EXPECT_EQ(sample.GetLastValue(), c.last) << c.line;
    }
    // Numbers are kept with the reader's separator.
    SetDecimalSeparator(',');
    EXPECT_EQ(ReadLogDataLine("1\t1.5\t 2,25", keys).GetValues(),
              (TDataLogMap{{"FlowIst", "1,5"}, {"Temperatur", "2,25"}}));
}

} // namespace logger_ProjectFileLines_test

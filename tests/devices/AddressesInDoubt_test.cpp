// The record of slave addresses sent without a reply: its file reads back what it was written from,
// passes over what is no note, and outlives the device list (a restart).

#include "devices/AddressesInDoubt.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace devices_AddressesInDoubt_test {

namespace {

// Each test starts and ends with an empty in-memory record, so notes from one test never reach the
// next. The last test shows this call does not drop notes for good, so each test also gets its own
// program folder below.
class AddressesInDoubt : public ::testing::Test {
protected:
    void SetUp() override { ForgetAllAddressesInDoubt(); }
    void TearDown() override { ForgetAllAddressesInDoubt(); }

    // Built before SetUp for every test, so each test has a fresh program folder for the record's
    // file.
    TempProgramFolder folder;
};

TEST_F(AddressesInDoubt, TheFileReadsBackEveryNoteAsItWasWritten) {
    // A tab, a percent sign and CR LF in a name would break a tab-separated line if written raw.
    // The empty name and the addresses 1 and 247 sit at the edges of what a note may hold.
    const TAddressesInDoubt doubts{{"300109", {12, 11}}, {"a\tb%c\r\nd", {247, 1}}, {"", {1, 247}}};
    const std::string text = AddressesInDoubtText(doubts);
    bool whole = false;
    EXPECT_EQ(ReadAddressesInDoubt(text, &whole), doubts) << text;
    EXPECT_TRUE(whole);
    // One line per note plus one further line: here 3 + 1 = 4 newlines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(doubts.size()) + 1) << text;
    // The first address is written first, then the second, then the name: {12, 11} under "300109"
    // becomes "12\t11\t300109".
    EXPECT_NE(text.find("12\t11\t300109\n"), std::string::npos) << text;
}

TEST_F(AddressesInDoubt, LinesThatAreNoNoteArePassedOver) {
    const struct {
        const char* line;
        bool note;
    } cases[] = {
        {"12\t11\t300109", true},  {"12\t11\t300109\r", true}, {"# 12\t11\t300109", true},
        {"12\t11", false},         {"0\t11\t300109", false},   {"12\t248\t300109", false},
        {"012\t11\t300109", true}, {"1234\t1\t300109", false}, {"12\t11\t3001%", false},
        {"x\t11\t300109", false},
    };
    // Each line is read alone, and `whole` tells whether it was well formed. A line starting with
    // '#' is well formed but adds no note. The values 0 and 248, a four-digit number, a stray '%'
    // and a non-digit each make a line no note, while a leading zero and a trailing '\r' are
    // accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool whole = false;
        const TAddressesInDoubt doubts = ReadAddressesInDoubt(std::string(c.line) + "\n", &whole);
        EXPECT_EQ(whole, c.note);
        EXPECT_EQ(doubts.size(), c.note && c.line[0] != '#' ? 1u : 0u);
    }
    // With two notes for one name the later line wins, so "7" reads back as {9, 3}.
    EXPECT_EQ(ReadAddressesInDoubt("12\t11\t7\n9\t3\t7\n"), (TAddressesInDoubt{{"7", {9, 3}}}))
        << "the last line";
}

TEST_F(AddressesInDoubt, ANoteStaysAfterTheListEndsUntilTheInstrumentAnswered) {
    NoteAddressInDoubt("300109", {12, 11});
    NoteAddressInDoubt("400412", {9, 4});
    // Only what is held in memory goes; the next lookup still finds both notes.
    ForgetAllAddressesInDoubt();
    EXPECT_EQ(AddressInDoubt("300109"), (TAddressInDoubt{12, 11}));
    EXPECT_EQ(AllAddressesInDoubt().size(), 2u);
    // Ending the doubt at address 12 removes the note for good: after the next forget, "300109" is
    // gone while "400412" still reads back.
    EndAddressDoubt("300109", 12);
    ForgetAllAddressesInDoubt();
    EXPECT_FALSE(AddressInDoubt("300109"));
    EXPECT_EQ(AddressInDoubt("400412"), (TAddressInDoubt{9, 4}));
}

} // namespace

} // namespace devices_AddressesInDoubt_test

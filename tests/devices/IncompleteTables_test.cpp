// The record of table slots a cut write may have left half-written: its file reads back what it was
// written from, passes over what is no slot, and the record outlives the device list (a restart) and a
// run that ended without letting it go (a crash). IncompleteTablesThreads runs under the tsan preset:
// workers marking and clearing slots while another thread asks, and the file ends with what they left.

#include "devices/IncompleteTables.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace devices_IncompleteTables_test {

namespace {

std::string fileText() {
    std::ifstream in(IncompleteTablesFile(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class IncompleteTables : public ::testing::Test {
protected:
    void SetUp() override { ForgetAllIncompleteTables(); }
    void TearDown() override { ForgetAllIncompleteTables(); }

    TempProgramFolder folder;
};

TEST_F(IncompleteTables, TheFileReadsBackEverySerialNumberAsItWasWritten) {
    const TIncompleteTables slots{{"500415", 3},      {"500415", 11}, {"", 0},
                                  {"a\tb%c\r\nd", 9999}, {"\xC3\xBC" "ber 7", 2}, {std::string("x\0y", 3), 4}};
    const std::string text = IncompleteTablesText(slots);
    EXPECT_EQ(ReadIncompleteTables(text), slots) << text;
    // One line per slot and nothing that could end a line or a field inside a serial number.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(slots.size()) + 1) << text;
    EXPECT_NE(text.find("9999\ta%09b%25c%0D%0Ad\n"), std::string::npos) << text;
}

TEST_F(IncompleteTables, LinesThatAreNoSlotArePassedOver) {
    const struct {
        const char* line;
        bool slot;
    } cases[] = {
        {"3\t500415", true},   {"3\t500415\r", true}, {"# 3\t500415", false}, {"3 500415", false},
        {"\t500415", false},   {"12345\t500415", false}, {"-3\t500415", false}, {"3x\t500415", false},
        {"3\t5004%", false},   {"3\t5004%4", false},  {"3\t5004%G1", false}, {"3\t5004%41", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReadIncompleteTables(std::string(c.line) + "\n").size(), c.slot ? 1u : 0u);
    }
    EXPECT_EQ(ReadIncompleteTables("1\t7\n\n2\t7\r\nbroken\n3\t7"),
              (TIncompleteTables{{"7", 1}, {"7", 2}, {"7", 3}}));
}

TEST_F(IncompleteTables, ASlotMarkedStaysMarkedAfterTheListEndsUntilItIsClearedAndSoDoesTheFile) {
    MarkTableIncomplete("500415", 3);
    MarkTableIncomplete("500415", 4);
    MarkTableIncomplete("400412", 3);
    // The run ends and a new one asks: what it knows comes from the file.
    ForgetAllIncompleteTables();
    EXPECT_TRUE(IsTableIncomplete("500415", 3));
    EXPECT_TRUE(IsTableIncomplete("500415", 4));
    EXPECT_TRUE(IsTableIncomplete("400412", 3));
    EXPECT_FALSE(IsTableIncomplete("500415", 2));
    EXPECT_FALSE(IsTableIncomplete("400412", 4));

    ForgetTableIncomplete("500415", 3);
    EXPECT_FALSE(IsTableIncomplete("500415", 3));
    EXPECT_EQ(ReadIncompleteTables(fileText()), (TIncompleteTables{{"500415", 4}, {"400412", 3}}));
    ForgetAllIncompleteTables();
    EXPECT_FALSE(IsTableIncomplete("500415", 3));
    EXPECT_TRUE(IsTableIncomplete("500415", 4));
}

TEST_F(IncompleteTables, AChangeGoesToTheFileAsItIsOnDiskNotAsThisRunFirstReadIt) {
    MarkTableIncomplete("500415", 3);
    // Another run of the program marks a slot meanwhile.
    {
        std::ofstream out(IncompleteTablesFile(), std::ios::binary | std::ios::app);
        out << "5\t600001\n";
    }
    MarkTableIncomplete("500415", 4);
    EXPECT_EQ(ReadIncompleteTables(fileText()),
              (TIncompleteTables{{"500415", 3}, {"500415", 4}, {"600001", 5}}));
}

class IncompleteTablesThreads : public IncompleteTables {};

TEST_F(IncompleteTablesThreads, WorkersMarkingAndClearingWhileAnotherAsksLeaveTheFileWithWhatTheyLeft) {
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([w] {
            const std::string serial = "50041" + std::to_string(w);
            for (int round = 0; round < 25; ++round) {
                for (int table = 1; table <= 4; ++table)
                    MarkTableIncomplete(serial, table);
                for (int table = 1; table <= 4; ++table)
                    if (table != w + 1)
                        ForgetTableIncomplete(serial, table);
            }
        });
    }
    std::thread asking([] {
        for (int i = 0; i < 500; ++i) {
            (void)IsTableIncomplete("500410", 1 + i % 4);
            if (i % 100 == 99)
                ForgetAllIncompleteTables();
        }
    });
    for (std::thread& worker : workers)
        worker.join();
    asking.join();
    const TIncompleteTables left{{"500410", 1}, {"500411", 2}, {"500412", 3}, {"500413", 4}};
    EXPECT_EQ(ReadIncompleteTables(fileText()), left);
    ForgetAllIncompleteTables();
    for (const auto& [serial, table] : left)
        EXPECT_TRUE(IsTableIncomplete(serial, table)) << serial << " " << table;
    EXPECT_FALSE(IsTableIncomplete("500410", 2));
}

} // namespace

} // namespace devices_IncompleteTables_test

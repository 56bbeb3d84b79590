// The record of table slots a cut write may have left half-written: its file reads back what it was
// written from, passes over what is no slot, and the record outlives the device list (a restart) and a
// run that ended without letting it go (a crash). What the run marked holds whatever the file does: a
// folder that refuses writes, another copy of the program marking at the same time, a file that is a
// folder, unreadable or garbage (said once, nothing thrown, an unreadable file never replaced).
// IncompleteTablesThreads runs under the tsan preset: workers marking and clearing slots while another
// thread asks, and the file ends with what they left.

#include "devices/IncompleteTables.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "shell/ShellTestTexts.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace devices_IncompleteTables_test {

namespace {

std::string fileText() {
    std::ifstream in(IncompleteTablesFile(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class IncompleteTables : public ::testing::Test {
protected:
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(folder, table);
        ForgetAllIncompleteTables();
    }
    void TearDown() override {
        ForgetAllIncompleteTables();
        SLanguageManager::DeleteInstance();
    }

    // The notices the record gave, by their text.
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const auto& box : screen.boxes())
            texts.push_back(box.text);
        return texts;
    }

    std::string table = ProgramTextTable();
    TempProgramFolder folder;
    FakeScreenServices screen;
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

// A folder that refuses writes (a path below a regular file: no root needed): every mark of the run
// holds for the run, a later mark does not bring back the file's word over an earlier one, and the
// device list's end (a restart within the run) keeps what the file never took. Said once.
TEST_F(IncompleteTables, MarksTheFolderRefusesHoldForTheRunAndAreSaidOnce) {
    folder.write("plain", "a file where the program's folder should be");
    const std::string file = (folder.folder() / "plain" / "IncompleteTables.txt").string();
    // Read while the text table is beside the executable.
    const std::string notice = FormatIntegers(GetText(2322), {file});
    platform::setExecutablePathForTesting(folder.folder() / "plain" / "get-tarvo-5");
    const TIncompleteTables marks{{"500415", 4}, {"500415", 2}, {"600111", 1}};
    TIncompleteTables marked;
    for (const auto& [serial, table] : marks) {
        EXPECT_NO_THROW(MarkTableIncomplete(serial, table));
        marked.emplace(serial, table);
        for (const auto& [s, t] : marked)
            EXPECT_TRUE(IsTableIncomplete(s, t))
                << s << " " << t << " after marking " << serial << " " << table;
    }
    ForgetAllIncompleteTables();
    for (const auto& [serial, table] : marks)
        EXPECT_TRUE(IsTableIncomplete(serial, table)) << serial << " " << table << " after the list ended";
    EXPECT_FALSE(IsTableIncomplete("500415", 3));
    ForgetTableIncomplete("500415", 2);
    EXPECT_FALSE(IsTableIncomplete("500415", 2));
    EXPECT_TRUE(IsTableIncomplete("500415", 4));
    // One notice per device list: one before the list ended, one after.
    EXPECT_EQ(notices(), (std::vector<std::string>(2, notice)));
    platform::setExecutablePathForTesting(folder.executable());
}

// Two copies of the program beside one executable mark slots at the same moment: each change is read,
// merged and replaced under a lock both respect, so the file ends with every slot of both.
TEST_F(IncompleteTables, CopiesOfTheProgramMarkingAtOnceKeepEverySlot) {
    constexpr int kCopies = 4;
    constexpr int kSlots = 15;
    const auto markAll = [](int copy) {
        for (int table = 1; table <= kSlots; ++table)
            MarkTableIncomplete("60011" + std::to_string(copy), table);
    };
    // The copies start together, when the test closes the pipe.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> copies;
    for (int copy = 1; copy < kCopies; ++copy) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char byte;
            (void)!::read(go[0], &byte, 1);
            markAll(copy);
            ::_exit(0);
        }
        copies.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    markAll(0);
    for (const pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const TIncompleteTables onDisk = ReadIncompleteTables(fileText());
    std::vector<std::string> lost;
    for (int copy = 0; copy < kCopies; ++copy)
        for (int table = 1; table <= kSlots; ++table)
            if (onDisk.count({"60011" + std::to_string(copy), table}) == 0)
                lost.push_back("60011" + std::to_string(copy) + " table " + std::to_string(table));
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << kCopies * kSlots << " slots lost, the first "
                              << lost.front();
    EXPECT_EQ(onDisk.size(), static_cast<std::size_t>(kCopies * kSlots));
}

// A file the record cannot use: asked, marked and cleared, nothing is thrown past the record, the run
// keeps what it marked, and one notice names the file. A file that cannot be read is left as it is (the
// slots it holds are not lost); lines that are no slot are passed over and the rest counts.
enum class BadFile { Folder, NoPermission, LinkLoop, Garbage };

std::string BadFileName(BadFile kind) {
    switch (kind) {
    case BadFile::Folder:
        return "Folder";
    case BadFile::NoPermission:
        return "NoPermission";
    case BadFile::LinkLoop:
        return "LinkLoop";
    case BadFile::Garbage:
        break;
    }
    return "Garbage";
}

class IncompleteTablesBadFile : public IncompleteTables, public ::testing::WithParamInterface<BadFile> {};

TEST_P(IncompleteTablesBadFile, TheRunGoesOnWithWhatItKnowsAndSaysItOnce) {
    namespace fs = std::filesystem;
    const fs::path file = IncompleteTablesFile();
    const std::string held = "# Lookup-table slots\n7\t500415\n";
    int text = 2321;
    switch (GetParam()) {
    case BadFile::Folder:
        fs::create_directories(file / "inside");
        break;
    case BadFile::NoPermission:
        folder.write(file.filename(), held);
        fs::permissions(file, fs::perms::none);
        if (::access(file.c_str(), R_OK) == 0) {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            GTEST_SKIP() << "this user reads a file of mode 000 (root); LinkLoop stands in";
        }
        break;
    case BadFile::LinkLoop:
        fs::create_symlink(file.filename(), file);
        break;
    case BadFile::Garbage:
        folder.write(file.filename(), "7\t500415\n\x01\xFF garbage\n12345\t1\n3\t500415\n");
        text = 2323;
        break;
    }
    EXPECT_NO_THROW({
        EXPECT_FALSE(IsTableIncomplete("500415", 5));
        MarkTableIncomplete("500415", 5);
        MarkTableIncomplete("500415", 6);
        ForgetTableIncomplete("500415", 6);
        EXPECT_TRUE(IsTableIncomplete("500415", 5));
        EXPECT_FALSE(IsTableIncomplete("500415", 6));
    });
    EXPECT_EQ(notices(), std::vector<std::string>{FormatIntegers(GetText(text), {file.string()})});
    switch (GetParam()) {
    case BadFile::Folder:
        EXPECT_TRUE(fs::is_directory(file / "inside")) << "left as it is";
        break;
    case BadFile::NoPermission:
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fileText(), held) << "left as it is";
        break;
    case BadFile::LinkLoop:
        EXPECT_TRUE(fs::is_symlink(file)) << "left as it is";
        break;
    case BadFile::Garbage:
        EXPECT_TRUE(IsTableIncomplete("500415", 7));
        EXPECT_TRUE(IsTableIncomplete("500415", 3));
        EXPECT_EQ(ReadIncompleteTables(fileText()),
                  (TIncompleteTables{{"500415", 7}, {"500415", 3}, {"500415", 5}}));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, IncompleteTablesBadFile,
                         ::testing::Values(BadFile::Folder, BadFile::NoPermission, BadFile::LinkLoop,
                                           BadFile::Garbage),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             return BadFileName(info.param);
                         });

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

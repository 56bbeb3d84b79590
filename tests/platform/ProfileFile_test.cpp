// Lookup and production-data files are ini text with the profile functions' semantics: whatever a
// call does not change stays byte for byte (text before the sections included), names match without
// case, each call reads the disk and each write is on disk when it returns.

#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform_ProfileFile_test {

namespace fs = std::filesystem;
using platform::ProfileFile;

namespace {

// Reads the whole file in binary so CR LF endings and 8-bit bytes compare exactly.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and writes in binary so each test starts from exactly these bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Twelve lines of a by-hand document before its first section: blanks, a comment, a line that looks
// like a key, a bracket without its end, a TAB, an 8-bit byte and trailing blanks.
const std::string kTwelveLines = "Lookup by hand\r\n"
                                 "Serial number:\t200001\r\n"
                                 "\r\n"
                                 "; not a comment of any section\r\n"
                                 "Note=outside every section\r\n"
                                 "[bar a\r\n"
                                 "0\t10\t9.5\t10.1\t\r\n"
                                 "Gas:\tN2 \xE4 \r\n"
                                 "   \r\n"
                                 "ColumnElementList:\t11\r\n"
                                 "ElementList:\t10\r\n"
                                 "end of text  \r\n";
// One section with CR LF endings; most tests append it after kTwelveLines.
const std::string kLookup00 = "[LOOKUP00]\r\n"
                              "Date=01.01.2032\r\n"
                              "LookupIdent=2151809024\r\n"
                              "Gas=N2\r\n";

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per process and test name keeps separate test processes from sharing files;
        // TearDown removes it with everything inside.
        folder_ =
            fs::temp_directory_path() / ("profile-file-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        file_ = folder_ / "200001_last.lookup";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path file_;
};

} // namespace

TEST_F(ProfileFileTest, ANewSectionGoesAtTheEndAndTheTextBeforeTheSectionsStaysByteForByte) {
    writeBytes(file_, kTwelveLines + kLookup00);

    // These are two calls, and each reads the disk. The second names the section in other case yet
    // finds the one the first call appended, so only one LOOKUP01 appears.
    platform::writeProfileString(file_, "LOOKUP01", "Date", "02.01.2032");
    platform::writeProfileString(file_, "lookup01", "Gas", "Ar");

    EXPECT_EQ(readBytes(file_), kTwelveLines + kLookup00 + "[LOOKUP01]\r\nDate=02.01.2032\r\nGas=Ar\r\n");
    // The text before the first section yields no section, not even the "[bar a" line that lacks
    // its closing bracket.
    EXPECT_EQ(platform::profileSections(file_), (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
    EXPECT_EQ(platform::readProfileString(file_, "Lookup01", "GAS", "-1"), "Ar");
}

TEST_F(ProfileFileTest, ErasingASectionRemovesOnlyThatSection) {
    writeBytes(file_, kTwelveLines + kLookup00 + "[LOOKUP01]\r\nGas=Ar\r\n");

    // The name matches without case, and both the lines before and the following section keep
    // their bytes.
    platform::eraseProfileSection(file_, "Lookup00");

    EXPECT_EQ(readBytes(file_), kTwelveLines + "[LOOKUP01]\r\nGas=Ar\r\n");
    EXPECT_EQ(platform::readProfileString(file_, "LOOKUP00", "Gas", "gone"), "gone");
}

TEST_F(ProfileFileTest, DeletingAKeyRemovesOnlyItsLine) {
    writeBytes(file_, kTwelveLines + kLookup00 + "[LOOKUP01]\r\nLookupIdent=7\r\n");

    // The same key in LOOKUP01 stays, so a deletion reaches only the named section.
    platform::deleteProfileKey(file_, "LOOKUP00", "lookupident");

    EXPECT_EQ(readBytes(file_),
              kTwelveLines + "[LOOKUP00]\r\nDate=01.01.2032\r\nGas=N2\r\n[LOOKUP01]\r\nLookupIdent=7\r\n");
}

TEST_F(ProfileFileTest, ASectionsLinesComeInFileOrderWithoutBlanksAndComments) {
    writeBytes(file_, kTwelveLines +
                          "[LOOKUP00]\r\nZeta=1\r\n\r\n; note\r\n  Alpha = 2 \r\nMid=3\r\n[X]\r\nY=4\r\n");

    // Lines come trimmed of outer blanks, with blank and comment lines skipped. Keys split at the
    // equals sign keep file order, not sorted order.
    EXPECT_EQ(platform::profileSectionLines(file_, "lookup00"),
              (std::vector<std::string>{"Zeta=1", "Alpha = 2", "Mid=3"}));
    EXPECT_EQ(ProfileFile::read(file_).keys("LOOKUP00"), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_TRUE(platform::profileSectionLines(file_, "missing").empty());
}

TEST_F(ProfileFileTest, WritesReplaceTheLineOrAddAfterTheSectionsLastLine) {
    writeBytes(file_, "[A]\nkey = old\nother=1\n\n[B]\nx=1\n");

    // update hands the file as read to the callback, and both writes are in the bytes checked once
    // it returns.
    ProfileFile::update(file_, [](ProfileFile& ini) {
        ini.writeString("a", "KEY", "new");
        ini.writeString("A", "added", "2");
    });

    // The key keeps the file's spelling; the new one comes before the blank line; every line now ends
    // in CR LF.
    EXPECT_EQ(readBytes(file_), "[A]\r\nkey=new\r\nother=1\r\nadded=2\r\n\r\n[B]\r\nx=1\r\n");
}

TEST_F(ProfileFileTest, ValuesAre8BitOnDiskAndUtf8Inside) {
    writeBytes(file_, "[S]\nGas=N2 \xE4\x80\n");

    // The 8-bit bytes come back as UTF-8, 0x80 included, and on writing, the UTF-8 ü goes back to
    // the single byte FC.
    EXPECT_EQ(platform::readProfileString(file_, "S", "Gas", ""), "N2 \u00e4\u20ac");

    // The CR LF inside the value is written as two spaces, so "[S2]" stays part of the Operator
    // line.
    platform::writeProfileString(file_, "S", "Operator", "M\u00fcller\r\n[S2]");
    EXPECT_EQ(readBytes(file_), "[S]\r\nGas=N2 \xE4\x80\r\nOperator=M\xFCller  [S2]\r\n")
        << "a line break in a value can't start a section";
}

TEST_F(ProfileFileTest, AbsentThingsGiveDefaultsAndAMissingFileIsNotCreatedByADeletion) {
    // A missing file gives the default, and the deletion and erasure that follow must leave no
    // file behind.
    EXPECT_EQ(platform::readProfileString(file_, "S", "k", "not Found"), "not Found");
    platform::deleteProfileKey(file_, "S", "k");
    platform::eraseProfileSection(file_, "S");
    EXPECT_FALSE(fs::exists(file_));

    // Quotes around a value are removed, and a line without an equals sign counts as a key with an
    // empty value.
    writeBytes(file_, "[S]\nquoted=\"a b\"\nbare\n");
    const ProfileFile ini = ProfileFile::read(file_);
    EXPECT_EQ(ini.readString("S", "quoted", ""), "a b");
    EXPECT_TRUE(ini.valueExists("S", "bare"));
    EXPECT_EQ(ini.readString("S", "bare", "x"), "");
    EXPECT_FALSE(ini.valueExists("S", "k"));
    EXPECT_FALSE(ini.sectionExists("T"));
}

TEST_F(ProfileFileTest, AFileThatCantBeWrittenThrowsAndStaysAsItWas) {
    // A path under a regular file can't be created, so the write throws runtime_error.
    writeBytes(folder_ / "plain", "not a folder");
    EXPECT_THROW(platform::writeProfileString(folder_ / "plain" / "x.lookup", "S", "k", "v"),
                 std::runtime_error);

    writeBytes(file_, "[S]\nk=1\n");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    const bool readOnly = ::access(folder_.c_str(), W_OK) != 0; // root writes anyway
    if (readOnly) {
        // With the folder read-only, the write must throw. The old bytes, LF endings included,
        // must remain, showing nothing was half written.
        EXPECT_THROW(platform::writeProfileString(file_, "S", "k", "2"), std::runtime_error);
    }
    // Permissions are restored before the check, so TearDown can still remove the folder if an
    // expectation fails.
    fs::permissions(folder_, fs::perms::owner_all);
    if (readOnly) {
        EXPECT_EQ(readBytes(file_), "[S]\nk=1\n");
    }
}

// Four threads write distinct sections of one file at once, each call reading the disk and writing
// it back, so a lost update would show as fewer than ten keys in some section.
TEST_F(ProfileFileTest, WritesFromSeveralThreadsAreAllKept) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                platform::writeProfileString(file_, "S" + std::to_string(t), "k" + std::to_string(i), "v");
        });
    for (std::thread& thread : threads)
        thread.join();

    const ProfileFile ini = ProfileFile::read(file_);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(ini.keys("S" + std::to_string(t)).size(), 10u) << t;
}

// A file just read answers from its index; after a change that moves lines the same questions walk the
// lines. Both must give the first section of a name and the first key of a name in it.
TEST(ProfileFileReads, AReadFileAndAChangedOneFindTheFirstSectionAndTheFirstKey) {
    // Here [a] and [B] repeat A and b, and their keys stay invisible to lookups. sections() lists
    // only the first spelling, but keys keeps both k and K of the first A, unlike IniFile.
    ProfileFile ini = ProfileFile::fromBytes("x=outside\r\n[A]\r\nk=1\r\nK=2\r\n[b]\r\nz=3\r\n"
                                             "[a]\r\nk=4\r\nnew=5\r\n[B]\r\ny=6\r\n");
    const auto check = [](const ProfileFile& file, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(file.sections(), (std::vector<std::string>{"A", "b"}));
        EXPECT_EQ(file.readString("a", "K", "-"), "1");
        EXPECT_EQ(file.readString("A", "new", "-"), "-");
        EXPECT_EQ(file.readString("B", "Z", "-"), "3");
        EXPECT_EQ(file.readString("b", "y", "-"), "-");
        EXPECT_EQ(file.readString("A", "x", "-"), "-");
        EXPECT_TRUE(file.valueExists("B", "z"));
        EXPECT_FALSE(file.sectionExists("x"));
        EXPECT_EQ(file.keys("a"), (std::vector<std::string>{"k", "K"}));
    };
    check(ini, "read");
    // The copy is taken before any change and must still answer the same. Rewriting k=1 and adding
    // then deleting w restores the original bytes, so both must serialize alike.
    const ProfileFile copy = ini;
    ini.writeString("A", "k", "1");     // replaces a line in place
    check(ini, "line replaced");
    ini.writeString("A", "w", "7");     // a new line moves the later ones
    EXPECT_EQ(ini.readString("a", "w", "-"), "7");
    ini.deleteKey("a", "w");
    check(ini, "line added and removed");
    check(copy, "copy");
    EXPECT_EQ(ini.toBytes(), copy.toBytes());
}

TEST(ProfileFileReads, EveryKeyOfALongSectionIsFoundInAnySpellingAtItsFirstLine) {
    constexpr int kKeys = 5000;
    std::string bytes = "[Many]\r\n";
    for (int i = 0; i < kKeys; ++i)
        bytes += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    for (int i = 0; i < kKeys; i += 7)
        bytes += "KEY" + std::to_string(i) + "=again\r\n";
    const ProfileFile file = ProfileFile::fromBytes(bytes);

    // Unlike IniFile, the repeated KEYn lines count as keys: for i = 0, 7, … 4998 that is 715
    // more, the (5000+6)/7 here, on top of 5000.
    EXPECT_EQ(file.keys("MANY").size(), static_cast<std::size_t>(kKeys + (kKeys + 6) / 7));
    for (int i = 0; i < kKeys; ++i)
        ASSERT_EQ(file.readString("many", "kEY" + std::to_string(i), "-"), std::to_string(i)) << i;
    EXPECT_FALSE(file.valueExists("Many", "Key" + std::to_string(kKeys)));
    // A file read and not changed gives back exactly the bytes it was made from.
    EXPECT_EQ(file.toBytes(), bytes);
}

} // namespace platform_ProfileFile_test

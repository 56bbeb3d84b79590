/*
 * Tests ReplacementFile on a real file in a temporary folder: written bytes stay out of the target
 * until commit, a commit brings the new content in with the old file's permissions, and an object
 * dropped without commit leaves the old content. A folder entry count of one after each test shows
 * no temporary file was left beside the target.
 */
#include "platform/ReplacementFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform_ReplacementFile_test {

namespace fs = std::filesystem;

namespace {

class ReplacementFileTest : public ::testing::Test {
protected:
    ReplacementFileTest() {
        // The process id keeps parallel runs apart, and removing the folder first clears what an
        // earlier run with the same id left.
        folder = fs::temp_directory_path() / ("replace-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = folder / "data.txt";
        std::ofstream(target) << "old";
        // Set explicitly so the commit test can see this exact mode carried over to the new file.
        fs::permissions(target, fs::perms(0640));
    }
    ~ReplacementFileTest() override { fs::remove_all(folder); }

    std::string content() const {
        std::ifstream in(target);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t fileCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
    fs::path target;
};

} // namespace

TEST_F(ReplacementFileTest, CommitReplacesTheFileAndKeepsItsPermissions) {
    {
        platform::ReplacementFile file(target);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("new"));
        EXPECT_EQ(content(), "old") << "the old file stays until commit";
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(content(), "new");
    // Masked with perms::all so only the permission bits are compared.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(ReplacementFileTest, AnAbandonedWriteLeavesTheOldFileAndNoTemporaryFile) {
    {
        platform::ReplacementFile file(target);
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(content(), "old");
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(ReplacementFileTest, AMissingFolderOrADirectoryCannotBeWritten) {
    for (const fs::path& path : {folder / "no" / "file.txt", folder}) {
        platform::ReplacementFile file(path);
        EXPECT_FALSE(file.isOpen()) << path;
        EXPECT_FALSE(file.write("x"));
        EXPECT_FALSE(file.commit());
    }
}

} // namespace platform_ReplacementFile_test

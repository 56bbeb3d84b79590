// The firmware images of the update folder: what is listed, in which order, what the list shows and
// which image Express proposes for an instrument.

#include "params/CFirmwareImageList.h"

#include "FirmwareUpdateFakes.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace params_CFirmwareImageList_test {

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary program folder and a list that has not yet been scanned, so no
// images or choice carry over from an earlier test.
class FirmwareImageList : public ::testing::Test {
protected:
    fs::path folderPath() const { return folder.folder() / "SWUpdate"; }
    // Creates the SWUpdate folder on demand and fills the file with size 'x' bytes, so the listed
    // size equals the argument (10 by default). It returns the path so a test can spoil the file
    // afterwards.
    fs::path write(const std::string& name, std::size_t size = 10) {
        const fs::path path = folderPath() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    // Collects the file names in list order, from index 0 to Count()-1, so both the filtering and
    // the order are checked in one comparison.
    std::vector<std::string> names() const {
        std::vector<std::string> listed;
        for (int i = 0; i < list.Count(); ++i)
            listed.push_back(list.Image(i).fileName());
        return listed;
    }

    TempProgramFolder folder;
    CFirmwareImageList list;
};

} // namespace

// The first scan runs before the folder exists and the second after it is created empty. Both must
// list nothing, leave the chosen index at -1 with an empty version, and Choose on the empty list
// must keep -1.
TEST_F(FirmwareImageList, AnEmptyOrMissingFolderListsNothingAndProposesNothing) {
    list.Scan(folderPath());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Chosen(), -1);
    EXPECT_EQ(list.ChosenVersion(), "");

    fs::create_directories(folderPath());
    list.Scan(folderPath());
    EXPECT_EQ(list.Count(), 0);
    list.Choose("4.4.12");
    EXPECT_EQ(list.Chosen(), -1);
}

// Of the seven entries only three may be listed: the text file, the ".bak" name, the directory
// named like an image and the unreadable file are left out, while the extension matches in any
// letter case.
TEST_F(FirmwareImageList, ListsReadablePlainImageFilesOfAnyCaseSortedByName) {
    write("image_5.0.01.rfw");
    write("IMAGE_4.4.12.RFW", 1234);
    write("image_4.9.00.Rfw");
    write("notes.txt");
    write("image.rfw.bak");
    fs::create_directories(folderPath() / "x.rfw");
    makeUnreadable(write("locked_4.4.12.rfw"));

    list.Scan(folderPath());
    EXPECT_EQ(names(),
              (std::vector<std::string>{"IMAGE_4.4.12.RFW", "image_4.9.00.Rfw", "image_5.0.01.rfw"}));
    // The 1234-byte file sorts first, so index 0 checks both the size field and its text form.
    EXPECT_EQ(list.Image(0).size, 1234u);
    EXPECT_EQ(list.Image(0).sizeText(), "1234");
    EXPECT_EQ(list.Chosen(), 2) << "the last listed until a choice is made";
}

// The names image_1000 to image_1119 all have the same length, so sorting keeps their numeric
// order and index 119 is the last one written.
TEST_F(FirmwareImageList, HasNoLimitOfAHundredImages) {
    for (int i = 0; i < 120; ++i)
        write("image_" + std::to_string(1000 + i) + ".rfw");
    list.Scan(folderPath());
    ASSERT_EQ(list.Count(), 120);
    EXPECT_EQ(list.Image(119).fileName(), "image_1119.rfw");
}

TEST_F(FirmwareImageList, AGridRowShowsNumberTheLastSixteenCharactersOfTheFullPathAndSize) {
    // The sixteen characters reach back over the name into the folder, whatever folder holds it.
    write("img_4.4.12.rfw", 77);
    list.Scan(folderPath());
    const auto row = list.GridRow(0);
    EXPECT_EQ(row[0], "1");
    // The name img_4.4.12.rfw is fourteen characters long, so the last sixteen characters of the
    // full path take "e/" from the SWUpdate folder. The row number is the index plus one.
    EXPECT_EQ(row[1], "e/img_4.4.12.rfw");
    EXPECT_EQ(row[2], "77");
}

// The characters sit at zero-based offsets 6 to 11. "image_4.4" yields only the three characters
// that remain, and a name of six characters or fewer, such as "image_" or "a.rfw", yields an empty
// string.
TEST_F(FirmwareImageList, TheVersionIsCharactersSevenToTwelveOfTheName) {
    EXPECT_EQ(CFirmwareImageList::ImageVersion("image_4.4.12.rfw"), "4.4.12");
    EXPECT_EQ(CFirmwareImageList::ImageVersion("image_4.4"), "4.4");
    EXPECT_EQ(CFirmwareImageList::ImageVersion("image_"), "");
    EXPECT_EQ(CFirmwareImageList::ImageVersion("a.rfw"), "");
}

// 4.4.12 sits at index 0 and 5.0.01 at index 1. Major 4 (4.4.12, 4.10.00) picks index 0 and major
// 5 picks index 1. Major 3 and "0" have no match and fall back to the last listed image. Each
// Choose call replaces the previous choice on the same list.
TEST_F(FirmwareImageList, ExpressProposesTheLastImageOfTheInstrumentsMajorVersionElseTheLastListed) {
    write("image_4.4.12.rfw");
    write("image_5.0.01.rfw");
    list.Scan(folderPath());
    const struct {
        const char* instrument;
        int chosen;
        const char* version;
    } cases[] = {
        {"4.4.12", 0, "4.4.12"}, {"4.10.00", 0, "4.4.12"}, {"5.4.15", 1, "5.0.01"},
        {"3.1.09", 1, "5.0.01"}, {"0", 1, "5.0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instrument);
        list.Choose(c.instrument);
        EXPECT_EQ(list.Chosen(), c.chosen);
        EXPECT_EQ(list.ChosenVersion(), c.version);
    }
}

} // namespace params_CFirmwareImageList_test

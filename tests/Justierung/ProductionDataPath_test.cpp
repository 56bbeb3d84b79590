// Where an instrument's production data files are read and made: a temporary base folder holding the
// series folder under either letter case and the thousands folder under either rule, for a five-digit
// serial (12345: "12" as serial / 1000, "123" as its first three characters).

#include "Justierung/ProductionDataPath.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Justierung_ProductionDataPath_test {

namespace {

namespace fs = std::filesystem;
using justierung::FindProductionFile;

class ProductionFolders : public ::testing::Test {
protected:
    TempProgramFolder temp;
    fs::path base = temp.folder() / "prod";

    fs::path file(const fs::path& relative) {
        fs::create_directories((base / relative).parent_path());
        std::ofstream(base / relative) << "[LOOKUP01]\r\nGas=N2\r\n";
        return base / relative;
    }
    std::optional<fs::path> find(const std::string& name) {
        return FindProductionFile(base, 4, "12345", name);
    }
};

TEST_F(ProductionFolders, AFileIsFoundUnderEitherSpellingAndEitherThousandsFolder) {
    fs::create_directories(base);
    const char* const kept[] = {"Dravo Typ04/12", "Dravo typ04/12", "Dravo Typ04/123", "Dravo typ04/123",
                                "DRAVO TYP04/123"};
    for (const char* folder : kept) {
        SCOPED_TRACE(folder);
        fs::remove_all(base);
        const fs::path export_ = file(fs::path(folder) / "12345D04.dat");
        const fs::path page = file(fs::path(folder) / "12345s04.dat");
        EXPECT_EQ(find("12345D04.dat"), export_);
        EXPECT_EQ(find("12345s04.dat"), page);
        EXPECT_EQ(justierung::ExistingProductionFolders(base, 4, "12345"),
                  std::vector<fs::path>{base / folder});
    }
}

TEST_F(ProductionFolders, TheFolderHoldingTheFileWinsOverAnEmptySpellingAndTheExportRuleComesFirst) {
    fs::create_directories(base / "Dravo Typ04/12");
    const fs::path elsewhere = file("Dravo typ04/123/12345s04.dat");
    EXPECT_EQ(find("12345s04.dat"), elsewhere);
    // Neither holds the export's file: it is placed in the first existing folder, the export's own.
    EXPECT_EQ(find("12345D04.dat"), base / "Dravo Typ04/12/12345D04.dat");
    const std::vector<fs::path> order{base / "Dravo Typ04/12", base / "Dravo typ04/123"};
    EXPECT_EQ(justierung::ExistingProductionFolders(base, 4, "12345"), order);
}

TEST_F(ProductionFolders, WithoutAFolderTheNewOneIsSpelledAsTheExportSpellsItAndMadeOnlyBelowABase) {
    EXPECT_FALSE(justierung::MakeProductionFolder(base, 4, "12345")) << "the base itself is not made";
    EXPECT_FALSE(fs::exists(base));
    fs::create_directories(base);
    EXPECT_EQ(find("12345D04.dat"), base / "Dravo Typ04/12/12345D04.dat");
    EXPECT_EQ(justierung::MakeProductionFolder(base, 4, "12345"), base / "Dravo Typ04/12");
    EXPECT_TRUE(fs::is_directory(base / "Dravo Typ04/12"));

    // A series folder of another spelling is kept: only the thousands folder is made below it.
    fs::remove_all(base);
    fs::create_directories(base / "Dravo typ04");
    EXPECT_EQ(justierung::MakeProductionFolder(base, 4, "12345"), base / "Dravo typ04/12");
    EXPECT_EQ(find("12345s04.dat"), base / "Dravo typ04/12/12345s04.dat");
}

TEST_F(ProductionFolders, OnlyDigitsAndPlainNamesFormAPathAndOtherSeriesAreLeftAlone) {
    fs::create_directories(base / "Dravo Typ05/12");
    fs::create_directories(base / "Dravo Typ04x/12");
    EXPECT_TRUE(justierung::ExistingProductionFolders(base, 4, "12345").empty());
    for (const char* serial : {"../12345", "12345/..", "", "1a345"}) {
        EXPECT_FALSE(FindProductionFile(base, 4, serial, "x.dat")) << serial;
        EXPECT_FALSE(justierung::MakeProductionFolder(base, 4, serial)) << serial;
    }
    EXPECT_FALSE(find("../12345D04.dat"));
    EXPECT_FALSE(find(""));
    EXPECT_FALSE(FindProductionFile(base, 7, "12345", "x.dat"));
    EXPECT_EQ(justierung::ProductionDataFileName(2, "7777"), "7777T02.dat");
    EXPECT_EQ(justierung::ProductionDataFileName(4, "12a"), "");
}

} // namespace

} // namespace Justierung_ProductionDataPath_test

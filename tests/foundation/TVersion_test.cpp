/*
 * Checks how TVersion looks up named version values. A default TVersion reports the build's
 * TARVO_PROJECT_VERSION as its file version. Any name its table lacks gives the empty text. A
 * TVersion built from a StringTable takes the place of the resource, so a test decides every
 * value.
 */
#include "foundation/TVersion.h"

#include <gtest/gtest.h>

namespace foundation_TVersion_test {

TEST(TVersion, TheFileVersionIsTheProjectVersion) {
    EXPECT_EQ(TVersion().GetFileVersion(), TARVO_PROJECT_VERSION);
    EXPECT_EQ(TVersion().GetValue("FileVersion"), TARVO_PROJECT_VERSION);
}

TEST(TVersion, ANameTheTableLacksGivesTheEmptyText) {
    EXPECT_EQ(TVersion().GetValue("NoSuchValue"), "");
    EXPECT_EQ(TVersion().GetValue(""), "");
}

TEST(TVersion, ATableStandsForTheResource) {
    TVersion version({{"FileVersion", "1.2.3"}, {"ProductName", "Bench"}});
    EXPECT_EQ(version.GetFileVersion(), "1.2.3");
    EXPECT_EQ(version.GetValue("ProductName"), "Bench");
}

// An empty table makes every lookup miss, and GetFileVersion reads that same table, so it is empty
// as well.
TEST(TVersion, WithoutVersionInformationEveryValueIsEmpty) {
    const TVersion version(TVersion::StringTable{});
    EXPECT_EQ(version.GetFileVersion(), "");
    EXPECT_EQ(version.GetValue("ProductVersion"), "");
}

} // namespace foundation_TVersion_test

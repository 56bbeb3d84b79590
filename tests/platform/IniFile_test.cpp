// The settings store: names match without case, the file's order is kept, a repeated key or section
// read from text adds to or keeps the first, and lookups stay right after keys and sections go.

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_IniFile_test {

using platform::IniFile;

TEST(IniFile, RepeatedNamesKeepTheFirstKeyAndJoinTheFirstSectionInFileOrder) {
    IniFile ini;
    // The key before any section is dropped. The later [MAIN] joins the first Main, adding only C,
    // because b=3 and a=5 lose to the earlier B and A. A CR LF ending reads like LF.
    ini.fromText("Before=no section\n"
                 "[Main]\nB=1\nA=2\nb=3\n"
                 "[other]\nX=1\n"
                 "[MAIN]\nC=4\r\na=5\n");

    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Main", "other"}));
    EXPECT_EQ(ini.keys("main"), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(ini.readString("MAIN", "b", "-"), "1");
    EXPECT_EQ(ini.readString("Main", "a", "-"), "2");
    EXPECT_EQ(ini.readString("main", "c", "-"), "4");
    EXPECT_EQ(ini.readString("Main", "Before", "-"), "-");
    // toText writes sections in first-seen order with their first spelling, LF endings and a blank
    // line after each section.
    EXPECT_EQ(ini.toText(), "[Main]\nB=1\nA=2\nC=4\n\n[other]\nX=1\n\n");
}

TEST(IniFile, LookupsStayRightAfterKeysAndSectionsAreRemoved) {
    IniFile ini;
    ini.fromText("[S1]\nK1=a\nK2=b\nK3=c\n[S2]\nK=d\n[S3]\nK=e\n");

    // Deleting, replacing and adding keys in S1 must leave the others findable; the added key
    // keeps the spelling it was written with, k4.
    ini.deleteKey("s1", "k1");
    ini.writeString("S1", "K3", "C");
    ini.writeString("s1", "k4", "f");
    EXPECT_EQ(ini.readString("S1", "K2", "-"), "b");
    EXPECT_EQ(ini.readString("S1", "K3", "-"), "C");
    EXPECT_FALSE(ini.valueExists("S1", "K1"));
    EXPECT_EQ(ini.keys("S1"), (std::vector<std::string>{"K2", "K3", "k4"}));

    ini.eraseSection("s2");
    EXPECT_FALSE(ini.sectionExists("S2"));
    EXPECT_EQ(ini.readString("s3", "k", "-"), "e");
    // S2 was erased, so writing it again makes a new section, and that section goes at the end,
    // after S3.
    ini.writeString("S2", "K", "g");
    ini.writeInteger("S3", "N", 7);
    EXPECT_EQ(ini.toText(), "[S1]\nK2=b\nK3=C\nk4=f\n\n[S3]\nK=e\nN=7\n\n[S2]\nK=g\n\n");
    EXPECT_EQ(ini.readInteger("s3", "n", 0), 7);
}

TEST(IniFile, EveryKeyOfALongSectionIsFoundInAnySpellingAndKeepsItsFirstValue) {
    constexpr int kKeys = 5000;
    std::string text = "[Many]\n";
    for (int i = 0; i < kKeys; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // Every seventh key comes again in upper case. The key count must stay 5000 and each lookup
    // must return the first value, never "again".
    for (int i = 0; i < kKeys; i += 7)
        text += "KEY" + std::to_string(i) + "=again\n";
    IniFile ini;
    ini.fromText(text);

    EXPECT_EQ(ini.keys("MANY").size(), static_cast<std::size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i)
        ASSERT_EQ(ini.readInteger("many", "kEY" + std::to_string(i), -1), i) << i;
    EXPECT_FALSE(ini.valueExists("Many", "Key" + std::to_string(kKeys)));
    // After the first key goes, the last one is still found, so removing a key keeps the rest
    // reachable.
    ini.deleteKey("Many", "key0");
    EXPECT_FALSE(ini.valueExists("Many", "Key0"));
    EXPECT_EQ(ini.readInteger("Many", "Key4999", -1), 4999);
}

} // namespace platform_IniFile_test

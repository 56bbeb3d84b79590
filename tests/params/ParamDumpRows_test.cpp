// The rows a set's view shows for a group: per table and PID set on generations 4 to 6, per PID set on
// generation 3, "None" for a parameter the set lacks; the tree's groups by device type.

#include "devices/TDocParamDump.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "params/ParamDumpRows.h"
#include "platform/IniFile.h"
#include "support/BuiltProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace params_ParamDumpRows_test {

namespace {

class ParamDumpRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(settings);
        CreateIDTransformer();
    }
    void TearDown() override {
        DestroyIDTransformer();
        program.leave();
    }

    // A set of the type: the serial number, the table count, and Kp per table and PID set (or per PID
    // set on generation 3).
    void fill(int type, int tables) {
        dump.SetProperty(TDocParamDump::PropDeviceType, std::int32_t{type});
        dump.addParam(TDevParam(SerialNumber, "SerialNumber", 1, ctUInt32, "100007", true, -1, -1));
        dump.addParam(TDevParam(LutCount, "LUT_Count", 2, ctUInt16, std::to_string(tables), true, -1, -1));
        for (int table = type == 3 ? -1 : 1; table <= (type == 3 ? -1 : tables); ++table)
            for (int pid = 0; pid < 5; ++pid)
                dump.addParam(TDevParam(enumOrderID{80}, "##Kp", 3, ctFloat,
                                        std::to_string(table) + "/" + std::to_string(pid), false, table,
                                        pid));
    }
    // The rows of the controller group whose key starts with the prefix.
    std::vector<ParamDumpRow> rows(const std::string& prefix) const {
        std::vector<ParamDumpRow> out;
        for (const ParamDumpRow& row : ParamDumpGroupRows(dump, GetText(1078)))
            if (row.key.rfind(prefix, 0) == 0)
                out.push_back(row);
        return out;
    }

    BuiltProgramFolder program;
    platform::IniFile settings;
    TDocParamDump dump{nullptr, "100007"};
};

TEST_F(ParamDumpRowsTest, APidParameterOfGeneration4HasARowPerTableAndSet) {
    fill(4, 2);
    const std::vector<ParamDumpRow> kp = rows("##Kp");
    ASSERT_EQ(kp.size(), 10u);
    EXPECT_EQ(kp.front(), (ParamDumpRow{"##Kp_1_1", "1/0"}));
    EXPECT_EQ(kp[4], (ParamDumpRow{"##Kp_1_5", "1/4"}));
    EXPECT_EQ(kp.back(), (ParamDumpRow{"##Kp_2_5", "2/4"}));
    EXPECT_EQ(ParamDumpRootText(dump), "100007");
    EXPECT_EQ(ParamDumpGroups(dump), IDTransformer().GetGroups(4));
}

TEST_F(ParamDumpRowsTest, APidParameterOfGeneration3HasARowPerSet) {
    fill(3, 2);
    const std::vector<ParamDumpRow> kp = rows("##Kp");
    ASSERT_EQ(kp.size(), 5u);
    EXPECT_EQ(kp.front(), (ParamDumpRow{"##Kp_1", "-1/0"}));
    EXPECT_EQ(kp.back(), (ParamDumpRow{"##Kp_5", "-1/4"}));
}

TEST_F(ParamDumpRowsTest, AParameterTheSetLacksIsOneEmptyNoneRow) {
    fill(4, 1);
    const std::vector<ParamDumpRow> none = rows("None");
    ASSERT_FALSE(none.empty());
    EXPECT_EQ(none.front(), (ParamDumpRow{"None", ""}));
}

TEST_F(ParamDumpRowsTest, OtherDeviceTypesHaveNoGroupsAndNoRows) {
    fill(7, 1);
    EXPECT_TRUE(ParamDumpGroups(dump).empty());
    EXPECT_TRUE(ParamDumpGroupRows(dump, GetText(1078)).empty());
}

} // namespace

} // namespace params_ParamDumpRows_test

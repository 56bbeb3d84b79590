// The reference-conditions popup's checks, their order and balloons, and what it writes.

#include "correction/CRefConditionsLogic.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class RefConditions : public ::testing::Test {
protected:
    void SetUp() override { program.enter(window.settings); }
    void TearDown() override { program.leave(); }

    std::vector<std::string> writes() const { return device->callsStartingWith("setf"); }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    std::shared_ptr<ScriptedDevice> device = std::make_shared<ScriptedDevice>("600010", 1, 6);
};

TEST_F(RefConditions, ChecksStopAtTheFirstErrorInTheirOrder) {
    struct Case {
        std::string temperature, pressure;
        std::string anchor;
        int heading, text;
    };
    const std::vector<Case> cases{
        {"", "", "EditTemp", 544, 719},       {"20", "", "EditDruck", 939, 719},
        {"x", "1013", "EditTemp", 103, 1003}, {"40.1", "1013", "EditTemp", 103, 1056},
        {"20", "x", "EditDruck", 23, 1003},   {"20", "699", "EditDruck", 23, 1057},
    };
    for (const Case& c : cases) {
        CRefConditionsLogic popup(device, c.temperature, c.pressure);
        const std::size_t before = screen.balloons().size();
        EXPECT_FALSE(popup.BtnApplyClick()) << c.temperature << "/" << c.pressure;
        const auto balloons = screen.balloons();
        ASSERT_EQ(balloons.size(), before + 1);
        EXPECT_EQ(balloons.back().anchor, c.anchor);
        EXPECT_EQ(balloons.back().heading, GetText(c.heading));
        EXPECT_EQ(balloons.back().text, GetText(c.text));
        EXPECT_TRUE(c.anchor == "EditTemp" ? popup.Temp.red : popup.Druck.red);
        popup.Button2Click();
        EXPECT_EQ(popup.ModalResult(), 2);
    }
    EXPECT_TRUE(writes().empty());
}

TEST_F(RefConditions, TheLimitsAreAcceptedAndWrittenTemperatureFirst) {
    CRefConditionsLogic popup(device, "40", "1500");
    EXPECT_TRUE(popup.BtnApplyClick());
    EXPECT_EQ(writes(), (std::vector<std::string>{"setf 61 40", "setf 60 1500"}));
    EXPECT_EQ(popup.ModalResult(), 1);
}

TEST_F(RefConditions, AWriteTheInstrumentDoesNotConfirmKeepsThePopupOpen) {
    device->writeResult = false;
    CRefConditionsLogic popup(device, "20", "1013.25");
    EXPECT_THROW(popup.BtnApplyClick(), CExceptions);
    EXPECT_EQ(popup.ModalResult(), 2);
}

TEST_F(RefConditions, APopupNeedsADevice) {
    EXPECT_THROW(CRefConditionsLogic(nullptr, "20", "1013"), std::invalid_argument);
}

} // namespace

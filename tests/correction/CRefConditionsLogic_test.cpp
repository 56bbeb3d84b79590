// The reference-conditions popup's checks, their order and balloons, and the values it hands back.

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

namespace correction_CRefConditionsLogic_test {

namespace {

// Each test enters a built program folder with the window's settings and builds one scripted
// device for the popup.
class RefConditions : public ::testing::Test {
protected:
    void SetUp() override { program.enter(window.settings); }
    void TearDown() override { program.leave(); }

    // Calls whose names start with "setf" are the device writes that the popup must never make
    // itself.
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
    // Each case has one fault, so the order of checks shows. An empty temperature comes before an
    // empty pressure, and a temperature that fails to parse or exceeds 40 comes before a pressure
    // that fails to parse or is below 700.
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
        // Every refusal shows exactly one balloon, anchored on the faulty edit, which is also
        // marked red.
        ASSERT_EQ(balloons.size(), before + 1);
        EXPECT_EQ(balloons.back().anchor, c.anchor);
        EXPECT_EQ(balloons.back().heading, GetText(c.heading));
        EXPECT_EQ(balloons.back().text, GetText(c.text));
        EXPECT_TRUE(c.anchor == "EditTemp" ? popup.Temp.red : popup.Druck.red);
        // The second button closes the popup with result 2.
        popup.Button2Click();
        EXPECT_EQ(popup.ModalResult(), 2);
    }
    EXPECT_TRUE(writes().empty());
}

TEST_F(RefConditions, TheLimitsAndEitherSeparatorAreAcceptedAndReturnedWithoutAWrite) {
    struct Case {
        std::string temperature, pressure;
        double t, p;
    };
    // Both ends are accepted: temperatures 0 to 40 and pressures 700 to 1500. A comma works as the
    // decimal separator just as a point does.
    const std::vector<Case> cases{
        {"40", "1500", 40, 1500},
        {"0", "700", 0, 700},
        {"40,0", "1013,25", 40, 1013.25},
        {"20.5", "999.5", 20.5, 999.5},
    };
    for (const Case& c : cases) {
        CRefConditionsLogic popup(device, c.temperature, c.pressure);
        EXPECT_TRUE(popup.BtnApplyClick()) << c.temperature << "/" << c.pressure;
        EXPECT_EQ(popup.ModalResult(), 1);
        EXPECT_DOUBLE_EQ(popup.Temperature(), c.t);
        EXPECT_DOUBLE_EQ(popup.Pressure(), c.p);
    }
    // Accepted values only come back through Temperature and Pressure; the device sees no call.
    EXPECT_TRUE(device->calls().empty()) << "the caller writes them";
    EXPECT_TRUE(screen.balloons().empty());
}

TEST_F(RefConditions, TwoSeparatorsOrAValueJustOutsideAreRefused) {
    for (const auto& [temperature, pressure] : std::vector<std::pair<std::string, std::string>>{
             {"40,1", "1013"}, {"20", "1500,01"}, {"2,0.5", "1013"}}) {
        CRefConditionsLogic popup(device, temperature, pressure);
        EXPECT_FALSE(popup.BtnApplyClick()) << temperature << "/" << pressure;
        // A refused apply reads result 2 even though the second button was never clicked.
        EXPECT_EQ(popup.ModalResult(), 2);
    }
}

TEST_F(RefConditions, APopupNeedsADevice) {
    // Construction throws at once when no device is given.
    EXPECT_THROW(CRefConditionsLogic(nullptr, "20", "1013"), std::invalid_argument);
}

} // namespace

} // namespace correction_CRefConditionsLogic_test

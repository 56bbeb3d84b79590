// What the overview page shows for an instrument (versions, tag name, the control mode's rule for the
// set-point controls, the pressure-control state) and the hysteresis colour of its flow.

#include "shell/COverviewPanel.h"

#include "ShellTestTexts.h"
#include "comm/enumOrderID.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

namespace shell_COverviewPanel_test {

namespace {

class OverviewPanel : public ::testing::Test {
protected:
    // The language singleton is dropped before the text table is installed, so the next GetText
    // reads this table in English. The '.' separator lets values such as "10.5" and "0.25" parse
    // as numbers.
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        SetDecimalSeparator('.');
    }
    // Dropped again so that no later test inherits this folder's language.
    void TearDown() override { SLanguageManager::DeleteInstance(); }

    // A controller of that generation in that control mode.
    static std::shared_ptr<ScriptedDevice> controller(int type, int mode, bool pressure = false) {
        auto device = std::make_shared<ScriptedDevice>("123456", 5, type);
        device->controller = true;
        device->pressureController = pressure;
        // Each read the panel makes is answered from this map. The hardware text's trailing space
        // shows that only its leading digits count.
        device->values = {
            {SoftwareVersion, "1290"}, {HardwareVersion, "256 "}, {FlowSoll, "40"},
            {TagName, "FIC-7"},        {FlowEinheit, "ml/min"},   {ControlMode, std::to_string(mode)},
            {Press_Scale_max, "10.5"}, {Press_Scale_min, "0.25"}, {Press_PressUnit, "bar"}};
        return device;
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
};

TEST_F(OverviewPanel, ControlModesSetTheTextsTheControlsAndTheUnit) {
    struct Case {
        int type;
        int mode;
        bool pressure;
        // A zero also makes modeText fall back to text 103, as the check below shows.
        int text; // 0: hidden
        bool warning;
        bool enabled;
        const char* unit; // nullptr: unchanged
    };
    // Type 6 in mode 5 shows the split. With a pressure controller the unit becomes the pressure
    // unit and the set-point controls stay enabled. Without one the flow unit stays and the
    // controls are disabled. Mode 99 shows no text and no warning, and leaves the unit unset.
    const Case cases[] = {
        {3, 0, false, 800, false, true, "ml/min"},  {3, 1, false, 801, false, true, "ml/min"},
        {3, 2, false, 802, true, false, "ml/min"},  {4, 10, false, 803, true, false, "ml/min"},
        {5, 20, false, 804, true, false, "ml/min"}, {6, 23, false, 807, true, false, "ml/min"},
        {6, 5, true, 797, true, true, "bar"},       {6, 6, true, 798, true, true, "bar"},
        {6, 5, false, 797, true, false, "ml/min"},  {6, 99, true, 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " mode " + std::to_string(c.mode));
        const auto device = controller(c.type, c.mode, c.pressure);
        const TOverviewValue value = COverviewPanel::ForDevice(device.get());
        ASSERT_TRUE(value.controllerGroup);
        EXPECT_EQ(value.modeTextVisible, c.text != 0);
        EXPECT_EQ(value.modeText, GetText(975) + GetText(c.text != 0 ? c.text : 103));
        EXPECT_EQ(value.warningVisible, c.warning);
        EXPECT_EQ(value.warningText, GetText(976));
        EXPECT_EQ(value.setpointControlsEnabled, c.enabled);
        EXPECT_EQ(value.unit.has_value(), c.unit != nullptr);
        if (c.unit) {
            EXPECT_EQ(*value.unit, c.unit);
        }
        // Pressure mode needs both a pressure controller and mode 5 or 6. It moves the flow
        // field's top from 73 to 43.
        const bool pressureMode = c.pressure && (c.mode == 5 || c.mode == 6);
        EXPECT_EQ(value.pressureMode, pressureMode);
        EXPECT_EQ(value.flowTop, pressureMode ? 43 : 73);
    }
}

TEST_F(OverviewPanel, APressureModeReadsTheScaleBeforeTheTexts) {
    const auto device = controller(6, 5, true);
    const TOverviewValue value = COverviewPanel::ForDevice(device.get());
    EXPECT_FLOAT_EQ(value.pressScaleMax, 10.5f);
    EXPECT_FLOAT_EQ(value.pressScaleMin, 0.25f);
    // A scale read that never happened gets the list's size as its index, which is never less than
    // the text read's. So the order check also catches a missing scale read.
    const auto gets = device->callsStartingWith("get");
    const auto at = [&](const std::string& call) {
        return std::find(gets.begin(), gets.end(), call) - gets.begin();
    };
    EXPECT_LT(at("getFloat 185"), at("get 188"));
    EXPECT_LT(at("getFloat 186"), at("get 188"));
}

TEST_F(OverviewPanel, VersionsTagNameAndSetpointOfTheDevice) {
    const auto gen6 = controller(6, 0);
    TOverviewValue value = COverviewPanel::ForDevice(gen6.get());
    EXPECT_EQ(value.software, gen6->formatVersion(1290)) << "the text's leading digits";
    EXPECT_EQ(value.hardware, gen6->formatVersion(256));
    EXPECT_EQ(value.setpoint, "40");
    // The tag name comes back with a leading space; generation 3 gets only that space.
    EXPECT_EQ(value.tagName, " FIC-7");

    const auto gen3 = controller(3, 0);
    gen3->values[SoftwareVersion] = "v1";
    value = COverviewPanel::ForDevice(gen3.get());
    EXPECT_EQ(value.software, gen3->formatVersion(0)) << "no leading digit reads as 0";
    EXPECT_EQ(value.tagName, " ") << "generation 3 has no tag name";

    // This device is built without the controller flag that controller() sets. It gets no
    // controller group, its flow unit is taken as read, and its control mode is never read.
    auto meter = std::make_shared<ScriptedDevice>("123457", 6, 5);
    meter->values[FlowEinheit] = "ln/min";
    value = COverviewPanel::ForDevice(meter.get());
    EXPECT_FALSE(value.controllerGroup);
    EXPECT_EQ(value.unit, std::optional<std::string>("ln/min"));
    EXPECT_TRUE(meter->callsStartingWith("getInt 39").empty()) << "a meter's control mode is not read";

    // A null device gives the defaults: no device, no pressure mode and the flow field at 73.
    value = COverviewPanel::ForDevice(nullptr);
    EXPECT_FALSE(value.hasDevice);
    EXPECT_FALSE(value.pressureMode);
    EXPECT_EQ(value.flowTop, 73);
}

TEST_F(OverviewPanel, TheFlowIsRedOutsideTheHysteresisBand) {
    using E = COverviewPanel::EFlowColour;
    struct Case {
        bool okEnabled;
        bool timerOn;
        const char* flow;
        const char* setpoint;
        E colour;
    };
    // The last argument to FlowColour, 10, sets the band around the set-point. At a set-point of
    // 100 the flow stays white from 90 to 110 inclusive and turns red at 89.5 or 110.5. At a
    // set-point of 0 any non-zero flow is red, so the band scales with the set-point. Text that
    // does not parse whole, such as "----" or "1e9x", stays white. With OK disabled or the timer
    // off, the colour is left unchanged.
    const Case cases[] = {
        {true, true, "110.5", "100", E::Red},      {true, true, "89.5", "100", E::Red},
        {true, true, "110", "100", E::White},      {true, true, "90", "100", E::White},
        {true, true, "100", "100", E::White},      {true, true, "0.001", "0", E::Red},
        {true, true, "-0.5", "0", E::Red},         {true, true, "0", "0", E::White},
        {true, true, "----", "100", E::White},     {true, true, "50", "----", E::White},
        {true, true, "1e9x", "100", E::White},     {false, true, "500", "100", E::Unchanged},
        {true, false, "500", "100", E::Unchanged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COverviewPanel::FlowColour(c.okEnabled, c.timerOn, c.flow, c.setpoint, 10), c.colour)
            << c.flow << " against " << c.setpoint;
}

} // namespace

} // namespace shell_COverviewPanel_test

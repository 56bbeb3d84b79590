// The reference correction stepped as the frame's timer would: refusals, the pairs of readings, the
// external reference's sparse readings, measure-all, stops and a silent reference.

#include "correction/CReferenceMeasurement.h"

#include "Justierung/TDocLookupVonHand.h"
#include "Justierung/TListElement.h"
#include "correction/IMeasurementPanel.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace correction_CReferenceMeasurement_test {

namespace {

// Stands in for the measurement frame's panel and only records what the run asks of it, so the
// tests can check visibility, the busy flag, captions, the sample label and the rows reported as
// measured.
class RecordingPanel : public IMeasurementPanel {
public:
    void setPanelVisible(bool on) override { visible = on; }
    void setPanelCaption(const std::string& caption) override { captions.push_back(caption); }
    std::string sampleLabel() const override { return label; }
    void setSampleLabel(const std::string& text) override { label = text; }
    void pointMeasured(int index) override { rows.push_back(index); }
    void setBusy(bool on) override { busy = on; }

    bool visible = false;
    bool busy = false;
    std::vector<std::string> captions;
    // Starts as the format text so the tests can check that a run puts the label back as it found
    // it.
    std::string label = "Messwerte DUT, Ref  No: %d";
    // Receives each index passed to pointMeasured in call order; in measure-all a row may appear
    // twice, as in {3, 4, 4}.
    std::vector<int> rows;
};

class RefCorrection : public ::testing::Test {
protected:
    // Builds the same table for every test: range 50, mode 1 and five points at 20, 40, 60, 80 and
    // 100, each holding DUT 4, reference 3 and error 5, the values expectUnchanged checks.
    void SetUp() override {
        program.enter(window.settings);
        // One second of settling keeps the countdown to a single tick, which is why the caption
        // reads "01 s".
        window.flowStabilizationTime = 1;
        document.SetProperty(TDocLookup::PropRange, 50.0);
        document.SetProperty(TDocLookup::PropCalibrationMode, std::int32_t{1});
        for (float nominal : {20.0f, 40.0f, 60.0f, 80.0f, 100.0f})
            document.InsertElement(
                1000, TListElement("700001", "", nominal, 3.0f, 4.0f, 0, 0, 0, 0, 0, &document), false);
        // The error is set after insertion so every point starts with the 5 that expectUnchanged
        // compares against.
        for (auto& point : document.GetElementList())
            point.SetError(5);
        // The controller 600010 is the instrument under test in most cases, and the meter 700001
        // is the reference the points name.
        controller = add("600010", 1, true);
        meter = add("700001", 2, false);
        controller->values[20] = "10.0";
        meter->values[20] = "10.25";
        controller->values[29] = "50";
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // The container takes ownership, so the raw pointer stays valid only until TearDown deletes
    // the container; a failed append is reported but still returns the pointer.
    ScriptedDevice* add(const std::string& serial, int address, bool isController, int type = 5) {
        auto device = std::make_unique<ScriptedDevice>(serial, address, type);
        device->controller = isController;
        device->setDeviceIsOn(true);
        ScriptedDevice* raw = device.get();
        EXPECT_TRUE(CDeviceContainer::getInstance()->appendDevice(serial, address, type, std::move(device)));
        return raw;
    }
    std::shared_ptr<CDeviceNew> get(const std::string& serial) {
        return CDeviceContainer::getInstance()->getDeviceByName(serial);
    }
    // The external device is stored apart from the addressed devices, under serial "0", address 0
    // and type 7.
    ScriptedDevice* addExternal() {
        auto device = std::make_unique<ScriptedDevice>("0", 0, 7);
        ScriptedDevice* raw = device.get();
        CDeviceContainer::getInstance()->setExternDevice(std::move(device));
        return raw;
    }
    // Calls Step the way the frame's timer would until it returns a negative delay, which ends the
    // run, and returns every non-negative delay in order.
    std::vector<int> run(CReferenceMeasurement& run) {
        std::vector<int> delays;
        for (int delay = run.Step(); delay >= 0; delay = run.Step())
            delays.push_back(delay);
        return delays;
    }
    const TListElement& point(int index) {
        return document.GetElementList()[static_cast<std::size_t>(index)];
    }
    // Compares with exact equality because an untouched point must keep the very values SetUp
    // wrote.
    void expectUnchanged(int index) {
        EXPECT_EQ(point(index).GetDUT(), 4.0f) << index;
        EXPECT_EQ(point(index).GetReference(), 3.0f) << index;
        EXPECT_EQ(point(index).GetValue(4), 5.0f) << index;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocLookupVonHand document;
    RecordingPanel panel;
    ScriptedDevice* controller = nullptr;
    ScriptedDevice* meter = nullptr;
};

TEST_F(RefCorrection, AControllerUnderTestIsReadInPairsWithItsReference) {
    CReferenceMeasurement measurement(document, panel);
    ASSERT_TRUE(measurement.Start(0, get("600010"), "", false));
    run(measurement);
    EXPECT_EQ(controller->callsStartingWith("set 25"), std::vector<std::string>{"set 25 10.000"});
    // Twenty reads from each device show that every sample pairs one reading of the instrument
    // under test with one of the reference.
    EXPECT_EQ(controller->callsStartingWith("get 20").size(), 20u);
    EXPECT_EQ(meter->callsStartingWith("get 20").size(), 20u);
    EXPECT_NEAR(point(0).GetDUT(), 10.0, 1e-5);
    EXPECT_FLOAT_EQ(point(0).GetReference(), 10.25f);
    EXPECT_NEAR(point(0).GetValue(4), 2.43902, 1e-4);
    EXPECT_EQ(panel.captions[1], "01 s");
    // The timer runs at 1000 during the countdown and returns to 50 afterwards, and the frame's
    // timer is left enabled.
    EXPECT_EQ(window.timerIntervals, (std::vector<int>{1000, 50}));
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(panel.busy);
    EXPECT_EQ(panel.label, "Messwerte DUT, Ref  No: %d");
    EXPECT_TRUE(document.IsModified());
}

// With mode 2 the meter is the instrument under test and the controller named in the point's
// column 10 becomes the reference that sets the flow.
TEST_F(RefCorrection, AMeterUnderTestIsScaledToItsReferenceController) {
    document.SetProperty(TDocLookup::PropCalibrationMode, std::int32_t{2});
    document.GetElementList()[0].SetValueFromString(10, "600010");
    meter->values[20] = "8";
    CReferenceMeasurement measurement(document, panel);
    ASSERT_TRUE(measurement.Start(0, get("700001"), "", false));
    run(measurement);
    EXPECT_EQ(controller->callsStartingWith("set 25"), std::vector<std::string>{"set 25 10.000"});
    EXPECT_NEAR(point(0).GetDUT(), 10.0, 1e-5);
    EXPECT_NEAR(point(0).GetReference(), 12.5, 1e-5);
    // An error of 20 is (12.5 − 10) / 12.5 · 100, from the DUT value 10 and the scaled reference
    // 12.5.
    EXPECT_NEAR(point(0).GetValue(4), 20.0, 1e-4);
}

// Each refusal has to happen at the first Step, show its own text and caption, put the
// communication state back to 3 and never send a "set" to the controller.
TEST_F(RefCorrection, UnusableReferencesAreRefusedAndLeaveThePoint) {
    add("123456", 5, false, 2);
    add("600030", 6, false);
    struct Case {
        std::string refInstr, setpoint;
        int text, caption;
    };
    const std::vector<Case> cases{
        {"600010", "", 150, 151}, {"123456", "", 149, 148}, {"700001", "700001", 915, 103}};
    for (const Case& c : cases) {
        document.GetElementList()[0].SetValueFromString(10, c.refInstr);
        window.commStates.clear();
        CReferenceMeasurement measurement(document, panel);
        ASSERT_TRUE(measurement.Start(0, get("600010"), c.setpoint, false));
        EXPECT_EQ(measurement.Step(), -1);
        const auto boxes = screen.boxes();
        ASSERT_FALSE(boxes.empty());
        const std::string expected = c.text == 915 ? FormatIntegers(GetText(915), {700001}) : GetText(c.text);
        EXPECT_EQ(boxes.back().text, expected) << c.refInstr;
        EXPECT_EQ(boxes.back().caption, GetText(c.caption));
        EXPECT_EQ(window.commStates, std::vector<int>{3});
        EXPECT_TRUE(window.timerEnabled);
        // Restores the point after each case so the next case starts from the SetUp values.
        document.GetElementList()[0].SetDUT(4);
        document.GetElementList()[0].SetReference(3);
        document.GetElementList()[0].SetError(5);
    }
    EXPECT_TRUE(controller->callsStartingWith("set").empty());
}

// A point is never measured with an instrument that is off: the instrument under test, the reference
// or the set-point device off at the point's start refuses it in one box naming that instrument,
// before any request; one switched off while the flow settles (polling met its line gone and said so)
// ends the run quietly, nothing more asked of it. The points keep their values, polling resumes.
TEST_F(RefCorrection, AnInstrumentThatIsOffIsNeverAskedAndThePointsKeepTheirValues) {
    ScriptedDevice* setpointDevice = add("600020", 3, true);
    struct Case {
        const char* name;
        ScriptedDevice* off;
        std::string serial;
        bool whileTheFlowSettles;
        std::string setpointSerial;
    };
    const Case cases[] = {
        {"the instrument under test", controller, "600010", false, ""},
        {"the reference", meter, "700001", false, ""},
        {"the set-point device", setpointDevice, "600020", false, "600020"},
        {"the instrument under test, while the flow settles", controller, "600010", true, ""},
        {"the reference, while the flow settles", meter, "700001", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.clear();
        window.commStates.clear();
        // A set-point serial is used only in mode 2, so the set-point case switches the mode and
        // the other cases keep mode 1.
        document.SetProperty(TDocLookup::PropCalibrationMode, std::int32_t{c.setpointSerial.empty() ? 1 : 2});
        CReferenceMeasurement measurement(document, panel);
        // Switching the device off before Start tests the check made at the point's start, so
        // nothing may be requested from it.
        if (!c.whileTheFlowSettles)
            c.off->setDeviceIsOn(false);
        ASSERT_TRUE(measurement.Start(0, get("600010"), c.setpointSerial, true));
        if (c.whileTheFlowSettles) {
            // One Step moves the run into the countdown, and only then is the device switched off,
            // to test the settling case.
            measurement.Step();
            ASSERT_EQ(measurement.State(), CReferenceMeasurement::EState::Countdown);
            c.off->setDeviceIsOn(false);
        }
        // Counting the calls here lets the test prove that nothing further is sent to the device
        // once it is off.
        const std::size_t callsWhileOn = c.off->calls().size();
        run(measurement);
        EXPECT_EQ(c.off->calls().size(), callsWhileOn) << ::testing::PrintToString(c.off->calls());
        if (c.whileTheFlowSettles) {
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
        } else {
            ASSERT_EQ(screen.boxes().size(), 1u);
            EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2239), {c.serial}));
        }
        for (int index = 0; index < 5; ++index)
            expectUnchanged(index);
        EXPECT_FALSE(measurement.IsRunning());
        ASSERT_FALSE(window.commStates.empty());
        EXPECT_EQ(window.commStates.back(), 3);
        EXPECT_TRUE(window.timerEnabled);
        EXPECT_FALSE(panel.busy);
        EXPECT_FALSE(panel.visible);
        c.off->setDeviceIsOn(true);
    }
}

// Twenty samples with a factor of 4 read the external device 5 times, so next ends at 5. The mean
// of 10, 10.5, 11, 9.5 and 10 is 51 / 5 = 10.2, which gives an error of (10.2 − 10) / 10.2 · 100 =
// 1.96078.
TEST_F(RefCorrection, TheExternalReferenceIsReadEveryMthSample) {
    ScriptedDevice* external = addExternal();
    document.GetElementList()[0].SetValueFromString(10, "Bench");
    const std::vector<std::string> readings{"10", "10.5", "11", "9.5", "10"};
    std::size_t next = 0;
    // The hook changes the answer just before each "get 20" reply, so every read of the external
    // device takes the next value from the list.
    external->hook = [&](const std::string& call) {
        if (call == "get 20")
            external->values[20] = readings[next++ % readings.size()];
    };
    window.samplePointFaktorExternal = 4;
    CReferenceMeasurement measurement(document, panel);
    ASSERT_TRUE(measurement.Start(0, get("600010"), "", false));
    run(measurement);
    EXPECT_EQ(next, 5u);
    EXPECT_NEAR(point(0).GetReference(), 10.2, 1e-5);
    EXPECT_NEAR(point(0).GetValue(4), 1.96078, 1e-4);
    // Between reads the panel shows the last reading.
    EXPECT_NE(std::find(panel.captions.begin(), panel.captions.end(), "10.0000 | 10.5000"),
              panel.captions.end());
}

// At a factor of 20 or 30 the external device is read only once. Only the factor 30, which is
// greater than the 20 samples, adds a box.
TEST_F(RefCorrection, AFactorAtOrBeyondTheSampleCountReadsTheExternalReferenceOnce) {
    ScriptedDevice* external = addExternal();
    external->values[20] = "9";
    // An empty reference instrument still measures against the external device.
    document.GetElementList()[0].SetValueFromString(10, "");
    for (int factor : {20, 30}) {
        external->clearCalls();
        window.samplePointFaktorExternal = factor;
        const std::size_t boxes = screen.boxes().size();
        CReferenceMeasurement measurement(document, panel);
        ASSERT_TRUE(measurement.Start(0, get("600010"), "", false));
        run(measurement);
        EXPECT_EQ(external->callsStartingWith("get 20").size(), 1u) << factor;
        EXPECT_FLOAT_EQ(point(0).GetReference(), 9.0f) << factor;
        EXPECT_EQ(screen.boxes().size(), boxes + (factor == 30 ? 1u : 0u));
    }
    // The point's 20 samples and the factor 30 are filled in.
    const std::string told = screen.boxes().back().text;
    // The box is checked both as formatted text and for leftover '%' signs, so no placeholder can
    // remain unfilled.
    EXPECT_EQ(told, FormatIntegers(GetText(1622), {20, 30}));
    EXPECT_NE(told.find("20"), std::string::npos);
    EXPECT_NE(told.find("30"), std::string::npos);
    EXPECT_EQ(told.find('%'), std::string::npos);
}

// In mode 2 with an external reference, nothing can set the flow, so the run stops before any
// reading and the point keeps its values.
TEST_F(RefCorrection, AnExternalReferenceWithNothingToSetTheFlowStops) {
    addExternal();
    document.SetProperty(TDocLookup::PropCalibrationMode, std::int32_t{2});
    document.GetElementList()[0].SetValueFromString(10, "Bench");
    CReferenceMeasurement measurement(document, panel);
    ASSERT_TRUE(measurement.Start(0, get("700001"), "", false));
    run(measurement);
    EXPECT_EQ(screen.boxes().back().text, GetText(1141));
    EXPECT_EQ(screen.boxes().back().caption, GetText(91));
    EXPECT_TRUE(meter->callsStartingWith("get 20").empty());
    expectUnchanged(0);
}

// Starting at row 2 measures points 2, 3 and 4 and leaves 0 and 1 untouched. The delay 100 appears
// twice, once for each move to the next point.
TEST_F(RefCorrection, MeasureAllGoesFromTheRowToTheLastPoint) {
    CReferenceMeasurement measurement(document, panel);
    ASSERT_TRUE(measurement.Start(2, get("600010"), "", true));
    const auto delays = run(measurement);
    EXPECT_EQ(std::count(delays.begin(), delays.end(), 100), 2);
    // Only 3 and 4 are recorded as next rows, and the last row is reported once more when the run
    // ends.
    EXPECT_EQ(panel.rows, (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(measurement.CurrentIndex(), 4);
    expectUnchanged(0);
    expectUnchanged(1);
    for (int index : {2, 3, 4})
        EXPECT_NEAR(point(index).GetDUT(), 10.0, 1e-5) << index;
}

// The first Step enters the countdown and returns 800. A Stop there makes the next Step return −1,
// with the timer back at 50 and enabled.
TEST_F(RefCorrection, AStopInTheCountdownOrWhileSamplingKeepsThePoints) {
    CReferenceMeasurement countdown(document, panel);
    ASSERT_TRUE(countdown.Start(3, get("600010"), "", true));
    EXPECT_EQ(countdown.Step(), 800);
    countdown.Stop();
    EXPECT_EQ(countdown.Step(), -1);
    expectUnchanged(3);
    expectUnchanged(4);
    EXPECT_EQ(window.commStates, std::vector<int>{3});
    EXPECT_EQ(window.timerInterval, 50);
    EXPECT_TRUE(window.timerEnabled);

    CReferenceMeasurement sampling(document, panel);
    ASSERT_TRUE(sampling.Start(3, get("600010"), "", true));
    // Steps until sampling has begun and then takes two samples, so the Stop interrupts a point
    // that has been read only partly.
    while (sampling.State() != CReferenceMeasurement::EState::Sampling)
        sampling.Step();
    sampling.Step();
    sampling.Step();
    sampling.Stop();
    EXPECT_FALSE(sampling.IsRunning());
    expectUnchanged(3);
    expectUnchanged(4);
}

// The third "get 20" to the reference throws a time-out. That happens during point 0's samples, so
// the run ends with box 1140 and neither point 0 nor point 1 is written.
TEST_F(RefCorrection, ASilentReferenceEndsTheRunWithTheOldValues) {
    int reads = 0;
    meter->hook = [&](const std::string& call) {
        if (call == "get 20" && ++reads == 3)
            throw CExceptions("time-out", "test", "test", 1, 0);
    };
    CReferenceMeasurement measurement(document, panel);
    ASSERT_TRUE(measurement.Start(0, get("600010"), "", true));
    run(measurement);
    EXPECT_EQ(screen.boxes().back().text, GetText(1140));
    EXPECT_EQ(screen.boxes().back().caption, GetText(91));
    expectUnchanged(0);
    expectUnchanged(1);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_FALSE(panel.busy);
}

TEST_F(RefCorrection, NoInstrumentUnderTestIsRefused) {
    CReferenceMeasurement measurement(document, panel);
    // A null instrument is refused in Start itself, with box 852, and the run is never started.
    EXPECT_FALSE(measurement.Start(0, nullptr, "", true));
    EXPECT_EQ(screen.boxes().back().text, GetText(852));
    EXPECT_FALSE(measurement.IsRunning());
}

} // namespace

} // namespace correction_CReferenceMeasurement_test

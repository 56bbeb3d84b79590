// The hand-valve spot measurement stepped as the frame's timer would: set-point, countdown at a
// slowed polling timer, the readings and their mean, and what a stop or a failure leaves behind.

#include "correction/CHandSpotMeasurement.h"

#include "Justierung/TDocLookupVonHand.h"
#include "Justierung/TListElement.h"
#include "correction/CLookupEditorLogic.h"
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
#include <stdexcept>
#include <string>
#include <vector>

namespace correction_CHandSpotMeasurement_test {

namespace {

// Panel that records what the measurement does to it: visibility, every caption in order, the
// sample label and each point reported as measured.
class RecordingPanel : public IMeasurementPanel {
public:
    void setPanelVisible(bool on) override { visible = on; }
    void setPanelCaption(const std::string& caption) override { captions.push_back(caption); }
    std::string sampleLabel() const override { return label; }
    void setSampleLabel(const std::string& text) override { label = text; }
    void pointMeasured(int index) override { measured.push_back(index); }

    bool visible = false;
    std::vector<std::string> captions;
    // The label starts as the template text, so tests can check that it is put back after a spot.
    std::string label = "Messwerte DUT No: %d";
    std::vector<int> measured;
};

class HandSpot : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        document.SetProperty(TDocLookup::PropRange, 50.0);
        // Five points with reference 1.5 and DUT 1.25, used by the tests as points 0 to 4 in this
        // nominal order; point 1 then gets a deviation of 7 from earlier values.
        for (float nominal : {10.0f, 40.0f, 100.0f, 55.9f, 22.0f})
            document.InsertElement(1000, TListElement(&document, nominal, 1.5f, 1.25f), false);
        document.GetElementList()[1].SetError(7);
        // Polling timer at 50 and a flow settling time of 2, which the countdown shows as "02 s"
        // and "01 s".
        window.timerInterval = 50;
        window.flowStabilizationTime = 2;
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // Steps until the end; the delays asked for.
    std::vector<int> run(CHandSpotMeasurement& spot) {
        std::vector<int> delays;
        // Steps until a negative delay ends the spot; that last value is not kept.
        for (int delay = spot.Step(); delay >= 0; delay = spot.Step())
            delays.push_back(delay);
        return delays;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocLookupVonHand document;
    RecordingPanel panel;
    // Both on, as the grid's instruments are while polling reads them.
    std::shared_ptr<ScriptedDevice> meter = [] {
        auto device = std::make_shared<ScriptedDevice>("600011", 2, 5);
        device->setDeviceIsOn(true);
        return device;
    }();
    std::shared_ptr<ScriptedDevice> controller = [] {
        auto device = std::make_shared<ScriptedDevice>("600010", 1, 5);
        device->controller = true;
        device->setDeviceIsOn(true);
        return device;
    }();
};

TEST_F(HandSpot, AMeterIsReadAtOnceWithoutSetPoint) {
    meter->values[20] = "10.25";
    CHandSpotMeasurement spot(document, panel);
    // Without a set-point there is no countdown: Start goes straight to sampling.
    ASSERT_TRUE(spot.Start(0, meter, ""));
    EXPECT_EQ(spot.State(), CHandSpotMeasurement::EState::Sampling);
    // Nominal 10 gives 20 readings, and the 19 steps each ask for no delay.
    EXPECT_EQ(run(spot), std::vector<int>(19, 0));
    EXPECT_EQ(meter->callsStartingWith("get 20").size(), 20u);
    EXPECT_TRUE(meter->callsStartingWith("set").empty());
    const TListElement& point = document.GetElementList()[0];
    // The DUT becomes the mean, 10.25 from every reading, and the reference is set to 0.
    EXPECT_FLOAT_EQ(point.GetDUT(), 10.25f);
    EXPECT_EQ(point.GetReference(), 0.0f);
    // Polling is set to state 8 for the spot and to 3 at its end.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    // A meter needs no slowed timer.
    EXPECT_TRUE(window.timerIntervals.empty());
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(panel.label, "Messwerte DUT No: %d");
    EXPECT_EQ(panel.measured, std::vector<int>{0});
}

// The row had Reference 1.5 and a deviation of 7 from earlier values: after the spot the deviation is
// the one of its new values, and with Reference 0 the grid shows none.
TEST_F(HandSpot, TheDeviationFollowsTheMeasuredRowAndIsEmptyWithoutReference) {
    meter->values[20] = "79.986";
    CHandSpotMeasurement spot(document, panel);
    ASSERT_TRUE(spot.Start(1, meter, ""));
    run(spot);
    TListElement& point = document.GetElementList()[1];
    EXPECT_FLOAT_EQ(point.GetDUT(), 79.986f);
    EXPECT_EQ(point.GetReference(), 0.0f);
    // A copy recomputed with ComputeError gives the deviation the stored row must carry, so the 7
    // from before is replaced.
    TListElement expected = point;
    expected.ComputeError();
    EXPECT_EQ(point.GetValue(4), expected.GetValue(4)) << "computed from the row, not left from before";
    // Reference 0 shows an empty deviation; giving column 3 the value 82 makes column 4 read 2.5.
    EXPECT_EQ(CLookupEditorLogic::PointText(point, 4), "");
    point.SetValueFromString(3, "82");
    EXPECT_EQ(CLookupEditorLogic::PointText(point, 4), "2.5");
}

TEST_F(HandSpot, AControllerGetsItsSetPointAndACountdownAtTheSlowTimer) {
    controller->values[20] = "20.0";
    // The hook runs at each call: each reading finds exactly one set-point already sent, so the
    // set-point precedes all readings.
    controller->hook = [&](const std::string& call) {
        if (call == "get 20") {
            EXPECT_EQ(controller->callsStartingWith("set 25").size(), 1u);
        }
    };
    CHandSpotMeasurement spot(document, panel);
    ASSERT_TRUE(spot.Start(1, controller, ""));
    // For point 1 the set-point goes out as 20.000 during Start.
    EXPECT_EQ(controller->callsStartingWith("set 25"), std::vector<std::string>{"set 25 20.000"});
    // During the countdown the sample label shows message 152 and the timer runs at 1000.
    EXPECT_EQ(panel.label, GetText(152));
    EXPECT_EQ(window.timerInterval, 1000);
    EXPECT_TRUE(window.timerEnabled);
    const auto delays = run(spot);
    ASSERT_GE(delays.size(), 2u);
    // Countdown steps ask for 800 each; captions 1 and 2 count down the two seconds of settling.
    EXPECT_EQ(delays[0], 800);
    EXPECT_EQ(delays[1], 800);
    EXPECT_EQ(panel.captions[1], "02 s");
    EXPECT_EQ(panel.captions[2], "01 s");
    // The timer was slowed to 1000 once and later set back to 50.
    EXPECT_EQ(window.timerIntervals, (std::vector<int>{1000, 50}));
    // Nominal 40 gives 40 readings, all 20.0.
    EXPECT_EQ(controller->callsStartingWith("get 20").size(), 40u);
    EXPECT_NEAR(document.GetElementList()[1].GetDUT(), 20.0, 1e-5);
}

TEST_F(HandSpot, AMeterTakesItsFlowFromASetPointController) {
    // Two more instruments go into the container: 600020 as a controller, 600030 not.
    auto upstream = std::make_unique<ScriptedDevice>("600020", 3, 5);
    upstream->controller = true;
    upstream->setDeviceIsOn(true);
    ScriptedDevice* setpointDevice = upstream.get();
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("600020", 3, 5, std::move(upstream)));
    auto other = std::make_unique<ScriptedDevice>("600030", 4, 5);
    other->setDeviceIsOn(true);
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("600030", 4, 5, std::move(other)));
    meter->values[20] = "8";

    CHandSpotMeasurement refused(document, panel);
    // Naming 600030, which is no controller, refuses the start with one box naming it and no call
    // to the meter.
    EXPECT_FALSE(refused.Start(0, meter, "600030"));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(915), {600030}));
    EXPECT_TRUE(meter->calls().empty());

    CHandSpotMeasurement spot(document, panel);
    ASSERT_TRUE(spot.Start(0, meter, "600020"));
    // The set-point for point 0 goes to the named controller as 5.000.
    EXPECT_EQ(setpointDevice->callsStartingWith("set 25"), std::vector<std::string>{"set 25 5.000"});
    const auto delays = run(spot);
    // The settling shows as ten delays of 800 here.
    EXPECT_EQ(std::count(delays.begin(), delays.end(), 800), 10);
}

TEST_F(HandSpot, TheNumberOfReadingsFollowsTheNominal) {
    meter->values[20] = "1";
    // For these points the count of readings is the nominal's whole part, except 20 for nominal
    // 10.
    const std::vector<std::pair<int, std::size_t>> cases{{0, 20}, {2, 100}, {3, 55}};
    for (const auto& [index, readings] : cases) {
        // Calls are cleared, so each case counts only its own readings.
        meter->clearCalls();
        CHandSpotMeasurement spot(document, panel);
        ASSERT_TRUE(spot.Start(index, meter, ""));
        run(spot);
        EXPECT_EQ(meter->callsStartingWith("get 20").size(), readings) << index;
        EXPECT_EQ(panel.label, "Messwerte DUT No: %d");
    }
}

TEST_F(HandSpot, ReadingsBeyondTheTwentyFirstAreHeldWithinFivePercentOfTheMean) {
    int reads = 0;
    // Readings 1 to 21 return 10.0 and the 22nd, for nominal 22, returns 0.
    meter->hook = [&](const std::string& call) {
        if (call == "get 20")
            meter->values[20] = ++reads <= 21 ? "10.0" : "0";
    };
    CHandSpotMeasurement spot(document, panel);
    ASSERT_TRUE(spot.Start(4, meter, ""));
    run(spot);
    // The 0 is held 5 % below the mean of 10, at 9.5: (21 × 10 + 9.5) / 22 = 219.5 / 22.
    EXPECT_NEAR(document.GetElementList()[4].GetDUT(), 219.5 / 22, 1e-5);
}

TEST_F(HandSpot, AFailedReadingKeepsThePointAndResumesPolling) {
    int reads = 0;
    meter->values[20] = "3";
    meter->hook = [&](const std::string& call) {
        // The fifth reading throws.
        if (call == "get 20" && ++reads == 5)
            throw CExceptions("no answer", "test", "test", 1, 0);
    };
    CHandSpotMeasurement spot(document, panel);
    ASSERT_TRUE(spot.Start(1, meter, ""));
    // The exception reaches the caller of Step.
    EXPECT_THROW(run(spot), CExceptions);
    const TListElement& point = document.GetElementList()[1];
    // The point keeps DUT 1.25, reference 1.5 and deviation 7, while polling went to 8 and back to
    // 3 and the panel was reset.
    EXPECT_EQ(point.GetDUT(), 1.25f);
    EXPECT_EQ(point.GetReference(), 1.5f);
    EXPECT_EQ(point.GetValue(4), 7.0f);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(panel.label, "Messwerte DUT No: %d");
    EXPECT_FALSE(spot.IsRunning());
}

TEST_F(HandSpot, AStopInTheCountdownRestoresTheTimerAndTouchesNothing) {
    CHandSpotMeasurement spot(document, panel);
    ASSERT_TRUE(spot.Start(1, controller, ""));
    // One countdown step, then a stop before any reading.
    spot.Step();
    spot.Stop();
    // A stopped spot answers -1, which ends a stepping loop.
    EXPECT_EQ(spot.Step(), -1);
    EXPECT_EQ(window.timerInterval, 50);
    EXPECT_TRUE(window.timerEnabled);
    // The polling state was never changed, since sampling never began.
    EXPECT_TRUE(window.commStates.empty());
    EXPECT_EQ(document.GetElementList()[1].GetDUT(), 1.25f);
    EXPECT_TRUE(controller->callsStartingWith("get 20").empty());
}

// A spot is never measured with an instrument that is off: the instrument under test or the set-point
// device off at the start refuses it in one box naming that instrument, before any request; one
// switched off while the flow settles (polling met its line gone and said so) ends the spot quietly,
// nothing more asked of it. The point keeps its values, the timer and polling are as before.
TEST_F(HandSpot, AnInstrumentThatIsOffIsNeverAskedAndThePointKeepsItsValues) {
    // A controller added as set-point device, as in the earlier test.
    auto upstream = std::make_unique<ScriptedDevice>("600020", 3, 5);
    upstream->controller = true;
    upstream->setDeviceIsOn(true);
    ScriptedDevice* setpointDevice = upstream.get();
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("600020", 3, 5, std::move(upstream)));
    struct Case {
        const char* name;
        std::shared_ptr<ScriptedDevice> underTest;
        ScriptedDevice* off;
        std::string serial;
        bool whileTheFlowSettles;
        std::string setpointSerial;
    };
    // In the first two cases the device is off before Start; in the third it is switched off once
    // the countdown has begun.
    const Case cases[] = {
        {"the instrument under test", meter, meter.get(), "600011", false, ""},
        {"the set-point device", meter, setpointDevice, "600020", false, "600020"},
        {"the controller under test, while the flow settles", controller, controller.get(), "600010", true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and comm states are cleared for each case, while the document and the instruments
        // carry over.
        screen.clear();
        window.commStates.clear();
        CHandSpotMeasurement spot(document, panel);
        if (!c.whileTheFlowSettles)
            c.off->setDeviceIsOn(false);
        // Calls made to the device before Start are counted, so only new ones would show.
        const std::size_t callsBefore = c.off->calls().size();
        const bool started = spot.Start(1, c.underTest, c.setpointSerial);
        EXPECT_EQ(started, c.whileTheFlowSettles);
        if (c.whileTheFlowSettles) {
            ASSERT_EQ(spot.State(), CHandSpotMeasurement::EState::Countdown);
            c.off->setDeviceIsOn(false);
            EXPECT_EQ(run(spot), std::vector<int>(2, 800)) << "the countdown, then the end";
            EXPECT_TRUE(c.off->callsStartingWith("get").empty());
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
        } else {
            EXPECT_EQ(c.off->calls().size(), callsBefore) << ::testing::PrintToString(c.off->calls());
            EXPECT_TRUE(c.underTest->calls().empty()) << ::testing::PrintToString(c.underTest->calls());
            ASSERT_EQ(screen.boxes().size(), 1u);
            EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2239), {c.serial}));
        }
        const TListElement& point = document.GetElementList()[1];
        EXPECT_EQ(point.GetDUT(), 1.25f);
        EXPECT_EQ(point.GetReference(), 1.5f);
        EXPECT_EQ(point.GetValue(4), 7.0f);
        EXPECT_FALSE(spot.IsRunning());
        EXPECT_FALSE(panel.visible);
        EXPECT_EQ(window.timerInterval, 50);
        EXPECT_TRUE(window.timerEnabled);
        EXPECT_TRUE(window.commStates.empty()) << "polling was never stopped";
        // The cases share the instruments, so the one switched off is switched back on for the
        // next.
        c.off->setDeviceIsOn(true);
    }
}

TEST_F(HandSpot, NoInstrumentIsRefused) {
    CHandSpotMeasurement spot(document, panel);
    // A null instrument is refused with message 852.
    EXPECT_FALSE(spot.Start(0, nullptr, ""));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(852));
    // Point 9 lies past the five points, and Start throws std::out_of_range.
    EXPECT_THROW(spot.Start(9, meter, ""), std::out_of_range);
    EXPECT_FALSE(panel.visible);
}

} // namespace

} // namespace correction_CHandSpotMeasurement_test

// The measuring-range page against a scripted instrument: what showing the page asks and writes, the
// order of the apply, the unit conversions and the input checks with their balloons.

#include "params/CParamAdjustRangeLogic.h"

#include "PageTestDevice.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace params_CParamAdjustRangeLogic_test {

namespace {

// Counts how often the page asks for its view to be shown.
class NullView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

// A generation-6 meter or controller whose gas tables answer by the accessed table.
class RangeDevice : public PageTestDevice {
public:
    // A scripted generation-6 instrument with serial 600010, version 6.0.10 and the given function
    // bits. Its values give table 2 as both selected and accessed, five tables, unit ln/min and
    // range 10.
    explicit RangeDevice(int functions) : PageTestDevice("600010", 6, functions, "6.0.10") {
        values[FlowEinheit] = "ln/min";
        values[LutSelect] = "2";
        values[LutAccess] = "2";
        values[LutCount] = "5";
        values[kn_sccm] = "1";
        values[kn_Unit] = "1";
        values[kn_Scale] = "1";
        values[Offset_k0] = "100000";
        values[FlowRange] = "10";
        values[MessdynamikLimitierung] = "0";
        values[RefTemp] = "0";
        values[RefPressure] = "1013.25";
        values[::Density] = "1.25";
        // Each "setf 52 n" makes n the accessed table. Table 3 gets ident "0" and every other
        // table "7", with gas name "Gas" + n. So table 3 is left out of the list, and tables 2 and
        // 4 appear as "1: Gas2" and "3: Gas4".
        hook = [this](const std::string& call) {
            if (call.rfind("setf 52 ", 0) == 0) {
                const std::string table = call.substr(8);
                values[LutAccess] = table;
                values[LookupIdent] = table == "3" ? "0" : "7";
                values[GasMediumShort] = "Gas" + table;
            }
            if (call == "getFloat 60" && failRead)
                throw std::runtime_error("no reply");
        };
    }
    // When set, reading float 60 throws, as a missing reply would.
    bool failRead = false;
};

class AdjustRange : public ::testing::Test {
protected:
    // The page's waits are recorded, not slept. The container owns the device, and the raw pointer
    // stays valid until TearDown deletes the container.
    void SetUp() override {
        program.enter(window.settings);
        params::SetPageWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
        auto owned = std::make_unique<RangeDevice>(0x01);
        device = owned.get();
        CDeviceContainer::getInstance()->appendDevice("600010", 1, 6, std::move(owned));
        CDeviceContainer::getInstance()->setSelectedDevice("600010");
    }
    void TearDown() override {
        params::SetPageWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        program.leave();
    }
    // Keeps only write-like calls, meaning any call starting with "set" (so both set and setf) and
    // unlock, in the order they were made.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const std::string& call : device->calls())
            if (call.rfind("set", 0) == 0 || call == "unlock")
                out.push_back(call);
        return out;
    }
    // Starts at balloonMark, so balloons from before the last clearScreen are skipped whether or
    // not clear drops them.
    std::vector<std::string> balloonTexts() const {
        std::vector<std::string> out;
        const auto all = screen.balloons();
        for (std::size_t i = balloonMark; i < all.size(); ++i)
            out.push_back(all[i].text);
        return out;
    }
    // Forgets the boxes and balloons so far.
    void clearScreen() {
        screen.clear();
        balloonMark = screen.balloons().size();
    }
    // The page shown for the device, calls and screen records cleared.
    void shown() {
        page.ShowPage();
        device->clearCalls();
        clearScreen();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    NullView view;
    // Declared after view, so the view exists before the page is built with it.
    CParamAdjustRangeLogic page{view};
    RangeDevice* device = nullptr;
    std::vector<unsigned> waits;
    std::size_t balloonMark = 0;
};

TEST_F(AdjustRange, ShowingProbesTheUserTablesListsThoseWithAnIdentAndReturnsToTheTable) {
    // Table 4 selected: the probes walk tables 2, 3 and 4, then return the access to 4.
    device->values[LutSelect] = "4";
    page.ShowPage();

    std::vector<std::string> probes;
    for (const std::string& call : device->calls())
        if (call.rfind("setf 52", 0) == 0 || call == "getInt 53")
            probes.push_back(call);
    EXPECT_EQ(probes, (std::vector<std::string>{"setf 52 2", "getInt 53", "setf 52 3", "getInt 53",
                                                "setf 52 4", "getInt 53", "setf 52 4"}));
    // Table 3 has no ident, so it is left out. The selected table 4 is the second entry, index 1.
    EXPECT_EQ(page.GasEntries, (std::vector<std::string>{"1: Gas2", "3: Gas4"}));
    EXPECT_EQ(page.GasIndex, 1);
    // Only the table accesses are writes; the ident reads are not.
    EXPECT_EQ(writes(), (std::vector<std::string>{"setf 52 2", "setf 52 3", "setf 52 4", "setf 52 4"}))
        << "filling the lists writes nothing else";
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_EQ(view.shows, 1);
    EXPECT_FALSE(page.Dirty());
}

TEST_F(AdjustRange, ShowingFallsBackToTheAccessedTableAndNamesTheTableItEditsWhenNoneIsSelected) {
    struct Case {
        std::string select, access, count;
        int accessedLast;
        std::string balloon;
        int index;
        int probes;
    };
    // With no selected table, the accessed one is used if set, otherwise the first listed; the
    // balloon names the table edited. A selected table 1 is never probed, so it gives index -1 and
    // balloon 711. The count 20 gives 9 probes where 5 gives 3.
    const std::vector<Case> cases{
        {"0", "0", "5", 2,
         GetText(710) + " " + GetText(712) + " " + FormatIntegers(GetText(1702), {std::string("1: Gas2")}), 0, 3},
        {"1", "0", "5", 1, GetText(711), -1, 3},
        {"0", "4", "20", 4, GetText(710) + " " + FormatIntegers(GetText(1702), {std::string("3: Gas4")}), 1, 9},
    };
    for (const Case& c : cases) {
        device->values[LutSelect] = c.select;
        device->values[LutAccess] = c.access;
        device->values[LutCount] = c.count;
        device->clearCalls();
        clearScreen();
        page.ShowPage();
        const auto calls = device->callsStartingWith("setf 52");
        ASSERT_FALSE(calls.empty());
        // The last access is the table the page stays on.
        EXPECT_EQ(calls.back(), "setf 52 " + std::to_string(c.accessedLast)) << c.select;
        EXPECT_EQ(static_cast<int>(calls.size()) - 1, c.probes) << c.count;
        EXPECT_EQ(page.GasIndex, c.index) << c.select;
        const auto balloons = balloonTexts();
        if (c.balloon.empty())
            EXPECT_TRUE(balloons.empty());
        else
            EXPECT_EQ(balloons, std::vector<std::string>{c.balloon});
    }
}

TEST_F(AdjustRange, AFailingReadStillGivesPollingAndTheCursorBack) {
    device->failRead = true;
    device->values[RefPressure] = "0"; // makes the page reset the pressure and read it back
    device->values[FlowEinheit] = "ls/min";
    // Even when the read throws, polling is back in state 3 and the hourglass is gone.
    EXPECT_ANY_THROW(page.ShowPage());
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_FALSE(screen.hourglassShown());
}

TEST_F(AdjustRange, ApplyWritesTheSetpointZeroFirstThenUnitScalingRangeAndDynamic) {
    device->values[MessdynamikLimitierung] = "50";
    shown();
    page.Bereich.text = "20";
    page.Apply();
    // The table the page shows first: the device grid may have pointed the access elsewhere.
    EXPECT_EQ(writes(), (std::vector<std::string>{"setf 52 2", "unlock", "setf 25 0", "set 21 ln/min", "setf 63 1",
                                                  "setf 64 1", "setf 65 1", "setf 29 20", "setf 72 50",
                                                  "setf 52 2"}))
        << "the access goes back on the selected table at the end";
    EXPECT_EQ(window.commStates.back(), 3);
    // The apply waited its own kApplyWaitMs at least once.
    EXPECT_NE(std::find(waits.begin(), waits.end(), CParamAdjustRangeLogic::kApplyWaitMs), waits.end());
}

TEST_F(AdjustRange, ARangeNotAboveZeroIsRefusedAndNothingIsWritten) {
    shown();
    // Both zero and a negative range give the same balloon, turn the edit red and write nothing.
    for (const std::string range : {"0", "-1"}) {
        page.Bereich.text = range;
        clearScreen();
        page.Apply();
        EXPECT_TRUE(writes().empty()) << range;
        EXPECT_EQ(balloonTexts(),
                  std::vector<std::string>{GetText(CParamAdjustRangeLogic::kTextRangeNotPositive)});
        EXPECT_TRUE(page.Bereich.red);
    }
}

TEST_F(AdjustRange, AStandardUnitAsksForTheConditionsAndACancelWritesNothingButStillChecks) {
    device->values[FlowEinheit] = "ls/min";
    device->values[RefTemp] = "20";
    device->values[Offset_k0] = "1e9";
    shown();
    int asked = 0;
    // The question gets the stored temperature as "20" and the pressure formatted with up to two
    // decimals. Returning nothing cancels.
    page.AskReferenceConditions = [&](const std::shared_ptr<CDeviceNew>&, const std::string& t,
                                      const std::string& p)
        -> std::optional<CParamAdjustRangeLogic::ReferenceConditions> {
        ++asked;
        EXPECT_EQ(t, "20");
        EXPECT_EQ(p, FormatDecimal("0.##", 1013.25));
        return std::nullopt;
    };
    page.Dynamic.text = "1500"; // above a controller's 1000: a warning, the value accepted
    page.Apply();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(writes().empty());
    // A cancel writes nothing, yet the dynamic of 1500 was still checked and warned about against
    // the limit of 1000.
    EXPECT_EQ(balloonTexts(), std::vector<std::string>{FormatFloats(GetText(782), {1000.0})});

    page.AskReferenceConditions = [&](const std::shared_ptr<CDeviceNew>&, const std::string&,
                                      const std::string&) {
        return std::optional(CParamAdjustRangeLogic::ReferenceConditions{20, 1013.25});
    };
    device->clearCalls();
    page.Apply();
    const auto w = writes();
    ASSERT_GE(w.size(), 5u);
    // Confirmed conditions go to the instrument before the unlock: the access, then the
    // temperature 61, then the pressure 60, then the set-point 0.
    EXPECT_EQ(w[0], "setf 52 2");
    EXPECT_EQ(w[1], "setf 61 20");
    EXPECT_EQ(w[2], "setf 60 1013.25");
    EXPECT_EQ(w[3], "unlock");
    EXPECT_EQ(w[4], "setf 25 0");
}

TEST_F(AdjustRange, TheConditionsAreWrittenOnlyWithAnApplyThatGoesOnAndAnUnconfirmedOneStopsIt) {
    device->values[FlowEinheit] = "ls/min";
    device->values[RefTemp] = "20";
    // With Offset_k0 at 1, the range of 5 exceeds the calibration maximum and triggers the
    // question.
    device->values[Offset_k0] = "1";
    shown();
    page.AskReferenceConditions = [&](const std::shared_ptr<CDeviceNew>&, const std::string&,
                                      const std::string&) {
        return std::optional(CParamAdjustRangeLogic::ReferenceConditions{25, 1000});
    };
    // The range is above the calibration maximum: No to the question stops the apply.
    page.Bereich.text = "5";
    screen.answer(MsgResult::No);
    page.Apply();
    EXPECT_TRUE(writes().empty());

    // A temperature the instrument does not confirm: nothing after it.
    page.Bereich.text = "5";
    screen.answer(MsgResult::Yes);
    device->writeResult = false;
    EXPECT_THROW(page.Apply(), CExceptions);
    // The failed temperature write is the last write; the pressure and everything after it are
    // skipped.
    EXPECT_EQ(writes(), (std::vector<std::string>{"setf 52 2", "setf 61 25"}));
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(AdjustRange, TheConditionsCaptionFollowsPressureAndTemperature) {
    struct Case {
        double pressure, temperature;
        int caption;
    };
    // Each row pairs a pressure and temperature with the caption text the page must choose.
    for (const Case& c : {Case{1013.2, 20.05, 1049}, Case{1013.2, 0.005, 1050}, Case{1000, 20, 1051}}) {
        page.HeldRefPressure = c.pressure;
        page.HeldRefTemperature = c.temperature;
        page.UpdateReferenceConditions("ls/min");
        EXPECT_EQ(page.ConditionsCaption, c.caption) << c.pressure << " " << c.temperature;
        EXPECT_TRUE(page.Temp.enabled);
        EXPECT_TRUE(page.Druck.enabled);
    }
}

TEST_F(AdjustRange, AStoredPressureOf1500IsResetYetTyping1500Passes) {
    shown();
    device->values[RefPressure] = "1013.25";
    page.HeldRefPressure = 1500;
    page.UpdateReferenceConditions("ls/min");
    // A stored pressure of 1500 is reset on the instrument to 1013.25, which the page then holds.
    EXPECT_EQ(writes(), std::vector<std::string>{"setf 60 1013.25"});
    EXPECT_DOUBLE_EQ(page.HeldRefPressure, 1013.25);

    page.Druck.text = "1500";
    // Typed input accepts 1500 itself but refuses 1500.5 and turns the edit red.
    EXPECT_TRUE(page.CheckPressure());
    page.Druck.text = "1500.5";
    EXPECT_FALSE(page.CheckPressure());
    EXPECT_TRUE(page.Druck.red);
}

TEST_F(AdjustRange, AMassUnitWithoutAUsableDensityHidesApply) {
    page.HeldDensity = 0.0;
    page.UpdateReferenceConditions("kg/h");
    // One box with text 1055. Apply is hidden, the density row is shown and the pressure row is
    // hidden until a usable density is held.
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1055));
    EXPECT_FALSE(page.ApplyVisible);
    EXPECT_TRUE(page.DensityRowVisible);
    EXPECT_FALSE(page.PressureRowVisible);

    page.HeldDensity = 1.25;
    page.UpdateReferenceConditions("kg/h");
    EXPECT_TRUE(page.ApplyVisible);
    EXPECT_EQ(page.ConditionsCaption, 1053);
}

TEST_F(AdjustRange, ADensityIsUsableOnlyAsAFiniteNumberAboveZero) {
    for (const std::string text : {"0", "-5", "abc", "NaN", "-NaN", "inf", ""})
        EXPECT_FALSE(CParamAdjustRangeLogic::IsValidDensity(text)) << text;
    // A comma decimal separator is accepted, as in "0,5".
    for (const std::string text : {"1.25", "0.08989", "0,5"})
        EXPECT_TRUE(CParamAdjustRangeLogic::IsValidDensity(text)) << text;
    EXPECT_TRUE(screen.boxes().empty()) << "judging a density shows no conversion box";
}

TEST_F(AdjustRange, ANormalUnitFillsBothEditsFromTheUnitTableAndDisablesThem) {
    page.UpdateReferenceConditions("ln/min");
    EXPECT_EQ(page.ConditionsCaption, 1052);
    EXPECT_FALSE(page.Temp.enabled);
    EXPECT_FALSE(page.Druck.enabled);
    // A normal unit takes 1013.25 and 0 from the unit table; the pressure is shown with the local
    // separator.
    EXPECT_EQ(page.Druck.text, NormalizeDecimalSeparator("1013.25"));
    EXPECT_EQ(page.Temp.text, "0");
}

TEST_F(AdjustRange, TheUnitFactorSnapsOnlyCloseToAPowerOfTen) {
    // 1000.5 snaps to 1000, but 999.5, just as far below, stays. Zero and negative factors pass
    // through unchanged.
    EXPECT_DOUBLE_EQ(CParamAdjustRangeLogic::SnapUnitFactor(1000.5), 1000.0);
    EXPECT_DOUBLE_EQ(CParamAdjustRangeLogic::SnapUnitFactor(999.5), 999.5);
    EXPECT_DOUBLE_EQ(CParamAdjustRangeLogic::SnapUnitFactor(0.0), 0.0);
    EXPECT_DOUBLE_EQ(CParamAdjustRangeLogic::SnapUnitFactor(-5.0), -5.0);
}

TEST_F(AdjustRange, RangeDecimalsFollowTheRangesMagnitude) {
    // Smaller ranges get more decimals: 0.05 gets 4, 100 gets 1 and 2000 gets 0. Zero and negative
    // ranges fall back to 3.
    EXPECT_EQ(CParamAdjustRangeLogic::RangeDecimals(0.05), 4);
    EXPECT_EQ(CParamAdjustRangeLogic::RangeDecimals(100), 1);
    EXPECT_EQ(CParamAdjustRangeLogic::RangeDecimals(2000), 0);
    EXPECT_EQ(CParamAdjustRangeLogic::RangeDecimals(0), 3);
    EXPECT_EQ(CParamAdjustRangeLogic::RangeDecimals(-1), 3);
}

TEST_F(AdjustRange, ARangeReadAsZeroIsShownWithoutALogarithm) {
    device->values[FlowRange] = "0";
    page.ShowPage();
    // A zero range is shown as "0" rather than going through a logarithm of zero.
    EXPECT_EQ(page.Bereich.text, "0");
}

TEST_F(AdjustRange, DynamicWarningsAreShownYetAccepted) {
    struct Case {
        int functions;
        std::string dynamic;
        std::string balloon;
    };
    // A meter (bits 0x00) warns above 300 and a controller (0x01) above 1000. A dynamic of 0 gets
    // warning 944 with 1. Every row is accepted and only the warned ones turn red.
    const std::vector<Case> cases{
        {0x00, "0", FormatIntegers(GetText(944), {1})},
        {0x00, "400", FormatFloats(GetText(782), {300.0})},
        {0x01, "400", ""},
        {0x01, "1001", FormatFloats(GetText(782), {1000.0})},
    };
    for (const Case& c : cases) {
        // Each row gets its own device, which the page holds without the container.
        auto meter = std::make_shared<RangeDevice>(c.functions);
        page.SetDevice(meter);
        page.Dynamic.text = c.dynamic;
        clearScreen();
        EXPECT_TRUE(page.CheckDynamic()) << c.dynamic;
        const auto balloons = balloonTexts();
        if (c.balloon.empty()) {
            EXPECT_TRUE(balloons.empty()) << c.dynamic;
            EXPECT_FALSE(page.Dynamic.red);
        } else {
            EXPECT_EQ(balloons, std::vector<std::string>{c.balloon}) << c.dynamic;
            EXPECT_TRUE(page.Dynamic.red);
        }
    }
    page.Dynamic.text = "-1";
    // A negative dynamic is refused.
    EXPECT_FALSE(page.CheckDynamic());
}

// A balloon's heading and icon say the same: a refused entry is an error ("Fehler" and the error
// icon), a value taken but unusual a warning ("Achtung" and the warning icon), a notice about the
// page's state information. A range that is no number asks for a number (it may have decimals), a
// dynamic that is none for a whole number.
TEST_F(AdjustRange, EachBalloonsHeadingAndIconSayTheSame) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string anchor;
        BalloonIcon icon;
        int heading; // 0: not looked at
        int text;    // 0: not looked at
    };
    const std::vector<Case> cases{
        {"no gas table", [this] {
             device->values[LutSelect] = "0";
             device->values[LutAccess] = "0";
             page.ShowPage();
         }, "ComboGasart", BalloonIcon::Information, 0, 0},
        {"dynamic 0", [this] {
             page.Dynamic.text = "0";
             page.CheckDynamic();
         }, "LEditDynamic", BalloonIcon::Warning, 104, 0},
        {"dynamic no number", [this] {
             page.Dynamic.text = "abc";
             page.CheckDynamic();
         }, "LEditDynamic", BalloonIcon::Error, 103, 96},
        {"range no number", [this] {
             page.Bereich.text = "abc";
             page.CheckRange();
         }, "LEditBereich", BalloonIcon::Error, 103, 1742},
        {"range above the calibration", [this] {
             page.CalibrationMaximum = 50;
             page.Bereich.text = "80";
             screen.answer(MsgResult::Yes);
             page.CheckRange();
         }, "LEditBereich", BalloonIcon::Warning, 104, 0},
        {"unit factor out of bounds", [this] {
             page.HeldKnUnit = 1e7;
             page.ConvertToUnit(page.UnitText());
         }, "LEditkn_unit", BalloonIcon::Warning, 0, 0},
        {"scale entered", [this] { page.LEditkn_scaleEnter(); }, "LEditkn_scale", BalloonIcon::Information, 0, 0},
    };
    for (const Case& c : cases) {
        const std::size_t before = screen.balloons().size();
        c.act();
        const auto balloons = screen.balloons();
        // Each action must add exactly one balloon, on the named edit and with the expected icon.
        ASSERT_EQ(balloons.size(), before + 1) << c.what;
        EXPECT_EQ(balloons.back().anchor, c.anchor) << c.what;
        EXPECT_EQ(balloons.back().icon, c.icon) << c.what;
        if (c.heading) {
            EXPECT_EQ(balloons.back().heading, GetText(c.heading)) << c.what;
        }
        if (c.text) {
            EXPECT_EQ(balloons.back().text, GetText(c.text)) << c.what;
        }
    }
}

TEST_F(AdjustRange, ARangeAboveTheCalibrationMaximumAsksAndNoPutsTheMaximumIn) {
    shown();
    page.CalibrationMaximum = 50;
    page.Bereich.text = "80";
    screen.answer(MsgResult::No);
    // Answering No refuses the range and replaces the text with the calibration maximum in the
    // page's unit, rounded down to fit, "0.0500" here. The question box carries caption 91.
    EXPECT_FALSE(page.CheckRange());
    // With the page's precision, rounded down so that it fits.
    EXPECT_EQ(page.Bereich.text, CParamAdjustRangeLogic::RangeTextNotAbove(page.Converter()->FromBaseUnit(50)));
    EXPECT_EQ(page.Bereich.text, "0.0500");
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));

    page.Bereich.text = "80";
    // Answering Yes accepts the range and keeps the text as typed.
    screen.answer(MsgResult::Yes);
    EXPECT_TRUE(page.CheckRange());
    EXPECT_EQ(page.Bereich.text, "80");
}

TEST_F(AdjustRange, ChoosingAnotherGasWritesTheTableAndResetsChoosingTheSameWritesNothing) {
    device->values[LutCount] = "5";
    shown();
    // Choosing the already accessed table writes nothing and leaves the page clean.
    page.OnLutChange(0); // "1: Gas2", the accessed table
    EXPECT_TRUE(writes().empty());
    EXPECT_FALSE(page.Dirty());
    page.OnLutChange(1); // "3: Gas4"
    // LutSelect, then the reset; LutAccess follows LutSelect as the driver's walk ends (its put-back,
    // which this scripted instrument leaves out; over the simulator the table walks' tests see it).
    EXPECT_EQ(writes(), (std::vector<std::string>{"setf 87 4", "setf 94 1"}));
    EXPECT_TRUE(page.Dirty());
}

TEST(FormatFloats, FillsFloatingPlaceholdersAndLeavesOtherTextsAsTheyStand) {
    EXPECT_EQ(FormatFloats("above %.1f mln", {300.0}), "above 300.0 mln");
    // A %d placeholder is left for FormatIntegers. Two placeholders with one value leave the text
    // unchanged.
    EXPECT_EQ(FormatFloats("above %d", {300.0}), "above %d");
    EXPECT_EQ(FormatFloats("%f and %f", {1.0}), "%f and %f");
    EXPECT_EQ(FormatFloats("no placeholder", {1.0}), "no placeholder");
    EXPECT_EQ(FormatIntegers("at least %d", {1}), "at least 1");
}

} // namespace

} // namespace params_CParamAdjustRangeLogic_test

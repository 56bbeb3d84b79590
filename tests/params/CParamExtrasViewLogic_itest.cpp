// The extras page against simulated instruments: what shows by firmware (compared by number), the
// controller's rule as the boxes load, the function word's other bits kept, the name check, the reset
// question, the order of Apply's writes, the gas name that keeps one trailing blank, the graph menu,
// and a write the instrument does not confirm.

#include "params/CParamExtrasViewLogic.h"

#include "PageSimFixture.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "sim/Fault.h"

#include <algorithm>
#include <string>
#include <vector>

namespace params_CParamExtrasViewLogic_itest {

namespace {

// Counts ShowPageView calls; the tests here do not read the count.
class QuietView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

class ExtrasPageOnTheLine : public PageSim {
protected:
    // Serves a simulated instrument of the given firmware, with or without the controller.
    void start(const std::string& version, bool controller = true) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = 600003;
        config.controller = controller;
        serve(config);
    }
    void store(int id, const std::string& value) {
        // The device is unlocked before each stored value and the logs are cleared after it, so a
        // test sees only the page's own requests.
        device->unlock();
        ASSERT_TRUE(device->setValue(id, value, true)) << id;
        clearLogs();
    }
    // Collects every write position of the ids, sorts by position and returns the ids in the order
    // they went out: writes of 41 at 5 and 35 at 2 give {35, 41}.
    std::vector<int> written(const std::vector<int>& ids) const {
        std::vector<std::pair<std::size_t, int>> found;
        for (int id : ids)
            for (std::size_t at : writes(id))
                found.emplace_back(at, id);
        std::sort(found.begin(), found.end());
        std::vector<int> order;
        for (const auto& f : found)
            order.push_back(f.second);
        return order;
    }
    // The function word, register 45, as the instrument holds it.
    int heldFunctions() { return TextToInt(device->getValueFromDevice(45)); }

    QuietView view;
    CParamExtrasViewLogic page{view};
};

TEST_F(ExtrasPageOnTheLine, WhatShowsFollowsTheFirmwareComparedByNumber) {
    struct Case {
        int word;
        bool newer;
    };
    start("4.4.12");
    // The word in 18 decides by its numeric value: 0x0435 falls on the older side, 0x043F and
    // 0x04A1 on the newer, which also read the second totaliser from 125 instead of 26.
    for (const Case c : {Case{0x0435, false}, Case{0x043F, true}, Case{0x04A1, true}}) {
        SCOPED_TRACE(c.word);
        store(18, std::to_string(c.word));
        store(26, "12");
        store(125, "34");
        page.ShowPage();
        EXPECT_EQ(page.ProfibusVisible, c.newer);
        EXPECT_EQ(page.PControlVisible, c.newer);
        EXPECT_EQ(page.NamesEnabled, c.newer);
        EXPECT_EQ(page.txt2ndTot, c.newer ? "34" : "12");
        EXPECT_FALSE(page.DisplayVisible) << "generation 4";
        EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    }
}

TEST_F(ExtrasPageOnTheLine, AControllerLoadedWithDetectionLosesItWithABalloonAndKeepsOtherBits) {
    start("5.4.15");
    // With 1, 4 and 128 stored, the controller keeps 1, loses 4 with one balloon on chkFNegDet,
    // and 128, a bit the page does not show, survives Apply as 1|128.
    store(45, std::to_string(1 | 4 | 128));
    page.ShowPage();
    EXPECT_TRUE(page.chkFRegler);
    EXPECT_FALSE(page.chkFNegDet);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "chkFNegDet");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(91));
    EXPECT_EQ(screen.balloons()[0].text, GetText(933));
    EXPECT_FALSE(page.Dirty()) << "clean once shown";
    // The graph menu is told once, true for a controller.
    EXPECT_EQ(window.graphMenu, std::vector<bool>{true});
    page.BtnApplyClick();
    EXPECT_EQ(heldFunctions(), 1 | 128);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

TEST_F(ExtrasPageOnTheLine, CheckingTheControllerTakesBothNegativeFlowBoxesBack) {
    start("5.4.15", false);
    store(45, std::to_string(4 | 8));
    page.ShowPage();
    // Without a controller both negative-flow boxes load checked, with one balloon naming both.
    EXPECT_TRUE(page.chkFNegDet && page.chkFNegFlow);
    ASSERT_FALSE(screen.balloons().empty());
    EXPECT_EQ(screen.balloons().back().text, GetText(943) + "[" + GetText(766) + "," + GetText(767) + "]");
    EXPECT_EQ(window.graphMenu, std::vector<bool>{false});
    const std::size_t before = screen.balloons().size();
    page.SetFRegler(true);
    EXPECT_FALSE(page.chkFNegDet);
    EXPECT_FALSE(page.chkFNegFlow);
    std::vector<std::string> texts;
    for (const auto& balloon : screen.balloons())
        texts.push_back(balloon.text);
    // Earlier balloons are dropped, so only those raised by SetFRegler remain, 717 then 933.
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(texts, (std::vector<std::string>{GetText(717), GetText(933)}));
}

TEST_F(ExtrasPageOnTheLine, ATagLongerThanTheInstrumentGivesBackIsRefusedBeforeAnythingIsSent) {
    start("5.4.15");
    page.ShowPage();
    clearLogs();
    page.txtMessstellenbezeichnung = std::string(50, 'x');
    page.BtnApplyClick();
    // Fifty characters are refused before any request, with a balloon giving 49 as the limit.
    EXPECT_TRUE(bus.requestLog().empty());
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "txtMessstellenbezeichnung");
    EXPECT_EQ(screen.balloons()[0].text, FormatIntegers(GetText(2137), {49LL}));
    page.txtMessstellenbezeichnung = std::string(49, 'x');
    page.BtnApplyClick();
    EXPECT_EQ(writes(41).size(), 1u) << "forty-nine pass";
}

// The gas name is measured as written: trailing blanks become the one blank the page appends.
TEST_F(ExtrasPageOnTheLine, AGasNameIsMeasuredWithTheOneBlankThePageAppends) {
    start("5.4.15");
    page.ShowPage();
    // Forty-eight characters and three blanks are stored as 48 and one blank, 49 in all, so no
    // length balloon; the read-back text passes the check again on the second Apply.
    page.txtLongGas = std::string(48, 'x') + "   ";
    page.BtnApplyClick();
    EXPECT_TRUE(screen.balloons().empty());
    EXPECT_EQ(device->getValueFromDevice(35), std::string(48, 'x') + " ");
    EXPECT_EQ(page.txtLongGas, std::string(48, 'x') + " ") << "shown as read back, and taken again";
    clearLogs();
    page.BtnApplyClick();
    EXPECT_TRUE(screen.balloons().empty());
}

TEST_F(ExtrasPageOnTheLine, TheResetQuestionDecidesWhetherTheTotaliserIsWritten) {
    start("5.4.15");
    store(125, "34");
    page.ShowPage();
    page.SetTotalisatorRueckstellbar(true);
    // Answering No unchecks the box and skips register 125 while the rest of Apply still writes;
    // answering Yes writes 125 as "0".
    screen.answer(MsgResult::No);
    page.BtnApplyClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(194));
    EXPECT_EQ(screen.boxes()[0].text, GetText(924) + "\n" + GetText(796) + "\n\n" + GetText(193));
    EXPECT_FALSE(page.CheckBoxTotalisatorRueckstellbar);
    EXPECT_TRUE(writes(125).empty());
    EXPECT_FALSE(writes(45).empty()) << "the rest is still written";

    page.SetTotalisatorRueckstellbar(true);
    clearLogs();
    screen.answer(MsgResult::Yes);
    page.BtnApplyClick();
    ASSERT_EQ(writes(125).size(), 1u);
    EXPECT_EQ(device->getValueFromDevice(125), "0");
}

TEST_F(ExtrasPageOnTheLine, ApplyWritesNamesUnlockAndFunctionsInOrderAndTheGasNameKeepsOneBlank) {
    start("5.4.15");
    store(35, "Argon");
    page.ShowPage();
    page.txtLongGas = "Nitrogen";
    page.txtMessstellenbezeichnung = "FIC-101";
    page.BtnApplyClick();
    // The gas name 35, the tag 41, the unlock 86 and the function word 45 go out in this order,
    // with one grid refresh.
    EXPECT_EQ(written({35, 41, 86, 45}), (std::vector<int>{35, 41, 86, 45}));
    EXPECT_EQ(window.gridRefreshes, 1);
    page.BtnApplyClick();
    // The second Apply shows what the first stored: "Nitrogen" gains the one trailing blank the
    // page appends.
    EXPECT_EQ(device->getValueFromDevice(35), "Nitrogen ");
    EXPECT_EQ(page.txtLongGas, "Nitrogen ");
}

TEST_F(ExtrasPageOnTheLine, SwitchingThePressureFunctionOffOnAControllerIsAnnounced) {
    start("5.4.15", true);
    store(45, std::to_string(1 | 32));
    page.ShowPage();
    // Clearing 32 on a controller is announced in one box, and the word goes out as 1.
    page.SetFPControl(false);
    page.BtnApplyClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(990) + "\n" + GetText(991));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(heldFunctions(), 1);
}

TEST_F(ExtrasPageOnTheLine, AWrongEchoOnTheGasNameStopsApplyWithPollingBack) {
    start("5.4.15");
    page.ShowPage();
    page.txtLongGas = "Helium";
    clearLogs();
    // Read 45 for the word, then the write of 35.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(1));
    EXPECT_THROW(page.BtnApplyClick(), CExceptions);
    bus.clearFaults(1);
    EXPECT_EQ(written({35, 41, 86, 45}), std::vector<int>{35});
    // Polling is back at 3 and the cursor restored although Apply threw.
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

} // namespace

} // namespace params_CParamExtrasViewLogic_itest

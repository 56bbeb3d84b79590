// The Profibus page against a simulated generation-6 instrument: slot and index in hex both ways,
// the address check before any request, the soft reset only after an address change and last, the
// firmware gate compared by number, the notice without the Profibus function, the slot and index
// boxes' check, and a write the instrument does not confirm.

#include "params/CParamProfibusViewLogic.h"

#include "PageSimFixture.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "sim/Fault.h"

#include <algorithm>
#include <string>
#include <vector>

namespace params_CParamProfibusViewLogic_itest {

namespace {

// Records AddressColour on every model change, which gives the red-then-white sequence the tests
// compare.
class ColourView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    void ModelChanged() override {
        if (page)
            colours.push_back(page->AddressColour);
    }
    // Stays null until start, so model changes during construction are not recorded.
    CParamProfibusViewLogic* page = nullptr;
    std::vector<int> colours;
    int shows = 0;
};

// start ORs these into value 45: the controller bit always, the Profibus bit unless profibus is
// false.
constexpr int kProfibusBit = 0x10;
constexpr int kControllerBit = 0x01;
// Version words as FormatVersionWord reads them.
constexpr int k4_3_10 = 0x043A;
constexpr int k4_3_11 = 0x043B;
// 4.10.00 shows why the gate must be numeric. As text, "4.10" sorts before "4.3", but as a number
// 0x04A0 is above 0x043B.
constexpr int k4_10_00 = 0x04A0;

class ProfibusPageOnTheLine : public PageSim {
protected:
    // The default word 0x060A matches the simulated 6.0.10. Value 45 holds the function bits and
    // value 18 the version word the firmware gate reads.
    void start(bool profibus = true, int versionWord = 0x0600 | 0x0A) {
        sim::InstrumentConfig config;
        config.version = "6.0.10";
        config.serial = 600017;
        serve(config);
        store(45, std::to_string(kControllerBit | (profibus ? kProfibusBit : 0)));
        store(18, std::to_string(versionWord));
        view.page = &page;
    }
    void store(int id, const std::string& value) {
        // Unlocks before each write. clearLogs then drops the setup traffic, so reads and writes
        // seen later are the page's own.
        device->unlock();
        ASSERT_TRUE(device->setValue(id, value, true)) << id;
        clearLogs();
    }
    // Reads back what the simulated instrument now holds, not what the page believes it sent.
    int held(int id) { return TextToInt(device->getValueFromDevice(id)); }
    // Merges the write positions of all given ids and sorts them by position, giving the order of
    // writes across ids. An id written twice appears twice.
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
    const std::vector<int> kAll{43, 44, 94, 602, 603, 604, 605, 606};

    ColourView view;
    // Declared after view, so the view exists when the page takes it. start then points the view
    // back at the page.
    CParamProfibusViewLogic page{view};
};

TEST_F(ProfibusPageOnTheLine, SlotAndIndexShowInHexAndSaveBack) {
    start();
    store(604, "1");
    // 4660 is 0x1234: slot 12, index 34. Value 603 = 255 is 0x00FF: slot 0, index FF.
    store(602, "4660");
    store(603, "255");
    page.ShowPage();
    EXPECT_TRUE(page.gpbAzComVisible);
    EXPECT_TRUE(page.IndexControlsVisible);
    EXPECT_EQ(page.txtDataSlot, "12");
    EXPECT_EQ(page.txtDataIndex, "34");
    EXPECT_EQ(page.txtAddressSlot, "0");
    EXPECT_EQ(page.txtAddressIndex, "FF");
    EXPECT_EQ(page.KeptDataText(), "4660");
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));

    page.txtDataIndex = "35";
    page.btnProfibusSaveClick();
    // Index 35 with slot 12 is written back as 0x1235, which is 4661. Values 603 and 604 keep
    // their stored numbers.
    EXPECT_EQ(held(602), 4661);
    EXPECT_EQ(held(603), 255);
    EXPECT_EQ(held(604), 1);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_TRUE(page.btnProfibusSaveEnabled);
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(ProfibusPageOnTheLine, AnAddressOutsideTheRangeSendsNothingAndTurnsRedUntilTheBalloonCloses) {
    struct Case {
        std::string address;
        int text;
    };
    start();
    page.ShowPage();
    // 128 is refused with text 707 and an empty address with 706. In both cases no request reaches
    // the bus.
    for (const Case& c : {Case{"128", 707}, Case{"", 706}}) {
        SCOPED_TRACE(c.address);
        clearLogs();
        view.colours.clear();
        page.txtProfibusAdr = c.address;
        const std::size_t before = screen.balloons().size();
        page.btnProfibusSaveClick();
        EXPECT_TRUE(bus.requestLog().empty());
        ASSERT_EQ(screen.balloons().size(), before + 1);
        const auto balloon = screen.balloons().back();
        EXPECT_EQ(balloon.anchor, "txtProfibusAdr");
        EXPECT_EQ(balloon.heading, GetText(23));
        EXPECT_EQ(balloon.text, GetText(c.text));
        EXPECT_EQ(balloon.showMs, 5000);
        // Red first, white once the balloon has closed.
        EXPECT_EQ(view.colours, (std::vector<int>{255, 16777215}));
    }
}

TEST_F(ProfibusPageOnTheLine, OnlyAChangedAddressRestartsTheInstrumentAfterEveryOtherWrite) {
    start();
    store(43, "5");
    page.ShowPage();
    page.btnProfibusSaveClick();
    // Saving with the address unchanged at 5 never writes 94.
    EXPECT_TRUE(writes(94).empty());

    page.ShowPage();
    clearLogs();
    page.txtProfibusAdr = "6";
    page.chkChangeDisable = true;
    page.btnProfibusSaveClick();
    // The new address goes first and 94 comes last, after every other write. Value 44 holds 1
    // because chkChangeDisable was ticked.
    EXPECT_EQ(written(kAll), (std::vector<int>{43, 44, 604, 94}));
    EXPECT_EQ(held(43), 6);
    EXPECT_EQ(held(44), 1);
}

TEST_F(ProfibusPageOnTheLine, TheAcyclicGroupNeedsFirmwareNewerThan4_3_10ComparedByNumber) {
    struct Case {
        int word;
        bool shown;
    };
    start();
    // 4.3.10 itself hides the acyclic group. Only newer words, 4.3.11 and 4.10.00, show it.
    for (const Case c : {Case{k4_3_10, false}, Case{k4_3_11, true}, Case{k4_10_00, true}}) {
        SCOPED_TRACE(c.word);
        store(18, std::to_string(c.word));
        page.ShowPage();
        EXPECT_EQ(page.gpbAzComVisible, c.shown);
    }
}

TEST_F(ProfibusPageOnTheLine, ExpertOnOldFirmwareShowsTheNoticeAndLeavesTheLossValuesAlone) {
    start(true, k4_3_10);
    page.ShowPage();
    page.SetExpert(true);
    // On firmware no newer than 4.3.10, turning Expert on opens exactly one box with text 854.
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(854));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    page.btnProfibusSaveClick();
    // The save neither reads nor writes 605 and 606, so the loss values stay as they were on the
    // instrument.
    EXPECT_TRUE(reads(605).empty());
    EXPECT_TRUE(reads(606).empty());
    EXPECT_TRUE(writes(605).empty());
    EXPECT_TRUE(writes(606).empty());
}

TEST_F(ProfibusPageOnTheLine, ExpertOnNewFirmwareWritesTheLossValuesAndKeepLastDisablesTheField) {
    start(true, k4_3_11);
    store(605, "0");
    store(606, "40");
    page.ShowPage();
    page.SetExpert(true);
    EXPECT_TRUE(page.GroupBox1Visible);
    EXPECT_EQ(page.EditProfiSetDefault, "40");
    EXPECT_TRUE(page.LossValueEnabled);
    // Keep-last disables the loss-value field. The save then writes 605 as 1 and still sends 606,
    // both after 604.
    page.SetKeepLastValue(true);
    EXPECT_FALSE(page.LossValueEnabled);
    page.btnProfibusSaveClick();
    EXPECT_EQ(held(605), 1);
    EXPECT_EQ(written(kAll), (std::vector<int>{43, 44, 604, 605, 606}));
}

TEST_F(ProfibusPageOnTheLine, WithoutTheProfibusFunctionOnlyTheNoticeShows) {
    start(false);
    page.ShowPage();
    EXPECT_TRUE(page.lblProfibusNotActiveVisible);
    EXPECT_FALSE(page.gpbProfibusVisible);
    EXPECT_FALSE(page.gpbAzComVisible);
    EXPECT_FALSE(page.btnProfibusSaveVisible);
    // Without the Profibus bit the page never reads the address.
    EXPECT_TRUE(reads(43).empty());
}

TEST_F(ProfibusPageOnTheLine, ASlotOrIndexThatIsNoHexByteGetsABalloonAndNothingIsWritten) {
    start();
    store(604, "1");
    page.ShowPage();
    // "1G" is no hex, "100" is above one byte and "" is empty. Each gets the balloon on the slot
    // box, and the bus sees nothing.
    for (const char* slot : {"1G", "100", ""}) {
        SCOPED_TRACE(slot);
        clearLogs();
        page.txtDataSlot = slot;
        const std::size_t before = screen.balloons().size();
        page.btnProfibusSaveClick();
        EXPECT_TRUE(bus.requestLog().empty());
        ASSERT_EQ(screen.balloons().size(), before + 1);
        EXPECT_EQ(screen.balloons().back().anchor, "txtDataSlot");
        EXPECT_EQ(screen.balloons().back().text, GetText(1470));
    }
    page.txtDataSlot = "a";
    page.txtDataIndex = "0f";
    page.btnProfibusSaveClick();
    // One digit and lower case are accepted: slot "a" and index "0f" are written as 0x0A0F.
    EXPECT_EQ(held(602), 0x0A0F);
}

TEST_F(ProfibusPageOnTheLine, AnUnconfirmedWriteStopsTheSaveWithOneWindowAndPollingBack) {
    start();
    page.ShowPage();
    clearLogs();
    // The read of 43, then its write.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(1));
    page.txtProfibusAdr = "9";
    page.btnProfibusSaveClick();
    bus.clearFaults(1);
    // The save stops at 43: no later id is written. One exceptions window shows, polling state
    // returns to 3 and the button is usable again.
    EXPECT_EQ(written(kAll), std::vector<int>{43});
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_TRUE(page.btnProfibusSaveEnabled);
}

TEST(ProfibusPageHex, SlotAndIndexTexts) {
    EXPECT_EQ(CParamProfibusViewLogic::SlotText(0x1234), "12");
    EXPECT_EQ(CParamProfibusViewLogic::IndexText(0x1234), "34");
    // SlotText is the high byte and IndexText the low byte, both without zero padding, so 0xAB05
    // gives "5" for the index.
    EXPECT_EQ(CParamProfibusViewLogic::SlotText(0xAB05), "AB");
    EXPECT_EQ(CParamProfibusViewLogic::IndexText(0xAB05), "5");
    EXPECT_EQ(CParamProfibusViewLogic::HexByte("fF"), 255);
    EXPECT_EQ(CParamProfibusViewLogic::HexByte("0"), 0);
    // HexByte accepts mixed case but refuses a sign or a leading space.
    EXPECT_FALSE(CParamProfibusViewLogic::HexByte("-1"));
    EXPECT_FALSE(CParamProfibusViewLogic::HexByte(" 1"));
}

} // namespace

} // namespace params_CParamProfibusViewLogic_itest

// The display page against a simulated generation-6 instrument: the word read into the controls
// with polling off, the whole word written back, the restart with its waits, and a refused write.

#include "params/CParamDisplayLogic.h"

#include "PageSimFixture.h"
#include "foundation/CExceptions.h"
#include "sim/Fault.h"

#include <cctype>
#include <string>
#include <vector>

namespace params_CParamDisplayLogic_itest {

namespace {

// Counts ShowPageView calls, so the test sees the view shown once per ShowPage.
class CountingView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

class DisplayPageOnTheLine : public PageSim {
protected:
    // A generation-6 instrument with the display, holding the word.
    void serveWith(std::uint32_t word, bool controller = true, bool pressure = true) {
        sim::InstrumentConfig config;
        config.version = "6.0.10";
        config.serial = 600010;
        config.controller = controller;
        config.pressureController = pressure;
        config.display = true;
        serve(config);
        // The word goes into the device as decimal text, 0x4103 as "16643", and the logs are
        // cleared after it so the test counts only the page's own requests.
        device->setValue(CParamDisplayLogic::kWordId, std::to_string(word), true);
        clearLogs();
    }

    // For each of the three lines, the text id of the chosen entry, or 0 where Chosen is negative,
    // as in the case without the pressure entry.
    std::vector<int> chosenTexts() const {
        std::vector<int> texts;
        for (std::size_t i = 0; i < 3; ++i)
            texts.push_back(
                page.Chosen[i] < 0 ? 0 : page.Lines[i][static_cast<std::size_t>(page.Chosen[i])].text);
        return texts;
    }

    CountingView view;
    CParamDisplayLogic page{view};
};

TEST_F(DisplayPageOnTheLine, TheWordIsReadWithPollingOffIntoBothBoxesAndTheThreeLines) {
    serveWith(0x4103);
    page.ShowPage();
    EXPECT_TRUE(page.Value4Digits);
    EXPECT_TRUE(page.Rotation);
    EXPECT_EQ(chosenTexts(), (std::vector<int>{1097, 1094, 1096}));
    EXPECT_EQ(view.shows, 1);
    EXPECT_FALSE(page.Dirty());
    EXPECT_TRUE(page.ExpertVisible);

    const std::vector<std::size_t> read = reads(CParamDisplayLogic::kWordId);
    ASSERT_EQ(read.size(), 1u);
    // Each mark pairs a polling state with a log position: 8 at position 0, before any request,
    // then 3 after the one read.
    ASSERT_EQ(window.marks.size(), 2u);
    EXPECT_EQ(window.marks[0], std::make_pair(8, std::size_t{0}));
    EXPECT_EQ(window.marks[1].first, 3);
    EXPECT_GT(window.marks[1].second, read[0]);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

TEST_F(DisplayPageOnTheLine, ApplyWritesTheWholeWordReloadsThenResetsBetweenTheTwoWaits) {
    serveWith(0x4103);
    page.ShowPage();
    clearLogs();
    page.BtnApplyClick();

    // The 32-bit word goes out as two registers, high half first, so 0x4103 is written as 0x0000
    // and 0x4103.
    EXPECT_EQ(lastWritten(CParamDisplayLogic::kWordId), (std::vector<std::uint16_t>{0x0000, 0x4103}))
        << "16643";
    const std::vector<std::size_t> written = writes(CParamDisplayLogic::kWordId);
    const std::vector<std::size_t> reread = reads(CParamDisplayLogic::kWordId);
    const std::vector<std::size_t> reset = writes(Softreset);
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(reread.size(), 1u);
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_LT(written[0], reread[0]);
    EXPECT_EQ(lastWritten(Softreset), std::vector<std::uint16_t>{1});
    // Each wait pairs its milliseconds with a log position: 500 between the reread and the reset,
    // 200 after the reset.
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].first, 500u);
    EXPECT_GT(waits[0].second, reread[0]);
    EXPECT_LE(waits[0].second, reset[0]) << "before the reset";
    EXPECT_EQ(waits[1].first, 200u);
    EXPECT_GT(waits[1].second, reset[0]) << "after the reset";
    EXPECT_EQ(window.commState, 3);
    EXPECT_EQ(window.marks.front().first, 8);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

// One stored word, the instrument's flags, the text ids the three lines show and the word Apply
// writes back.
struct WordCase {
    const char* what;
    std::uint32_t stored;
    bool controller;
    bool pressure;
    std::vector<int> shown; // the chosen entries' texts
    std::uint32_t written;
};

class DisplayWordOnTheLine : public DisplayPageOnTheLine, public ::testing::WithParamInterface<WordCase> {};

TEST_P(DisplayWordOnTheLine, ShowsTheWordAndWritesBackOnlyWhatTheControlsStandFor) {
    const WordCase& c = GetParam();
    serveWith(c.stored, c.controller, c.pressure);
    page.ShowPage();
    EXPECT_EQ(chosenTexts(), c.shown);
    clearLogs();
    page.BtnApplyClick();
    // The expected word is split the same way, 0x1004 into 0x0000 and 0x1004.
    EXPECT_EQ(lastWritten(CParamDisplayLogic::kWordId),
              (std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.written >> 16),
                                          static_cast<std::uint16_t>(c.written & 0xFFFF)}));
}

// Bits the controls do not stand for are not written back: 0x104103 goes back as 0x4103, 0x0303 as
// 0x0003, and a meter that read 0 writes 0x1004.
INSTANTIATE_TEST_SUITE_P(
    Words, DisplayWordOnTheLine,
    ::testing::Values(
        WordCase{"a bit the page does not know", 0x104103, true, true, {1097, 1094, 1096}, 0x4103},
        WordCase{"line 1 with bits 8 and 9", 0x0303, true, true, {1093, 1094, 1095}, 0x0003},
        WordCase{"line 2 code 2 without pressure", 0x1000, true, false, {1093, 906, 1095}, 0x1000},
        WordCase{"line 1 code 1 without the pressure entry", 0x0100, true, false, {0, 1094, 1095}, 0},
        WordCase{"a meter", 0x0000, false, false, {1093, 906, 1095}, 0x1004}),
    [](const ::testing::TestParamInfo<WordCase>& info) {
        // Test names may hold only letters, digits and underscores, so the case text keeps its
        // letters and digits alone.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST_F(DisplayPageOnTheLine, AMeterOffersOnlyTheGasOnLineTwo) {
    serveWith(0, false, false);
    page.ShowPage();
    // A meter without controller or pressure gets one entry per line, so nothing else can be
    // chosen.
    EXPECT_EQ(page.Lines[1], (std::vector<CParamDisplayLogic::Entry>{{906, 2}}));
    EXPECT_EQ(page.Lines[0], (std::vector<CParamDisplayLogic::Entry>{{1093, 0}}));
}

TEST_F(DisplayPageOnTheLine, AnExceptionReplyToTheWordResumesPollingRestoresTheCursorAndSkipsTheReset) {
    serveWith(0x4103);
    page.ShowPage();
    clearLogs();
    // The function word is read first; the write of the word is refused.
    bus.injectFault(1, sim::Fault::exception(2).after(1));
    // The refused write throws out of Apply after one write attempt, and neither the reset nor its
    // waits follow, while polling goes 8 and then back to 3.
    EXPECT_THROW(page.BtnApplyClick(), CExceptions);
    EXPECT_EQ(writes(CParamDisplayLogic::kWordId).size(), 1u);
    EXPECT_TRUE(writes(Softreset).empty());
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(screen.hourglassDepth, 0);
}

} // namespace

} // namespace params_CParamDisplayLogic_itest

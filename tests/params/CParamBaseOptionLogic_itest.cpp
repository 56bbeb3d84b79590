// Apply and Undo of the page base against a simulated instrument: a test page that shows and writes
// FlowRange (29). What reaches the line, in which order, and what the snapshot holds when it does.

#include "params/CParamBaseOptionLogic.h"

#include "PageSimFixture.h"
#include "devices/TDocParamDump.h"
#include "foundation/CExceptions.h"
#include "sim/Fault.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace params_CParamBaseOptionLogic_itest {

namespace {

namespace fs = std::filesystem;

// Counts how often the page asks its view to show itself.
class CountingView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

class PageBaseOnTheLine : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        sim::InstrumentConfig config;
        config.version = "6.0.10";
        config.serial = 600010;
        serve(config);
        page.SetDevice(device);
        // Shown: the page read its value, so the cache holds it.
        shownRange = device->getValueAsString(FlowRange, true);
        page.ShowView();
        page.ApplyChanges = [this] { device->setValue(FlowRange, "50", true); };
        page.UpdateView = [this] { device->getValueFromDevice(FlowRange); };
        clearLogs();
    }

    TDocParamDump& cache() { return *device->getParamDump(); }

    // Decodes the undo file; the two fixed returns tell a missing or unreadable snapshot apart
    // from a record that is absent.
    std::string snapshotValue(int orderId) {
        std::ifstream in(cache().undoFilePath(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto records = TDocParamDump::DecodeUndoRecords(bytes);
        if (!records)
            return "no snapshot";
        for (const TDevParam& record : *records)
            if (record.orderId == orderId)
                return record.value;
        return "not in the snapshot";
    }

    // One full Apply, then the logs and refresh count are cleared, so Undo tests count only what
    // Undo does.
    void applied() {
        page.markDirty(true);
        page.BtnApplyClick();
        clearLogs();
        window.gridRefreshes = 0;
    }

    CountingView view;
    CParamBaseOptionLogic page{view};
    std::string shownRange;
};

TEST_F(PageBaseOnTheLine, ApplyWritesTheSnapshotBeforeThePagesValuesThenRefreshesTheGridOnce) {
    ASSERT_NE(shownRange, "50");
    bool checked = false;
    // This runs at the moment Apply writes, so it sees the snapshot already holding the shown
    // value and no FlowRange write sent yet.
    page.ApplyChanges = [this, &checked] {
        EXPECT_EQ(snapshotValue(FlowRange), shownRange);
        EXPECT_TRUE(writes(FlowRange).empty());
        checked = true;
        device->setValue(FlowRange, "50", true);
    };
    page.markDirty(true);
    page.BtnApplyClick();
    EXPECT_TRUE(checked);
    EXPECT_EQ(writes(FlowRange).size(), 1u);
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_FALSE(page.ApplyEnabled());
    EXPECT_TRUE(page.UndoEnabled());
    EXPECT_FALSE(page.Dirty());
}

TEST_F(PageBaseOnTheLine, UndoWritesTheOldValueResetsReloadsWaitsAndDisablesItself) {
    applied();
    page.BtnUndoClick();
    const std::vector<std::size_t> restored = writes(FlowRange);
    const std::vector<std::size_t> reset = writes(Softreset);
    const std::vector<std::size_t> reloaded = reads(FlowRange);
    ASSERT_EQ(restored.size(), 1u);
    ASSERT_EQ(reset.size(), 1u);
    ASSERT_FALSE(reloaded.empty());
    EXPECT_LT(restored[0], reset[0]);
    EXPECT_LT(reset[0], reloaded.back());
    // 100.0 as an IEEE-754 float is 0x42C80000, sent high word first as two registers.
    EXPECT_EQ(bus.requestLog()[restored[0]].values, (std::vector<std::uint16_t>{0x42C8, 0x0000})) << "100.0";
    EXPECT_EQ(lastWritten(Softreset), std::vector<std::uint16_t>{1});
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].first, 2000u);
    // The wait records the request count when it started; equal to the whole log, it means nothing
    // was sent after it.
    EXPECT_EQ(waits[0].second, bus.requestLog().size()) << "the wait comes after the reload";
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_FALSE(page.UndoEnabled());
}

TEST_F(PageBaseOnTheLine, ASnapshotThatCannotBeWrittenStopsApplyBeforeAnyRequest) {
    // A directory at the snapshot path makes the snapshot write fail; it is removed at the end so
    // it does not outlast the test.
    fs::create_directory(cache().undoFilePath());
    page.markDirty(true);
    try {
        page.BtnApplyClick();
        FAIL() << "Apply must not go on without its snapshot";
    } catch (const CExceptions& e) {
        EXPECT_NE(e.front().getMessage().find(cache().undoFilePath().string()), std::string::npos);
    }
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_TRUE(page.Dirty());
    EXPECT_EQ(window.gridRefreshes, 0);
    fs::remove(cache().undoFilePath());
}

TEST_F(PageBaseOnTheLine, AnExceptionReplyToTheWriteLeavesThePageDirtyTheGridAndUndoAsTheyWere) {
    applied();
    page.BtnUndoClick();
    ASSERT_FALSE(page.UndoEnabled());
    clearLogs();
    window.gridRefreshes = 0;
    // Nothing changed since the snapshot of the undo: Apply goes on with the one it has.
    page.markDirty(true);
    // The fault is set before Apply, so its one FlowRange write gets the exception reply and no
    // refresh or state change follows.
    bus.injectFault(1, sim::Fault::exception(2));
    EXPECT_THROW(page.BtnApplyClick(), CExceptions);
    EXPECT_EQ(writes(FlowRange).size(), 1u);
    EXPECT_EQ(window.gridRefreshes, 0);
    EXPECT_TRUE(page.Dirty());
    EXPECT_FALSE(page.UndoEnabled());
}

} // namespace

} // namespace params_CParamBaseOptionLogic_itest

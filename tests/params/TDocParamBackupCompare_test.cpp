// The backup page's document: its three properties and the progress it hands to its views.

#include "devices/TDocParamDump.h"
#include "devices/TDocParamDumpDev.h"
#include "params/TDocParamBackupCompare.h"
#include "params/TDocParamDumpFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace params_TDocParamBackupCompare_test {

namespace {

// Collects the value of each progress notification its documents send, in the order they arrive,
// and ignores every other message, so a test can compare the whole sequence at once.
class ProgressView : public TDocumentObserver {
public:
    // Detaches from every document it was added to before the recorded positions go away.
    ~ProgressView() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override {
        if (notification.message == WM_DOC_PROGRESS)
            positions.push_back(notification.Value());
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::vector<std::int32_t> positions;
};

// The page's own properties come after the base document's: Progress, ViewMaster and ActiveDump
// take 10, 11 and 12, while "File" keeps the base number. Progress given as a text is refused, so
// only the integer form used below is stored.
TEST(TDocParamBackupCompare, PropertiesAreNumberedFromTen) {
    TDocParamBackupCompare page;
    EXPECT_EQ(page.FindProperty("Progress"), 10);
    EXPECT_EQ(page.FindProperty("ViewMaster"), 11);
    EXPECT_EQ(page.FindProperty("ActiveDump"), 12);
    EXPECT_EQ(page.FindProperty("File"), TDocument::PropFile);
    EXPECT_FALSE(page.SetProperty(10, std::string("50")));
}

// Each round stores a progress value, reads it back (GetProperty answers with the property's
// number, 10), and then broadcasts the progress message. The view sees 25 and then 100, so each
// broadcast carries the value stored just before it.
TEST(TDocParamBackupCompare, AStoredProgressReachesTheViewsWithTheMessage) {
    TDocParamBackupCompare page;
    ProgressView view;
    page.AddView(&view);
    for (std::int32_t progress : {25, 100}) {
        ASSERT_TRUE(page.SetProperty(TDocParamBackupCompare::PropProgress, progress));
        TPropertyValue value;
        EXPECT_EQ(page.GetProperty(TDocParamBackupCompare::PropProgress, value), 10);
        EXPECT_EQ(std::get<std::int32_t>(value), progress);
        page.UpdateAllViews(WM_DOC_PROGRESS, false, nullptr);
    }
    EXPECT_EQ(view.positions, (std::vector<std::int32_t>{25, 100}));
}

} // namespace

namespace {

// A new document reports progress 100 and active set -1, before any set is added.
TEST(TDocParamBackupCompare, StartsWithFullProgressAndNoActiveSet) {
    TDocParamBackupCompare document;
    TPropertyValue value;
    document.GetProperty(TDocParamBackupCompare::PropProgress, value);
    EXPECT_EQ(std::get<std::int32_t>(value), 100);
    document.GetProperty(TDocParamBackupCompare::PropActiveDump, value);
    EXPECT_EQ(std::get<std::int32_t>(value), -1);
}

// Device and file sets share one counter, so alternating kinds still get ids 0 to 4 by their
// place, and the factory runs once per accepted set. An empty serial or file name gives null and
// takes neither a number nor a view; otherwise views would be 7, not 5.
TEST(TDocParamBackupCompare, SetsAreNumberedByTheirPlaceAndGetTheirViews) {
    TDocParamBackupCompare document;
    int views = 0;
    document.SetViewFactory([&views](TDocParamDump&) -> TParamBackupCompareGrid* {
        ++views;
        return nullptr;
    });
    EXPECT_EQ(document.AddDeviceDump("", false), nullptr);
    EXPECT_EQ(document.AddFileDump("", "100001", false), nullptr);
    for (int i = 0; i < 5; ++i) {
        TDocParamDump* dump = i % 2 ? static_cast<TDocParamDump*>(document.AddFileDump("x.bprm", "1", false))
                                    : document.AddDeviceDump("100001", false);
        ASSERT_NE(dump, nullptr);
        TPropertyValue id;
        dump->GetProperty(TDocParamDump::PropID, id);
        EXPECT_EQ(std::get<std::int32_t>(id), i);
        EXPECT_EQ(document.GetDump(i), dump);
    }
    EXPECT_EQ(views, 5);
    EXPECT_EQ(document.GetDump(5), nullptr);
    EXPECT_EQ(document.GetDump(-1), nullptr);
}

} // namespace

} // namespace params_TDocParamBackupCompare_test

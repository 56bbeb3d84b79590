/*
 * Tests how views and frames follow their document on the user-interface thread. CountingView
 * counts the refreshes and language updates it gets and records every other message, so a test can
 * tell which notifications reached UpdateView. Notifications from a worker thread wait in the
 * queue until events are processed, and views and documents may die in either order. The frame
 * tests answer the save dialog and the close box through the fake screen.
 */
#include "foundation/TDocument.h"
#include "foundation/ui/TBaseFrame.h"
#include "foundation/ui/TView.h"

#include "support/FakeScreenServices.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace foundation_ui_TView_test {

namespace {

class CountingView : public TView {
public:
    using TView::TView;
    void UpdateLanguage() override { ++languageUpdates; }
    void UpdateView() override { ++updates; }
    // A tick lands here, not in UpdateView.
    void DefaultHandler(const TDocNotification& n) override { others.push_back(n.message); }

    int updates = 0;
    int languageUpdates = 0;
    std::vector<int> others;
};

// A tab frame that owns its document and listens to it itself.
class PlainFrame : public TBaseFrame {
public:
    PlainFrame() {
        document_ = new TDocument;
        // The document must exist before CreateViews, which registers the frame with it.
        CreateViews();
    }
    // The frame owns its document and deletes it with itself.
    ~PlainFrame() override { delete document_; }
    std::string GetTitle() override { return "plain"; }
    void UpdateLanguage() override {}
    void CreateViews() override { document_->AddView(this); }
};

class ViewTest : public ::testing::Test {
protected:
    FakeScreenServices screen; // created on the test's (user-interface) thread
};

} // namespace

TEST_F(ViewTest, ANewNameBecomesTheCaptionAndRefreshesTheViewOnce) {
    TDocument doc;
    CountingView view;
    view.SetDocument(&doc);
    // SetDocument gives the view its document; AddView makes the document notify it.
    doc.AddView(&view);

    doc.SetPropertyByName("FileName", std::string("run1"));
    EXPECT_EQ(view.windowTitle(), "run1");
    EXPECT_EQ(view.updates, 1);

    doc.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_EQ(view.updates, 2);
    doc.UpdateAllViews(WM_DOC_TICK, true, nullptr);
    EXPECT_EQ(view.updates, 2);
    EXPECT_EQ(view.others, (std::vector<int>{WM_DOC_TICK}));
}

TEST_F(ViewTest, AWorkersNotificationIsQueuedSoTheWaitingUserInterfaceThreadNeverBlocksIt) {
    TDocument doc;
    CountingView view;
    doc.AddView(&view);
    doc.SetPropertyByName("FileName", std::string("run1"));
    // Clears the rename's refresh so that only the worker's notifications are counted.
    view.updates = 0;

    // The user-interface thread waits for the worker without running events.
    std::thread worker([&] {
        doc.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
        doc.UpdateAllViews(WM_DOC_NAME_CHANGED, true, nullptr);
    });
    worker.join();
    // Joining runs no events, so both notifications are still queued and undelivered.
    EXPECT_EQ(view.updates, 0);

    // The name travels as a copy: what the worker saw, not what the document holds by now.
    doc.SetPropertyByName("FileName", std::string("run2"));
    EXPECT_EQ(view.windowTitle(), "run2");
    view.updates = 0;
    QCoreApplication::processEvents();
    EXPECT_EQ(view.updates, 2);
    // Both queued notifications ran, the name change counting as a refresh too, and it set the
    // caption to the run1 the worker saw, over the later run2.
    EXPECT_EQ(view.windowTitle(), "run1");
}

TEST_F(ViewTest, ViewsAndDocumentsMayDieInEitherOrder) {
    auto* doc = new TDocument;
    auto* early = new CountingView;
    auto* late = new CountingView;
    early->SetDocument(doc);
    late->SetDocument(doc);
    doc->AddView(early);
    doc->AddView(late);

    // A queued notification for a view destroyed before it runs is dropped.
    std::thread worker([&] { doc->UpdateAllViews(WM_DOC_UPDATE, true, nullptr); });
    worker.join();
    // early dies with its queued refresh still pending; processing then delivers only late's.
    delete early;
    QCoreApplication::processEvents();
    EXPECT_EQ(late->updates, 1);

    doc->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_EQ(late->updates, 2);

    delete doc;
    // Deleting the document detaches the view that is still alive.
    EXPECT_EQ(late->GetDocument(), nullptr);
    late->ApplyChanges(); // no document any more: nothing to mark
    delete late;
}

TEST_F(ViewTest, RemoveViewDestroysTheViewAndApplyChangesMarksTheDocumentModified) {
    TDocument doc;
    // QPointer turns null when the view is deleted, which the last check relies on.
    QPointer<CountingView> view = new CountingView;
    view->SetDocument(&doc);
    doc.AddView(view);
    view->ApplyChanges();
    EXPECT_TRUE(doc.IsModified());

    view->ShowView();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->languageUpdates, 1);
    view->HideView();
    EXPECT_FALSE(view->isVisible());

    doc.RemoveView(view);
    EXPECT_TRUE(view.isNull());
}

TEST_F(ViewTest, SavingWithoutANameAsksForOneAndCancellingWritesNothing) {
    QTemporaryDir dir;
    PlainFrame frame;
    TDocument& doc = *frame.GetDocument();

    // No answer stands for cancelling the save dialog.
    screen.answerDialog(std::nullopt);
    frame.SaveDocument();
    ASSERT_EQ(screen.dialogs().size(), 1u);
    EXPECT_EQ(screen.dialogs()[0].fileName, "");
    EXPECT_TRUE(screen.dialogs()[0].overwritePrompt);
    EXPECT_FALSE(doc.IsModified()) << "cancelling leaves the flag as it was";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path().toStdString()));

    const std::string chosen = dir.filePath("run1.txt").toStdString();
    screen.answerDialog(chosen);
    frame.SaveDocument();
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_FALSE(doc.IsModified());
    // The caption shows the chosen file's name without its folder.
    EXPECT_EQ(frame.GroupBox1a->title(), "run1.txt");

    // Named now: saving writes again without asking.
    std::filesystem::remove(chosen);
    frame.SaveDocument();
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // The second save asked nothing: the dialog count stays at two.
    EXPECT_EQ(screen.dialogs().size(), 2u);
}

TEST_F(ViewTest, AFrameAsksBeforeClosingOnlyWhenItsDocumentIsModified) {
    PlainFrame frame;
    EXPECT_TRUE(frame.CanClose());
    EXPECT_TRUE(screen.boxes().empty());

    frame.GetDocument()->SetModified(true);
    screen.answer(MsgResult::Cancel);
    EXPECT_FALSE(frame.CanClose());
    // With the document modified, the frame asks once, and the Cancel answer keeps it open.
    EXPECT_EQ(screen.boxes().size(), 1u);

    struct NoDocument : TBaseFrame {
        std::string GetTitle() override { return ""; }
        void UpdateLanguage() override {}
    } empty;
    // A frame without a document closes without asking, so no box is added.
    EXPECT_TRUE(empty.CanClose());
    EXPECT_EQ(screen.boxes().size(), 1u);
}

} // namespace foundation_ui_TView_test

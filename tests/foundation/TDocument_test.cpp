/*
 * Tests TDocument through a recording observer and a small line-based subclass. The tests cover
 * how the file name splits into properties, the order of notifications across views and child
 * documents, and what happens when views, children or parents die, including while other threads
 * deliver notifications. They also cover CP1252/CRLF file reading and writing and the save
 * question shown through the fake screen services. Each test works in its own temporary folder
 * made by the fixture. A shared Log records every notification with its receiver, so tests can
 * compare who heard what, and in which order.
 */
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"

#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace foundation_TDocument_test {

namespace fs = std::filesystem;

namespace {

// Who received which message, in order, across every view and document of a test.
struct Log {
    // The mutex is needed because in some tests worker threads call UpdateAllViews and add entries
    // while the test thread reads them.
    std::mutex mutex;
    std::vector<std::pair<std::string, TDocNotification>> entries;

    void add(const std::string& who, const TDocNotification& n) {
        std::lock_guard lock(mutex);
        entries.emplace_back(who, n);
    }
    // Returns one receiver's message numbers in arrival order: after "a" gets 1, "b" gets 2 and
    // "a" gets 3, messages("a") is {1, 3}.
    std::vector<int> messages(const std::string& who) {
        std::lock_guard lock(mutex);
        std::vector<int> result;
        for (auto& [name, n] : entries)
            if (name == who)
                result.push_back(n.message);
        return result;
    }
    // Receiver names in arrival order, repeats kept, so tests can check who was notified first and
    // who was skipped.
    std::vector<std::string> receivers() {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (auto& entry : entries)
            result.push_back(entry.first);
        return result;
    }
    void clear() {
        std::lock_guard lock(mutex);
        entries.clear();
    }
};

// Observer that logs every notification under its name and offers hooks to act inside a
// notification, to see its own destruction, and to see which documents died before it.
class RecordingView : public TDocumentObserver {
public:
    RecordingView(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    // The worker test expects this destruction to wait until a Notify in progress on another
    // thread returns. The flag is set last, so a test only sees the view as destroyed once it has
    // left its documents.
    ~RecordingView() override {
        DetachFromDocuments();
        if (destroyedFlag)
            *destroyedFlag = true;
    }

    // Logs first, then runs the hook, so a hook that removes views or starts threads acts after
    // this message is already recorded.
    void Notify(TDocNotification notification) override {
        log_.add(name_, notification);
        if (onNotify)
            onNotify(notification);
    }
    // Reached when the document removes a view or deletes all views; it records the order and
    // deletes the object, so only heap-allocated views may take this path.
    void DestroyView() override {
        if (destroyOrder)
            destroyOrder->push_back(name_);
        delete this;
    }
    // Collects each document that announced its destruction, so a test can check that the view
    // dropped its reference.
    void DocumentDestroyed(TDocument& document) override { forgotten.push_back(&document); }

    // Runs inside Notify, on whichever thread delivered the message.
    std::function<void(const TDocNotification&)> onNotify;
    bool* destroyedFlag = nullptr;
    std::vector<std::string>* destroyOrder = nullptr;
    std::vector<TDocument*> forgotten;

private:
    Log& log_;
    std::string name_;
};

// A document whose content is a list of lines under a "Label:" TAB header; it can be told to fail.
class LinesDoc : public TDocument {
public:
    using TDocument::TDocument;

    // Writes the header and the lines with plain "\n"; the saved files show CRLF, so the
    // line-ending conversion happens in TDocument. With failWrite the throw comes after all the
    // data is written, so the failing-write test covers a complete write that still fails.
    void WriteData(std::ostream& out) override {
        out << "Lines:\t" << lines.size() << "\n";
        for (const auto& line : lines)
            out << line << "\n";
        if (failWrite)
            throw std::runtime_error("disk full");
    }
    // Clears first so reopening the same object replaces its content. ReadHeaderValue takes the
    // value of the first line, and each remaining line becomes one entry.
    void ReadData(std::istream& in) override {
        lines.clear();
        header = ReadHeaderValue(in);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    }
    // Only the exact name "Progress" maps to FirstSubclassProperty; every other name goes to the
    // base lookup.
    int FindProperty(const std::string& name) const override {
        return name == "Progress" ? FirstSubclassProperty : TDocument::FindProperty(name);
    }
    int GetProperty(int number, TPropertyValue& value) const override {
        if (number != FirstSubclassProperty)
            return TDocument::GetProperty(number, value);
        value = progress;
        return number;
    }
    // Accepts only an int32; any other variant alternative, such as the string "42" in the
    // progress test, returns false and leaves progress unchanged.
    bool SetProperty(int number, const TPropertyValue& value) override {
        if (number != FirstSubclassProperty)
            return TDocument::SetProperty(number, value);
        const auto* v = std::get_if<std::int32_t>(&value);
        if (v)
            progress = *v;
        return v != nullptr;
    }

    std::vector<std::string> lines;
    std::string header;
    bool failWrite = false;
    std::atomic<std::int32_t> progress{0};
};

// Reads raw bytes so tests compare exactly what was written, CR and high bytes included.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes the bytes without newline translation, so test files can hold LF-only lines
// or single high bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class DocumentTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so different tests and concurrent
    // test processes use separate folders; it is wiped first to drop leftovers from an earlier
    // run.
    DocumentTest() {
        folder =
            fs::temp_directory_path() / ("tdoc-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~DocumentTest() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    // Lists only file names, letting tests assert that no temporary file is left beside the
    // target.
    std::vector<fs::path> files() const {
        std::vector<fs::path> result;
        for (auto& entry : fs::directory_iterator(folder))
            result.push_back(entry.path().filename());
        return result;
    }

    FakeScreenServices screen;
    Log log;
    fs::path folder;
};

} // namespace

// ---------------------------------------------------------------- properties

TEST_F(DocumentTest, SettingFileSplitsItAndTellsTheViewsTheNewName) {
    TDocument doc;
    RecordingView view(log, "view");
    doc.AddView(&view);

    EXPECT_TRUE(doc.SetPropertyByName("File", std::string("/data/run1.log")));
    EXPECT_EQ(doc.GetPropertyText("FilePath"), "/data/");
    EXPECT_EQ(doc.GetPropertyText("FileName"), "run1");
    EXPECT_EQ(doc.GetPropertyText("FileExt"), "log");
    EXPECT_EQ(doc.GetPropertyText("FileNameExt"), "run1.log");
    EXPECT_EQ(doc.GetPropertyText("File"), "/data/run1.log");
    // Setting File sends a path change and then a name change; the name notification carries the
    // new name as its text.
    ASSERT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_PATH_CHANGED, WM_DOC_NAME_CHANGED}));
    EXPECT_EQ(log.entries[1].second.Text(), "run1");
}

TEST_F(DocumentTest, FileSplitsAtTheLastSlashAndTheLastDotAfterIt) {
    // The path runs up to and including the last slash, and the extension follows the last dot
    // after it, so "/data.d/README" has none. File joins the parts and adds the dot only when
    // there is an extension.
    struct Case {
        std::string file, path, name, ext, readBack;
    } cases[] = {
        {"/data/run1.log", "/data/", "run1", "log", "/data/run1.log"},
        {"/data/a.b.txt", "/data/", "a.b", "txt", "/data/a.b.txt"},
        {"/data.d/README", "/data.d/", "README", "", "/data.d/README"},
        {"run1.log", "", "run1", "log", "run1.log"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        TDocument doc;
        doc.SetPropertyByName("File", c.file);
        EXPECT_EQ(doc.GetPropertyText("FilePath"), c.path) << c.file;
        EXPECT_EQ(doc.GetPropertyText("FileName"), c.name) << c.file;
        EXPECT_EQ(doc.GetPropertyText("FileExt"), c.ext) << c.file;
        EXPECT_EQ(doc.GetPropertyText("File"), c.readBack) << c.file;
    }
}

TEST_F(DocumentTest, SetFileSendsPathAndNameTwiceAndFileNameExtSplitsAtTheLastDot) {
    // SetFile itself produces two path/name pairs, while setting FileNameExt alone sends just one
    // name change.
    TDocument doc;
    RecordingView view(log, "view");
    doc.AddView(&view);
    doc.SetFile("/data/run1.log");
    EXPECT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_PATH_CHANGED, WM_DOC_NAME_CHANGED,
                                                      WM_DOC_PATH_CHANGED, WM_DOC_NAME_CHANGED}));

    log.clear();
    EXPECT_TRUE(doc.SetPropertyByName("FileNameExt", std::string("a.b.txt")));
    EXPECT_EQ(doc.GetPropertyText("FileName"), "a.b");
    EXPECT_EQ(doc.GetPropertyText("FileExt"), "txt");
    EXPECT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_NAME_CHANGED}));
}

TEST_F(DocumentTest, PropertyNamesAreExactAndUnknownNumbersOrTypesAreRefused) {
    TDocument doc;
    // Lookup is case-sensitive and gives -1 when nothing matches. Number 9 is refused both ways
    // and leaves the output value untouched, and a value of the wrong variant type is refused
    // without changing the property.
    EXPECT_EQ(doc.FindProperty("FileName"), TDocument::PropFileName);
    EXPECT_EQ(doc.FindProperty("filename"), -1);
    EXPECT_EQ(doc.FindProperty("Description"), 8);

    TPropertyValue value = std::string("unchanged");
    EXPECT_EQ(doc.GetProperty(9, value), -1);
    EXPECT_EQ(std::get<std::string>(value), "unchanged");
    EXPECT_FALSE(doc.SetProperty(9, std::string("x")));
    EXPECT_FALSE(doc.SetProperty(TDocument::PropFileName, std::int32_t{5}));
    EXPECT_EQ(doc.GetPropertyText("FileName"), "");

    // DefaultFilePath is expected to be non-empty and to end in a slash, so a file name can be
    // appended directly.
    const std::string defaultPath = doc.GetPropertyText("DefaultFilePath");
    ASSERT_FALSE(defaultPath.empty());
    EXPECT_EQ(defaultPath.back(), '/');
}

TEST_F(DocumentTest, ASubclassPropertyTravelsAsItsOwnTypeAndProgressReachesTheViewsAsACopy) {
    LinesDoc doc;
    RecordingView view(log, "view");
    doc.AddView(&view);
    EXPECT_TRUE(doc.SetPropertyByName("Progress", std::int32_t{42}));
    EXPECT_FALSE(doc.SetPropertyByName("Progress", std::string("42")));
    // The entry still reads 42 after progress is set to 43, so the notification holds a copy taken
    // when it was sent.
    doc.UpdateAllViews(WM_DOC_PROGRESS, true, nullptr);
    doc.progress = 43;
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].second.Value(), 42);
}

// ---------------------------------------------------------------- views and children

TEST_F(DocumentTest, AViewAddedTwiceIsAttachedOnce) {
    // Adding the same view twice still gives one delivery per update.
    TDocument doc;
    RecordingView view(log, "view");
    doc.AddView(&view);
    doc.AddView(&view);
    doc.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_UPDATE}));
    EXPECT_EQ(doc.GetFirstView(), &view);
}

TEST_F(DocumentTest, ChildrenAreNotifiedBeforeTheViewsAndTheSenderIsSkipped) {
    // Children are notified before the parent's views. The sender (first) is skipped; with no
    // sender, each child is reached in the order it was added.
    TDocument parent;
    auto* first = new TDocument(&parent);
    auto* second = new TDocument(&parent);
    RecordingView parentView(log, "parent"), firstView(log, "first"), secondView(log, "second");
    parent.AddView(&parentView);
    first->AddView(&firstView);
    second->AddView(&secondView);

    parent.UpdateAllViews(WM_DOC_TICK, true, first);
    EXPECT_EQ(log.receivers(), (std::vector<std::string>{"second", "parent"}));

    log.clear();
    parent.UpdateAllViews(WM_DOC_TICK, true, nullptr);
    EXPECT_EQ(log.receivers(), (std::vector<std::string>{"first", "second", "parent"}));
    // Frees both heap-allocated children before the parent goes out of scope.
    parent.DeleteAllChildren();
}

TEST_F(DocumentTest, ADeletedChildLeavesItsParentAndADeadParentIsForgottenByItsChildren) {
    auto* parent = new TDocument;
    auto* child = new TDocument(parent);
    auto* other = new TDocument(parent);
    RecordingView childView(log, "child");
    child->AddView(&childView);

    delete child; // leaves the parent's list by itself
    parent->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    // An empty log shows the parent no longer reaches the deleted child or its view.
    EXPECT_TRUE(log.entries.empty());

    parent->RemoveChild(other);
    delete parent;

    // A child that outlives its parent no longer calls back into it.
    auto* parent2 = new TDocument;
    auto* orphan = new TDocument(parent2);
    delete parent2;
    // Once its parent is gone the child's parent pointer is null, so deleting the orphan
    // afterwards does not touch the freed parent.
    EXPECT_EQ(orphan->GetParent(), nullptr);
    delete orphan;
}

TEST_F(DocumentTest, ADestroyedViewLeavesItsDocumentAndADyingDocumentLetsItsViewsForgetIt) {
    auto* doc = new TDocument;
    auto* view = new RecordingView(log, "gone");
    RecordingView stays(log, "stays");
    doc->AddView(view);
    doc->AddView(&stays);
    // Deleting the view unregisters it, so only "stays" hears the next update.
    delete view;
    doc->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_EQ(log.receivers(), (std::vector<std::string>{"stays"}));

    delete doc;
    // The dying document calls DocumentDestroyed once on each view still attached.
    EXPECT_EQ(stays.forgotten.size(), 1u);
    // stays' destructor must not reach the dead document (the sanitizer would catch it).
}

TEST_F(DocumentTest, RemoveViewAndDeleteAllViewsDestroyTheViewsTheLastAttachedFirst) {
    // RemoveView destroys the view at once; DeleteAllViews then destroys the rest newest first (c
    // before b) and leaves no first view.
    TDocument doc;
    std::vector<std::string> order;
    auto make = [&](const std::string& name) {
        auto* v = new RecordingView(log, name);
        v->destroyOrder = &order;
        doc.AddView(v);
        return v;
    };
    auto* a = make("a");
    make("b");
    make("c");
    doc.RemoveView(a);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    doc.DeleteAllViews();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(doc.GetFirstView(), nullptr);
}

TEST_F(DocumentTest, AViewHandlingAMessageOnTheUserInterfaceThreadMayDestroyAnotherView) {
    TDocument doc;
    RecordingView first(log, "first");
    auto* second = new RecordingView(log, "second");
    bool secondDestroyed = false;
    second->destroyedFlag = &secondDestroyed;
    doc.AddView(&first);
    doc.AddView(second);
    // The hook removes, and so destroys, the second view in the middle of delivery; the document
    // must then skip it, so only "first" appears in the log.
    first.onNotify = [&](const TDocNotification&) { doc.RemoveView(second); };
    doc.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_TRUE(secondDestroyed);
    EXPECT_EQ(log.receivers(), (std::vector<std::string>{"first"}));
}

TEST_F(DocumentTest, TheUserInterfaceThreadMayWaitInAHandlerForAWorkerThatNotifies) {
    TDocument doc;
    RecordingView view(log, "view");
    doc.AddView(&view);
    view.onNotify = [&](const TDocNotification& n) {
        if (n.message != WM_DOC_STOP)
            return;
        // A stop handler joining its recording thread, which still reports a tick.
        std::thread worker([&] { doc.UpdateAllViews(WM_DOC_TICK, true, nullptr); });
        worker.join();
    };
    doc.UpdateAllViews(WM_DOC_STOP, true, nullptr);
    EXPECT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_STOP, WM_DOC_TICK}));
}

TEST_F(DocumentTest, AViewIsNotDestroyedWhileAWorkerIsHandingItANotification) {
    TDocument doc;
    auto* view = new RecordingView(log, "view");
    doc.AddView(view);
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    view->onNotify = [&](const TDocNotification&) {
        entered.set_value();
        releaseFuture.wait();
    };
    // The worker is parked inside Notify until release is set; the closer's delete is expected to
    // block until then.
    std::thread worker([&] { doc.UpdateAllViews(WM_DOC_TICK, true, nullptr); });
    entered.get_future().wait();

    std::atomic<bool> deleted{false};
    std::thread closer([&] {
        delete view;
        deleted = true;
    });
    // The 50 ms pause gives a non-blocking delete time to finish, so deleted still being false
    // shows that the delete waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(deleted) << "the view died while the worker was still inside it";
    release.set_value();
    worker.join();
    closer.join();
    EXPECT_TRUE(deleted);
}

// ---------------------------------------------------------------- files

TEST_F(DocumentTest, CommitOfAnUnnamedDocumentAsksTheViewsForANameAndWithoutOneWritesNothing) {
    // Both "noname" and an empty name count as unnamed: Commit asks the views with WM_DOC_SAVE_AS,
    // writes no file and keeps the mark, and SaveAs("") fails when no view supplies a name.
    for (const std::string name : {"noname", ""}) {
        LinesDoc doc;
        doc.SetPropertyByName("FilePath", folder.string() + "/");
        doc.SetPropertyByName("FileName", name);
        doc.SetPropertyByName("FileExt", std::string("txt"));
        doc.SetModified(true);
        RecordingView view(log, "view");
        doc.AddView(&view);
        log.clear();

        doc.Commit();
        EXPECT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_SAVE_AS})) << name;
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(files().empty());
        EXPECT_FALSE(doc.SaveAs(""));
    }
}

TEST_F(DocumentTest, ANameGivenByAViewOnSaveAsIsWrittenTo) {
    LinesDoc doc;
    doc.lines = {"one"};
    RecordingView view(log, "view");
    doc.AddView(&view);
    // The view answers the save-as request by setting a file, which SaveAs then writes to.
    view.onNotify = [&](const TDocNotification& n) {
        if (n.message == WM_DOC_SAVE_AS)
            doc.SetFile(path("chosen.txt"));
    };
    EXPECT_TRUE(doc.SaveAs(""));
    // The "\n" line ends from WriteData appear as CRLF on disk, and the successful save clears the
    // modified mark.
    EXPECT_EQ(readBytes(path("chosen.txt")), "Lines:\t1\r\none\r\n");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, FilesHoldOneCp1252BytePerCharacterWithCrLfAndReadBack) {
    LinesDoc doc;
    doc.lines = {"ä°", "x"};
    doc.SetModified(true);
    RecordingView view(log, "view");
    doc.AddView(&view);
    ASSERT_TRUE(doc.SaveAs(path("run1.txt")));
    // Each of the two characters is stored as a single byte and each line ends in CRLF; reading
    // decodes the bytes back to the same strings.
    EXPECT_EQ(readBytes(path("run1.txt")), "Lines:\t2\r\n\xE4\xB0\r\nx\r\n");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(files(), (std::vector<fs::path>{"run1.txt"})) << "no temporary file is left behind";

    LinesDoc back;
    log.clear();
    back.AddView(&view);
    ASSERT_TRUE(back.Open(path("run1.txt")));
    EXPECT_EQ(back.lines, (std::vector<std::string>{"ä°", "x"}));
    EXPECT_EQ(back.header, "2");
    EXPECT_EQ(back.GetPropertyText("FileName"), "run1");
    EXPECT_FALSE(back.IsModified());
    // Open sets the name parts from the path, leaves the document unmodified and sends
    // WM_DOC_UPDATE last.
    EXPECT_EQ(log.messages("view").back(), WM_DOC_UPDATE);

    // A file with LF-only line ends reads as well.
    writeBytes(path("lf.txt"), "Lines:\t1\nplain\n");
    ASSERT_TRUE(back.Open(path("lf.txt")));
    EXPECT_EQ(back.lines, (std::vector<std::string>{"plain"}));
}

TEST_F(DocumentTest, AUnitWhoseCharacterEndsTheFirstBlockOfTheFileReadsBack) {
    // The file is decoded a block of 64 KiB at a time: "°" is the block's last byte, "C" the next
    // block's first, and a CR LF is split the same way further on.
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    std::string bytes = "Lines:\t3\r\n";
    // The header is 10 bytes, and the fill leaves room for "\r\n" (2) and "21.5 " plus 0xB0 (6).
    // So 0xB0 sits at 10 + 65518 + 7 = 65535, the first block's last byte.
    const std::size_t fill = kBlock - bytes.size() - 2 - 6;
    bytes += std::string(fill, 'x') + "\r\n21.5 \xB0" "C\r\n";
    ASSERT_EQ(bytes.find('\xB0'), kBlock - 1);
    // After the previous line the string holds 65539 bytes, and 65536 - 3 - 1 = 65532 "y" bytes
    // bring it to 131071. The CR thus falls on the second block's last byte and the LF on the
    // third block's first.
    bytes += std::string(kBlock - bytes.size() % kBlock - 1, 'y') + "\r\nend";
    ASSERT_EQ(bytes.find("\r\nend") % kBlock, kBlock - 1);
    writeBytes(path("blocks.txt"), bytes);
    LinesDoc doc;
    ASSERT_TRUE(doc.Open(path("blocks.txt")));
    // Four lines: the x fill, the temperature, the y fill and "end". The CR split across two
    // blocks must still be removed from the y line.
    ASSERT_EQ(doc.lines.size(), 4u);
    EXPECT_EQ(doc.lines[1], "21.5 °C");
    EXPECT_EQ(doc.lines[2].find('\r'), std::string::npos);
    EXPECT_EQ(doc.lines[3], "end");
}

TEST_F(DocumentTest, OpenNeedsAHeaderValueOnTheFirstLine) {
    // The first line must exist and be non-empty. Its value is the text after the first TAB, else
    // after the first colon, else the whole line; so "a:b:\tc\td" gives "c\td" and "Lines: 3"
    // keeps its leading space.
    struct Case {
        std::string content;
        bool opens;
        std::string header;
    } cases[] = {
        {"\r\nLines:\t0\r\n", false, ""}, {"", false, ""},
        {"Lines:\t3\r\n", true, "3"},     {"Lines\t3\r\n", true, "3"},
        {"Lines: 3\r\n", true, " 3"},     {"whole line\r\n", true, "whole line"},
        {"a:b:\tc\td\r\n", true, "c\td"},
    };
    for (const auto& c : cases) {
        writeBytes(path("in.txt"), c.content);
        LinesDoc doc;
        EXPECT_EQ(doc.Open(path("in.txt")), c.opens) << c.content;
        if (c.opens)
            EXPECT_EQ(doc.header, c.header) << c.content;
        else
            EXPECT_EQ(doc.GetPropertyText("File"), "") << "a failed open changes nothing";
    }
    LinesDoc doc;
    EXPECT_FALSE(doc.Open(""));
    EXPECT_FALSE(doc.Open(path("missing.txt")));
}

TEST_F(DocumentTest, AWriteThatThrowsLeavesThePreviousFileAsItWas) {
    writeBytes(path("keep.txt"), "Lines:\t1\r\nprevious\r\n");
    LinesDoc doc;
    ASSERT_TRUE(doc.Open(path("keep.txt")));
    doc.lines = {"new"};
    doc.failWrite = true;
    doc.SetModified(true);
    // The exception from WriteData leaves Commit. The old bytes stay, no temporary file remains,
    // and the modified mark is still set.
    EXPECT_THROW(doc.Commit(), std::runtime_error);
    EXPECT_EQ(readBytes(path("keep.txt")), "Lines:\t1\r\nprevious\r\n");
    EXPECT_EQ(files(), (std::vector<fs::path>{"keep.txt"}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentTest, CommitWritesOnlyWhenModifiedAndRefreshesTheViewsFirst) {
    // Commit on an unmodified document writes nothing. Once modified, it writes the file, sends
    // WM_DOC_UPDATE and then WM_DOC_MODIFIED, and clears the mark.
    LinesDoc doc;
    doc.SetFile(path("c.txt"));
    RecordingView view(log, "view");
    doc.AddView(&view);
    doc.Commit();
    EXPECT_FALSE(fs::exists(path("c.txt")));

    doc.SetModified(true);
    log.clear();
    doc.Commit();
    EXPECT_TRUE(fs::exists(path("c.txt")));
    EXPECT_EQ(log.messages("view"), (std::vector<int>{WM_DOC_UPDATE, WM_DOC_MODIFIED}));
    EXPECT_FALSE(doc.IsModified());
}

// ---------------------------------------------------------------- the save question

TEST_F(DocumentTest, QuerySaveYesOnAnUnwritablePathKeepsTheEditsAndRefusesToClose) {
    // Yes with a save that fails because the folder does not exist makes QuerySave return false
    // and keep the edits. The single warning box with Yes/No/Cancel shows GetText(146) and the
    // file name with extension, and its caption includes the Description.
    LinesDoc doc;
    doc.SetPropertyByName("Description", std::string("Lines"));
    doc.SetFile(path("missing-folder/run1.txt"));
    doc.SetModified(true);
    screen.answer(MsgResult::Yes);
    EXPECT_FALSE(doc.QuerySave(true));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(screen.boxes().size(), 1u);
    const auto box = screen.boxes()[0];
    EXPECT_EQ(box.text, GetText(146) + "\n" + "run1.txt");
    EXPECT_EQ(box.caption, "getTarvo, Lines");
    EXPECT_EQ(box.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(box.icon, MsgIcon::Warning);
}

TEST_F(DocumentTest, QuerySaveFollowsTheAnswer) {
    // Yes saves and clears the mark; No allows closing but writes nothing and keeps the mark;
    // Cancel refuses; without asking, the document is saved and no box is shown.
    struct Case {
        bool ask;
        std::optional<MsgResult> answer;
        bool result, stillModified, written, sentModified;
    } cases[] = {
        {true, MsgResult::Yes, true, false, true, true},
        // No keeps the mark: the edits go only with the document.
        {true, MsgResult::No, true, true, false, false},
        {true, MsgResult::Cancel, false, true, false, false},
        {false, std::nullopt, true, false, true, true},
    };
    for (const auto& c : cases) {
        fs::remove(path("q.txt"));
        LinesDoc doc;
        doc.SetFile(path("q.txt"));
        doc.SetModified(true);
        RecordingView view(log, "view");
        doc.AddView(&view);
        log.clear();
        screen.clear();
        if (c.answer)
            screen.answer(*c.answer);
        EXPECT_EQ(doc.QuerySave(c.ask), c.result);
        EXPECT_EQ(doc.IsModified(), c.stillModified);
        EXPECT_EQ(fs::exists(path("q.txt")), c.written);
        const auto messages = log.messages("view");
        EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_DOC_MODIFIED), c.sentModified ? 1 : 0);
        EXPECT_EQ(screen.boxes().size(), c.ask ? 1u : 0u);
    }
    // A document with no edits may close without a question.
    LinesDoc clean;
    EXPECT_TRUE(clean.QuerySave(true));
    EXPECT_EQ(screen.boxes().size(), 0u);
}

TEST_F(DocumentTest, NotImplementedThrowsItsText) {
    // NotImplemented throws a runtime_error whose text is GetText(512), which must not be empty.
    TDocument doc;
    try {
        doc.NotImplemented();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetText(512));
        EXPECT_FALSE(GetText(512).empty());
    }
}

} // namespace foundation_TDocument_test

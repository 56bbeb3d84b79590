// The backup page's form offscreen against one simulated instrument: its first state, and a set read
// from the instrument shown in its own view (serial number, groups, the rows of a clicked group).

#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamBackupCompareGridView.h"

#include "../PageSimFixture.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TDocParamDumpDev.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "params/ParamDumpRows.h"
#include "shell/ui/QtScreenServices.h"
#include "sim/Fault.h"
#include "support/BackupMessages.h"
#include "support/InstrumentLineCut.h"
#include "support/SimLineOutage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace params_ui_TParamBackupCompare_test {

namespace {

// The real page, telling the test each time it shows its model (as it does on every progress step).
class WatchedBackupPage : public TParamBackupCompare {
public:
    // Set by watchFrom30 and called after every SyncFromModel, so a test can look at the page
    // part-way through an operation while still inside the click.
    std::function<void()> onSync;

protected:
    // The base runs first, so the hook sees widgets that have already been updated from the model.
    void SyncFromModel() override {
        TParamBackupCompare::SyncFromModel();
        if (onSync)
            onSync();
    }
};

// Fixture with one simulated instrument at slave 1, serial 600111, and a page shown on it. Its
// helpers snapshot a set operation part-way through and read back the fake screen's boxes and the
// bus request log.
class BackupForm : public PageSim {
protected:
    // The version picks the generation. The tests use 6.0.11, where the factory box starts
    // enabled, and 4.4.12, where it starts disabled.
    void start(const std::string& version) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = 600111;
        serve(config);
        CreateIDTransformer();
        // Slave 1 answers the page's requests. Its LutCount register is set to 1 before the page
        // is shown.
        bus.addSlave(1).set(address(LutCount), 1);
        page = std::make_unique<WatchedBackupPage>();
        // Zero, so the logic's reset wait adds no delay to the runs.
        page->logic().ResetWaitMs = 0;
        page->ShowPage();
    }
    // The page is reset before the host. After showInMainWindow the host owns the page as a Qt
    // child, and deleting the page first removes it from the host's children, so the host does not
    // delete it a second time. The ID transformer made in start goes only after the page is gone.
    void TearDown() override {
        page.reset();
        host.reset();
        DestroyIDTransformer();
        PageSim::TearDown();
    }
    // The page inside a window with main tabs, as the program has it; shown.
    void showInMainWindow() {
        host = std::make_unique<QWidget>();
        mainTabs = new QTabWidget(host.get());
        // tabsEnabled reads this widget's tab bar. The tests expect the page to disable it during
        // a set operation and enable it again afterwards.
        mainTabs->setObjectName(TParamBackupCompare::kMainTabsName);
        mainTabs->addTab(new QWidget, "Parameter");
        mainTabs->addTab(new QWidget, "Logger");
        // From here the page is both a Qt child of the host and held by the unique_ptr, which is
        // why TearDown resets page first.
        page->setParent(host.get());
        host->show();
        page->show();
    }
    bool tabsEnabled() const { return mainTabs->tabBar()->isEnabled(); }

    // What a user can reach while a set operation runs, as the page showed it once past 30 %.
    struct Reachable {
        // Every field defaults to true, so a false field shows the control was disabled when the
        // snapshot was taken.
        bool factory = true;
        bool backupButton = true;
        bool tabs = true;
        bool read = true;
    };
    // Notes what is reachable once the bar passes 30 %, and then runs the hook (once).
    void watchFrom30(std::function<void()> hook = {}) {
        // Cleared so each watch records afresh. Without this, a second operation in one test would
        // keep the earlier snapshot and its hook would never run.
        during.reset();
        // The hook is copied into the lambda, so a temporary passed by the caller lives for the
        // whole operation.
        page->onSync = [this, hook] {
            // Waits until the bar reaches 30, skips TaskState 0 and 5, and stops after the first
            // record. The snapshot and the hook therefore happen at most once per watch.
            if (during || page->AdvSmoothProgressBar1->value() < 30 || page->logic().TaskState == 0 ||
                page->logic().TaskState == 5)
                return;
            during = Reachable{page->GroupBoxDravo6Backup->isEnabled(), page->ButtonBackup->isEnabled(),
                               tabsEnabled(),
                               page->ButtAuslesen->isEnabled()};
            // Runs right after the snapshot, still inside the operation. Tests use it to inject a
            // fault or pull the line mid-read or mid-write.
            if (hook)
                hook();
        };
    }
    // Also checks ButtonRestore, which Reachable does not record. An hourglass depth of 0 means
    // every hourglass the page raised was taken down again.
    void expectReachableAgain() {
        EXPECT_TRUE(page->GroupBoxDravo6Backup->isEnabled());
        EXPECT_TRUE(page->ButtonBackup->isEnabled());
        EXPECT_TRUE(page->ButtonRestore->isEnabled());
        EXPECT_TRUE(tabsEnabled());
        EXPECT_TRUE(page->ButtAuslesen->isEnabled());
        EXPECT_EQ(screen.hourglassDepth, 0);
    }
    std::filesystem::path file(const std::string& name) const { return program.workFolder() / name; }
    std::size_t writeRequests() const {
        std::size_t count = 0;
        // Modbus function codes 6 and 16 are the single-register and multiple-register writes. The
        // bool adds 0 or 1 per request.
        for (const sim::ModbusRequest& r : bus.requestLog())
            count += r.function == 6 || r.function == 16;
        return count;
    }
    // Texts come in the order the fake screen showed the boxes, so back() is the latest one.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : screen.boxes())
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<QWidget> host;
    QTabWidget* mainTabs = nullptr;
    std::unique_ptr<WatchedBackupPage> page;
    std::optional<Reachable> during;
};

TEST_F(BackupForm, OnlyReadingAndOpeningAreOfferedAtFirstAndTheFactoryBoxFollowsTheGeneration) {
    start("6.0.11");
    // Before any set exists, only reading and opening are enabled; saving and writing are not.
    EXPECT_TRUE(page->ButtAuslesen->isEnabled());
    EXPECT_TRUE(page->btnOpen->isEnabled());
    EXPECT_FALSE(page->ButtSpeichern->isEnabled());
    EXPECT_FALSE(page->ButtSchreiben->isEnabled());
    EXPECT_TRUE(page->BtnApply->isHidden());
    EXPECT_TRUE(page->BtnUndo->isHidden());
    EXPECT_TRUE(page->CheckExpert->isHidden());
    EXPECT_TRUE(page->GroupBoxDravo6Backup->isEnabled());
    EXPECT_EQ(page->ButtonBackup->text().toStdString(), GetText(1106));
}

TEST_F(BackupForm, AReadSetShowsInItsOwnViewAndAGroupClickFillsTheValues) {
    start("4.4.12");
    EXPECT_FALSE(page->GroupBoxDravo6Backup->isEnabled());
    page->show();
    page->ButtAuslesen->click();
    // gtest evaluates the streamed message only when the assertion fails, that is when the list is
    // not empty, so front() is never called on an empty list.
    ASSERT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_EQ(screen.boxes().back().text, GetText(988));
    EXPECT_TRUE(page->ButtSchreiben->isEnabled());
    // One read must leave exactly one grid view under the page.
    const auto views = page->findChildren<TParamBackupCompareGridView*>();
    ASSERT_EQ(views.size(), 1);
    TParamBackupCompareGridView* view = views.front();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), QRect(TParamBackupCompare::kViewLeft, TParamBackupCompare::kViewTop,
                                      TParamBackupCompare::kViewWidth, TParamBackupCompare::kViewHeight));
    QTreeWidgetItem* root = view->TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // The root is named by the serial number given in start.
    EXPECT_EQ(root->text(0).toStdString(), "600111");
    ASSERT_GT(root->childCount(), 0);
    // The slot is called directly instead of clicking. A root click leaves the value table empty.
    view->TreeView1Click(root);
    EXPECT_EQ(view->vleValues->rowCount(), 0) << "the root only expands";
    QTreeWidgetItem* group = root->child(0);
    view->TreeView1Click(group);
    // The expected rows come from the same active dump and the clicked group's name, so the table
    // is checked against the model rather than fixed text.
    const std::vector<ParamDumpRow> rows =
        ParamDumpGroupRows(*page->logic().ActiveDump(), group->text(0).toStdString());
    ASSERT_EQ(view->vleValues->rowCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(view->vleValues->item(0, 0)->text().toStdString(), rows.front().key);
    EXPECT_EQ(view->vleValues->horizontalHeaderItem(1)->text().toStdString(), GetText(1073));
}

TEST_F(BackupForm, TheViewOfASetReadBeforeALanguageSwitchTakesTheNewColumnTitles) {
    // The destructor restores DE even when an ASSERT returns early, so later tests start in DE.
    struct Restore {
        ~Restore() { SetLanguage("DE"); }
    } restore;
    start("4.4.12");
    // Called before the read, so the view is created after the page's first language update and
    // must follow the later ones.
    page->UpdateLanguage();
    page->ButtAuslesen->click();
    const auto views = page->findChildren<TParamBackupCompareGridView*>();
    ASSERT_EQ(views.size(), 1);
    QTableWidget* values = views.front()->vleValues;
    ASSERT_EQ(values->horizontalHeaderItem(1)->text().toStdString(), GetText(1073));
    // The loop ends on DE, so both the loop and Restore leave the language as it was at start.
    for (const char* language : {"EN", "KR", "DE"}) {
        SetLanguage(language);
        page->UpdateLanguage();
        EXPECT_EQ(values->horizontalHeaderItem(0)->text().toStdString(), GetText(1072)) << language;
        EXPECT_EQ(values->horizontalHeaderItem(1)->text().toStdString(), GetText(1073)) << language;
    }
}

TEST_F(BackupForm, TheParameterFileDialogsNameTheirPatternOnce) {
    start("4.4.12");
    QStringList filters;
    {
        // Real Qt dialogs for this block only. Once real is destroyed, InstallScreen below puts
        // the fake screen back.
        QtScreenServices real;
        for (const FileDialogOptions* options : {&page->logic().SaveDialog1, &page->logic().OpenDialog1}) {
            // Fires once the modal dialog's own event loop runs. It collects the dialog's filters
            // and rejects it, so the call returns no file.
            QTimer::singleShot(0, [&filters] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    filters << dialog->nameFilters();
                    dialog->reject();
                }
            });
            if (options == &page->logic().SaveDialog1)
                EXPECT_FALSE(real.saveFileDialog(*options).has_value());
            else
                EXPECT_FALSE(real.openFileDialog(*options).has_value());
        }
    }
    InstallScreen(&screen);
    const QString one = QString::fromStdString(GetText(556)) + " (*.bprm)";
    // Two entries in all means each dialog offered exactly one filter, and save and open offered
    // the same one.
    EXPECT_EQ(filters, (QStringList{one, one}));
}

TEST_F(BackupForm, WhileASetIsReadNoFactoryButtonNorMainTabIsReachableAndBothComeBackOnEveryPath) {
    start("6.0.11");
    showInMainWindow();
    // The delay fault is set once, before both reads below.
    bus.injectFault(1, sim::Fault::delay(2, 0));

    // A read that ends normally.
    watchFrom30();
    page->ButtAuslesen->click();
    // If the bar never passed 30 while the task ran, nothing was recorded and the checks below
    // would prove nothing.
    ASSERT_TRUE(during.has_value()) << "the bar passed 30 %";
    EXPECT_FALSE(during->factory);
    EXPECT_FALSE(during->backupButton);
    EXPECT_FALSE(during->tabs);
    EXPECT_FALSE(during->read);
    EXPECT_EQ(boxTexts().back(), GetText(988));
    expectReachableAgain();

    // A read the instrument stops half-way: every request from then on is refused. It is told as
    // one message, and the set read before stays the one shown.
    clearLogs();
    // Kept to show that a failed read does not replace the set already shown.
    const TDocParamDump* shown = page->logic().ActiveDump();
    // From 30 % on, slave 1 answers every request with an exception fault.
    watchFrom30([this] { bus.injectFault(1, sim::Fault::exception(4, 0)); });
    page->ButtAuslesen->click();
    // The click has returned by now, so the faults are cleared only after the read ended.
    bus.clearFaults(1);
    ASSERT_TRUE(during.has_value());
    EXPECT_FALSE(during->factory);
    EXPECT_FALSE(during->tabs);
    // Exactly one box, naming 600111, however many requests were refused.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{FormatIntegers(GetText(1811), {std::string("600111")})}));
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;
    EXPECT_EQ(page->logic().ActiveDump(), shown);
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
    expectReachableAgain();
    EXPECT_EQ(page->logic().TaskState, CParamBackupCompareLogic::kStateIdle);
}

// On the program's own screen: the boxes are real modal windows, read off and closed as they come up.
TEST_F(BackupForm, AReadCutByALostLineIsToldOnTheRealScreenAndTheSetShownIsNamedAsReadEarlier) {
    start("6.0.11");
    showInMainWindow();
    // A first read that completes, giving the set that must stay shown after the cut one.
    page->ButtAuslesen->click();
    const TDocParamDump* shown = page->logic().ActiveDump();
    ASSERT_NE(shown, nullptr);

    clearLogs();
    std::vector<std::string> seen;
    {
        // Real modal boxes for this block. Their texts are read by the timer below.
        QtScreenServices real;
        QTimer look;
        look.setInterval(5);
        // Every 5 ms, each visible message box whose result is still 0 is recorded and closed with
        // Ok. done() sets a non-zero result, so no box is counted twice.
        QObject::connect(&look, &QTimer::timeout, [&seen] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget);
                    box && box->isVisible() && box->result() == 0) {
                    seen.push_back(box->text().toStdString());
                    box->done(QMessageBox::Ok);
                }
        });
        look.start();
        SimLineOutage outage = SimLineOutage::Of(bus);
        // Pulls the line once the read passes 30 %.
        watchFrom30([&outage] { outage.unplug(); });
        page->ButtAuslesen->click();
        // What the read left queued for afterwards comes up too: its message, and then whatever was
        // queued beside it.
        const std::string told = FormatIntegers(GetText(1811), {std::string("600111")});
        // The message may be posted after the click returns, so this waits up to 30 s for it to be
        // seen at least once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::count(seen.begin(), seen.end(), told) > 0; }, 30000));
        // Three passes let boxes queued behind the message come up and be closed too.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        // The timer stops before the real services go away. The last processEvents delivers
        // whatever is still pending.
        look.stop();
        QCoreApplication::processEvents();
    }
    // The fake screen is back for the checks below.
    InstallScreen(&screen);
    ASSERT_TRUE(during.has_value()) << "the line went while the set was read";
    const std::string cut = FormatIntegers(GetText(1811), {std::string("600111")});
    // Exactly one cut message, however many other boxes came up.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), cut), 1) << ::testing::PrintToString(seen);
    EXPECT_EQ(page->logic().ActiveDump(), shown);
    EXPECT_EQ(page->LabelSet->text().toStdString(),
              FormatIntegers(GetText(2145), {std::string("600111"), std::string("600111")}));
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
}

TEST_F(BackupForm, ASetReadAndSavedIsWrittenBackAndARefusedFileLeavesNoAddressQuestionBehind) {
    start("4.4.12");
    showInMainWindow();
    page->ButtAuslesen->click();
    // The next file dialog returns this path.
    screen.answerDialog(file("saved.bprm").string());
    page->ButtSpeichern->click();
    ASSERT_TRUE(std::filesystem::exists(file("saved.bprm")));

    // A file of another generation is refused; the set read stays active.
    std::string other;
    {
        std::ifstream in(file("saved.bprm"), std::ios::binary);
        other.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Twelve is the length of DeviceType=4, so only the digit changes, to 5.
    other.replace(other.find("DeviceType=4"), 12, "DeviceType=5");
    const std::size_t address = other.find("\r\nModbusAddress=");
    ASSERT_NE(address, std::string::npos);
    // Replaces everything from the CRLF before ModbusAddress= up to the next CRLF. Searching from
    // address + 2 skips the leading one. If the line reads ModbusAddress=1, the span is 2 + 14 + 1
    // = 17 characters.
    other.replace(address, other.find("\r\n", address + 2) - address, "\r\nModbusAddress=9");
    std::ofstream(file("other.bprm"), std::ios::binary) << other;
    screen.answerDialog(file("other.bprm").string());
    page->btnOpen->click();
    // The refused file leaves the read set active, so the write below sends the instrument's own
    // set.
    EXPECT_EQ(boxTexts().back(), GetText(189));

    clearLogs();
    // Yes to the write question.
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              GetText(190) + "\n" + GetText(191) + "\n" + GetText(192),
                              GetText(989)}))
        << "no address question, no missing file";
    // More than 20 writes shows the set itself went out, not just the reset.
    EXPECT_GT(writeRequests(), 20u);
    ASSERT_FALSE(writes(Softreset).empty());
    // writes returns indices into the request log. The reset having the last index means no
    // request followed it.
    EXPECT_EQ(writes(Softreset).back(), bus.requestLog().size() - 1) << "the reset ends the restore";
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(BackupForm, ARestoreThatFailsPartWayEndsInOneIncompleteBoxWithThePageIdle) {
    start("4.4.12");
    showInMainWindow();
    page->ButtAuslesen->click();
    screen.answerDialog(file("restore.bprm").string());
    page->ButtSpeichern->click();

    clearLogs();
    std::size_t writtenAtFault = 0;
    // Notes how many writes were sent when the fault starts, then makes slave 1 refuse everything
    // after that.
    watchFrom30([this, &writtenAtFault] {
        writtenAtFault = writeRequests();
        bus.injectFault(1, sim::Fault::exception(4, 0));
    });
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    bus.clearFaults(1);
    ASSERT_TRUE(during.has_value());
    EXPECT_FALSE(during->tabs);

    const std::vector<std::string> boxes = boxTexts();
    // Expects the question and one incomplete box, nothing more.
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    const auto* set = dynamic_cast<const TDocParamDumpDev*>(page->logic().ActiveDump());
    ASSERT_NE(set, nullptr);
    // Between one entry and the number of writes sent before the fault.
    EXPECT_GT(set->WrittenEntries(), 0u);
    EXPECT_LE(set->WrittenEntries(), writtenAtFault);
    // The instrument refused: no write sent without a reply.
    EXPECT_EQ(boxes[1], FormatIntegers(GetText(2146), {std::string("600111")}) + "\n" +
                            FormatIntegers(GetText(2147), {static_cast<long long>(set->WrittenEntries())}) +
                            "\n" + GetText(2149));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    // No reset follows a restore that failed.
    EXPECT_TRUE(writes(Softreset).empty());
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
    EXPECT_TRUE(page->lblTask->text().isEmpty());
    EXPECT_TRUE(page->ButtAuslesen->isEnabled());
    EXPECT_TRUE(page->ButtSchreiben->isEnabled());
    EXPECT_TRUE(tabsEnabled());
    EXPECT_EQ(window.commState, 3);
}

TEST_F(BackupForm, ARestoreCutByTheLineSaysSoFirstWithThePageIdleAndPollsOnlyAfterwards) {
    start("4.4.12");
    showInMainWindow();
    page->ButtAuslesen->click();
    screen.answerDialog(file("cut.bprm").string());
    page->ButtSpeichern->click();

    clearLogs();
    SimLineOutage outage = SimLineOutage::Of(bus);
    watchFrom30([&outage] { outage.unplug(); });
    struct AtTheBox {
        int commState = -1;
        int task = -1;
        int bar = -1;
        bool readEnabled = false;
        int hourglass = -1;
    };
    std::optional<AtTheBox> atIncomplete;
    // Snapshots the page at the first box reporting the cut write for 600111. Later boxes leave
    // the snapshot unchanged.
    screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
        if (testsupport::WriteCutSaid(box.text, "600111") && !atIncomplete)
            atIncomplete = AtTheBox{window.commState, page->logic().TaskState, page->AdvSmoothProgressBar1->value(),
                                    page->ButtAuslesen->isEnabled(), screen.hourglassDepth};
    };
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    // Cleared before the locals it captures by reference go out of scope.
    screen.onMessageBox = nullptr;

    ASSERT_TRUE(during.has_value()) << "the line went while the set was written";
    // The question, the one line-gone box as the request meets the pulled line (naming the port and the
    // instrument on it), and the page's one message.
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    // The line-gone box must name this port.
    const std::string path = CDeviceContainer::getInstance()->getSelectedDevice()->getInterfaceSettings()->getPortName();
    EXPECT_TRUE(linecut::LineGoneBox(screen.boxes()[1], path)) << boxes[1];
    EXPECT_NE(boxes[1].find(GetText(25) + " 600111"), std::string::npos) << boxes[1];
    const auto* set = dynamic_cast<const TDocParamDumpDev*>(page->logic().ActiveDump());
    ASSERT_NE(set, nullptr);
    // The count in the page's box must equal the set's own written-entry count.
    EXPECT_EQ(testsupport::EntriesSaidWritten(boxes[2], "600111"), set->WrittenEntries()) << boxes[2];
    ASSERT_TRUE(atIncomplete.has_value());
    EXPECT_EQ(atIncomplete->commState, CPollingPause::kIdle) << "polling resumes only after the box";
    EXPECT_EQ(atIncomplete->task, CParamBackupCompareLogic::kStateIdle);
    EXPECT_EQ(atIncomplete->bar, 0);
    EXPECT_TRUE(atIncomplete->readEnabled);
    EXPECT_EQ(atIncomplete->hourglass, 0);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_EQ(window.commState, CPollingPause::kPolling);
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
    EXPECT_TRUE(writes(Softreset).empty());
}

TEST_F(BackupForm, TheAddressAskedAboutIsThatOfTheSetBeingWritten) {
    start("4.4.12");
    showInMainWindow();
    // A file saved from this instrument, its address then changed to 9, and opened: the last file.
    page->ButtAuslesen->click();
    screen.answerDialog(file("nine.bprm").string());
    page->ButtSpeichern->click();
    std::string text;
    {
        std::ifstream in(file("nine.bprm"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = text.find("\r\nModbusAddress=");
    ASSERT_NE(at, std::string::npos);
    // The same span replacement as in the refused-file test: the address line becomes 9.
    text.replace(at, text.find("\r\n", at + 2) - at, "\r\nModbusAddress=9");
    std::ofstream(file("nine.bprm"), std::ios::binary) << text;
    screen.answerDialog(file("nine.bprm").string());
    page->btnOpen->click();

    // A set read now and written straight back: nothing asked about addresses, no file looked for.
    page->ButtAuslesen->click();
    clearLogs();
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    const std::string question = GetText(190) + "\n" + GetText(191) + "\n" + GetText(192);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{question, GetText(989)}));
    EXPECT_FALSE(writes(Softreset).empty());

    // The file's set names its own address; No writes nothing.
    screen.answerDialog(file("nine.bprm").string());
    page->btnOpen->click();
    clearLogs();
    // The first answer takes the write question and the second declines the address question.
    screen.answer(MsgResult::Yes);
    screen.answer(MsgResult::No);
    page->ButtSchreiben->click();
    ASSERT_EQ(boxTexts().size(), 2u);
    // rfind at position 0 checks that box 2 starts with the formatted text for 9, 9 and 1.
    EXPECT_EQ(boxTexts()[1].rfind(FormatIntegers(GetText(1070), {std::string("9"), std::string("9"),
                                                                 std::string("1")}),
                                  0),
              0u)
        << boxTexts()[1];
    EXPECT_EQ(writeRequests(), 0u);
}

TEST_F(BackupForm, ASetOfAnotherGenerationIsRefusedBeforeAnyQuestion) {
    start("4.4.12");
    page->ButtAuslesen->click();
    // As a set read from a generation-5 instrument would be.
    page->logic().ActiveDump()->SetProperty(TDocParamDump::PropDeviceType, std::int32_t{5});
    clearLogs();
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    // One box only: the refusal comes before the write question, so the queued Yes is not used.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{GetText(189)}));
    EXPECT_EQ(writeRequests(), 0u);
}

TEST_F(BackupForm, AFinishedWriteEndsAtTheFullBarAndAPageShownAfreshStartsEmpty) {
    start("4.4.12");
    showInMainWindow();
    page->ButtAuslesen->click();
    int barAtDone = -1;
    // Records the bar at the moment the finished box shows.
    screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
        if (box.text == GetText(989))
            barAtDone = page->AdvSmoothProgressBar1->value();
    };
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    screen.onMessageBox = nullptr;
    EXPECT_EQ(barAtDone, 100);
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0) << "faded afterwards";

    // A write declined at its question leaves the bar where the bracket put it; the next visit
    // starts empty.
    screen.answer(MsgResult::No);
    page->ButtSchreiben->click();
    // Hiding the page and showing it again through ShowPage must bring the bar back to 0, wherever
    // the declined write left it.
    page->hide();
    page->ShowPage();
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
}

} // namespace

} // namespace params_ui_TParamBackupCompare_test

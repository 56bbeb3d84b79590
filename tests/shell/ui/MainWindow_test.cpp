#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TfrmMain.h"

#include "../ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixFrame.h"
#include "shell/CMainTabs.h"
#include "shell/SProjectManager.h"
#include "support/FakeScreenServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace shell_ui_MainWindow_test {

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.write("Resources/Images/Logo.bmp", logo);
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    std::string settingsText() const {
        std::ifstream in(program.folder() / "get-tarvo-5.INI", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string table = ProgramTextTable();
    std::string logo = ProgramResource("Images/Logo.bmp");
    TempProgramFolder program;
};

std::vector<int> visibleTabs(const TfrmMain& window) {
    std::vector<int> tabs;
    for (int i = 0; i < window.pcCtrl->count(); ++i)
        if (window.pcCtrl->isTabVisible(i))
            tabs.push_back(i);
    return tabs;
}

} // namespace

TEST_F(MainWindowTest, AFreshStartShowsTheConnectionTabAnEmptyGridAndNoPortAndClosingWritesTheFile) {
    auto* window = new TfrmMain;
    window->show();
    EXPECT_EQ(window->windowTitle(), "get Tarvo");
    EXPECT_EQ(visibleTabs(*window), std::vector<int>{tsConnection});
    EXPECT_EQ(window->pcCtrl->tabText(tsConnection), QString::fromStdString(GetText(2)));

    QAbstractItemModel* grid = window->StringGridDeviceConnections->model();
    EXPECT_EQ(grid->columnCount(), 13);
    EXPECT_EQ(grid->rowCount(), 1) << "one empty data row under the header";
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), QString::fromStdString(GetText(35)));
    EXPECT_EQ(grid->headerData(11, Qt::Horizontal).toString(), QString::fromStdString(GetText(40)));
    EXPECT_TRUE(grid->data(grid->index(0, 2)).toString().isEmpty());

    EXPECT_EQ(window->cboComPort->currentIndex(), -1);
    EXPECT_FALSE(window->MenuItemExtras_ShowSerialMonitor->isChecked());
    EXPECT_EQ(window->GetFilterMode(), 0);
    EXPECT_FALSE(window->LogoBmp->pixmap().isNull()) << "the logo comes from Resources/Images";

    EXPECT_TRUE(window->close());
    delete window;
    const std::string file = settingsText();
    EXPECT_NE(file.find("[Programm]\nTop="), std::string::npos);
    // The adjust tab and the parameter tab store their modes as they go.
    EXPECT_NE(
        file.find("ExternalReferenceFile=ml_one.mcf\ninterfacePort=\nAddjustmentIndex=0\nParameterIndex=1\n\n"
                  "[LanguageSelected]\nLanguage=DE\n"),
        std::string::npos);
}

TEST_F(MainWindowTest, AStoredPortPathIsSelectedAndAddedWhenTheSystemDoesNotListIt) {
    program.writeSettings("[Programm]\ninterfaceIndex=0\nMonitor=1\ninterfacePort=/tmp/tarvo-sim/ttySIM0\n");
    TfrmMain window;
    window.show();
    EXPECT_EQ(window.cboComPort->currentText(), "/tmp/tarvo-sim/ttySIM0");
    EXPECT_TRUE(window.MenuItemExtras_ShowSerialMonitor->isChecked());
}

TEST_F(MainWindowTest, StatusPanelZeroTakesTheTextAndOtherPanelsPutTextSeventySixFirst) {
    TfrmMain window;
    SProjectManager::GetInstance()->SetStatusText(0, "12");
    SProjectManager::GetInstance()->SetStatusText(1, "34");
    EXPECT_EQ(window.statusBar()->currentMessage(), "12");
    EXPECT_EQ(window.StatusPanel1->text(), QString::fromStdString(GetText(76) + "34"));
}

TEST_F(MainWindowTest, ALoggerRecordingHidesItsFourTabsAndAnotherCallerNothing) {
    TfrmMain window;
    window.show();
    for (int sheet : {tsJustieren, tsMixer, tsParameter})
        window.SetTabSheetVisible(sheet, true);
    SProjectManager::GetInstance()->SetTabsVisible(false, 2);
    EXPECT_EQ(visibleTabs(window), (std::vector<int>{tsConnection, tsMixer, tsJustieren, tsParameter}));
    SProjectManager::GetInstance()->SetTabsVisible(false, 0);
    EXPECT_TRUE(visibleTabs(window).empty());
}

TEST_F(MainWindowTest, ATabClickedDuringARecordingIsTheTabShownAfterTheQuestionNotTheOneThenAtItsPlace) {
    TfrmMain window;
    window.show();
    struct Case {
        const char* name;
        std::vector<int> shownBehind; // while the save question is open
        std::vector<int> hiddenBehind;
        int active;
    };
    const Case cases[] = {
        {"the run ends and gives its tabs back", {tsConnection, tsJustieren, tsMixer, tsParameter}, {}, tsDevice},
        {"the tab clicked leaves the row", {tsConnection}, {tsDevice}, tsDataLogger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A logger recording: its four tabs hidden, the device and the logger tab shown, the logger's
        // active.
        for (int sheet = 0; sheet < CMainTabs::kSheetCount; ++sheet)
            window.SetTabSheetVisible(sheet, sheet == tsDevice || sheet == tsDataLogger);
        window.SetActivePage(tsDataLogger);
        int asked = 0;
        window.PageRoutine().LoggerMayLeave = [&] {
            ++asked;
            for (int sheet : c.shownBehind)
                window.SetTabSheetVisible(sheet, true);
            for (int sheet : c.hiddenBehind)
                window.SetTabSheetVisible(sheet, false);
            return true;
        };
        QTabBar* bar = window.pcCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tsDevice).center());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(window.pcCtrl->currentIndex(), c.active);
    }
}

TEST_F(MainWindowTest, ARefusingAdjustFrameKeepsTheWindowOpenAfterTheLoggerWasAsked) {
    TfrmMain window;
    window.show();
    bool loggerAsked = false;
    window.adjustFrameCanClose = [] { return false; };
    window.loggerFrameCanClose = [&] {
        loggerAsked = true;
        return true;
    };
    window.SetCommState(3);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(loggerAsked);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetCommState(), 3);
}

TEST_F(MainWindowTest, AMixThatRunsKeepsTheWindowOpenAndItsPollingAsItWas) {
    FakeScreenServices screen;
    TfrmMain window;
    window.show();
    window.adjustFrameCanClose = [] { return true; };
    window.loggerFrameCanClose = [] { return true; };
    TMixDocProject& project = *window.MixerFrame->Project();
    project.SetRunState(TMixDocProject::kRunMixing);
    const int state = window.GetCommState();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.GetCommState(), state);
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_EQ(screen.boxes().back().caption, "getTarvo");
    project.SetRunState(TMixDocProject::kRunStopped);
}

TEST_F(MainWindowTest, ALibraryExceptionLeavingAHandlerNamesItsClassMessageAndSender) {
    FakeScreenServices screen;
    TfrmMain window;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { throw std::out_of_range("vector index"); });
    timer.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.exceptionsWindows().empty(); }, 60000));
    const auto windows = screen.exceptionsWindows();
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(windows[0].chain);
    EXPECT_EQ(windows[0].chain->back().getMessage(), GetText(123) + "std::out_of_range->" + GetText(124) +
                                                         "vector index->Stack-Trace:Sender:QTimer");
    EXPECT_EQ(windows[0].chain->back().getClassName(), "TfrmMain");
}

TEST(QtScreenServices, AWorkerNeverWaitsForTheUserInterfaceThread) {
    QtScreenServices screen;
    QMainWindow window;
    screen.setMainWidgets(&window, window.statusBar());

    std::atomic<bool> done{false};
    MsgResult questionAnswer = MsgResult::Ok;
    std::thread worker([&] {
        screen.messageBox("notice", "caption", MsgButtons::Ok, MsgIcon::Information);
        questionAnswer =
            screen.messageBox("question?", "caption", MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes);
        screen.setStatusText("from a worker");
        EXPECT_FALSE(screen.isUiThread());
        done = true;
    });
    // The user-interface thread is busy and runs no events while the worker makes its calls.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(questionAnswer, MsgResult::Yes);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());

    // Once events run, the queued notice shows (closed here by a timer) and the status text arrives.
    bool sawNotice = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text() == "notice") {
                sawNotice = true;
                box->accept();
            }
        }
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawNotice; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.statusBar()->currentMessage() == "from a worker"; }, 60000));
}

TEST_F(MainWindowTest, AnUnreadableReferenceListStartsEmptyAndIsReportedOnceTheWindowIsUp) {
    program.write("References.RefInstr",
                  "01.01.2024 do not edit\n----\nReference Count:\tmany\n\t123456\t\t\n");
    FakeScreenServices screen;
    TfrmMain window;
    ASSERT_NE(window.referenceDeviceList(), nullptr);
    EXPECT_TRUE(window.referenceDeviceList()->GetDevices().empty());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.exceptionsWindows().empty(); }, 60000));
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
}

TEST_F(MainWindowTest, TheReferenceListWindowListsTheDevicesWithItsCaptions) {
    program.write("References.RefInstr",
                  "01.01.2024 do not edit\n----\nReference Count:\t1\nR1\t123456\tbench\tfalse\t\n");
    TfrmMain window;
    window.show();
    QString title;
    int rows = -1;
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "RefDeviceListHost" && w->isVisible()) {
                title = w->windowTitle();
                if (auto* table = w->findChild<QTableWidget*>("strRefDeviceList"))
                    rows = table->rowCount();
                w->close();
            }
    });
    SProjectManager::GetInstance()->ShowReferenceDeviceList();
    EXPECT_EQ(title, QString::fromStdString(GetText(58)).remove('&'));
    EXPECT_EQ(rows, 1);
}

namespace {

// The second series' overview: inside the "Informationen" box each value stands on its label's row,
// to its right.
TEST_F(MainWindowTest, TheSecondSeriesOverviewShowsEachValueBesideItsLabelInsideTheInformationBox) {
    TfrmMain window;
    window.show();
    window.SetTabSheetVisible(tsDeviceTrelvan, true);
    window.pcCtrl->setCurrentIndex(tsDeviceTrelvan);
    QWidget* sheet = window.pcCtrl->widget(tsDeviceTrelvan);
    const auto boxes = sheet->findChildren<QGroupBox*>("GroupBoxDeviceInformation");
    ASSERT_EQ(boxes.size(), 1u);
    QGroupBox* box = boxes[0];
    EXPECT_EQ(box->title().toStdString(), GetText(18));
    const std::pair<const char*, const char*> rows[] = {
        {"lblDevTrelvanSerialNumber", "txtDevTrelvanSerialNumber"},
        {"lblDevTrelvanFlow", "txtDevTrelvanFlow"},
        {"lblDevTrelvanSetpoint", "txtDevTrelvanSetpoint"},
        {"lblDevTrelvanTotal", "txtDevTrelvanTotal"},
    };
    for (const auto& [labelName, valueName] : rows) {
        const auto labels = sheet->findChildren<QLabel*>(labelName);
        const auto values = sheet->findChildren<QLabel*>(valueName);
        ASSERT_EQ(labels.size(), 1u) << labelName;
        ASSERT_EQ(values.size(), 1u) << valueName;
        QLabel* label = labels[0];
        QLabel* value = values[0];
        EXPECT_TRUE(box->isAncestorOf(label)) << labelName;
        EXPECT_TRUE(box->isAncestorOf(value)) << valueName;
        EXPECT_TRUE(label->isVisible() && value->isVisible()) << valueName;
        const QRect l(label->mapTo(box, QPoint(0, 0)), label->size());
        const QRect v(value->mapTo(box, QPoint(0, 0)), value->size());
        EXPECT_GE(v.left(), l.right()) << valueName << " to the right of its label";
        EXPECT_LE(std::abs(v.center().y() - l.center().y()), 2) << valueName << " on its label's row";
        EXPECT_FALSE(label->text().isEmpty()) << labelName;
    }
    // Below the values the overview's heading stands directly above its memo; the versions, which
    // the second series' polling never fills, show no rows.
    auto* heading = sheet->findChild<QLabel*>("LabelUebersichtTrelvan");
    auto* memo = sheet->findChild<QPlainTextEdit*>(QString::fromUtf8("MemoÜbersicht2"));
    auto* total = sheet->findChild<QLabel*>("txtDevTrelvanTotal");
    ASSERT_TRUE(heading && memo && total);
    EXPECT_EQ(heading->text().toStdString(), GetText(20));
    const QRect h(heading->mapTo(box, QPoint(0, 0)), heading->size());
    const QRect m(memo->mapTo(box, QPoint(0, 0)), memo->size());
    const QRect t(total->mapTo(box, QPoint(0, 0)), total->size());
    EXPECT_GT(h.top(), t.bottom()) << "the heading below the values";
    EXPECT_GE(m.top(), h.bottom()) << "the memo below its heading";
    EXPECT_LE(m.top() - h.bottom(), 12) << "the memo right below its heading";
    for (const char* version : {"lblDevTrelvanSWVer", "lblDevTrelvanHWVer"}) {
        auto* label = sheet->findChild<QLabel*>(version);
        EXPECT_TRUE(!label || !label->isVisible()) << version;
    }
}

} // namespace

} // namespace shell_ui_MainWindow_test

// Line work that lets the window's events run (a wait that keeps the window painting, a scan between
// its addresses, a recorder's stop) runs inside a line operation, and no click starts other line work
// meanwhile: the first test holds every place of the program that lets events run to the one path
// (LetEventsRun), the others fire Suche starten, a grid row and a page button inside such a wait and
// find each refused, while the window still repaints and its timers still tick.

#include "params/ui/TParamFilter.h"

#include "../../params/ui/DemoProgram.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/WaitAndAverage.h"
#include "shell/CLineOperation.h"
#include "shell/ui/TDeviceGridView.h"
#include "support/SourceFile.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace shell_ui_NoClickInsideAWait_test {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

TEST(NoClickInsideAWait, EveryPlaceThatLetsEventsRunGoesThroughTheOnePath) {
    const fs::path root =
        testsupport::SourceFile(__FILE__).parent_path().parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "foundation" / "LetEventsRun.h")) << root;
    // The path itself, the screen's implementation under it and the declarations of the seam.
    const std::set<std::string> allowed = {
        "foundation/LetEventsRun.cpp: screen.processEvents();",
        "foundation/LetEventsRun.cpp: Rule()([&screen] { screen.processEvents(); });",
        "shell/ui/QtScreenServices.cpp: void QtScreenServices::processEvents() {",
        "shell/ui/QtScreenServices.cpp: QCoreApplication::processEvents();",
        // Polling's idle tick: nothing is on the line, the user's clicks are welcome.
        "shell/CCommStateMachine.cpp: Screen().processEvents();",
        // The main menu's host, which the main window sets to LetEventsRun.
        "shell/CMainMenuCommands.cpp: host_.processEvents();",
        "shell/ui/TfrmMain.cpp: host.processEvents = [] { LetEventsRun(); };",
    };
    std::vector<std::string> outside;
    for (const fs::path& source : testsupport::ProgramSourceFiles(root)) {
        std::ifstream in(source);
        const std::string file = fs::relative(source, root).generic_string();
        for (std::string line; std::getline(in, line);) {
            const std::string text = trimmed(line);
            if (text.rfind("//", 0) == 0)
                continue;
            const bool runsEvents = text.find("processEvents(") != std::string::npos ||
                                    text.find("QEventLoop") != std::string::npos;
            const bool declaration = text.find("void processEvents()") != std::string::npos &&
                                     text.find("QtScreenServices::") == std::string::npos;
            if (runsEvents && !declaration && !allowed.count(file + ": " + text))
                outside.push_back(file + ": " + text);
        }
    }
    EXPECT_TRUE(outside.empty()) << "let events run through LetEventsRun (or WaitMs): "
                                 << ::testing::PrintToString(outside);
}

// The rule's own row: a wait outside any operation is one, and lets polling's tick through.
TEST(NoClickInsideAWait, AWaitThatLetsEventsRunIsALineOperationThatLetsPollingTick) {
    FakeScreenServices screen;
    std::vector<bool> running;
    std::vector<bool> searchAllowed;
    std::vector<bool> tickAllowed;
    screen.onProcessEvents = [&] {
        running.push_back(CLineOperation::Running());
        searchAllowed.push_back(CLineOperation::Allows("btnSearchStart"));
        tickAllowed.push_back(CLineOperation::Allows("TimerCommunication"));
    };
    ASSERT_FALSE(CLineOperation::Running());
    WaitMs(3, true);
    screen.onProcessEvents = nullptr;
    ASSERT_FALSE(running.empty());
    EXPECT_EQ(std::set<bool>(running.begin(), running.end()), std::set<bool>{true});
    EXPECT_EQ(std::set<bool>(searchAllowed.begin(), searchAllowed.end()), std::set<bool>{false});
    EXPECT_EQ(std::set<bool>(tickAllowed.begin(), tickAllowed.end()), std::set<bool>{true});
    EXPECT_FALSE(CLineOperation::Running()) << "the wait's operation ends with it";
}

class NoClickInsideTheSwitchOn : public params_ui_DemoProgram::DemoProgram {
protected:
    int requestsOnTheFirstBus() const { return static_cast<int>(bus.requestLog().size()); }
};

// "Geraet einschalten" on the second-series row: the instrument takes two seconds to start measuring,
// and the window keeps its events running meanwhile.
TEST_F(NoClickInsideTheSwitchOn, SearchGridRowAndPageButtonAreRefusedWhileTheWindowStillPaintsAndTicks) {
    writeSettings(true);
    openParameterTab(4, "500415");
    const int secondSeriesRow = rowOf("200505");
    ASSERT_GT(secondSeriesRow, 0);
    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName("200505");
    ASSERT_TRUE(device);
    // Off first, as the user found it.
    device->setDeviceIsOn(false);
    window->setDeviceGridCurrentRow(secondSeriesRow);

    TDeviceGridView* grid = window->StringGridDeviceConnections;
    frame->PageControl1->setCurrentIndex(0);
    ASSERT_EQ(frame->PanelFrameContainer->findChild<TParamFilter*>(), nullptr);
    int paints = 0;
    int ticks = 0;
    bool fired = false;
    int requestsAfterClicks = -1;
    int requestsBefore = 0;
    struct PaintCounter : QObject {
        int* paints;
        explicit PaintCounter(int* counter) : paints(counter) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++*paints;
            return false;
        }
    } counter(&paints);
    screen.onProcessEvents = [&] {
        if (!fired && CDeviceContainer::getInstance()->getDeviceByName("200505") &&
            !device->getDeviceIsOn() && window->GetCommState() != 3) {
            fired = true;
            requestsBefore = requestsOnTheFirstBus();
            window->installEventFilter(&counter);
            QTimer::singleShot(0, window, [&ticks] { ++ticks; });
            window->update();
            window->btnSearchStart->click();
            const QRect row = grid->visualRect(grid->model()->index(1, 2));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageFilter], Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        if (fired && requestsAfterClicks < 0)
            requestsAfterClicks = requestsOnTheFirstBus() - requestsBefore;
    };
    window->MnuDeviceEnabled->trigger();
    screen.onProcessEvents = nullptr;
    window->removeEventFilter(&counter);

    ASSERT_TRUE(fired) << "the switch-on let no events run";
    EXPECT_TRUE(device->getDeviceIsOn());
    EXPECT_EQ(requestsAfterClicks, 0) << "a click inside the wait talked to the first bus";
    EXPECT_FALSE(CDeviceContainer::getInstance()->isScanning());
    EXPECT_EQ(window->deviceGridCurrentRow(), secondSeriesRow) << "the grid click was refused";
    EXPECT_EQ(window->DeviceGrid().Cell(2, secondSeriesRow), "200505")
        << "the grid was not cleared by a search";
    EXPECT_EQ(frame->PanelFrameContainer->findChild<TParamFilter*>(), nullptr)
        << "the page button was refused";
    EXPECT_GE(ticks, 1) << "the timers tick inside the wait";
    EXPECT_GE(paints, 1) << "the window paints inside the wait";
}

} // namespace

} // namespace shell_ui_NoClickInsideAWait_test

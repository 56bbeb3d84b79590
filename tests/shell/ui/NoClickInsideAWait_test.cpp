// Line work that lets the window's events run (a wait that keeps the window painting, a scan between
// its addresses, a recorder's stop) runs inside a line operation, and no input starts other line work
// meanwhile: the first test holds every place of the program that lets events run to the one path
// (LetEventsRun), the next every kind of operation to a row of the table below. Each row presses, as a
// user does, what the main window offers inside its wait: clicks, keys, every shortcut the window has
// and the window system's close. None gets past the application's gate, while the window still
// repaints and its timers still tick, and a box the wait shows takes its answer; afterwards the same
// shortcuts and the close reach the window again.

#include "params/ui/TFormFirmwareUpdate.h"
#include "params/ui/TParamFilter.h"

#include "../../params/ui/DemoProgram.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"
#include "foundation/WaitAndAverage.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CLineOperation.h"
#include "shell/ui/TDeviceGridView.h"
#include "sim/SimBootloader.h"
#include "support/FakeMainWindowServices.h"
#include "support/SourceFile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <regex>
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

// The kinds of wait the gate knows: it asks only whether an operation runs (CLineOperation::Running),
// and an operation is a CLineOperation::Scope, named by what runs. A pass of events outside any is the
// implicit "a wait on the line". Rows for the main window's below; the firmware update runs in its
// modal dialog, which its own row drives (NoInputInsideTheFirmwareUpdate).
struct Wait {
    const char* what;
    const char* caseName;
};
const Wait kMainWindowWaits[] = {
    {"a wait on the line", "ASwitchOnWaitingForTheInstrument"},
    {"the search", "TheSearch"},
    {"the restore of the instruments", "TheStartUpRestore"},
    {"the transfer of a parameter set", "AParameterSetsRead"},
};
constexpr const char* kFirmwareUpdate = "Firmware-Update";

TEST(NoClickInsideAWait, EveryKindOfOperationTheProgramBeginsHasARow) {
    const fs::path root =
        testsupport::SourceFile(__FILE__).parent_path().parent_path().parent_path().parent_path();
    const std::regex scope(R"re(CLineOperation::Scope\s+\w+\s*[({]\s*("([^"]*)")?)re");
    std::set<std::string> begun;
    for (const fs::path& source : testsupport::ProgramSourceFiles(root)) {
        std::ifstream in(source);
        const std::string file = fs::relative(source, root).generic_string();
        for (std::string line; std::getline(in, line);) {
            std::smatch found;
            if (trimmed(line).rfind("//", 0) != 0 && std::regex_search(line, found, scope))
                begun.insert(found[1].matched ? found[2].str() : file + ": " + trimmed(line));
        }
    }
    std::set<std::string> rows = {kFirmwareUpdate};
    for (const Wait& wait : kMainWindowWaits)
        rows.insert(wait.what);
    EXPECT_EQ(begun, rows) << "an operation without a row, or one named at run time";
}

// What got past the gate to a widget, an action or a QShortcut while it lives: presses, keys,
// shortcuts, the window system's closes. A shortcut is stopped here (its handler would open windows;
// that it arrived is the finding), and so is a close of the window kept open.
class PastTheGate : public QObject {
public:
    explicit PastTheGate(QWidget* keptOpen = nullptr) : keptOpen_(keptOpen) {
        qApp->installEventFilter(this);
    }
    ~PastTheGate() override { qApp->removeEventFilter(this); }

    std::vector<std::string> arrived;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!receiver->isWidgetType() && !qobject_cast<QAction*>(receiver) &&
            !qobject_cast<QShortcut*>(receiver))
            return false;
        const std::string name = receiver->objectName().toStdString();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            arrived.push_back("press on " + name);
            return false;
        case QEvent::KeyPress:
            arrived.push_back("key " +
                              QKeySequence(static_cast<QKeyEvent*>(event)->key()).toString().toStdString() +
                              " to " + name);
            return false;
        case QEvent::Shortcut:
            arrived.push_back(static_cast<QShortcutEvent*>(event)->key().toString().toStdString() + " to " +
                              name);
            return true;
        case QEvent::Close:
            if (!event->spontaneous())
                return false;
            arrived.push_back("close of " + name);
            if (receiver != keptOpen_)
                return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* keptOpen_;
};

// The close the window system sends for the window's close box (or its key).
void closeAsTheWindowSystemDoes(QWidget* window) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// The window the keys go to: a shortcut acts only in the active window.
bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 10000);
}

class NoInputInsideAWait : public params_ui_DemoProgram::DemoProgram,
                           public ::testing::WithParamInterface<Wait> {
protected:
    void TearDown() override {
        CDeviceContainer::getInstance()->setScanAddressesForTesting({});
        DemoProgram::TearDown();
    }

    // Every shortcut the main window has ("keys to name"), or only those Qt lets act now (an entry
    // hidden in its menu has none, a disabled one neither).
    std::set<std::string> shortcuts(bool actingOnly) const {
        std::set<std::string> named;
        for (const QAction* action : window->findChildren<QAction*>())
            if (!action->shortcut().isEmpty() && (!actingOnly || action->isEnabled()))
                named.insert(action->shortcut().toString().toStdString() + " to " +
                             action->objectName().toStdString());
        for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
            if (!actingOnly || shortcut->isEnabled())
                named.insert(shortcut->key().toString().toStdString() + " to " +
                             shortcut->objectName().toStdString());
        return named;
    }
    void pressEveryShortcutAndClose() {
        for (const std::string& shortcut : shortcuts(false))
            QTest::keySequence(
                window, QKeySequence(QString::fromStdString(shortcut.substr(0, shortcut.find(" to ")))));
        closeAsTheWindowSystemDoes(window);
    }

    // Inside the wait: everything the main window offers, pressed as a user does; what got through.
    std::vector<std::string> pressEverything() {
        EXPECT_TRUE(activate(window));
        PastTheGate gate(window);
        TDeviceGridView* grid = window->StringGridDeviceConnections;
        QTest::mouseClick(window->btnSearchStart, Qt::LeftButton);
        const int otherRow = window->deviceGridCurrentRow() == 1 ? 2 : 1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(otherRow, 2)).center());
        if (frame && frame->isVisible())
            QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageFilter], Qt::LeftButton);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        pressEveryShortcutAndClose();
        return gate.arrived;
    }

    // Inside the wait: a box the wait shows takes a click, a shortcut and its close.
    std::vector<std::string> answerABoxOfTheWait() {
        QDialog box(window);
        box.setObjectName("BoxOfTheWait");
        auto* ok = new QPushButton("OK", &box);
        ok->setObjectName("OK");
        auto* copy = new QShortcut(QKeySequence("Ctrl+K"), &box);
        copy->setObjectName("Copy");
        box.show();
        EXPECT_TRUE(activate(&box));
        PastTheGate gate;
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::keySequence(&box, QKeySequence("Ctrl+K"));
        closeAsTheWindowSystemDoes(&box);
        EXPECT_FALSE(box.isVisible()) << "the box's close box closes it";
        return gate.arrived;
    }
};

TEST_P(NoInputInsideAWait, ClicksKeysShortcutsAndTheCloseAreRefusedWhileTheWindowPaintsAndTicks) {
    const Wait wait = GetParam();
    const std::string what = wait.what;
    std::shared_ptr<CDeviceNew> switchedOn;
    // Each wait as a user reaches it; the presses go in at its first pass of events.
    std::function<bool()> ready = [] { return true; };
    std::function<void()> begin;
    std::function<bool()> over;
    if (what == "a wait on the line") {
        // "Geraet einschalten" on the second-series row: the instrument takes two seconds to start
        // measuring, and the window keeps its events running meanwhile.
        writeSettings(true);
        ASSERT_NO_FATAL_FAILURE(openParameterTab(4, "500415"));
        const int secondSeriesRow = rowOf("200505");
        ASSERT_GT(secondSeriesRow, 0);
        switchedOn = CDeviceContainer::getInstance()->getDeviceByName("200505");
        ASSERT_TRUE(switchedOn);
        switchedOn->setDeviceIsOn(false);
        window->setDeviceGridCurrentRow(secondSeriesRow);
        ready = [this, switchedOn] { return !switchedOn->getDeviceIsOn() && window->GetCommState() != 3; };
        begin = [this] { window->MnuDeviceEnabled->trigger(); };
        over = [] { return true; };
    } else if (what == "the search") {
        writeSettings(false);
        ASSERT_NO_FATAL_FAILURE(openParameterTab(3, "500415"));
        CDeviceContainer::getInstance()->setScanAddressesForTesting({4, 5, 6});
        ready = [] { return CDeviceContainer::getInstance()->isScanning(); };
        begin = [this] { QTest::mouseClick(window->btnSearchStart, Qt::LeftButton); };
        over = [this] { return window->GetCommState() == 3 && gridRows() == 3; };
    } else if (what == "the restore of the instruments") {
        writeSettings(false);
        // Between two instruments: the first is restored.
        ready = [] {
            return CDeviceContainer::getInstance()->containsDevice("400412") &&
                   !CDeviceContainer::getInstance()->containsDevice("600010");
        };
        begin = [this] {
            window = new TfrmMain;
            window->show();
        };
        over = [this] { return gridRows() == 3; };
    } else if (what == "the transfer of a parameter set") {
        writeSettings(false);
        ASSERT_NO_FATAL_FAILURE(openParameterTab(3, "500415"));
        ASSERT_NO_FATAL_FAILURE(showBackupPage());
        begin = [this] { QTest::mouseClick(backupPage()->ButtAuslesen, Qt::LeftButton); };
        over = [this] { return backupPage()->ButtAuslesen->isEnabled(); };
    }
    ASSERT_TRUE(begin) << what;

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } painted;
    bool fired = false;
    int ticks = 0;
    std::vector<std::string> through;
    std::vector<std::string> boxTook;
    std::size_t requests = 0;
    int rowBefore = -1;
    int rowAfter = -1;
    bool filterPage = false;
    bool visible = false;
    bool searching = false;
    screen.onProcessEvents = [&] {
        if (!fired && window && CLineOperation::What() == what && ready()) {
            fired = true;
            window->installEventFilter(&painted);
            QTimer::singleShot(0, window, [&ticks] { ++ticks; });
            window->update();
            const std::size_t requestsBefore = bus.requestLog().size();
            const bool searchingBefore = CDeviceContainer::getInstance()->isScanning();
            rowBefore = window->deviceGridCurrentRow();
            through = pressEverything();
            QCoreApplication::processEvents();
            requests = bus.requestLog().size() - requestsBefore;
            rowAfter = window->deviceGridCurrentRow();
            filterPage = frame && frame->PanelFrameContainer->findChild<TParamFilter*>() != nullptr;
            visible = window->isVisible();
            searching = !searchingBefore && CDeviceContainer::getInstance()->isScanning();
            boxTook = answerABoxOfTheWait();
            if (what == "the search") {
                // The search's own stop still takes its click.
                PastTheGate stop;
                QTest::mouseClick(window->btnSearchEnd, Qt::LeftButton);
                EXPECT_EQ(stop.arrived, std::vector<std::string>{"press on btnSearchEnd"});
            }
        }
        QCoreApplication::processEvents();
    };
    begin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired && !CLineOperation::Running() && over(); }, 60000))
        << "fired " << fired;
    screen.onProcessEvents = nullptr;
    window->removeEventFilter(&painted);

    EXPECT_TRUE(through.empty()) << ::testing::PrintToString(through);
    EXPECT_EQ(requests, 0u) << "the presses talked to the first bus";
    EXPECT_EQ(rowAfter, rowBefore) << "the grid's click and keys were refused";
    EXPECT_FALSE(filterPage) << "the page button was refused";
    EXPECT_TRUE(visible) << "the window stayed";
    EXPECT_FALSE(searching) << "no search started";
    EXPECT_EQ(boxTook, (std::vector<std::string>{"press on OK", "key Control to BoxOfTheWait",
                                                 "Ctrl+K to Copy", "close of BoxOfTheWait"}));
    EXPECT_GE(ticks, 1) << "the timers tick inside the wait";
    EXPECT_GE(painted.paints, 1) << "the window paints inside the wait";
    if (switchedOn) {
        EXPECT_TRUE(switchedOn->getDeviceIsOn());
    }

    const std::set<std::string> all = shortcuts(false);
    for (const char* keys :
         {"Ctrl+T to MenuItemExtras_RegisterTool", "Ctrl+R to MenuItemExtras_ReferenceDeviceList",
          "Ctrl+G to MenuItemGraph", "Ctrl+M to MenuItemExtras_ShowSerialMonitor",
          "Alt+F4 to MenuItemDatei_Beenden", "F1 to F1"})
        EXPECT_TRUE(all.count(keys)) << keys << " in " << ::testing::PrintToString(all);

    // Afterwards the shortcuts that act and the close reach the window again.
    ASSERT_TRUE(activate(window));
    PastTheGate gate(window);
    pressEveryShortcutAndClose();
    std::set<std::string> expected = shortcuts(true);
    expected.insert("close of " + window->objectName().toStdString());
    std::set<std::string> reached;
    for (const std::string& arrived : gate.arrived)
        if (arrived.rfind("key ", 0) != 0)
            reached.insert(arrived);
    EXPECT_EQ(reached, expected);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EveryWait, NoInputInsideAWait, ::testing::ValuesIn(kMainWindowWaits),
                         [](const ::testing::TestParamInfo<Wait>& info) { return info.param.caseName; });

// The firmware update runs in its modal dialog: the main window is blocked by it. Inside the update
// the dialog takes no click and no key, but its close box still says that the update runs (and the
// dialog stays); that box takes its answer.
class NoInputInsideTheFirmwareUpdate : public ::testing::Test {
protected:
    NoInputInsideTheFirmwareUpdate() { program.enter(mainWindow.settings); }
    ~NoInputInsideTheFirmwareUpdate() override {
        dialog.reset();
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices mainWindow;
    FakeScreenServices screen;
    CInstrumentOwners owners;
    sim::SimBus bus;
    std::unique_ptr<TFormFirmwareUpdate> dialog;
};

TEST_F(NoInputInsideTheFirmwareUpdate, OnlyItsCloseBoxGetsThroughAndSaysTheUpdateRuns) {
    constexpr std::size_t kImageSize = 6000;
    const auto instruments =
        sim::BusDescription::demo().build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
    ASSERT_TRUE(bus.start()) << bus.lastError();
    std::shared_ptr<sim::SimBootloader> loader;
    for (const auto& instrument : instruments)
        if (instrument->address() == 6)
            loader = instrument->bootloader();
    ASSERT_NE(loader, nullptr);
    sim::BootloaderSettings settings;
    settings.imageSize = kImageSize;
    settings.startInLoader = true;
    loader->configure(settings);
    mainWindow.comPort = bus.path();
    const fs::path folder = program.folder.folder() / "SWUpdate";
    fs::create_directories(folder);
    std::ofstream(folder / "image_6.1.01.rfw", std::ios::binary) << std::string(kImageSize, '\x5A');

    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    CFirmwareUpdateLogic::Options options;
    options.owners = &owners;
    dialog = std::make_unique<TFormFirmwareUpdate>(
        nullptr, folder.string(), [] {}, options);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    const QString sending = "5. -> " + QString::fromStdString(GetText(892));
    bool fired = false;
    std::vector<std::string> through;
    bool stayed = false;
    bool said = false;
    bool answered = false;
    QObject::connect(dialog->mmoUpdate, &QPlainTextEdit::textChanged, dialog.get(), [&] {
        if (fired || !dialog->mmoUpdate->toPlainText().contains(sending))
            return;
        fired = true;
        QTimer::singleShot(0, dialog.get(), [&] {
            PastTheGate gate;
            QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);
            QTest::mouseClick(dialog->rgpModusExpert, Qt::LeftButton);
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            closeAsTheWindowSystemDoes(dialog.get());
            stayed = dialog->isVisible();
            QMessageBox* box = dialog->findChild<QMessageBox*>("UpdateRunningBox");
            said = box && box->isVisible() && box->text().toStdString() == GetText(903);
            if (box) {
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                answered = !box->isVisible();
            }
            through = gate.arrived;
        });
    });
    QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);

    ASSERT_TRUE(fired);
    EXPECT_EQ(through, (std::vector<std::string>{"close of FormFirmwareUpdate", "press on "}))
        << "only the close and the answer of its box";
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(said) << "text 903 over the dialog";
    EXPECT_TRUE(answered) << "the box took its OK";
    EXPECT_EQ(dialog->mmoUpdate->toPlainText().split('\n').back().toStdString(), GetText(859));
    EXPECT_EQ(loader->image(), std::vector<std::uint8_t>(kImageSize, 0x5A)) << "one update, to its end";
    // Afterwards the close box closes it.
    closeAsTheWindowSystemDoes(dialog.get());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 3);
}

} // namespace

} // namespace shell_ui_NoClickInsideAWait_test

// A search and a parameter set's read let the window's events run between their requests. Whatever
// the user clicks meanwhile that would talk to an instrument, change the device list or start another
// operation is refused as during a firmware update: nothing more goes over the line, the list stays,
// no window or question opens. Only "Suche beenden" acts, and it ends the search.

#include "../../params/ui/DemoProgram.h"

#include "foundation/SLanguageManager.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace shell_ui_LineOperationsRefuseTheWindowsCommands_test {

namespace {

constexpr int kWaitMs = 60000;

struct Command {
    const char* name;
    std::function<void()> run;
};

class LineOperationsRefuseTheWindowsCommands : public params_ui_DemoProgram::DemoProgram {
protected:
    void TearDown() override {
        closer_.stop();
        DemoProgram::TearDown();
    }

    // The program up with the demo instruments listed and their rows filled.
    void startProgram() {
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gridRows() == 3 && rowsHaveData(); }, kWaitMs));
    }
    // The window shows and starts its restore of the instruments.
    void openWindow() {
        writeSettings(false);
        window = new TfrmMain;
        window->SleepMs = [](unsigned) {};
        window->FirmwareDialog = [this] {
            ++firmwareDialogs_;
            return 1;
        };
        // A window a command opens modally is closed at once, and counted.
        QObject::connect(&closer_, &QTimer::timeout, window, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++modalsOpened_;
                modal->close();
            }
        });
        closer_.start(20);
        window->show();
    }
    bool rowsHaveData() {
        for (int row = 1; row <= gridRows(); ++row)
            if (window->DeviceGrid().Cell(3, row).empty())
                return false;
        return gridRows() > 0;
    }

    // What the user can reach in the main window that talks to an instrument, changes the device
    // list or starts another operation: the grid and its menu, the main menu, the connection page.
    std::vector<Command> commands() {
        TDeviceGridView* grid = window->StringGridDeviceConnections;
        const auto rowClick = [grid](Qt::MouseButton button) {
            const QRect cell = grid->visualRect(grid->model()->index(1, 2));
            QTest::mouseClick(grid->viewport(), button, {}, cell.center());
        };
        return {
            {"a click on a row", [rowClick] { rowClick(Qt::LeftButton); }},
            {"a right click on a row", [rowClick] { rowClick(Qt::RightButton); }},
            {"Enter on a row", [grid] { QTest::keyClick(grid, Qt::Key_Return); }},
            {"switching an instrument off", [this] { window->MnuDeviceEnabled->trigger(); }},
            {"removing an instrument", [this] { window->popupMnuRemoveDevice->trigger(); }},
            {"changing an address", [this] { window->popupMnuChangeModbusAddress->trigger(); }},
            {"renaming an instrument", [this] { window->mnuTagNameChange->trigger(); }},
            {"the grid's register tool", [this] { window->popupMnuRegisterTool->trigger(); }},
            {"the reference list entry", [this] { window->popupMnuAddToReferenceList->trigger(); }},
            {"Firmware-Update", [this] { window->MenuItemFirmwareUpdate->trigger(); }},
            {"the register tool", [this] { window->MenuItemExtras_RegisterTool->trigger(); }},
            {"the reference list", [this] { window->MenuItemExtras_ReferenceDeviceList->trigger(); }},
            {"the tuning window", [this] { window->MenuItemGraph->trigger(); }},
            {"Suche starten", [this] { window->btnSearchStart->click(); }},
            {"the port's settings", [this] { window->btnConfigCom->click(); }},
            {"closing the program", [this] { window->close(); }},
        };
    }

    // Runs every command while the operation waits in its event loop; what each did that it should not
    // have, one line per finding.
    std::vector<std::string> whatGotThrough() {
        std::vector<std::string> found;
        for (const Command& command : commands()) {
            const std::size_t requests = bus.requestLog().size();
            const std::vector<std::string> listed = listedSerials();
            const std::size_t boxes = screen.boxes().size() + screen.inputQueries().size();
            const int dialogs = firmwareDialogs_ + modalsOpened_;
            const std::set<QWidget*> windows = visibleWindows();
            command.run();
            QCoreApplication::processEvents();
            // A menu that opened is not line work; it goes so that the next command reaches the window.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            const auto said = [&](const std::string& what) {
                found.push_back(std::string(command.name) + ": " + what);
            };
            if (const std::size_t sent = bus.requestLog().size() - requests)
                said(std::to_string(sent) + " requests on the line");
            if (listedSerials() != listed)
                said("the device list changed");
            if (screen.boxes().size() + screen.inputQueries().size() != boxes)
                said("a box or a question");
            if (firmwareDialogs_ + modalsOpened_ != dialogs)
                said("a dialog");
            for (QWidget* shown : visibleWindows())
                if (!windows.count(shown)) {
                    said(std::string("a window ") + shown->metaObject()->className());
                    shown->close();
                }
            if (!window->isVisible()) {
                said("the window closed");
                window->show();
            }
        }
        return found;
    }

    std::vector<std::string> listedSerials() const {
        std::vector<std::string> serials;
        for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList())
            serials.push_back(entry.name);
        for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getScanResults())
            serials.push_back(entry.name);
        return serials;
    }
    static std::set<QWidget*> visibleWindows() {
        std::set<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->isWindow() && !(widget->windowType() == Qt::Popup))
                shown.insert(widget);
        return shown;
    }
    bool asked(int address) const {
        for (const sim::ModbusRequest& request : bus.requestLog())
            if (request.slave == address)
                return true;
        return false;
    }

    int firmwareDialogs_ = 0;
    int modalsOpened_ = 0;
    QTimer closer_;
};

TEST_F(LineOperationsRefuseTheWindowsCommands, DuringASearchOnlyItsStopActs) {
    startProgram();
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    bool tried = false;
    std::vector<std::string> through;
    QTimer watch;
    // Once the search lists the instruments again and asks the addresses where none answers.
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        if (tried || !CDeviceContainer::getInstance()->isScanning() || gridRows() != 3 || !asked(1))
            return;
        tried = true;
        through = whatGotThrough();
        window->btnSearchEnd->click();
    });
    watch.start(5);
    window->btnSearchStart->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tried && window->GetCommState() == 3 && rowsHaveData(); }, kWaitMs))
        << ::testing::PrintToString(through);
    watch.stop();
    EXPECT_TRUE(through.empty()) << ::testing::PrintToString(through);
    EXPECT_EQ(gridRows(), 3);
    EXPECT_FALSE(asked(200)) << "the stop ended the search where it was";
    EXPECT_TRUE(window->btnSearchStart->isEnabled());
    EXPECT_FALSE(window->btnSearchEnd->isEnabled());
}

TEST_F(LineOperationsRefuseTheWindowsCommands, DuringAParameterSetsReadNothingElseActs) {
    startProgram();
    // A search that got through would not take long.
    struct Addresses {
        Addresses() { CDeviceContainer::getInstance()->setScanAddressesForTesting({4, 5, 6}); }
        ~Addresses() { CDeviceContainer::getInstance()->setScanAddressesForTesting({}); }
    } addresses;
    select("500415");
    window->pcCtrl->setCurrentIndex(tsParameter);
    frame = window->ParameterFrame;
    ASSERT_FALSE(frame->isHidden());
    showBackupPage();
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    bool tried = false;
    std::vector<std::string> through;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        const int progress = backupPage()->AdvSmoothProgressBar1->value();
        if (tried || progress <= 0 || progress >= 50)
            return;
        tried = true;
        through = whatGotThrough();
    });
    watch.start(5);
    QTest::mouseClick(backupPage()->ButtAuslesen, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tried && backupPage()->ButtAuslesen->isEnabled(); }, kWaitMs));
    watch.stop();
    EXPECT_TRUE(through.empty()) << ::testing::PrintToString(through);
    EXPECT_EQ(boxTexts().back(), GetText(988)) << "the read went on to its end";
    EXPECT_EQ(gridRows(), 3);
}

TEST_F(LineOperationsRefuseTheWindowsCommands, DuringTheStartUpRestoreNothingElseActs) {
    bool tried = false;
    std::vector<std::string> through;
    // Between two instruments: the first is restored, the restore lets events run.
    screen.onProcessEvents = [&] {
        if (tried || !window || !CDeviceContainer::getInstance()->containsDevice("400412") ||
            CDeviceContainer::getInstance()->containsDevice("600010"))
            return;
        tried = true;
        through = whatGotThrough();
    };
    openWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gridRows() == 3 && rowsHaveData(); }, kWaitMs))
        << ::testing::PrintToString(through);
    screen.onProcessEvents = nullptr;
    EXPECT_TRUE(tried);
    EXPECT_TRUE(through.empty()) << ::testing::PrintToString(through);
}

} // namespace

} // namespace shell_ui_LineOperationsRefuseTheWindowsCommands_test

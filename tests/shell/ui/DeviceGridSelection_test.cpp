// The main window's device grid over simulated instruments: the row the user clicks or moves to with
// the keyboard is the instrument that gets selected and shown in the overview; the alarm cell, the
// grid's menu, the tab row's veto, the overview's filter menu and flow colour, and a long tag name
// beside the zoom mark. A page change that meets a lost line (silent, or pulled out while the logger's
// save question is open, or stalled after an address change) shows no failure box and never another
// instrument's values, and a page whose instrument a pulled line switched off goes. The view has no
// header row of its own, so its row r is the grid's row r + 1.

#include "shell/ui/TfrmMain.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "params/CParameterFrameLogic.h"
#include "params/ui/TParameterFrame.h"
#include "platform/IniFile.h"
#include "shell/CMainTabs.h"
#include "shell/COverviewPanel.h"
#include "shell/CPollScheduler.h"
#include "shell/SProjectManager.h"
#include "shell/ui/TDeviceGridDelegate.h"
#include "shell/ui/TDeviceGridView.h"
#include "shell/ui/TDeviceOverview.h"
#include "shell/ui/TInputValidatorBox.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"
#include "support/ui/XKeyEvents.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shell_ui_DeviceGridSelection_test {

namespace {

struct Instrument {
    int address;
    std::string version;
    std::uint32_t serial;
    int type;
};

const std::vector<Instrument> kInstruments{
    {3, "4.4.12", 300003, 4}, {4, "5.4.15", 400004, 5}, {5, "6.0.10", 500005, 6}};

class DeviceGridSelection : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratchSettings);
        // The drivers' fixed waits only slow the test; what goes on the line is the same.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        sim::BusDescription description;
        for (const Instrument& instrument : kInstruments) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(instrument.address);
            config.version = instrument.version;
            config.serial = instrument.serial;
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        simulated = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();

        // The instruments as a previous run left them: the start-up restore lists them in this order.
        std::string settings = "[Programm]\ninterfacePort=" + bus.path() + "\n";
        for (const Instrument& instrument : kInstruments)
            settings += "[Device" + std::to_string(instrument.serial) + "]\ninterfaceName=" + bus.path() +
                        "\nDeviceType=" + std::to_string(instrument.type) +
                        "\nModbusAddress=" + std::to_string(instrument.address) + "\nDeviceIsOn=1\n";
        program.folder.writeSettings(settings);
    }

    void TearDown() override {
        window.reset(); // its drivers close their ports before the bus goes
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // Shows the window and waits for the start-up restore to fill the grid.
    void startWindow() {
        window = std::make_unique<TfrmMain>();
        window->show();
        QAbstractItemModel* model = window->StringGridDeviceConnections->model();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model->rowCount() == 3 &&
                       model->data(model->index(2, 2)).toString() == QString::number(kInstruments[2].serial);
            },
            20000))
            << "the grid was not filled";
    }

    void clickViewRow(int row, int column = 2, Qt::MouseButton button = Qt::LeftButton) {
        TDeviceGridView* view = window->StringGridDeviceConnections;
        QTest::mouseClick(view->viewport(), button, {},
                          view->visualRect(view->model()->index(row, column)).center());
    }

    void clickTab(int sheet) {
        QTabBar* bar = window->pcCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(sheet).center());
    }

    int selectedAddress() const {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
        return device ? device->getModbusAddress() : 0;
    }

    // The overview shows the selected instrument's serial number once polling has reached it.
    bool overviewShows(std::uint32_t serial) const {
        auto* field = window->findChild<QLabel*>("txtDeviceInformationSerialNumber");
        return field && QTest::qWaitFor([&] { return field->text() == QString::number(serial); }, 5000);
    }
    std::string overviewText(const char* name) const {
        auto* field = window->findChild<QWidget*>(name);
        if (auto* label = qobject_cast<QLabel*>(field))
            return label->text().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            return edit->text().toStdString();
        return "(none)";
    }
    std::shared_ptr<CDeviceNew> instrument(std::size_t index) const {
        return CDeviceContainer::getInstance()->getDeviceByName(std::to_string(kInstruments[index].serial));
    }
    // The page routine's box for a failure that is no lost line.
    bool failureBoxShown() const {
        for (const auto& box : screen.boxes())
            if (box.text == GetText(105) + "\n" + GetText(106))
                return true;
        return false;
    }

    BuiltProgramFolder program;
    platform::IniFile scratchSettings;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::vector<std::shared_ptr<sim::SimInstrument>> simulated;
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(DeviceGridSelection, AClickedRowAndARowReachedByArrowKeySelectTheInstrumentShownThere) {
    startWindow();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("view row " + std::to_string(row));
        clickViewRow(row);
        const Instrument& expected = kInstruments[static_cast<std::size_t>(row)];
        EXPECT_EQ(selectedAddress(), expected.address);
        EXPECT_TRUE(overviewShows(expected.serial));
        EXPECT_EQ(window->StringGridDeviceConnections->currentIndex().row(), row);
    }

    // From the last row up and down again: the keyboard chooses as the mouse does.
    TDeviceGridView* view = window->StringGridDeviceConnections;
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(selectedAddress(), kInstruments[1].address);
    EXPECT_TRUE(overviewShows(kInstruments[1].serial));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(selectedAddress(), kInstruments[2].address);
    EXPECT_TRUE(overviewShows(kInstruments[2].serial));
    EXPECT_EQ(view->currentIndex().row(), 2) << "polling's cell updates keep the current row";
}

// Enter chooses the current row when it went down in the grid. The Return that closed a message box
// comes up over the grid alone once the box has gone: it chooses nothing (on an instrument switched
// off it would bring the next box).
TEST_F(DeviceGridSelection, EnterTypedInTheGridChoosesTheRowAndABoxsReturnComingUpThereDoesNot) {
    startWindow();
    clickViewRow(2);
    ASSERT_EQ(selectedAddress(), kInstruments[2].address);
    TDeviceGridView* view = window->StringGridDeviceConnections;
    // The program moves the current row (the grid's row 1 is the view's row 0); that chooses nothing
    // by itself.
    window->setDeviceGridCurrentRow(1);
    ASSERT_EQ(selectedAddress(), kInstruments[2].address);

    xkeys::release(view, Qt::Key_Return);
    EXPECT_EQ(selectedAddress(), kInstruments[2].address) << "a release without its press";
    xkeys::press(view, Qt::Key_Return);
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(view, &focusOut);
    xkeys::release(view, Qt::Key_Return);
    EXPECT_EQ(selectedAddress(), kInstruments[2].address) << "pressed before the focus went";

    xkeys::press(view, Qt::Key_Return);
    xkeys::release(view, Qt::Key_Return);
    EXPECT_EQ(selectedAddress(), kInstruments[0].address) << "typed in the grid";
}

TEST_F(DeviceGridSelection, TheAlarmCellOfAnInstrumentInAlarmOpensTheParameterTabsAlarmPage) {
    startWindow();
    simulated[1]->forceAlarmBits(0, 0x1);
    clickViewRow(1);
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName("400004");
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->getAlarmActive(); }, 10000)) << "polling saw the alarm";
    clickViewRow(1, 0);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsParameter);
    TParameterFrame* frame = window->ParameterFrame;
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->Logic().ActiveSheet(), 1);
    EXPECT_EQ(frame->Logic().CurrentPage(1), CParameterFrameLogic::kPageAlarm);

    // Another cell of the same row is an ordinary click: the overview.
    clickViewRow(1, 5);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsDevice);
}

TEST_F(DeviceGridSelection, ARightClickChoosesTheRowUnderTheMouseAndItsMenuSwitchesThatInstrument) {
    startWindow();
    clickViewRow(0);
    clickViewRow(2, 2, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pmStringGridDevice->isVisible(); }, 2000));
    EXPECT_EQ(selectedAddress(), kInstruments[2].address);
    EXPECT_EQ(window->MnuDeviceEnabled->text().toStdString(), GetText(780));
    EXPECT_TRUE(window->popupMnuRegisterTool->isEnabled());
    EXPECT_TRUE(window->popupMnuAddToReferenceList->isEnabled());
    window->pmStringGridDevice->hide();

    window->MnuDeviceEnabled->trigger();
    EXPECT_EQ(window->DeviceGrid().Cell(0, 3), "off");
    EXPECT_EQ(window->GetCommState(), 3);
    window->pmStringGridDevice->popup(window->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(window->MnuDeviceEnabled->text().toStdString(), GetText(78));
    window->pmStringGridDevice->hide();

    // The tab row refuses a change for the switched-off instrument and shows the connection page.
    ASSERT_TRUE(screen.balloons().empty());
    clickTab(tsParameter);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsConnection);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(647));
    EXPECT_TRUE(window->ParameterFrame->isHidden());

    // Shown by the program all the same, the parameter page warns.
    window->pcCtrl->setCurrentIndex(tsParameter);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsParameter);
    const auto balloons = screen.balloons();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[1].anchor, "tsParameter");
    EXPECT_EQ(balloons[1].text, GetText(647));
}

// The overview shows one instrument at a time: right after a right click chose another row, while
// its menu is open, every field of the overview belongs to that row's instrument, the live values
// as its grid row last showed them, not the previous instrument's until the next poll.
TEST_F(DeviceGridSelection, ARightClickSwitchesTheWholeOverviewAtOnceWhileTheMenuIsOpen) {
    startWindow();
    const auto text = [this](const char* name) {
        auto* field = window->findChild<QLabel*>(name);
        return field ? field->text().toStdString() : std::string("(none)");
    };
    for (int from : {2, 0}) {
        const int to = from == 2 ? 1 : 2;
        SCOPED_TRACE("view row " + std::to_string(from) + " to " + std::to_string(to));
        clickViewRow(from);
        ASSERT_TRUE(overviewShows(kInstruments[static_cast<std::size_t>(from)].serial));
        // Polling has been round the grid: every row holds its readings.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->DeviceGrid().Cell(10, to + 1).empty(); }, 5000));

        clickViewRow(to, 2, Qt::RightButton);
        const int gridRow = to + 1;
        const Instrument& chosen = kInstruments[static_cast<std::size_t>(to)];
        EXPECT_TRUE(window->pmStringGridDevice->isVisible());
        EXPECT_EQ(selectedAddress(), chosen.address);
        EXPECT_EQ(text("txtDeviceInformationSerialNumber"), std::to_string(chosen.serial));
        const std::string software = text("edSoftware");
        EXPECT_EQ(text("txtDeviceInformationTotal"), window->DeviceGrid().Cell(10, gridRow));
        EXPECT_EQ(text("txtDeviceInformationSetpoint"), window->DeviceGrid().Cell(6, gridRow));
        EXPECT_DOUBLE_EQ(TextToDoubleSilent(text("txtDeviceInformationFlow")),
                         TextToDoubleSilent(window->DeviceGrid().Cell(5, gridRow)));
        window->pmStringGridDevice->hide();
        EXPECT_EQ(software, COverviewPanel::ForDevice(CDeviceContainer::getInstance()
                                                          ->getDeviceByName(std::to_string(chosen.serial))
                                                          .get())
                                .software);
    }
}

TEST_F(DeviceGridSelection, TheBusyMarkKeepsThePage) {
    startWindow();
    clickViewRow(0);
    ASSERT_EQ(window->pcCtrl->currentIndex(), tsDevice);
    ASSERT_TRUE(screen.balloons().empty());
    SProjectManager::GetInstance()->SetBusy(true);
    clickTab(tsJustieren);
    SProjectManager::GetInstance()->SetBusy(false);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsDevice);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(622));
    clickTab(tsJustieren);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsJustieren);
}

TEST_F(DeviceGridSelection, TheFilterMenuSetsOneModeForPollingAndTheSettingsFile) {
    startWindow();
    EXPECT_TRUE(window->popupMnuFilterOff->isChecked());
    window->popupMnuFilterMedium->trigger();
    EXPECT_TRUE(window->popupMnuFilterMedium->isChecked());
    EXPECT_FALSE(window->popupMnuFilterOff->isChecked());
    EXPECT_EQ(window->GetFilterMode(), 1);
    EXPECT_EQ(window->PollScheduler()->Precision().FilterMode, 1);
    window->SaveSettings();
    platform::IniFile written(window->settingsStore().fileName());
    window->settingsStore().flush();
    written.load();
    EXPECT_EQ(written.readInteger("Programm", "FilterMode", -1), 1);
}

TEST_F(DeviceGridSelection, TheFlowTurnsRedOutsideTheHysteresisBand) {
    startWindow();
    clickViewRow(2);
    TDeviceOverview* overview = window->Overview();
    ASSERT_TRUE(overview->ButtonSollOk->isEnabled());
    window->SetCommState(8); // polling must not write the fields meanwhile
    window->setCommTimerEnabled(true);
    overview->txtDeviceInformationSetpoint->setText("100");
    overview->txtDeviceInformationFlow->setText("111");
    window->Timer1Timer();
    EXPECT_TRUE(overview->FlowRed());
    overview->txtDeviceInformationFlow->setText("109");
    window->Timer1Timer();
    EXPECT_FALSE(overview->FlowRed());
    window->setCommTimerEnabled(false);
    overview->txtDeviceInformationFlow->setText("150");
    window->Timer1Timer();
    EXPECT_FALSE(overview->FlowRed()) << "nothing changes while the communication timer is off";
    window->SetCommState(3);
}

// A tag name in the tag column keeps clear of the zoom mark's magnifier: a short one stays centred, one
// too long for the room right of the magnifier is shortened with "…" there and its cell's tool tip
// gives it whole. Where the magnifier is drawn, the cell looks as it does without a name.
TEST_F(DeviceGridSelection, ATagNameKeepsClearOfTheMagnifierAndAShortenedOnesToolTipGivesItWhole) {
    // The marks' pictures, as the program finds them beside it.
    std::filesystem::copy(program.builtTexts.parent_path().parent_path() / "Images",
                          program.folder.folder() / "Resources" / "Images",
                          std::filesystem::copy_options::recursive);
    startWindow();
    TDeviceGridView* view = window->StringGridDeviceConnections;
    auto* delegate = qobject_cast<TDeviceGridDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex cell = view->model()->index(0, 12);
    const auto glyph = [&] { return delegate->ZoomGlyph(view->visualRect(cell), cell); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !glyph().isEmpty(); }, 10000))
        << "the zoom mark shows while polling";
    const std::shared_ptr<CDeviceNew> device =
        CDeviceContainer::getInstance()->getDeviceByName(std::to_string(kInstruments[0].serial));
    ASSERT_TRUE(device);
    // As the tag name window writes it: polling off meanwhile, the grid refreshed after.
    const auto writeTag = [&](const std::string& tag) {
        window->SetCommState(8);
        ASSERT_TRUE(device->setValue(TagName, tag, true));
        window->RefreshDeviceGrid();
        window->SetCommState(3);
        // The cell holds the tag and polling shows the zoom mark again; then the grid's repaint runs.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return cell.data().toString() == QString::fromStdString(tag) && !glyph().isEmpty(); }, 5000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // The magnifier and a few pixels right of it, as the screen shows them.
    const auto magnifier = [&] {
        const QRect around = glyph().adjusted(-1, -1, 2, 1) & view->visualRect(cell);
        return view->viewport()->grab(around).toImage();
    };
    const auto toolTipAt = [&](const QPoint& point) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    writeTag("");
    const QImage bare = magnifier();

    const struct {
        const char* tag;
        bool centred;
        bool shortened;
    } cases[] = {
        {"A7", true, false},
        {"Linie A7 Kessel-Zulauf 2024", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        writeTag(c.tag);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.rect = view->visualRect(cell);
        const TDeviceGridDelegate::TextPlace place = delegate->PlaceText(option, cell);
        EXPECT_EQ(place.rect == option.rect, c.centred);
        // Drawn centred in its place: clear of the magnifier, within the cell.
        const int width = QFontMetrics(option.font).horizontalAdvance(place.text);
        EXPECT_GT(place.rect.left() + (place.rect.width() - width) / 2, glyph().right());
        EXPECT_LE(width, place.rect.width());
        EXPECT_TRUE(option.rect.contains(place.rect));
        EXPECT_EQ(place.shortened, c.shortened);
        EXPECT_EQ(place.text.endsWith(QChar(0x2026)), c.shortened);
        EXPECT_EQ(magnifier(), bare) << "the text runs under the magnifier";
        EXPECT_EQ(toolTipAt(option.rect.center()), c.shortened ? QString(c.tag) : QString());
    }
    QToolTip::hideText();
}

// The overview of the first row shown, the line falls silent, the user clicks another row: its reads
// miss quietly as polling's do (no failure box), and nothing of the first instrument stays under the
// second's row: the serial number and live values are the row's, the fields the reads fill empty.
TEST_F(DeviceGridSelection, WithTheLineSilentAClickOnAnotherRowShowsNoFailureBoxAndNothingOfTheFirst) {
    startWindow();
    clickViewRow(0);
    ASSERT_TRUE(overviewShows(kInstruments[0].serial));
    ASSERT_FALSE(overviewText("edSoftware").empty());
    for (const Instrument& each : kInstruments)
        bus.injectFault(static_cast<std::uint8_t>(each.address), sim::Fault::noReply(0));
    screen.clear();
    clickViewRow(2);
    EXPECT_FALSE(failureBoxShown());
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_EQ(selectedAddress(), kInstruments[2].address);
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsDevice);
    EXPECT_EQ(overviewText("txtDeviceInformationSerialNumber"), std::to_string(kInstruments[2].serial));
    EXPECT_EQ(overviewText("edSoftware"), "");
    EXPECT_EQ(overviewText("edHardware"), "");
    EXPECT_EQ(overviewText("txtTagName"), "");
    for (const Instrument& each : kInstruments)
        bus.clearFaults(static_cast<std::uint8_t>(each.address));
    // The line back: the next click fills the page.
    clickViewRow(2);
    EXPECT_FALSE(overviewText("edSoftware").empty());
}

// The logger's page with changes not saved, the overview's tab clicked: while its save question is
// open the line is pulled out, polling meets it (the port's box) and switches the instruments off.
// Answered No, the page is the one a tab click on an instrument that is off gives: the connection
// page with the balloon, no failure box.
TEST_F(DeviceGridSelection, TheLinePulledWhileTheLoggersSaveQuestionIsOpenEndsOnTheConnectionPage) {
    startWindow();
    clickViewRow(1);
    ASSERT_TRUE(overviewShows(kInstruments[1].serial));
    clickTab(tsDataLogger);
    ASSERT_EQ(window->pcCtrl->currentIndex(), tsDataLogger);
    ASSERT_NE(window->DataloggerFrame->Project(), nullptr);
    window->DataloggerFrame->Project()->SetModified(true);
    const std::shared_ptr<CDeviceNew> shown = instrument(1);
    std::size_t asked = 0;
    screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
        if (box.buttons != MsgButtons::YesNoCancel)
            return;
        ++asked;
        bus.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->getDeviceIsOn(); }, 20000))
            << "polling met the line";
    };
    screen.clear();
    screen.answer(MsgResult::No);
    clickTab(tsDevice);
    screen.onMessageBox = nullptr;
    EXPECT_EQ(asked, 1u);
    EXPECT_FALSE(shown->getDeviceIsOn());
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsConnection);
    ASSERT_FALSE(screen.balloons().empty());
    EXPECT_EQ(screen.balloons().back().text, GetText(647));
    EXPECT_FALSE(failureBoxShown());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// A set-point typed while the line is pulled out: the port's box switches the instrument off in the
// middle of the write and the write's message follows. The overview of an instrument that is off does
// not stay behind: once polling runs again the connection page shows, with the tab row's balloon.
TEST_F(DeviceGridSelection, AWriteThatFindsTheLinePulledEndsOnTheConnectionPageOncePollingRunsAgain) {
    startWindow();
    clickViewRow(1);
    ASSERT_TRUE(overviewShows(kInstruments[1].serial));
    ASSERT_EQ(window->pcCtrl->currentIndex(), tsDevice);
    // The overview's own field and button: the mixer's page has widgets of the same names.
    QLineEdit* field = window->Overview()->EditSollwert;
    QPushButton* apply = window->Overview()->ButtonSollOk;
    ASSERT_TRUE(apply->isEnabled());
    // Zero: within any range, whatever the instrument reports once the line is gone.
    field->setText("0");
    bus.stop();
    screen.clear();
    const std::size_t balloons = screen.balloons().size();
    apply->click();
    EXPECT_FALSE(instrument(1)->getDeviceIsOn()) << "the port met the line gone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pcCtrl->currentIndex() == tsConnection; }, 10000))
        << "the overview of an instrument that is off stayed";
    ASSERT_EQ(screen.balloons().size(), balloons + 1);
    EXPECT_EQ(screen.balloons().back().text, GetText(647));
    EXPECT_FALSE(failureBoxShown());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// The slave address changed through the grid's menu, the instrument confirmed it and then stalls: the
// row shows the new address, and the overview's refill that meets the stall is a missed reading, no
// failure box ("the change failed" it would read as). With the stall over, polling reads it there.
TEST_F(DeviceGridSelection, AnAddressChangeTheInstrumentConfirmedShowsNoFailureBoxWhenItsRefillMeetsAStall) {
    constexpr std::uint8_t kNewAddress = 14;
    startWindow();
    clickViewRow(1);
    ASSERT_TRUE(overviewShows(kInstruments[1].serial));
    // Whatever reaches the new address goes unanswered until the stall ends.
    bus.injectFault(kNewAddress, sim::Fault::noReply(0));
    clickViewRow(1, 2, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pmStringGridDevice->isVisible(); }, 2000));
    window->pmStringGridDevice->hide();
    ASSERT_TRUE(window->popupMnuChangeModbusAddress->isEnabled());
    bool typed = false;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TInputValidatorBox*>(QApplication::activeModalWidget());
        if (!dialog || typed)
            return;
        typed = true;
        dialog->LabeledEdit1->setText(QString::number(kNewAddress));
        dialog->ButtonApply->click();
    });
    typing.start(10);
    screen.clear();
    bus.clearRequestLog();
    window->popupMnuChangeModbusAddress->trigger();
    typing.stop();
    ASSERT_TRUE(typed);
    std::size_t unanswered = 0;
    for (const sim::ModbusRequest& request : bus.requestLog())
        unanswered += request.slave == kNewAddress ? 1 : 0;
    EXPECT_GT(unanswered, 0u) << "the refill met the stall";
    EXPECT_EQ(window->DeviceGrid().Cell(1, 2), std::to_string(kNewAddress));
    EXPECT_FALSE(failureBoxShown());
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_TRUE(instrument(1)->getDeviceIsOn());
    bus.clearFaults(kNewAddress);
    bus.clearRequestLog();
    const auto polledThere = [&] {
        for (const sim::ModbusRequest& request : bus.requestLog())
            if (request.slave == kNewAddress)
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(polledThere, 5000)) << "polling reads it at its new address";
    EXPECT_TRUE(instrument(1)->getDeviceIsOn());
}

} // namespace shell_ui_DeviceGridSelection_test

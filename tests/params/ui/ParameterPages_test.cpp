// The parameter tab's forms offscreen: the whole program with the demo instruments on a simulated bus
// (the generation-6 controller restored from the settings file, its display page read and applied),
// and the page forms' wiring against one simulated instrument (the expert box's Enter, failures that
// leave a click handler ending in one exceptions window).

#include "params/ui/TParamBaseOption.h"
#include "params/ui/TParamDisplay.h"
#include "params/ui/TParamExtrasView.h"
#include "params/ui/TParamFilter.h"
#include "params/ui/TParamSignalView.h"
#include "params/ui/TParamViewAlarm.h"
#include "params/ui/TParameterFrame.h"
#include "params/ui/TPerformanceGraph.h"
#include "shell/ui/TfrmMain.h"

#include "../PageSimFixture.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CMainTabs.h"
#include "shell/SProjectManager.h"
#include "sim/Fault.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace params_ui_ParameterPages_test {

namespace {

namespace fs = std::filesystem;

// The page forms with one simulated instrument (PageSim) and the build's pictures.
class PageForms : public PageSim {
protected:
    // Same set-up as the apply tests: the built pictures must be in the program folder before any
    // page loads its images.
    void SetUp() override {
        PageSim::SetUp();
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
    }
};

// A page that shows and writes FlowRange (29) as the base's subclasses do.
class RangePage : public TParamBaseOption {
public:
    // A nonzero minimum size gives the page area room to lay out offscreen.
    RangePage() { PageArea->setMinimumSize(10, 10); }
    void UpdateLanguage() override { TParamBaseOption::UpdateLanguage(); }
    // Apply writes FlowRange 29 as 50 directly, so a fault injected on the bus hits this one
    // write.
    void ApplyChanges() override { device()->setValue(29, "50", true); }
    // An empty UpdateView means nothing the page does reads FlowRange back into a view.
    void UpdateView() override {}
};

// Rows of the picture's column x in the graph's yellow (or near it, where the line is smoothed).
std::vector<int> YellowRows(const QImage& image, int x) {
    // A pixel counts as yellow when red and green are both above 120 and blue is below 80. The
    // loose bounds also catch the blended pixels where the line is smoothed.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 120 && c.green() > 120 && c.blue() < 80)
            rows.push_back(y);
    }
    return rows;
}

TEST(PerformanceGraph, ASteadyFlowRunsAlongTheMiddleAndADeviationRisesAboveIt) {
    // Sixty samples of 50 followed by one of 90. With the graph 121 rows high (0 to 120), half of
    // the 100 scale is expected on row 60, and 90 on about row 12, near the top.
    CParamFilterLogic::Graph data;
    for (int i = 0; i < 60; ++i)
        data.Add(50); // no deviation: half the scale of 100
    data.Add(90);
    TPerformanceGraph graph(data, nullptr);
    graph.resize(100, 121);
    const QImage image = graph.grab().toImage();

    // The older samples lie on the middle row, the newest high up at the right edge.
    const std::vector<int> steady = YellowRows(image, 40);
    ASSERT_FALSE(steady.empty());
    for (int row : steady)
        EXPECT_NEAR(row, 60, 1);
    // Column 99 is the right edge of the 100-pixel-wide picture, where the newest sample is drawn.
    const std::vector<int> newest = YellowRows(image, 99);
    ASSERT_FALSE(newest.empty());
    EXPECT_NEAR(newest.front(), 12, 2);
    // A line, not bars: little of the picture is yellow.
    int yellow = 0;
    for (int x = 0; x < image.width(); ++x)
        yellow += static_cast<int>(YellowRows(image, x).size());
    // Here 100 × 121 / 20 gives 605, so fewer than 605 yellow pixels in all; a filled area under
    // the values would pass that count.
    EXPECT_LT(yellow, image.width() * image.height() / 20);
}

// Only Enter marks the page dirty; another key in the expert box leaves it clean.
TEST_F(PageForms, EnterReleasedInTheExpertBoxMarksThePageAndTheTimerEnablesApply) {
    sim::InstrumentConfig config;
    serve(config);
    RangePage page;
    page.Logic().SetDevice(device);
    page.ShowView();
    // A tick on a clean page leaves Apply disabled, which shows it is the dirty mark and not the
    // tick alone that enables it.
    page.Timer2Timer();
    EXPECT_FALSE(page.BtnApply->isEnabled());
    QTest::keyClick(page.CheckExpert, Qt::Key_A);
    EXPECT_FALSE(page.Logic().Dirty());
    QTest::keyClick(page.CheckExpert, Qt::Key_Return);
    EXPECT_TRUE(page.Logic().Dirty());
    page.Timer2Timer();
    EXPECT_TRUE(page.BtnApply->isEnabled());
    EXPECT_EQ(page.BtnApply->text().toStdString(), GetText(320));
    EXPECT_EQ(page.BtnUndo->text().toStdString(), GetText(322));
}

TEST_F(PageForms, AnApplyRefusedByTheInstrumentShowsOneExceptionsWindowAndKeepsThePageDirty) {
    sim::InstrumentConfig config;
    serve(config);
    RangePage page;
    page.Logic().SetDevice(device);
    // FlowRange is read from the instrument once before the page shows.
    device->getValueAsString(29, true);
    page.ShowView();
    page.markDirty(true);
    page.Timer2Timer();
    // The next request to slave 1 is answered with Modbus exception 2, so the Apply write is
    // refused.
    bus.injectFault(1, sim::Fault::exception(2));
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    const auto windows = screen.exceptionsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0].chain);
    // The refused apply leaves the page dirty and Apply enabled, so the user can try again, and no
    // grid refresh follows.
    EXPECT_TRUE(page.Logic().Dirty());
    EXPECT_TRUE(page.BtnApply->isEnabled());
    EXPECT_EQ(window.gridRefreshes, 0);
}

TEST_F(PageForms, TheDisplayPageShowsTheWordAndARefusedWriteEndsInOneWindowWithPollingBack) {
    sim::InstrumentConfig config;
    config.display = true;
    config.pressureController = true;
    serve(config);
    // The word 614 is set to the value whose rotation, four-digit and line choices the checks
    // below expect the page to show after reading it.
    device->setValue(614, "16643", true);
    TParamDisplay page;
    page.ShowPage();
    EXPECT_TRUE(page.CheckBoxRotation->isChecked());
    EXPECT_TRUE(page.CheckBoxValue4Digits->isChecked());
    EXPECT_EQ(page.ComboBoxColumn[0]->currentText().toStdString(), GetText(1097));
    EXPECT_EQ(page.ComboBoxColumn[1]->currentText().toStdString(), GetText(1094));
    EXPECT_EQ(page.ComboBoxColumn[2]->currentText().toStdString(), GetText(1096));
    EXPECT_FALSE(page.BtnUndo->isVisibleTo(&page));
    EXPECT_EQ(page.LabelHeaderLine->text().toStdString(), GetText(1088));

    clearLogs();
    // After(1) lets one request through and refuses the next; the test then expects one window, no
    // hourglass left open, commState 3 and no soft reset.
    bus.injectFault(1, sim::Fault::exception(2).after(1));
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.commState, 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
    EXPECT_TRUE(writes(Softreset).empty());
}

TEST_F(PageForms, TypedTextThatIsNoEntryLeavesItsLineWithoutAChoice) {
    sim::InstrumentConfig config;
    config.display = true;
    serve(config);
    TParamDisplay page;
    page.ShowPage();
    QComboBox* line2 = page.ComboBoxColumn[1];
    line2->setEditText("anything");
    EXPECT_EQ(page.logic().Chosen[1], -1);
    page.Timer2Timer();
    EXPECT_EQ(line2->currentText(), "anything") << "the timer leaves typed text alone";
    line2->setEditText(QString::fromStdString(GetText(1094)));
    EXPECT_EQ(page.logic().Chosen[1], 0);
}

TEST_F(PageForms, AListWithTheFocusMarksItsLineInThePictureAndLeavingItShowsThePlainDisplay) {
    sim::InstrumentConfig config;
    config.display = true;
    serve(config);
    TParamDisplay page;
    page.ShowPage();
    auto shows = [&page](int line) {
        return page.ImageDisplay->pixmap().toImage() ==
               QPixmap(QString::fromStdString(TParamDisplay::PictureFile(line))).toImage();
    };
    for (int line = 1; line <= 3; ++line) {
        SCOPED_TRACE(line);
        // The focus events are sent straight to each list, so the picture switch is tested without
        // moving the real keyboard focus.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(page.ComboBoxColumn[static_cast<std::size_t>(line - 1)], &in);
        EXPECT_TRUE(shows(line));
        EXPECT_FALSE(shows(0));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(page.ComboBoxColumn[static_cast<std::size_t>(line - 1)], &out);
        EXPECT_TRUE(shows(0));
    }
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PageForms, TheAlarmPageShowsTheControllersGroupsAndPaintsTheLedsItIsFed) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    serve(config);
    TParamViewAlarm page;
    page.ShowPage();
    EXPECT_TRUE(page.GroupBoxDetektorVerhalten->isVisibleTo(&page));
    EXPECT_FALSE(page.GroupBoxReverseFlow->isVisibleTo(&page));
    EXPECT_FALSE(page.GroupBoxMeterAlarm->isVisibleTo(&page));
    EXPECT_FALSE(page.GroupBoxAlarmLEDOff->isVisibleTo(&page));
    EXPECT_FALSE(page.CheckExpert->isVisibleTo(&page));
    EXPECT_EQ(page.BtnUndo->text().toStdString(), GetText(699));
    // Before any state is fed, the power-up LED shows picture 2. Feeding 0x0001 turns that LED to
    // picture 1, while PWM stays at 2.
    EXPECT_EQ(page.LedPicture(EAlarmLed::JvLEDPowerUpAlarm), 2);
    page.logic().Leds().ShowAlarmLeds(0x0001);
    EXPECT_EQ(page.LedPicture(EAlarmLed::JvLEDPowerUpAlarm), 1);
    EXPECT_EQ(page.LedPicture(EAlarmLed::JvLEDPWM), 2);
    // A change of the detector box marks the page, the shown state does not.
    EXPECT_FALSE(page.Logic().Dirty());
    page.CheckboxDectorSet->toggle();
    EXPECT_TRUE(page.Logic().Dirty());
}

TEST_F(PageForms, AnUnconfirmedAlarmWriteEndsInOneWindowWithPollingBack) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    serve(config);
    TParamViewAlarm page;
    page.ShowPage();
    // The delay is set both in the edit and in the logic's field, so the write sequence includes
    // it.
    page.Verzug->setText("7");
    page.logic().Verzug = "7";
    page.CheckboxDectorSet->toggle();
    clearLogs();
    // The echo of the next write comes back with a wrong count or value. Clearing the fault right
    // after the click keeps later polling from being hit.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue, 0));
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    bus.clearFaults(1);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.commState, 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
    // No write to 33 after the unconfirmed delay shows the sequence stopped at the first
    // unconfirmed write.
    EXPECT_TRUE(writes(33).empty()) << "nothing after the unconfirmed delay";
}

TEST_F(PageForms, TheFilterPageRunsItsTimerWhileShownAndItsTrackBarFillsTheEdits) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    serve(config);
    TParamFilter page;
    page.ShowPage();
    EXPECT_TRUE(page.Timer1->isActive());
    // While shown, the page runs its own 50 ms timer.
    EXPECT_EQ(page.Timer1->interval(), 50);
    EXPECT_FALSE(page.BtnApply->isVisibleTo(&page));
    EXPECT_TRUE(page.GroupMessung->isVisibleTo(&page)) << "a controller";
    EXPECT_FALSE(page.ExpertEdits[0]->isVisibleTo(&page));
    page.CheckExpert->setChecked(true);
    EXPECT_TRUE(page.ExpertEdits[0]->isVisibleTo(&page));
    // Display-filter position 1 fills the second expert edit with 10. Measured-value position 4
    // fills the first with 16, the value the timer later writes to 119.
    page.TrackAnzeigefilter->setValue(1);
    EXPECT_EQ(page.ExpertEdits[1]->text(), "10");
    page.TrackMesswertFilter->setValue(4);
    EXPECT_EQ(page.ExpertEdits[0]->text(), "16");
    // While the filter page shows, the window stays in comm state 8; hiding the page brings back
    // 3.
    EXPECT_EQ(window.commState, 8);
    // The timer's turn comes within its interval; a loaded machine may take longer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !writes(119).empty(); }, 5000)) << "the timer wrote nothing";
    // 119 is read back from the instrument, so the 16 there is what the timer wrote, not the
    // page's own copy.
    EXPECT_EQ(TextToInt(device->getValueAsString(119, true)), 16) << "written by the timer";
    page.HidePage();
    EXPECT_FALSE(page.Timer1->isActive());
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PageForms, TheSignalsPageShowsItsGroupsAndAnUnconfirmedWriteEndsInOneWindow) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    serve(config);
    // Order 45 set to 9 before the page reads it; the trailing note gives what that means for the
    // instrument.
    device->setValue(45, "9", true); // controller and negative-flow measurement
    TParamSignalView page;
    page.ShowPage();
    EXPECT_TRUE(page.ModusGroup->isVisibleTo(&page));
    EXPECT_TRUE(page.Aufstartwert->isVisibleTo(&page));
    EXPECT_FALSE(page.BtnUndo->isVisibleTo(&page));
    EXPECT_EQ(page.ModusBox->count(), 8) << "no pressure modes";
    const std::vector<QRadioButton*> outputs = page.Entries(page.MesswertButtons);
    ASSERT_EQ(outputs.size(), 8u);
    EXPECT_EQ(outputs[4]->text(), "0..10  V");
    EXPECT_FALSE(page.GroupBoxUserDefined->isVisibleTo(&page));
    EXPECT_FALSE(page.Logic().Dirty());
    // The click at x = 6, half-way down, lands on the radio's indicator and not just its text.
    QTest::mouseClick(outputs[7], Qt::LeftButton, {}, QPoint(6, outputs[7]->height() / 2));
    EXPECT_TRUE(page.Logic().Dirty());
    EXPECT_TRUE(page.GroupBoxUserDefined->isVisibleTo(&page));
    // The user-defined group's maximum shows the instrument's value of 109.
    EXPECT_EQ(page.EditSetPointMax->text().toStdString(), device->getValueAsString(109, true));
    EXPECT_EQ(window.commState, 3);

    QRadioButton* volts = page.Entries(page.MesswertButtons)[4];
    QTest::mouseClick(volts, Qt::LeftButton, {}, QPoint(6, volts->height() / 2));
    EXPECT_FALSE(page.GroupBoxUserDefined->isVisibleTo(&page));
    page.Timer2Timer();
    clearLogs();
    // Read 87, write 52, read 32, then the write of 48.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(3));
    // The page's question is answered Yes, so the apply goes on to its writes.
    screen.answer(MsgResult::Yes);
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    bus.clearFaults(1);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.commState, 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
    // Neither 32 nor 101 is written once the write of 48 goes unconfirmed.
    EXPECT_TRUE(writes(32).empty());
    EXPECT_TRUE(writes(101).empty());
}

TEST_F(PageForms, TheExtrasPageBoxesFollowTheControllerRuleWhenClicked) {
    sim::InstrumentConfig config;
    config.version = "6.0.10";
    config.controller = false;
    config.display = true;
    serve(config);
    // The instrument starts with 45 = 4 | 64 = 68. After the controller box is clicked and
    // applied, 45 must hold 1 | 64 = 65: bit 4 is cleared by the controller rule and bit 1 is set.
    device->setValue(45, std::to_string(4 | 64), true);
    TParamExtrasView page;
    page.ShowPage();
    EXPECT_TRUE(page.chkFNegDet->isChecked());
    EXPECT_TRUE(page.CheckBoxDisplay->isVisibleTo(&page));
    EXPECT_TRUE(page.CheckBoxDisplay->isChecked());
    EXPECT_EQ(page.txtLongGas->text().toStdString(), device->getValueAsString(35, true));
    QTest::mouseClick(page.chkFRegler, Qt::LeftButton, {}, QPoint(6, page.chkFRegler->height() / 2));
    EXPECT_TRUE(page.chkFRegler->isChecked());
    EXPECT_FALSE(page.chkFNegDet->isChecked()) << "taken back by the controller rule";
    EXPECT_TRUE(page.Logic().Dirty());
    page.Timer2Timer();
    clearLogs();
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    EXPECT_EQ(TextToInt(device->getValueFromDevice(45)), 1 | 64);
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// A click on a name and the keys typed right behind it, all queued while the page read its values:
// delivered in one go, the keys come before the click's deferred selection would. They type over the
// whole name, and nothing selects the name again once they are in.
TEST_F(PageForms, KeysTypedRightBehindAClickOnANameTypeOverTheWholeName) {
    sim::InstrumentConfig config;
    config.version = "6.0.10";
    serve(config);
    TParamExtrasView page;
    page.ShowPage();
    page.show();
    ASSERT_FALSE(page.txtLongGas->text().isEmpty());
    // The click and the first keys are queued and handled together by processEvents; the later
    // keys must add to the text, so the result is the typed name alone.
    QTest::mouseClick(page.txtLongGas, Qt::LeftButton);
    QTest::keyClicks(page.txtLongGas, "St");
    QCoreApplication::processEvents();
    QTest::keyClicks(page.txtLongGas, "ickstoff");
    EXPECT_EQ(page.txtLongGas->text().toStdString(), "Stickstoff");
    EXPECT_EQ(page.Logic().Dirty(), true);
}

// The program as the run command starts it, beside the demo instruments.
class ProgramWithDemoBus : public ::testing::Test {
protected:
    // Enters the program folder, records each page wait in `waits` instead of waiting, builds the
    // demo instruments on a bus with a real clock and writes settings that restore instrument
    // 600010 at Modbus address 6.
    void SetUp() override {
        program.enter(scratch);
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        params::SetPageWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
        sim::BusDescription demo = sim::BusDescription::demo();
        instruments = demo.build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();
        program.folder.writeSettings(
            "[Device600010]\ninterfaceName=" + bus.path() +
            "\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\nDeviceIsOn=1\n");
    }
    void TearDown() override {
        params::SetPageWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // Indexes in the request log of writes (functions 6 and 16) that start at `address` and go to
    // slave 6, the address given in the settings. Indexes let callers check the order of writes.
    std::vector<std::size_t> writesTo(std::uint16_t address) const {
        std::vector<std::size_t> found;
        const auto log = bus.requestLog();
        for (std::size_t i = 0; i < log.size(); ++i)
            if ((log[i].function == 6 || log[i].function == 16) && log[i].start == address &&
                log[i].slave == 6)
                found.push_back(i);
        return found;
    }

    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<unsigned> waits;
};

TEST_F(ProgramWithDemoBus, TheRestoredControllersDisplayPageIsReadAndApplied) {
    auto* window = new TfrmMain;
    window->show();
    // The grid lists the restored instrument's serial in column 2, row 1, once the program has
    // read its settings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 1) == "600010"; }, 30000))
        << "the generation-6 controller is restored";
    window->setDeviceGridCurrentRow(1);
    // The grid's key-up handler is called with 13, the Return key's code, as if Return were
    // released on the chosen row.
    window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    window->pcCtrl->setCurrentIndex(tsParameter);

    TParameterFrame* frame = window->ParameterFrame;
    ASSERT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->PageControl1->currentIndex(), 1) << "sheet 2";
    QToolButton* display = frame->Buttons[CParameterFrameLogic::kPageDisplay];
    EXPECT_TRUE(display->isEnabled());
    EXPECT_TRUE(frame->GreyImages[CParameterFrameLogic::kPageDisplay]->isHidden());
    EXPECT_EQ(display->text().toStdString(), GetText(1086));

    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    ASSERT_TRUE(device);
    // The layout word is set while the window is in comm state 8, and state 3 is set afterwards,
    // so the page reads the new word when it opens.
    window->SetCommState(8);
    device->setValue(614, "16643", true);
    window->SetCommState(3);
    QTest::mouseClick(display, Qt::LeftButton);
    auto* page = frame->PanelFrameContainer->findChild<TParamDisplay*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(page->CheckBoxRotation->isChecked());
    EXPECT_EQ(page->ComboBoxColumn[0]->currentText().toStdString(), GetText(1097));

    // The order ids are turned into this instrument's register addresses, because the bus log
    // records addresses.
    const std::uint16_t word = device->getRegisterAddress(614);
    const std::uint16_t reset = device->getRegisterAddress(94);
    bus.clearRequestLog();
    QTest::mouseClick(page->BtnApply, Qt::LeftButton);
    const std::vector<std::size_t> wordWrites = writesTo(word);
    const std::vector<std::size_t> resets = writesTo(reset);
    ASSERT_EQ(wordWrites.size(), 1u);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_LT(wordWrites[0], resets[0]);
    // Two page waits are recorded instead of waited: 500 ms, then 200 ms.
    EXPECT_EQ(waits, (std::vector<unsigned>{500, 200}));
    EXPECT_EQ(window->GetCommState(), 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());

    // The window was made with new, so it is closed and then deleted by hand.
    window->close();
    delete window;
}

TEST_F(ProgramWithDemoBus, TheAlarmFilterSignalsAndExtrasPagesOpenThroughTheFrameAndPollingLightsTheLeds) {
    auto* window = new TfrmMain;
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 1) == "600010"; }, 30000));
    window->setDeviceGridCurrentRow(1);
    window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    window->pcCtrl->setCurrentIndex(tsParameter);
    TParameterFrame* frame = window->ParameterFrame;
    // Before any alarm page exists, the frame has no LED state; once the alarm page is open, the
    // frame uses that page's LED state.
    EXPECT_EQ(frame->AlarmLedState(), nullptr) << "no page yet";
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageAlarm], Qt::LeftButton);
    auto* page = frame->PanelFrameContainer->findChild<TParamViewAlarm*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(page->GroupBoxDetektorVerhalten->isVisibleTo(page));
    EXPECT_FALSE(page->GroupBoxAlarmLEDOff->isVisibleTo(page)) << "6.0.10 has no LED switch";
    EXPECT_EQ(frame->AlarmLedState(), &page->logic().Leds());
    EXPECT_EQ(window->GetCommState(), 3);

    // The filter page keeps polling off while it shows; going back to the alarm page gives it back.
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageFilter], Qt::LeftButton);
    auto* filter = frame->PanelFrameContainer->findChild<TParamFilter*>();
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->isHidden());
    EXPECT_TRUE(filter->Timer1->isActive());
    EXPECT_EQ(window->GetCommState(), 8);
    int ticks = 0;
    // The extra connection counts the filter timer's ticks, so the wait below sees at least three
    // of them with the comm state still 8.
    QObject::connect(filter->Timer1, &QTimer::timeout, filter, [&ticks] { ++ticks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 60000));
    EXPECT_EQ(window->GetCommState(), 8) << "also after the page's ticks";
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageAlarm], Qt::LeftButton);
    EXPECT_TRUE(filter->isHidden());
    EXPECT_EQ(window->GetCommState(), 3);

    // The signals and extras pages of the generation-6 controller.
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageSignals], Qt::LeftButton);
    auto* signalPage = frame->PanelFrameContainer->findChild<TParamSignalView*>();
    ASSERT_NE(signalPage, nullptr);
    EXPECT_FALSE(signalPage->isHidden());
    EXPECT_TRUE(signalPage->ModusGroup->isVisibleTo(signalPage));
    EXPECT_EQ(window->GetCommState(), 3);
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageExtra], Qt::LeftButton);
    auto* extras = frame->PanelFrameContainer->findChild<TParamExtrasView*>();
    ASSERT_NE(extras, nullptr);
    EXPECT_FALSE(extras->isHidden());
    EXPECT_TRUE(signalPage->isHidden());
    EXPECT_TRUE(extras->chkFRegler->isChecked());
    EXPECT_TRUE(extras->CheckBoxDisplay->isVisibleTo(extras));
    EXPECT_EQ(window->GetCommState(), 3);
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageAlarm], Qt::LeftButton);

    // The alarm bit is forced on every demo instrument; only polling can carry it to the alarm
    // page's LED, which the wait below checks.
    for (const auto& instrument : instruments)
        instrument->forceAlarmBits(0, 0x0001);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->LedPicture(EAlarmLed::JvLEDPowerUpAlarm) == 1; }, 10000));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    window->close();
    delete window;
}

// The display page viewed on the generation-6 controller, then the generation-5 one chosen, which has
// no display: its display button is disabled and drawn released, and no page of the sheet shows.
TEST_F(ProgramWithDemoBus, APageButtonTheNextInstrumentDoesNotOfferIsDrawnReleased) {
    // A second instrument, 500415 at address 5, is restored beside the generation-6 controller, so
    // the test can switch between them.
    program.folder.writeSettings("[Device600010]\ninterfaceName=" + bus.path() +
                                 "\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\nDeviceIsOn=1\n"
                                 "[Device500415]\ninterfaceName=" +
                                 bus.path() +
                                 "\nSoftwareVersion=5.4.15\nDeviceType=5\nModbusAddress=5\nDeviceIsOn=1\n");
    auto* window = new TfrmMain;
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 2) == "500415"; }, 30000))
        << "both controllers are restored";
    // Choosing goes through the connection tab, the grid row and Return, then back to the
    // parameter tab, and waits until the selected device's serial matches the row's.
    const auto choose = [&](int row) {
        window->pcCtrl->setCurrentIndex(tsConnection);
        window->setDeviceGridCurrentRow(row);
        window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
        window->pcCtrl->setCurrentIndex(tsParameter);
        // The parameter tab shows the chosen instrument; then what the choice queued runs.
        const std::string serial = window->DeviceGrid().Cell(2, row);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto selected = CDeviceContainer::getInstance()->getSelectedDevice();
                return window->ParameterFrame->isVisible() && selected &&
                       selected->getSerialNumber(false) == serial;
            },
            5000));
        // Posted events run first, then the rest, so what the choice queued has finished before
        // the checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    ASSERT_EQ(window->DeviceGrid().Cell(2, 1), "600010");
    choose(1);
    TParameterFrame* frame = window->ParameterFrame;
    QToolButton* display = frame->Buttons[CParameterFrameLogic::kPageDisplay];
    ASSERT_TRUE(display->isEnabled());
    QTest::mouseClick(display, Qt::LeftButton);
    auto* page = frame->PanelFrameContainer->findChild<TParamDisplay*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(display->isChecked());

    choose(2);
    EXPECT_FALSE(display->isEnabled());
    // The streamed text is the failure message, printed if the button is still pressed.
    EXPECT_FALSE(display->isChecked()) << "drawn pressed";
    EXPECT_FALSE(frame->GreyImages[CParameterFrameLogic::kPageDisplay]->isHidden());
    EXPECT_TRUE(page->isHidden());
    // The buttons of the sheet that are offered still take a click and show pressed.
    QToolButton* profibus = frame->Buttons[CParameterFrameLogic::kPageProfibus];
    ASSERT_TRUE(profibus->isEnabled());
    QTest::mouseClick(profibus, Qt::LeftButton);
    EXPECT_TRUE(profibus->isChecked());
    EXPECT_FALSE(display->isChecked());

    // Back on the controller with a display, its button is offered and takes a click again.
    choose(1);
    EXPECT_TRUE(display->isEnabled());
    QTest::mouseClick(display, Qt::LeftButton);
    EXPECT_TRUE(display->isChecked());
    EXPECT_FALSE(profibus->isChecked());
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    window->close();
    delete window;
}


// Korean chosen: every page the generation-6 controller offers shows in Korean from the moment it
// first shows, while its first reading of the instrument still runs. Each page's words are taken as it
// first shows and again once its language is set over them: the two agree.
TEST_F(ProgramWithDemoBus, EveryPageShowsInTheUsersLanguageFromItsFirstShow) {
    // The settings select Korean, so the program starts in it before any page is made.
    program.folder.writeSettings("[LanguageSelected]\nLanguage=KR\n[Device600010]\ninterfaceName=" + bus.path() +
                                 "\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\nDeviceIsOn=1\n");
    // The destructor sets the language back to German even when an ASSERT ends the test early.
    struct Restore {
        ~Restore() { SLanguageManager::SetLanguage("DE"); }
    } restore;
    auto* window = new TfrmMain;
    window->show();
    ASSERT_EQ(SLanguageManager::GetLanguage(), "KR");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 1) == "600010"; }, 30000));
    window->setDeviceGridCurrentRow(1);
    window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    window->pcCtrl->setCurrentIndex(tsParameter);
    TParameterFrame* frame = window->ParameterFrame;

    // The words a page shows: its labels', buttons' and boxes' texts.
    const auto words = [](QWidget* page) {
        std::vector<std::string> texts;
        for (QLabel* label : page->findChildren<QLabel*>())
            texts.push_back(label->objectName().toStdString() + ": " + label->text().toStdString());
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            texts.push_back(button->objectName().toStdString() + ": " + button->text().toStdString());
        for (QGroupBox* box : page->findChildren<QGroupBox*>())
            texts.push_back(box->objectName().toStdString() + ": " + box->title().toStdString());
        return texts;
    };
    // Application-wide filter: on a page's first Show it takes the page's words, sets the language
    // over them, takes the words again, and collects every entry that changed under the page's
    // name.
    struct FirstShow : QObject {
        std::function<std::vector<std::string>(QWidget*)> words;
        std::map<std::string, std::string> wrong;
        std::set<QObject*> seen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* page = dynamic_cast<TParamBaseOption*>(watched);
            // The set insert is true only on a page's first Show, so later showings are not
            // checked.
            if (page && event->type() == QEvent::Show && seen.insert(page).second) {
                const std::vector<std::string> shown = words(page);
                page->UpdateLanguage();
                const std::vector<std::string> set = words(page);
                for (std::size_t i = 0; i < shown.size() && i < set.size(); ++i)
                    if (shown[i] != set[i])
                        wrong[page->objectName().toStdString()] += shown[i] + " (not " + set[i] + "); ";
            }
            return false;
        }
    } firstShow;
    firstShow.words = words;
    qApp->installEventFilter(&firstShow);
    int opened = 0;
    for (int id = 0; id < CParameterFrameLogic::kPageCount; ++id) {
        // Pages without a button are skipped; for the others, the tab holding the button is made
        // current first, so the click reaches a visible button.
        QToolButton* button = CParameterFrameLogic::HasButton(id) ? frame->Buttons[static_cast<std::size_t>(id)] : nullptr;
        if (!button)
            continue;
        for (int sheet = 0; sheet < frame->PageControl1->count(); ++sheet)
            if (frame->PageControl1->widget(sheet)->isAncestorOf(button))
                frame->PageControl1->setCurrentIndex(sheet);
        // Disabled buttons, pages this instrument does not offer, are not clicked.
        if (!button->isEnabled())
            continue;
        QTest::mouseClick(button, Qt::LeftButton);
        ++opened;
    }
    qApp->removeEventFilter(&firstShow);
    // At least eight pages must have been opened and seen showing, or the check proves little.
    EXPECT_GE(opened, 8) << "the controller's pages";
    EXPECT_GE(firstShow.seen.size(), 8u);
    for (const auto& [page, texts] : firstShow.wrong)
        ADD_FAILURE() << page << " first showed " << texts;
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    window->close();
    delete window;
}

} // namespace

} // namespace params_ui_ParameterPages_test

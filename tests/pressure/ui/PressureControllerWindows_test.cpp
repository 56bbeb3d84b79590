// The pressure controller's forms offscreen: the zero-point shift window's slider (only the user's
// movements write), the set-up window's set panels, a refused Save and a failed load, and page 7 of the
// demo bus's pressure controller through the parameter frame with its set-up and zero-shift windows.

#include "pressure/ui/TFormAnalogNullpunktVerschiebung.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "pressure/ui/TFormPressureGraph.h"
#include "pressure/ui/TPressContSetup.h"
#include "pressure/ui/TPressureControllerView.h"

#include "params/ui/TParameterFrame.h"
#include "shell/ui/TfrmMain.h"

#include "../../params/PageSimFixture.h"
#include "comm/enumOrderID.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CMainTabs.h"
#include "sim/Fault.h"
#include "support/ui/XKeyEvents.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace pressure_ui_PressureControllerWindows_test {

namespace {

namespace fs = std::filesystem;

// Saves a picture of the widget under the given name only when TARVO_UI_SNAPSHOT_DIR is set; with
// it unset the call does nothing, so the tests behave the same either way.
void snapshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

// Runs the step on the modal window of that type once it is up (the caller then opens it); gives up
// after about five seconds.
template <class Window> void whenModal(std::function<void(Window&)> step, int triesLeft = 250) {
    // Each try waits 20 ms on the event loop and then looks at the active modal widget. The caller
    // arms this before the click that opens the window, so the step runs from the event loop once
    // that window has become the active modal one.
    QTimer::singleShot(20, [step, triesLeft] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            step(*window);
            return;
        }
        // A miss schedules a fresh try with one fewer left: 250 tries of 20 ms is about five
        // seconds. At zero the step is dropped without a failure, so the test must check a flag
        // that only the step sets, as zeroShiftSeen and pressureView are checked below.
        if (triesLeft > 0)
            whenModal<Window>(step, triesLeft - 1);
    });
}

// A PageSim serving one simulated pressure controller (serial 600011, version 6.0.11) whose
// voltage output is switched on before each test.
class PressureForms : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        sim::InstrumentConfig config;
        config.version = "6.0.11";
        config.serial = 600011;
        config.pressureController = true;
        serve(config);
        // An instrument with the voltage output: its zero shift works on the voltage coefficient.
        ASSERT_TRUE(device->setValue(VoltageOutActive, "1", true));
        // Clears the logs so the VoltageOutActive write of the set-up does not count among the
        // writes each test checks.
        clearLogs();
    }
};

TEST_F(PressureForms, TheZeroShiftSliderWritesOnlyWhenTheUserMovesIt) {
    TFormAnalogNullpunktVerschiebung window(nullptr, device);
    window.show();
    // Opening reads the instrument, so the request log is not empty, yet the coefficient gets no
    // write.
    EXPECT_TRUE(bus.requestLog().size() > 0);
    EXPECT_TRUE(writes(AdcVoltage_k0).empty()) << "centring writes nothing";
    EXPECT_EQ(window.JvxSliderNullPunkt->minimum(), -150);
    EXPECT_EQ(window.LabelMin->text(), "-150");
    EXPECT_EQ(window.ButtonCancel->text().toStdString(), GetText(172));
    EXPECT_EQ(window.windowTitle().toStdString(), GetText(1002));
    EXPECT_TRUE(window.TimerNullpunktVerschiebung->isActive());

    // A value set on the slider writes the coefficient once and shows the same number in the
    // field.
    window.JvxSliderNullPunkt->setValue(40);
    EXPECT_EQ(writes(AdcVoltage_k0).size(), 1u);
    EXPECT_EQ(window.EditAnalogNullpunktVerschiebung->text(), "40");

    clearLogs();
    // The key is appended to "40", giving "400".
    QTest::keyClicks(window.EditAnalogNullpunktVerschiebung, "0");
    EXPECT_EQ(window.EditAnalogNullpunktVerschiebung->text(), "400");
    // Enter saves by two writes of the coefficient and moves the slider's range around the new
    // value. In both states the minimum lies 150 below the centre: 0 gives -150 and 400 gives 250.
    QTest::keyClick(window.EditAnalogNullpunktVerschiebung, Qt::Key_Return);
    EXPECT_EQ(writes(AdcVoltage_k0).size(), 2u) << "Enter saves: cached write and register, no slider write";
    EXPECT_EQ(window.JvxSliderNullPunkt->minimum(), 250);
    EXPECT_EQ(window.JvxSliderNullPunkt->value(), 400);
    EXPECT_TRUE(window.isVisible());
    snapshot(window, "zero_point_shift.png");
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// The ways out of the zero-shift window other than Save.
enum class WayOut { Cancel, Escape, CloseButton };

// Leaves the zero-shift window by one of the three ways other than Save, as a user would.
void leave(TFormAnalogNullpunktVerschiebung& window, WayOut way) {
    switch (way) {
    case WayOut::Cancel:
        QTest::mouseClick(window.ButtonCancel, Qt::LeftButton);
        break;
    case WayOut::Escape:
        // Escape goes to the slider, and the window takes it as a way out.
        QTest::keyClick(window.JvxSliderNullPunkt, Qt::Key_Escape);
        break;
    case WayOut::CloseButton:
        window.close(); // what the title bar's button does
        break;
    }
}

// The coefficient's register as the request log holds it (one word).
std::vector<std::uint16_t> coefficientWords(std::uint16_t value) {
    // A written coefficient compares as a single register word, so a write of 63 is {63}.
    return {value};
}

// For each way out, two moves write twice and leaving writes a third time: 0, the coefficient read
// at opening. The inner block destroys the window before the second one opens.
TEST_F(PressureForms, EveryWayOutOfTheZeroShiftWindowButSaveWritesBackTheCoefficientItOpenedWith) {
    for (const WayOut way : {WayOut::Cancel, WayOut::Escape, WayOut::CloseButton}) {
        SCOPED_TRACE(static_cast<int>(way));
        {
            TFormAnalogNullpunktVerschiebung window(nullptr, device);
            window.show();
            clearLogs();
            window.JvxSliderNullPunkt->setValue(40);
            window.JvxSliderNullPunkt->setValue(63);
            ASSERT_EQ(writes(AdcVoltage_k0).size(), 2u);
            EXPECT_EQ(lastWritten(AdcVoltage_k0), coefficientWords(63));
            leave(window, way);
            ASSERT_EQ(writes(AdcVoltage_k0).size(), 3u);
            EXPECT_EQ(lastWritten(AdcVoltage_k0), coefficientWords(0)) << "the coefficient read at opening";
            EXPECT_FALSE(window.isVisible());
        }
        // Reopened, the window reads the old coefficient; leaving without a move writes nothing.
        clearLogs();
        TFormAnalogNullpunktVerschiebung again(nullptr, device);
        again.show();
        // The reopened window reads 0 back, so the restore reached the instrument; leaving without
        // a move then writes nothing.
        EXPECT_EQ(again.EditAnalogNullpunktVerschiebung->text(), "0");
        leave(again, way);
        EXPECT_TRUE(writes(AdcVoltage_k0).empty());
    }
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// After Save at 25, a move to 90 writes once and Escape writes 25 back, for two writes: the
// restore point is the last saved value, not the opening one.
TEST_F(PressureForms, AfterSaveAFurtherMoveAndEscapeRestoreTheSavedCoefficient) {
    TFormAnalogNullpunktVerschiebung window(nullptr, device);
    window.show();
    window.JvxSliderNullPunkt->setValue(25);
    QTest::mouseClick(window.btnSave, Qt::LeftButton);
    EXPECT_EQ(lastWritten(AdcVoltage_k0), coefficientWords(25));
    clearLogs();
    window.JvxSliderNullPunkt->setValue(90);
    QTest::keyClick(window.JvxSliderNullPunkt, Qt::Key_Escape);
    ASSERT_EQ(writes(AdcVoltage_k0).size(), 2u);
    EXPECT_EQ(lastWritten(AdcVoltage_k0), coefficientWords(25)) << "the saved value, not the opening one";
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// Text that is no number makes Save show a single balloon headed with text 981 and no box, and it
// writes neither the coefficient nor the password.
TEST_F(PressureForms, TheZeroShiftWindowRefusesAWordWithOneBalloonAndNoBox) {
    TFormAnalogNullpunktVerschiebung window(nullptr, device);
    window.show();
    clearLogs();
    const std::size_t before = screen.balloons().size();
    window.EditAnalogNullpunktVerschiebung->selectAll();
    QTest::keyClicks(window.EditAnalogNullpunktVerschiebung, "abc");
    QTest::mouseClick(window.btnSave, Qt::LeftButton);
    EXPECT_TRUE(screen.boxes().empty());
    ASSERT_EQ(screen.balloons().size(), before + 1);
    EXPECT_EQ(screen.balloons().back().heading, GetText(981));
    EXPECT_TRUE(writes(AdcVoltage_k0).empty());
    EXPECT_TRUE(writes(Password).empty());
}

TEST_F(PressureForms, TheSetUpWindowRefusesAZeroNotBelowTheFullScaleOrABadFilterAndWritesNothing) {
    // Mode 5 is set first so that every case saves from the same control mode.
    device->setValue(ControlMode, "5", true);
    using Form = CPressureControllerFormLogic;
    struct Case {
        const char* zero;
        const char* fullScale;
        const char* filter;
        const char* anchor; // nullptr: taken
        int text;
    };
    // Zero 0 under full scale 10 with filter 5 is taken. A zero equal to or above the full scale
    // is refused at the zero field with text 1642, and filter 26 is refused at the filter field
    // with text 1641.
    const Case cases[] = {
        {"0", "10", "5", nullptr, 0},
        {"10", "10", "5", Form::kScaleMinField, 1642},
        {"20", "10", "5", Form::kScaleMinField, 1642},
        {"0", "10", "26", Form::kFilterField, 1641},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zero) + " " + c.fullScale + " " + c.filter);
        TFormPressureControllerForm form(nullptr, device);
        form.show();
        // The screen keeps its balloons across clears: only those of this Save count.
        const std::size_t before = screen.balloons().size();
        clearLogs();
        for (const auto& [field, text] :
             {std::pair{form.txtPControlScaleMin, c.zero}, std::pair{form.txtPControlScaleMax, c.fullScale},
              std::pair{form.EditAnalogFilterIn, c.filter}}) {
            // Each field is cleared before typing, so the case's text replaces the loaded value
            // instead of adding to it.
            field->clear();
            QTest::keyClicks(field, text);
        }
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        if (!c.anchor) {
            EXPECT_FALSE(writes(Press_Scale_min).empty());
            EXPECT_FALSE(writes(Press_Scale_max).empty());
            EXPECT_EQ(screen.balloons().size(), before);
            continue;
        }
        // Function codes 6 and 16 are the Modbus single- and multiple-register writes: a refused
        // Save must send neither.
        for (const auto& request : bus.requestLog())
            EXPECT_FALSE(request.function == 6 || request.function == 16) << "a write went out";
        ASSERT_EQ(screen.balloons().size(), before + 1);
        EXPECT_EQ(screen.balloons().back().anchor, c.anchor);
        EXPECT_EQ(screen.balloons().back().text, GetText(c.text));
        EXPECT_TRUE(form.isVisible());
    }
}

TEST_F(PressureForms, AnInstrumentInFlowControlKeepsItsModeUnlessAPressureModeIsChosen) {
    device->setValue(ControlMode, "0", true);
    for (bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "left");
        const std::size_t before = screen.balloons().size();
        TFormPressureControllerForm form(nullptr, device);
        form.show();
        // With Timer1 idle and pending events processed, no balloon follows: a valid flow mode
        // raises no prompt.
        EXPECT_FALSE(form.Timer1->isActive()) << "no prompt on its way";
        QApplication::processEvents();
        EXPECT_EQ(screen.balloons().size(), before) << "a valid flow mode asks for nothing";
        ASSERT_EQ(form.cmbControlMode->count(), 3);
        // The mode box holds three entries; flow mode 0 shows as index 2 with text 800.
        EXPECT_EQ(form.cmbControlMode->currentIndex(), 2);
        EXPECT_EQ(form.cmbControlMode->currentText().toStdString(), GetText(800));
        clearLogs();
        if (choose)
            form.cmbControlMode->setCurrentIndex(1);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_FALSE(writes(Press_WorkMode).empty()) << "saved";
        // Index 1 saves ControlMode 6. Left alone, the mode is not written, though the work mode
        // is.
        if (choose)
            EXPECT_EQ(lastWritten(ControlMode), std::vector<std::uint16_t>{6}) << "the chosen pressure mode";
        else
            EXPECT_TRUE(writes(ControlMode).empty()) << "no mode written unless chosen";
    }
}

TEST_F(PressureForms, TheSetUpWindowShowsTheActiveSetsPanelAndKeepsTheOthersHidden) {
    // PID select 3 picks the fourth of the five set panels, which is named PanelSet4, and mode 6
    // shows as index 1 of the mode box.
    device->setValue(Press_PIDSelect, "3", true);
    device->setValue(ControlMode, "6", true);
    TFormPressureControllerForm form(nullptr, device);
    form.show();
    ASSERT_EQ(form.Sets.size(), 5u);
    EXPECT_EQ(form.size(), QSize(556, 306));
    EXPECT_EQ(form.ComboBoxReglerPara->count(), 5);
    EXPECT_EQ(form.ComboBoxReglerPara->currentIndex(), 3);
    EXPECT_EQ(form.cmbControlMode->currentIndex(), 1);
    auto* shown = form.GroupBoxControllerSets->findChild<QWidget*>("PanelSet4");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisibleTo(&form));
    EXPECT_FALSE(form.Sets[0]->parentWidget()->isVisibleTo(&form));
    EXPECT_EQ(form.Sets[3]->EditKp->text(), "100");
    EXPECT_FALSE(form.Sets[3]->EditN->isVisibleTo(&form));
    EXPECT_FALSE(form.logic()->Panel(3).Modified()) << "loading is no edit";
    EXPECT_EQ(form.windowTitle().toStdString(), GetText(918));

    form.ComboBoxReglerPara->setCurrentIndex(0);
    EXPECT_TRUE(form.Sets[0]->parentWidget()->isVisibleTo(&form));
    EXPECT_TRUE(form.logic()->Panel(0).Loaded());
    // A typed key is appended to the loaded text, so "5" after "100" gives "1005" and marks set 0
    // as modified.
    QTest::keyClicks(form.Sets[0]->EditKp, "5");
    EXPECT_TRUE(form.logic()->Panel(0).Modified());
    EXPECT_EQ(form.logic()->Panel(0).EditKp, "1005");
    snapshot(form, "pressure_controller_setup.png");

    // A wrong echo on 185: one exceptions window, nothing after it, the window stays.
    clearLogs();
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(4));
    QTest::mouseClick(form.btnSave, Qt::LeftButton);
    // The fault is cleared as soon as the click returns, so later reads of the test are not hit by
    // it.
    bus.clearFaults(1);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_TRUE(form.isVisible());
    // PID select is not written: the save stopped at the faulty echo.
    EXPECT_TRUE(writes(Press_PIDSelect).empty());
}

TEST_F(PressureForms, ASetUpWindowThatFailsToLoadReportsOnceAndCloses) {
    TFormPressureControllerForm form(nullptr, device);
    // The fault is injected before show, so the load done on showing fails; the window then hides
    // itself later through the event loop, hence the wait.
    bus.injectFault(1, sim::Fault::exception(2));
    form.show();
    bus.clearFaults(1);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 2000));
}

// The program as the run command starts it, beside the demo instruments.
class PressurePageWithDemoBus : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratch);
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        // The tuning window's recording reads its signals through the parameter dictionary.
        CreateIDTransformer();
        sim::BusDescription demo = sim::BusDescription::demo();
        instruments = demo.build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        // The bus must be running before its path goes into the settings that tie 600010 at
        // address 6 to it.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        program.folder.writeSettings(
            "[Device600010]\ninterfaceName=" + bus.path() +
            "\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\nDeviceIsOn=1\n");
    }
    void TearDown() override {
        // Puts back the tuning-window opener, which the last test replaces, before releasing the
        // dictionary, the owners, the bus and the folder.
        TFormPressureControllerForm::TuningWindowOpener() = tuningOpener;
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        bus.stop();
        program.leave();
    }
    // Collects the single- and multiple-register writes sent to slave 6 that start at the given
    // address.
    std::vector<sim::ModbusRequest> writesTo(std::uint16_t address) const {
        std::vector<sim::ModbusRequest> found;
        for (const auto& request : bus.requestLog())
            if ((request.function == 6 || request.function == 16) && request.start == address &&
                request.slave == 6)
                found.push_back(request);
        return found;
    }

    // Copied when the fixture is built, before any test changes the opener, so TearDown can
    // restore it.
    const std::function<void(QWidget*)> tuningOpener = TFormPressureControllerForm::TuningWindowOpener();
    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
};

// Opens the pressure controller's page 7 of the main window over the demo bus.
TPressureControllerView* openPressurePage(TfrmMain& window) {
    // Waits up to 30 s for the demo's 600010 to appear in row 1; nullptr tells the caller that it
    // never came.
    if (!QTest::qWaitFor([&] { return window.DeviceGrid().Cell(2, 1) == "600010"; }, 30000))
        return nullptr;
    window.setDeviceGridCurrentRow(1);
    // The grid's key-up handler is called on the selected row, as a key press would call it, to
    // open that row's instrument.
    window.GridCommands().StringGridDeviceConnectionsKeyUp(13);
    window.pcCtrl->setCurrentIndex(tsParameter);
    TParameterFrame* frame = window.ParameterFrame;
    frame->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPagePressure], Qt::LeftButton);
    return frame->PanelFrameContainer->findChild<TPressureControllerView*>();
}

TEST_F(PressurePageWithDemoBus, ASetpointTypedAfterAnInputHintIsWrittenByOneClickAndCtrlAIsNoInput) {
    auto* window = new TfrmMain;
    window->show();
    TPressureControllerView* page = openPressurePage(*window);
    ASSERT_NE(page, nullptr);
    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    ASSERT_TRUE(device);
    const std::uint16_t setpoint = device->getRegisterAddress(Press_Setpoint);
    QLineEdit* field = page->EditSollWert;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "x");
    // "x" is refused with one balloon anchored at the setpoint field.
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, field->objectName().toStdString());
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "5");
    // Ctrl+A as an X server delivers it: the "a" comes up after Ctrl and without it.
    xkeys::ctrlShortcut(field, Qt::Key_A);
    EXPECT_EQ(screen.balloons().size(), 1u) << screen.balloons().back().text;
    EXPECT_EQ(field->selectedText(), "5");

    bus.clearRequestLog();
    // One click on Button1 sends exactly one write to the setpoint register, and the field keeps
    // "5".
    QTest::mouseClick(page->Button1, Qt::LeftButton);
    const auto written = writesTo(setpoint);
    ASSERT_EQ(written.size(), 1u) << "one click writes it";
    EXPECT_EQ(page->EditSollWert->text(), "5");
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    // The window was made with new and has no parent, so the test deletes it itself.
    delete window;
}

TEST_F(PressurePageWithDemoBus, PageSevenOpensTheSetUpWindowWhichSavesModeFiveAndOpensTheZeroShift) {
    auto* window = new TfrmMain;
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 1) == "600010"; }, 30000));
    window->setDeviceGridCurrentRow(1);
    window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    window->pcCtrl->setCurrentIndex(tsParameter);
    TParameterFrame* frame = window->ParameterFrame;
    QToolButton* button = frame->Buttons[CParameterFrameLogic::kPagePressure];
    ASSERT_NE(button, nullptr);
    frame->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    auto* page = frame->PanelFrameContainer->findChild<TPressureControllerView*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->txtPControlPTagName->text(), "P-SIM");
    EXPECT_EQ(page->lblPressureUnit->text(), "bar");
    EXPECT_FALSE(page->BtnApply->isVisibleTo(page));
    // Firmware 6.0.10 shows neither the Apply button nor the controller-behaviour group.
    EXPECT_FALSE(page->RadioGroupReglerVerhalten->isVisibleTo(page)) << "6.0.10";
    EXPECT_TRUE(page->Timer2->isActive());
    // Timer2 ticks every 500 ms; within five seconds it fills the pressure field.
    EXPECT_EQ(page->Timer2->interval(), 500);
    EXPECT_TRUE(QTest::qWaitFor([page] { return !page->EditPressure->text().isEmpty(); }, 5000));
    snapshot(*page, "pressure_controller_page.png");

    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    ASSERT_TRUE(device);
    const std::uint16_t mode = device->getRegisterAddress(ControlMode);
    bool zeroShiftSeen = false;
    // Both modal windows have their steps armed before the clicks that open them. The zero-shift
    // window is closed from its own step; back in the set-up window, index 0 of the mode box is
    // saved, which writes ControlMode 5 once.
    whenModal<TFormPressureControllerForm>([this, &zeroShiftSeen](TFormPressureControllerForm& form) {
        EXPECT_EQ(form.cmbControlMode->currentIndex(), 2) << "the demo starts in flow mode 0, shown as such";
        EXPECT_TRUE(screen.balloons().empty());
        whenModal<TFormAnalogNullpunktVerschiebung>([&zeroShiftSeen](TFormAnalogNullpunktVerschiebung& zero) {
            zeroShiftSeen = zero.LabelMin->text() == "-150";
            snapshot(zero, "zero_point_shift_from_setup.png");
            zero.close();
        });
        QTest::mouseClick(form.ButtonNullpunktVerschiebung, Qt::LeftButton);
        form.cmbControlMode->setCurrentIndex(0);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
    });
    // The screen's answer is set before the click, which opens the set-up window and does not
    // return until that window is closed.
    screen.answer(MsgResult::Yes);
    QTest::mouseClick(page->btnPressSettings, Qt::LeftButton);
    EXPECT_TRUE(zeroShiftSeen);
    const auto modeWrites = writesTo(mode);
    ASSERT_EQ(modeWrites.size(), 1u);
    EXPECT_EQ(modeWrites[0].values, std::vector<std::uint16_t>{5});
    // After the set-up window the page's button is enabled again and Timer2 is running.
    EXPECT_TRUE(page->btnPressSettings->isEnabled());
    EXPECT_TRUE(page->Timer2->isActive());
    EXPECT_TRUE(screen.exceptionsWindows().empty());

    // Graph: the tuning window hosts the pressure view of the pressure controller now in mode 5.
    bool pressureView = false;
    // From the page, the tuning window opens in pressure mode with a pressure view for the
    // controller, now in mode 5.
    whenModal<TFormPressureGraph>([&pressureView](TFormPressureGraph& graph) {
        pressureView = graph.PressureMode() && graph.PressureView() != nullptr;
        snapshot(graph, "tuning_window_from_page.png");
        graph.close();
    });
    QTest::mouseClick(page->ButtonGraphTool, Qt::LeftButton);
    EXPECT_TRUE(pressureView);
    EXPECT_TRUE(page->Timer2->isActive());
    // Each exceptions window fails the test with the first message of its chain and the class it
    // names, or with its own message.
    for (const auto& shown : screen.exceptionsWindows())
        ADD_FAILURE() << (shown.chain ? shown.chain->front().getMessage() + " in " +
                                            shown.chain->front().getClassName()
                                      : shown.message);

    // The tuning window runs with polling stopped; then Timer2 runs again.
    int stateInTuning = 0;
    // The opener is replaced by one that only records the comm state. A state of 8 shows that
    // polling is stopped while the window would be open; TearDown restores the real opener.
    TFormPressureControllerForm::TuningWindowOpener() = [&stateInTuning, window](QWidget*) {
        stateInTuning = window->GetCommState();
    };
    QTest::mouseClick(page->ButtonGraphTool, Qt::LeftButton);
    EXPECT_EQ(stateInTuning, 8);
    EXPECT_TRUE(page->Timer2->isActive());

    // Leaving for the setpoint-delay page hides the pressure page, stops Timer2 and leaves the
    // comm state at 3.
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageSetpointDelay], Qt::LeftButton);
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(page->Timer2->isActive());
    EXPECT_EQ(window->GetCommState(), 3);
    window->close();
    delete window;
}

} // namespace

} // namespace pressure_ui_PressureControllerWindows_test

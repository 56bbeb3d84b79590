// Every timer of the program that reads or writes an instrument, on a line pulled out and on one that
// falls silent. The first test holds the list: it finds every QTimer::timeout connection in the
// program's sources and fails on one it does not know, so a new timer is classified here before it
// ships; one that talks to an instrument must tick through RunInstrumentTick. The second drives the
// instrument timers of the real windows, ten ticks each: a pulled-out line gives at most the one
// line-gone box and, for a timer whose tick writes (the filter page's), its one message after it; never
// the exceptions window, and no request of the timer's instrument after it until the user switches it
// on again; a silent line gives no box and no window, and the instrument stays on.

#include "params/ui/TParamFilter.h"
#include "params/ui/TParameterFrame.h"
#include "pressure/ui/TFormAnalogNullpunktVerschiebung.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "pressure/ui/TFormPressureGraph.h"
#include "pressure/ui/TPressureControllerView.h"
#include "shell/ui/TfrmMain.h"

#include "../../params/ui/DemoProgram.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CPollScheduler.h"
#include "sim/Fault.h"
#include "support/InstrumentLineCut.h"
#include "support/SourceFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pressure_ui_EveryTimerThroughAGoneLine_test {

namespace {

namespace fs = std::filesystem;

// What each timer of the program does on its tick. `rule`: the file whose handler runs the tick's
// line work through RunInstrumentTick; empty for a timer that talks to no instrument, with the reason.
struct KnownTimer {
    const char* file;
    int connections;
    const char* rule;
    const char* why;
};

// `connections` counts the file's mentions of the signal (the pressure page also disconnects its base's).
const KnownTimer kKnownTimers[] = {
    {"pressure/ui/TPressureControllerView.cpp", 2, "pressure/CPressureControllerViewLogic.cpp",
     "the pressure page's live values"},
    {"pressure/ui/TFormAnalogNullpunktVerschiebung.cpp", 1,
     "pressure/ui/TFormAnalogNullpunktVerschiebung.cpp", "the zero-point shift's live input and pressure"},
    {"params/ui/TParamFilter.cpp", 1, "params/ui/TParamFilter.cpp",
     "the filter page's writes and flow graphs"},
    {"pressure/ui/TFormPressureControllerForm.cpp", 1, "", "a balloon at the mode field, no line"},
    {"params/ui/TParamBaseOption.cpp", 1, "", "the Apply button follows the page's edits, no line"},
    {"shell/ui/TFormZoom.cpp", 1, "", "draws the grid's flow cell, no line"},
    {"shell/ui/TfrmMain.cpp", 2, "",
     "polling has its own rule (a missed poll, a switch-off with its box); the other colours the overview"},
    {"shell/ui/TDeviceOverview.cpp", 1, "", "the overview's buttons follow the recordings' claims, no line"},
    {"drivers/ui/TInstStandInForm.cpp", 1, "", "blinks a frame, no line"},
    {"correction/ui/TLutKorrektur.cpp", 1, "", "closes a balloon, no line"},
    {"correction/ui/TFormProcess.cpp", 1, "", "moves the progress bar, no line (the worker reads)"},
    {"correction/ui/TLutKorrekturHand.cpp", 1, "",
     "a spot measurement: its step ends the run at the first failure and says so itself"},
    {"correction/ui/TLutKorrekturReference.cpp", 1, "",
     "a reference measurement: its step ends the run at the first failure and says so itself"},
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int count(const std::string& text, const std::string& what) {
    int found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++found;
    return found;
}

TEST(EveryTimerThroughAGoneLine,
     EveryTimerOfTheProgramIsKnownAndOneThatTalksToAnInstrumentTicksThroughTheRule) {
    const fs::path root =
        testsupport::SourceFile(__FILE__).parent_path().parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "shell" / "InstrumentTimerTick.h")) << root;
    std::map<std::string, int> found;
    for (const fs::path& source : testsupport::ProgramSourceFiles(root)) {
        const int connections = count(readAll(source), "QTimer::timeout");
        if (connections > 0)
            found[fs::relative(source, root).generic_string()] = connections;
    }
    std::map<std::string, const KnownTimer*> known;
    for (const KnownTimer& timer : kKnownTimers)
        known[timer.file] = &timer;
    for (const auto& [file, connections] : found) {
        const auto it = known.find(file);
        ASSERT_NE(it, known.end())
            << file << " connects a timer this list does not know: say whether its tick talks "
            << "to an instrument, and if it does, run the tick through RunInstrumentTick";
        EXPECT_EQ(connections, it->second->connections) << file << ": a timer was added or removed";
        if (*it->second->rule) {
            EXPECT_GE(count(readAll(root / it->second->rule), "RunInstrumentTick("), 1)
                << file << " (" << it->second->why << ") talks to an instrument outside the rule";
        }
    }
    for (const KnownTimer& timer : kKnownTimers)
        EXPECT_TRUE(found.count(timer.file)) << timer.file << " has no timer any more: take it off the list";
}

enum class Loss { PulledOut, Silent };

// An instrument timer of a real window: how a user opens it, its timer and a field its tick fills.
struct TimerCase {
    const char* name;
    const char* serial;
    std::uint8_t slave;
    Loss loss;
    // Whether its rule switches the instrument off; the zero-point shift and the filter page stop
    // their own ticks (the filter page says in its one message what reached the instrument).
    bool switchesOff = true;
};

class InstrumentTimers : public params_ui_DemoProgram::DemoProgram,
                         public ::testing::WithParamInterface<TimerCase> {
protected:
    struct Opened {
        QTimer* timer = nullptr;
        QLineEdit* field = nullptr;
    };

    Opened open(const std::string& name) {
        Opened opened;
        if (name == "PressurePage") {
            frame->PageControl1->setCurrentIndex(1);
            QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPagePressure], Qt::LeftButton);
            auto* page = frame->PanelFrameContainer->findChild<TPressureControllerView*>();
            if (page)
                opened = {page->Timer2, page->EditPressure};
        } else if (name == "FilterPage") {
            frame->PageControl1->setCurrentIndex(0);
            QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageFilter], Qt::LeftButton);
            auto* page = frame->PanelFrameContainer->findChild<TParamFilter*>();
            if (page)
                opened = {page->Timer1, page->EditSimulation};
        } else if (name == "ZeroPointShift") {
            zeroShift = new TFormAnalogNullpunktVerschiebung(
                window, CDeviceContainer::getInstance()->getSelectedDevice());
            zeroShift->show();
            opened = {zeroShift->TimerNullpunktVerschiebung, zeroShift->EditPressure};
        }
        return opened;
    }
    // One tick as the timer gives it, without the event loop in between: polling cannot come first.
    static void tick(QTimer* timer, int ticks) {
        for (int i = 0; i < ticks; ++i)
            QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    }
    int requestsTo(std::uint8_t slave) const {
        int requests = 0;
        for (const auto& request : bus.requestLog())
            requests += request.slave == slave;
        return requests;
    }
    void TearDown() override {
        delete zeroShift;
        DemoProgram::TearDown();
    }

    TFormAnalogNullpunktVerschiebung* zeroShift = nullptr;
};

TEST_P(InstrumentTimers, TenTicksOnALostLine) {
    const TimerCase& row = GetParam();
    writeSettings(false);
    openParameterTab(3, row.serial);
    const Opened opened = open(row.name);
    ASSERT_NE(opened.timer, nullptr) << row.name;
    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->getSerialNumber(false), row.serial);
    // The page reads at once; the tick fills what it shows.
    bus.clearRequestLog();
    tick(opened.timer, 3);
    ASSERT_GT(requestsTo(row.slave), 0) << row.name << ": the timer reads its instrument";
    const QString shown = opened.field->text();
    screen.clear();

    if (row.loss == Loss::PulledOut)
        outage.unplug();
    else
        bus.injectFault(row.slave, sim::Fault::noReply(1000));
    tick(opened.timer, 10);

    EXPECT_TRUE(screen.exceptionsWindows().empty())
        << row.name << ": " << screen.exceptionsWindows().size() << " exceptions windows";
    EXPECT_EQ(opened.field->text(), shown) << "a missed reading leaves the field as it was";
    if (row.loss == Loss::Silent) {
        EXPECT_TRUE(screen.boxes().empty()) << row.name << ": " << boxTexts().front();
        EXPECT_TRUE(device->getDeviceIsOn()) << "a silent line is a missed reading, not an instrument gone";
        return;
    }
    const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
    const bool lineGoneFirst = !boxes.empty() && linecut::LineGoneBox(boxes.front(), outage.linkPath());
    EXPECT_LE(boxes.size(), lineGoneFirst ? 2u : 1u)
        << row.name << ": " << (boxes.empty() ? "" : boxTexts().back());
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_FALSE(linecut::LineGoneBox(boxes[i], outage.linkPath())) << row.name << ": told twice";
    }
    // The line is back, the instrument is not: it stays off, and its timer leaves it alone.
    ASSERT_TRUE(outage.plugIn());
    bus.clearRequestLog();
    tick(opened.timer, 10);
    EXPECT_EQ(requestsTo(row.slave), 0) << row.name << ": the timer talked to an instrument the line lost";
    if (row.switchesOff) {
        EXPECT_FALSE(device->getDeviceIsOn());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTimerThroughAGoneLine, InstrumentTimers,
                         ::testing::Values(TimerCase{"PressurePage", "600010", 6, Loss::PulledOut},
                                           TimerCase{"PressurePage", "600010", 6, Loss::Silent},
                                           TimerCase{"FilterPage", "500415", 5, Loss::PulledOut, false},
                                           TimerCase{"FilterPage", "500415", 5, Loss::Silent},
                                           TimerCase{"ZeroPointShift", "600010", 6, Loss::PulledOut, false},
                                           TimerCase{"ZeroPointShift", "600010", 6, Loss::Silent}),
                         [](const ::testing::TestParamInfo<TimerCase>& info) {
                             return std::string(info.param.name) +
                                    (info.param.loss == Loss::PulledOut ? "PulledOut" : "Silent");
                         });

// The pressure page's timer meets the pulled-out line before polling does: its one box names the port
// and every instrument listed on it, all switched off with it; polling then meets none of them, and
// nothing more is told.
class GoneLineMetByATimer : public params_ui_DemoProgram::DemoProgram {};

TEST_F(GoneLineMetByATimer, TheGoneLinesBoxNamesThePort) {
    writeSettings(false);
    openParameterTab(3, "600010");
    frame->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPagePressure], Qt::LeftButton);
    auto* page = frame->PanelFrameContainer->findChild<TPressureControllerView*>();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(page->Timer2, "timeout", Qt::DirectConnection);
    screen.clear();
    outage.unplug();
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(page->Timer2, "timeout", Qt::DirectConnection);
    for (const char* serial : {"400412", "500415", "600010"})
        EXPECT_FALSE(CDeviceContainer::getInstance()->getDeviceByName(serial)->getDeviceIsOn()) << serial;
    window->SetCommState(3);
    for (int tick = 0; tick < 6; ++tick)
        window->PollScheduler()->doStatePolling();
    std::vector<std::string> told;
    for (const auto& box : screen.boxes())
        if (box.caption == GetText(641))
            told.push_back(box.text);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(boxTexts());
    const std::string named = GetText(638) + "\n" + FormatIntegers(GetText(2142), {outage.linkPath()}) +
                              "\n" + GetText(2143) + " 400412, 500415, 600010";
    EXPECT_EQ(told.front().substr(0, named.size()), named) << told.front();
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(window->DeviceGrid().Cell(0, row), "off") << row;
}

// The tuning window open on 600010 when the line is pulled out, closed with Escape: the main window does
// not fill an overview it cannot read; the instrument that is off gets what a tab click gets (the
// balloon, the connection page), and no failure box comes up over it.
class TuningWindowOnAGoneLine : public params_ui_DemoProgram::DemoProgram {};

TEST_F(TuningWindowOnAGoneLine, EscapeAfterTheLineWentGivesTheConnectionPageAndNoFailureBox) {
    writeSettings(false);
    window = new TfrmMain;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gridRows() == 3; }, 30000));
    select("600010");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->MenuItemGraph->isEnabled(); }, 5000));
    bool shown = false;
    auto* look = new QTimer(window);
    QObject::connect(look, &QTimer::timeout, [&, look] {
        if (shown)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TFormPressureGraph*>(top); form && form->isVisible()) {
                shown = true;
                look->stop();
                screen.clear();
                outage.unplug();
                QTest::keyClick(form, Qt::Key_Escape);
                return;
            }
    });
    look->start(20);
    window->MenuItemGraph->trigger();
    delete look;
    ASSERT_TRUE(shown);

    const std::string failed = GetText(105) + "\n" + GetText(106);
    for (const std::string& text : boxTexts())
        EXPECT_NE(text, failed) << "the page routine's failure box";
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_FALSE(CDeviceContainer::getInstance()->getDeviceByName("600010")->getDeviceIsOn());
    EXPECT_EQ(window->pcCtrl->currentIndex(), tsConnection);
    bool told = false;
    for (const auto& balloon : screen.balloons())
        told = told || (balloon.text == GetText(647) && balloon.anchor == "pcCtrl");
    EXPECT_TRUE(told) << "the balloon of a tab click";
}

// The windows of 600010 that hold the instrument while they are open (the tuning window, from the main
// window's menu or the pressure page's button; the pressure page's set-up window), open when the line
// is pulled out or the instrument falls silent, then closed as a user closes them. One lost line is
// one message: never the exceptions window nor the page routine's failure box. After the tuning window
// the instrument is judged at once: it is off, and the main window gives what a tab click on an
// instrument that is off gives (the balloon, the connection page); polling adds nothing afterwards. A
// tuning window opened from the set-up window does the same, and the set-up window, with nothing left
// to set up, closes by itself.
// After the set-up window the page reads itself again under its timer's rule: a gone line takes the
// page away as after the tuning window, and polling tells a silent instrument once. With the line back and the instrument switched on again, the window works again.
enum class Opener { MainWindowMenu, PressurePageButton, SetupWindow, SetupWindowsTuningButton };

struct WindowCase {
    const char* name;
    Opener opener;
    Loss loss;
    // The tuning window stays open until its recording has told the instrument failed.
    bool untilTheRecordingsNotice = false;
    // The instrument answers again before the window is closed: the outage was short.
    bool backBeforeTheClose = false;
};

class WindowsOnAGoneLine : public params_ui_DemoProgram::DemoProgram,
                           public ::testing::WithParamInterface<WindowCase> {
protected:
    // Runs `step` on the window of that type once it is up and visible.
    template <class Window> void whenShown(std::function<void(Window&)> step) {
        auto* look = new QTimer(window);
        QObject::connect(look, &QTimer::timeout, [step, look] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<Window*>(top); form && form->isVisible()) {
                    look->stop();
                    look->deleteLater();
                    step(*form);
                    return;
                }
        });
        look->start(20);
    }
    TPressureControllerView* pressurePage() {
        frame = window->ParameterFrame;
        window->pcCtrl->setCurrentIndex(tsParameter);
        frame->PageControl1->setCurrentIndex(1);
        QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPagePressure], Qt::LeftButton);
        return frame->PanelFrameContainer->findChild<TPressureControllerView*>();
    }
    void lose() {
        if (GetParam().loss == Loss::PulledOut)
            outage.unplug();
        else
            bus.injectFault(6, sim::Fault::noReply(100000));
    }
    void restore() {
        if (GetParam().loss == Loss::PulledOut)
            ASSERT_TRUE(outage.plugIn());
        else
            bus.clearFaults(6);
    }
    // Loses the line while the tuning window is open, if asked, and closes it as a user does.
    void loseAndEscape(TFormPressureGraph& form, bool loseTheLine) {
        screen.clear();
        if (loseTheLine)
            lose();
        if (loseTheLine && GetParam().untilTheRecordingsNotice) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const auto& box : screen.boxes())
                        if (box.caption == GetText(145))
                            return true;
                    return false;
                },
                60000))
                << "the recording's notice";
        }
        if (loseTheLine && GetParam().backBeforeTheClose) {
            restore();
            bus.clearRequestLog();
        }
        QTest::keyClick(&form, Qt::Key_Escape);
    }
    // Opens the case's window, loses the line while it is open and closes it as a user does; true
    // when the window was seen.
    bool openLoseAndClose(bool loseTheLine) {
        bool shown = false;
        const Opener opener = GetParam().opener;
        if (opener == Opener::SetupWindowsTuningButton) {
            setupLeftOpen = false;
            whenShown<TFormPressureControllerForm>([&](TFormPressureControllerForm& setup) {
                whenShown<TFormPressureGraph>([&](TFormPressureGraph& form) {
                    shown = true;
                    loseAndEscape(form, loseTheLine);
                });
                QTest::mouseClick(setup.ButtonShowPressureGraph, Qt::LeftButton);
                // The button's handler has returned: a set-up window still open is closed by the user.
                if (setup.isVisible()) {
                    setupLeftOpen = true;
                    setup.close();
                }
            });
            screen.answer(MsgResult::Yes);
            QTest::mouseClick(pressurePage()->btnPressSettings, Qt::LeftButton);
            return shown;
        }
        if (opener == Opener::SetupWindow) {
            whenShown<TFormPressureControllerForm>([&](TFormPressureControllerForm& form) {
                shown = true;
                screen.clear();
                if (loseTheLine)
                    lose();
                form.close();
            });
            screen.answer(MsgResult::Yes);
            QTest::mouseClick(pressurePage()->btnPressSettings, Qt::LeftButton);
            return shown;
        }
        whenShown<TFormPressureGraph>([&](TFormPressureGraph& form) {
            shown = true;
            loseAndEscape(form, loseTheLine);
        });
        if (opener == Opener::MainWindowMenu)
            window->MenuItemGraph->trigger();
        else
            QTest::mouseClick(pressurePage()->ButtonGraphTool, Qt::LeftButton);
        return shown;
    }
    // Messages for the user: boxes with only an OK button (questions are none).
    std::vector<std::string> messages() const {
        std::vector<std::string> told;
        for (const auto& box : screen.boxes())
            if (box.buttons == MsgButtons::Ok)
                told.push_back(box.caption + ": " + box.text);
        return told;
    }
    void poll(int ticks) {
        window->SetCommState(3);
        for (int tick = 0; tick < ticks; ++tick)
            window->PollScheduler()->doStatePolling();
    }
    // The parameter tab on 600010, and for the main window's menu its Gerät page, where the graph entry
    // is enabled.
    void openWhereTheRowOpens(const WindowCase& row, std::shared_ptr<CDeviceNew>& device) {
        writeSettings(false);
        openParameterTab(3, "600010");
        device = CDeviceContainer::getInstance()->getDeviceByName("600010");
        ASSERT_TRUE(device);
        if (row.opener == Opener::MainWindowMenu) {
            window->pcCtrl->setCurrentIndex(tsDevice);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->MenuItemGraph->isEnabled(); }, 5000));
        }
    }
    // The set-up window was still open after its tuning window, and the user closed it.
    bool setupLeftOpen = false;
};

TEST_P(WindowsOnAGoneLine, OneMessageAndTheInstrumentAsItIs) {
    const WindowCase& row = GetParam();
    std::shared_ptr<CDeviceNew> device;
    ASSERT_NO_FATAL_FAILURE(openWhereTheRowOpens(row, device));
    ASSERT_TRUE(openLoseAndClose(true));

    const std::string failed = GetText(105) + "\n" + GetText(106);
    for (const std::string& text : boxTexts())
        EXPECT_NE(text, failed) << "the page routine's failure box";
    EXPECT_TRUE(screen.exceptionsWindows().empty())
        << (screen.exceptionsWindows().front().chain
                ? screen.exceptionsWindows().front().chain->front().getMessage()
                : screen.exceptionsWindows().front().message);
    if (row.opener != Opener::SetupWindow) {
        EXPECT_FALSE(device->getDeviceIsOn()) << "judged as the window closed";
        EXPECT_EQ(window->pcCtrl->currentIndex(), tsConnection);
        bool balloon = false;
        for (const auto& shown : screen.balloons())
            balloon = balloon || (shown.text == GetText(647) && shown.anchor == "pcCtrl");
        EXPECT_TRUE(balloon) << "the balloon of a tab click";
        EXPECT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
        if (row.opener == Opener::SetupWindowsTuningButton) {
            EXPECT_FALSE(setupLeftOpen) << "nothing left to set up on an instrument that is off";
        }
    } else if (row.loss == Loss::Silent) {
        EXPECT_TRUE(messages().empty()) << "a missed reading: " << ::testing::PrintToString(messages());
    } else {
        EXPECT_FALSE(device->getDeviceIsOn()) << "the page's reading after the window met the line gone";
        EXPECT_EQ(window->pcCtrl->currentIndex(), tsConnection) << "no page of an instrument that is off";
    }
    // Polling meets the instrument next: it tells one that stopped answering, once, and nothing more.
    for (int round = 0; round < 30 && device->getDeviceIsOn(); ++round)
        poll(3);
    poll(6);
    EXPECT_FALSE(device->getDeviceIsOn());
    EXPECT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
    EXPECT_TRUE(screen.exceptionsWindows().empty());

    // The line back, the instrument switched on again: the window works, the page shows the instrument.
    restore();
    device->setDeviceIsOn(true);
    select("600010");
    if (row.opener == Opener::MainWindowMenu)
        window->pcCtrl->setCurrentIndex(tsDevice);
    screen.clear();
    ASSERT_TRUE(openLoseAndClose(false));
    EXPECT_TRUE(device->getDeviceIsOn());
    if (row.opener == Opener::SetupWindowsTuningButton) {
        EXPECT_TRUE(setupLeftOpen) << "the set-up window stays for an instrument that answers";
    }
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    if (row.opener != Opener::MainWindowMenu) {
        auto* page = frame->PanelFrameContainer->findChild<TPressureControllerView*>();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isHidden());
        EXPECT_EQ(page->EditSollWert->text().toStdString(), device->getValueAsString(Press_Setpoint, true));
    }
}

// The recording in the tuning window failed by a stop of the instrument that is over before the
// window closes: the close reads the instrument, which answers, and it stays on; the recording's
// notice is the one message, and the main window goes on as it was.
class ShortOutageInTheTuningWindow : public WindowsOnAGoneLine {};

TEST_P(ShortOutageInTheTuningWindow, TheInstrumentReadAtTheCloseStaysOn) {
    const WindowCase& row = GetParam();
    std::shared_ptr<CDeviceNew> device;
    ASSERT_NO_FATAL_FAILURE(openWhereTheRowOpens(row, device));
    const int tab = window->pcCtrl->currentIndex();
    ASSERT_TRUE(openLoseAndClose(true));

    EXPECT_TRUE(device->getDeviceIsOn()) << "it answers at the close";
    int reads = 0;
    for (const auto& request : bus.requestLog())
        reads += request.slave == 6 && request.function == 3;
    EXPECT_GT(reads, 0) << "the close asked the instrument";
    ASSERT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
    EXPECT_EQ(messages().front().rfind(GetText(145) + ": ", 0), 0u) << "the recording's notice";
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_EQ(window->pcCtrl->currentIndex(), tab);
    poll(6);
    EXPECT_TRUE(device->getDeviceIsOn());
    EXPECT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
}

INSTANTIATE_TEST_SUITE_P(
    EveryTimerThroughAGoneLine, ShortOutageInTheTuningWindow,
    ::testing::Values(WindowCase{"TuningFromTheMenu", Opener::MainWindowMenu, Loss::Silent, true, true},
                      WindowCase{"TuningFromThePressurePage", Opener::PressurePageButton, Loss::Silent, true, true}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EveryTimerThroughAGoneLine, WindowsOnAGoneLine,
    ::testing::Values(WindowCase{"TuningFromTheMenu", Opener::MainWindowMenu, Loss::PulledOut},
                      WindowCase{"TuningFromTheMenu", Opener::MainWindowMenu, Loss::Silent},
                      WindowCase{"TuningFromThePressurePage", Opener::PressurePageButton, Loss::PulledOut},
                      WindowCase{"TuningFromThePressurePage", Opener::PressurePageButton, Loss::Silent},
                      WindowCase{"TuningFromThePressurePageAfterTheRecordingsNotice",
                                 Opener::PressurePageButton, Loss::Silent, true},
                      WindowCase{"SetupWindowClosed", Opener::SetupWindow, Loss::PulledOut},
                      WindowCase{"SetupWindowClosed", Opener::SetupWindow, Loss::Silent},
                      WindowCase{"TuningFromTheSetupWindow", Opener::SetupWindowsTuningButton, Loss::PulledOut},
                      WindowCase{"TuningFromTheSetupWindow", Opener::SetupWindowsTuningButton, Loss::Silent},
                      WindowCase{"TuningFromTheSetupWindowAfterTheRecordingsNotice",
                                 Opener::SetupWindowsTuningButton, Loss::Silent, true}),
    [](const ::testing::TestParamInfo<WindowCase>& info) {
        return std::string(info.param.name) + (info.param.loss == Loss::PulledOut ? "PulledOut" : "Silent");
    });

} // namespace

} // namespace pressure_ui_EveryTimerThroughAGoneLine_test

// The pressure-PID tuning view and the tuning window offscreen, on a simulated generation-6 pressure
// controller over a pty: what loading writes before the recording starts, steps and PID writes inside
// the hold, line faults in a run and failed writes, the window's choice of view, its refusal, a
// failed load and closing during a run; and the main window's graph entry on the demo bus.

#include "pressure/ui/TFormPressureGraph.h"
#include "pressure/ui/TPidSettingsView.h"
#include "pressure/ui/TPidTuningViewBase.h"
#include "pressure/ui/TPressureControllerPIDSettings.h"
#include "pressure/ui/TPressurePIDControllerView.h"

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "params/PageWait.h"
#include "platform/IniFile.h"
#include "pressure/CTuningWindowLogic.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "shell/ui/TfrmMain.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/ValueEncoder.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ui/XKeyEvents.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pressure_ui_PressureTuning_test {

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, which the
// save tests treat as nothing written.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One write request as the tests compare it: the order id found from the register address, and the
// value decoded with that register's cast type. The defaulted equality lets whole sequences be
// checked with EXPECT_EQ.
struct Write {
    int orderId;
    double value;
    bool operator==(const Write&) const = default;
};

// Prints a write as "id=value" so that gtest failure messages show readable sequences.
std::ostream& operator<<(std::ostream& out, const Write& w) {
    return out << w.orderId << "=" << w.value;
}

// How long a wait for the simulated line and the workers may take before the test fails.
constexpr int kWaitMs = 20000;

// Saves a picture of the widget only when TARVO_UI_SNAPSHOT_DIR is set, under the given name in
// that folder; otherwise it does nothing.
void snapshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

// Clicks the centre of the row's rectangle on the viewport, so the list reacts through its mouse
// handling as it would for a user rather than through a programmatic selection.
void clickRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// One simulated pressure controller on a pty bus, driven through a real generation-6 driver in the
// device container, with the view hosted in a plain widget. Page waits are recorded in `waits` and
// can run a hook while they last.
class PressureTuningOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // Driver delays become no-ops so the tests do not spend real time in them.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        // Each page wait records its length and runs `duringWait` inside the wait. Tests use this
        // to read the recording's thread state during the pause, or to inject a bus fault exactly
        // there.
        params::SetPageWaitForTesting([this](unsigned ms) {
            waits.push_back(ms);
            if (duringWait)
                duringWait();
        });
        CreateIDTransformer();
        // Clears claims left by an earlier test, so a stale claim cannot refuse the window.
        CInstrumentOwners::Instance().Clear();
    }

    void TearDown() override {
        // The host goes first: it owns the view, which must be gone before the device and the
        // container it uses are released.
        delete host;
        host = nullptr;
        device.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        // Hooks are reset before the bus stops and the program folder is left, undoing SetUp in
        // reverse order.
        params::SetPageWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // The selected instrument: a generation-6 pressure controller in the given mode, scale 0..10 bar,
    // PID set 2 holding 120, 30, 5, 10 and named by 192, set 0 accessed.
    void serve(const std::string& mode = "5", bool pressureController = true) {
        sim::InstrumentConfig config;
        config.controller = true;
        config.pressureController = pressureController;
        sim::BusDescription description;
        description.instruments.push_back(config);
        // Zero plant noise keeps the simulated readings repeatable between runs.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        // Address 1 on the bus's pty path; fault injections elsewhere target the same address 1.
        auto driver = std::make_unique<CDeviceDravo6>(1, CInterfaceSettings(bus.path()), false);
        driver->setDeviceIsOn(true);
        const int type = driver->getType();
        CDeviceContainer* container = CDeviceContainer::getInstance();
        ASSERT_TRUE(container->appendDevice("100001", 1, type, std::move(driver)));
        container->setSelectedDevice("100001");
        device = container->getSelectedDevice();
        device->setSerialNumber("100001", false);
        ASSERT_TRUE(device->setValue(Press_Scale_max, "10", true));
        ASSERT_TRUE(device->setValue(Press_Scale_min, "0", true));
        // Access set to 2 routes the four gain writes below into set 2. Access goes back to 0
        // afterwards, so loading has to select set 2's access itself.
        ASSERT_TRUE(device->setValue(Press_PIDAccess, "2", true));
        for (auto [id, value] :
             {std::pair{Press_Kp, "120"}, {Press_Ki, "30"}, {Press_Kd, "5"}, {Press_N, "10"}})
            ASSERT_TRUE(device->setValue(id, value, true));
        ASSERT_TRUE(device->setValue(Press_PIDAccess, "0", true));
        ASSERT_TRUE(device->setValue(Press_PIDSelect, "2", true));
        ASSERT_TRUE(device->setValue(ControlMode, mode, true));
        // The request log and the fake screen start empty, so each test sees only what its own
        // actions send and show.
        bus.clearRequestLog();
        screen.clear();
    }

    // The pressure view filling an 800 x 500 window, as the tuning window holds it.
    void openView() {
        // The view is a child of `host`, which TearDown deletes; the zero margins let the view
        // fill the 800 x 500 area.
        host = new QWidget;
        host->resize(800, 500);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new TPressureControllerPIDSettings(host);
        layout->addWidget(view);
        host->show();
        // Lets show and layout finish, so that row rectangles used by clickRow are valid.
        QApplication::processEvents();
    }

    TDocDataPresureLogger& project() { return *view->Project(); }
    // Samples are counted on channel 0 of the view's recording; waiting on this count is how tests
    // wait for the run.
    std::size_t samples() { return project().GetChannel(0)->GetValueCount(); }

    // Scans the request log from index `from` and keeps only functions 6 and 16, the Modbus single
    // and multiple register writes. It maps each start address back to an order id and decodes the
    // written registers. A register the simulated instrument does not know decodes as 0.0.
    std::vector<Write> writes(std::size_t from = 0) const {
        std::vector<Write> found;
        const auto log = bus.requestLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].function != 6 && log[i].function != 16)
                continue;
            const int id = device->getOrderIdByAddress(log[i].start);
            const std::optional<sim::SimRegister> r = instruments[0]->registerOf(id);
            found.push_back({id, r ? sim::decodeNumber(log[i].values, r->castType) : 0.0});
        }
        return found;
    }
    // The same sequence reduced to one order id, kept in order; repeats stay, so a test can check
    // that a value went out exactly once.
    std::vector<Write> writesOf(int orderId, std::size_t from = 0) const {
        std::vector<Write> found;
        for (const Write& w : writes(from))
            if (w.orderId == orderId)
                found.push_back(w);
        return found;
    }
    // Indices in the request log that address orderId's register, either only writes or only
    // non-writes. Anything other than function 6 or 16 counts as a read.
    std::vector<std::size_t> positions(int orderId, bool write) const {
        std::vector<std::size_t> found;
        const auto log = bus.requestLog();
        for (std::size_t i = 0; i < log.size(); ++i) {
            const bool isWrite = log[i].function == 6 || log[i].function == 16;
            if (isWrite == write && log[i].start == device->getRegisterAddress(orderId))
                found.push_back(i);
        }
        return found;
    }
    // Indices of every write in the log, used as the bounds of the hold.
    std::vector<std::size_t> writePositions() const {
        std::vector<std::size_t> found;
        const auto log = bus.requestLog();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].function == 6 || log[i].function == 16)
                found.push_back(i);
        return found;
    }
    // No sample read (the flow, 20) between the first and the last write from `from` on.
    void expectNoSampleAmongWrites(std::size_t from) const {
        std::vector<std::size_t> written;
        for (std::size_t at : writePositions())
            if (at >= from)
                written.push_back(at);
        ASSERT_FALSE(written.empty());
        for (std::size_t read : positions(FlowIst, false))
            EXPECT_TRUE(read < written.front() || read > written.back())
                << "a sample inside the hold at " << read;
    }
    // The currently selected table. Tests read it before clearing the log, then expect LutAccess
    // writes to carry this value.
    double lutSelect() const { return device->getValueAsFloat(LutSelect, true); }
    // Opens the view, loads and waits for two samples, so the recording is known to be running
    // before the test acts.
    void loadRunning() {
        openView();
        view->LoadFromDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 2; }, kWaitMs));
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    // The stepped clock is shared with the simulated bus built in serve().
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::shared_ptr<CDeviceNew> device;
    QWidget* host = nullptr;
    TPressureControllerPIDSettings* view = nullptr;
    // Lengths of the page waits in call order; Apply is expected to add exactly one.
    std::vector<unsigned> waits;
    std::function<void()> duringWait;
};

// Loading writes only the table access and set 2's access before any sample, then shows set 2's
// gains, and only afterwards starts recording. Run state 1 is running and 2 is stopped.
TEST_F(PressureTuningOnSim, LoadingShowsTheNamedSetWritesTwiceAndThenRecords) {
    serve();
    const double table = lutSelect();
    // Cleared after lutSelect so that its read does not appear among the requests being checked.
    bus.clearRequestLog();
    openView();
    view->LoadFromDevice();
    EXPECT_EQ(writes(), (std::vector<Write>{{LutAccess, table}, {Press_PIDAccess, 2}}));
    EXPECT_TRUE(positions(FlowIst, false).empty()) << "no sample before Start";
    EXPECT_EQ(view->TrackBar[0]->value(), 120);
    EXPECT_EQ(view->TrackBar[1]->value(), 30);
    EXPECT_EQ(view->TrackBar[2]->value(), 5);
    EXPECT_EQ(view->PidEdit[0]->text(), "120");
    EXPECT_EQ(view->PidLabel[0]->text(), "Kp");
    // Three of the four sliders show; the fourth, N, stays hidden.
    EXPECT_FALSE(view->TrackBar[3]->isVisibleTo(view)) << "N stays hidden";
    EXPECT_EQ(view->PIDBox->currentIndex(), 2);
    EXPECT_EQ(view->SetList->count(), 10);
    // Ten rows over the 0..10 bar scale: row 5 is 50 %, and 50 % of a 10 bar span gives 5 bar.
    EXPECT_EQ(view->SetList->item(5)->text(), "  50%  =  5 bar");
    EXPECT_EQ(view->lblPControlS2Unit->text(), "bar");

    // Recording only begins after loading has returned, hence the wait for two samples.
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 2; }, kWaitMs));
    EXPECT_EQ(project().GetRunStateValue(), 1);
    TDocLoggerChannel* channel = project().GetChannel(0);
    ASSERT_EQ(channel->GetSignalCount(), 4u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < channel->GetSignalCount(); ++i)
        names.insert(channel->GetSignal(i).SignalName);
    EXPECT_EQ(names, (std::set<std::string>{"Press_Setpoint", "FlowIst", "VentilAuslastung", "Pressure"}));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    snapshot(*host, "pressure_pid_tuning.png");
    // Closing the view stops the run, so the run state goes from 1 to 2.
    view->CloseView();
    EXPECT_EQ(project().GetRunStateValue(), 2);
}

// A step is one setpoint write; waiting three further samples gives a repeated write time to show
// up.
TEST_F(PressureTuningOnSim, AStepGoesOutOnceAtTheNextSample) {
    serve();
    loadRunning();
    bus.clearRequestLog();
    clickRow(view->SetList, 5);
    const std::size_t seen = samples();
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= seen + 3; }, kWaitMs));
    EXPECT_EQ(writesOf(Press_Setpoint), (std::vector<Write>{{Press_Setpoint, 5}}));
    // The step writes the setpoint but leaves both edit fields as they were, so they still match.
    EXPECT_EQ(view->EditSollwert->text(), view->EditSollwert2->text()) << "the fields are left alone";
    view->CloseView();
}

// Apply writes access and gains inside a hold that excludes samples. It pauses 200 ms within that
// hold. The same writes go out while the user has paused the recording, which stays paused.
TEST_F(PressureTuningOnSim, ApplyWritesTheSetInsideTheHoldAlsoWhilePaused) {
    serve();
    const double table = lutSelect();
    loadRunning();
    int wordInPause = 0;
    // Captured during the 200 ms page wait: a thread state of -1 there shows the pause falls
    // inside the hold, and the state returns to 1 afterwards.
    duringWait = [&] { wordInPause = project().GetThreadState(); };
    bus.clearRequestLog();
    QTest::mouseClick(view->BitBtn1, Qt::LeftButton);
    // The sequence restores access 0 and then the table access, closing the hold as it opened.
    const std::vector<Write> expected = {{LutAccess, table},   {Press_PIDAccess, 2}, {Press_Kp, 120},
                                         {Press_Ki, 30},       {Press_Kd, 5},        {Press_N, 10},
                                         {Press_PIDAccess, 0}, {LutAccess, table}};
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(waits, std::vector<unsigned>{200});
    EXPECT_EQ(wordInPause, -1) << "the pause runs inside the hold";
    const std::vector<std::size_t> access = positions(Press_PIDAccess, true);
    const std::vector<std::size_t> kp = positions(Press_Kp, true);
    ASSERT_FALSE(access.empty());
    ASSERT_FALSE(kp.empty());
    expectNoSampleAmongWrites(0);
    EXPECT_EQ(project().GetThreadState(), 1);
    EXPECT_TRUE(screen.exceptionsWindows().empty());

    // Paused by the user: Apply writes and the recording stays paused.
    view->Chart()->BtnPauseClick();
    // Run state 3 is paused, and Apply must not resume it.
    ASSERT_EQ(project().GetRunStateValue(), 3);
    bus.clearRequestLog();
    QTest::mouseClick(view->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(project().GetRunStateValue(), 3);
    view->CloseView();
}

// Choosing set 3 selects it and opens its access inside the hold, then reads its gains back. Here
// set 3's Kp is preset to 333 so the read can be seen on the slider.
TEST_F(PressureTuningOnSim, ASetChosenInTheBoxIsSelectedAccessedAndReadInsideTheHold) {
    serve();
    const double table = lutSelect();
    device->setValue(Press_PIDAccess, "3", true);
    device->setValue(Press_Kp, "333", true);
    device->setValue(Press_PIDAccess, "0", true);
    loadRunning();
    bus.clearRequestLog();
    // setCurrentIndex alone does not emit activated in Qt, so the test emits it as a user choice
    // would.
    view->PIDBox->setCurrentIndex(3);
    emit view->PIDBox->activated(3);
    EXPECT_EQ(writes(), (std::vector<Write>{{LutAccess, table}, {Press_PIDSelect, 3}, {Press_PIDAccess, 3}}));
    const std::vector<std::size_t> kpReads = positions(Press_Kp, false);
    ASSERT_FALSE(kpReads.empty());
    // Gains are read only after the last write of the choice, so the read sees set 3.
    EXPECT_GT(kpReads.front(), writePositions().back());
    for (std::size_t read : positions(FlowIst, false))
        EXPECT_TRUE(read < writePositions().front() || read > positions(Press_N, false).back())
            << "a sample inside the hold";
    EXPECT_EQ(view->TrackBar[0]->value(), 333);
    EXPECT_EQ(project().GetThreadState(), 1);
    view->CloseView();
}

// With the line silent once during a run, the recording goes on and shows nothing on screen. The
// setpoint may go out more than once, so only the last write is checked.
TEST_F(PressureTuningOnSim, ALineFaultInTheRunIsAMissedSampleAndTheHandedSetpointFollows) {
    serve();
    loadRunning();
    bus.clearRequestLog();
    bus.injectFault(1, sim::Fault::noReply());
    clickRow(view->SetList, 5);
    const std::size_t seen = samples();
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= seen + 3; }, kWaitMs));
    const std::vector<Write> setpoints = writesOf(Press_Setpoint);
    ASSERT_FALSE(setpoints.empty());
    EXPECT_EQ(setpoints.back(), (Write{Press_Setpoint, 5}));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(project().GetRunStateValue(), 1);
    view->CloseView();
}

TEST_F(PressureTuningOnSim, AFailedGainWriteStopsTheRestShowsOneWindowAndTheRecordingGoesOn) {
    // Each case fails one gain write. exception(2) fails Kp itself; wrongEcho().after(1) lets one
    // request through and fails the next, Ki. `last` is the write expected to fail.
    const struct {
        const char* name;
        sim::Fault fault;
        int last;
    } cases[] = {{"exception on 196", sim::Fault::exception(2), Press_Kp},
                 {"wrong echo on 197", sim::Fault::wrongEcho().after(1), Press_Ki}};
    serve();
    loadRunning();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen.clear();
        // The fault is armed from inside the pause, so it strikes the writes that follow it rather
        // than the access writes before it.
        duringWait = [&] { bus.injectFault(1, c.fault); };
        bus.clearRequestLog();
        QTest::mouseClick(view->BitBtn1, Qt::LeftButton);
        std::vector<Write> written = writes();
        // After the failure only the access goes back on the selected table.
        ASSERT_FALSE(written.empty());
        // After the failing write, the only further write is the table access being restored.
        EXPECT_EQ(written.back().orderId, LutAccess) << "the access put back";
        written.pop_back();
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back().orderId, c.last) << "no further PID write";
        EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
        EXPECT_EQ(project().GetThreadState(), 1);
        EXPECT_EQ(project().GetRunStateValue(), 1);
        const std::size_t seen = samples();
        // Neither the thread state nor the run state changes, and the recording keeps sampling
        // after the failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= seen + 2; }, kWaitMs))
            << "the recording goes on";
        // Faults are cleared so the next case starts on a healthy line.
        bus.clearFaults(1);
    }
    view->CloseView();
}

// ---------------------------------------------------------------- the tuning window

class TuningWindowOnSim : public PressureTuningOnSim {
protected:
    // Processes pending events after show, so the window's choice of view, its claim and its
    // loading have run before the test inspects it.
    std::unique_ptr<TFormPressureGraph> open() {
        auto form = std::make_unique<TFormPressureGraph>();
        form->show();
        QApplication::processEvents();
        return form;
    }
};

TEST_F(TuningWindowOnSim, FunctionFourInAPressureModeGetsThePressureViewElseTheFlowView) {
    const struct {
        const char* mode;
        bool pressureController;
        bool pressureView;
    } cases[] = {{"5", true, true}, {"6", true, true}, {"0", true, false}, {"5", false, false}};
    serve();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.pressureController ? " function 4" : ""));
        // The pressure function is switched on or off per case, with the values the cases use.
        ASSERT_TRUE(device->setValue(FunctionsSelected, c.pressureController ? "33" : "1", true));
        ASSERT_TRUE(device->setValue(ControlMode, c.mode, true));
        auto form = open();
        EXPECT_EQ(form->windowTitle().toStdString(), GetText(851));
        EXPECT_EQ(form->PressureView() != nullptr, c.pressureView);
        EXPECT_EQ(form->FlowView() != nullptr, !c.pressureView);
        EXPECT_EQ(form->PressureMode(), c.pressureView);
        form->close();
        // Closing drops both views and releases the instrument claim.
        EXPECT_EQ(form->PressureView(), nullptr);
        EXPECT_EQ(form->FlowView(), nullptr);
        EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    }
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// Stopping through the view joins the recording's worker before the window closes. The second
// window is closed directly and must still release its claim.
TEST_F(TuningWindowOnSim, ClosingDuringARunStopsTheRecordingAndReleasesTheClaim) {
    serve();
    auto form = open();
    ASSERT_NE(form->PressureView(), nullptr);
    TDocDataPresureLogger* recording = form->PressureView()->Project();
    // At least one sample shows that the window's recording is running and holds the
    // pressure-logger claim.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->GetChannel(0)->GetValueCount() >= 1; }, kWaitMs));
    EXPECT_TRUE(CInstrumentOwners::Instance().IsClaimedBy(EInstrumentHolder::PressureLogger));
    form->PressureView()->CloseView();
    EXPECT_EQ(recording->GetRunStateValue(), 2);
    EXPECT_FALSE(recording->HasWorker()) << "joined";
    form->close();
    EXPECT_EQ(form->PressureView(), nullptr);
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());

    // Closed straight away, without the view's own close first.
    auto again = open();
    ASSERT_NE(again->PressureView(), nullptr);
    ASSERT_TRUE(CInstrumentOwners::Instance().IsClaimedBy(EInstrumentHolder::PressureLogger));
    again->close();
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_FALSE(again->isVisible());
}

// Return in the second setpoint field writes that setpoint once and nothing else: no gain write
// and no page wait. The window stays open, since no button is default or auto-default.
TEST_F(TuningWindowOnSim, EnterInAFieldAppliesThatFieldAndPressesNoButton) {
    serve();
    auto form = open();
    TPressureControllerPIDSettings* view = form->PressureView();
    ASSERT_NE(view, nullptr);
    // Every button of the window must be neither default nor auto-default, or Return in a field
    // could press one.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
    TDocDataPresureLogger* recording = view->Project();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->GetChannel(0)->GetValueCount() >= 1; }, kWaitMs));
    bus.clearRequestLog();
    view->EditSollwert2->setText("4");
    view->EditSollwert2->setFocus();
    QTest::keyClick(view->EditSollwert2, Qt::Key_Return);
    // Two more samples give a step, or a stray write, time to reach the log.
    const std::size_t seen = recording->GetChannel(0)->GetValueCount();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recording->GetChannel(0)->GetValueCount() >= seen + 2; }, kWaitMs));
    EXPECT_EQ(writesOf(Press_Setpoint), (std::vector<Write>{{Press_Setpoint, 4}}));
    EXPECT_TRUE(writesOf(Press_Kp).empty()) << "no PID write";
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(recording->GetRunStateValue(), 1);
    EXPECT_TRUE(form->isVisible());
    form->close();
}

// Ctrl+A as an X server delivers it (the "a" comes up after Ctrl and without it) selects the valid
// set-point in each field of either view and raises no input hint.
TEST_F(TuningWindowOnSim, CtrlAInEverySetpointFieldIsNoInput) {
    serve();
    // Mode 5 opens the pressure view and mode 0 the flow view, so the fields of both views are
    // covered.
    for (const char* mode : {"5", "0"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(device->setValue(ControlMode, mode, true));
        auto form = open();
        std::vector<QLineEdit*> fields;
        if (TPressureControllerPIDSettings* view = form->PressureView())
            fields = {view->EditSollwert, view->EditSollwert2};
        else if (TPidSettingsView* view = form->FlowView())
            fields = {view->EditSollwert};
        ASSERT_FALSE(fields.empty());
        for (QLineEdit* field : fields) {
            field->setText("20");
            field->setFocus();
            xkeys::ctrlShortcut(field, Qt::Key_A);
            EXPECT_EQ(field->selectedText(), "20");
        }
        // gtest streams the message only on failure, so front() is reached only when a balloon
        // exists.
        EXPECT_TRUE(screen.balloons().empty()) << screen.balloons().front().text;
        form->close();
    }
}

// When another holder has claimed the instrument, the window opens no view, shows one refusal box
// and sends no request. It then hides itself.
TEST_F(TuningWindowOnSim, AnotherRecordingsClaimRefusesTheWindowWithoutAView) {
    serve();
    CInstrumentOwners::Instance().Claim(EInstrumentHolder::Mix);
    bus.clearRequestLog();
    auto form = open();
    EXPECT_EQ(form->PressureView(), nullptr);
    EXPECT_EQ(form->FlowView(), nullptr);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(screen.boxes()[0].text, GetText(CTuningWindowLogic::kRefusalText));
    EXPECT_TRUE(bus.requestLog().empty()) << "the instrument is left alone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kWaitMs));
}

// Counts the requests the choice of view makes, then silences the instrument from the next request
// on. Loading alone meets the silence and shows one exception window; no view and no claim remain,
// and the window hides itself.
TEST_F(TuningWindowOnSim, ASilentInstrumentAtLoadShowsOneWindowAndClosesWithNothingLeft) {
    serve();
    // The choice of view still gets its answers; the view's own loading meets silence.
    CTuningWindowLogic::PressureMode(*device);
    bus.clearRequestLog();
    // The count is taken from a repeat call, the first call being made before the log was cleared.
    CTuningWindowLogic::PressureMode(*device);
    const auto choice = static_cast<unsigned>(bus.requestLog().size());
    // noReply(0).after(choice) lets the choice's requests through and silences everything after
    // them.
    bus.injectFault(1, sim::Fault::noReply(0).after(choice));
    auto form = open();
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(form->PressureView(), nullptr);
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kWaitMs));
    bus.clearFaults(1);
}

// The view's save question runs an event loop of its own: a second close from inside it (Escape, which
// the window takes while the question's loop runs, or a queued call) waits for the answer with the
// window open, and the answer then saves the project it was asked about before the window closes.
class QuestionsOutliveNoDocument : public TuningWindowOnSim {};

// The first Yes/No/Cancel question sends Escape to the window and records whether the window is
// still visible at that moment. Exactly one question must come, the window waits for its answer,
// and Yes writes the project before the window closes.
TEST_F(QuestionsOutliveNoDocument, TheTuningWindowsCloseFromInsideItsSaveQuestionWaitsForTheAnswer) {
    serve();
    auto form = open();
    ASSERT_NE(form->PressureView(), nullptr);
    TDocDataPresureLogger* recording = form->PressureView()->Project();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->GetChannel(0)->GetValueCount() >= 1; }, kWaitMs));
    const fs::path file = program.workFolder() / "tuning.bprj";
    // A named, modified project makes closing ask the save question.
    recording->SetFile(file.string());
    recording->SetModified(true);

    screen.answer(MsgResult::Yes);
    int questions = 0;
    bool openDuringQuestion = false;
    screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
        // Only the first Yes/No/Cancel box presses Escape; a second question would be counted but
        // not acted on.
        if (box.buttons != MsgButtons::YesNoCancel || ++questions > 1)
            return;
        QTest::keyClick(form.get(), Qt::Key_Escape);
        openDuringQuestion = form->isVisible();
    };
    form->close();
    // Reset at once, as the hook refers to locals of this test.
    screen.onMessageBox = nullptr;

    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(openDuringQuestion) << "the second close waited for the answer";
    EXPECT_TRUE(fs::exists(file)) << "Yes saved the window's project";
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->PressureView(), nullptr);
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
}

// The window's project records while the window is open and marks itself at every sample. Closed, it
// is written only after a Yes, except the project that never had a file, which goes to "noname" in
// the working folder without a question. The window closes whatever the answer.
class NoSaveWithoutYes : public TuningWindowOnSim {};

// A named project is saved only on Yes, and No or Cancel leave no file. A project without a file
// is written as noname without any question. Every case ends with the window closed and its view
// gone.
TEST_F(NoSaveWithoutYes, ClosingTheTuningWindowWritesOnlyAfterYesOrAsNoname) {
    const struct {
        const char* what;
        bool named;
        MsgResult answer;
        std::size_t questions;
        bool written;
    } cases[] = {
        {"named, No", true, MsgResult::No, 1, false},
        {"named, Cancel", true, MsgResult::Cancel, 1, false},
        {"named, Yes", true, MsgResult::Yes, 1, true},
        {"never named", false, MsgResult::Cancel, 0, true},
    };
    serve();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = program.workFolder() / (c.named ? "tuning.bprj" : "noname.bprj");
        // Removed first so that fs::exists reflects only this case's close.
        fs::remove(file);
        auto form = open();
        ASSERT_NE(form->PressureView(), nullptr);
        TDocDataPresureLogger* recording = form->PressureView()->Project();
        // A sample marks the project: the close has something to save or to ask about.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return recording->GetChannel(0)->GetValueCount() >= 1 && recording->IsModified(); }, kWaitMs));
        if (c.named)
            recording->SetFile(file.string());
        screen.clear();
        screen.answer(c.answer);
        form->close();
        std::size_t questions = 0;
        for (const auto& box : screen.boxes())
            questions += box.buttons == MsgButtons::YesNoCancel ? 1 : 0;
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(fs::exists(file), c.written);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->PressureView(), nullptr);
        fs::remove(file);
    }
}

// The recording goes on while the window closes. A project saved and not changed since is closed as
// samples arrive, in either view: as soon as it was saved (the question comes or not), and once a
// sample has marked it, with another arriving while the question stands. Answered No, the file stays
// as it was saved.
TEST_F(NoSaveWithoutYes, SamplesArrivingWhileTheTuningWindowClosesTurnNoQuestionIntoASave) {
    const struct {
        const char* mode;
        bool marked;
    } cases[] = {{"5", false}, {"5", true}, {"0", false}, {"0", true}};
    serve();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode == std::string("5") ? "pressure view" : "flow view") +
                     (c.marked ? ", marked" : ", just saved"));
        ASSERT_TRUE(device->setValue(ControlMode, c.mode, true));
        const fs::path file = program.workFolder() / "tuning.bprj";
        fs::remove(file);
        auto form = open();
        TPidTuningViewBase* view = form->PressureView();
        if (!view)
            view = form->FlowView();
        ASSERT_NE(view, nullptr);
        TDocDataPresureLogger* recording = view->Project();
        const auto samples = [recording] { return recording->GetChannel(0)->GetValueCount(); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 1; }, kWaitMs));
        recording->SetFile(file.string());
        recording->SetModified(true);
        // Commit writes the project to its file, giving the bytes later reads must match.
        recording->Commit();
        const std::string saved = readFile(file);
        ASSERT_FALSE(saved.empty());
        if (c.marked) {
            // In the marked case the close starts only after a sample has marked the project
            // again.
            ASSERT_TRUE(QTest::qWaitFor([&] { return recording->IsModified(); }, kWaitMs));
        }

        screen.clear();
        screen.answer(MsgResult::No);
        std::size_t questions = 0;
        bool sampledDuringQuestion = false;
        screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
            if (box.buttons != MsgButtons::YesNoCancel)
                return;
            ++questions;
            const std::size_t before = samples();
            // Blocks inside the question until a sample arrives, which shows the recording runs
            // while the question stands.
            sampledDuringQuestion = QTest::qWaitFor([&] { return samples() > before; }, kWaitMs);
        };
        form->close();
        screen.onMessageBox = nullptr;

        // In the just-saved case the question may or may not come, so only at most one is
        // required.
        EXPECT_LE(questions, 1u);
        if (c.marked) {
            EXPECT_EQ(questions, 1u);
            EXPECT_TRUE(sampledDuringQuestion);
        }
        EXPECT_EQ(readFile(file), saved) << "no save without a Yes";
        EXPECT_FALSE(form->isVisible());
        fs::remove(file);
    }
}

// ---------------------------------------------------------------- the program on the demo bus

class ProgramWithDemoBus : public ::testing::Test {
protected:
    // The whole program on the demo bus at real time: a device section in the settings points one
    // instrument at the bus's pty path. Images are copied into the program's Resources folder from
    // two levels above the built texts.
    void SetUp() override {
        program.enter(scratch);
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        params::SetPageWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        sim::BusDescription demo = sim::BusDescription::demo();
        // A real-time clock rather than a stepped one, since the program's own timing drives the
        // samples here.
        instruments = demo.build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();
        program.folder.writeSettings(
            "[Device600010]\ninterfaceName=" + bus.path() +
            "\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\nDeviceIsOn=1\n");
    }
    void TearDown() override {
        params::SetPageWaitForTesting(nullptr);
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        bus.stop();
        program.leave();
    }

    // Runs `inside` once the tuning window shows, then closes it; false when it never showed.
    bool throughGraphEntry(TfrmMain& window, const std::function<void(TFormPressureGraph&)>& inside) {
        bool shown = false;
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            // Guards against a timeout already queued before the stop below took effect.
            if (shown)
                return;
            TFormPressureGraph* form = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<TFormPressureGraph*>(top);
                    candidate && candidate->isVisible())
                    form = candidate;
            if (!form)
                return;
            shown = true;
            // Stopped before `inside`, whose waits process events and would otherwise let the
            // timer fire again.
            poll->stop();
            inside(*form);
            form->close();
        });
        poll->start(20);
        window.MenuItemGraph->trigger();
        // Deleted before returning, as its lambda holds references to this call's locals.
        delete poll;
        return shown;
    }

    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
};

// The graph entry first opens the flow view. After the control mode is set to 5 through the
// device, the same entry opens the pressure view, whose step and Apply reach the setpoint and Kp
// registers. No claim or exception window remains afterwards.
TEST_F(ProgramWithDemoBus, TheGraphEntryOpensTheFlowViewThenThePressureViewInPressureControl) {
    auto* window = new TfrmMain;
    window->show();
    // Waits until the device grid lists the configured instrument by its serial number before
    // connecting to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 1) == "600010"; }, 30000));
    window->setDeviceGridCurrentRow(1);
    window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->MenuItemGraph->isEnabled(); }, 5000));

    EXPECT_TRUE(throughGraphEntry(*window, [](TFormPressureGraph& form) {
        EXPECT_NE(form.FlowView(), nullptr);
        EXPECT_EQ(form.PressureView(), nullptr);
    }));

    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    ASSERT_TRUE(device);
    window->SetCommState(8);
    ASSERT_TRUE(device->setValue(ControlMode, "5", true));
    window->SetCommState(3);
    // Register addresses are looked up before the log is cleared, so these lookups cannot add
    // requests to the log being checked.
    const auto setpoint = device->getRegisterAddress(Press_Setpoint);
    const auto kp = device->getRegisterAddress(Press_Kp);
    bus.clearRequestLog();
    EXPECT_TRUE(throughGraphEntry(*window, [&](TFormPressureGraph& form) {
        TPressureControllerPIDSettings* view = form.PressureView();
        ASSERT_NE(view, nullptr);
        TDocDataPresureLogger* recording = view->Project();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recording->GetChannel(0)->GetValueCount() >= 1; }, 10000));
        clickRow(view->SetList, 5);
        const std::size_t seen = recording->GetChannel(0)->GetValueCount();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return recording->GetChannel(0)->GetValueCount() >= seen + 2; }, 10000));
        QTest::mouseClick(view->BitBtn1, Qt::LeftButton);
        snapshot(form, "tuning_window_pressure.png");
    }));
    bool steps = false;
    bool gains = false;
    // Only writes count, functions 6 and 16 at the setpoint or Kp address; reads of the same
    // registers are ignored.
    for (const auto& request : bus.requestLog()) {
        steps = steps || ((request.function == 6 || request.function == 16) && request.start == setpoint);
        gains = gains || ((request.function == 6 || request.function == 16) && request.start == kp);
    }
    EXPECT_TRUE(steps);
    EXPECT_TRUE(gains);
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    // Reports each exception window's text, taking the first message of its chain when one is
    // present, so a failure shows what went wrong.
    for (const auto& shown : screen.exceptionsWindows())
        ADD_FAILURE() << (shown.chain ? shown.chain->getFirst().getMessage() : shown.message);
    window->close();
    delete window;
}

} // namespace

} // namespace pressure_ui_PressureTuning_test

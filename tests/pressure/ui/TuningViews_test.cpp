// The flow-PID tuning view and its live chart offscreen, on a simulated generation-6 instrument over a
// pty: what loading reads and writes and in which order, the recording that runs after it, set-points
// and valve values that reach the instrument once through the recording, the PID apply and set change
// inside the hold, modes without an entry, the meter, and the chart frame's own rules.

#include "pressure/ui/TPidSettingsView.h"
#include "pressure/ui/TPressurePIDControllerView.h"
#include "pressure/ui/TTuningChartFrame.h"
#include "logger/CChannelTable.h"
#include "logger/ui/TChannelTableModel.h"
#include "foundation/DocumentMessages.h"
#include "pressure/ui/TPressureView.h"

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "logger/ChannelTestSupport.h"
#include "logger/ui/TViewChannelLogger.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/ValueEncoder.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ui/ShownTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pressure_ui_TuningViews_test {

namespace {

namespace fs = std::filesystem;

struct Write {
    int orderId;
    double value;
    bool operator==(const Write&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Write& w) {
    return out << w.orderId << "=" << w.value;
}

// How long a wait for the simulated line and the workers may take before the test fails.
constexpr int kWaitMs = 20000;

// Saves a picture of the widget only when TARVO_UI_SNAPSHOT_DIR names a folder. Without that
// variable the call does nothing, so the tests behave the same with or without snapshots.
void snapshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

// Runs one simulated instrument on a pty bus, driven by the real driver through the device
// container, with a stepped clock shared by the simulation. serve() must run before any helper
// below, since they all dereference device or view.
class TuningOnSim : public ::testing::Test {
protected:
    // The program folder is entered first so later steps find its settings. The driver's waits
    // become no-ops so driver pauses cost no time. The instrument owners are cleared so nothing
    // from an earlier test carries over.
    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
    }

    // Teardown runs roughly in reverse of setup. The host goes first and takes the view, its Qt
    // child, with it. Then the device reference and the container singleton go, and only after
    // them the bus is stopped and the program folder left.
    void TearDown() override {
        host.reset();
        device.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // The instrument selected in the device list: FlowRange 100, limit 12, PID set 2 of the table in
    // use holding 120, 30, 5, 10 and selected; then the view in an 800 x 500 window.
    void serve(bool controller, const std::string& mode = "0") {
        // Whether the instrument is a controller decides below whether a PID set and a control
        // mode are written at all.
        sim::InstrumentConfig config;
        config.controller = controller;
        sim::BusDescription description;
        description.instruments.push_back(config);
        // Without plant noise the simulated readings are repeatable from run to run.
        description.plant.noise = 0.0;
        // The instruments are built on the bus from the built database and share the stepped
        // clock. Entry 0 is the one writes() decodes against.
        instruments = description.build(bus, program.builtDatabase, clock);
        // A failed start reports the bus's own error. The assertion returns from serve() only, not
        // from the test.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        auto driver = std::make_unique<CDeviceDravo6>(1, CInterfaceSettings(bus.path()), false);
        driver->setDeviceIsOn(true);
        // The type is read here because the driver is moved into the container on the next lines.
        const int type = driver->getType();
        CDeviceContainer* container = CDeviceContainer::getInstance();
        ASSERT_TRUE(container->appendDevice("100001", 1, type, std::move(driver)));
        container->setSelectedDevice("100001");
        device = container->getSelectedDevice();
        device->setSerialNumber("100001", false);
        // FlowRange and the limit are written through to the instrument (the true flag) before any
        // view exists, so the view only reads them.
        ASSERT_TRUE(device->setValue(FlowRange, "100", true));
        ASSERT_TRUE(device->setValue(MessdynamikLimitierung, "12", true));
        // A controller gets PID set 2 stored the way the view itself later writes it: LutAccess
        // opened with the table in use, PidAccess opened on set 2, the four gains written, then
        // both accesses closed with 0. After that set 2 is selected and the mode written.
        if (controller) {
            device->writeValue(LutAccess, device->getValueAsString(LutSelect, true), true);
            device->writeValue(PidAccess, "2", true);
            for (auto [id, value] : {std::pair{Kp, "120"}, {Ki, "30"}, {Kd, "5"}, {N, "10"}})
                ASSERT_TRUE(device->setValue(id, value, true));
            device->writeValue(PidAccess, "0", true);
            device->writeValue(LutAccess, "0", true);
            ASSERT_TRUE(device->setValue(PidSelect, "2", true));
            ASSERT_TRUE(device->setValue(ControlMode, mode, true));
        }
        // Clearing both logs here leaves each test seeing only what the view does, not the setup's
        // own traffic.
        bus.clearRequestLog();
        screen.clear();

        // The fixture owns the host. The view is created as its child and is deleted with it, so
        // `view` never owns anything.
        host = std::make_unique<QWidget>();
        host->resize(800, 500);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window takes the height the view asks for, as the tuning window does.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        view = new TPidSettingsView(host.get());
        layout->addWidget(view);
        host->show();
        QApplication::processEvents();
    }

    TDocDataPresureLogger& project() { return *view->Project(); }

    // The number of values in the recording's channel. Tests wait on it to know the recording has
    // ticked.
    std::size_t samples() { return project().GetChannel(0)->GetValueCount(); }

    // The writes in the request log from `from` on, with their values.
    std::vector<Write> writes(std::size_t from = 0) const {
        // Walks the log from `from` and keeps only function codes 6 and 16. Each kept request's
        // start address is mapped back to an order id, and its payload is decoded with that
        // register's cast type. An id the instrument has no register for is recorded as 0.0, so
        // the list still holds one entry per write.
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
    // Filters the whole log, not a tail of it, so the result covers everything since the last
    // clearRequestLog().
    std::vector<Write> writesOf(int orderId) const {
        std::vector<Write> found;
        for (const Write& w : writes())
            if (w.orderId == orderId)
                found.push_back(w);
        return found;
    }
    // Positions of the reads of the parameter, and of every write.
    std::vector<std::size_t> readPositions(int orderId) const {
        // Counts only requests with function 3 or 4 whose start is this parameter's address. A
        // block read that starts elsewhere and merely covers the register is not found.
        std::vector<std::size_t> found;
        const auto log = bus.requestLog();
        for (std::size_t i = 0; i < log.size(); ++i)
            if ((log[i].function == 3 || log[i].function == 4) &&
                log[i].start == device->getRegisterAddress(orderId))
                found.push_back(i);
        return found;
    }
    std::vector<std::size_t> writePositions() const {
        // Indexes into the same log as readPositions(), so a read's position can be compared with
        // the writes around it. Entry k is the log position of writes()[k].
        std::vector<std::size_t> found;
        const auto log = bus.requestLog();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].function == 6 || log[i].function == 16)
                found.push_back(i);
        return found;
    }
    // The table in use. The tests expect every LutAccess write in the view's sequences to carry
    // this number.
    double lutSelect() const { return device->getValueAsFloat(LutSelect, true); }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    // Shared because the fixture and the instruments built from the description both hold the
    // clock.
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    // Reset in TearDown before the container is deleted, so the fixture never keeps a device alive
    // past its container.
    std::shared_ptr<CDeviceNew> device;
    std::unique_ptr<QWidget> host;
    TPidSettingsView* view = nullptr;
};

TEST_F(TuningOnSim, LoadingShowsTheSetWritesInOrderAndThenRecords) {
    serve(true);
    // The table is read before the log is cleared, so any request this read makes stays out of the
    // loading's log.
    const double table = lutSelect();
    bus.clearRequestLog();
    view->LoadFromDevice();
    EXPECT_EQ(view->TrackBar[0]->value(), 120);
    EXPECT_EQ(view->TrackBar[1]->value(), 30);
    EXPECT_EQ(view->TrackBar[2]->value(), 5);
    EXPECT_EQ(view->TrackBar[3]->value(), 10);
    EXPECT_EQ(view->PidLabel[0]->text(), "Kp");
    EXPECT_EQ(view->PIDBox->currentIndex(), 2);
    EXPECT_EQ(view->ComboBoxRegelModus->currentIndex(), 0);
    EXPECT_EQ(view->SetList->count(), 10);
    // The access sequence around reading set 2: LutAccess and PidAccess opened, then PidAccess
    // closed with 0 and LutAccess written with the table again.
    const std::vector<Write> pidRead = {{LutAccess, table}, {PidAccess, 2}, {PidAccess, 0}, {LutAccess, table}};
    std::vector<Write> expected = pidRead;
    expected.push_back({LutAccess, table});
    expected.push_back({PidSelect, 2});
    expected.insert(expected.end(), pidRead.begin(), pidRead.end());
    expected.push_back({ControlMode, 0});
    const std::vector<Write> loaded = writes();
    // Only the prefix is compared, because the recording started by loading may add writes after
    // it.
    ASSERT_GE(loaded.size(), expected.size());
    EXPECT_EQ(std::vector<Write>(loaded.begin(), loaded.begin() + expected.size()), expected);

    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 2; }, kWaitMs));
    const std::vector<std::size_t> flowReads = readPositions(FlowIst);
    ASSERT_FALSE(flowReads.empty());
    // The first flow read must come after the last write of the expected prefix, which is write
    // position expected.size()-1.
    EXPECT_GT(flowReads.front(), writePositions()[expected.size() - 1]) << "no sample before Start";
    EXPECT_EQ(project().GetRunStateValue(), 1);
    // The buttons follow the run state on the recording's next tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->Chart()->BtnStop->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(view->Chart()->BtnStart->isEnabled());
    snapshot(*host, "flow_pid_tuning.png");
    // Closing the view stops the recording. Run state 2 is the value the test expects after the
    // stop.
    view->CloseView();
    EXPECT_EQ(project().GetRunStateValue(), 2);
}

TEST_F(TuningOnSim, ClosingBeforeTheButtonsCaughtUpStillStopsTheRecording) {
    serve(true);
    view->LoadFromDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 1; }, kWaitMs));
    ASSERT_EQ(project().GetRunStateValue(), 1);
    // Closing must stop the recording by the run state itself, not by whether the Stop button
    // happens to be enabled yet.
    view->Chart()->BtnStop->setEnabled(false); // as before the recording's first tick reached the window
    view->CloseView();
    EXPECT_EQ(project().GetRunStateValue(), 2);
}

TEST_F(TuningOnSim, AStepAndAValveValueReachTheInstrumentOnceThroughTheRecording) {
    serve(true);
    view->LoadFromDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 1; }, kWaitMs));
    bus.clearRequestLog();
    QListWidget* list = view->SetList;
    // A real mouse click at the centre of entry 4 in viewport coordinates, so the list's click
    // handling runs as it would for a user.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
    EXPECT_EQ(view->EditSollwert->text(), "50.00");
    std::size_t seen = samples();
    // Waiting three more samples gives the recording time to send the set-point, and time to send
    // it again if it were repeated. Exactly one FlowSoll write of 50 must remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= seen + 3; }, kWaitMs));
    EXPECT_EQ(writesOf(FlowSoll), (std::vector<Write>{{FlowSoll, 50}}));

    view->ComboBoxRegelModus->setCurrentIndex(3);
    // setCurrentIndex() does not emit activated(), which Qt emits only for user choices, so the
    // test emits it by hand.
    emit view->ComboBoxRegelModus->activated(3);
    EXPECT_EQ(view->lbUnit->text(), "%");
    EXPECT_FALSE(view->SetList->isEnabled());
    // Cleared after the mode change so the mode's own write does not count. What follows must then
    // be exactly one valve write of 12.5 and no flow set-point.
    bus.clearRequestLog();
    view->EditSollwert->setText("12.5");
    QTest::mouseClick(view->ButtonSollOk, Qt::LeftButton);
    seen = samples();
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= seen + 3; }, kWaitMs));
    EXPECT_EQ(writesOf(VentilAuslastung), (std::vector<Write>{{VentilAuslastung, 12.5}}));
    EXPECT_TRUE(writesOf(FlowSoll).empty());
    view->CloseView();
}

TEST_F(TuningOnSim, ApplyAndASetChangeWriteInsideTheHoldWithNoSampleBetween) {
    serve(true);
    const double table = lutSelect();
    view->LoadFromDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples() >= 1; }, kWaitMs));
    QLineEdit* p = view->PidEdit[0];
    p->clear();
    // Typing, rather than setText, lets the edit's text handling move the slider to 150.
    QTest::keyClicks(p, "150");
    EXPECT_EQ(view->TrackBar[0]->value(), 150);
    bus.clearRequestLog();
    QTest::mouseClick(view->ButtonChangePID, Qt::LeftButton);
    // The whole sequence is compared, so any extra write fails the test. The gains go out as Ki,
    // Kd, Kp, N with the new Kp, inside the same access sequence as loading.
    EXPECT_EQ(writes(), (std::vector<Write>{{LutAccess, table},
                                            {PidAccess, 2},
                                            {Ki, 30},
                                            {Kd, 5},
                                            {Kp, 150},
                                            {N, 10},
                                            {PidAccess, 0},
                                            {LutAccess, table}}));
    const std::vector<std::size_t> written = writePositions();
    // Every flow sample lies either before the first write of the hold or after its last one.
    for (std::size_t read : readPositions(FlowIst))
        EXPECT_TRUE(read < written.front() || read > written.back()) << "a sample inside the hold";
    // Thread state 1 is what the test expects before the apply as well, so the recording carries
    // on after the hold.
    EXPECT_EQ(project().GetThreadState(), 1);

    bus.clearRequestLog();
    view->PIDBox->setCurrentIndex(3);
    emit view->PIDBox->activated(3);
    const std::vector<Write> changed = writes();
    ASSERT_GE(changed.size(), 3u);
    // The set change selects set 3 between two LutAccess writes carrying the table. The fourth
    // write then opens PidAccess on set 3 to read its gains.
    EXPECT_EQ(std::vector<Write>(changed.begin(), changed.begin() + 3),
              (std::vector<Write>{{LutAccess, table}, {PidSelect, 3}, {LutAccess, table}}));
    EXPECT_EQ(changed[3], (Write{PidAccess, 3}));
    const std::vector<std::size_t> selectReads = readPositions(PidSelect);
    ASSERT_FALSE(selectReads.empty());
    // A PidSelect read must come before write position 2, the LutAccess write that closes the
    // selection.
    EXPECT_LT(selectReads.front(), writePositions()[2]) << "the set is read back before set 3 is read";
    EXPECT_EQ(project().GetThreadState(), 1);
    view->CloseView();
}

// Mode 5 matches no combo entry. Nothing is selected, no mode is written back, and exactly one
// message box is shown with texts 992 and 91.
TEST_F(TuningOnSim, PressureControlAtLoadingSelectsNoEntryWritesNoModeAndSaysSo) {
    serve(true, "5");
    view->LoadFromDevice();
    EXPECT_EQ(view->ComboBoxRegelModus->currentIndex(), -1);
    EXPECT_TRUE(writesOf(ControlMode).empty());
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetText(992));
    EXPECT_EQ(boxes[0].caption, GetText(91));
    view->CloseView();
}

TEST_F(TuningOnSim, AModeWithoutAnEntrySelectsNoneAndIsNotWrittenBack) {
    // Mode 7 is also unmatched, but unlike mode 5 it shows no message box.
    serve(true, "7");
    view->LoadFromDevice();
    EXPECT_EQ(view->ComboBoxRegelModus->currentIndex(), -1);
    EXPECT_TRUE(writesOf(ControlMode).empty());
    EXPECT_TRUE(screen.boxes().empty());
    view->CloseView();
}

TEST_F(TuningOnSim, AMeterRecordsItsFlowOnlyWithoutTheLowerPanelOrARecording) {
    serve(false);
    // Updating the language and handling events lays the view out, so Panel1's height is known
    // before loading hides it.
    view->UpdateLanguage();
    QApplication::processEvents();
    const int height = host->height();
    const int lower = view->Panel1->height();
    ASSERT_GT(lower, 0);
    view->LoadFromDevice();
    TDocLoggerChannel* channel = project().GetChannel(0);
    ASSERT_EQ(channel->GetSignalCount(), 1u);
    EXPECT_EQ(channel->GetSignal(0).SignalName, "FlowIst");
    EXPECT_FALSE(view->Panel1->isVisible());
    // With the size constraint off, the window shrinks by exactly the hidden lower panel's height.
    EXPECT_EQ(host->height(), height - lower);
    // A controller's recording starts within the loading, and nothing on this view runs by a timer:
    // no worker now, and once the events posted meanwhile are handled, nothing has touched the line.
    EXPECT_FALSE(project().HasWorker());
    // Posted events are sent first so anything queued during loading is handled before the second
    // check.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_FALSE(project().HasWorker());
    // A meter has no set-point or gains to read, so none of these registers may appear as a read
    // start.
    for (int id : {FlowSoll, Kd, Kp, Ki, N})
        EXPECT_TRUE(readPositions(id).empty()) << id;
    // isVisibleTo() checks the edit against the chart itself, so the result does not depend on
    // whether the host window is shown.
    EXPECT_FALSE(view->Chart()->PWMEdit->isVisibleTo(view->Chart()));
}

// ---------------------------------------------------------------- the chart frame alone

class ChartFrame : public ::testing::Test {
protected:
    // An empty project with one channel and its FlowIst signal. There is no bus or instrument, so
    // the frames work on the project alone.
    ChartFrame() {
        program.enter(window.settings);
        CreateIDTransformer();
        project.Open("");
        project.AddChannel("100001")->AddNewSignal("FlowIst");
    }
    ~ChartFrame() override {
        DestroyIDTransformer();
        program.leave();
    }

    // Samples of the recording's channel with FlowIst 1, 2, ... one second apart.
    void AddFlowSamples(int count) {
        // X is in days, so i/86400 is i seconds. For example, i = 2 gives 45000.5 + 2/86400 with
        // FlowIst "3".
        for (int i = 0; i < count; ++i) {
            TDataLogValue sample;
            sample.SetX(45000.5 + i / 86400.0);
            sample.SetY("FlowIst", std::to_string(1 + i));
            project.GetChannel(0)->AddLoggedValue(sample, false);
        }
    }
    // The check in the flow frame, then in the pressure frame, each over the project.
    template <typename Check>
    void InEitherFrame(Check check) {
        {
            // Each frame lives in its own block, so the flow frame is destroyed before the
            // pressure frame is built. The trace names the frame in any failure.
            SCOPED_TRACE("flow");
            TPressureView frame(nullptr, &project);
            check(frame);
        }
        {
            SCOPED_TRACE("pressure");
            TPressurePIDControllerView frame(nullptr, &project);
            check(frame);
        }
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocDataPresureLogger project;
};

TEST_F(ChartFrame, ARebuildReplacesTheChannelViewInsteadOfStackingIt) {
    TPressureView frame(nullptr, &project);
    frame.RebuildChart();
    frame.RebuildChart();
    const auto views = frame.Panel2->findChildren<TViewChannelLogger*>();
    // Two rebuilds must leave exactly one channel view under Panel2, and it must be the one the
    // frame reports.
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0], frame.ChannelView());
    EXPECT_EQ(views[0]->Kind(), 2);
    EXPECT_TRUE(frame.BtnStart->isEnabled());
    EXPECT_FALSE(frame.BtnPause->isEnabled());
}

TEST_F(ChartFrame, TheDetachedChartJoinsTheRecordingWithoutStoppingIt) {
    TPressureView frame(nullptr, &project);
    // Pausing first shows that toggling the detached chart leaves a paused recording paused.
    project.SetRunState(TDocChannelProject::kRunPaused);
    frame.SpeedButton1Click();
    ASSERT_NE(frame.DetachedWindow(), nullptr);
    EXPECT_TRUE(frame.DetachedWindow()->isVisible());
    EXPECT_EQ(project.GetRunStateValue(), TDocChannelProject::kRunPaused);
    frame.SpeedButton1Click();
    EXPECT_FALSE(frame.DetachedWindow()->isVisible());
}

TEST_F(ChartFrame, TheRecordingsEndReachesTheFirstViewAndStopsAsStopDoes) {
    TPressureView frame(nullptr, &project);
    RecordingView later;
    project.AddView(&frame);
    project.AddView(&later);
    project.SetRunState(TDocChannelProject::kRunPaused);
    // Cleared so that only the messages caused by the notification are compared.
    later.clear();
    project.NotifyFirstView(WM_DOC_FINISHED);
    QApplication::processEvents();
    // Only the first view handles the finish and stops the recording. The later view receives just
    // a tick and the unlock of the file menu.
    EXPECT_EQ(project.GetRunStateValue(), 2);
    EXPECT_EQ(later.messages(), (std::vector<int>{WM_DOC_TICK, WM_DOC_UNLOCK_FILE_MENU}));
}

TEST_F(ChartFrame, ThePressureFrameShowsThePressureOfTheLastSample) {
    TPressurePIDControllerView frame(nullptr, &project);
    ASSERT_NE(frame.PressureEdit, nullptr);
    TDataLogValue sample;
    sample.SetY("FlowIst", "3.5");
    sample.SetY("Pressure", "1.25");
    project.GetChannel(0)->AddLoggedValue(sample, false);
    frame.RefreshValues();
    EXPECT_EQ(frame.LabeledEditGasFlow->text(), "3.5");
    EXPECT_EQ(frame.PressureEdit->text(), "1.25");
    // Once the channel is empty, a refresh must leave the edit's own text alone, so "kept"
    // survives.
    frame.LabeledEditGasFlow->setText("kept");
    project.GetChannel(0)->ClearValues();
    frame.RefreshValues();
    EXPECT_EQ(frame.LabeledEditGasFlow->text(), "kept");
    EXPECT_FALSE(frame.LabeledEdit1->text().isEmpty());
}

// A 2024 of the recording reaches the tuning chart's channel view through its channel, and the frame
// itself (the project's view) leaves the chart alone: the samples are read once, in both frames.
TEST_F(ChartFrame, AProjectUpdateRefillsTheTuningChartOnceInEitherFrame) {
    // Three samples exist before either frame is built, so both frames must show exactly 3.
    AddFlowSamples(3);
    InEitherFrame([&](TTuningChartFrame& frame) {
        project.AddView(&frame);
        frame.RebuildChart();
        QApplication::processEvents();
        ASSERT_NE(frame.ChannelView(), nullptr);
        // Counted from the value after the rebuild, since the rebuild and its events may already
        // have refilled the view.
        const std::size_t before = frame.ChannelView()->RefillCount();
        project.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(frame.ChannelView()->RefillCount(), before + 1);
        // Three, not six, so the samples are read once even though the frame is itself one of the
        // project's views.
        EXPECT_EQ(frame.ChannelView()->TableModel()->Table().SampleCount(), 3u);
    });
}

// Either tuning chart's table, shown by its button, follows the samples of a recording into view.
TEST_F(ChartFrame, TheShownTableOfEitherTuningChartFollowsTheNewSamples) {
    InEitherFrame([&](TTuningChartFrame& frame) {
        frame.resize(800, 400);
        frame.show();
        project.AddView(&frame);
        frame.RebuildChart();
        QApplication::processEvents();
        ASSERT_NE(frame.ChannelView(), nullptr);
        testsupport::ShowTable(*frame.ChannelView());
        AddFlowSamples(40);
        // Waits up to 5 seconds for the channel view's table to take all 40 samples.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame.ChannelView()->TableModel()->Table().SampleCount() == 40; }, 5000));
        QApplication::processEvents();
        // ShownTableEndsWith returns an empty string when the shown table's last row holds "40",
        // the FlowIst of the 40th sample.
        EXPECT_EQ(testsupport::ShownTableEndsWith(*frame.ChannelView(), 1, "40"), "");
        // Both frames add to the same project. Without clearing, the pressure frame would start
        // with 40 samples and end with 80.
        project.GetChannel(0)->ClearValues();
    });
}

// The tuning chart before its first sample: the time axis spans the recording's width from now with a
// few labels apart from each other, not the plot's own range of days whose labels lie on each other.
using EmptyTuningChart = ChartFrame;

TEST_F(EmptyTuningChart, TheTimeAxisSpansTheRecordingsWidthFromNowWithAFewLabels) {
    TPressureView frame(nullptr, &project);
    frame.resize(800, 300);
    frame.show();
    // Taken before the rebuild, so an axis minimum at or above it means the axis starts from the
    // current time.
    const double before = Now();
    frame.RebuildChart();
    QApplication::processEvents();
    ASSERT_NE(frame.ChannelView(), nullptr);
    CChart& chart = *frame.ChannelView()->Chart2;
    // A replot followed by event handling makes the axis compute its range and tick labels before
    // they are read.
    chart.requestReplot();
    QApplication::processEvents();
    CChartAxis& time = chart.bottomAxis();
    EXPECT_GE(time.minimum(), before);
    EXPECT_GT(time.maximum(), time.minimum());
    EXPECT_LE(time.maximum() - time.minimum(), 1.0 / 24) << "an hour at most";
    // Between 2 and 12 labels fit along the 800-pixel-wide chart without overlapping.
    EXPECT_GE(time.tickLabels().size(), 2);
    EXPECT_LE(time.tickLabels().size(), 12);
}

} // namespace

} // namespace pressure_ui_TuningViews_test

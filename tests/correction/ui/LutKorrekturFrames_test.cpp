// The correction frames offscreen against simulated instruments: the base frame's menu, actions,
// balloon and refusals, the hand spot and the reference measurements run by the frames' timers, and
// what stays usable while they run (only Stop), closing and hiding included. Each frame leaves a
// screenshot in TARVO_UI_SNAPSHOT_DIR when that is set.

#include "correction/ui/TLutKorrekturHand.h"
#include "correction/ui/TLutKorrekturReference.h"
#include "correction/ui/TSetpointGroup.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TListElement.h"
#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "correction/CStoredTableFit.h"
#include "correction/ui/TFormProcess.h"
#include "correction/ui/TMeasurementPanel.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeSchemePicture.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace correction_ui_LutKorrekturFrames_test {

namespace fs = std::filesystem;

namespace {

// A translated text as a QString, to compare with widget captions.
QString qs(int number) {
    return QString::fromStdString(GetText(number));
}

// How long a wait for the simulated line and the workers may take before the test fails.
constexpr int kWaitMs = 20000;

// Nothing is saved when the snapshot folder variable is unset.
void snapshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

// What the frame would have shown modally: the process window as the action set it up.
struct OpenedWindow {
    QString caption;
    QRect geometry;
    // True when the window's Panel1 was not hidden.
    bool chartsShown = true;
    bool closeBox = true;
    // The worker's state when the window was handed over, which tells the action that opened it.
    int startState = 0;
};

// Records each process window instead of showing it modally, so tests can check how each action
// set it up.
template <class Frame> class Recorded : public Frame {
public:
    using Frame::Frame;
    std::vector<OpenedWindow> opened;

protected:
    // Everything is captured before any wait, so the state is the one the action started with.
    int ShowProcessWindow(TFormProcess& window) override {
        opened.push_back({window.windowTitle(), window.geometry(), !window.Panel1->isHidden(),
                          window.windowFlags().testFlag(Qt::WindowCloseButtonHint),
                          window.StateMachine().GetState()});
        // The window's worker runs the preview; its outcome decides the adjust button. The window is
        // not shown: it is held here until the worker is done, as the user's window would be.
        if (window.StateMachine().GetState() == TStateMachine::StatePreview)
            while (window.StateMachine().GetState() != TStateMachine::StateIdle)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return 0;
    }
};

using HandFrame = Recorded<TLutKorrekturHand>;
using ReferenceFrame = Recorded<TLutKorrekturReference>;

// The main window whose slowed timer marks a countdown: the simulated flow gets ten seconds to settle.
class SettlingWindow : public FakeMainWindowServices {
public:
    // A switch to 1000 ms marks a countdown; the shared clock then jumps ten seconds so the
    // simulated flow has settled when it is read.
    void setCommTimerInterval(int milliseconds) override {
        FakeMainWindowServices::setCommTimerInterval(milliseconds);
        // clock stays null until the fixture hands it over.
        if (milliseconds == 1000 && clock)
            clock->step(10);
    }
    std::shared_ptr<sim::SteppedClock> clock;
};

// Serials of the four simulated instruments, at addresses 1 to 4 in this order; instrument()
// indexes by serial minus kController, so they must stay consecutive.
constexpr std::uint32_t kController = 100001;
constexpr std::uint32_t kMeter = 100002;
constexpr std::uint32_t kOtherController = 100003;
constexpr std::uint32_t kOtherMeter = 100004;

class CorrectionFrames : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator('.');
        CInstrumentOwners::Instance().Clear();
        drivers::SetDriverWaitForTesting([](unsigned) {});
        // With 2, the hand spot's countdown starts at 02 s; tests against a reference meter lower
        // it to 1.
        window.flowStabilizationTime = 2;
        // The window's timer hook and the simulated plant step the same clock.
        window.clock = clock;
        sim::BusDescription description;
        std::uint8_t address = 1;
        for (std::uint32_t serial : {kController, kMeter, kOtherController, kOtherMeter}) {
            sim::InstrumentConfig config;
            config.address = address++;
            config.serial = serial;
            // Controllers and meters alternate: 100001 and 100003 are controllers at addresses 1
            // and 3, 100002 and 100004 meters at 2 and 4.
            config.controller = serial == kController || serial == kOtherController;
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        // Fast, so a run of several points takes little more than its countdowns.
        sim::BusSettings lineSettings;
        lineSettings.line.baudRate = 115200;
        ASSERT_TRUE(bus.start(lineSettings)) << bus.lastError();
        CInterfaceSettings settings(bus.path());
        settings.baudRate = 115200;
        // Each device is a generation-6 driver at its simulated instrument's address, named by the
        // serial that select uses.
        for (int a = 1; a <= 4; ++a) {
            const std::string serial = std::to_string(instruments[a - 1]->config().serial);
            auto device = std::make_unique<CDeviceDravo6>(a, settings, false);
            device->setSerialNumber(serial, false);
            device->setDeviceIsOn(true);
            ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(serial, a, 6, std::move(device)));
        }
    }
    void TearDown() override {
        hand.reset();
        reference.reset();
        CDeviceContainer::deleteInstance();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    void select(std::uint32_t serial) {
        CDeviceContainer::getInstance()->setSelectedDevice(std::to_string(serial));
    }
    // kMeter gives index 1, the instrument at address 2.
    sim::SimInstrument& instrument(std::uint32_t serial) { return *instruments[serial - kController]; }
    // Asks the selected device, so one must be selected first.
    std::uint16_t registerOf(int orderId) const {
        return CDeviceContainer::getInstance()->getSelectedDevice()->getRegisterAddress(orderId);
    }

    // The hand frame's points made a falling table (no question before the preview), then its preview.
    void previewFallingTable() {
        // Halving DUT and reference of every point gives the falling table that, per the comment
        // above, raises no question before the preview.
        for (TListElement& point : hand->GetDocument()->GetElementList()) {
            point.SetDUT(point.GetNominal() / 2);
            point.SetReference(point.GetNominal() / 2);
        }
        hand->Editor()->UpdateView();
        // With Recorded, the click returns only once the preview's worker is idle.
        hand->BtnPreviewClick();
    }

    // The frame shown for the selected instrument in that calibration mode, its table replaced by
    // points of those nominals (percent of a range of 50).
    template <class Frame>
    std::unique_ptr<Frame> show(int calibrationMode, const std::vector<float>& nominals,
                                const std::string& refInstr = "") {
        auto frame = std::make_unique<Frame>();
        frame->resize(760, 400);
        // The fake picture records every picture the frame asks for.
        frame->SetSchemePicture(&picture);
        // Set before ShowFrame, so the frame is shown in that mode.
        frame->GetDocument()->SetProperty(TDocLookup::PropCalibrationMode, std::int32_t{calibrationMode});
        frame->ShowFrame();
        TDocLookup& document = *frame->GetDocument();
        // Range 50 with ShowRangeAs 1 makes nominals percent of 50: nominal 40 is a flow of 20,
        // the value the hand spot writes.
        document.SetProperty(TDocLookup::PropRange, 50.0);
        document.SetProperty(TDocLookup::PropShowRangeAs, std::int32_t{1});
        auto& points = document.GetElementList();
        points.clear();
        for (float nominal : nominals)
            points.emplace_back(refInstr, "", nominal, 1.5f, 1.25f, 0.f, 0.f, 0.f, 0.f, 0.f, &document);
        for (TListElement& point : points)
            point.SetError(7);
        frame->Editor()->UpdateView();
        // Row 1 is the first point, row 0 being the heading.
        selectRow(*frame, 1);
        // Everything recorded while showing is dropped, so tests see only what their own action
        // caused.
        bus.clearRequestLog();
        screen.clear();
        window.commStates.clear();
        window.timerIntervals.clear();
        window.timerSwitches.clear();
        return frame;
    }
    void selectRow(TLutKorrektur& frame, int row) {
        // The grid cell and the editor logic's row are set together so both agree on the current
        // point.
        frame.Editor()->StringGrid1->setCurrentCell(row, 1);
        frame.Editor()->Logic().SetCurrentRow(row);
    }

    // Requests to that slave: writes of the register, or its reads, in log order.
    std::vector<sim::ModbusRequest> requests(int slave, int orderId, bool write) const {
        std::vector<sim::ModbusRequest> found;
        // The register start comes from the controller's map for every slave.
        const std::uint16_t start = CDeviceContainer::getInstance()
                                        ->getDeviceByName(std::to_string(kController))
                                        ->getRegisterAddress(orderId);
        for (const sim::ModbusRequest& r : bus.requestLog()) {
            // Modbus functions 6 and 16 write one or more registers; 3 reads holding registers.
            const bool isWrite = r.function == 6 || r.function == 16;
            if (r.slave == slave && r.start == start && (write ? isWrite : r.function == 3))
                found.push_back(r);
        }
        return found;
    }
    static float written(const sim::ModbusRequest& r) {
        // The first two register values form the float's bits, first word high; memcpy turns them
        // into the value without aliasing the types.
        const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : screen.boxes())
            texts.push_back(box.text);
        return texts;
    }

    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    SettlingWindow window;
    FakeScreenServices screen;
    FakeSchemePicture picture;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    // Reset in TearDown before the device container and the bus go.
    std::unique_ptr<HandFrame> hand;
    std::unique_ptr<ReferenceFrame> reference;
};

} // namespace

// ---------------------------------------------------------------- the base frame

TEST_F(CorrectionFrames, ShowingMergesTheMenuWhoseItemsGoToTheEditorAndHidingRemovesIt) {
    select(kController);
    hand = show<HandFrame>(0, {100, 50, 10});
    // ShowFrame merges one menu under the frame's owner.
    ASSERT_EQ(window.menus.count(hand->MenuOwner()), 1u);
    const FrameMenu& menu = window.menus.at(hand->MenuOwner());
    EXPECT_EQ(menu.caption, GetText(460));
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].caption, GetText(455));
    EXPECT_EQ(menu.items[2].caption, GetText(457));
    // The file name shown contains the selected serial followed by _last.
    EXPECT_NE(hand->FileName->text().toStdString().find("100001_last"), std::string::npos);
    // Only preview is offered: processing waits for a preview.
    EXPECT_EQ(hand->ButtonState() & CLutKorrekturLogic::BitPreview, CLutKorrekturLogic::BitPreview);
    EXPECT_TRUE(hand->BtnPreview->isEnabled());
    EXPECT_FALSE(hand->BtnProcess->isEnabled());

    // Save as takes the operator fields first, then the editor asks for the file.
    hand->OpName->setText("Jo");
    menu.items[2].command();
    EXPECT_EQ(hand->GetDocument()->GetPropertyText("OperatorsName"), "Jo");
    ASSERT_EQ(screen.dialogs().size(), 1u);
    EXPECT_EQ(screen.dialogs()[0].defaultExt, "lookup");
    screen.answer(MsgResult::No); // not saved after all
    // The second item asks for a file to open.
    menu.items[1].command();
    EXPECT_EQ(screen.openDialogs().size(), 1u);

    // A second frame merges its own menu beside the first.
    reference = std::make_unique<ReferenceFrame>();
    reference->ShowFrame();
    EXPECT_EQ(window.menus.at(reference->MenuOwner()).caption, GetText(255));
    snapshot(*hand, "TLutKorrekturHand.png");
    hand->HideFrame();
    // Each HideFrame removes only its own frame's menu; after both the map is empty.
    EXPECT_EQ(window.menus.count(hand->MenuOwner()), 0u);
    EXPECT_TRUE(hand->isHidden());
    reference->HideFrame();
    EXPECT_TRUE(window.menus.empty());
}

// Nobody named: the document keeps "your name", the field shows it in the user's language and follows a
// language switch; that text left in the field keeps the document's "your name". The date likewise.
TEST_F(CorrectionFrames, TheOperatorPlaceholderAndTheDateAreShownInTheLanguageAndStoredInTheirOwnForm) {
    select(kController);
    hand = show<HandFrame>(0, {100, 50, 10});
    TDocLookup& document = *hand->GetDocument();
    // The document holds the NoOperatorName constant; the field shows text 287 in its place, which
    // differs from it.
    document.SetPropertyByName("OperatorsName", std::string(TDocLookup::NoOperatorName));
    document.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_EQ(hand->OpName->text().toStdString(), GetText(287));
    EXPECT_NE(GetText(287), TDocLookup::NoOperatorName);
    // Applying the field as shown stores the constant again, not the translated text.
    hand->ApplyOperatorFields();
    EXPECT_EQ(document.GetPropertyText("OperatorsName"), TDocLookup::NoOperatorName);

    SLanguageManager::SetLanguage("EN");
    hand->UpdateLanguage();
    EXPECT_EQ(hand->OpName->text().toStdString(), GetText(287));
    EXPECT_EQ(hand->OpName->text().toStdString(), "Your name");
    hand->ApplyOperatorFields();
    EXPECT_EQ(document.GetPropertyText("OperatorsName"), TDocLookup::NoOperatorName);
    SLanguageManager::SetLanguage("DE");
    hand->UpdateLanguage();

    hand->OpName->setText("Jo");
    hand->ApplyOperatorFields();
    EXPECT_EQ(document.GetPropertyText("OperatorsName"), "Jo");
    // A real name is kept through a language update.
    hand->UpdateLanguage();
    EXPECT_EQ(hand->OpName->text().toStdString(), "Jo");

    // The date keeps the files' form (here the US short date) in the document and shows in the
    // language's short form, after a switch too; a date typed in that form goes back in the files'
    // form, any other text as it is.
    const std::string fileForm = ShortDateFormat();
    // From here the files' form is month/day/year; the screen uses the language's form.
    SetShortDateFormat("%m/%d/%y");
    document.SetPropertyByName("CreationDate", std::string("12/13/26"));
    document.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    // 12/13/26 in the document shows as 13.12.26 in the German form.
    EXPECT_EQ(hand->OpDate->text().toStdString(), "13.12.26");
    hand->ApplyOperatorFields();
    EXPECT_EQ(document.GetPropertyText("CreationDate"), "12/13/26");
    SLanguageManager::SetLanguage("KR");
    hand->UpdateLanguage();
    EXPECT_EQ(hand->OpDate->text().toStdString(), "26. 12. 13.");
    SLanguageManager::SetLanguage("DE");
    hand->UpdateLanguage();
    hand->OpDate->setText("01.02.27");
    hand->ApplyOperatorFields();
    // Typed in the screen form, 01.02.27 goes back as 02/01/27, day and month set into the files'
    // order.
    EXPECT_EQ(document.GetPropertyText("CreationDate"), "02/01/27");
    hand->OpDate->setText("gestern");
    hand->ApplyOperatorFields();
    // Text that reads as no date is stored as typed.
    EXPECT_EQ(document.GetPropertyText("CreationDate"), "gestern");
    // The files' form is restored for the other tests.
    SetShortDateFormat(fileForm);
}

// The instrument's table file was made while it reported SLPM and a range of 101.7; it reports its
// own unit and 100 now. Shown again, the frame says that the table no longer fits and shows a fresh
// one with the instrument's unit in every flow heading and flows of its range; the instrument is told
// nothing more than when a table is opened that fits.
TEST_F(CorrectionFrames, ATableMadeForAnotherUnitAndRangeGivesWayToAFreshOne) {
    // Every request but reads, as (function, start) pairs, so the writes of two shows can be
    // compared.
    const auto writes = [this] {
        std::vector<std::pair<int, int>> found;
        for (const sim::ModbusRequest& r : bus.requestLog())
            if (r.function != 3)
                found.emplace_back(r.function, r.start);
        return found;
    };
    select(kController);
    hand = std::make_unique<HandFrame>();
    hand->resize(760, 400);
    hand->SetSchemePicture(&picture);
    // Shown, hidden and shown again so the table file exists and the second show records the
    // writes made for a fitting table.
    hand->ShowFrame();
    hand->HideFrame();
    bus.clearRequestLog();
    hand->ShowFrame();
    const auto fitting = writes();
    const std::string file = hand->GetDocument()->GetPropertyText("File");
    const std::string unit = hand->GetDocument()->GetPropertyText("Unit");
    ASSERT_FALSE(unit.empty());
    // The rewrite below needs the instrument's unit to differ from SLPM.
    ASSERT_NE(unit, "SLPM");
    hand->HideFrame();
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::istringstream lines(text);
    std::string made;
    // The Range and Unit lines are replaced, keeping their \r line ends, and each tab-bounded unit
    // in the headings becomes SLPM.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Range ", 0) == 0)
            line = "Range         :101.7\r";
        else if (line.rfind("Unit ", 0) == 0)
            line = "Unit          :SLPM\r";
        // The search restarts from the line's start after each replace; it ends because SLPM
        // cannot match the unit.
        for (std::size_t at = line.find("\t" + unit + "\t"); at != std::string::npos;
             at = line.find("\t" + unit + "\t"))
            line.replace(at + 1, unit.size(), "SLPM");
        made += line + "\n";
    }
    // Written back in binary and truncated, so the line ends stay as made.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << made;
    bus.clearRequestLog();
    screen.clear();

    hand->ShowFrame();
    // One box: the notice about the kept copy.
    ASSERT_EQ(boxTexts().size(), 1u);
    // The table that was there is kept beside the fresh one, under its range and unit.
    const std::string kept = CStoredTableFit::KeptName(file, 101.7, "SLPM", 1);
    // KeptName builds the copy's name from the old range and unit; the box lists old unit and
    // range, the new unit with range 100, and that name.
    EXPECT_EQ(boxTexts()[0], FormatIntegers(GetText(1726), {std::string("SLPM"), 101.7, unit, 100.0, kept}));
    {
        std::ifstream in(kept, std::ios::binary);
        // The kept copy is the rewritten file byte for byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), made);
    }
    QTableWidget* grid = hand->Editor()->StringGrid1;
    for (int column : {1, 2}) {
        const std::string heading = grid->item(0, column)->text().toStdString();
        // Both flow headings end in the instrument's unit.
        EXPECT_EQ(heading.substr(heading.size() - unit.size()), unit) << heading;
    }
    EXPECT_EQ(grid->item(1, 1)->text(), "100.000");
    EXPECT_EQ(grid->item(1, 2)->text(), "100.000");
    // The fresh table starts at 100.000 in both flow columns and has 10 points plus the heading.
    EXPECT_EQ(grid->rowCount(), 11);
    // The fresh table tells the instrument no more than the fitting one did.
    EXPECT_EQ(writes(), fitting);
    hand->HideFrame();
}

TEST_F(CorrectionFrames, AFreshTableInPlaceOfThePreviewedOneWaitsForItsOwnPreview) {
    select(kController);
    hand = show<HandFrame>(0, {100, 50, 10});
    previewFallingTable();
    ASSERT_TRUE(hand->BtnProcess->isEnabled()) << "a preview enables processing";
    hand->HideFrame();

    // Another range on the instrument: the stored table no longer fits and a fresh one is shown.
    ASSERT_TRUE(CDeviceContainer::getInstance()->getSelectedDevice()->setValue(FlowRange, "80", true));
    screen.clear();
    // Range 80 written to the instrument makes the stored, previewed table no longer fit.
    hand->ShowFrame();
    ASSERT_EQ(boxTexts().size(), 1u) << "the notice of the kept copy";
    EXPECT_FALSE(hand->BtnProcess->isEnabled()) << "no preview of this table yet";
    EXPECT_TRUE(hand->BtnPreview->isEnabled());
    hand->HideFrame();
}

TEST_F(CorrectionFrames, TheCorrectionListOffersNoSpotAndTheHandValveOneForEveryInstrument) {
    select(kController);
    // In CalibrationMode 3 insert, delete and the set-point group stay hidden even for a
    // controller; mode 0 on a meter shows them.
    hand = show<HandFrame>(3, {100, 50, 10});
    EXPECT_TRUE(hand->Editor()->BInsert->isHidden());
    EXPECT_TRUE(hand->GroupBoxSollwertVorgbeTrelvan->isHidden());
    EXPECT_TRUE(hand->Editor()->BDel->isHidden());
    hand->GetDocument()->SetProperty(TDocLookup::PropCalibrationMode, std::int32_t{0});
    select(kMeter);
    hand->ShowFrame();
    EXPECT_FALSE(hand->Editor()->BInsert->isHidden());
    EXPECT_FALSE(hand->GroupBoxSollwertVorgbeTrelvan->isHidden());
}

TEST_F(CorrectionFrames, EachActionOpensOneProcessWindowSetUpForIt) {
    select(kController);
    hand = show<HandFrame>(0, {100, 50, 10});
    previewFallingTable();
    ASSERT_EQ(hand->opened.size(), 1u);
    // The preview's window has caption 283, starts in state 3, shows its charts, and is as wide as
    // GroupBox1 and as high as the frame.
    EXPECT_EQ(hand->opened[0].caption, qs(283));
    EXPECT_EQ(hand->opened[0].startState, 3);
    EXPECT_TRUE(hand->opened[0].chartsShown);
    EXPECT_EQ(hand->opened[0].geometry.width(), hand->GroupBox1->width());
    EXPECT_EQ(hand->opened[0].geometry.height(), hand->height());
    EXPECT_TRUE(hand->BtnProcess->isEnabled()) << "a preview enables processing";

    // Queued before the click: No to the undo question opens nothing and leaves polling alone.
    screen.answer(MsgResult::No);
    window.commStates.clear();
    hand->BtnUndoClick();
    EXPECT_EQ(hand->opened.size(), 1u) << "no to the undo question";
    EXPECT_TRUE(window.commStates.empty()) << "polling goes on";
    screen.answer(MsgResult::Yes);
    hand->BtnUndoClick();
    // Undo's window has caption 928, state 2, no charts and no close box, and is three quarters of
    // GroupBox1's width and 50 high.
    ASSERT_EQ(hand->opened.size(), 2u);
    EXPECT_EQ(hand->opened[1].caption, qs(928));
    EXPECT_EQ(hand->opened[1].startState, 2);
    EXPECT_FALSE(hand->opened[1].chartsShown);
    EXPECT_FALSE(hand->opened[1].closeBox);
    EXPECT_EQ(hand->opened[1].geometry.width(), hand->GroupBox1->width() * 3 / 4);
    EXPECT_EQ(hand->opened[1].geometry.height(), 50);
    EXPECT_FALSE(hand->BtnProcess->isEnabled()) << "after undo only preview again";
    EXPECT_FALSE(screen.hourglassShown());

    // Called directly, the slot opens a window in state 1 though the button is disabled; return to
    // backup asks first, answered Yes, and opens one in state 4.
    hand->BtnProcessClick();
    screen.answer(MsgResult::Yes);
    hand->btnReturnToBackupClick();
    ASSERT_EQ(hand->opened.size(), 4u);
    EXPECT_EQ(hand->opened[2].caption, qs(281));
    EXPECT_EQ(hand->opened[2].startState, 1);
    EXPECT_EQ(hand->opened[3].caption, qs(928));
    EXPECT_EQ(hand->opened[3].startState, 4);
    EXPECT_TRUE(hand->opened[3].chartsShown);
}

TEST_F(CorrectionFrames, WithoutAnInstrumentNothingOpensAndNothingIsMeasured) {
    // No device is selected, which the hand frame treats as no controller, so the set-point group
    // shows.
    hand = show<HandFrame>(0, {100, 50, 10});
    EXPECT_FALSE(hand->GroupBoxSollwertVorgbeTrelvan->isHidden()) << "no instrument counts as no controller";
    reference = show<ReferenceFrame>(1, {100, 50, 10});
    screen.clear();
    hand->BtnPreviewClick();
    hand->BtnProcessClick();
    hand->BtnUndoClick();
    hand->btnReturnToBackupClick();
    hand->TViewLookupEditor1BInsertClick();
    reference->TViewLookupEditor1BInsertClick();
    reference->BtnAlleMessenClick();
    // Seven actions give seven boxes with text 852; none opens a window, measures or touches
    // polling.
    EXPECT_EQ(boxTexts(), std::vector<std::string>(7, GetText(852)));
    EXPECT_TRUE(hand->opened.empty());
    EXPECT_FALSE(hand->IsMeasuring());
    EXPECT_FALSE(reference->IsMeasuring());
    EXPECT_TRUE(reference->BtnAlleMessen->isEnabled());
    EXPECT_TRUE(window.commStates.empty());
}

TEST_F(CorrectionFrames, TheDeviationBalloonShowsForColumnThreeAndClosesBeyondThirtyPixels) {
    select(kController);
    hand = show<HandFrame>(3, {100, 50, 10});
    // FlowRange of the simulated controller, written so the deviation is in percent of 50.
    CDeviceContainer::getInstance()->getSelectedDevice()->setValue(FlowRange, "50", true);
    // Range 50 on the controller: DUT 49.5 against reference 50 differs by 0.5, which is 1.00
    // percent of 50.
    TDocLookup& document = *hand->GetDocument();
    document.GetElementList()[0].SetDUT(49.5f);
    document.GetElementList()[0].SetReference(50.f);
    document.SetProperty(TDocLookup::PropShowRangeAs, std::int32_t{0});
    hand->Editor()->UpdateView();
    // The pointer's position is recorded first; later moves are measured from it.
    hand->TViewLookupEditor1StringGrid1MouseMove(100, 40);
    // Only column 3 of a point row shows the balloon: column 2, and row 0 in column 3, leave it
    // empty.
    hand->TViewLookupEditor1StringGrid1SelectCell(2, 1);
    EXPECT_TRUE(hand->BalloonText().isEmpty());
    hand->TViewLookupEditor1StringGrid1SelectCell(3, 0);
    EXPECT_TRUE(hand->BalloonText().isEmpty());
    hand->TViewLookupEditor1StringGrid1SelectCell(3, 1);
    EXPECT_EQ(hand->BalloonText(), qs(932) + " 1.00[%]     ");
    // From x 100, a move to 130 keeps the balloon; 131, beyond 30 pixels, closes and hides it.
    hand->TViewLookupEditor1StringGrid1MouseMove(130, 40);
    EXPECT_FALSE(hand->BalloonText().isEmpty());
    hand->TViewLookupEditor1StringGrid1MouseMove(131, 40);
    EXPECT_TRUE(hand->BalloonText().isEmpty());
    EXPECT_TRUE(hand->JvBalloonHint1->isHidden());
}

// ---------------------------------------------------------------- the hand spot

TEST_F(CorrectionFrames, AHandSpotOnAControllerCountsDownWhilePollingAndLocksEverythingButItself) {
    select(kController);
    hand = show<HandFrame>(0, {100, 40, 10});
    EXPECT_TRUE(hand->GroupBoxSollwertVorgbeTrelvan->isHidden()) << "a controller sets its own flow";
    selectRow(*hand, 2);
    TDocLookup& document = *hand->GetDocument();
    // Row 2's nominal 40 gives a set-point of 20, written once before any read; polling is slowed
    // to 1000 ms for the countdown.
    hand->TViewLookupEditor1BInsertClick();
    ASSERT_TRUE(hand->IsMeasuring());
    ASSERT_EQ(requests(1, FlowSoll, true).size(), 1u);
    EXPECT_FLOAT_EQ(written(requests(1, FlowSoll, true)[0]), 20.0f);
    EXPECT_TRUE(requests(1, FlowIst, false).empty());
    EXPECT_EQ(window.timerInterval, 1000);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_TRUE(hand->Panel1->isVisible());
    EXPECT_EQ(hand->Label4->text(), qs(152));

    // In the countdown: only the measurement runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hand->Panel1->caption() == "02 s"; }, kWaitMs));
    // CanClose refuses while the spot runs.
    snapshot(*hand, "TLutKorrekturHand_countdown.png");
    EXPECT_FALSE(hand->CanClose());
    for (QWidget* control :
         {static_cast<QWidget*>(hand->BtnPreview), static_cast<QWidget*>(hand->BtnProcess),
          static_cast<QWidget*>(hand->Editor()->BInsert), static_cast<QWidget*>(hand->Editor()->Button1),
          static_cast<QWidget*>(hand->Editor()->Button2)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    for (const FrameMenuItem& item : window.menus.at(hand->MenuOwner()).items)
        EXPECT_FALSE(item.enabled) << item.name;
    EXPECT_FALSE(hand->Editor()->deleteline1->isEnabled());
    EXPECT_FALSE(hand->Editor()->ImportRow1->isEnabled());
    const std::size_t points = document.GetElementList().size();
    // While measuring these actions change nothing: no point added, no window, no box.
    hand->TViewLookupEditor1BInsertClick();
    hand->BtnPreviewClick();
    hand->Editor()->StringGrid1KeyUp(Qt::Key_Delete, Qt::ShiftModifier);
    hand->new1Click();
    EXPECT_EQ(document.GetElementList().size(), points);
    EXPECT_TRUE(hand->opened.empty());
    EXPECT_TRUE(screen.boxes().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hand->Panel1->caption() == "01 s"; }, kWaitMs));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !hand->IsMeasuring(); }, kWaitMs));
    EXPECT_EQ(requests(1, FlowSoll, true).size(), 1u) << "one write of 25";
    EXPECT_EQ(requests(1, FlowIst, false).size(), 40u);
    // The controller's measured flow becomes the point's DUT, 20, with reference 0.
    EXPECT_NEAR(document.GetElementList()[1].GetDUT(), 20.0, 1e-5);
    EXPECT_EQ(document.GetElementList()[1].GetReference(), 0.0f);
    // Polling went from 1000 back to 50 ms; comm state was 8 during the spot and 3 after.
    EXPECT_EQ(window.timerIntervals, (std::vector<int>{1000, 50}));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_TRUE(document.IsModified()) << "the measured point is kept";
    EXPECT_FALSE(hand->Panel1->isVisible());
    EXPECT_EQ(hand->Label4->text(), qs(1530));
    EXPECT_TRUE(hand->BtnPreview->isEnabled());
    EXPECT_TRUE(hand->Editor()->BInsert->isEnabled());
    EXPECT_TRUE(window.menus.at(hand->MenuOwner()).items[0].enabled);
    // The current row stays on the measured point.
    EXPECT_EQ(hand->Editor()->Logic().CurrentRow(), 2);
    // CanClose asks about the modified document; No lets it close.
    screen.answer(MsgResult::No);
    EXPECT_TRUE(hand->CanClose());
}

TEST_F(CorrectionFrames, AHandSpotOnAMeterReadsAtOnceOrTakesItsFlowFromASetpointController) {
    select(kMeter);
    // A meter flow of 10.25 and a ten-second step before showing let the meter be read without a
    // countdown.
    instrument(kMeter).setMeterFlow(10.25);
    clock->step(10);
    hand = show<HandFrame>(0, {100, 40, 10});
    ASSERT_FALSE(hand->GroupBoxSollwertVorgbeTrelvan->isHidden());
    selectRow(*hand, 3);
    hand->TViewLookupEditor1BInsertClick();
    EXPECT_EQ(window.timerIntervals, std::vector<int>{}) << "no countdown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hand->IsMeasuring(); }, kWaitMs));
    EXPECT_TRUE(requests(2, FlowSoll, true).empty());
    EXPECT_EQ(requests(2, FlowIst, false).size(), 20u);
    // The meter's 10.25 becomes row 3's DUT; no set-point is written.
    EXPECT_FLOAT_EQ(hand->GetDocument()->GetElementList()[2].GetDUT(), 10.25f);
    EXPECT_EQ(hand->GetDocument()->GetElementList()[2].GetReference(), 0.0f);
    // The row had a deviation of 7 from its earlier values: without a reference it shows none now.
    ASSERT_EQ(hand->Editor()->Logic().ColumnKey(3), "Error");
    // Without a reference the error column is empty and the reference column reads 0.000.
    EXPECT_EQ(hand->Editor()->StringGrid1->item(3, 3)->text(), "");
    EXPECT_EQ(hand->Editor()->StringGrid1->item(3, 2)->text(), "0.000");

    // The check box switches the adjust tab's picture and the serial number's edit.
    hand->CheckBoxSollwertvorgabe->click();
    // The check box enables the serial edit and switches the picture to scheme 05.
    EXPECT_TRUE(hand->EditSNSollwertvorgabe->isEnabled());
    EXPECT_EQ(picture.pictures.back(), "Resources/Images/application_scheme_05.bmp");
    hand->EditSNSollwertvorgabe->setText(QString::number(kOtherMeter));
    bus.clearRequestLog();
    hand->TViewLookupEditor1BInsertClick();
    // A meter named as set-point source is refused with box 915 naming its serial; nothing is
    // written and slave 2 is not read.
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{FormatIntegers(GetText(915), {static_cast<long long>(kOtherMeter)})});
    for (const sim::ModbusRequest& r : bus.requestLog()) {
        EXPECT_NE(r.slave, 2) << "nothing is measured";
        EXPECT_EQ(r.function, 3) << "nothing is written";
    }
    EXPECT_FALSE(hand->IsMeasuring());

    // A controller upstream gets the set-point; hiding the frame in its countdown stops the spot.
    hand->EditSNSollwertvorgabe->setText(QString::number(kOtherController));
    selectRow(*hand, 2);
    // Row 2's set-point of 20 goes to slave 3, the other controller.
    hand->TViewLookupEditor1BInsertClick();
    ASSERT_TRUE(hand->IsMeasuring());
    ASSERT_EQ(requests(3, FlowSoll, true).size(), 1u);
    EXPECT_FLOAT_EQ(written(requests(3, FlowSoll, true)[0]), 20.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hand->Panel1->caption() == "10 s"; }, kWaitMs));
    snapshot(*hand, "TLutKorrekturHand_setpoint.png");
    EXPECT_FALSE(hand->CanClose());
    EXPECT_FALSE(hand->GroupBoxSollwertVorgbeTrelvan->isEnabled());
    // Hiding during the countdown stops the spot, restores 50 ms polling, keeps the old DUT 1.25
    // and removes the menu.
    hand->HideFrame();
    EXPECT_FALSE(hand->IsMeasuring());
    EXPECT_TRUE(hand->isHidden());
    EXPECT_EQ(window.timerInterval, 50);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_FLOAT_EQ(hand->GetDocument()->GetElementList()[1].GetDUT(), 1.25f);
    EXPECT_EQ(window.menus.count(hand->MenuOwner()), 0u);
    hand->CheckBoxSollwertvorgabe->click();
    // Unchecking returns the picture to scheme 01.
    EXPECT_EQ(picture.pictures.back(), "Resources/Images/application_scheme_01.bmp");
}

TEST_F(CorrectionFrames, AFailedReadingEndsTheSpotWithTheOldPointAndReachesTheHandler) {
    select(kMeter);
    instrument(kMeter).setMeterFlow(10.25);
    hand = show<HandFrame>(0, {100, 40, 10});
    selectRow(*hand, 3);
    // A no-reply fault on the meter, slave 2, makes a reading fail during the spot.
    bus.injectFault(2, sim::Fault::noReply(0).after(4));
    hand->TViewLookupEditor1BInsertClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hand->IsMeasuring(); }, kWaitMs));
    // Cleared so the fault does not outlast the checks.
    bus.clearFaults(2);
    const TListElement& point = hand->GetDocument()->GetElementList()[2];
    // The point keeps its starting reference, DUT and error.
    EXPECT_FLOAT_EQ(point.GetDUT(), 1.25f);
    EXPECT_FLOAT_EQ(point.GetReference(), 1.5f);
    EXPECT_FLOAT_EQ(point.GetValue(4), 7.0f);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(hand->Panel1->isVisible());
    EXPECT_EQ(hand->Label4->text(), qs(1530));
    // The failure reached the exceptions window once.
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_TRUE(hand->BtnPreview->isEnabled());
    EXPECT_TRUE(hand->Editor()->BInsert->isEnabled());
}

// ---------------------------------------------------------------- against reference devices

TEST_F(CorrectionFrames, AControllerUnderTestIsMeasuredAgainstAReferenceMeter) {
    // One second of stabilization: the countdown shows 01 s.
    window.flowStabilizationTime = 1;
    select(kController);
    instrument(kMeter).setMeterFlow(10.25);
    // Mode 1, with the meter named as reference instrument of every point.
    reference = show<ReferenceFrame>(1, {100, 20, 10}, std::to_string(kMeter));
    ASSERT_TRUE(reference->GroupBoxSollwertVorgbeTrelvan->isHidden());
    EXPECT_TRUE(reference->Editor()->BDel->isVisible());
    // BDel, the Stop button, shows but is enabled only while measuring.
    EXPECT_FALSE(reference->Editor()->BDel->isEnabled());
    selectRow(*reference, 2);
    reference->TViewLookupEditor1BInsertClick();
    EXPECT_TRUE(reference->IsMeasuring());
    EXPECT_FALSE(reference->CanClose());
    EXPECT_FALSE(reference->BtnAlleMessen->isEnabled());
    EXPECT_TRUE(reference->Editor()->BDel->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reference->Panel1->caption() == "01 s"; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reference->IsMeasuring(); }, kWaitMs));
    ASSERT_EQ(requests(1, FlowSoll, true).size(), 1u);
    // Nominal 20 of a range of 50 is a set-point of 10.
    EXPECT_FLOAT_EQ(written(requests(1, FlowSoll, true)[0]), 10.0f);
    EXPECT_EQ(requests(1, FlowIst, false).size(), 20u);
    EXPECT_EQ(requests(2, FlowIst, false).size(), 20u);
    const TListElement& point = reference->GetDocument()->GetElementList()[1];
    EXPECT_NEAR(point.GetDUT(), 10.0, 1e-5);
    EXPECT_FLOAT_EQ(point.GetReference(), 10.25f);
    // DUT 10 against reference 10.25: (10.25 - 10) / 10.25 x 100 is about 2.43902 percent.
    EXPECT_NEAR(point.GetValue(4), 2.43902, 1e-4);
    EXPECT_TRUE(reference->BtnAlleMessen->isEnabled());
    EXPECT_FALSE(reference->Editor()->BDel->isEnabled());
    EXPECT_TRUE(reference->BtnPreview->isEnabled());
    screen.answer(MsgResult::No);
    EXPECT_TRUE(reference->CanClose());
    snapshot(*reference, "TLutKorrekturReference.png");
}

TEST_F(CorrectionFrames, MeasureAllFollowsTheRowsAndStopInACountdownLeavesTheRest) {
    window.flowStabilizationTime = 1;
    select(kMeter);
    instrument(kMeter).setMeterFlow(8);
    // Gas-meter mode: the reference controller sets the flow.
    reference = show<ReferenceFrame>(2, {100, 80, 60, 40, 20}, std::to_string(kController));
    // The run starts at row 3, so rows 1 and 2 are left as they are.
    selectRow(*reference, 3);
    std::vector<int> rows;
    // Records every row the grid moves to during the run.
    QObject::connect(reference->Editor()->StringGrid1, &QTableWidget::currentCellChanged,
                     [&](int row, int, int, int) { rows.push_back(row); });
    reference->BtnAlleMessenClick();
    // A longer limit for three points in a row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reference->IsMeasuring(); }, 40000));
    EXPECT_EQ(reference->Editor()->Logic().CurrentRow(), 5);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 4), rows.end());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 5);
    const auto& points = reference->GetDocument()->GetElementList();
    EXPECT_FLOAT_EQ(points[1].GetDUT(), 1.25f) << "rows above the start are left";
    for (int i = 2; i < 5; ++i) {
        // DUT 8 and reference s scaled by s / 8: the error stays 100 - 8 x 100 / s.
        const float s = points[static_cast<std::size_t>(i)].GetNominal() * 0.5f;
        EXPECT_NEAR(points[static_cast<std::size_t>(i)].GetDUT(), s, 1e-3) << i;
        EXPECT_NEAR(points[static_cast<std::size_t>(i)].GetReference(), s * s / 8, 1e-3) << i;
    }
    // One set-point write to the reference controller per point measured.
    EXPECT_EQ(requests(1, FlowSoll, true).size(), 3u);

    // Again from row 3; Stop in the countdown of point 4.
    for (std::size_t i = 2; i < 5; ++i)
        reference->GetDocument()->GetElementList()[i].SetDUT(1.25f);
    // The second run's progress shows in which of the reset DUTs change.
    selectRow(*reference, 3);
    window.commStates.clear();
    reference->BtnAlleMessenClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reference->Editor()->Logic().CurrentRow() == 4; }, 40000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reference->Panel1->caption() == "01 s"; }, kWaitMs));
    // Stop in point 4's countdown: point 3 keeps its new DUT, points 4 and 5 keep 1.25, and
    // polling, cursor and Panel1 come back.
    reference->Editor()->BDel->click();
    EXPECT_FALSE(reference->IsMeasuring());
    EXPECT_NE(points[2].GetDUT(), 1.25f);
    EXPECT_FLOAT_EQ(points[3].GetDUT(), 1.25f);
    EXPECT_FLOAT_EQ(points[4].GetDUT(), 1.25f);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_FALSE(reference->Panel1->isVisible());
    EXPECT_TRUE(reference->BtnAlleMessen->isEnabled());
    EXPECT_EQ(reference->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CorrectionFrames, ARefusedReferenceLeavesThePointAndPollingRunning) {
    select(kController);
    // The reference named is the selected instrument itself; it is refused with box 150 under
    // caption 151 and no point is measured.
    reference = show<ReferenceFrame>(1, {100, 20, 10}, std::to_string(kController));
    selectRow(*reference, 2);
    reference->TViewLookupEditor1BInsertClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reference->IsMeasuring(); }, kWaitMs));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetText(150)});
    EXPECT_EQ(screen.boxes()[0].caption, GetText(151));
    EXPECT_FLOAT_EQ(reference->GetDocument()->GetElementList()[1].GetDUT(), 1.25f);
    // Only 3 was recorded: polling never stopped.
    EXPECT_EQ(window.commStates, std::vector<int>{3});
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_TRUE(reference->BtnAlleMessen->isEnabled());
}

TEST_F(CorrectionFrames, ASilentReferenceEndsTheRunWithTheOldPointAndEverythingBack) {
    window.flowStabilizationTime = 1;
    select(kController);
    instrument(kMeter).setMeterFlow(10.25);
    reference = show<ReferenceFrame>(1, {100, 20, 10}, std::to_string(kMeter));
    selectRow(*reference, 2);
    // A no-reply fault on the reference meter, slave 2, makes the run's reading fail.
    bus.injectFault(2, sim::Fault::noReply(0).after(3));
    reference->BtnAlleMessenClick();
    // Measure all shows a wait cursor while it runs.
    EXPECT_EQ(reference->cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reference->IsMeasuring(); }, kWaitMs));
    bus.clearFaults(2);
    // One box, text 1140 under caption 91; the run ends at the failed point, so the next point
    // keeps its 1.25.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetText(1140)});
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    const auto& points = reference->GetDocument()->GetElementList();
    EXPECT_FLOAT_EQ(points[1].GetDUT(), 1.25f);
    EXPECT_FLOAT_EQ(points[1].GetReference(), 1.5f);
    EXPECT_FLOAT_EQ(points[1].GetValue(4), 7.0f);
    EXPECT_FLOAT_EQ(points[2].GetDUT(), 1.25f) << "the run ends there";
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(reference->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(reference->BtnAlleMessen->isEnabled());
    EXPECT_FALSE(reference->Panel1->isVisible());
}

// ---------------------------------------------------------------- a preview the line cuts

namespace {

// Adjust is enabled only by a preview that read the instrument's table and computed its curves. The
// suite's other cases (files of another range, a table read that fails in a scripted instrument) are in
// correction/CorrectionFitsItsRange_test.cpp; here the line is cut on the simulator's pty while the
// frame's preview reads the table.
class CorrectionFitsItsRange : public CorrectionFrames {};

} // namespace

TEST_F(CorrectionFitsItsRange, APreviewWhoseTableReadTheLineCutLeavesAdjustDisabled) {
    select(kController);
    hand = show<HandFrame>(0, {100, 50, 10});
    // No preview yet, so adjust starts disabled.
    ASSERT_FALSE(hand->BtnProcess->isEnabled());
    // The instrument falls silent at the first read of one of its tables (55 to 57, 256 words each)
    // and stays so until the preview has ended: a single lost reply the table's reading asks again.
    const std::uint16_t first = std::min({registerOf(LookupTicks), registerOf(FlowTicks_0x4000),
                                          registerOf(FlowTicks_0xC000)});
    // last + 256 below covers the whole highest table, 256 words from its start.
    const std::uint16_t last = std::max({registerOf(LookupTicks), registerOf(FlowTicks_0x4000),
                                         registerOf(FlowTicks_0xC000)});
    // The atomic exchange lets only the first matching read inject the fault.
    auto struck = std::make_shared<std::atomic<bool>>(false);
    bus.setFrameHandler([this, first, last, struck](const std::vector<std::uint8_t>& frame) {
        // Bytes 2 and 3 of the frame hold the start register, high byte first; frames of four
        // bytes or fewer give -1.
        const int start = frame.size() > 4 ? (frame[2] << 8) | frame[3] : -1;
        // Only a read, function 3, to slave 1 starting inside the tables' span injects the fault.
        if (frame.size() > 4 && frame[0] == 1 && frame[1] == 3 && start >= first && start < last + 256 &&
            !struck->exchange(true))
            bus.injectFault(1, sim::Fault::noReply(0));
        return std::optional<std::vector<std::uint8_t>>();
    });
    previewFallingTable();
    // Handler and fault are removed after the preview, so the second preview finds the line back.
    bus.setFrameHandler(nullptr);
    bus.clearFaults(1);
    ASSERT_TRUE(*struck) << "the preview read no table";
    EXPECT_FALSE(boxTexts().empty()) << "the failed read is told";
    // A preview whose table read failed leaves adjust disabled but preview still enabled.
    EXPECT_FALSE(hand->BtnProcess->isEnabled());
    EXPECT_TRUE(hand->BtnPreview->isEnabled());

    // The same preview with the line back enables it.
    previewFallingTable();
    // A complete preview of the same table enables adjust.
    EXPECT_TRUE(hand->BtnProcess->isEnabled());
    hand->HideFrame();
}

} // namespace correction_ui_LutKorrekturFrames_test

// The whole program over the simulated demo bus: while a backup read, a restore, a lookup-table
// transfer or a firmware update runs, a click on the parameter frame, a page button, a device-grid
// row or a main tab reaches the user-interface the way an X click does (through the window, so a
// modal dialog blocks it, at the first moment the operation lets events run). The line monitor then
// finds nothing of another kind from the click that starts the operation to its return, and once the
// click has been delivered the page and the instrument are the ones the operation started with.

#include "DemoProgram.h"
#include "params/ui/TFormFirmwareUpdate.h"
#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParameterFrame.h"
#include "shell/ui/TDeviceGridView.h"
#include "shell/ui/TfrmMain.h"

#include "Justierung/JustierungWait.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "platform/IniFile.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CMainTabs.h"
#include "sim/BusDescription.h"
#include "sim/SimBootloader.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/SimInstrument.h"
#include "sim/TrelvanInstrument.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"
#include "support/LineMonitor.h"
#include "support/SimLineOutage.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace params_ui_LineKeptDuringOperations_test {

namespace {

namespace fs = std::filesystem;

enum class Click { Frame, PageButton, GridRow, Tab };

std::string nameOf(Click click) {
    switch (click) {
    case Click::Frame:
        return "Frame";
    case Click::PageButton:
        return "PageButton";
    case Click::GridRow:
        return "GridRow";
    case Click::Tab:
        return "Tab";
    }
    return "?";
}

// Counts the clicks posted to top-level windows and those their windows have taken.
class ClickDelivery : public QObject {
public:
    void watch(QWindow* window) {
        if (!watched_.insert(window).second)
            return;
        window->installEventFilter(this);
    }
    int posted = 0;
    int delivered = 0;
    bool AllDelivered() const { return delivered == posted; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            ++delivered;
        return false;
    }

private:
    std::set<QWindow*> watched_;
};

ClickDelivery& clicks() {
    static ClickDelivery delivery;
    return delivery;
}

// A left click as the window system delivers it: queued to the top-level window, which hands it to
// the widget under the point (or to nobody while a modal dialog blocks the window).
void postClick(QWidget* target, QPoint point) {
    QWidget* top = target->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    clicks().watch(handle);
    ++clicks().posted;
    const QPointF inWindow = target->mapTo(top, point);
    const QPointF global = target->mapToGlobal(point);
    QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonPress, inWindow, inWindow, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonRelease, inWindow, inWindow, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Points 0 to 255 of a production file's curve.
std::string curveText(int seed) {
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += std::to_string(seed + 7 * i - 900) + ";";
    return text;
}

constexpr std::uint8_t kSlave = 5;
const char* const kSerial = "500415";
const char* const kOtherSerial = "400412";

using params_ui_DemoProgram::DemoProgram;

class OperationsOnTheDemoBus : public DemoProgram, public ::testing::WithParamInterface<Click> {
protected:
    void SetUp() override {
        DemoProgram::SetUp();
        writeSettings(false);
        // The program's screen seam lets events run where the real one does.
        screen.onProcessEvents = [this] {
            if (armed_) {
                armed_ = false;
                if (everyClick_)
                    for (Click kind : {Click::Frame, Click::PageButton, Click::GridRow, Click::Tab})
                        click(kind);
                else
                    click();
            }
            QCoreApplication::processEvents();
        };
    }
    void openParameterTab() { DemoProgram::openParameterTab(3); }
    // Polling runs, as it does before an operation.
    void waitForPolling() {
        ASSERT_EQ(window->GetCommState(), 3);
        bus.clearRequestLog();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::set<int> slaves;
                for (const sim::ModbusRequest& r : bus.requestLog())
                    slaves.insert(r.slave);
                return slaves.size() >= 3;
            },
            5000));
    }

    // The click of the case, at the first moment events run once armed.
    void arm(bool everyClick = false) {
        armed_ = true;
        everyClick_ = everyClick;
    }
    void click() { click(GetParam()); }
    void click(Click kind) {
        clicked = true;
        switch (kind) {
        case Click::Frame: {
            // The frame's own background, below the page buttons: no child there.
            for (int y = frame->height() - 2; y > 0; y -= 4)
                for (int x = 2; x < frame->width(); x += 4)
                    if (!frame->childAt(QPoint(x, y))) {
                        postClick(frame, QPoint(x, y));
                        return;
                    }
            ADD_FAILURE() << "no background point on the frame";
            return;
        }
        case Click::PageButton: {
            // A page of the sheet that shows, other than the one showing.
            const bool sheet1 = frame->PageControl1->currentIndex() == 0;
            QToolButton* button = frame->Buttons[sheet1 ? CParameterFrameLogic::kPageRange
                                                        : CParameterFrameLogic::kPageSetpointDelay];
            postClick(button, button->rect().center());
            return;
        }
        case Click::GridRow: {
            TDeviceGridView* grid = window->StringGridDeviceConnections;
            const QRect cell = grid->visualRect(grid->model()->index(rowOf(kOtherSerial), 2));
            postClick(grid->viewport(), cell.center());
            return;
        }
        case Click::Tab: {
            QTabBar* bar = window->pcCtrl->tabBar();
            postClick(bar, bar->tabRect(tsDevice).center());
            return;
        }
        }
    }

    // The operation left the program where it was: the same page on the same instrument, also once
    // the click has been delivered and what it queued has run.
    void expectSamePlace(QWidget* page) {
        EXPECT_TRUE(QTest::qWaitFor([] { return clicks().AllDelivered(); }, 5000)) << "the click was not delivered";
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(page->isHidden());
        EXPECT_EQ(window->pcCtrl->currentIndex(), tsParameter);
        ASSERT_TRUE(CDeviceContainer::getInstance()->getSelectedDevice());
        EXPECT_EQ(CDeviceContainer::getInstance()->getSelectedDevice()->getSerialNumber(false), kSerial);
    }

    // The operated instrument's requests of the marked kind show the operation; from the click to
    // its return only its own requests of the given kind may come (polling goes round every
    // instrument, so a resumed polling shows on the others at once).
    static LineMonitor::Rule blockWritesTo(std::uint8_t slave) {
        return [slave](const sim::ModbusRequest& r) { return r.slave == slave && r.function == 16; };
    }
    // The grid's refresh a restore and a table transfer end with: every instrument's identity and
    // table read, its selected table written back.
    static LineMonitor::Rule gridRefresh() {
        return [](const sim::ModbusRequest& r) {
            static const std::set<std::uint16_t> reads = {0x106, 0x110, 0x116, 0x11A, 0x11D,
                                                          0x121, 0x126, 0x164, 0x1A6};
            return (r.function == 3 && reads.count(r.start) > 0) || (r.function == 6 && r.start == 0x16B);
        };
    }
    // The operation started by `click`, judged from its start to its return.
    ::testing::AssertionResult lineKept(LineMonitor monitor, const std::function<void()>& click) {
        bus.clearRequestLog();
        monitor.Start();
        click();
        monitor.End();
        monitor.addRequests(bus.requestLog());
        return monitor.KeptToItself();
    }

    void writeDataFile() {
        const fs::path file = dataFolder / "Dravo typ05" / "500" / "500415s05.dat";
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << "[DATA1]\r\nOperatorName=x\r\n[LOOKUP02]\r\nLookupIdent=1200\r\nLookupInfo=15360\r\nGas=Ar\r\n"
            << "FlowRange=20\r\nFlowUnit=ln/min\r\nLookupTicks=" << curveText(0)
            << "\r\nFlowTicks_0x4000=" << curveText(20) << "\r\nFlowTicks_0xC000=" << curveText(-20) << "\r\n";
    }

    bool clicked = false;

private:
    bool armed_ = false;
    bool everyClick_ = false;
};

TEST_P(OperationsOnTheDemoBus, ABackupReadAndARestoreKeepTheLineAndThePage) {
    openParameterTab();
    showBackupPage();
    waitForPolling();
    TParamBackupCompare* page = backupPage();

    arm();
    // The read is all reads of 500415.
    EXPECT_TRUE(lineKept(LineMonitor(LineMonitor::ToSlave(kSlave)), [&] { page->ButtAuslesen->click(); }))
        << "read, click on " << nameOf(GetParam());
    EXPECT_TRUE(clicked) << "the read let no events run";
    expectSamePlace(page);
    ASSERT_TRUE(page->ButtSchreiben->isEnabled());
    ASSERT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;

    clicked = false;
    screen.answer(MsgResult::Yes);
    arm();
    // The restore is block writes into 500415 from its unlock to the restart; only requests to 500415
    // come with them (the access is put back on its selected table, which is read for it), then the
    // grid's refresh.
    EXPECT_TRUE(lineKept(LineMonitor(blockWritesTo(kSlave), LineMonitor::ToSlave(kSlave), gridRefresh()),
                         [&] { page->ButtSchreiben->click(); }))
        << "restore, click on " << nameOf(GetParam());
    EXPECT_TRUE(clicked) << "the restore let no events run";
    expectSamePlace(page);
    EXPECT_EQ(screen.boxes().back().text, GetText(989));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_P(OperationsOnTheDemoBus, ALookupTableTransferKeepsTheLineAndThePage) {
    writeDataFile();
    openParameterTab();
    frame->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageLut], Qt::LeftButton);
    TParamLutDaten* page = lutPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->lstCalibDat->count(), 1);
    page->clbLookupActivateDeviceLUT->setCurrentRow(1);
    waitForPolling();

    // The transfer lets no events run: a click made right after "Yes" waits for its end.
    screen.onMessageBox = [this](const FakeScreenServices::Box& box) {
        if (box.caption == GetText(961))
            click();
    };
    screen.answer(MsgResult::Yes);
    ASSERT_TRUE(page->btnUpload->isEnabled());
    // The tables and parameters go out as block writes up to the slot's selection, then the grid's
    // refresh.
    EXPECT_TRUE(lineKept(LineMonitor(blockWritesTo(kSlave), LineMonitor::ToSlave(kSlave), gridRefresh()),
                         [&] { page->btnUpload->click(); }))
        << "transfer, click on " << nameOf(GetParam());
    screen.onMessageBox = nullptr;
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;
    EXPECT_EQ(page->clbLookupActivateDeviceLUT->item(1)->text().toStdString().substr(0, 5), "1: Ar");
}

// A restore that loses its line part-way: the line's loss is told once, as the restore meets it, in the
// box that switches off the instruments of the lost line and names the port, them and the port's reason;
// then the incomplete set. Polling, which finds them off, adds nothing. Nothing leaves the list, and
// 200505 on the second-series line polls on.
TEST_F(DemoProgram, ARestoreThatLosesItsLineTellsTheLineThenTheIncompleteSetAndRemovesNoInstrument) {
    writeSettings(true);
    openParameterTab(4);
    showBackupPage();
    TParamBackupCompare* page = backupPage();
    page->ButtAuslesen->click();
    ASSERT_TRUE(page->ButtSchreiben->isEnabled());
    ASSERT_TRUE(screen.exceptionsWindows().empty());

    int steps = 0;
    screen.onProcessEvents = [&] {
        if (++steps == 5)
            outage.unplug();
        QCoreApplication::processEvents();
    };
    const std::size_t before = screen.boxes().size();
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    ASSERT_FALSE(outage.pluggedIn()) << "the restore ended before the line went";
    const auto lostLine = {"400412", "500415", "600010"};
    auto allOff = [&] {
        for (const char* serial : lostLine) {
            const auto device = CDeviceContainer::getInstance()->getDeviceByName(serial);
            if (!device || device->getDeviceIsOn())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(allOff, 20000));
    // Polling goes on past the silent instruments: two more rounds on the second-series line, by when a
    // removal would have been told; then what those rounds queued runs.
    const std::size_t trelvanBefore = trelvan->lineLog().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return trelvan->lineLog().size() >= trelvanBefore + 2; }, 10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    screen.onProcessEvents = nullptr;

    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), before + 3) << "the question, the line's loss, the incomplete set\n"
                                        << ::testing::PrintToString(texts);
    // After the question, the line's loss: the port, the instruments on it and the port's reason.
    const std::string& lineGone = texts[before + 1];
    const std::string named = GetText(638) + "\n" + FormatIntegers(GetText(2142), {outage.linkPath()}) + "\n" +
                              GetText(2143) + " 400412, 500415, 600010\n";
    EXPECT_EQ(lineGone.substr(0, named.size()), named) << lineGone;
    EXPECT_TRUE(lineGone.ends_with(outage.linkPath() + ": " + GetText(1692))) << lineGone;
    const std::string incomplete = GetText(2146).substr(0, GetText(2146).find('%'));
    EXPECT_EQ(texts[before + 2].substr(0, incomplete.size()), incomplete) << texts[before + 2];
    // Every instrument stays listed; the second-series one stays on and is polled still.
    EXPECT_EQ(gridRows(), 4);
    for (const char* serial : {"400412", "500415", "600010", "200505"})
        EXPECT_TRUE(CDeviceContainer::getInstance()->getDeviceByName(serial)) << serial;
    EXPECT_TRUE(CDeviceContainer::getInstance()->getDeviceByName("200505")->getDeviceIsOn());
    EXPECT_GT(trelvan->lineLog().size(), trelvanBefore);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// The update's dialog is modal: every click of the table at once, none of which reaches the window.
using FirmwareUpdateOnTheDemoBus = OperationsOnTheDemoBus;

TEST_P(FirmwareUpdateOnTheDemoBus, KeepsTheLineWhateverIsClicked) {
    fs::create_directories(program.workFolder() / "SWUpdate");
    const std::size_t imageSize = 6000;
    std::ofstream(program.workFolder() / "SWUpdate" / "image_5.4.16.rfw", std::ios::binary)
        << std::string(imageSize, '\x5a');
    openParameterTab();
    std::shared_ptr<sim::SimBootloader> loader = instruments[2]->bootloader();
    ASSERT_NE(loader, nullptr);
    sim::BootloaderSettings settings = loader->settings();
    settings.imageSize = imageSize;
    // Long enough that a busy machine never ends the image early by itself.
    settings.imageGap = std::chrono::milliseconds(1500);
    loader->configure(settings);
    waitForPolling();

    // Inside the dialog's own event loop: the express update, the line as it ended, the dialog closed
    // (the bus search that follows it is no part of the update).
    LineMonitor monitor(LineMonitor::WritesToSlave(kSlave), LineMonitor::ToSlave(kSlave));
    QString memo;
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<TFormFirmwareUpdate*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        arm(true);
        bus.clearRequestLog();
        loader->clearLog();
        monitor.Start();
        dialog->btnExUpdate->click();
        monitor.End();
        monitor.addRequests(bus.requestLog());
        monitor.addLoaderLog(loader->log());
        memo = dialog->mmoUpdate->toPlainText();
        dialog->reject();
        // The search that follows the update is the user's to end: here, as soon as it runs.
        auto* stop = new QTimer(window);
        QObject::connect(stop, &QTimer::timeout, window, [this, stop] {
            if (window->btnSearchEnd->isEnabled()) {
                window->btnSearchEnd->click();
                stop->stop();
            }
        });
        stop->start(100);
    });
    window->MenuItemFirmwareUpdate->trigger();
    EXPECT_TRUE(memo.endsWith(QString::fromStdString(GetText(859)))) << memo.toStdString();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(monitor.KeptToItself()) << "update";
}

INSTANTIATE_TEST_SUITE_P(EveryClickAtOnce, FirmwareUpdateOnTheDemoBus, ::testing::Values(Click::Frame),
                         [](const ::testing::TestParamInfo<Click>&) { return std::string("Modal"); });

INSTANTIATE_TEST_SUITE_P(EveryClick, OperationsOnTheDemoBus,
                         ::testing::Values(Click::Frame, Click::PageButton, Click::GridRow, Click::Tab),
                         [](const ::testing::TestParamInfo<Click>& info) { return nameOf(info.param); });

} // namespace

} // namespace params_ui_LineKeptDuringOperations_test

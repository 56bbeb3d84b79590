// The firmware update dialog while its loader keeps it waiting, and when the line dies under it: the
// window goes on painting its status and refusing its close box, and a hang-up ends the step at once
// with the step's failure instead of minutes of cycles on a dead line. Clicks during a whole update
// start nothing: Close says the update runs without holding it, Update is refused.

#include "params/ui/TFormFirmwareUpdate.h"

#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "shell/CInstrumentOwners.h"
#include "sim/BusDescription.h"
#include "sim/SimBootloader.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace params_ui_ServiceWindowsKeepTheirWord_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

} // namespace

class ServiceWindowsKeepTheirWord : public ::testing::Test {
protected:
    ServiceWindowsKeepTheirWord() { program.enter(window.settings); }
    ~ServiceWindowsKeepTheirWord() override {
        screen.onMessageBox = nullptr;
        dialog.reset();
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    CInstrumentOwners owners;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::unique_ptr<TFormFirmwareUpdate> dialog;

    static constexpr std::size_t kImageSize = 6000;

    // A loader that takes the whole image and confirms it, in its loader from the start (no instrument
    // is listed: the update goes to the port box's bus), and the dialog shown for it. The program's
    // waits let the test's events run.
    // The demo bus on the port box, instrument 6 in its loader from the start with these settings,
    // and an image of `imageSize` bytes in the update folder. Null when the bus did not start.
    std::shared_ptr<sim::SimBootloader> busWithLoader(sim::BootloaderSettings settings, std::size_t imageSize) {
        sim::BusDescription description = sim::BusDescription::demo();
        const auto instruments = description.build(bus, program.builtDatabase, clock);
        if (!bus.start()) {
            ADD_FAILURE() << bus.lastError();
            return nullptr;
        }
        std::shared_ptr<sim::SimBootloader> loader;
        for (const auto& instrument : instruments)
            if (instrument->address() == 6)
                loader = instrument->bootloader();
        if (!loader)
            return nullptr;
        settings.startInLoader = true;
        // Long enough that a busy machine never ends the image early by itself.
        settings.imageGap = std::chrono::milliseconds(1500);
        loader->configure(settings);
        window.comPort = bus.path();
        fs::create_directories(updateFolder());
        std::ofstream(updateFolder() / "image_6.1.01.rfw", std::ios::binary) << std::string(imageSize, '\x5A');
        return loader;
    }
    fs::path updateFolder() const { return program.folder.folder() / "SWUpdate"; }

    void showForAWholeUpdate() {
        sim::BootloaderSettings settings;
        settings.imageSize = kImageSize;
        wholeLoader = busWithLoader(settings, kImageSize);
        ASSERT_NE(wholeLoader, nullptr);
        const fs::path folder = updateFolder();

        screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
        // A box through the screen seam inside the sequence would hold it for as long as a user reads.
        screen.onMessageBox = [this](const FakeScreenServices::Box& box) {
            if (dialog && dialog->Logic().IsUpdateRunning())
                boxesInSequence.push_back(box.text);
        };
        CFirmwareUpdateLogic::Options options;
        options.owners = &owners;
        dialog = std::make_unique<TFormFirmwareUpdate>(nullptr, folder.string(), [] {}, options);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(dialog->btnExUpdate->isEnabled());
    }

    // Runs the action once, at the first events the sequence lets run while the image goes out.
    void whileTheImageGoesOut(std::function<void()> action) {
        const QString sending = "5. -> " + text(892);
        QObject::connect(dialog->mmoUpdate, &QPlainTextEdit::textChanged, dialog.get(),
                         [this, sending, action = std::move(action)] {
                             if (scheduled || !dialog->mmoUpdate->toPlainText().contains(sending))
                                 return;
                             scheduled = true;
                             QTimer::singleShot(0, dialog.get(), action);
                         });
    }
    QMessageBox* updateRunningBox() const {
        for (QMessageBox* box : dialog->findChildren<QMessageBox*>())
            if (box->isVisible() && box->text() == text(903))
                return box;
        return nullptr;
    }
    int received(const std::string& what) const {
        const auto in = wholeLoader->received();
        return static_cast<int>(std::count(in.begin(), in.end(), what));
    }

    std::shared_ptr<sim::SimBootloader> wholeLoader;
    std::vector<std::string> boxesInSequence;
    bool scheduled = false;
};

// The loader erases and then says nothing: the update waits for "SEND FILE". Meanwhile the dialog
// paints its fourth step and refuses its close box; then the simulator goes away, and the step ends
// within seconds with its failure lines.
TEST_F(ServiceWindowsKeepTheirWord, AFirmwareUpdateWhoseLineDiesEndsAtOnceAndItsWindowPaintsWhileItWaits) {
    sim::BootloaderSettings settings;
    settings.noSendFile = true;
    const std::shared_ptr<sim::SimBootloader> loader = busWithLoader(settings, 100);
    ASSERT_NE(loader, nullptr);
    const fs::path folder = updateFolder();

    // The program's own waits: only the screen's pending events are the test's.
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    CFirmwareUpdateLogic::Options options;
    options.owners = &owners;
    dialog = std::make_unique<TFormFirmwareUpdate>(nullptr, folder.string(), [] {}, options);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(dialog->btnExUpdate->isEnabled());

    const QString commanding = "4. -> " + text(871);
    PaintCounter memoPaints;
    dialog->mmoUpdate->viewport()->installEventFilter(&memoPaints);
    bool clicked = false;
    // The paints of the memo when its fourth step was added, and when the line went.
    int paintsAtStep4 = -1;
    int paintsAtKill = -1;
    bool visibleAfterClose = false;
    Clock::time_point step4Added;
    Clock::time_point killed;
    QObject::connect(dialog->mmoUpdate, &QPlainTextEdit::textChanged, [&] {
        if (paintsAtStep4 < 0 && dialog->mmoUpdate->toPlainText().contains(commanding)) {
            paintsAtStep4 = memoPaints.paints;
            step4Added = Clock::now();
        }
    });
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clicked || killed != Clock::time_point() || paintsAtStep4 < 0)
            return;
        if (Clock::now() - step4Added < 700ms)
            return;
        paintsAtKill = memoPaints.paints;
        dialog->close();
        visibleAfterClose = dialog->isVisible();
        bus.stop();
        killed = Clock::now();
    });
    watch.start();

    QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);
    clicked = true;
    const Clock::time_point ended = Clock::now();

    ASSERT_GE(paintsAtStep4, 0);
    ASSERT_NE(killed, Clock::time_point()) << "the window's timers ran while the update waited";
    EXPECT_GT(paintsAtKill, paintsAtStep4) << "the status memo was painted during the wait";
    EXPECT_LT(ended - killed, 3s) << "the hang-up ended the step at once";
    const QStringList lines = dialog->mmoUpdate->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[lines.size() - 3], commanding);
    EXPECT_EQ(lines[lines.size() - 2], text(103) + " <- " + text(891));
    EXPECT_EQ(lines.back(), text(860));

    EXPECT_TRUE(visibleAfterClose) << "the close box was refused while the update ran";
    EXPECT_TRUE(screen.boxes().empty()) << "no box holds the sequence";
    const auto boxes = dialog->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), text(903));
    boxes[0]->accept();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 4);
}

// Close while the image goes out: the dialog says the update runs in a box that does not hold the
// sequence, stays, keeps its port open, and the update runs to its end.
TEST_F(ServiceWindowsKeepTheirWord, CloseDuringTheSequenceSaysTheUpdateRunsAndTheUpdateGoesOn) {
    ASSERT_NO_FATAL_FAILURE(showForAWholeUpdate());
    bool closeReturned = false;
    bool visibleAfterClose = false;
    bool portOpenAfterClose = false;
    bool boxShownWhileRunning = false;
    whileTheImageGoesOut([&] {
        dialog->close();
        closeReturned = dialog->Logic().IsUpdateRunning();
        visibleAfterClose = dialog->isVisible();
        portOpenAfterClose = dialog->Logic().IsPortOpen();
        boxShownWhileRunning = updateRunningBox() != nullptr;
    });
    QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);

    ASSERT_TRUE(scheduled);
    EXPECT_TRUE(closeReturned) << "the close came back while the update still ran";
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(portOpenAfterClose) << "the port stays as it is";
    EXPECT_TRUE(boxShownWhileRunning) << "text 903 shows at once over the dialog";
    EXPECT_TRUE(boxesInSequence.empty()) << ::testing::PrintToString(boxesInSequence);
    EXPECT_EQ(dialog->mmoUpdate->toPlainText().split('\n').back(), text(859));
    EXPECT_EQ(wholeLoader->image(), std::vector<std::uint8_t>(kImageSize, 0x5A));
    EXPECT_EQ(received("RUN\n"), 1);

    QMessageBox* box = updateRunningBox();
    ASSERT_NE(box, nullptr);
    box->accept();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 3);
}

// Update again while the image goes out, in the other mode too: refused, nothing more goes on the
// line than the one update's words and image.
TEST_F(ServiceWindowsKeepTheirWord, UpdateDuringTheSequenceIsRefusedAndNothingMoreGoesOnTheLine) {
    ASSERT_NO_FATAL_FAILURE(showForAWholeUpdate());
    bool clickedWhileRunning = false;
    whileTheImageGoesOut([&] {
        QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);
        QTest::mouseClick(dialog->rgpModusExpert, Qt::LeftButton);
        dialog->StringGridUpdateList->selectRow(0);
        QTest::mouseClick(dialog->btnExpertUpdate, Qt::LeftButton);
        dialog->Logic().btnExUpdateClick();
        dialog->Logic().btnExpertUpdateClick(1);
        clickedWhileRunning = dialog->Logic().IsUpdateRunning();
    });
    QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);

    ASSERT_TRUE(scheduled);
    EXPECT_TRUE(clickedWhileRunning);
    EXPECT_TRUE(boxesInSequence.empty()) << ::testing::PrintToString(boxesInSequence);
    EXPECT_EQ(dialog->mmoUpdate->toPlainText().split('\n').back(), text(859));
    EXPECT_EQ(received("UPDATE\n"), 1) << ::testing::PrintToString(wholeLoader->received());
    EXPECT_EQ(received("RUN\n"), 1);
    EXPECT_EQ(received(std::string(kImageSize, '\x5A')), 1);
    EXPECT_EQ(wholeLoader->image(), std::vector<std::uint8_t>(kImageSize, 0x5A));
    dialog->close();
    EXPECT_EQ(dialog->result(), 3);
}

} // namespace params_ui_ServiceWindowsKeepTheirWord_test

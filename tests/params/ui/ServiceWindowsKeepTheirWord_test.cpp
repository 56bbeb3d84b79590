// The firmware update dialog while its loader keeps it waiting, and when the line dies under it: the
// window goes on painting its status and refusing its close box, and a hang-up ends the step at once
// with the step's failure instead of minutes of cycles on a dead line.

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
};

// The loader erases and then says nothing: the update waits for "SEND FILE". Meanwhile the dialog
// paints its fourth step and refuses its close box; then the simulator goes away, and the step ends
// within seconds with its failure lines.
TEST_F(ServiceWindowsKeepTheirWord, AFirmwareUpdateWhoseLineDiesEndsAtOnceAndItsWindowPaintsWhileItWaits) {
    sim::BusDescription description = sim::BusDescription::demo();
    const auto instruments = description.build(bus, program.builtDatabase, clock);
    ASSERT_TRUE(bus.start()) << bus.lastError();
    std::shared_ptr<sim::SimBootloader> loader;
    for (const auto& instrument : instruments)
        if (instrument->address() == 6)
            loader = instrument->bootloader();
    ASSERT_NE(loader, nullptr);
    sim::BootloaderSettings settings;
    settings.startInLoader = true;
    settings.noSendFile = true;
    loader->configure(settings);
    window.comPort = bus.path();
    const fs::path folder = program.folder.folder() / "SWUpdate";
    fs::create_directories(folder);
    std::ofstream(folder / "image_6.1.01.rfw", std::ios::binary) << std::string(100, '\x5A');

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
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(903));
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 4);
}

} // namespace params_ui_ServiceWindowsKeepTheirWord_test

// The overview's set-point field of the real main window over the simulated demo bus: a recording's
// set-point shows only for the selected instrument, keys count only when they went down in the field
// (Return applies on its press; a shortcut's keys in X's order are no input), checked on the line; a
// write the instrument carried out without a reply stays marked until a poll reads the set-point.

#include "shell/ui/TDeviceOverview.h"
#include "shell/ui/TfrmMain.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "platform/IniFile.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CSetpointWrite.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"
#include "support/ui/XKeyEvents.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace shell_ui_SetpointFieldOnTheDemoBus_test {

namespace {

namespace fs = std::filesystem;

class OverviewOnTheDemoBus : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratch);
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        params::SetPageWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        instruments = sim::BusDescription::demo().build(bus, program.builtDatabase,
                                                        std::make_shared<sim::RealTimeClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();
        program.folder.writeSettings("[Device300109]\ninterfaceName=" + bus.path() +
                                     "\nSoftwareVersion=3.1.09\nDeviceType=3\nModbusAddress=3\nDeviceIsOn=1\n"
                                     "[Device500415]\ninterfaceName=" + bus.path() +
                                     "\nSoftwareVersion=5.4.15\nDeviceType=5\nModbusAddress=5\nDeviceIsOn=1\n");
    }
    void TearDown() override {
        params::SetPageWaitForTesting(nullptr);
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        bus.stop();
        program.leave();
    }

    // The flow set-point writes on the line since the last clear, as their slave addresses (every
    // generation keeps the set-point at its own register).
    std::vector<int> writeSlaves() const {
        std::vector<int> slaves;
        for (const sim::ModbusRequest& r : bus.requestLog()) {
            const auto device = CDeviceContainer::getInstance()->getDeviceByName(r.slave == 3 ? "300109" : "500415");
            if ((r.function == 6 || r.function == 16) && device && r.start == device->getRegisterAddress(FlowSoll))
                slaves.push_back(r.slave);
        }
        return slaves;
    }

    // The main window over the bus, `serial`'s row selected by Return in the grid, and `text` typed
    // into its set-point field, which has the focus.
    void openWithSetpointOf(const std::string& serial, const char* text, TfrmMain*& window, int& row,
                            QLineEdit*& field) {
        window = new TfrmMain;
        window->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = 1; r <= 2; ++r)
                    if (window->DeviceGrid().Cell(2, r) == serial)
                        row = r;
                return row != 0;
            },
            30000));
        window->setDeviceGridCurrentRow(row);
        window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
        field = window->Overview()->EditSollwert;
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->isEnabled() && field->isVisible(); }, 5000));
        ASSERT_EQ(CDeviceContainer::getInstance()->getSelectedDevice()->getSerialNumber(false), serial);
        field->setText(text);
        field->setFocus();
    }

    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
};

TEST_F(OverviewOnTheDemoBus, AnotherInstrumentsRecordedValueAndStrayKeyReleasesNeverReachTheLine) {
    TfrmMain* window = nullptr;
    int row = 0;
    QLineEdit* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithSetpointOf("300109", "10", window, row, field));
    bus.clearRequestLog();
    // Every text the field shows from here on, however briefly.
    std::vector<std::string> shown;
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [&](const QString& text) { shown.push_back(text.toStdString()); });

    // A recording on 500415 sets its set-point, from its worker and from this thread; the one on the
    // selected instrument comes last, queued from its worker behind the others.
    std::thread([&] { window->setSetpointFieldText("500415", "50"); }).join();
    window->setSetpointFieldText("500415", "50");
    std::thread([&] { window->setSetpointFieldText("300109", "12"); }).join();
    EXPECT_EQ(field->text(), "10") << "nothing touched the field off its thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->text() == "12"; }, 2000));
    EXPECT_EQ(shown, std::vector<std::string>{"12"}) << "another instrument's value showed";

    // The release of a Return pressed in a message box, and Ctrl+A as X delivers it. The field takes
    // keys where they arrive: whatever they would send is on the line when the calls return.
    xkeys::release(field, Qt::Key_Return);
    xkeys::ctrlShortcut(field, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_TRUE(writeSlaves().empty());
    EXPECT_TRUE(screen.balloons().empty()) << screen.balloons().front().text;
    EXPECT_EQ(field->selectedText(), "12");

    // Return typed in the field applies on its press, once, to the selected instrument.
    xkeys::press(field, Qt::Key_Return);
    EXPECT_EQ(writeSlaves(), std::vector<int>{3});
    xkeys::release(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(writeSlaves(), std::vector<int>{3});
    EXPECT_TRUE(screen.balloons().empty());
    EXPECT_EQ(shown, std::vector<std::string>{"12"}) << "no key changed the text";
    delete window;
}

// The instrument carries the write out and its reply is lost: one message says it was sent and not
// confirmed, the field keeps the typed set-point marked as such, and the next poll that reads the
// set-point from the instrument shows it and takes the mark away.
TEST_F(OverviewOnTheDemoBus, ASetPointSentWithoutAReplyStaysMarkedUntilAPollReadsIt) {
    TfrmMain* window = nullptr;
    int row = 0;
    QLineEdit* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithSetpointOf("500415", "20", window, row, field));
    screen.clear();
    bus.clearRequestLog();
    bus.injectFault(5, sim::Fault::noReply(1));
    xkeys::press(field, Qt::Key_Return);
    xkeys::release(field, Qt::Key_Return);
    EXPECT_EQ(writeSlaves(), std::vector<int>{5});
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text,
              FormatIntegers(GetText(CSetpointWrite::kTextSentNotConfirmed), {std::string("20"), std::string("500415")}));
    EXPECT_EQ(field->text(), "20");
    EXPECT_TRUE(field->font().italic()) << "marked as not confirmed";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->font().italic(); }, 20000))
        << "no poll took the mark away";
    EXPECT_EQ(field->text(), "20") << "the set-point the instrument holds";
    EXPECT_TRUE(field->toolTip().isEmpty());
    EXPECT_EQ(window->DeviceGrid().Cell(6, row), "20");
    EXPECT_EQ(screen.boxes().size(), 1u);
    delete window;
}

} // namespace

} // namespace shell_ui_SetpointFieldOnTheDemoBus_test

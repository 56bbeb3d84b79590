/*
 * Tests the overview's set-point field against a recording fake device. The fixture puts a
 * TDeviceOverview on pages 2 and 3 of a nine-page tab widget. It then links a CSetpointEntry
 * between fake main-window services, a one-entry fake device list and that overview. Keys and
 * clipboard pastes typed into EditSollwert end up either as recorded float writes on WritingDevice
 * or as balloons on the fake screen services, and each test checks both.
 */
#include "shell/ui/TDeviceOverview.h"

#include "foundation/NumberRoutines.h"
#include "shell/CInstrumentOwners.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace shell_ui_DeviceOverview_test {

namespace {

// Every read returns 100.0. Every write is kept as an (order id, value) pair and reports success,
// so a test sees exactly what was sent and how often.
class WritingDevice : public FakeDevice {
public:
    double getValueAsFloat(int, bool) override { return 100.0; }
    bool setValueAsFloat(int orderId, double value, bool) override {
        floatWrites.emplace_back(orderId, value);
        return true;
    }
    std::vector<std::pair<int, double>> floatWrites;
};

struct OverviewFixture {
    OverviewFixture() {
        // Each page gets a layout so the overview can place its widgets on pages 2 and 3; page 2
        // is made current only after show().
        for (int i = 0; i < 9; ++i) {
            auto* sheet = new QWidget;
            new QVBoxLayout(sheet);
            pages.addTab(sheet, QString::number(i));
        }
        // On, as a search lists it: nothing is sent to an instrument that is off.
        device->setDeviceIsOn(true);
        // The one listed device, also marked selected under the same name, is the one the
        // set-point entry writes to.
        devices.list.push_back({"123456", 1, 6, true, device});
        devices.selected = "123456";
        overview = new TDeviceOverview(pages.widget(2), pages.widget(3), &pages, nullptr);
        // The entry takes references to the fixture's services and the overview, so it is built
        // after them. Being declared last, it is destroyed first.
        entry = std::make_unique<CSetpointEntry>(window, devices, owners, *overview);
        overview->SetSetpointEntry(entry.get());
        pages.show();
        pages.setCurrentIndex(2);
    }
    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeShellDeviceList devices;
    CInstrumentOwners owners;
    std::shared_ptr<WritingDevice> device = std::make_shared<WritingDevice>();
    QTabWidget pages;
    TDeviceOverview* overview = nullptr;
    std::unique_ptr<CSetpointEntry> entry;
};

} // namespace

TEST(DeviceOverview, OneEnterInTheFieldWritesOnceAndALetterShowsTheInputBalloon) {
    SetDecimalSeparator('.');
    OverviewFixture f;
    f.overview->EditSollwert->setText("40");
    QTest::keyClick(f.overview->EditSollwert, Qt::Key_Return);
    // Enter on "40" gives exactly one write, order 25 with 40.0, and no balloon.
    EXPECT_EQ(f.device->floatWrites, (std::vector<std::pair<int, double>>{{25, 40.0}}));
    EXPECT_TRUE(f.screen.balloons().empty());
    QTest::keyClick(f.overview->EditSollwert, Qt::Key_X);
    ASSERT_EQ(f.screen.balloons().size(), 1u);
    EXPECT_EQ(f.screen.balloons()[0].anchor, "EditSollwert");
    EXPECT_EQ(f.screen.balloons()[0].icon, BalloonIcon::Error);
    // The write selected the whole text, so the letter replaced it; it stays in the field.
    EXPECT_EQ(f.overview->EditSollwert->text().toStdString(), "x");
    // Up on "1.25" steps the last decimal to "1.26" and writes it at once, as the second write,
    // without a new balloon.
    f.overview->EditSollwert->setText("1.25");
    QTest::keyClick(f.overview->EditSollwert, Qt::Key_Up);
    EXPECT_EQ(f.overview->EditSollwert->text().toStdString(), "1.26");
    ASSERT_EQ(f.device->floatWrites.size(), 2u);
    // Compared as float because 1.26 has no exact binary value.
    EXPECT_FLOAT_EQ(static_cast<float>(f.device->floatWrites[1].second), 1.26f);
    EXPECT_EQ(f.screen.balloons().size(), 1u);
}

// Ctrl+A, Ctrl+C, Ctrl+V are the field's own shortcuts, not input; a pasted text is judged when it is
// applied, and one that is no number writes nothing.
TEST(DeviceOverview, CtrlShortcutsAreNoInputErrorsAndAPastedTextIsJudgedOnEnter) {
    SetDecimalSeparator('.');
    OverviewFixture f;
    QLineEdit* field = f.overview->EditSollwert;
    field->setText("40");
    field->setFocus();
    for (Qt::Key key : {Qt::Key_A, Qt::Key_C, Qt::Key_Z})
        QTest::keyClick(field, key, Qt::ControlModifier);
    EXPECT_TRUE(f.screen.balloons().empty());

    QApplication::clipboard()->setText("abc");
    // Ctrl+A selects "40" so the paste replaces it rather than appending.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(f.screen.balloons().empty()) << "pasting is no input error";
    // The non-number is rejected only now: no write and one balloon on the field.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(f.device->floatWrites.empty()) << "nothing is written";
    ASSERT_EQ(f.screen.balloons().size(), 1u);
    EXPECT_EQ(f.screen.balloons()[0].anchor, "EditSollwert");

    // Select-all first so "12.5" replaces "abc"; Enter then writes it as order 25.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText("12.5");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.device->floatWrites, (std::vector<std::pair<int, double>>{{25, 12.5}}));
}

} // namespace shell_ui_DeviceOverview_test

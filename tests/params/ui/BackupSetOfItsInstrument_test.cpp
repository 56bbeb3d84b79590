// The backup page in the whole program over the demo bus: a set belongs to the instrument it was read
// from. A read the line cuts tells so in one message, with the page still showing the set it showed,
// before polling says anything about the lost line.

#include "DemoProgram.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "params/ui/TParamBackupCompareGridView.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace params_ui_BackupSetOfItsInstrument_test {

namespace {

class BackupSetOfItsInstrument : public params_ui_DemoProgram::DemoProgram {
protected:
    void SetUp() override {
        DemoProgram::SetUp();
        writeSettings(false);
        openParameterTab(3, "500415");
        showBackupPage();
        page = backupPage();
    }
    // The serial number of the set the page shows: the root of the view on top.
    std::string shownSet() const {
        const auto* dump = page->logic().ActiveDump();
        return dump ? dump->getValue(SerialNumber) : std::string();
    }

    TParamBackupCompare* page = nullptr;
};

TEST_F(BackupSetOfItsInstrument, AReadCutByTheLineTellsItsOneMessageBeforeAnyPollingBox) {
    page->ButtAuslesen->click();
    ASSERT_EQ(shownSet(), "500415");
    select("600010");
    showBackupPage();

    // The line goes at about 45 % of the read.
    screen.onProcessEvents = [this] {
        if (outage.pluggedIn() && page->logic().Progress >= 45)
            outage.unplug();
        QCoreApplication::processEvents();
    };
    const std::string cut = FormatIntegers(GetText(1811), {std::string("600010")});
    std::optional<int> commStateAtMessage;
    screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
        if (box.text == cut)
            commStateAtMessage = window->GetCommState();
    };
    const std::size_t before = screen.boxes().size();
    page->ButtAuslesen->click();
    ASSERT_FALSE(outage.pluggedIn()) << "the read ended before the line went";
    screen.onProcessEvents = nullptr;
    auto allOff = [&] {
        for (const char* serial : {"400412", "500415", "600010"}) {
            const auto device = CDeviceContainer::getInstance()->getDeviceByName(serial);
            if (!device || device->getDeviceIsOn())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(allOff, 20000));

    // At most the line-gone box, then the read's one message, then only polling's boxes.
    const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
    std::size_t at = before;
    if (at < boxes.size() && boxes[at].caption == GetText(679))
        ++at;
    ASSERT_LT(at, boxes.size());
    EXPECT_EQ(boxes[at].text, cut);
    for (std::size_t i = at + 1; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].text.rfind(GetText(638), 0), 0u) << "not polling's: " << boxes[i].text;
    ASSERT_TRUE(commStateAtMessage.has_value());
    EXPECT_EQ(*commStateAtMessage, CPollingPause::kIdle) << "polling resumed before the message";
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;

    // The page still shows 500415's set, idle, with an empty bar.
    EXPECT_EQ(shownSet(), "500415");
    EXPECT_EQ(page->logic().TaskState, CParamBackupCompareLogic::kStateIdle);
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
    EXPECT_TRUE(page->ButtAuslesen->isEnabled());
}

} // namespace

} // namespace params_ui_BackupSetOfItsInstrument_test

// The backup page in the whole program over the demo bus: a set belongs to the instrument it was read
// from, whichever is selected when it is saved or written. A read the line cuts tells so in one message,
// with the page still showing the set it showed, after the one line-gone box and before polling runs.

#include "DemoProgram.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "params/ui/TParamBackupCompareGridView.h"
#include "support/BackupMessages.h"
#include "support/InstrumentLineCut.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace params_ui_BackupSetOfItsInstrument_test {

namespace {

// The demo bus with a second generation-5 instrument, 500416 at address 7.
class BackupSetOfItsInstrument : public params_ui_DemoProgram::DemoProgram {
protected:
    sim::BusDescription busDescription() const override {
        sim::BusDescription description = sim::BusDescription::demo();
        sim::InstrumentConfig twin = description.instruments[2];
        twin.address = 7;
        twin.serial = 500416;
        description.instruments.push_back(twin);
        return description;
    }
    void SetUp() override {
        DemoProgram::SetUp();
        writeSettings(false, "[Device500416]\nSoftwareVersion=5.4.15\nDeviceType=5\nModbusAddress=7\n"
                             "DeviceIsOn=1\ninterfaceName=" + outage.linkPath() + "\n");
        openParameterTab(4, "500415");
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

TEST_F(BackupSetOfItsInstrument, ASetIsSavedUnderItsOwnSerialAndItsWriteIntoAnotherNamesBoth) {
    page->ButtAuslesen->click();
    select("500416");
    showBackupPage();
    // The page keeps 500415's set and says whose it is.
    ASSERT_EQ(shownSet(), "500415");
    EXPECT_EQ(page->LabelSet->text().toStdString(), FormatIntegers(GetText(1813), {std::string("500415")}));
    ASSERT_TRUE(page->ButtSpeichern->isEnabled());

    const std::filesystem::path file = program.workFolder() / "saved.bprm";
    screen.answerDialog(file.string());
    page->ButtSpeichern->click();
    ASSERT_FALSE(screen.dialogs().empty());
    EXPECT_EQ(screen.dialogs().back().fileName, "500415");
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("\r\nSerialNumber=500415\r\n"), std::string::npos);

    // Into 500416: the question names both; No writes nothing.
    const std::string rest = "\n" + GetText(191) + "\n" + GetText(192);
    bus.clearRequestLog();
    screen.answer(MsgResult::No);
    page->ButtSchreiben->click();
    EXPECT_EQ(boxTexts().back(),
              FormatIntegers(GetText(1812), {std::string("500415"), std::string("500416")}) + rest);
    for (const sim::ModbusRequest& r : bus.requestLog())
        EXPECT_FALSE(r.slave == 7 && (r.function == 6 || r.function == 16)) << "a write into 500416";

    // Back into its own instrument: the plain question.
    select("500415");
    showBackupPage();
    screen.answer(MsgResult::No);
    page->ButtSchreiben->click();
    EXPECT_EQ(boxTexts().back(), GetText(190) + rest);
}

// A file's set of another instrument written into the selected one: the page goes on showing that set,
// and says both whose set it is and where it went.
TEST_F(BackupSetOfItsInstrument, AFilesSetWrittenIntoAnotherInstrumentIsNamedWithBoth) {
    page->ButtAuslesen->click();
    ASSERT_EQ(shownSet(), "500415");
    const std::filesystem::path file = program.workFolder() / "500999.bprm";
    screen.answerDialog(file.string());
    page->ButtSpeichern->click();
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string own = "\r\nSerialNumber=500415\r\n";
    const std::size_t at = text.find(own);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, own.size(), "\r\nSerialNumber=500999\r\n");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    screen.answerDialog(file.string());
    page->btnOpen->click();
    ASSERT_EQ(shownSet(), "500999");
    EXPECT_EQ(page->LabelSet->text().toStdString(), FormatIntegers(GetText(1813), {std::string("500999")}));

    screen.clear();
    // Yes to the write's question, and to the address question should the file's address differ.
    screen.answer(MsgResult::Yes);
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_EQ(screen.boxes().back().text, GetText(989)) << "written";
    EXPECT_EQ(shownSet(), "500999");
    EXPECT_EQ(page->LabelSet->text().toStdString(),
              FormatIntegers(GetText(1920), {std::string("500999"), std::string("500415")}));

    // Another instrument selected: the page still names the set it shows and where it went.
    select("500416");
    showBackupPage();
    EXPECT_EQ(page->LabelSet->text().toStdString(),
              FormatIntegers(GetText(1920), {std::string("500999"), std::string("500415")}));
}

TEST_F(BackupSetOfItsInstrument, AReadCutByTheLineTellsTheLineGoneBoxThenItsOneMessage) {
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
        for (const char* serial : {"400412", "500415", "600010", "500416"}) {
            const auto device = CDeviceContainer::getInstance()->getDeviceByName(serial);
            if (!device || device->getDeviceIsOn())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(allOff, 20000));

    // The line-gone box, naming the port and every instrument on it, then the read's one message;
    // polling, which meets the line after it, adds nothing.
    const std::vector<FakeScreenServices::Box> all = screen.boxes();
    const std::vector<FakeScreenServices::Box> boxes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(linecut::LineGoneBox(boxes[0], outage.linkPath())) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(GetText(2143) + " 400412, 500415, 600010, 500416"), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[1].text, cut);
    ASSERT_TRUE(commStateAtMessage.has_value());
    EXPECT_EQ(*commStateAtMessage, CPollingPause::kIdle) << "polling resumed before the message";
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;

    // The page still shows 500415's set, named as read earlier, and says whose read was cut.
    EXPECT_EQ(shownSet(), "500415");
    EXPECT_EQ(page->LabelSet->text().toStdString(),
              FormatIntegers(GetText(2145), {std::string("500415"), std::string("600010")}));
    EXPECT_EQ(page->logic().TaskState, CParamBackupCompareLogic::kStateIdle);
    EXPECT_EQ(page->AdvSmoothProgressBar1->value(), 0);
    EXPECT_TRUE(page->ButtAuslesen->isEnabled());
}

// 500415's set written into 500416, the line pulled out at about half of the write: the page names the
// set as one whose write into 500416 was cut off, never as written into it, and its one message says
// no more than the line's log bears out.
TEST_F(BackupSetOfItsInstrument, AWriteCutByTheLineIsNamedCutInTheHeaderNeverWritten) {
    page->ButtAuslesen->click();
    ASSERT_EQ(shownSet(), "500415");
    select("500416");
    showBackupPage();
    screen.onProcessEvents = [this] {
        if (outage.pluggedIn() && page->logic().TaskState == CParamBackupCompareLogic::kStateWriting &&
            page->logic().Progress >= 45)
            outage.unplug();
        QCoreApplication::processEvents();
    };
    bus.clearRequestLog();
    screen.clear();
    // The write's question, and the address question (the set came from address 5).
    screen.answer(MsgResult::Yes);
    screen.answer(MsgResult::Yes);
    page->ButtSchreiben->click();
    screen.onProcessEvents = nullptr;
    ASSERT_FALSE(outage.pluggedIn()) << "the write ended before the line went";

    EXPECT_EQ(page->LabelSet->text().toStdString(),
              FormatIntegers(GetText(2144), {std::string("500415"), std::string("500416")}));
    const std::vector<std::string> texts = boxTexts();
    std::optional<testsupport::TWriteCutSaid> said;
    for (const std::string& text : texts)
        if (!said)
            said = testsupport::WriteCutSaid(text, "500416");
    ASSERT_TRUE(said.has_value()) << ::testing::PrintToString(texts);
    std::size_t answered = 0;
    for (const sim::ModbusRequest& r : bus.requestLog())
        answered += r.slave == 7 && (r.function == 6 || r.function == 16);
    EXPECT_GT(said->confirmed, 0u);
    EXPECT_LE(said->confirmed, answered);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), GetText(989)), 0) << "told as written";
}

} // namespace

} // namespace params_ui_BackupSetOfItsInstrument_test

// The names a user types for the instrument's 50-byte texts (the extras page's gas and tag names, the
// tag name dialog): each field takes at most what the instrument gives back whole, which is one
// character less than its bytes (it keeps the last for the terminating zero), and for the gas name one
// less again for the blank the page appends. A name that fits reads back whole from the instrument
// once the program has forgotten what it wrote; a longer one is refused at its field with the most it
// takes, and nothing is written.

#include "params/ui/TParamExtrasView.h"
#include "shell/ui/TFormChangeTagName.h"

#include "../PageSimFixture.h"
#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "sim/Fault.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace params_ui_NamesTheInstrumentGivesBackWhole_test {

namespace {

// A name of that many characters, each place telling where it stands, after an umlaut: one character
// and one byte at the instrument, though two bytes in the program's text.
std::string name(std::size_t characters) {
    std::string text = "ä";
    for (std::size_t i = 1; i < characters; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

// Types the name over the field's content, as a user does: the umlaut's key, then the letters.
void typeInto(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QStringLiteral("ä"));
    QApplication::sendEvent(edit, &umlaut);
    QTest::keyClicks(edit, QString::fromStdString(text.substr(std::string("ä").size())));
    ASSERT_EQ(edit->text().toStdString(), text) << "the field takes what is typed";
}

enum class Where { ExtrasTag, ExtrasGas, TagDialog };

struct Row {
    Where where;
    std::size_t characters;
    bool taken;
};

class NamesGivenBackWhole : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 500415;
        serve(config);
        device->unlock();
        ASSERT_TRUE(device->setValue(TagName, "FIC-1", true));
        ASSERT_TRUE(device->setValue(GasName, "Argon ", true));
        clearLogs();
    }
    std::size_t writeCount() const {
        std::size_t count = 0;
        for (const sim::ModbusRequest& request : bus.requestLog())
            count += request.function == 6 || request.function == 16 ? 1 : 0;
        return count;
    }
    // What the instrument holds once the program has forgotten every value it knew.
    std::string heldAfresh(int orderId) {
        device->forgetInstrumentValues();
        return device->getValueAsString(orderId, true);
    }
    // The name typed where the row says and applied as the user does there; the field's name.
    std::string enter(const Row& row, const std::string& text) {
        if (row.where == Where::TagDialog) {
            TFormChangeTagName dialog(nullptr, {});
            dialog.show();
            typeInto(dialog.txtMessstellenbezeichnung, text);
            clearLogs();
            balloonsBefore = screen.balloons().size();
            QTest::mouseClick(dialog.BtnApply, Qt::LeftButton);
            EXPECT_EQ(dialog.isVisible(), !row.taken) << "a refused tag keeps the dialog open";
            return dialog.txtMessstellenbezeichnung->objectName().toStdString();
        }
        TParamExtrasView page;
        page.ShowPage();
        QLineEdit* field = row.where == Where::ExtrasTag ? page.txtMessstellenbezeichnung : page.txtLongGas;
        typeInto(field, text);
        page.Timer2Timer();
        clearLogs();
        balloonsBefore = screen.balloons().size();
        QTest::mouseClick(page.BtnApply, Qt::LeftButton);
        return field->objectName().toStdString();
    }
    // The balloons shown since the name was applied.
    std::vector<FakeScreenServices::Balloon> newBalloons() const {
        const std::vector<FakeScreenServices::Balloon> all = screen.balloons();
        return {all.begin() + static_cast<std::ptrdiff_t>(balloonsBefore), all.end()};
    }
    std::size_t balloonsBefore = 0;
};

} // namespace

TEST_F(NamesGivenBackWhole, ANameIsTakenExactlyWhenTheInstrumentGivesItBackWhole) {
    const Row rows[] = {
        {Where::ExtrasTag, 49, true},  {Where::ExtrasTag, 50, false}, {Where::ExtrasTag, 51, false},
        {Where::ExtrasGas, 48, true},  {Where::ExtrasGas, 49, false}, {Where::ExtrasGas, 50, false},
        {Where::ExtrasGas, 51, false}, {Where::TagDialog, 49, true},  {Where::TagDialog, 50, false},
        {Where::TagDialog, 51, false},
    };
    for (const Row& row : rows) {
        const bool gas = row.where == Where::ExtrasGas;
        SCOPED_TRACE((gas ? "gas name of " : row.where == Where::ExtrasTag ? "extras tag of " : "dialog tag of ") +
                     std::to_string(row.characters));
        const int id = gas ? GasName : TagName;
        const std::string before = heldAfresh(id);
        const std::string text = name(row.characters);
        const std::string field = enter(row, text);
        if (HasFatalFailure())
            return;
        if (row.taken) {
            EXPECT_TRUE(newBalloons().empty());
            EXPECT_EQ(heldAfresh(id), gas ? text + " " : text);
        } else {
            EXPECT_EQ(writeCount(), 0u) << "nothing is written";
            const std::vector<FakeScreenServices::Balloon> balloons = newBalloons();
            ASSERT_EQ(balloons.size(), 1u);
            EXPECT_EQ(balloons[0].anchor, field);
            EXPECT_EQ(balloons[0].text, FormatIntegers(GetText(2137), {gas ? 48LL : 49LL}));
            EXPECT_EQ(heldAfresh(id), before);
        }
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        // The next row starts from the names of the set-up.
        device->unlock();
        ASSERT_TRUE(device->setValue(TagName, "FIC-1", true));
        ASSERT_TRUE(device->setValue(GasName, "Argon ", true));
        clearLogs();
    }
}

// The instrument takes the tag and falls silent before its reply (a short outage that is over by the
// next showing): the program cannot know which tag it holds, so the next showing of the dialog or the
// page reads it from the instrument instead of showing the tag it held before the write.
TEST_F(NamesGivenBackWhole, ATagSentWithoutAReplyIsReadFromTheInstrumentAtTheNextShowing) {
    const std::uint16_t tagRegister = address(TagName);
    std::atomic<bool> armed{false};
    bus.addLineTakeover([&](const std::vector<std::uint8_t>& frame, sim::PtyServer&) {
        const bool tagWrite = frame.size() > 3 && frame[1] == 16 && ((frame[2] << 8) | frame[3]) == tagRegister;
        if (tagWrite && armed.exchange(false))
            bus.injectFault(1, sim::Fault::noReply());
        return false;
    });
    for (const Where where : {Where::TagDialog, Where::ExtrasTag}) {
        SCOPED_TRACE(where == Where::TagDialog ? "the tag dialog" : "the extras page");
        const std::string text = where == Where::TagDialog ? "PIC-7" : "TIC-8";
        armed = true;
        enter({where, text.size(), true}, "ä" + text);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(writes(TagName).size(), 1u);
        ASSERT_FALSE(armed.load()) << "the tag's write was the one left without a reply";
        ASSERT_EQ(screen.boxes().size(), 1u) << "the cut write's one message";
        EXPECT_NE(screen.boxes()[0].text.find("TagName (41)"), std::string::npos) << screen.boxes()[0].text;

        clearLogs();
        std::string shown;
        if (where == Where::TagDialog) {
            TFormChangeTagName dialog(nullptr, {});
            dialog.show();
            shown = dialog.txtMessstellenbezeichnung->text().toStdString();
        } else {
            TParamExtrasView page;
            page.ShowPage();
            shown = page.txtMessstellenbezeichnung->text().toStdString();
        }
        EXPECT_EQ(reads(TagName).size(), 1u) << "the tag is read from the instrument";
        EXPECT_EQ(shown, "ä" + text) << "what the instrument took";

        device->unlock();
        ASSERT_TRUE(device->setValue(TagName, "FIC-1", true));
        clearLogs();
    }
}

} // namespace params_ui_NamesTheInstrumentGivesBackWhole_test

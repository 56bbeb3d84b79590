// The program's stand-in for the external instrument's window, driven as the user would.

#include "drivers/ui/TInstStandInForm.h"

#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace drivers_ui_TInstStandInForm_test {

namespace {

// Returns the int that getInstrumentMeasureValueStr throws, or 0 when the call returns a value.
int thrownCode(TInstStandInForm& form) {
    try {
        form.getInstrumentMeasureValueStr();
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST(InstStandInForm, StartsWithoutAValue) {
    TInstStandInForm form("EN", "ml_one.mcf");
    form.Show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isNoValue());
    // With no value, the plain getter throws kNoValue and the ML-one getter throws an int as well.
    EXPECT_EQ(thrownCode(form), TInstStandInForm::kNoValue);
    EXPECT_THROW(form.getInstrumentMeasureValueStrForMLOne(), int);
}

TEST(InstStandInForm, GivesTheEnteredValueUntilTheUserChoosesNoValue) {
    TInstStandInForm form("DE", "ref.mcf");
    form.setValueText("12.5");
    EXPECT_FALSE(form.isNoValue());
    EXPECT_EQ(form.getInstrumentMeasureValueStr(), "12.5");
    EXPECT_EQ(form.getInstrumentMeasureValueStrForMLOne(), "12.5");
    form.setValueText(" 7,25 ");
    // Spaces are trimmed and a comma is read as the decimal point, so " 7,25 " comes back as
    // "7.25".
    EXPECT_EQ(form.getInstrumentMeasureValueStr(), "7.25") << "either separator is taken";
    form.setValueText("abc");
    EXPECT_EQ(thrownCode(form), TInstStandInForm::kNoValue) << "no number is no value";
    form.setValueText("3");
    // Choosing no value wins over a text that holds a valid number.
    form.setNoValue(true);
    EXPECT_EQ(thrownCode(form), TInstStandInForm::kNoValue);
}

TEST(InstStandInForm, NamesItsReferenceFileInTheProgramFolder) {
    TInstStandInForm form("EN", "ref.mcf");
    // Only the file name is given; the form places it in the executable's folder.
    EXPECT_EQ(form.getOpenFileName(), (platform::executableFolder() / "ref.mcf").string());
}

TEST(InstStandInForm, FlashesTheFrameAsOftenAsAsked) {
    TInstStandInForm form("EN", "ml_one.mcf");
    form.Show();
    // A 10 ms interval and a count of two; the wait allows up to 60 s for both flashes.
    form.blinkFrame(10, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.flashesShown() == 2; }, 60000));
    // No third: a timer of the blink's interval, started after it, ticks several times meanwhile (the
    // event loop runs timers in the order they fall due).
    int ticks = 0;
    QTimer beside;
    QObject::connect(&beside, &QTimer::timeout, [&ticks] { ++ticks; });
    beside.start(10);
    // Six ticks of the 10 ms timer span several blink intervals, enough time for a third flash to
    // show if the blink went on past two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 6; }, 60000));
    EXPECT_EQ(form.flashesShown(), 2);
}

TEST(InstStandInForm, OpensBesideTheMainWindowNotOverItsMenuAndTabs) {
    const QRect room = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect main;
    };
    // The first main window sits at the left edge of the free area, leaving room on its right. The
    // second ends about 20 pixels inside the right edge, leaving room only on its left.
    const Case cases[] = {
        {"room on the right", QRect(room.left() + 20, room.top() + 40, 300, 200)},
        {"room on the left only", QRect(room.right() - 320, room.top() + 60, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow main;
        main.setGeometry(c.main);
        main.show();
        TInstStandInForm form("DE", "ref.mcf");
        form.Show();
        EXPECT_TRUE(room.contains(form.frameGeometry())) << "on the main window's screen";
        EXPECT_FALSE(form.frameGeometry().intersects(main.frameGeometry()));
        // Beside means inside the screen's free area, not overlapping the main frame, and level
        // with its top.
        EXPECT_EQ(form.frameGeometry().top(), main.frameGeometry().top());
    }
}

TEST(InstStandInForm, TakesTheLanguageOfEachSwitchWhileOpen) {
    struct Restore {
        // Puts the language back to DE however the test ends, because SetLanguage changes it for
        // the whole process.
        ~Restore() { SetLanguage("DE"); }
    } restore;
    TInstStandInForm form("DE", "ref.mcf");
    form.Show();
    // The first checkbox found is taken to be the no-value choice.
    auto* noValue = form.findChild<QCheckBox*>();
    ASSERT_NE(noValue, nullptr);
    for (const char* language : {"EN", "FR", "IT", "KR", "DE"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        // The change event is sent by hand so the form retranslates at once. The title and the
        // checkbox must then match texts 1186 and 1190 in the new language.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&form, &change);
        EXPECT_EQ(form.windowTitle().toStdString(), GetText(1186));
        EXPECT_EQ(noValue->text().toStdString(), GetText(1190));
    }
}

} // namespace

} // namespace drivers_ui_TInstStandInForm_test

// The program's stand-in for the external instrument's window, driven as the user would.

#include "drivers/ui/TInstStandInForm.h"

#include "platform/Folders.h"

#include <QTest>
#include <gtest/gtest.h>

namespace drivers_ui_TInstStandInForm_test {

namespace {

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
    EXPECT_EQ(form.getInstrumentMeasureValueStr(), "7.25") << "either separator is taken";
    form.setValueText("abc");
    EXPECT_EQ(thrownCode(form), TInstStandInForm::kNoValue) << "no number is no value";
    form.setValueText("3");
    form.setNoValue(true);
    EXPECT_EQ(thrownCode(form), TInstStandInForm::kNoValue);
}

TEST(InstStandInForm, NamesItsReferenceFileInTheProgramFolder) {
    TInstStandInForm form("EN", "ref.mcf");
    EXPECT_EQ(form.getOpenFileName(), (platform::executableFolder() / "ref.mcf").string());
}

TEST(InstStandInForm, FlashesTheFrameAsOftenAsAsked) {
    TInstStandInForm form("EN", "ml_one.mcf");
    form.Show();
    form.blinkFrame(10, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.flashesShown() == 2; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(form.flashesShown(), 2);
}

} // namespace

} // namespace drivers_ui_TInstStandInForm_test

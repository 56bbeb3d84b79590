// The measuring-range form offscreen against a simulated instrument: filling the gas and unit lists
// writes nothing to the instrument; Apply writes through the form in the page's order and the page
// reloads what was written; the reference-conditions popup hands its values to the apply, which writes
// them only when it goes on; the minimum's precision; the conditions caption in every language; the
// simulated instrument as it starts.

#include "params/ui/TParamAdjustRange.h"

#include "correction/ui/TFormRefConditions.h"

#include "../PageSimFixture.h"
#include "RefConditionsPopup.h"
#include "comm/enumOrderID.h"
#include "devices/TLutWalk.h"
#include "foundation/TextConversions.h"
#include "foundation/SLanguageManager.h"
#include "support/ScriptedDevice.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <functional>
#include <vector>

namespace params_ui_TParamAdjustRange_test {

namespace {

// Types the text over the edit's content and presses Enter, as a user does.
void typeAndEnter(QLineEdit* edit, const QString& text) {
    // Selecting all first makes the typed text replace the field's content; the Return then
    // triggers what the page does on Enter.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void clickAt(QAbstractButton* box) {
    // The click goes 6 pixels from the left, half way down, where a check box draws its indicator,
    // rather than at the centre of a possibly wide widget.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

bool isWrite(const sim::ModbusRequest& request) {
    // Modbus functions 6 and 16 write one register and several registers; reads and every other
    // function count as no write.
    return request.function == 6 || request.function == 16;
}

class RangeForm : public PageSim {
protected:
    // Tables 2 and 3 get idents 12 and 13 and table 3 is selected, all within the TLutWalk block;
    // the unit and range are written after it; clearLogs leaves only the page's traffic for
    // writes() to find.
    void serveTables() {
        sim::InstrumentConfig config;
        config.version = "4.4.12";
        config.serial = 400010;
        serve(config);
        {
            TLutWalk walk(*device);
            for (int table : {2, 3}) {
                device->setValueAsFloat(LutAccess, table, true);
                device->setValueAsFloat(LookupIdent, 10 + table, true);
            }
            device->setValueAsFloat(LutSelect, 3, true);
        }
        device->setValue(FlowEinheit, "ln/min", true);
        device->setValueAsFloat(FlowRange, 100, true);
        clearLogs();
    }
};

TEST_F(RangeForm, FillingTheListsWritesNothingButTheTableProbes) {
    serveTables();
    TParamAdjustRange page;
    page.ShowPage();
    EXPECT_EQ(page.ComboGasart->count(), 2);
    EXPECT_EQ(page.ComboGasart->currentIndex(), 1);
    EXPECT_EQ(page.cbEinheit->currentText().toStdString(), "ln/min");
    EXPECT_TRUE(writes(LutSelect).empty());
    EXPECT_TRUE(writes(Softreset).empty());
    EXPECT_EQ(writes(LutAccess).size(), 4u) << "tables 2 and 3, the page's 3, then back on the selected 3";
    EXPECT_FALSE(page.logic().Dirty());
    EXPECT_EQ(window.commStates.back(), 3);
}

// What Enter in the range field does to Apply: only an entry the checks pass enables it.
struct RangeEntryCase {
    const char* typed;
    bool accepted;
};

void PrintTo(const RangeEntryCase& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

class RangeEntry : public RangeForm, public ::testing::WithParamInterface<RangeEntryCase> {};

TEST_P(RangeEntry, OnlyAnEntryThatPassesTheChecksEnablesApply) {
    // Timer2Timer runs once after loading, so Apply starts disabled with nothing changed, and once
    // after the entry, so the button shows what the entry did.
    const RangeEntryCase& c = GetParam();
    serveTables();
    TParamAdjustRange page;
    page.ShowPage();
    page.Timer2Timer();
    ASSERT_FALSE(page.BtnApply->isEnabled());
    screen.clear();
    // The question about a range above the calibration maximum is answered No.
    screen.answer(MsgResult::No);
    typeAndEnter(page.LEditBereich, c.typed);
    page.Timer2Timer();
    EXPECT_EQ(page.BtnApply->isEnabled(), c.accepted);
    EXPECT_EQ(page.logic().Dirty(), c.accepted);
    EXPECT_EQ(screen.balloons().empty(), c.accepted) << "a refusal is told at the field";
    // Enter only marks the page; in no case does the range reach the instrument before Apply.
    EXPECT_TRUE(writes(FlowRange).empty());
}

// The cases are a non-number, zero, a negative value, a value above the calibration range and a
// valid 80; CaseName turns entries such as "-5" into characters gtest allows in a test name.
INSTANTIATE_TEST_SUITE_P(Cases, RangeEntry,
                         ::testing::Values(RangeEntryCase{"abc", false}, RangeEntryCase{"0", false},
                                           RangeEntryCase{"-5", false}, RangeEntryCase{"100000", false},
                                           RangeEntryCase{"80", true}),
                         [](const ::testing::TestParamInfo<RangeEntryCase>& info) {
                             return testsupport::CaseName(std::string("Typed_") + info.param.typed);
                         });

TEST_F(RangeForm, ThePopupsCancelGivesTwoAndItsApplyTakesADecimalCommaAndWritesNothing) {
    auto scripted = std::make_shared<ScriptedDevice>("600010", 1, 6);
    {
        // The temperature "x" is refused, so Button1 leaves the popup open; Button2 then closes it
        // with 2 and no setf call reaches the device.
        TFormRefConditions popup(scripted, "x", "1013");
        popup.show();
        popup.Button1->click();
        EXPECT_TRUE(popup.isVisible()) << "a refused entry keeps the popup open";
        popup.Button2->click();
        EXPECT_EQ(popup.result(), 2);
        EXPECT_TRUE(scripted->callsStartingWith("setf").empty());
    }
    // The count is taken here so that only balloons shown by the second popup would change it.
    const std::size_t balloons = screen.balloons().size();
    TFormRefConditions popup(scripted, "20", "1013.25");
    popup.show();
    popup.EditTemp->selectAll();
    // The decimal comma in "40,0" is read as 40.0, and the pressure passed in stays 1013.25
    // because it is not edited.
    QTest::keyClicks(popup.EditTemp, "40,0");
    popup.Button1->click();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), 1);
    EXPECT_DOUBLE_EQ(popup.logic().Temperature(), 40.0);
    EXPECT_DOUBLE_EQ(popup.logic().Pressure(), 1013.25);
    EXPECT_TRUE(scripted->calls().empty()) << "the page writes them with its apply";
    EXPECT_EQ(screen.balloons().size(), balloons);
}

// A generation-4 controller as the simulator starts it, with two gas tables.
class RangeApply : public RangeForm {
protected:
    // The base SetUp runs first; this fixture then serves its own controller, which has table 2
    // selected, instead of calling serveTables.
    void SetUp() override {
        RangeForm::SetUp();
        sim::InstrumentConfig config;
        config.version = "4.4.12";
        config.serial = 400412;
        config.controller = true;
        serve(config);
        {
            TLutWalk walk(*device);
            for (int table : {2, 3}) {
                device->setValueAsFloat(LutAccess, table, true);
                device->setValueAsFloat(LookupIdent, 10 + table, true);
            }
            device->setValueAsFloat(LutSelect, 2, true);
        }
        clearLogs();
    }

    // Each parameter written once, in the order given.
    void expectWrittenInOrder(const std::vector<int>& ids) {
        // Only each parameter's first write is compared: every later id must have its first write
        // after the previous id's first write. LutAccess may be written several times, for
        // instance at 0, 7 and 12, and only 0 counts.
        std::size_t last = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::vector<std::size_t> at = writes(ids[i]);
            // The access also goes back on the selected table at the end, and again to the page's
            // table for the page's re-read.
            if (ids[i] == LutAccess)
                ASSERT_GE(at.size(), 1u) << "parameter " << ids[i];
            else
                ASSERT_EQ(at.size(), 1u) << "parameter " << ids[i];
            if (i > 0) {
                EXPECT_LT(last, at[0]) << "parameter " << ids[i] << " after " << ids[i - 1];
            }
            last = at[0];
        }
    }
    std::size_t writeCount() const {
        // The bus keeps its log since the last clearLogs, so the count covers only what followed
        // it.
        const auto log = bus.requestLog();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), isWrite));
    }
};

TEST_F(RangeApply, TheRangeTypedAndAppliedThroughTheFormIsWrittenInOrderAndShownAfterTheReload) {
    TParamAdjustRange page;
    page.ShowPage();
    ASSERT_EQ(page.LEditBereich->text(), "100");
    ASSERT_EQ(page.cbEinheit->currentText(), "ln/min");
    typeAndEnter(page.LEditDynamic, "40");
    clickAt(page.CheckExpert);
    typeAndEnter(page.LEditkn_scale, "2");
    typeAndEnter(page.LEditBereich, "80");
    EXPECT_TRUE(screen.boxes().empty()) << "80 lies within the calibration range";
    page.Timer2Timer();
    ASSERT_TRUE(page.BtnApply->isEnabled());
    // The logs are cleared here so the order check below sees the apply's writes alone.
    clearLogs();

    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    // The page's table first: the device grid may have pointed the access elsewhere since the page
    // read it, so the table's values go out again, each once.
    expectWrittenInOrder({LutAccess, Password, FlowSoll, FlowEinheit, kn_sccm, kn_Unit, kn_Scale, FlowRange,
                          MessdynamikLimitierung});
    // The unit is ln/min, and no popup is handled in this test, so the reference conditions are
    // not written.
    for (int unchanged : {RefTemp, RefPressure})
        EXPECT_TRUE(writes(unchanged).empty()) << unchanged;
    EXPECT_EQ(page.LEditBereich->text(), "80");
    EXPECT_EQ(page.LEditDynamic->text(), "40");
    // These values are read from the device after the apply, not from the page's fields.
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(FlowRange)), 80.0);
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(kn_Scale)), 2.0);
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(MessdynamikLimitierung)), 40.0);
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(RangeApply, ThePopupsConditionsAreWrittenWithTheApplyThatGoesOnAndNotAtAllAfterANo) {
    // With ls/min and these conditions the page shows the calibration maximum as 125, so 130 lies
    // above it.
    device->setValue(FlowEinheit, "ls/min", true);
    device->setValueAsFloat(RefTemp, 20, true);
    device->setValueAsFloat(RefPressure, 1013.25, true);
    TParamAdjustRange page;
    page.ShowPage();
    ASSERT_EQ(page.cbEinheit->currentText(), "ls/min");
    // Above the calibration range of 125: the question comes on Enter and again with the apply.
    screen.answer(MsgResult::Yes);
    typeAndEnter(page.LEditBereich, "130");
    page.Timer2Timer();
    clearLogs();

    // Each time the popup opens it is confirmed with 25 °C and 1000 mbar; popups counts the
    // openings.
    int popups = 0;
    auto confirmConditions = [&popups](TFormRefConditions& popup) {
        ++popups;
        popup.EditTemp->selectAll();
        QTest::keyClicks(popup.EditTemp, "25,0");
        popup.EditDruck->selectAll();
        QTest::keyClicks(popup.EditDruck, "1000");
        popup.Button1->click();
    };
    whenThePopupOpens(confirmConditions);
    // The popup comes before the range question: it has already been confirmed when No stops the
    // apply, and still nothing is written.
    screen.answer(MsgResult::No);
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    EXPECT_EQ(popups, 1);
    ASSERT_EQ(screen.boxes().size(), 1u) << "the range question";
    EXPECT_EQ(writeCount(), 0u) << "No: nothing of the apply reaches the instrument";
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(RefTemp)), 20.0);

    clearLogs();
    whenThePopupOpens(confirmConditions);
    screen.answer(MsgResult::Yes);
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    EXPECT_EQ(popups, 2);
    // With Yes, the conditions from the popup go out first, then the password, the setpoint and
    // the range.
    expectWrittenInOrder({RefTemp, RefPressure, Password, FlowSoll, FlowRange});
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(RefTemp)), 25.0);
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(RefPressure)), 1000.0);
    // After the reload the page's condition fields show the written values, without a decimal
    // comma or trailing zeros.
    EXPECT_EQ(page.EditTemp->text(), "25");
    EXPECT_EQ(page.EditDruck->text(), "1000");
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(RangeApply, TheSimulatedInstrumentShowsItsUnitAndAsksOnlyAboveItsCalibrationRange) {
    TParamAdjustRange page;
    page.ShowPage();
    EXPECT_EQ(page.cbEinheit->count(), 23);
    EXPECT_EQ(page.cbEinheit->currentText(), "ln/min");
    EXPECT_EQ(page.logic().ConditionsCaption, 1052);
    // CalibrationMaximum is held in the base unit; converted to ln/min it is 125.
    EXPECT_NEAR(page.logic().Converter()->FromBaseUnit(page.logic().CalibrationMaximum), 125.0, 1e-9);

    typeAndEnter(page.LEditBereich, "120");
    EXPECT_TRUE(screen.boxes().empty());
    screen.answer(MsgResult::No);
    typeAndEnter(page.LEditBereich, "130");
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A position of 0 from rfind(…, 0) means the box text starts with text 783 formatted with 125.
    EXPECT_EQ(boxes[0].text.rfind(FormatFloats(GetText(783), {125.0}), 0), 0u) << boxes[0].text;
}

TEST_F(RangeApply, AfterNoTheMinimumIsThatOfTheLimitInTheFieldWhichTheApplyWrites) {
    TParamAdjustRange page;
    page.ShowPage();
    ASSERT_EQ(page.LEditDynamic->text(), "50");
    typeAndEnter(page.LEditBereich, "80");
    // With a dynamic of 50 the minimum is the range over the dynamic: 80 / 50 = 1.6.
    EXPECT_EQ(page.LEditMin->text(), "1.6");
    screen.answer(MsgResult::No);
    typeAndEnter(page.LEditBereich, "150");
    ASSERT_EQ(screen.boxes().size(), 1u) << "above the calibration range of 125";
    // After No, the field is set to the calibration maximum, written 125.0.
    EXPECT_EQ(page.LEditBereich->text(), "125.0");
    EXPECT_EQ(page.LEditMin->text(), "2.5") << "125 / 50";
    page.Timer2Timer();
    ASSERT_TRUE(page.BtnApply->isEnabled());
    clearLogs();
    screen.clear();

    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    EXPECT_TRUE(screen.boxes().empty()) << "the limit needs no question";
    // What the page showed is what the instrument got: the range, and with the dynamic its minimum.
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(FlowRange)), 125.0);
    // The written range over the written dynamic, 125 / 50 = 2.5, must equal the minimum the page
    // showed.
    EXPECT_EQ(TextToDouble(device->getValueFromDevice(FlowRange)) /
                  TextToDouble(device->getValueFromDevice(MessdynamikLimitierung)),
              TextToDouble(page.LEditMin->text().toStdString()));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(RangeApply, TheMinimumIsShownWithThePagesPrecision) {
    device->setValue(FlowEinheit, "mln/min", true);
    TParamAdjustRange page;
    page.ShowPage();
    ASSERT_EQ(page.LEditDynamic->text(), "50");
    // In mln/min the minimum is 2, which with the dynamic of 50 means a range of 100.
    EXPECT_EQ(page.LEditMin->text(), "2");
    page.cbEinheit->setCurrentIndex(page.cbEinheit->findText("SLPM"));
    EXPECT_EQ(page.LEditBereich->text(), "0.107");
    // The minimum comes from the unrounded range and not from the shown 0.107: 0.0021464397 × 50 ≈
    // 0.10732, and 0.0021464397 is shown as 0.00215, not 0.00214.
    EXPECT_EQ(page.LEditMin->text(), "0.00215");

    struct Case {
        double minimum;
        const char* text;
    };
    // From these cases: 0.00215 and 0.05 keep three significant digits, 333.3 and 1234 four, 12.5
    // is shown as it is, and a whole 2 has no decimals.
    for (const Case& c : {Case{0.0021464397, "0.00215"}, Case{2.0, "2"}, Case{333.33333, "333.3"},
                          Case{0.05, "0.05"}, Case{1234.4, "1234"}, Case{12.5, "12.5"}})
        EXPECT_EQ(CParamAdjustRangeLogic::MinimumText(c.minimum), c.text) << c.minimum;
}

TEST_F(RangeApply, TheConditionsCaptionFollowsALanguageSwitch) {
    // Its destructor sets German again whenever the test leaves, including on an early return from
    // a failed assertion.
    struct Restore {
        ~Restore() { SetLanguage("DE"); }
    } restore;
    TParamAdjustRange page;
    // Before ShowPage the caption is text 1540 in every language.
    page.UpdateLanguage();
    EXPECT_EQ(page.LabelConditions->text().toStdString(), GetText(1540));
    for (const char* language : {"EN", "FR", "IT", "KR", "DE"}) {
        SetLanguage(language);
        page.UpdateLanguage();
        EXPECT_EQ(page.LabelConditions->text().toStdString(), GetText(1540)) << language;
    }
    EXPECT_EQ(GetText(1540), "Einheit bezogen auf");
    // Once ShowPage has read the instrument's unit, the caption is text 1052 and follows the
    // language switch; in English it is no longer the German caption.
    page.ShowPage();
    SetLanguage("EN");
    page.UpdateLanguage();
    EXPECT_EQ(page.LabelConditions->text().toStdString(), GetText(1052)) << "the unit's caption";
    EXPECT_NE(GetText(1052), "Normeinheit bezogen auf");
}

} // namespace

namespace {

// A generation-4 controller whose gas tables 2 and 3 are used, the unit and conditions set in table 2.
class RangeTable : public PageSim {
protected:
    void start(int selected, const std::string& unit, double temperature, double pressure) {
        sim::InstrumentConfig config;
        config.version = "4.4.12";
        config.serial = 400412;
        serve(config);
        // The instrument is unlocked before the tables are written.
        device->unlock();
        {
            // Table 2 written last: with none selected, the access stays on it.
            TLutWalk walk(*device);
            // Every table gets a range of 60; the unit and conditions written after the loop go
            // only to table 2, where the access then stands.
            for (int table : {3, 2}) {
                device->setValueAsFloat(LutAccess, table, true);
                device->setValueAsFloat(LookupIdent, 10 + table, true);
                device->setValueAsFloat(FlowRange, 60, true);
            }
            device->setValue(FlowEinheit, unit, true);
            device->setValueAsFloat(RefTemp, temperature, true);
            device->setValueAsFloat(RefPressure, pressure, true);
            device->setValueAsFloat(LutSelect, selected, true);
        }
        // With no table selected the access is put back on table 2 after the walk, so the page has
        // a table to show.
        if (selected == 0)
            device->setValueAsFloat(LutAccess, 2, true);
        // The device's held table-dependent values are cleared, and then clearLogs leaves none of
        // start's traffic in the logs.
        device->clearLutDependentValues();
        clearLogs();
    }
    // The value the table holds, read over the line.
    double rangeOfTable(int table) {
        TLutWalk walk(*device);
        // The access is pointed at the table and the held values are cleared, so the range is read
        // anew from that table.
        device->setValueAsFloat(LutAccess, table, true);
        device->clearLutDependentValues();
        return TextToDouble(device->getValueFromDevice(FlowRange));
    }
    // The table each write of the log went to: the value of the last LutAccess write before it (-1: none).
    std::vector<std::pair<std::size_t, int>> tablesOfWrites() const {
        std::vector<std::pair<std::size_t, int>> found;
        int table = -1;
        const auto log = bus.requestLog();
        // Reads are skipped. A LutAccess write changes the current table and is not listed itself;
        // for example, writing LutAccess 2, reading, then writing FlowRange gives one entry, (2,
        // 2).
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (!isWrite(log[i]))
                continue;
            if (log[i].start == address(LutAccess))
                table = log[i].values.at(0);
            else
                found.emplace_back(i, table);
        }
        return found;
    }
};

struct RangeCase {
    const char* unit;
    double temperature, pressure; // the instrument's conditions
    const char* typed;
    // True: Enter is pressed after typing; false: the text is only typed before Apply.
    bool enter;
    int popup; // 0: confirmed unchanged, 1: 20 °C / 1013.25 mbar entered, 2: cancelled
    int selected;
    double written; // 0: nothing written
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.unit << " " << c.typed << (c.enter ? " Enter" : "") << " popup " << c.popup << " LutSelect "
         << c.selected;
}

class RangeTableApply : public RangeTable, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTableApply, WritesTheRangeInTheFieldIntoTheTableThePageShows) {
    const RangeCase& c = GetParam();
    start(c.selected, c.unit, c.temperature, c.pressure);
    TParamAdjustRange page;
    page.ShowPage();
    // The combo's "1: " entry is table 2, whatever LutSelect holds.
    ASSERT_EQ(page.ComboGasart->currentText().toStdString().rfind("1: ", 0), 0u) << "table 2 shown";
    const auto balloons = screen.balloons();
    // A balloon naming the edited table, text 1702 filled with "1: N2", is expected only when no
    // table is selected.
    const bool named = std::any_of(balloons.begin(), balloons.end(), [](const auto& b) {
        return b.text.find(FormatIntegers(GetText(1702), {std::string("1: N2")})) != std::string::npos;
    });
    EXPECT_EQ(named, c.selected == 0) << "the page names the table it edits when none is selected";
    // The device grid's row refresh points the table access at the selected table meanwhile.
    device->syncLutSelect();
    if (c.enter) {
        typeAndEnter(page.LEditBereich, c.typed);
    } else {
        page.LEditBereich->setFocus();
        page.LEditBereich->selectAll();
        QTest::keyClicks(page.LEditBereich, c.typed);
    }
    clearLogs();
    // Only a standard unit asks for its conditions.
    if (std::string(c.unit) == "SLPM")
        whenThePopupOpens([c](TFormRefConditions& popup) {
            if (c.popup == 1) {
                popup.EditTemp->selectAll();
                QTest::keyClicks(popup.EditTemp, "20");
                popup.EditDruck->selectAll();
                QTest::keyClicks(popup.EditDruck, "1013.25");
            }
            (c.popup == 2 ? popup.Button2 : popup.Button1)->click();
        });
    page.BtnApply->click();
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    // A cancelled popup writes no range at all.
    if (c.written == 0.0) {
        EXPECT_TRUE(writes(FlowRange).empty());
        return;
    }
    ASSERT_EQ(lastWritten(FlowRange).size(), 2u);
    EXPECT_FLOAT_EQ(TextToDouble(page.LEditBereich->text().toStdString()), c.written) << "shown";
    // Even though syncLutSelect moved the access away, every write of the apply went with the
    // access on table 2.
    for (const auto& [at, table] : tablesOfWrites())
        EXPECT_EQ(table, 2) << "write " << at << " went to the page's table";
    EXPECT_FLOAT_EQ(rangeOfTable(2), c.written);
    EXPECT_FLOAT_EQ(rangeOfTable(3), 60.0) << "the other table is untouched";
    // The page read again, after another grid refresh, shows what it wrote.
    device->syncLutSelect();
    page.logic().Reload();
    EXPECT_FLOAT_EQ(page.logic().HeldRange, c.written);
}

std::string rangeCaseName(const ::testing::TestParamInfo<RangeCase>& info) {
    const RangeCase& c = info.param;
    const std::string popup = c.popup == 0 ? "Unchanged" : c.popup == 1 ? "Converted" : "Cancelled";
    // For example, the first case is named SLPM_100_Enter_Unchanged_Row2.
    return testsupport::CaseName(std::string(c.unit) + "_" + c.typed + (c.enter ? "_Enter_" : "_Apply_") + popup +
                                 "_Row" + std::to_string(c.selected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTableApply,
    ::testing::Values(RangeCase{"SLPM", 25, 1000, "100", true, 0, 2, 100.0},
                      RangeCase{"SLPM", 25, 1000, "120", false, 0, 2, 120.0},
                      RangeCase{"SLPM", 25, 1000, "100", true, 0, 0, 100.0},
                      RangeCase{"SLPM", 25, 1000, "110", false, 0, 0, 110.0},
                      // Other conditions convert the range from those it was shown in: × 293.15 / 298.15.
                      RangeCase{"SLPM", 25, 1000, "100", true, 1, 2, 98.32},
                      RangeCase{"SLPM", 25, 1000, "100", false, 2, 2, 0.0},
                      RangeCase{"ln/min", 0, 1013.25, "80", false, 0, 2, 80.0},
                      RangeCase{"ln/min", 0, 1013.25, "90", true, 0, 0, 90.0}),
    rangeCaseName);

TEST_F(RangeTable, AfterNoToTheCalibrationQuestionTheFieldShowsTheLimitWithThePagesPrecision) {
    start(2, "SLPM", 25, 1000);
    TParamAdjustRange page;
    page.ShowPage();
    screen.answer(MsgResult::No);
    typeAndEnter(page.LEditBereich, "150");
    const std::string shown = page.LEditBereich->text().toStdString();
    // After No the field shows the calibration maximum converted to SLPM and passed through
    // RangeTextNotAbove, at most five characters long.
    EXPECT_EQ(shown, CParamAdjustRangeLogic::RangeTextNotAbove(
                         page.logic().Converter()->FromBaseUnit(page.logic().CalibrationMaximum)));
    EXPECT_LE(shown.size(), 5u) << shown;
    // The limit shown is accepted as it stands.
    screen.clear();
    // Entering the shown limit again asks no question, so the shown text does not lie above the
    // calibration maximum.
    typeAndEnter(page.LEditBereich, page.LEditBereich->text());
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace params_ui_TParamAdjustRange_test

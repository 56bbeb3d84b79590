// The filter, signals, extras and alarm pages offscreen against a simulated instrument: what the user
// changes in the real form reaches the line when the page applies it (the filter page by its own
// tick, the others by Übernehmen), and the alarm page's labels through language switches.

#include "params/ui/TParamExtrasView.h"
#include "params/ui/TParamFilter.h"
#include "params/ui/TParamSignalView.h"
#include "params/ui/TParamViewAlarm.h"

#include "../PageSimFixture.h"
#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "support/CaseNames.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace params_ui_MeasurementPagesApply_test {

namespace {

// Types the text over the edit's content, as a user does.
void typeInto(QLineEdit* edit, const QString& text) {
    // Selecting all first makes the typed keys replace the current content; without it they would
    // be inserted at the cursor, so typing "7" over a field holding "5" could leave "57" or "75".
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks six pixels in from the left edge, halfway down, a point that stays inside the button
// whatever its width or label length.
void clickBox(QAbstractButton* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Fixture over PageSim: serveVersion starts the simulated instrument with a firmware version and
// controller flag, and the helpers below read the bus's request log and the instrument's own
// values to judge what a page sent.
class PagesApply : public PageSim {
protected:
    void serveVersion(const std::string& version, bool controller = true) {
        sim::InstrumentConfig config;
        config.version = version;
        config.controller = controller;
        serve(config);
    }
    std::size_t writeCount() const {
        const auto log = bus.requestLog();
        // Counts Modbus function 6 (write single register) and 16 (write multiple registers)
        // requests in the log as it stands, so a count of zero after clearLogs means the page sent
        // no write at all.
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const sim::ModbusRequest& r) {
            return r.function == 6 || r.function == 16;
        }));
    }
    // Each parameter written, the first writes in the order given.
    void expectWrittenInOrder(const std::vector<int>& ids) {
        // Only each parameter's first write is compared with the previous one's; for ids {A, B}
        // with A first at request 3 and B first at 7 the order holds, with B first at 2 it fails.
        // Later repeats are not checked. A failed ASSERT leaves only this helper, not the test.
        std::size_t last = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::vector<std::size_t> at = writes(ids[i]);
            ASSERT_FALSE(at.empty()) << "parameter " << ids[i];
            if (i > 0) {
                EXPECT_LT(last, at[0]) << "parameter " << ids[i] << " after " << ids[i - 1];
            }
            last = at[0];
        }
    }
    // What the instrument holds, past the driver's cache.
    std::string held(int id) { return device->getValueFromDevice(id); }
};

TEST_F(PagesApply, TheFilterPagesTickWritesExactlyTheValuesItsTrackBarsChanged) {
    serveVersion("5.4.15");
    // The values held before the page runs decide which of the wanted values count as changes.
    std::vector<double> before;
    for (int id : CParamFilterLogic::kIds)
        before.push_back(TextToDouble(held(id)));
    clearLogs();
    TParamFilter page;
    // Showing writes nothing, however many ticks pass: counted after the page's own handler of each.
    int ticks = 0;
    // Connected after the page's constructor, so this slot runs after the page's own tick handler.
    QObject::connect(page.Timer1, &QTimer::timeout, &page, [&ticks] { ++ticks; });
    page.ShowPage();
    ASSERT_TRUE(page.Timer1->isActive());
    // Six ticks while the page only shows, with a generous timeout for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 6; }, 60000));
    for (int id : CParamFilterLogic::kIds)
        EXPECT_TRUE(writes(id).empty()) << id;

    page.TrackMesswertFilter->setValue(3);
    page.TrackAnzeigefilter->setValue(3);
    // Parameter 124's write marks the tick that applied the track-bar change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !writes(124).empty(); }, 60000));
    // Later ticks send nothing more.
    const int written = ticks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= written + 4; }, 60000));
    // TickFilter 8 and display row 3 (64, 10, 5, 1, 60); a value the instrument already held is not sent.
    const std::vector<double> wanted{8, 64, 10, 5, 1, 60};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int id = CParamFilterLogic::kIds[i];
        // One write for each value that differed from what the instrument held, none otherwise;
        // for example, a first parameter already at 8 expects no write and still reads 8.
        EXPECT_EQ(writes(id).size(), before[i] == wanted[i] ? 0u : 1u) << id;
        EXPECT_EQ(TextToDouble(held(id)), wanted[i]) << id;
    }
    page.HidePage();
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PagesApply, LeavingTheFilterPageGivesTheControllerBackTheSetpointItHadWhenShown) {
    serveVersion("5.4.15");
    device->unlock();
    // The set-point is written while unlocked so the page has a known value to read at showing and
    // give back at hiding.
    device->setValueAsFloat(FlowSoll, 42, true);
    const std::string shown = held(FlowSoll);
    {
        // Shown and left without a step: the set-point is not written.
        TParamFilter page;
        page.ShowPage();
        clearLogs();
        page.HidePage();
        EXPECT_TRUE(writes(FlowSoll).empty());
    }
    TParamFilter page;
    page.ShowPage();
    clearLogs();
    clickBox(page.RadioLevel1);
    ASSERT_EQ(writes(FlowSoll).size(), 1u) << "the step";
    EXPECT_NEAR(TextToDouble(held(FlowSoll)), 10.0, 1e-4) << "10 % of 100";
    EXPECT_TRUE(page.RadioLevel1->isChecked());
    // A level the check refuses sends nothing; the step that holds keeps its button down.
    typeInto(page.EditLevel2, "101");
    clickBox(page.RadioLevel2);
    EXPECT_EQ(writes(FlowSoll).size(), 1u);
    EXPECT_TRUE(page.RadioLevel1->isChecked());
    EXPECT_FALSE(page.RadioLevel2->isChecked());
    page.HidePage();
    ASSERT_EQ(writes(FlowSoll).size(), 2u) << "the step, then the set-point read at showing";
    EXPECT_EQ(held(FlowSoll), shown);
    EXPECT_EQ(window.commState, 3);
    // The step no longer holds, so its button is up, and the page shown again steps at the first click.
    EXPECT_FALSE(page.RadioLevel1->isChecked());
    page.ShowPage();
    EXPECT_FALSE(page.RadioLevel1->isChecked());
    clickBox(page.RadioLevel1);
    ASSERT_EQ(writes(FlowSoll).size(), 3u) << "the step of the page shown again";
    EXPECT_NEAR(TextToDouble(held(FlowSoll)), 10.0, 1e-4);
    page.HidePage();
    EXPECT_EQ(held(FlowSoll), shown);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// Runs the signals test once per demo firmware generation named by the parameter.
class UnchangedSignals : public PagesApply, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnchangedSignals, AnApplyLeavesTheSimulatedTypeCodeAsItWas) {
    serveVersion(GetParam());
    ASSERT_EQ(held(TypeCode2), "CC");
    TParamSignalView page;
    page.ShowPage();
    // Only the cut-off changes.
    typeInto(page.CutOff, "1.5");
    // Return commits the typed cut-off, and Timer2Timer is called directly instead of waiting for
    // the page's timer to take up the edit.
    QTest::keyClick(page.CutOff, Qt::Key_Return);
    page.Timer2Timer();
    clearLogs();
    // The answer is queued before the click, so the apply's question gets Yes; the logs are
    // cleared first so only the apply's writes are counted.
    screen.answer(MsgResult::Yes);
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u) << "the apply's question, answered Yes";
    EXPECT_EQ(writes(Cutoff).size(), 1u);
    // The page writes the type code it derives from the signal flags: only ever the one it had.
    for (std::size_t at : writes(TypeCode2))
        EXPECT_EQ(bus.requestLog()[at].values, lastWritten(TypeCode2));
    EXPECT_EQ(held(TypeCode2), "CC");
    // Parameters 101 and 102 stay at 0 when only the cut-off changed.
    EXPECT_EQ(TextToInt(held(101)), 0);
    EXPECT_EQ(TextToInt(held(102)), 0);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

// ByText names each instance after its version string.
INSTANTIATE_TEST_SUITE_P(DemoGenerations, UnchangedSignals, ::testing::Values("4.4.12", "5.4.15", "6.0.10"),
                         testsupport::ByText());

TEST_F(PagesApply, TheSignalsPageWritesTheChosenOutputOnlyAfterYes) {
    serveVersion("5.4.15");
    TParamSignalView page;
    page.ShowPage();
    const std::vector<QRadioButton*> outputs = page.Entries(page.MesswertButtons);
    ASSERT_GE(outputs.size(), 5u);
    ASSERT_EQ(outputs[4]->text(), "0..10  V");
    clickBox(outputs[4]);
    page.Timer2Timer();
    clearLogs();

    // Answering No must leave the line without any write; the same selection is then applied again
    // with Yes.
    screen.answer(MsgResult::No);
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    EXPECT_EQ(writeCount(), 0u);

    screen.answer(MsgResult::Yes);
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    ASSERT_FALSE(writes(LutAccess).empty());
    ASSERT_EQ(writes(48).size(), 1u);
    ASSERT_FALSE(writes(32).empty());
    // The table access is written before parameter 48, and 48 before 32.
    EXPECT_LT(writes(LutAccess)[0], writes(48)[0]);
    EXPECT_LT(writes(48)[0], writes(32)[0]);
    EXPECT_EQ(TextToInt(held(48)), 3);
    EXPECT_EQ(held(32).substr(0, 1), "F");
    EXPECT_EQ(TextToInt(held(101)), 1);
    // The page reloads after the apply, so the chosen output must show checked again from the
    // instrument's values.
    EXPECT_TRUE(page.Entries(page.MesswertButtons)[4]->isChecked()) << "shown again after the reload";
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PagesApply, TheExtrasPageWritesTheNamesThenTheFunctionsUnlocked) {
    serveVersion("6.0.10");
    TParamExtrasView page;
    page.ShowPage();
    typeInto(page.txtLongGas, "Argon");
    typeInto(page.txtMessstellenbezeichnung, "FIC-9");
    page.Timer2Timer();
    clearLogs();

    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    expectWrittenInOrder({GasName, TagName, Password, FunctionsSelected});
    EXPECT_EQ(writes(GasName).size(), 1u);
    EXPECT_EQ(writes(TagName).size(), 1u);
    // The first six characters include the trailing space, so the instrument must hold the name
    // followed by a space.
    EXPECT_EQ(held(GasName).substr(0, 6), "Argon ");
    EXPECT_EQ(held(TagName).substr(0, 5), "FIC-9");
    EXPECT_EQ(page.txtMessstellenbezeichnung->text().left(5), "FIC-9");
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PagesApply, TheAlarmPageWritesTheDelayAndTheDetectorUnlocked) {
    serveVersion("5.4.15");
    TParamViewAlarm page;
    page.ShowPage();
    ASSERT_FALSE(page.CheckboxDectorSet->isChecked());
    typeInto(page.Verzug, "7");
    clickBox(page.CheckboxDectorSet);
    page.Timer2Timer();
    clearLogs();

    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    // The delay goes out first, then the password, then parameter 33, the detector flag that reads
    // 1 afterwards.
    expectWrittenInOrder({AlarmDelay, Password, 33});
    EXPECT_EQ(writes(AlarmDelay).size(), 1u);
    EXPECT_EQ(writes(33).size(), 1u);
    EXPECT_EQ(TextToInt(held(AlarmDelay)), 7);
    EXPECT_EQ(TextToInt(held(33)), 1);
    EXPECT_TRUE(writes(Softreset).empty()) << "switching the detector on needs no restart";
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PagesApply, TheAlarmPagesLabelsKeepTheirTextsThroughLanguageSwitches) {
    // Its destructor puts the language back to German even when an ASSERT below ends the test
    // early, so later tests start from it.
    struct Restore {
        ~Restore() { SetLanguage("DE"); }
    } restore;
    struct Case {
        EAlarmLed led;
        int text;
    };
    const std::vector<Case> cases{
        {EAlarmLed::JvLEDCommunicationError, 679}, {EAlarmLed::JvLEDRAMWriteError, 680},
        {EAlarmLed::JvLEDEEPROMAccessError, 681},  {EAlarmLed::JvLEDTotalisatorLost, 682},
        {EAlarmLed::JvLEDPowerUpAlarm, 691},       {EAlarmLed::JvLEDNoParameters, 685},
        {EAlarmLed::JvLEDPWM, 686},                {EAlarmLed::JvLEDSW, 687},
        {EAlarmLed::JvLEDNoFlowChange, 688},       {EAlarmLed::JvLEDAnalogCoilAlarm, 689},
        {EAlarmLed::JvLEDCurrentAlarm, 690},       {EAlarmLed::JvLEDNegativeFlow, 683},
        {EAlarmLed::JvLEDThresholdExceedsFlow, 684},
    };
    TParamViewAlarm page;
    // Each switch is followed by UpdateLanguage, and every label must then equal its text in that
    // language, which must not be empty.
    for (const char* language : {"EN", "FR", "KR"}) {
        SetLanguage(language);
        page.UpdateLanguage();
        for (const Case& c : cases) {
            // LedLabels is indexed by the enum's underlying value.
            const QLabel* label = page.LedLabels[static_cast<std::size_t>(c.led)];
            ASSERT_NE(label, nullptr) << c.text;
            EXPECT_FALSE(GetText(c.text).empty()) << c.text;
            EXPECT_EQ(label->text().toStdString(), GetText(c.text)) << language << " " << c.text;
        }
    }
}

} // namespace

} // namespace params_ui_MeasurementPagesApply_test

// What a user can type into the pages' fields and the register tool that is no number the instrument
// should get: nothing typed, a text that is no number, a number beyond the field's limits. Each is
// refused with one message at its field before the first request; nothing reaches the simulator.
//
// The rows come from the forms: every edit field of every parameter page is either a number field the
// page's logic declares (and the rows run through each), or named below as a text, a shown value or a
// field with a check of its page's own. A field added to a form and to none of these fails the first
// test, so it cannot be left out of the checks unnoticed.

#include "params/ui/TParamAdjustRange.h"
#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamDisplay.h"
#include "params/ui/TParamExtrasView.h"
#include "params/ui/TParamFilter.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParamProfibusView.h"
#include "params/ui/TParamSetpointDelay.h"
#include "params/ui/TParamSignalView.h"
#include "params/ui/TParamViewAlarm.h"
#include "pressure/ui/TPressureControllerView.h"
#include "shell/ui/TfRegisterTool.h"

#include "../PageSimFixture.h"
#include "drivers/CDeviceTrelvan2.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Clock.h"
#include "shell/SProjectManager.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanInstrument.h"
#include "sim/TrelvanLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace params_ui_BadInputSendsNothing_test {

namespace {

// One page as the frame shows it, against the instrument that offers every field of it.
struct Page {
    const char* name = "";
    sim::InstrumentConfig config;
    // Functions written to 45 after the search (-1: as the simulator has them).
    int functions = -1;
    std::function<std::unique_ptr<TParamBaseOption>()> make;
    // Shows the page and sets it up so that its writes take every number field.
    std::function<void(TParamBaseOption&)> show;
    // The user's button that writes.
    std::function<void(TParamBaseOption&)> apply;
    // Edit fields whose text is written as text, or only shown (never written), by name.
    std::set<std::string> texts;
    // Number fields with a check of the page's own that the Part gives it (not declared), by name,
    // with the rows that check is given below.
    std::set<std::string> ownCheck;
    // Number fields whose page checks them by rules of its own, with their rows in that page's own
    // tests: the measuring range's input checks, the filter tick's silent refusal, the pressure
    // controller's save.
    std::set<std::string> ownTests;
};

sim::InstrumentConfig instrument(const char* version, bool controller = true) {
    sim::InstrumentConfig config;
    config.version = version;
    config.serial = 500415;
    config.controller = controller;
    return config;
}

Page page(const char* name, const sim::InstrumentConfig& config, int functions = -1) {
    Page p;
    p.name = name;
    p.config = config;
    p.functions = functions;
    return p;
}

template <class Form> std::unique_ptr<TParamBaseOption> make() {
    return std::make_unique<Form>();
}

void clickApply(TParamBaseOption& page) {
    page.markDirty(true);
    page.Timer2Timer();
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
}

void tick(QCheckBox* box, bool on) {
    if (box->isChecked() != on) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    ASSERT_EQ(box->isChecked(), on);
}

std::vector<Page> pages() {
    std::vector<Page> all;
    {
        Page p = page("Profibus", instrument("5.4.15"));
        p.config.profibus = true;
        p.make = make<TParamProfibusView>;
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamProfibusView&>(base);
            page.ShowPage();
            page.show();
            tick(page.CheckExpert, true);
            tick(page.CheckBoxProfiKeepLastValue, false);
            tick(page.chkIndexedAccess, true);
        };
        p.apply = [](TParamBaseOption& base) {
            QTest::mouseClick(static_cast<TParamProfibusView&>(base).btnProfibusSave, Qt::LeftButton);
        };
        // One or two hex digits each, checked by the page before anything is written.
        p.ownCheck = {"txtDataSlot", "txtDataIndex", "txtAddressSlot", "txtAddressIndex"};
        all.push_back(p);
    }
    {
        Page p = page("Set-point delay", instrument("5.4.15"));
        p.make = make<TParamSetpointDelay>;
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamSetpointDelay&>(base);
            page.ShowPage();
            page.show();
            tick(page.CheckboxSetpointDelayActive, true);
        };
        p.apply = clickApply;
        all.push_back(p);
    }
    {
        // A meter with the reverse-flow function: the threshold and the delay.
        Page p = page("Alarm", instrument("5.4.15", false), 0x04);
        p.make = make<TParamViewAlarm>;
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamViewAlarm&>(base);
            page.ShowPage();
            page.show();
        };
        p.apply = clickApply;
        p.texts = {"EditNegFlowCounter", "EditNegThresholdCounter"};
        all.push_back(p);
    }
    {
        // A controller measuring negative flow: the user-defined output ranges.
        Page p = page("Signals", instrument("5.4.15"), 9);
        p.make = make<TParamSignalView>;
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamSignalView&>(base);
            page.ShowPage();
            page.show();
            // The user-defined voltage range and the power-up set-point.
            const std::vector<QRadioButton*> outputs = page.Entries(page.MesswertButtons);
            ASSERT_GT(outputs.size(), std::size_t{CParamSignalViewLogic::kUserVoltageEntry});
            QTest::mouseClick(outputs[CParamSignalViewLogic::kUserVoltageEntry], Qt::LeftButton);
            tick(page.PowerUpSet, true);
        };
        p.apply = clickApply;
        all.push_back(p);
    }
    {
        Page p = page("Extras", instrument("5.4.15"));
        p.make = make<TParamExtrasView>;
        p.show = [](TParamBaseOption& base) { static_cast<TParamExtrasView&>(base).ShowPage(); };
        p.texts = {"txtLongGas", "txtMessstellenbezeichnung", "txt2ndTot"};
        all.push_back(p);
    }
    {
        Page p = page("Measuring range", instrument("5.4.15"));
        p.make = make<TParamAdjustRange>;
        p.show = [](TParamBaseOption& base) { static_cast<TParamAdjustRange&>(base).ShowPage(); };
        p.ownTests = {"LEditBereich",  "LEditDynamic", "LEditkn_scale", "LEditkn_unit", "LEditDensity",
                      "LabeledEditCaliMaxRange", "EditTemp", "EditDruck", "EditDichte"};
        all.push_back(p);
    }
    {
        Page p = page("Filter", instrument("5.4.15"));
        p.make = make<TParamFilter>;
        p.show = [](TParamBaseOption& base) { static_cast<TParamFilter&>(base).ShowPage(); };
        p.ownTests = {"EditFaktorDelta", "EditFilterFaktor",    "EditFilterRange",  "EditFilterSamples",
                      "EditLevel1",      "EditLevel2",          "EditMesswertfilter1", "EditSamplesDelta"};
        all.push_back(p);
    }
    {
        Page p = page("Pressure controller", instrument("6.0.11"));
        p.config.pressureController = true;
        p.make = make<TPressureControllerView>;
        p.show = [](TParamBaseOption& base) { static_cast<TPressureControllerView&>(base).ShowPage(); };
        p.texts = {"txtPControlPTagName"};
        p.ownTests = {"EditSollWert", "txtPControlFLimit", "EditDruckaufstartSollwertWert"};
        all.push_back(p);
    }
    {
        Page p = page("Tables", instrument("5.4.15"));
        p.make = make<TParamLutDaten>;
        p.show = [](TParamBaseOption& base) { static_cast<TParamLutDaten&>(base).ShowPage(); };
        p.texts = {"JvFilenameEdit1"};
        all.push_back(p);
    }
    {
        Page p = page("Backup", instrument("5.4.15"));
        p.make = make<TParamBackupCompare>;
        p.show = [](TParamBaseOption& base) { static_cast<TParamBackupCompare&>(base).ShowPage(); };
        all.push_back(p);
    }
    return all;
}

// The edit fields a user can type into: not a list's own line, not read-only.
std::vector<QLineEdit*> editFields(QWidget& form) {
    std::vector<QLineEdit*> fields;
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(edit->parentWidget()) && !edit->isReadOnly())
            fields.push_back(edit);
    return fields;
}

const CParamBaseOptionLogic::NumberField* declared(TParamBaseOption& page, const std::string& name) {
    for (const CParamBaseOptionLogic::NumberField& field : page.Logic().NumberFields())
        if (field.name == name)
            return &field;
    return nullptr;
}

class BadInputSendsNothing : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        SetDecimalSeparator('.');
        SProjectManager::DeleteInstance();
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        PageSim::TearDown();
    }
    void start(const Page& page) {
        serve(page.config);
        if (page.functions >= 0) {
            device->unlock();
            ASSERT_TRUE(device->setValueAsFloat(45, page.functions, true));
        }
    }
    // Types into the field as a user does: all of it replaced, key by key.
    static void type(QLineEdit* field, const std::string& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromStdString(text));
    }
    // The logs start empty; balloons are counted from here.
    void mark() {
        clearLogs();
        balloonsBefore_ = screen.balloons().size();
    }
    std::vector<FakeScreenServices::Balloon> newBalloons() const {
        const std::vector<FakeScreenServices::Balloon> all = screen.balloons();
        return {all.begin() + static_cast<std::ptrdiff_t>(balloonsBefore_), all.end()};
    }
    // One message at the field (a balloon there, or one box) since mark(), no request on the line.
    void expectRefused(const std::string& field, const std::string& row) {
        SCOPED_TRACE(field + " := '" + row + "'");
        EXPECT_TRUE(bus.requestLog().empty()) << bus.requestLog().size() << " requests went out";
        const std::vector<FakeScreenServices::Balloon> balloons = newBalloons();
        EXPECT_EQ(balloons.size() + screen.boxes().size(), 1u);
        if (!balloons.empty()) {
            EXPECT_EQ(balloons[0].anchor, field);
        }
        EXPECT_TRUE(screen.exceptionsWindows().empty());
    }
    std::size_t balloonsBefore_ = 0;
    void runRows(const char* pageName);
};

} // namespace

// Every field a user can type into is classified: a number field of its page (checked before the
// writes), a field with its page's own check, or a text or shown value. A new field is none of them.
TEST_F(BadInputSendsNothing, EveryEditFieldOfThePagesIsANumberFieldOrNamedAsNone) {
    serve(instrument("5.4.15"));
    for (const Page& page : pages()) {
        SCOPED_TRACE(page.name);
        const std::unique_ptr<TParamBaseOption> form = page.make();
        std::set<std::string> seen;
        for (QLineEdit* edit : editFields(*form)) {
            const std::string name = edit->objectName().toStdString();
            EXPECT_FALSE(name.empty()) << "an edit field without a name";
            seen.insert(name);
            const bool number = declared(*form, name) != nullptr;
            EXPECT_EQ(int(number) + int(page.texts.count(name)) + int(page.ownCheck.count(name)) +
                          int(page.ownTests.count(name)),
                      1)
                << name << " is no declared number field and not named as a text or with a check of its own";
        }
        for (const CParamBaseOptionLogic::NumberField& field : form->Logic().NumberFields())
            EXPECT_EQ(seen.count(field.name), 1u) << field.name << ": declared, but no field of the form";
        if (!form->Logic().NumberFields().empty() || !page.ownCheck.empty()) {
            EXPECT_TRUE(page.apply) << "a page with number fields needs the button its rows press";
        }
    }
}

// Each declared number field of a page, and each field with the page's own check, × nothing, a text
// that is no number, and a number beyond each limit it has. A form that refuses such keys in the
// field holds none of them after they were typed.
void BadInputSendsNothing::runRows(const char* pageName) {
    std::vector<Page> all = pages();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Page& p) { return std::string(p.name) == pageName; });
    ASSERT_NE(found, all.end());
    const Page& page = *found;
    start(page);
    std::vector<std::string> names;
    {
        const std::unique_ptr<TParamBaseOption> form = page.make();
        for (const CParamBaseOptionLogic::NumberField& field : form->Logic().NumberFields())
            names.push_back(field.name);
    }
    names.insert(names.end(), page.ownCheck.begin(), page.ownCheck.end());
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        std::vector<std::string> rows{"", "abc"};
        {
            const std::unique_ptr<TParamBaseOption> form = page.make();
            if (const auto* field = declared(*form, name)) {
                if (field->emptyLeftOut)
                    rows.erase(rows.begin());
                if (field->lowest)
                    rows.push_back(FloatToStr(*field->lowest - 1));
                if (field->highest)
                    rows.push_back(FloatToStr(*field->highest + 1));
            } else {
                rows = {"", "g", "100"}; // a byte in hex: no hex digit, three digits
            }
        }
        for (const std::string& row : rows) {
            const std::unique_ptr<TParamBaseOption> form = page.make();
            page.show(*form);
            if (HasFatalFailure())
                return;
            QLineEdit* edit = form->findChild<QLineEdit*>(QString::fromStdString(name));
            ASSERT_NE(edit, nullptr) << name;
            ASSERT_TRUE(edit->isEnabled() && edit->isVisibleTo(form.get())) << name << " can't be typed into";
            type(edit, row);
            if (edit->text().toStdString() != row) {
                // The form refuses such keys (a validator, a length): what it kept is another row
                // (the empty one, or a number within its limits).
                EXPECT_TRUE(edit->validator() != nullptr || edit->maxLength() < static_cast<int>(row.size()))
                    << name << " lost keys of '" << row << "' without refusing them";
                EXPECT_LT(edit->text().size(), static_cast<qsizetype>(row.size())) << name;
                continue;
            }
            mark();
            page.apply(*form);
            expectRefused(name, row);
        }
    }
}

TEST_F(BadInputSendsNothing, TheProfibusPageRefusesWhatIsNoNumberBeforeAnyRequest) {
    runRows("Profibus");
}

TEST_F(BadInputSendsNothing, TheSetpointDelayPageRefusesWhatIsNoNumberBeforeAnyRequest) {
    runRows("Set-point delay");
}

TEST_F(BadInputSendsNothing, TheAlarmPageRefusesWhatIsNoNumberBeforeAnyRequest) {
    runRows("Alarm");
}

TEST_F(BadInputSendsNothing, TheSignalsPageRefusesWhatIsNoNumberBeforeAnyRequest) {
    runRows("Signals");
}

// A line of the display page holding typed text that is no entry (or nothing) is no choice: its
// line would go out as code 0.
TEST_F(BadInputSendsNothing, ADisplayLineHoldingTypedTextThatIsNoEntryIsRefused) {
    sim::InstrumentConfig config = instrument("6.0.10");
    config.display = true;
    serve(config);
    for (int line = 0; line < 3; ++line) {
        for (const char* typed : {"xyz", ""}) {
            TParamDisplay page;
            page.ShowPage();
            page.show();
            QComboBox* list = page.ComboBoxColumn[static_cast<std::size_t>(line)];
            list->setFocus();
            list->lineEdit()->selectAll();
            QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
            QTest::keyClicks(list->lineEdit(), typed);
            mark();
            clickApply(page);
            expectRefused(list->objectName().toStdString(), typed);
        }
    }
    // An entry chosen again is taken.
    TParamDisplay page;
    page.ShowPage();
    page.show();
    QComboBox* list = page.ComboBoxColumn[1];
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), "xyz");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_GE(list->currentIndex(), 0);
    mark();
    clickApply(page);
    EXPECT_EQ(writes(614).size(), 1u);
    EXPECT_TRUE(newBalloons().empty());
}

// A register of the second series kept in one byte: the tool knows its width and refuses what it
// cannot hold at the check of the value (text 96), stays open, and sends nothing.
TEST_F(BadInputSendsNothing, TheRegisterToolRefusesWhatASecondSeriesByteCannotHold) {
    sim::TrelvanConfig config;
    config.serial = 200505;
    sim::SimDeviceDb db(program.builtDatabase);
    sim::PlantSettings plant;
    plant.noise = 0.0;
    sim::TrelvanLine line(sim::TrelvanInstrument::create(config, db, clock, plant));
    platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
    lineSettings.baudRate = 115200;
    ASSERT_TRUE(line.start(lineSettings)) << line.lastError();
    CInterfaceSettings settings(line.path());
    settings.protocol = 0;
    settings.baudRate = 115200;
    CDeviceContainer* container = CDeviceContainer::getInstance();
    ASSERT_TRUE(container->addTrelvanDevice(true, std::make_shared<CDeviceTrelvan2>(-1, settings), "200505"));
    const std::shared_ptr<CDeviceNew> trelvan = container->getDeviceByName("200505");
    ASSERT_TRUE(trelvan);

    struct Row {
        const char* value;
        bool refused;
    };
    for (const Row row :
         {Row{"300", true}, Row{"256", true}, Row{"abc", true}, Row{"", true}, Row{"255", false}}) {
        SCOPED_TRACE(row.value);
        TfRegisterTool tool(nullptr, trelvan.get());
        tool.show();
        const int index = tool.cbCmdCode->findText("EepromByte1021", Qt::MatchContains);
        ASSERT_GE(index, 0);
        tool.cbCmdCode->setCurrentIndex(index);
        emit tool.cbCmdCode->activated(index);
        screen.clear();
        line.clearLineLog();
        tool.eValue->setText(row.value);
        QTest::mouseClick(tool.bWrite, Qt::LeftButton);
        if (row.refused) {
            EXPECT_TRUE(line.lineLog().empty()) << line.lineLog().size() << " lines went out";
            ASSERT_EQ(screen.boxes().size(), 1u);
            EXPECT_EQ(screen.boxes()[0].text.rfind(GetText(96), 0), 0u) << screen.boxes()[0].text;
            EXPECT_FALSE(tool.Logic().closeRequested);
            EXPECT_TRUE(tool.isVisible()) << "the tool stays open";
        } else {
            EXPECT_FALSE(line.lineLog().empty());
            EXPECT_TRUE(screen.boxes().empty());
        }
    }
    container->deleteAllDevices(false);
    line.stop();
}

} // namespace params_ui_BadInputSendsNothing_test

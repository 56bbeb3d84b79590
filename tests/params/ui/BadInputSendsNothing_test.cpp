// What a user can type into the pages' fields and the register tool that is no number the instrument
// should get: nothing typed, a text that is no number, a number beyond the field's limits. Each is
// refused with one message at its field before the first request; nothing reaches the simulator. And
// what a user may type for a number ("8,5", "1e3", " 16"): the value the check takes is the one written.
//
// The rows come from the forms: every edit field of every parameter page is either a number field the
// page's logic declares (and the rows run through each), or named below as a text, a shown value or a
// field with a check of its page's own. A field added to a form and to none of these fails the first
// test, so it cannot be left out of the checks unnoticed.
//
// The windows and dialogs outside the pages that write a typed number (the pressure set-up window and
// its set panels, the zero-point shift window, the register tool, the pressure page's own fields) have
// rows of their own, each field judged against the register it goes to; every form of the program that
// makes an edit field is named, with its rows or with why it needs none.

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
#include "pressure/ui/TFormAnalogNullpunktVerschiebung.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "pressure/ui/TPidSettingsView.h"
#include "pressure/ui/TPressContSetup.h"
#include "pressure/ui/TPressureControllerPIDSettings.h"
#include "pressure/ui/TPressureControllerView.h"
#include "pressure/ui/TPressurePIDControllerView.h"
#include "pressure/ui/TPressureView.h"
#include "shell/ui/TfRegisterTool.h"
#include "correction/ui/TFormRefConditions.h"

#include "../PageSimFixture.h"
#include "RefConditionsPopup.h"
#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceTrelvan2.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/TUnitConverter.h"
#include "platform/Clock.h"
#include "pressure/CFlowPidTuning.h"
#include "pressure/CPressurePidTuning.h"
#include "pressure/FlowPidTuningRules.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanInstrument.h"
#include "sim/TrelvanLine.h"
#include "support/SourceFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace params_ui_BadInputSendsNothing_test {

namespace {

// What a field takes as a number: a whole one, any number single precision holds, or one or two
// hexadecimal digits (no decimal text stands for such a number).
enum class Kind { Whole, Number, Hex };

// A number field that its page checks by rules of its own (not declared): the rows it is given, the
// button that writes it when not the page's, and how many messages a refusal gives (none where the
// page refuses silently, as the filter's tick does).
struct OwnCheck {
    OwnCheck(std::vector<std::string> rows = {}, std::function<void(TParamBaseOption&)> apply = {},
             std::size_t messages = 1, Kind kind = Kind::Number)
        : rows(std::move(rows)), apply(std::move(apply)), messages(messages), kind(kind) {}
    std::vector<std::string> rows;
    std::function<void(TParamBaseOption&)> apply;
    std::size_t messages = 1;
    Kind kind = Kind::Number;
    // Rows whose check reads the instrument (a limit it holds): only writes count as sent.
    std::vector<std::string> readingRows;
};

// Ways a user types a number, with the verdict of each field kind: taken as this number (exactly as
// its plain text is taken, or refused where that is), or refused (none). A whole field takes digits
// with a sign and blanks around them only; no field takes a hexadecimal text or one beyond the largest
// single; a field of hexadecimal digits takes none of these as the number they are.
struct TypedNumber {
    const char* text;
    std::optional<double> number;
    std::optional<double> whole;
};
const TypedNumber kTypedNumbers[] = {
    {"8.5", 8.5, std::nullopt},     {"8,5", 8.5, std::nullopt},       {"8.", 8.0, std::nullopt},
    {"1e3", 1000.0, std::nullopt},  {" 16", 16.0, 16.0},              {"0x10", std::nullopt, std::nullopt},
    {"1e39", std::nullopt, std::nullopt}, {"1e40", std::nullopt, std::nullopt},
    {"-1e40", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt},
    {"nan", std::nullopt, std::nullopt},
};

// The number a typed text stands for in a field of that kind; none where the field refuses it.
std::optional<double> numberIn(Kind kind, const TypedNumber& typed) {
    switch (kind) {
    case Kind::Number:
        return typed.number;
    case Kind::Whole:
        return typed.whole;
    case Kind::Hex:
        return std::nullopt;
    }
    return std::nullopt;
}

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
    // Sets the instrument up after the search (its flow unit).
    std::function<void(CDeviceNew&)> prepare;
    // Edit fields whose text is written as text, or only shown (never written), by name.
    std::set<std::string> texts;
    // Number fields with a check of the page's own that the Part gives it (not declared), by name,
    // with their rows.
    std::map<std::string, OwnCheck> ownCheck;
    // The page reads while it is shown (the filter's graphs): only writes count as sent.
    bool readsWhileShown = false;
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
        // One or two hex digits each, checked by the page before anything is written: no hex digit,
        // three digits.
        for (const char* field : {"txtDataSlot", "txtDataIndex", "txtAddressSlot", "txtAddressIndex"})
            p.ownCheck[field] = {{"", "g", "100"}, {}, 1, Kind::Hex};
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
        // A unit of normal flow: the reference conditions are the unit's own, shown and not typed.
        Page p = page("Measuring range", instrument("5.4.15"));
        p.make = make<TParamAdjustRange>;
        p.prepare = [](CDeviceNew& device) { ASSERT_TRUE(device.setValue(FlowEinheit, "ln/min", true)); };
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamAdjustRange&>(base);
            page.ShowPage();
            page.show();
            tick(page.CheckExpert, true);
        };
        p.apply = clickApply;
        p.ownCheck["LEditBereich"] = {{"", "abc", "0", "-1"}};
        p.ownCheck["LEditDynamic"] = {{"", "abc", "-1"}, {}, 1, Kind::Whole};
        // Shown only: the unit factor written is the one held, density and calibration are disabled.
        // The reference conditions of a standard unit are handed to their popup, which checks what
        // is written (its own tests); under any other unit they are disabled.
        p.texts = {"LEditkn_unit", "LEditDensity", "LabeledEditCaliMaxRange",
                   "EditDichte",   "EditTemp",     "EditDruck"};
        all.push_back(p);
    }
    {
        // No Apply: the page's 50 ms tick writes what changed and passes the range check, and refuses
        // the rest without a word. The step set-points are written by their radio buttons.
        Page p = page("Filter", instrument("5.4.15"));
        p.make = make<TParamFilter>;
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamFilter&>(base);
            page.ShowPage();
            page.show();
            tick(page.CheckExpert, true);
        };
        p.readsWhileShown = true;
        // Three ticks of the page's timer run.
        const auto ticks = [](TParamBaseOption& base) {
            auto& page = static_cast<TParamFilter&>(base);
            int count = 0;
            const QMetaObject::Connection counting =
                QObject::connect(page.Timer1, &QTimer::timeout, &page, [&count] { ++count; });
            EXPECT_TRUE(QTest::qWaitFor([&] { return count >= 3; }, 10000));
            QObject::disconnect(counting);
        };
        const struct {
            const char* field;
            const char* below;
            const char* above;
        } expert[] = {
            {"EditMesswertfilter1", "0", "2401"}, {"EditFilterFaktor", "0", "2401"},
            {"EditFilterSamples", "0", "101"},    {"EditFilterRange", "-1", "101"},
            {"EditSamplesDelta", "0", "101"},     {"EditFaktorDelta", "0", "101"},
        };
        for (const auto& e : expert)
            p.ownCheck[e.field] = {{"", "abc", e.below, e.above},
                                   ticks,
                                   0,
                                   std::string(e.field) == "EditFilterRange" ? Kind::Number : Kind::Whole};
        const auto level = [](const char* radio) {
            return [radio](TParamBaseOption& base) {
                QTest::mouseClick(base.findChild<QRadioButton*>(radio), Qt::LeftButton);
            };
        };
        p.ownCheck["EditLevel1"] = {{"", "abc", "101"}, level("RadioLevel1"), 0};
        p.ownCheck["EditLevel2"] = {{"", "abc", "101"}, level("RadioLevel2"), 0};
        all.push_back(p);
    }
    {
        // A controller with the start-up set-point; the flow limit and the start-up set-point ticked.
        Page p = page("Pressure controller", instrument("6.0.11"));
        p.config.pressureController = true;
        p.make = make<TPressureControllerView>;
        p.show = [](TParamBaseOption& base) {
            auto& page = static_cast<TPressureControllerView&>(base);
            page.ShowPage();
            page.show();
            tick(page.chkPControlFLimit, true);
            tick(page.CheckBoxDruckAufstartSollwertAktiv, true);
        };
        p.apply = [](TParamBaseOption& base) {
            QTest::mouseClick(static_cast<TPressureControllerView&>(base).btnSavePress, Qt::LeftButton);
        };
        p.texts = {"txtPControlPTagName"};
        // Beyond the instrument's pressure scale either way: the scale is read to check it.
        p.ownCheck["EditSollWert"] = {{"", "abc"}};
        p.ownCheck["EditSollWert"].readingRows = {"-1000000", "1000000"};
        // An active flow limit of 0 is refused as no limit.
        p.ownCheck["txtPControlFLimit"] = {{"", "abc", "0"}};
        p.ownCheck["EditDruckaufstartSollwertWert"] = {{"", "abc"}};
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

struct BoundRow;

class BadInputSendsNothing : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        SetDecimalSeparator('.');
        SProjectManager::DeleteInstance();
        // The tuning views' recordings name their signals by it, as in the program.
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
    }
    void TearDown() override {
        CInstrumentOwners::Instance().Clear();
        DestroyIDTransformer();
        SProjectManager::DeleteInstance();
        PageSim::TearDown();
    }
    void start(const Page& page) {
        serve(page.config);
        if (page.functions >= 0) {
            device->unlock();
            ASSERT_TRUE(device->setValueAsFloat(45, page.functions, true));
        }
        if (page.prepare)
            page.prepare(*device);
        clearLogs();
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
    // `messages` at the field (a balloon there, or a box) since mark(), nothing on the line: no
    // request, or no write where the page reads while it is shown.
    void expectRefused(const std::string& field, const std::string& row, std::size_t messages = 1,
                       bool reads = false) {
        SCOPED_TRACE(field + " := '" + row + "'");
        std::size_t sent = 0;
        for (const sim::ModbusRequest& request : bus.requestLog())
            sent += !reads || request.function == 6 || request.function == 16 ? 1 : 0;
        EXPECT_EQ(sent, 0u) << sent << (reads ? " writes" : " requests") << " went out";
        const std::vector<FakeScreenServices::Balloon> balloons = newBalloons();
        EXPECT_EQ(balloons.size() + screen.boxes().size(), messages);
        for (const FakeScreenServices::Balloon& balloon : balloons)
            EXPECT_EQ(balloon.anchor, field);
        EXPECT_TRUE(screen.exceptionsWindows().empty());
    }
    std::size_t balloonsBefore_ = 0;
    // The rows that are no number the field takes, or (typedNumbers) the ways a user types a number.
    void runRows(const char* pageName, bool typedNumbers = false);
    // The rows of a window outside the pages, by its name.
    void runWindow(const char* name);
    // The rows of bounds, each from the instrument as it was served.
    void runBoundRows(const sim::InstrumentConfig& config, const std::vector<BoundRow>& rows);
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
            EXPECT_EQ(int(number) + int(page.texts.count(name)) + int(page.ownCheck.count(name)), 1)
                << name << " is no declared number field and not named as a text or with a check of its own";
        }
        for (const CParamBaseOptionLogic::NumberField& field : form->Logic().NumberFields())
            EXPECT_EQ(seen.count(field.name), 1u) << field.name << ": declared, but no field of the form";
        if (!form->Logic().NumberFields().empty()) {
            EXPECT_TRUE(page.apply) << "a page with number fields needs the button its rows press";
        }
        for (const auto& [name, own] : page.ownCheck) {
            EXPECT_TRUE(own.apply || page.apply) << name << " needs the button its rows press";
            EXPECT_EQ(seen.count(name), 1u) << name << ": named, but no field of the form";
        }
    }
}

// Each declared number field of a page, and each field with the page's own check, × nothing, a text
// that is no number, and a number beyond each limit it has: refused, nothing sent. Or × the ways a
// user types a number (kTypedNumbers), each with its verdict for the field's kind: taken, it does to
// the instrument exactly what its plain text does (8.5 for "8,5", 16 for " 16"), refused only where
// the plain text is (beyond the field's limits); where the field holds no such number (8.5 in a whole
// field, 1e39 anywhere) it is refused. A form that refuses such keys in the field holds none of them
// after they were typed.
void BadInputSendsNothing::runRows(const char* pageName, bool typedNumbers) {
    std::vector<Page> all = pages();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Page& p) { return std::string(p.name) == pageName; });
    ASSERT_NE(found, all.end());
    const Page& page = *found;
    start(page);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(instruments.size(), 1u);
    sim::SimInstrument& instrument = *instruments[0];
    // Every row starts from the instrument as it is now, and from a program that knows none of it.
    const std::shared_ptr<const sim::SimInstrument::State> before = instrument.saveState();
    const auto restore = [&] {
        instrument.restoreState(*before);
        device->forgetInstrumentValues();
    };
    // Each field with its rows, its button, the messages a refusal gives and what it takes.
    struct Field {
        std::string name;
        std::vector<std::string> rows;
        std::function<void(TParamBaseOption&)> apply;
        std::size_t messages = 1;
        std::vector<std::string> readingRows;
        Kind kind = Kind::Number;
    };
    std::vector<Field> fields;
    {
        const std::unique_ptr<TParamBaseOption> form = page.make();
        for (const CParamBaseOptionLogic::NumberField& field : form->Logic().NumberFields()) {
            Field f{field.name, {"", "abc"}, page.apply, 1, {}, field.whole ? Kind::Whole : Kind::Number};
            if (field.emptyLeftOut)
                f.rows.erase(f.rows.begin());
            if (field.lowest)
                f.rows.push_back(FloatToStr(*field.lowest - 1));
            if (field.highest)
                f.rows.push_back(FloatToStr(*field.highest + 1));
            fields.push_back(f);
        }
    }
    for (const auto& [name, own] : page.ownCheck)
        fields.push_back({name, own.rows, own.apply ? own.apply : page.apply, own.messages, own.readingRows, own.kind});
    ASSERT_FALSE(fields.empty());
    // The row typed into a fresh form as a user types it, and the field's button pressed; null when
    // the form refused keys of it (a validator, a length) and holds another row.
    const auto enter = [&](const Field& field, const std::string& row) -> std::unique_ptr<TParamBaseOption> {
        restore();
        std::unique_ptr<TParamBaseOption> form = page.make();
        page.show(*form);
        if (HasFatalFailure())
            return nullptr;
        QLineEdit* edit = form->findChild<QLineEdit*>(QString::fromStdString(field.name));
        EXPECT_NE(edit, nullptr) << field.name;
        if (!edit)
            return nullptr;
        EXPECT_TRUE(edit->isEnabled() && edit->isVisibleTo(form.get())) << field.name << " can't be typed into";
        type(edit, row);
        if (edit->text().toStdString() != row) {
            EXPECT_TRUE(edit->validator() != nullptr || edit->maxLength() < static_cast<int>(row.size()))
                << field.name << " lost keys of '" << row << "' without refusing them";
            EXPECT_LT(edit->text().size(), static_cast<qsizetype>(row.size())) << field.name;
            return nullptr;
        }
        mark();
        field.apply(*form);
        return form;
    };
    // The first registers written since mark().
    const auto writtenStarts = [&] {
        std::set<std::uint16_t> starts;
        for (const sim::ModbusRequest& request : bus.requestLog())
            if (request.function == 6 || request.function == 16)
                starts.insert(request.start);
        return starts;
    };
    // What the instrument holds now in the registers of these parameters' first addresses.
    const auto holds = [&](const std::set<std::uint16_t>& starts) {
        std::map<std::uint16_t, std::vector<std::uint16_t>> words;
        for (std::uint16_t start : starts)
            words[start] = instrument.selectedTableWords(device->getOrderIdByAddress(start));
        return words;
    };
    // Errors and questions since mark(); a hint a field gives when it takes the focus is none.
    const auto messages = [&] {
        const std::vector<FakeScreenServices::Balloon> balloons = newBalloons();
        return screen.boxes().size() +
               static_cast<std::size_t>(std::count_if(balloons.begin(), balloons.end(), [](const auto& balloon) {
                   return balloon.icon != BalloonIcon::Information;
               }));
    };
    for (const Field& field : fields) {
        ASSERT_TRUE(field.apply) << field.name << " has no button that writes it";
        std::vector<std::string> rows = typedNumbers ? std::vector<std::string>{} : field.rows;
        if (!typedNumbers)
            rows.insert(rows.end(), field.readingRows.begin(), field.readingRows.end());
        for (const std::string& row : rows) {
            const bool reads = page.readsWhileShown ||
                               std::count(field.readingRows.begin(), field.readingRows.end(), row) > 0;
            const std::unique_ptr<TParamBaseOption> form = enter(field, row);
            if (HasFatalFailure())
                return;
            if (form)
                expectRefused(field.name, row, field.messages, reads);
        }
        if (!typedNumbers)
            continue;
        // A check that reads the instrument (a limit it holds) reads for these rows too.
        const bool reads = page.readsWhileShown || !field.readingRows.empty();
        for (const TypedNumber& typed : kTypedNumbers) {
            SCOPED_TRACE(field.name + " := '" + typed.text + "'");
            const std::optional<double> number = numberIn(field.kind, typed);
            if (!number) {
                const std::unique_ptr<TParamBaseOption> form = enter(field, typed.text);
                if (HasFatalFailure())
                    return;
                if (form)
                    expectRefused(field.name, typed.text, field.messages, reads);
                continue;
            }
            // What the plain text of the number does, from the same start.
            std::set<std::uint16_t> plainStarts;
            std::map<std::uint16_t, std::vector<std::uint16_t>> plainHolds;
            std::size_t plainMessages = 0;
            {
                const std::unique_ptr<TParamBaseOption> form = enter(field, FloatToStr(*number));
                if (HasFatalFailure())
                    return;
                if (!form)
                    continue;
                plainStarts = writtenStarts();
                plainHolds = holds(plainStarts);
                plainMessages = messages();
            }
            const std::unique_ptr<TParamBaseOption> form = enter(field, typed.text);
            if (HasFatalFailure())
                return;
            if (!form)
                continue;
            const std::set<std::uint16_t> rowStarts = writtenStarts();
            if (plainStarts.empty() && plainMessages == field.messages) {
                // The plain text is beyond the field's limits: so is the number typed this way.
                expectRefused(field.name, typed.text, field.messages, reads);
                continue;
            }
            // Taken as its plain text is: the instrument ends as the plain text leaves it, with the same
            // messages. A field that refuses this way of typing the number fails here.
            EXPECT_FALSE(rowStarts.empty() && plainStarts.size() > 0) << "refused, as its plain text is not";
            EXPECT_EQ(messages(), plainMessages);
            EXPECT_TRUE(screen.exceptionsWindows().empty());
            std::set<std::uint16_t> starts = plainStarts;
            starts.insert(rowStarts.begin(), rowStarts.end());
            const std::map<std::uint16_t, std::vector<std::uint16_t>> rowHolds = holds(starts);
            // A register the plain text left alone holds what it held before.
            restore();
            for (std::uint16_t start : starts)
                if (!plainHolds.count(start))
                    plainHolds[start] = holds({start})[start];
            EXPECT_EQ(rowHolds, plainHolds) << "the registers first written at these addresses differ";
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

TEST_F(BadInputSendsNothing, TheMeasuringRangePageRefusesWhatIsNoNumberBeforeAnyRequest) {
    runRows("Measuring range");
}

// The filter's tick refuses without a word; it writes nothing of what it refused.
TEST_F(BadInputSendsNothing, TheFilterPageWritesNothingThatIsNoNumberOrOutOfItsRange) {
    runRows("Filter");
}

TEST_F(BadInputSendsNothing, ThePressureControllersSaveRefusesWhatIsNoNumberBeforeAnyRequest) {
    runRows("Pressure controller");
}

// A number typed as "8,5", "8.", "1e3", " 16" or "0x10" is written as the number it is, exactly as its
// plain text, or refused with the field's message; a whole field has no 8.5, no field holds 1e40.
TEST_F(BadInputSendsNothing, TheProfibusPageWritesATypedNumberExactlyOrNothing) {
    runRows("Profibus", true);
}

TEST_F(BadInputSendsNothing, TheSetpointDelayPageWritesATypedNumberExactlyOrNothing) {
    runRows("Set-point delay", true);
}

TEST_F(BadInputSendsNothing, TheAlarmPageWritesATypedNumberExactlyOrNothing) {
    runRows("Alarm", true);
}

TEST_F(BadInputSendsNothing, TheSignalsPageWritesATypedNumberExactlyOrNothing) {
    runRows("Signals", true);
}

TEST_F(BadInputSendsNothing, TheMeasuringRangePageWritesATypedNumberExactlyOrNothing) {
    runRows("Measuring range", true);
}

// The tick's whole values: "8.5" goes out neither as 0 (the text converted as an integer) nor as 8.
TEST_F(BadInputSendsNothing, TheFilterPageWritesATypedNumberExactlyOrNothing) {
    runRows("Filter", true);
}

TEST_F(BadInputSendsNothing, ThePressureControllersSaveWritesATypedNumberExactlyOrNothing) {
    runRows("Pressure controller", true);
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

// ---------------------------------------------------------------- the windows outside the pages

namespace {

// What a register holds by the cast type of the instrument's map: a single, or a whole number within
// its width. The test's own table, so that the program's judgement is what the rows check.
struct Held {
    bool single = true;
    double lowest = -FLT_MAX;
    double highest = FLT_MAX;
};

Held heldBy(int castType) {
    switch (castType) {
    case ctInt16:
        return {false, -32768.0, 32767.0};
    case ctUInt16Byte:
    case ctUInt16:
        return {false, 0.0, 65535.0};
    case ctUInt32:
        // As the drivers hand values on: signed 32-bit.
        return {false, 0.0, 2147483647.0};
    default:
        return {};
    }
}

// A number field of a window: the register it is written to, the set panel that holds it, the field's
// own limits.
struct WindowNumber {
    std::string field;
    int orderId = 0;
    // The pressure PID set whose panel holds the field, chosen in the set list first (-1: none).
    int set = -1;
    std::optional<double> lowest;
    std::optional<double> highest;
    // A limit of 0 is no limit (the flow limit): a number whose single is 0 is refused.
    bool zeroRefused = false;
    // A refusal gives one box (the register tool) instead of one balloon at the field.
    bool box = false;
    // A number beyond the field's own limits is taken as the nearest of them (a tuning bar's end).
    bool clamped = false;
};

// A window or dialog that writes a typed number, opened on one instrument as a user opens it.
struct Window {
    const char* name = "";
    sim::InstrumentConfig config;
    // Sets the instrument up after the search.
    std::function<void(CDeviceNew&)> prepare;
    // Opens the window with the field's register chosen where the window chooses one.
    std::function<std::unique_ptr<QWidget>(const std::shared_ptr<CDeviceNew>&, const WindowNumber&)> open;
    // The button that writes.
    std::function<void(QWidget&)> apply;
    std::vector<WindowNumber> numbers;
    // Its other edit fields, by name: texts, values only shown, a register's address, a panel's twin.
    std::set<std::string> others;
};

WindowNumber numberField(std::string field, int orderId, int set = -1) {
    WindowNumber number;
    number.field = std::move(field);
    number.orderId = orderId;
    number.set = set;
    return number;
}

// A tuning view's PID field, written into PID set 2: a number beyond its bar's range is the bar's end.
WindowNumber barField(std::string field, int orderId, const TPidBar& bar) {
    WindowNumber number = numberField(std::move(field), orderId, 2);
    number.lowest = bar.min;
    number.highest = bar.max;
    number.clamped = true;
    return number;
}

sim::InstrumentConfig pressureController() {
    sim::InstrumentConfig config = instrument("6.0.11");
    config.pressureController = true;
    return config;
}

void click(QWidget& window, const char* button) {
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
}

std::vector<Window> windows() {
    std::vector<Window> all;
    {
        // The set-up window and its five set panels; every set's gains, each in its own panel.
        Window w;
        w.name = "Pressure set-up";
        w.config = pressureController();
        // A pressure mode, so that Save asks for none; a zero below 0, so that a full scale of 0 is
        // above it.
        w.prepare = [](CDeviceNew& device) {
            ASSERT_TRUE(device.setValue(ControlMode, "5", true));
            ASSERT_TRUE(device.setValue(Press_Scale_min, "-1", true));
        };
        w.open = [](const std::shared_ptr<CDeviceNew>& device, const WindowNumber& number) {
            auto form = std::make_unique<TFormPressureControllerForm>(nullptr, device);
            form->show();
            if (number.set >= 0)
                form->ComboBoxReglerPara->setCurrentIndex(number.set);
            return std::unique_ptr<QWidget>(std::move(form));
        };
        w.apply = [](QWidget& form) { click(form, "btnSave"); };
        using Form = CPressureControllerFormLogic;
        WindowNumber filter = numberField(Form::kFilterField, 601);
        filter.lowest = 0;
        filter.highest = Form::kFilterMax;
        w.numbers = {numberField(Form::kScaleMinField, Press_Scale_min),
                     numberField(Form::kScaleMaxField, Press_Scale_max),
                     numberField(Form::kK0Field, Press_k0), numberField(Form::kK1Field, Press_k1), filter};
        // The set shown at opening and the last one, chosen in the list; the panels of the sets
        // between are the same panel again.
        for (int set = 0; set < Form::kSetCount; ++set) {
            for (const auto& [gain, orderId] :
                 {std::pair{"EditKp", Press_Kp}, {"EditKi", Press_Ki}, {"EditKd", Press_Kd}}) {
                if (set == 0 || set == Form::kSetCount - 1)
                    w.numbers.push_back(numberField(Form::GainFieldName(gain, set), orderId, set));
                else
                    w.others.insert(Form::GainFieldName(gain, set));
            }
            // Hidden, never read or written.
            w.others.insert(Form::GainFieldName("EditN", set));
        }
        w.others.insert(Form::kUnitField);
        all.push_back(w);
    }
    for (const bool voltage : {true, false}) {
        Window w;
        w.name = voltage ? "Zero-point shift, voltage input" : "Zero-point shift, current input";
        w.config = pressureController();
        w.prepare = [voltage](CDeviceNew& device) {
            ASSERT_TRUE(device.setValue(VoltageOutActive, voltage ? "1" : "0", true));
        };
        w.open = [](const std::shared_ptr<CDeviceNew>& device, const WindowNumber&) {
            auto window = std::make_unique<TFormAnalogNullpunktVerschiebung>(nullptr, device);
            window->show();
            // Its live readings would be requests of their own.
            window->TimerNullpunktVerschiebung->stop();
            return std::unique_ptr<QWidget>(std::move(window));
        };
        w.apply = [](QWidget& window) { click(window, "btnSave"); };
        w.numbers = {numberField(CAnalogZeroShiftLogic::kEditName, voltage ? AdcVoltage_k0 : AdcCurrent_k0)};
        w.others = {"EditAnalogEingang"};
        all.push_back(w);
    }
    {
        // The value field by key name, for a register of each number type.
        Window w;
        w.name = "Register tool";
        w.config = pressureController();
        w.open = [](const std::shared_ptr<CDeviceNew>& device, const WindowNumber& number) {
            auto tool = std::make_unique<TfRegisterTool>(nullptr, device.get());
            tool->show();
            std::string key;
            for (const auto& [name, id] : device->getKeyNames())
                if (id == number.orderId)
                    key = name;
            const int index = tool->cbCmdCode->findText(QString::fromStdString(key), Qt::MatchExactly);
            EXPECT_GE(index, 0) << key;
            tool->cbCmdCode->setCurrentIndex(index);
            emit tool->cbCmdCode->activated(index);
            return std::unique_ptr<QWidget>(std::move(tool));
        };
        w.apply = [](QWidget& tool) { click(tool, "bWrite"); };
        for (const int orderId : {int(Press_k0), int(AdcVoltage_k0), 601, int(SensorSN)}) {
            WindowNumber number = numberField("eValue", orderId);
            number.box = true;
            w.numbers.push_back(number);
        }
        // The instrument's slave address, shown, and the register's address, which chooses the register.
        w.others = {"eSlaveAdr", "eRegAdr", "eRegAdrDec"};
        all.push_back(w);
    }
    {
        // The pressure page's own fields, written by its Save.
        Window w;
        w.name = "Pressure page";
        w.config = pressureController();
        w.open = [](const std::shared_ptr<CDeviceNew>&, const WindowNumber&) {
            auto page = std::make_unique<TPressureControllerView>();
            page->ShowPage();
            page->show();
            tick(page->chkPControlFLimit, true);
            tick(page->CheckBoxDruckAufstartSollwertAktiv, true);
            return std::unique_ptr<QWidget>(std::move(page));
        };
        w.apply = [](QWidget& page) { click(page, "btnSavePress"); };
        WindowNumber limit = numberField(CPressureControllerViewLogic::kFlowLimitField, Press_FlowLimit);
        limit.zeroRefused = true;
        w.numbers = {numberField(CPressureControllerViewLogic::kSetpointField, Press_Setpoint), limit,
                     numberField(CPressureControllerViewLogic::kStartupField,
                                 CPressureControllerViewLogic::kStartupSetpointId)};
        w.others = {CPressureControllerViewLogic::kTagField};
        all.push_back(w);
    }
    {
        // The flow tuning view's PID fields beside their bars, written by its Apply into the set the
        // instrument names. The view starts a recording when it loads; it is stopped before anything
        // is typed, so that only the view's own writes go over the line.
        Window w;
        w.name = "Flow tuning";
        w.config = instrument("6.0.10");
        w.prepare = [](CDeviceNew& device) { ASSERT_TRUE(device.setValue(PidSelect, "2", true)); };
        w.open = [](const std::shared_ptr<CDeviceNew>&, const WindowNumber&) {
            auto host = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(host.get());
            auto* view = new TPidSettingsView(host.get());
            layout->addWidget(view);
            host->show();
            view->LoadFromDevice();
            view->Chart()->BtnStopClick();
            return host;
        };
        w.apply = [](QWidget& host) { click(host, "ButtonChangePID"); };
        const TPidBarRanges ranges = PidBarRanges("6.0.10");
        const int ids[] = {Kp, Ki, Kd, N};
        for (int f = 0; f < 4; ++f)
            w.numbers.push_back(barField(kPidFieldNames[f], ids[f], ranges.bars[f]));
        // The set-point goes to the recording, a valve value through it: judged as every typed
        // number is, by the view's own tests.
        w.others = {CFlowPidTuning::kSetpointAnchor};
        all.push_back(w);
    }
    {
        // The pressure tuning view's PID fields, as the flow view's; its N field stays hidden.
        Window w;
        w.name = "Pressure tuning";
        w.config = pressureController();
        w.prepare = [](CDeviceNew& device) { ASSERT_TRUE(device.setValue(Press_PIDSelect, "2", true)); };
        w.open = [](const std::shared_ptr<CDeviceNew>&, const WindowNumber&) {
            auto host = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(host.get());
            auto* view = new TPressureControllerPIDSettings(host.get());
            layout->addWidget(view);
            host->show();
            view->LoadFromDevice();
            view->Chart()->BtnStopClick();
            return host;
        };
        w.apply = [](QWidget& host) { click(host, "BitBtn1"); };
        const TPidBarRanges ranges = CPressurePidTuning::BarRanges("6.0.11");
        const int ids[] = {Press_Kp, Press_Ki, Press_Kd};
        for (int f = 0; f < 3; ++f)
            w.numbers.push_back(barField(CPressurePidTuning::kPidAnchors[f], ids[f], ranges.bars[f]));
        w.others = {CPressurePidTuning::kPidAnchors[3], CPressurePidTuning::kFieldAnchors[0],
                    CPressurePidTuning::kFieldAnchors[1]};
        all.push_back(w);
    }
    return all;
}

// One text typed into a number field: refused, or the number the register then holds.
struct TypedRow {
    std::string text;
    std::optional<double> written;
};

// The rows of a field of that kind: nothing, no number, no number a single holds; "3"; for a single
// field a valid single, "8,5" and 1e-50, whose nearest single is 0 (taken as that 0); for a whole
// field 3.7, and 40000, 70000 and -5 each taken only where the register and the field hold it.
std::vector<TypedRow> typedRows(const Held& held, const WindowNumber& number) {
    const double lowest = std::max(held.lowest, number.lowest.value_or(-DBL_MAX));
    const double highest = std::min(held.highest, number.highest.value_or(DBL_MAX));
    const auto within = [&](double value) {
        if (number.clamped)
            return std::optional(std::clamp(value, lowest, highest));
        return value >= lowest && value <= highest && !(number.zeroRefused && value == 0.0)
                   ? std::optional(value)
                   : std::nullopt;
    };
    std::vector<TypedRow> rows = {{"", {}},    {"abc", {}},  {"inf", {}},
                                  {"nan", {}}, {"1e39", {}}, {"3", within(3)}};
    if (held.single) {
        rows.push_back({"2.5", within(2.5)});
        rows.push_back({"8,5", within(8.5)});
        rows.push_back({"1e-50", within(0.0)});
    } else {
        rows.push_back({"3.7", {}});
        for (const double whole : {40000.0, 70000.0, -5.0})
            rows.push_back({FloatToStr(whole), within(whole)});
    }
    return rows;
}

// A register's words as the number its cast type makes of them.
double numberOf(const std::vector<std::uint16_t>& words, const Held& held, int castType) {
    if (words.empty())
        return std::nan("");
    if (held.single) {
        if (words.size() < 2)
            return std::nan("");
        const std::uint32_t bits = (std::uint32_t(words[0]) << 16) | words[1];
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (castType == ctInt16)
        return static_cast<std::int16_t>(words[0]);
    if (castType == ctUInt32 && words.size() >= 2)
        return double((std::uint32_t(words[0]) << 16) | words[1]);
    return words[0];
}

} // namespace

// The window's edit fields first: each is one of its number fields or named as none, so a field added
// to the form cannot be left out of the rows unnoticed. Then each number field of the window × what a
// user may type (typedRows): a text refused sends not a request (not the unlock either) and gives one
// message at the field, no exceptions window; a number taken goes out as exactly that number, the
// register holds it and the field shows it.
void BadInputSendsNothing::runWindow(const char* name) {
    std::vector<Window> all = windows();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Window& w) { return std::string(w.name) == name; });
    ASSERT_NE(found, all.end());
    const Window& window = *found;
    serve(window.config);
    if (HasFatalFailure())
        return;
    if (window.prepare)
        window.prepare(*device);
    if (HasFatalFailure())
        return;
    {
        const std::unique_ptr<QWidget> form = window.open(device, window.numbers.front());
        std::set<std::string> seen;
        for (QLineEdit* edit : editFields(*form)) {
            const std::string field = edit->objectName().toStdString();
            seen.insert(field);
            const bool number = std::any_of(window.numbers.begin(), window.numbers.end(),
                                            [&](const WindowNumber& n) { return n.field == field; });
            EXPECT_EQ(int(number) + int(window.others.count(field)), 1)
                << field << " is no number field of the window's rows and not named as none";
        }
        for (const WindowNumber& number : window.numbers)
            EXPECT_EQ(seen.count(number.field), 1u) << number.field << ": a row, but no field of the window";
        for (const std::string& other : window.others)
            EXPECT_EQ(seen.count(other), 1u) << other << ": named, but no field of the window";
    }
    ASSERT_EQ(instruments.size(), 1u);
    sim::SimInstrument& instrument = *instruments[0];
    const std::shared_ptr<const sim::SimInstrument::State> before = instrument.saveState();
    for (const WindowNumber& number : window.numbers) {
        const int castType = device->getCastType(static_cast<enumOrderID>(number.orderId));
        const Held held = heldBy(castType);
        for (const TypedRow& row : typedRows(held, number)) {
            SCOPED_TRACE(number.field + " (" + std::to_string(number.orderId) + ") := '" + row.text + "'");
            instrument.restoreState(*before);
            device->forgetInstrumentValues();
            const std::unique_ptr<QWidget> form = window.open(device, number);
            if (HasFatalFailure())
                return;
            const QString field = QString::fromStdString(number.field);
            QLineEdit* edit = form->findChild<QLineEdit*>(field);
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isEnabled() && edit->isVisibleTo(form.get())) << "can't be typed into";
            type(edit, row.text);
            if (edit->text().toStdString() != row.text) {
                // The form takes none of it: only a field that refuses keys may hold less, and only
                // keys of what it would not write as typed (a bar's field has no "-").
                EXPECT_NE(edit->validator(), nullptr) << "the field lost keys of '" << row.text << "'";
                double typed = 0.0;
                EXPECT_FALSE(row.written &&
                             (!number.clamped || (TryStrToFloat(row.text, typed) && typed == *row.written)))
                    << "a number the field should take";
                continue;
            }
            mark();
            window.apply(*form);
            if (!row.written) {
                expectRefused(number.box ? std::string() : number.field, row.text);
                continue;
            }
            const std::vector<FakeScreenServices::Balloon> balloons = newBalloons();
            EXPECT_TRUE(balloons.empty()) << balloons.front().text;
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
            EXPECT_TRUE(screen.exceptionsWindows().empty());
            const std::vector<std::uint16_t> words = number.set >= 0
                                                         ? instrument.bankedWords(number.orderId, number.set)
                                                         : instrument.selectedTableWords(number.orderId);
            const double expected = held.single ? double(float(*row.written)) : *row.written;
            EXPECT_EQ(numberOf(words, held, castType), expected) << "what the register holds";
            // The field shows what went out (a window that reads itself again after writing shows what
            // the instrument then holds); 1e-50 shows as the 0 written.
            edit = form->findChild<QLineEdit*>(field);
            ASSERT_NE(edit, nullptr);
            const std::string shown = edit->text().toStdString();
            double read = std::nan("");
            EXPECT_TRUE(TryStrToFloat(shown, read)) << shown;
            EXPECT_EQ(float(read), float(*row.written)) << shown;
            if (*row.written == 0.0) {
                EXPECT_EQ(shown, "0");
            }
        }
    }
}

TEST_F(BadInputSendsNothing,
       ThePressureSetUpWindowAndItsSetPanelsWriteATypedNumberTheRegisterHoldsOrNothing) {
    runWindow("Pressure set-up");
}

TEST_F(BadInputSendsNothing, TheZeroPointShiftOfTheVoltageInputWritesATypedNumberTheRegisterHoldsOrNothing) {
    runWindow("Zero-point shift, voltage input");
}

TEST_F(BadInputSendsNothing, TheZeroPointShiftOfTheCurrentInputWritesATypedNumberTheRegisterHoldsOrNothing) {
    runWindow("Zero-point shift, current input");
}

TEST_F(BadInputSendsNothing, TheRegisterToolWritesATypedNumberTheRegisterHoldsOrNothing) {
    runWindow("Register tool");
}

TEST_F(BadInputSendsNothing, ThePressurePagesOwnFieldsWriteATypedNumberTheRegisterHoldsOrNothing) {
    runWindow("Pressure page");
}

// A number beyond a bar's range is written as the bar's end, which the field then shows.
TEST_F(BadInputSendsNothing, TheFlowTuningViewsPidFieldsWriteATypedNumberOnTheirBarsOrNothing) {
    runWindow("Flow tuning");
}

TEST_F(BadInputSendsNothing, ThePressureTuningViewsPidFieldsWriteATypedNumberOnTheirBarsOrNothing) {
    runWindow("Pressure tuning");
}

// ---------------------------------------------------------------- a bound and the number that goes out

namespace {

// One bound a window checks before it writes, met by a text typed as a user types it: a text whose
// single breaks the bound though the number typed does not (1e-50 for "above 0", the neighbour above
// the middle between two singles just below a maximum that is no single), or the reverse (40.000001,
// whose single is 40, as a temperature).
struct BoundRow {
    BoundRow(std::string bound, std::string field, std::function<void(CDeviceNew&)> prepare = {})
        : bound(std::move(bound)), field(std::move(field)), prepare(std::move(prepare)) {}
    std::string bound;
    // The field the refusal points at (a balloon there, or the question and its balloon).
    std::string field;
    // Sets the instrument up after the search.
    std::function<void(CDeviceNew&)> prepare;
    // Opens the window as the user reaches it, types the text, marks the logs (mark) and presses the
    // button that writes; the window stays open until the row is checked.
    std::function<std::unique_ptr<QWidget>()> enter;
    std::size_t messages = 1;
    // The window reads while it is shown (a timer): only writes count as sent.
    bool reads = false;
};

// Types the whole text into the field as a user does; the field holds all of it (no key refused).
void typeAll(QLineEdit* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromStdString(text));
    EXPECT_EQ(field->text().toStdString(), text) << field->objectName().toStdString() << " refused keys";
}

// A text between the middle of the two singles around `limit` and the limit itself, when the limit
// lies above that middle: as a number it is not above the limit, its single is.
std::optional<std::string> textWhoseSingleIsAbove(double limit) {
    float below = static_cast<float>(limit);
    if (below > limit)
        below = std::nextafter(below, 0.0F);
    const double middle = (double(below) + double(std::nextafter(below, FLT_MAX))) / 2.0;
    if (!(limit > middle))
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", middle + (limit - middle) / 2.0);
    return std::string(text);
}

} // namespace

void BadInputSendsNothing::runBoundRows(const sim::InstrumentConfig& config, const std::vector<BoundRow>& rows) {
    serve(config);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(instruments.size(), 1u);
    sim::SimInstrument& instrument = *instruments[0];
    const std::shared_ptr<const sim::SimInstrument::State> before = instrument.saveState();
    for (const BoundRow& row : rows) {
        SCOPED_TRACE(row.bound);
        instrument.restoreState(*before);
        device->forgetInstrumentValues();
        if (row.prepare)
            row.prepare(*device);
        if (HasFatalFailure())
            return;
        clearLogs();
        const std::unique_ptr<QWidget> window = row.enter();
        if (HasFatalFailure())
            return;
        expectRefused(row.field, row.bound, row.messages, row.reads);
    }
}

// Every bound a window checks before it writes a typed number holds for the number it judges and for
// the number the write sends: a text that meets one and not the other is refused at its field, and
// nothing is written. The measuring-range page's range above 0 and within the calibration (a question
// there, answered No), the reference conditions on the page and in its popup, the filter page's band.
// (The filter page's step levels take three digits, whole percentages that no single moves.)
TEST_F(BadInputSendsNothing, ABoundHoldsForTheNumberTypedAndTheNumberWrittenOnAFlowController) {
    const auto rangePage = [this](const char* unit) {
        auto page = std::make_unique<TParamAdjustRange>();
        page->ShowPage();
        page->show();
        EXPECT_EQ(page->cbEinheit->currentText().toStdString(), unit);
        return page;
    };
    const auto withUnit = [](const char* unit) {
        return [unit](CDeviceNew& device) { ASSERT_TRUE(device.setValue(FlowEinheit, unit, true)); };
    };
    std::vector<BoundRow> rows;
    // The range: above 0 as it goes out (1e-50 goes out as 0; -1e-50 is below 0 as typed).
    for (const char* typed : {"1e-50", "-1e-50"}) {
        BoundRow row{std::string("range above 0: ") + typed, "LEditBereich", withUnit("ln/min")};
        row.enter = [this, rangePage, typed]() -> std::unique_ptr<QWidget> {
            auto page = rangePage("ln/min");
            typeAll(page->LEditBereich, typed);
            mark();
            clickApply(*page);
            return page;
        };
        rows.push_back(row);
    }
    {
        // The calibration maximum of these scaling values lies above the middle between its two
        // singles: a range just below it goes out as the single above it. The question, answered No.
        BoundRow row{"range within the calibration", "LEditBereich", [](CDeviceNew& device) {
                         ASSERT_TRUE(device.setValue(FlowEinheit, "ln/min", true));
                         ASSERT_TRUE(device.setValue(Offset_k0, "125", true));
                         ASSERT_TRUE(device.setValue(kn_sccm, "1.0002", true));
                         ASSERT_TRUE(device.setValue(kn_Unit, "1", true));
                     }};
        row.messages = 2;
        row.enter = [this, rangePage]() -> std::unique_ptr<QWidget> {
            auto page = rangePage("ln/min");
            const CParamAdjustRangeLogic& logic = page->logic();
            const TUnitConverter& converter = *logic.Converter();
            const std::optional<std::string> typed =
                textWhoseSingleIsAbove(converter.FromBaseUnit(logic.CalibrationMaximum));
            EXPECT_TRUE(typed) << "no range lies below the calibration maximum with its single above it";
            if (!typed)
                return page;
            const double r = TextToDouble(*typed);
            EXPECT_LE(converter.ToBaseUnit(r), logic.CalibrationMaximum) << *typed;
            EXPECT_GT(converter.ToBaseUnit(static_cast<float>(r)), logic.CalibrationMaximum) << *typed;
            typeAll(page->LEditBereich, *typed);
            mark();
            screen.answer(MsgResult::No);
            clickApply(*page);
            return page;
        };
        rows.push_back(row);
    }
    // The reference conditions of a standard unit, typed on the page and handed to the popup with
    // Apply: the popup refuses them at its OK, then it is cancelled, and the page refuses them too.
    const struct {
        const char* bound;
        const char* field;
        const char* typed;
    } conditions[] = {
        {"temperature not above 40", "EditTemp", "40.000001"},
        {"temperature not below 0", "EditTemp", "-1e-50"},
        {"pressure not above 1500", "EditDruck", "1500.00001"},
        {"pressure not below 700", "EditDruck", "699.99999"},
    };
    for (const auto& c : conditions) {
        BoundRow row{std::string(c.bound) + ": " + c.typed, c.field, withUnit("ls/min")};
        row.messages = 2;
        // The apply reads the table the page shows before it asks for the conditions.
        row.reads = true;
        row.enter = [this, rangePage, c]() -> std::unique_ptr<QWidget> {
            auto page = rangePage("ls/min");
            QLineEdit* edit = page->findChild<QLineEdit*>(c.field);
            EXPECT_TRUE(edit && edit->isEnabled()) << c.field;
            if (!edit)
                return page;
            typeAll(edit, c.typed);
            mark();
            bool popupRefused = false;
            whenThePopupOpens([&popupRefused, c](TFormRefConditions& popup) {
                EXPECT_EQ(popup.findChild<QLineEdit*>(c.field)->text().toStdString(), c.typed);
                popup.Button1->click();
                popupRefused = popup.isVisible();
                popup.Button2->click();
            });
            page->markDirty(true);
            page->Timer2Timer();
            page->BtnApply->click();
            EXPECT_TRUE(popupRefused) << "the popup took it";
            return page;
        };
        rows.push_back(row);
    }
    // The filter page's band, a number its tick writes, with the page's silent refusal.
    const auto filterPage = [](const char* field, const char* typed, const std::function<void(TParamFilter&)>& go) {
        return [field, typed, go]() -> std::unique_ptr<QWidget> {
            auto page = std::make_unique<TParamFilter>();
            page->ShowPage();
            page->show();
            tick(page->CheckExpert, true);
            QLineEdit* edit = page->findChild<QLineEdit*>(field);
            EXPECT_NE(edit, nullptr) << field;
            typeAll(edit, typed);
            go(*page);
            return page;
        };
    };
    for (const char* typed : {"100.000001", "-1e-50"}) {
        BoundRow row{std::string("filter band within 0 and 100: ") + typed, "EditFilterRange"};
        row.messages = 0;
        row.reads = true;
        row.enter = [this, filterPage, typed] {
            return filterPage("EditFilterRange", typed, [this](TParamFilter& page) {
                mark();
                int count = 0;
                const QMetaObject::Connection counting =
                    QObject::connect(page.Timer1, &QTimer::timeout, &page, [&count] { ++count; });
                EXPECT_TRUE(QTest::qWaitFor([&] { return count >= 3; }, 10000));
                QObject::disconnect(counting);
            })();
        };
        rows.push_back(row);
    }
    runBoundRows(instrument("5.4.15"), rows);
}

// The same on a pressure controller: the pressure page's set-point within the scale the instrument
// holds (the single above its full scale), its flow limit above 0 as it goes out, and the set-up
// window's zero below its full scale as both go out.
TEST_F(BadInputSendsNothing, ABoundHoldsForTheNumberTypedAndTheNumberWrittenOnAPressureController) {
    std::vector<BoundRow> rows;
    const auto pressurePage = [this](const char* field, const std::function<std::string()>& typed) {
        return [this, field, typed]() -> std::unique_ptr<QWidget> {
            auto page = std::make_unique<TPressureControllerView>();
            page->ShowPage();
            page->show();
            tick(page->chkPControlFLimit, true);
            typeAll(page->findChild<QLineEdit*>(field), typed());
            mark();
            click(*page, "btnSavePress");
            return page;
        };
    };
    {
        BoundRow row{"pressure set-point not above the full scale",
                     CPressureControllerViewLogic::kSetpointField};
        row.reads = true;
        row.enter = pressurePage(CPressureControllerViewLogic::kSetpointField, [this] {
            const auto max = static_cast<float>(device->getValueAsFloat(Press_Scale_max, true));
            return ShortestFloatText(std::nextafter(max, FLT_MAX));
        });
        rows.push_back(row);
    }
    {
        BoundRow row{"flow limit above 0 as it goes out", CPressureControllerViewLogic::kFlowLimitField};
        row.reads = true;
        row.enter = pressurePage(CPressureControllerViewLogic::kFlowLimitField, [] { return std::string("1e-50"); });
        rows.push_back(row);
    }
    {
        // Two numbers apart whose singles are one.
        BoundRow row{"set-up window's zero below its full scale", CPressureControllerFormLogic::kScaleMinField};
        row.enter = [this]() -> std::unique_ptr<QWidget> {
            auto form = std::make_unique<TFormPressureControllerForm>(nullptr, device);
            form->show();
            typeAll(form->findChild<QLineEdit*>(CPressureControllerFormLogic::kScaleMinField), "1.00000001");
            typeAll(form->findChild<QLineEdit*>(CPressureControllerFormLogic::kScaleMaxField), "1.00000002");
            mark();
            click(*form, "btnSave");
            return form;
        };
        rows.push_back(row);
    }
    runBoundRows(pressureController(), rows);
}

namespace {

// Every form of the program that makes an edit field, by its source file: the rows that type into its
// fields (a parameter page's above, or a window's), or why none are here.
constexpr const char* kPageRows = "a parameter page: the pages' rows";
const std::map<std::string, std::string> kFormsWithEditFields = {
    {"params/ui/TParamAdjustRange.cpp", kPageRows},
    {"params/ui/TParamExtrasView.cpp", kPageRows},
    {"params/ui/TParamFilter.cpp", kPageRows},
    {"params/ui/TParamLutDaten.cpp", kPageRows},
    {"params/ui/TParamProfibusView.cpp", kPageRows},
    {"params/ui/TParamSetpointDelay.cpp", kPageRows},
    {"params/ui/TParamSignalView.cpp", kPageRows},
    {"params/ui/TParamViewAlarm.cpp", kPageRows},
    {"pressure/ui/TPressureControllerView.cpp", "window: Pressure page"},
    {"pressure/ui/TFormPressureControllerForm.cpp", "window: Pressure set-up"},
    {"pressure/ui/TPressContSetup.cpp", "window: Pressure set-up"},
    {"pressure/ui/TFormAnalogNullpunktVerschiebung.cpp", "window: Zero-point shift, voltage input"},
    {"shell/ui/TfRegisterTool.cpp", "window: Register tool"},
    // The PID fields the base makes, in both views; each view's own set-point fields are named there.
    {"pressure/ui/TPidTuningViewBase.cpp", "window: Flow tuning; window: Pressure tuning"},
    {"pressure/ui/TPidSettingsView.cpp", "window: Flow tuning"},
    {"pressure/ui/TPressureControllerPIDSettings.cpp", "window: Pressure tuning"},
    // Typed numbers judged the same way and then by a range of their own, proven in their own tests
    // (shell/CSetpointEntry_test).
    {"shell/ui/TDeviceOverview.cpp",
     "the set-point entry: a single within the instrument's range or nothing"},
    // Typed numbers written by checks of their own.
    {"shell/ui/TInputValidatorBox.cpp", "the slave address change, its own check of the address"},
    {"mixer/ui/TViewGasLoggerContainer.cpp", "the mix's set-point, handed to the mixing run"},
    // No typed number reaches an instrument from here.
    {"correction/ui/TFormRefConditions.cpp",
     "hands the reference conditions to the range page, which writes them"},
    {"correction/ui/TFormRefListInput.cpp", "a reference device's serial number and description, for a file"},
    {"correction/ui/TLutKorrektur.cpp", "the operator's name and date, for the lookup document"},
    {"correction/ui/TPropertyFrame.cpp", "a lookup column's default, for the lookup document"},
    {"correction/ui/TSetpointGroup.cpp", "the serial number that names the set-point instrument"},
    {"correction/ui/TViewLookupEditor.cpp", "a lookup point's cell, for the lookup document"},
    {"drivers/ui/TInstStandInForm.cpp", "the stand-in for an external reference, no instrument"},
    {"logger/ui/TChannelContainerView.cpp", "the recording's time, shown"},
    {"logger/ui/TDlgBoolSigAction.cpp", "an action's reference value, for the logger project"},
    {"logger/ui/TViewSetupSignal.cpp", "a signal's description, for the logger project"},
    {"logger/ui/TViewXSetup.cpp", "the run's interval and span, for the project"},
    {"mixer/ui/TViewSetupGasSignal.cpp", "a gas's share of the mix, for the mix project"},
    {"pressure/ui/TTuningChartFrame.cpp", "the tuning chart's live values, shown"},
    {"shell/ui/TEditInputForm.cpp", "the lookup editor's number entry, for the lookup document"},
    {"shell/ui/TFormChangeTagName.cpp", "the instrument's tag, a text"},
    {"shell/ui/TFormProgrammSettings.cpp", "the program's settings, for the settings file"},
    {"shell/ui/TFormZoom.cpp", "the zoom window's watch limits, which only colour the value"},
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// A form that makes an edit field is known here: a new one, or a window that starts taking a typed
// number, fails until it is given rows or named with why it needs none.
TEST_F(BadInputSendsNothing, EveryFormWithAnEditFieldIsKnownAndOneThatWritesATypedNumberHasRows) {
    namespace fs = std::filesystem;
    const fs::path root =
        testsupport::SourceFile(__FILE__).parent_path().parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "params" / "CParamBaseOptionLogic.h")) << root;
    std::set<std::string> found;
    for (const fs::path& source : testsupport::ProgramSourceFiles(root)) {
        const std::string file = fs::relative(source, root).generic_string();
        if (source.extension() != ".cpp" || file.find("/ui/") == std::string::npos)
            continue;
        const std::string text = fileText(source);
        if (text.find("new QLineEdit") != std::string::npos ||
            text.find("public QLineEdit") != std::string::npos)
            found.insert(file);
    }
    std::set<std::string> windowNames;
    for (const Window& window : windows())
        windowNames.insert(std::string("window: ") + window.name);
    for (const std::string& file : found) {
        const auto known = kFormsWithEditFields.find(file);
        if (known == kFormsWithEditFields.end()) {
            ADD_FAILURE() << file << " makes an edit field this list does not know: give the window rows "
                          << "if a typed number from it reaches an instrument, else say why none does";
            continue;
        }
        // "window: A; window: B": a form shown in more than one window has rows in each.
        if (known->second.rfind("window: ", 0) == 0) {
            std::istringstream names(known->second);
            for (std::string name; std::getline(names, name, ';');) {
                name.erase(0, name.find_first_not_of(' '));
                EXPECT_EQ(windowNames.count(name), 1u) << file << ": no rows for " << name;
            }
        }
    }
    for (const auto& [file, why] : kFormsWithEditFields)
        EXPECT_EQ(found.count(file), 1u) << file << " makes no edit field any more: take it off the list";
}

} // namespace params_ui_BadInputSendsNothing_test

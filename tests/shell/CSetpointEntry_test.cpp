/*
 * Drives CSetpointEntry through a fake field, device, hand-over, screen, window and owner list,
 * and checks what each user action writes, queues or shows. Each test sets the FakeField text and
 * calls a click or key handler. It then inspects SetpointDevice's recorded reads and writes,
 * FakeHandOver's queue, the screen's balloons and boxes, and the window's commStates. The fixture
 * resets the project and language singletons, installs the text table with English selected, and
 * makes the comma the decimal separator, so texts like "100,5" parse and expected messages come
 * from GetText. CInstrumentOwners claims and FakeHandOver's runState decide whether an entry is
 * refused, queued for a recording or written directly.
 */
#include "shell/CSetpointEntry.h"

#include "ShellTestTexts.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace shell_CSetpointEntry_test {

namespace {

// Instrument fake that records every float read and write so tests can assert on exactly which
// order ids the entry touched.
class SetpointDevice : public FakeDevice {
public:
    double getValueAsFloat(int orderId, bool) override {
        floatReads.push_back(orderId);
        // Only order id 29 answers with range, so the flow limit the entry checks against is
        // whatever range holds (100 unless a test changes it); every other id reads 0.
        return orderId == 29 ? range : 0.0;
    }
    bool setValueAsFloat(int orderId, double value, bool) override {
        // The write is recorded before failWrites is checked, so a failed attempt still shows up
        // in floatWrites.
        floatWrites.emplace_back(orderId, value);
        if (failWrites)
            throw std::runtime_error("line broken");
        return true;
    }
    double range = 100.0;
    bool failWrites = false;
    std::vector<int> floatReads;
    std::vector<std::pair<int, double>> floatWrites;
};

class FakeField : public ISetpointField {
public:
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
    // Counts calls, so a test can tell that a failure put focus back in the field exactly once.
    void focusAndSelectAll() override { ++focused; }
    // Holds only the last flag passed, not a history.
    void markUnconfirmed(bool unconfirmed) override { marked = unconfirmed; }
    std::string value;
    int focused = 0;
    bool marked = false;
};

class FakeHandOver : public ISetpointHandOver {
public:
    // runState 1 is what the recording tests set to make the entry queue the set-point; the
    // default 2 lets it write directly.
    int GetRunState() const override { return runState; }
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) override {
        // Stores the value as the typed text, not a parsed number, so a test can compare it with
        // what was entered.
        queued.push_back({serial, value, orderId});
    }
    struct Write {
        std::string serial;
        std::string value;
        int orderId;
    };
    int runState = 2;
    std::vector<Write> queued;
};

class SetpointEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        // The singletons were deleted first, so the language manager reads this table and the EN
        // setting fresh for each test.
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        // The separator is process-wide, so TearDown must put '.' back or later tests would parse
        // numbers with a comma.
        SetDecimalSeparator(',');
        device->setSerialNumber("123456", false);
        // The entry's serial matches devices.selected, so the entry finds this device as the one
        // the overview has selected.
        devices.list.push_back({"123456", 1, 6, true, device});
        devices.selected = "123456";
        // Every test starts with a hand-over in place; whether it is used depends only on runState
        // and the owner claims.
        entry.HandOver = &logger;
    }
    void TearDown() override {
        SetDecimalSeparator('.');
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }
    // Enters the text and presses the apply button.
    void enter(const std::string& text) {
        field.value = text;
        entry.ButtonSollOkClick();
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeShellDeviceList devices;
    CInstrumentOwners owners;
    FakeField field;
    FakeHandOver logger;
    // On, as the overview's instrument is while polling reads it.
    std::shared_ptr<SetpointDevice> device = [] {
        auto made = std::make_shared<SetpointDevice>();
        made->setDeviceIsOn(true);
        return made;
    }();
    // Declared last on purpose: members are built in declaration order, and the entry keeps
    // references to window, devices, owners and field, which must already exist.
    CSetpointEntry entry{window, devices, owners, field};
};

TEST_F(SetpointEntryTest, FlowEntriesAreCheckedAgainstTheRange) {
    struct Case {
        const char* text;
        bool written;
        int heading; // 0: no balloon
        std::string message;
        const char* field;
    };
    // An out-of-range entry puts the limit into the field with as many decimals as were typed,
    // e.g. "150,25" becomes "100,00". The balloon names the limit without padding. A non-number
    // stays as typed.
    const Case cases[] = {
        {"100", true, 0, "", "100"},
        {"0", true, 0, "", "0"},
        {"100,5", false, 23, GetText(616) + "100", "100,0"},
        {"150,25", false, 23, GetText(616) + "100", "100,00"},
        {"-1", false, 23, GetText(615), "0"},
        {"-1,50", false, 23, GetText(615), "0,00"},
        {"abc", false, 620, GetText(619) + "abc", "abc"},
    };
    for (const Case& c : cases) {
        device->floatWrites.clear();
        screen.clear();
        window.commStates.clear();
        // Balloons already present are cut off below, so only the one this entry raised is
        // compared.
        const std::size_t earlier = screen.balloons().size();
        enter(c.text);
        if (c.written) {
            ASSERT_EQ(device->floatWrites.size(), 1u) << c.text;
            // Flow set-points go to order id 25, unlike pressure ones, which go to 187.
            EXPECT_EQ(device->floatWrites[0].first, 25);
            EXPECT_DOUBLE_EQ(device->floatWrites[0].second, TextToDoubleSilent(c.text));
        } else {
            EXPECT_TRUE(device->floatWrites.empty()) << c.text;
        }
        auto balloons = screen.balloons();
        balloons.erase(balloons.begin(), balloons.begin() + static_cast<std::ptrdiff_t>(earlier));
        if (c.heading == 0) {
            EXPECT_TRUE(balloons.empty()) << c.text;
        } else {
            ASSERT_EQ(balloons.size(), 1u) << c.text;
            EXPECT_EQ(balloons[0].anchor, "EditSollwert");
            EXPECT_EQ(balloons[0].showMs, 5000);
            EXPECT_EQ(balloons[0].heading, c.heading == 23 ? GetText(23) + c.text : GetText(620)) << c.text;
            EXPECT_EQ(balloons[0].text, c.message) << c.text;
        }
        EXPECT_EQ(field.value, c.field) << c.text;
        // Every entry, accepted or refused, leaves 8 then 3 in commStates. This is the same pair
        // the zero-button test names as polling stopped and restored.
        EXPECT_EQ(window.commStates, (std::vector<int>{8, 3})) << c.text;
        EXPECT_TRUE(screen.boxes().empty());
    }
}

// A set-point is judged as every typed number is: either separator, and only what a single holds;
// what is written is what the field then shows (1e-50 as the 0 its single is).
TEST_F(SetpointEntryTest, ASetpointIsWrittenAsTheNumberTypedWhicheverSeparatorOrNotAtAll) {
    struct Case {
        const char* text;
        std::optional<double> written;
        const char* field;
    };
    const Case cases[] = {
        {"8.5", 8.5, "8,5"}, {"8,5", 8.5, "8,5"},    {"8,50", 8.5, "8,50"}, {"3", 3.0, "3"},
        {"1e-50", 0.0, "0"}, {"1e39", {}, "1e39"},   {"inf", {}, "inf"},    {"nan", {}, "nan"},
        {"", {}, ""},        {"8,5,0", {}, "8,5,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        device->floatWrites.clear();
        const std::size_t earlier = screen.balloons().size();
        enter(c.text);
        if (c.written) {
            ASSERT_EQ(device->floatWrites.size(), 1u);
            // Exact equality is intended: the written value must be the single-precision number
            // the text parses to, so 1e-50 has to be exactly 0.
            EXPECT_EQ(device->floatWrites[0].second, *c.written);
            EXPECT_EQ(screen.balloons().size(), earlier);
        } else {
            EXPECT_TRUE(device->floatWrites.empty());
            ASSERT_EQ(screen.balloons().size(), earlier + 1);
            EXPECT_EQ(screen.balloons().back().heading, GetText(620));
        }
        EXPECT_EQ(field.value, c.field);
    }
}

// With PressureMode set, the limits come from PressScaleMin and PressScaleMax, and writes go to
// order id 187.
TEST_F(SetpointEntryTest, PressureEntriesUseThePressureLimitsAndNeverReadTheFlowRange) {
    entry.PressureMode = true;
    entry.PressScaleMin = 0.0f;
    entry.PressScaleMax = 10.0f;
    enter("12");
    ASSERT_EQ(screen.balloons().size(), 1u);
    // 12 is above PressScaleMax 10, so the balloon gives the upper-limit text 616 followed by
    // "10".
    EXPECT_EQ(screen.balloons()[0].text, GetText(616) + "10");
    EXPECT_EQ(field.value, "10");
    enter("7,5");
    entry.PressScaleMin = 2.0f;
    // 1 is below the raised minimum of 2, so the lower-limit text 1104 is used. Only the 7,5 entry
    // reaches the device.
    enter("1");
    EXPECT_EQ(screen.balloons().back().text, GetText(1104) + "2");
    EXPECT_EQ(field.value, "2");
    EXPECT_EQ(device->floatWrites, (std::vector<std::pair<int, double>>{{187, 7.5}}));
    // An empty read list shows the flow range was never consulted in pressure mode.
    EXPECT_TRUE(device->floatReads.empty());
}

TEST_F(SetpointEntryTest, ANonWholeLimitShowsItsShortestFormWithoutAddedZeros) {
    // The limit is written in its shortest form: 1.5f gives "1,5" even though the typed "2,25" has
    // two decimals.
    EXPECT_EQ(CSetpointEntry::LimitText(1.5f, "2,25"), "1,5");
    EXPECT_EQ(CSetpointEntry::LimitText(0.1f, "0,123"), "0,1");
    EXPECT_EQ(CSetpointEntry::LimitText(100.0f, "150,1234567"), "100");
    // A negative entry is clamped to zero, shown as plain "0" whatever its decimals.
    EXPECT_EQ(CSetpointEntry::ZeroText("-1,1234567"), "0");
}

TEST_F(SetpointEntryTest, TheSpinStepFollowsTheEnteredDecimalsAndWrites) {
    struct Case {
        const char* before;
        std::uint16_t key;
        const char* after;
    };
    // Key 38 steps up and 40 steps down. The step is one unit of the last typed decimal: "1,25"
    // steps by 0,01, "0,00001" by 0,00001. A trailing separator with no digits ("7,") steps by 1.
    for (const Case c : {Case{"1,25", 38, "1,26"}, Case{"7", 38, "8"}, Case{"7,", 40, "6"},
                         Case{"0,00001", 38, "0,00002"}, Case{"5,5", 40, "5,4"}}) {
        device->floatWrites.clear();
        field.value = c.before;
        entry.EditSollwertKeyUp(c.key);
        EXPECT_EQ(field.value, c.after) << c.before;
        ASSERT_EQ(device->floatWrites.size(), 1u) << c.before;
        // Compared as floats because the device receives single precision, so e.g. 0,00002 may not
        // match the double exactly.
        EXPECT_FLOAT_EQ(static_cast<float>(device->floatWrites[0].second),
                        static_cast<float>(TextToDoubleSilent(c.after)));
    }
    EXPECT_TRUE(screen.balloons().empty());
}

TEST_F(SetpointEntryTest, ALetterShowsTheInputBalloonAndStaysInTheField) {
    field.value = "12a";
    // A key release with a letter in the field raises the input balloon (620 heading, 621 plus the
    // text) and leaves the text untouched.
    entry.EditSollwertKeyUp('A');
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].heading, GetText(620));
    EXPECT_EQ(screen.balloons()[0].text, GetText(621) + "12a");
    EXPECT_EQ(field.value, "12a");
    EXPECT_TRUE(device->floatWrites.empty());
}

TEST_F(SetpointEntryTest, EnterWritesOnItsPressAndItsReleaseWritesNothing) {
    field.value = "40";
    // Enter's key code 13 on press triggers the write.
    entry.EditSollwertKeyDown(13);
    EXPECT_EQ(device->floatWrites.size(), 1u);
    // The matching release must not write again, or one Enter would send the set-point twice.
    entry.EditSollwertKeyUp(13);
    EXPECT_EQ(device->floatWrites.size(), 1u) << "the release of the same Enter";
    EXPECT_TRUE(screen.balloons().empty());
}

TEST_F(SetpointEntryTest, ARecordedSetpointReachesTheFieldOnlyForTheSelectedInstrument) {
    field.value = "10";
    // A serial other than devices.selected is ignored, so another instrument's recorded value
    // never replaces the field.
    entry.RecordedSetpoint("500415", "50");
    EXPECT_EQ(field.value, "10") << "another instrument's set-point";
    entry.RecordedSetpoint("123456", "50");
    EXPECT_EQ(field.value, "50");
    EXPECT_TRUE(device->floatWrites.empty()) << "showing it writes nothing";
}

TEST_F(SetpointEntryTest, DuringADataLoggerRecordingTheSetpointIsHandedOverOnce) {
    logger.runState = 1;
    // With only the DataLogger claim and runState 1, the entry stays enabled but routes the value
    // to the recording.
    owners.Claim(EInstrumentHolder::DataLogger);
    EXPECT_TRUE(entry.SetpointEntryEnabled());
    enter("42,5");
    ASSERT_EQ(logger.queued.size(), 1u);
    EXPECT_EQ(logger.queued[0].serial, "123456");
    // The queued value is the text as typed, comma included, not a reformatted number.
    EXPECT_EQ(logger.queued[0].value, "42,5");
    EXPECT_EQ(logger.queued[0].orderId, 25);
    EXPECT_TRUE(device->floatWrites.empty());
}

TEST_F(SetpointEntryTest, RecordingsOnWorkersDisableTheEntriesThatWouldWriteBesideThem) {
    struct Case {
        EInstrumentHolder holder;
        bool setpoint;
    };
    // A DataLogger claim leaves the set-point entry usable, while Mix and PressureLogger claims
    // disable it. All three disable both zero buttons.
    for (const Case c : {Case{EInstrumentHolder::DataLogger, true}, Case{EInstrumentHolder::Mix, false},
                         Case{EInstrumentHolder::PressureLogger, false}}) {
        owners.Clear();
        owners.Claim(c.holder);
        EXPECT_EQ(entry.SetpointEntryEnabled(), c.setpoint);
        EXPECT_FALSE(entry.ZeroButtonsEnabled());
        device->floatWrites.clear();
        device->writes.clear();
        devices.allZeroCalls = 0;
        // runState 2 means the one allowed set-point is written directly rather than queued.
        logger.runState = 2;
        enter("10");
        entry.ButtonAlleSoll_ZeroClick();
        entry.ButtonTotal_ZeroClick();
        EXPECT_EQ(device->floatWrites.size(), c.setpoint ? 1u : 0u);
        EXPECT_TRUE(device->writes.empty());
        // Neither zero button reached the device or the device list while a holder was claimed.
        EXPECT_EQ(devices.allZeroCalls, 0);
    }
    owners.Clear();
    // Clearing the claims enables the zero buttons again.
    EXPECT_TRUE(entry.ZeroButtonsEnabled());
}

TEST_F(SetpointEntryTest, AFailedWriteShowsTheFailureBoxAndRestoresPolling) {
    device->failWrites = true;
    enter("10");
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The box joins texts 105 and 106 with a newline under caption 23. The exception from the fake
    // is not passed on.
    EXPECT_EQ(screen.boxes()[0].text, GetText(105) + "\n" + GetText(106));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(23));
    // Polling is restored even though the write threw.
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(field.focused, 1);
}

TEST_F(SetpointEntryTest, TheZeroButtonsWriteWithPollingStoppedAndRestoreIt) {
    int refreshes = 0;
    // Counts refreshes, so every zero click is seen to refresh the grid, even the one with nothing
    // selected.
    entry.RefreshDeviceGrid = [&] { ++refreshes; };
    field.value = "55";
    entry.ButtonAlleSoll_ZeroClick();
    EXPECT_EQ(devices.allZeroCalls, 1);
    EXPECT_EQ(field.value, "0");
    entry.ButtonTotal_ZeroClick();
    EXPECT_EQ(device->writes, (std::vector<std::pair<int, std::string>>{{26, "0"}}));
    devices.selected.clear();
    // With no instrument selected the totaliser zero writes nothing, yet it still stops and
    // restores polling and refreshes, as the six commStates and three refreshes show.
    entry.ButtonTotal_ZeroClick();
    EXPECT_EQ(device->writes.size(), 1u);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3, 8, 3}));
    EXPECT_EQ(refreshes, 3);
}

// An instrument switched off while the overview showed it is sent nothing, not through a recording
// either: the set-point, its spin and the totaliser zero each give the tab row's balloon.
TEST_F(SetpointEntryTest, AnInstrumentThatIsOffIsSentNothing) {
    const std::vector<std::pair<const char*, std::function<void()>>> clicks{
        {"the set-point", [this] { enter("10"); }},
        {"the set-point handed to a recording",
         [this] {
             logger.runState = 1;
             enter("10");
             logger.runState = 2;
         }},
        {"the spin", [this] { entry.SpinButtonSollWertTopClick(); }},
        {"the totaliser zero", [this] { entry.ButtonTotal_ZeroClick(); }},
    };
    // The device is switched off only after the fixture built it, so the entry still finds it
    // selected.
    device->setDeviceIsOn(false);
    for (const auto& [name, click] : clicks) {
        SCOPED_TRACE(name);
        screen.clear();
        window.commStates.clear();
        const std::size_t balloons = screen.balloons().size();
        click();
        EXPECT_TRUE(device->floatWrites.empty());
        EXPECT_TRUE(device->writes.empty());
        EXPECT_TRUE(logger.queued.empty());
        // An empty list shows the refusal happens before polling is touched.
        EXPECT_TRUE(window.commStates.empty()) << "polling was never stopped";
        ASSERT_EQ(screen.balloons().size(), balloons + 1);
        EXPECT_EQ(screen.balloons().back().text, GetText(647));
        EXPECT_TRUE(screen.boxes().empty());
    }
}

// "All set-points zero": every controller the walk could not set to zero is named in one message,
// each with the set-point its row shows (the one it was last given; none where the row shows no
// number), and a meter that is off, known by its row, is not named. The field keeps its text when a
// write failed.
TEST_F(SetpointEntryTest, AllSetpointsZeroNamesEveryControllerThatKeepsItsSetpointInOneMessage) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"123456", "0"}, {"200001", "12"}, {"200002", "----"}, {"200003", "20,5"}, {"200004", ""}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Column 2 holds each row's serial and column 6 its shown set-point. Rows are numbered
        // from 1.
        window.setDeviceGridCell(2, static_cast<int>(i) + 1, rows[i].first);
        window.setDeviceGridCell(6, static_cast<int>(i) + 1, rows[i].second);
    }
    devices.allZeroAnswer = false;
    // 200002 is not named even though its flag is set, because its row shows "----". 200004 is
    // named with no set-point, because its row shows nothing.
    devices.allZeroNotZeroed = {{"200001", true}, {"200002", true}, {"200003", false}, {"200004", true}};
    int refreshes = 0;
    std::vector<int> statesAtRefresh;
    entry.RefreshDeviceGrid = [&] {
        ++refreshes;
        statesAtRefresh = window.commStates;
    };
    field.value = "55";
    entry.ButtonAlleSoll_ZeroClick();

    EXPECT_EQ(field.value, "55") << "not every controller took the zero";
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    // Each named controller is formatted with text 2251 from its serial and row set-point. They
    // are joined with ", ", and a controller without a number is given by its serial alone.
    const std::string named =
        FormatIntegers(GetText(2251), {std::string("200001"), std::string("12")}) + ", " +
        FormatIntegers(GetText(2251), {std::string("200003"), std::string("20,5")}) + ", 200004";
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(1640), {named}));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(104));
    // Even with failures, polling is stopped and restored just once for the whole walk.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));

    // Every controller set to zero: no message.
    screen.closeNotices();
    // The first click's notice is closed and the screen cleared, so the empty-box check only sees
    // the second click.
    screen.clear();
    devices.allZeroAnswer = true;
    devices.allZeroNotZeroed.clear();
    entry.ButtonAlleSoll_ZeroClick();
    EXPECT_EQ(field.value, "0");
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace shell_CSetpointEntry_test

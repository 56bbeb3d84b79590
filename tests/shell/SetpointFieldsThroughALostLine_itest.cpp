// The set-point fields with the line lost at each request of their apply, both ways: pulled out (the
// request never reaches the instrument) and fallen silent (the instrument carries the request out and
// answers nothing from then on). Fields: the overview's controller group (flow, and pressure in a
// pressure control mode) and the pressure controller's page. Whichever field, the user gets at most
// one line-gone box, no exceptions window, no "the operation failed" box, and one message in the
// language set that names the instrument and says what the program knows of the set-point, bounded
// by the instrument's request log: a write it carried out is never called not written, and a write
// that never went out is never called sent. Not sent: the field shows the set-point the instrument
// last reported. Sent without a reply: not confirmed, the field keeps the typed set-point marked as
// such. Polling is off while the message is up. The tuning windows write no set-point themselves:
// they hand it to their recording, whose worker writes it under the recorders' own line rule.

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"
#include "platform/Clock.h"
#include "pressure/CPressureControllerViewLogic.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "shell/CSetpointEntry.h"
#include "shell/CSetpointWrite.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/InstrumentLineCut.h"
#include "support/QuietViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace shell_SetpointFieldsThroughALostLine_itest {

namespace {

enum class Field { OverviewFlow, OverviewPressure, PressurePage };

struct FieldCase {
    Field field;
    const char* language;
    LineLoss loss;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
    static const char* const names[] = {"OverviewFlow", "OverviewPressure", "PressurePage"};
    return out << names[static_cast<int>(c.field)] << " " << c.language
               << (c.loss == LineLoss::PulledOut ? " pulled out" : " silent");
}

class TextField : public ISetpointField {
public:
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
    void focusAndSelectAll() override {}
    void markUnconfirmed(bool unconfirmed) override { marked = unconfirmed; }
    std::string value;
    bool marked = false;
};

class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

class SetpointFieldsThroughALostLine : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override {
        program.enter(window.settings);
        screen.window = &window;
        language = SLanguageManager::GetLanguage();
        SetLanguage(GetParam().language);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        params::SetPageWaitForTesting([](unsigned) {});
        platform::setInstantSleepForTesting(true);
        InstrumentLineCut::Instrument instrument;
        if (GetParam().field != Field::OverviewFlow) {
            instrument.version = "6.0.11";
            instrument.pressureController = true;
        }
        line = std::make_unique<InstrumentLineCut>(program, instrument);
        orderId = GetParam().field == Field::OverviewFlow ? FlowSoll : Press_Setpoint;
    }

    void TearDown() override {
        line.reset();
        platform::setInstantSleepForTesting(false);
        params::SetPageWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        SetLanguage(language.empty() ? "DE" : language);
        program.leave();
    }

    // The instrument holds `held` and the field shows it as read from the instrument (not watched);
    // the user types `typed` and applies it. Returns what the field shows afterwards.
    std::string apply(const std::string& held, const std::string& typed, std::optional<std::size_t> cut) {
        const std::shared_ptr<CDeviceNew> device = line->device();
        EXPECT_TRUE(device->setValue(orderId, held, true));
        heldText = device->getValueAsString(orderId, true);
        screen.clear();
        screen.statesAtBoxes.clear();
        window.commStates.clear();
        if (GetParam().field == Field::PressurePage) {
            QuietView view;
            CPressureControllerViewLogic page(view);
            page.ShowPage();
            EXPECT_EQ(page.SetpointText, heldText);
            page.SetpointText = typed;
            line->watch(cut, GetParam().loss);
            page.Button1Click();
            lost = line->endWatch();
            page.HidePage();
            marked = page.SetpointUnconfirmed;
            return page.SetpointText;
        }
        CContainerCommDevices devices;
        TextField field;
        CSetpointEntry entry(window, devices, CInstrumentOwners::Instance(), field);
        if (GetParam().field == Field::OverviewPressure) {
            entry.PressureMode = true;
            entry.PressScaleMin = static_cast<float>(device->getValueAsFloat(Press_Scale_min, true));
            entry.PressScaleMax = static_cast<float>(device->getValueAsFloat(Press_Scale_max, true));
        }
        field.value = typed;
        line->watch(cut, GetParam().loss);
        entry.ButtonSollOkClick();
        lost = line->endWatch();
        marked = field.marked;
        return field.value;
    }

    // Two set-points within the field's limits.
    std::pair<std::string, std::string> setpoints() {
        if (GetParam().field == Field::OverviewFlow)
            return {"12", "20"};
        const double min = line->device()->getValueAsFloat(Press_Scale_min, true);
        const double max = line->device()->getValueAsFloat(Press_Scale_max, true);
        return {FormatDecimal("0.##", min + (max - min) / 4), FormatDecimal("0.##", min + (max - min) / 2)};
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    StateNotingScreen screen;
    std::unique_ptr<InstrumentLineCut> line;
    int orderId = 0;
    // The set-point as the field showed it, read from the instrument before the apply.
    std::string heldText;
    bool lost = false;
    // The field marked its set-point as sent without confirmation.
    bool marked = false;
    std::string language;
};

TEST_P(SetpointFieldsThroughALostLine, EveryCutGivesOneMessageOfWhatTheInstrumentGot) {
    const auto [held, typed] = setpoints();
    // Intact twice: the first may read what the second finds held (the range, the limits).
    apply(held, typed, std::nullopt);
    ASSERT_TRUE(screen.boxes().empty()) << linecut::BoxTexts(screen);
    apply(held, typed, std::nullopt);
    const std::vector<sim::ModbusRequest> intact = line->requests();
    ASSERT_FALSE(intact.empty());
    const std::uint16_t address = line->simulated()->registerOf(orderId)->address;
    const auto isTheWrite = [address](const sim::ModbusRequest& r) {
        return r.start == address && (r.function == 6 || r.function == 16);
    };
    ASSERT_TRUE(isTheWrite(intact.back())) << "the set-point's write ends the apply";
    const std::string serial = InstrumentLineCut::kSerial;
    const std::string notWritten = FormatIntegers(GetText(CSetpointWrite::kTextNotWritten), {typed, serial});
    const std::string unconfirmed =
        FormatIntegers(GetText(CSetpointWrite::kTextSentNotConfirmed), {typed, serial});

    for (std::size_t cut = 0; cut < intact.size() && !HasFatalFailure(); ++cut) {
        SCOPED_TRACE("line lost at request " + std::to_string(cut + 1) + " of " +
                     std::to_string(intact.size()));
        const std::string shown = apply(held, typed, cut);
        ASSERT_TRUE(lost) << "the apply ended before the cut";
        // What the instrument's log says of the write: carried out (logged), sent and swallowed by
        // the pulled-out line (the cut request itself), or never sent.
        const std::vector<sim::ModbusRequest> log = line->requests();
        const bool carriedOut = std::any_of(log.begin(), log.end(), isTheWrite);
        const bool sent = carriedOut || (GetParam().loss == LineLoss::PulledOut && cut + 1 == intact.size());
        linecut::PollAsTheGridDoes(window);
        EXPECT_LE(linecut::CountCaption(screen, 679), 1) << linecut::BoxTexts(screen);
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << linecut::BoxTexts(screen);
        std::vector<std::string> messages;
        for (const auto& box : screen.boxes())
            if (box.caption != GetText(679) && !linecut::FilesNotice(box) && !linecut::SwitchOffBox(box))
                messages.push_back(box.text);
        ASSERT_EQ(messages.size(), 1u) << linecut::BoxTexts(screen);
        if (sent) {
            // The instrument may hold it: never "not written", never the old value shown as held.
            EXPECT_EQ(messages.front(), unconfirmed) << "carried out: " << carriedOut;
            EXPECT_EQ(shown, typed);
            EXPECT_TRUE(marked);
        } else {
            EXPECT_EQ(messages.front(), notWritten);
            EXPECT_EQ(shown, heldText) << "the field shows what the instrument holds";
            EXPECT_FALSE(marked);
        }
        // Polling was off while the message was up, and is back after it.
        const auto& boxes = screen.boxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].text == messages.front()) {
                EXPECT_EQ(screen.statesAtBoxes[i], CPollingPause::kIdle);
            }
        }
        ASSERT_FALSE(window.commStates.empty());
        EXPECT_EQ(window.commStates.back(), CPollingPause::kPolling);
        ASSERT_TRUE(line->restore());
        line->device()->setDeviceIsOn(true);
        // With the line back, a set-point the instrument took is read from it, not from before.
        if (carriedOut) {
            EXPECT_NE(line->device()->getValueAsString(orderId, true), heldText);
        }
    }
}

// The overview's side of polling with the set-point field: a poll's set-point takes the place of one
// the field marks as not confirmed, as the window's overview does.
class MarkedFieldView : public NullPollView {
public:
    explicit MarkedFieldView(TextField& field) : field_(field) {}
    std::string setpointFieldText() const override { return field_.value; }
    bool setpointUnconfirmed() const override { return field_.marked; }
    void setpointPolled(const std::string& setpoint) override {
        if (!field_.marked)
            return;
        field_.value = setpoint;
        field_.marked = false;
    }

private:
    TextField& field_;
};

// A set-point sent without a reply stays marked only until the instrument's set-point is next read:
// with the next poll of the overview (in pressure mode too, where the live record does not hold it), or
// the pressure page's next tick; the field then shows what the instrument holds. No reselection, and
// no read of the set-point of its own once the mark is gone.
TEST_P(SetpointFieldsThroughALostLine, TheMarkGoesAtTheNextRead) {
    const auto [held, typed] = setpoints();
    // Intact twice: the second counts the requests of an apply that finds the limits read.
    apply(held, typed, std::nullopt);
    apply(held, typed, std::nullopt);
    const std::size_t writeAt = line->requests().size() - 1;
    const std::shared_ptr<CDeviceNew> device = line->device();
    ASSERT_TRUE(device->setValue(orderId, held, true));
    const std::uint16_t address = line->simulated()->registerOf(orderId)->address;
    const auto readsOfTheSetpoint = [&] {
        int reads = 0;
        for (const sim::ModbusRequest& r : line->requests())
            reads +=
                (r.function == 3 || r.function == 4) && r.start <= address && address < r.start + r.count;
        return reads;
    };
    // What the instrument holds once the line is back, and whether the field shows it unmarked; one
    // read of the set-point of its own before, none after.
    const auto expectHeld = [&](const std::string& shown, bool stillMarked, int reads, int readsAfter) {
        const std::string holds = device->getValueAsString(orderId, true);
        EXPECT_FALSE(stillMarked);
        EXPECT_EQ(shown, holds);
        if (GetParam().loss == LineLoss::Silent) {
            EXPECT_DOUBLE_EQ(TextToDoubleSilent(holds), TextToDoubleSilent(typed)) << "carried out";
        } else {
            EXPECT_EQ(holds, heldText) << "the pulled-out line took the write";
        }
        if (GetParam().field != Field::OverviewFlow) {
            EXPECT_EQ(reads, 1) << "read once while marked";
        }
        EXPECT_EQ(readsAfter, 0) << "not read again once the mark is gone";
    };
    heldText = device->getValueAsString(orderId, true);
    screen.clear();

    if (GetParam().field == Field::PressurePage) {
        QuietView view;
        CPressureControllerViewLogic page(view);
        page.ShowPage();
        page.SetpointText = typed;
        line->watch(writeAt, GetParam().loss);
        page.Button1Click();
        ASSERT_TRUE(line->endWatch());
        ASSERT_TRUE(page.SetpointUnconfirmed);
        ASSERT_TRUE(line->restore());
        device->setDeviceIsOn(true);
        line->clearRequests();
        page.Timer2Timer();
        const int reads = readsOfTheSetpoint();
        const std::string shown = page.SetpointText;
        const bool stillMarked = page.SetpointUnconfirmed;
        line->clearRequests();
        page.Timer2Timer();
        page.Timer2Timer();
        page.Timer2Timer();
        const int readsAfter = readsOfTheSetpoint();
        page.HidePage();
        expectHeld(shown, stillMarked, reads, readsAfter);
        return;
    }
    CContainerCommDevices devices;
    TextField field;
    CSetpointEntry entry(window, devices, CInstrumentOwners::Instance(), field);
    const bool pressure = GetParam().field == Field::OverviewPressure;
    if (pressure) {
        entry.PressureMode = true;
        entry.PressScaleMin = static_cast<float>(device->getValueAsFloat(Press_Scale_min, true));
        entry.PressScaleMax = static_cast<float>(device->getValueAsFloat(Press_Scale_max, true));
    }
    field.value = typed;
    line->watch(writeAt, GetParam().loss);
    entry.ButtonSollOkClick();
    ASSERT_TRUE(line->endWatch());
    ASSERT_TRUE(field.marked);
    ASSERT_TRUE(line->restore());
    device->setDeviceIsOn(true);

    CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
    MarkedFieldView view(field);
    CPollScheduler poll(machine, window, devices, view);
    poll.PressureMode = pressure;
    machine.FillDeviceGrid();
    machine.SelectedRow = 1;
    machine.PolledRow = 0;
    line->clearRequests();
    poll.doStatePolling();
    const int reads = readsOfTheSetpoint();
    const std::string shown = field.value;
    const bool stillMarked = field.marked;
    line->clearRequests();
    machine.PolledRow = 0;
    poll.doStatePolling();
    // The flow set-point comes with the live record, which every poll reads.
    expectHeld(shown, stillMarked, reads, pressure ? readsOfTheSetpoint() : 0);
}

std::string CaseName(const ::testing::TestParamInfo<FieldCase>& info) {
    static const char* const names[] = {"OverviewFlow", "OverviewPressure", "PressurePage"};
    return std::string(names[static_cast<int>(info.param.field)]) + "_" + info.param.language +
           (info.param.loss == LineLoss::PulledOut ? "_PulledOut" : "_Silent");
}

std::vector<FieldCase> AllCases() {
    std::vector<FieldCase> cases;
    for (LineLoss loss : {LineLoss::PulledOut, LineLoss::Silent})
        for (FieldCase c :
             {FieldCase{Field::OverviewFlow, "DE", loss}, FieldCase{Field::OverviewPressure, "KR", loss},
              FieldCase{Field::PressurePage, "DE", loss}})
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryField, SetpointFieldsThroughALostLine, ::testing::ValuesIn(AllCases()),
                         CaseName);

} // namespace

} // namespace shell_SetpointFieldsThroughALostLine_itest

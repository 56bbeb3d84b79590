// The set-point fields with the line pulled out at each request of their apply: the overview's
// controller group (flow, and pressure in a pressure control mode) and the pressure controller's page.
// Whichever field, the user gets at most one line-gone box, no exceptions window, no "the operation
// failed" box, and one message in the language set that names the instrument and says the set-point
// was not written: the request that carries it is the last of the apply, so no cut leaves it
// confirmed. The field then shows the set-point the instrument last reported, not the one typed;
// polling is off while the message is up. The tuning
// windows write no set-point themselves: they hand it to their recording, whose worker writes it
// under the recorders' own line rule.

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"
#include "platform/Clock.h"
#include "pressure/CPressureControllerViewLogic.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CSetpointEntry.h"
#include "shell/CSetpointWrite.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/InstrumentLineCut.h"

#include <gtest/gtest.h>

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
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
    static const char* const names[] = {"OverviewFlow", "OverviewPressure", "PressurePage"};
    return out << names[static_cast<int>(c.field)] << " " << c.language;
}

class TextField : public ISetpointField {
public:
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
    void focusAndSelectAll() override {}
    std::string value;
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
            line->watch(cut, LineLoss::PulledOut);
            page.Button1Click();
            lost = line->endWatch();
            page.HidePage();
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
        line->watch(cut, LineLoss::PulledOut);
        entry.ButtonSollOkClick();
        lost = line->endWatch();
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
    std::string language;
};

TEST_P(SetpointFieldsThroughALostLine, EveryCutGivesOneMessageAndTheFieldShowsWhatTheInstrumentHolds) {
    const auto [held, typed] = setpoints();
    // Intact twice: the first may read what the second finds held (the range, the limits).
    apply(held, typed, std::nullopt);
    ASSERT_TRUE(screen.boxes().empty()) << linecut::BoxTexts(screen);
    apply(held, typed, std::nullopt);
    const std::vector<sim::ModbusRequest> intact = line->requests();
    ASSERT_FALSE(intact.empty());
    const std::uint16_t address = line->simulated()->registerOf(orderId)->address;
    ASSERT_EQ(intact.back().start, address) << "the set-point's write ends the apply";
    ASSERT_TRUE(intact.back().function == 6 || intact.back().function == 16);

    for (std::size_t cut = 0; cut < intact.size() && !HasFatalFailure(); ++cut) {
        SCOPED_TRACE("line pulled out at request " + std::to_string(cut + 1) + " of " +
                     std::to_string(intact.size()));
        const std::string shown = apply(held, typed, cut);
        ASSERT_TRUE(lost) << "the apply ended before the cut";
        linecut::PollAsTheGridDoes(window);
        EXPECT_LE(linecut::CountCaption(screen, 679), 1) << linecut::BoxTexts(screen);
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << linecut::BoxTexts(screen);
        std::vector<std::string> messages;
        for (const auto& box : screen.boxes())
            if (box.caption != GetText(679) && !linecut::FilesNotice(box) && !linecut::SwitchOffBox(box))
                messages.push_back(box.text);
        ASSERT_EQ(messages.size(), 1u) << linecut::BoxTexts(screen);
        EXPECT_EQ(messages.front(), FormatIntegers(GetText(CSetpointWrite::kTextNotWritten),
                                                   {typed, std::string(InstrumentLineCut::kSerial)}));
        EXPECT_EQ(shown, heldText) << "the field shows what the instrument holds";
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
    }
}

std::string CaseName(const ::testing::TestParamInfo<FieldCase>& info) {
    static const char* const names[] = {"OverviewFlow", "OverviewPressure", "PressurePage"};
    return std::string(names[static_cast<int>(info.param.field)]) + "_" + info.param.language;
}

INSTANTIATE_TEST_SUITE_P(EveryField, SetpointFieldsThroughALostLine,
                         ::testing::Values(FieldCase{Field::OverviewFlow, "DE"},
                                           FieldCase{Field::OverviewPressure, "KR"},
                                           FieldCase{Field::PressurePage, "DE"}),
                         CaseName);

} // namespace

} // namespace shell_SetpointFieldsThroughALostLine_itest

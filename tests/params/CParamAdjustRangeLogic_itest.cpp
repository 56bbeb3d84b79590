// The measuring-range page against a simulated generation-4 instrument: choosing another gas table,
// and an apply that writes the set-point 0 before the unit and the range, which a restart keeps.

#include "params/CParamAdjustRangeLogic.h"

#include "PageSimFixture.h"
#include "devices/TLutWalk.h"
#include "comm/enumOrderID.h"

#include <string>
#include <vector>

namespace params_CParamAdjustRangeLogic_itest {

namespace {

// The page needs a view. Showing does nothing here.
class NullView : public IParamPageView {
public:
    void ShowPageView() override {}
};

class RangePageOnTheLine : public PageSim {
protected:
    // Two user tables, 2 ("1: N2", range 100) and 3 ("2: Ar", range 40), table 2 selected.
    void serveTables() {
        // Serves a generation-4 controller with the given version and serial.
        sim::InstrumentConfig config;
        config.version = "4.4.12";
        config.serial = 400010;
        config.controller = true;
        serve(config);
        const std::vector<std::pair<int, std::string>> tables{{2, "N2"}, {3, "Ar"}};
        {
            // The walk's scope ends before the unit and range are written. Inside it, each
            // LutAccess write points the instrument at a table, so the ident (12 or 13) and the
            // gas name land in that table.
            TLutWalk walk(*device);
            for (const auto& [table, gas] : tables) {
                device->setValueAsFloat(LutAccess, table, true);
                device->setValueAsFloat(LookupIdent, 10 + table, true);
                device->setValue(GasMediumShort, gas, true);
            }
            device->setValueAsFloat(LutSelect, 2, true);
        }
        device->setValue(FlowEinheit, "ln/min", true);
        device->setValueAsFloat(FlowRange, 100, true);
        device->setValueAsFloat(kn_sccm, 1, true);
        device->setValueAsFloat(kn_Unit, 1, true);
        device->setValueAsFloat(Offset_k0, 1e6, true);
        device->setValueAsFloat(MessdynamikLimitierung, 50, true);
        device->setValueAsFloat(RefPressure, 1013.25, true);
        // Setting up the tables leaves log entries. They are dropped so the tests see only the
        // page's own calls.
        clearLogs();
    }

    NullView view;
    CParamAdjustRangeLogic page{view};
};

TEST_F(RangePageOnTheLine, AnotherGasWritesTheTableAndResetsWhileTheAccessedOneWritesNothing) {
    serveTables();
    page.ShowPage();
    ASSERT_GE(page.GasEntries.size(), 2u);
    EXPECT_EQ(page.GasEntries[0], "1: N2");
    EXPECT_EQ(page.GasEntries[1], "2: Ar");
    EXPECT_EQ(page.GasIndex, 0);
    clearLogs();
    // The refresh count before the gas changes, so exactly one refresh can be checked.
    const int refreshes = window.gridRefreshes;

    // Entry 0 is the table already accessed, so choosing it writes no table and no reset.
    page.OnLutChange(0);
    EXPECT_TRUE(writes(LutSelect).empty());
    EXPECT_TRUE(writes(Softreset).empty());
    EXPECT_TRUE(writes(LutAccess).empty());

    page.OnLutChange(1);
    const auto select = writes(LutSelect);
    const auto access = writes(LutAccess);
    const auto reset = writes(Softreset);
    ASSERT_EQ(select.size(), 1u);
    ASSERT_EQ(access.size(), 1u);
    ASSERT_EQ(reset.size(), 1u);
    // The write positions must run select, then access, then reset.
    EXPECT_LT(select[0], access[0]);
    EXPECT_LT(access[0], reset[0]);
    EXPECT_EQ(window.gridRefreshes, refreshes + 1);
    EXPECT_TRUE(page.Dirty());
    EXPECT_TRUE(window.commStates.empty()) << "polling is not stopped for a gas change";
}

TEST_F(RangePageOnTheLine, ApplyWritesTheSetpointZeroThenUnitThenRangeAndARestartKeepsThem) {
    serveTables();
    page.ShowPage();
    // mln/min with range 50000 is the same range as the served 100 ln/min expressed in another
    // unit.
    page.UnitIndex = TUnitConverter::IndexOfUnit("mln/min");
    page.OnUnitChange(page.UnitIndex);
    page.Bereich.text = "50000";
    clearLogs();
    page.BtnApplyClick();
    const auto setpoint = writes(FlowSoll);
    const auto unit = writes(FlowEinheit);
    const auto range = writes(FlowRange);
    ASSERT_EQ(setpoint.size(), 1u);
    ASSERT_EQ(unit.size(), 1u);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_LT(setpoint[0], unit[0]);
    EXPECT_LT(unit[0], range[0]);
    // Polling ends in state 3 after the apply.
    EXPECT_EQ(window.commStates.back(), 3);

    // A soft reset through the simulator; the range and unit read back unchanged, so they were
    // stored by the apply.
    device->setValueAsFloat(Softreset, 1, true);
    EXPECT_DOUBLE_EQ(device->getValueAsFloat(FlowRange, true), 50000.0);
    EXPECT_EQ(device->getValueAsString(FlowEinheit, true), "mln/min");
}

} // namespace

} // namespace params_CParamAdjustRangeLogic_itest

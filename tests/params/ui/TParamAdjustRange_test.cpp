// The measuring-range form offscreen against a simulated instrument: filling the gas and unit lists
// writes nothing to the instrument; and the reference-conditions popup's Cancel and failed apply.

#include "params/ui/TParamAdjustRange.h"

#include "correction/ui/TFormRefConditions.h"

#include "../PageSimFixture.h"
#include "comm/enumOrderID.h"
#include "support/ScriptedDevice.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class RangeForm : public PageSim {
protected:
    void serveTables() {
        sim::InstrumentConfig config;
        config.version = "4.4.12";
        config.serial = 400010;
        serve(config);
        for (int table : {2, 3}) {
            device->setValueAsFloat(LutAccess, table, true);
            device->setValueAsFloat(LookupIdent, 10 + table, true);
        }
        device->setValueAsFloat(LutAccess, 3, true);
        device->setValueAsFloat(LutSelect, 3, true);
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
    EXPECT_EQ(writes(LutAccess).size(), 3u) << "tables 2 and 3, then back to 3";
    EXPECT_FALSE(page.logic().Dirty());
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(RangeForm, ThePopupsCancelGivesTwoAndAnUnconfirmedWriteKeepsItOpen) {
    auto scripted = std::make_shared<ScriptedDevice>("600010", 1, 6);
    {
        TFormRefConditions popup(scripted, "x", "1013");
        popup.show();
        popup.Button1->click();
        EXPECT_TRUE(popup.isVisible()) << "a refused entry keeps the popup open";
        popup.Button2->click();
        EXPECT_EQ(popup.result(), 2);
        EXPECT_TRUE(scripted->callsStartingWith("setf").empty());
    }
    scripted->writeResult = false;
    TFormRefConditions popup(scripted, "20", "1013.25");
    popup.show();
    popup.Button1->click();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(popup.logic().ModalResult(), 2);
}

} // namespace

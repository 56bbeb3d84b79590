// The lookup editor's column property window: which definitions become rows, where they sit, and
// that the rows' messages reach the owner at once with their parameters.

#include "correction/ui/TViewLookupEditProperty.h"

#include "Justierung/TListRowElement.h"
#include "correction/ui/TPropertyFrame.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace correction_ui_TViewLookupEditProperty_test {

namespace {

// One WindowMessage as the owner sees it; the record is copied at once, since only a pointer
// arrives and it may be null.
struct Received {
    int message;
    int wparam;
    std::optional<TMsgLookupProperty> record;
};

// Builds a column definition; the property flag decides whether it may become a row, and kind 3
// with choices is the form the Gas row below shows as a combo box.
TListRowElement definition(const std::string& name, bool property,
                           std::vector<std::string> choices = {"1.013"}, int kind = 2) {
    return TListRowElement(name, 542, 543, property, false, true, true, std::move(choices), kind, "[bar a]",
                           0);
}

class PropertyWindow : public ::testing::Test {
protected:
    PropertyWindow() {
        // The window is the connection's context object, so the connection ends with it; messages
        // are appended in the order sent.
        QObject::connect(
            &window, &TViewLookupEditProperty::WindowMessage, &window,
            [this](int message, int wparam, const TMsgLookupProperty* record) {
                received.push_back({message, wparam, record ? std::optional(*record) : std::nullopt});
            });
    }

    // The rows' keys in their on-screen order.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (TPropertyFrame* row : window.Rows())
            names.push_back(row->Row().Key());
        return names;
    }

    FakeScreenServices screen;
    TViewLookupEditProperty window;
    std::vector<Received> received;
};

} // namespace

// A definition that is no property gives no row, and the window keeps its base height of 37.
TEST_F(PropertyWindow, WithoutPropertiesTheWindowIsEmptyAnd37High) {
    std::map<std::int32_t, TListRowElement> columns{{1, definition("Nominal", false)}};
    window.SetColumns(&columns);
    EXPECT_TRUE(window.Rows().empty());
    EXPECT_EQ(window.height(), 37);
    EXPECT_EQ(window.windowTitle().toStdString(), GetText(617));
}

TEST_F(PropertyWindow, PropertyRowsAreStacked22ApartAndMeasuredColumnsLeftOut) {
    // Six of the seven definitions are properties, yet DUT, ReferenceX and Error get no row, and
    // Note is no property.
    std::map<std::int32_t, TListRowElement> columns{
        {9, definition("Humidity", true)},
        {2, definition("DUT", true)},
        {3, definition("ReferenceX", true)},
        {4, definition("Error", true)},
        {5, definition("Pressure", true)},
        {6, definition("Note", false)},
        {10, definition("RefInstr", true, {"123456"}, 3)},
    };
    window.SetColumns(&columns);
    // Rows follow the map's key order 5, 9, 10, not the order written above.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Pressure", "Humidity", "RefInstr"}));
    std::vector<int> tops;
    for (TPropertyFrame* row : window.Rows()) {
        tops.push_back(row->y());
        EXPECT_EQ(row->x(), 10);
        EXPECT_EQ(row->parentWidget(), &window);
    }
    // Rows start at 10 and stand 22 apart; the height is 37 plus 22 per row, so 103 for three rows
    // and 59 for one.
    EXPECT_EQ(tops, (std::vector<int>{10, 32, 54}));
    EXPECT_EQ(window.height(), 103);

    // A second SetColumns replaces the rows; only one TPropertyFrame child is left, so the old
    // frames are deleted, not hidden.
    std::map<std::int32_t, TListRowElement> second{{1, definition("Temperature", true)}};
    window.SetColumns(&second);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Temperature"});
    EXPECT_EQ(window.findChildren<TPropertyFrame*>().size(), 1u);
    EXPECT_EQ(window.height(), 59);
}

TEST_F(PropertyWindow, TheRowsMessagesReachTheOwnerAsTheyWereSent) {
    std::map<std::int32_t, TListRowElement> columns{{5, definition("Pressure", true)},
                                                    {8, definition("Gas", true, {"A", "B"}, 3)}};
    window.SetColumns(&columns);
    window.ShowView();
    TPropertyFrame* pressure = window.Rows()[0];
    TPropertyFrame* gas = window.Rows()[1];

    // One click on the Pressure row's button sends two messages at once, 2024 then 2031 with
    // wparam 1, and marks the definition as a column.
    QTest::mouseClick(pressure->PropEingabe, Qt::LeftButton);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 2024);
    EXPECT_EQ(received[1].message, 2031);
    EXPECT_EQ(received[1].wparam, 1);
    EXPECT_TRUE(columns.at(5).IsColumn());

    // The editor refreshes the rows on 2024.
    window.UpdateRows();
    received.clear();
    // The value is typed key by key; Enter, with the question answered Yes, sends one 2025 whose
    // record carries the row's key and the typed text.
    pressure->PropEdit1->clear();
    QTest::keyClicks(pressure->PropEdit1, "2.5");
    screen.answer(MsgResult::Yes);
    QTest::keyClick(pressure->PropEdit1, Qt::Key_Return);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 2025);
    ASSERT_TRUE(received[0].record);
    EXPECT_EQ(received[0].record->key, "Pressure");
    EXPECT_EQ(received[0].record->value, "2.5");

    received.clear();
    // A combo box change is queued: nothing arrives until events are processed, then one 2024.
    gas->PropComboBox->setCurrentIndex(1);
    EXPECT_TRUE(received.empty()) << "a choice is posted";
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 2024);
}

TEST_F(PropertyWindow, DefinitionsMadeAfreshGetNewRowsBeforeTheyAreShown) {
    std::map<std::int32_t, TListRowElement> columns{{5, definition("Pressure", true)}};
    window.SetColumns(&columns);
    // A data set read clears the definitions and makes them again: the old rows' would be gone.
    columns.clear();
    columns.insert_or_assign(5, definition("Temperature", true));
    columns.insert_or_assign(6, definition("Humidity", true));
    // UpdateRows reads the map as it is now, so the rows carry the new names.
    window.UpdateRows();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Temperature", "Humidity"}));
}

} // namespace correction_ui_TViewLookupEditProperty_test

/*
 * Checks the row and column description: a default one is empty with all flags false. The full
 * constructor puts each argument into its own field, and setters and the choice list reference
 * change only their own field.
 */
#include "Justierung/TListRowElement.h"

#include <gtest/gtest.h>

TEST(TListRowElement, DefaultDefinitionIsEmpty) {
    const TListRowElement d;
    EXPECT_EQ(d.GetName(), "");
    EXPECT_EQ(d.GetUnit(), "");
    EXPECT_EQ(d.GetTextId(), 0);
    EXPECT_EQ(d.GetHeadingTextId(), 0);
    EXPECT_EQ(d.GetKind(), 0);
    EXPECT_EQ(d.GetSelectedIndex(), 0);
    EXPECT_FALSE(d.IsProperty());
    EXPECT_FALSE(d.IsColumn());
    EXPECT_FALSE(d.IsDefault());
    EXPECT_FALSE(d.IsVisible());
    EXPECT_TRUE(d.GetChoices().empty());
}

// Every flag differs from its neighbours in the argument list, so swapped arguments show.
TEST(TListRowElement, FullConstructorSetsEachFieldFromItsArgument) {
    // Arguments run name, text id, heading id, property, column, default and visible flags,
    // choices, kind, unit and selected index. Kind 3 reads back as KindChoice, and the empty
    // choice stays in the list.
    const TListRowElement d("RefInstr", 553, 554, true, false, true, false, {"A", "", "B"}, 3, "[bar a]", 2);
    EXPECT_EQ(d.GetName(), "RefInstr");
    EXPECT_EQ(d.GetTextId(), 553);
    EXPECT_EQ(d.GetHeadingTextId(), 554);
    EXPECT_TRUE(d.IsProperty());
    EXPECT_FALSE(d.IsColumn());
    EXPECT_TRUE(d.IsDefault());
    EXPECT_FALSE(d.IsVisible());
    EXPECT_EQ(d.GetChoices(), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(d.GetKind(), TListRowElement::KindChoice);
    EXPECT_EQ(d.GetUnit(), "[bar a]");
    EXPECT_EQ(d.GetSelectedIndex(), 2);

    const TListRowElement other("Note", 1, 2, false, true, false, true, {}, 2, "", -1);
    EXPECT_FALSE(other.IsProperty());
    EXPECT_TRUE(other.IsColumn());
    EXPECT_FALSE(other.IsDefault());
    EXPECT_TRUE(other.IsVisible());
}

TEST(TListRowElement, SettersAndChoiceListChangeOnlyTheirField) {
    TListRowElement d("Note", 1, 2, true, false, false, true, {"old"}, 2, "", 0);
    d.SetColumn(true);
    d.SetSelectedIndex(4);
    // GetChoices hands out the element's own list, so edits and clear through it show in the
    // element.
    d.GetChoices().front() = "new";
    d.GetChoices().push_back("more");
    EXPECT_TRUE(d.IsColumn());
    EXPECT_EQ(d.GetSelectedIndex(), 4);
    EXPECT_EQ(d.GetChoices(), (std::vector<std::string>{"new", "more"}));
    d.GetChoices().clear();
    EXPECT_TRUE(d.GetChoices().empty());
    EXPECT_EQ(d.GetName(), "Note");
}

#include "correction/CPropertyRow.h"

#include "Justierung/TListRowElement.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace correction_CPropertyRow_test {

namespace {

using Texts = std::vector<std::string>;

struct Message {
    int message;
    int wparam;
    std::optional<TMsgLookupProperty> record; // copied while it was valid
};

// The frame and the parent window: what was shown, sent and posted.
class FakeFrame : public IPropertyRowFrame {
public:
    void ShowControls(const CPropertyRow& row) override {
        ++shown;
        if (duringShow)
            duringShow(row);
    }
    void SendToParent(int message, int wparam, const TMsgLookupProperty* record) override {
        sent.push_back({message, wparam, record ? std::optional(*record) : std::nullopt});
    }
    void PostToParent(int message, int wparam) override { posted.push_back({message, wparam, std::nullopt}); }

    int shown = 0;
    std::function<void(const CPropertyRow&)> duringShow;
    std::vector<Message> sent;
    std::vector<Message> posted;
};

TListRowElement textColumn(bool column = true, bool isDefault = true) {
    return TListRowElement("Pressure", 541, 542, true, column, isDefault, true, {"1.013"}, 2, "[bar a]", 0);
}

TListRowElement choiceColumn(const std::string& name, Texts choices, int selected) {
    return TListRowElement(name, 553, 554, true, true, true, true, std::move(choices), 3, "", selected);
}

class PropertyRow : public ::testing::Test {
protected:
    FakeScreenServices screen_;
    FakeFrame frame_;
};

} // namespace

TEST_F(PropertyRow, ChoiceColumnListsNonEmptyTextsAndAppliesTheIndexToThem) {
    TListRowElement d = choiceColumn("Gas", {"A", "", "B"}, 1);
    CPropertyRow row(frame_, d, "Gas");
    EXPECT_TRUE(row.IsChoice());
    EXPECT_EQ(row.ComboItems(), (Texts{"A", "B"}));
    EXPECT_EQ(row.ComboIndex(), 1);
    EXPECT_EQ(row.NameText(), GetText(553));
    EXPECT_TRUE(row.ValueVisible());
    EXPECT_EQ(frame_.shown, 0);
}

TEST_F(PropertyRow, TextColumnShowsEntryZeroAndItsUnit) {
    TListRowElement d = textColumn();
    d.GetChoices().push_back("ignored");
    CPropertyRow row(frame_, d, "Pressure");
    EXPECT_FALSE(row.IsChoice());
    EXPECT_EQ(row.EditText(), "1.013");
    EXPECT_EQ(row.UnitText(), "[bar a]");
    EXPECT_TRUE(row.ComboItems().empty());
}

TEST_F(PropertyRow, UpdateControlsTakesFlagsAndEnablesValueOnlyWhenBothAreChecked) {
    struct Case {
        bool column, isDefault, valueEnabled, vorgabeEnabled;
    };
    for (const Case c : {Case{true, true, true, true}, Case{true, false, false, true},
                         Case{false, true, false, false}, Case{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.column << c.isDefault);
        TListRowElement d = textColumn(c.column, c.isDefault);
        CPropertyRow row(frame_, d, "Pressure");
        row.UpdateControls();
        EXPECT_EQ(row.EingabeChecked(), c.column);
        EXPECT_EQ(row.VorgabeChecked(), c.isDefault);
        EXPECT_EQ(row.ValueEnabled(), c.valueEnabled);
        EXPECT_EQ(row.VorgabeEnabled(), c.vorgabeEnabled);
        EXPECT_EQ(row.CheckHint(), GetText(618));
        EXPECT_TRUE(row.EventsEnabled());
    }
}

TEST_F(PropertyRow, EventsAreIgnoredUntilTheFirstUpdateAndDuringEachOne) {
    TListRowElement d = textColumn(false);
    CPropertyRow row(frame_, d, "Pressure");
    row.EingabeClicked(true);
    row.ComboChange(0);
    screen_.answer(MsgResult::Yes);
    row.VorgabeClicked();

    frame_.duringShow = [&](const CPropertyRow&) {
        row.EingabeClicked(true);
        row.ComboChange(0);
        row.VorgabeClicked();
    };
    row.UpdateControls();
    row.UpdateControls();
    EXPECT_EQ(frame_.shown, 2);
    EXPECT_FALSE(d.IsColumn());
    EXPECT_EQ(d.GetSelectedIndex(), 0);
    EXPECT_EQ(d.GetChoices(), Texts{"1.013"});
    EXPECT_TRUE(frame_.sent.empty());
    EXPECT_TRUE(frame_.posted.empty());
    EXPECT_TRUE(screen_.boxes().empty());

    frame_.duringShow = nullptr;
    row.EingabeClicked(true);
    EXPECT_TRUE(d.IsColumn());
    ASSERT_EQ(frame_.sent.size(), 2u);
    EXPECT_EQ(frame_.sent[0].message, 2024);
    EXPECT_EQ(frame_.sent[0].wparam, 0);
    EXPECT_FALSE(frame_.sent[0].record);
    EXPECT_EQ(frame_.sent[1].message, 2031);
    EXPECT_EQ(frame_.sent[1].wparam, 1);
    EXPECT_FALSE(frame_.sent[1].record);

    row.EingabeClicked(false);
    EXPECT_FALSE(d.IsColumn());
}

TEST_F(PropertyRow, DefaultQuestionDecidesWhetherAndHowTheValueIsTaken) {
    struct Case {
        MsgResult answer;
        bool taken;
        int mode;
    };
    for (const Case c :
         {Case{MsgResult::Cancel, false, 0}, Case{MsgResult::Yes, true, 0}, Case{MsgResult::No, true, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        screen_.clear();
        frame_.sent.clear();
        TListRowElement d = textColumn();
        CPropertyRow row(frame_, d, "Pressure");
        row.UpdateControls();
        row.EditChanged("2.5");
        screen_.answer(c.answer);
        row.VorgabeClicked();

        const auto boxes = screen_.boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, GetText(126) + "\n" + GetText(127) + "\n" + GetText(128));
        EXPECT_EQ(boxes[0].caption, "Get Tarvo");
        EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(boxes[0].icon, MsgIcon::None);
        if (!c.taken) {
            EXPECT_EQ(d.GetChoices(), Texts{"1.013"});
            EXPECT_TRUE(frame_.sent.empty());
            continue;
        }
        EXPECT_EQ(d.GetChoices(), Texts{"2.5"});
        ASSERT_EQ(frame_.sent.size(), 1u);
        EXPECT_EQ(frame_.sent[0].message, 2025);
        EXPECT_EQ(frame_.sent[0].wparam, 0);
        ASSERT_TRUE(frame_.sent[0].record);
        EXPECT_EQ(frame_.sent[0].record->key, "Pressure");
        EXPECT_EQ(frame_.sent[0].record->value, "2.5");
        EXPECT_EQ(frame_.sent[0].record->mode, c.mode);
    }
}

TEST_F(PropertyRow, UnansweredQuestionCountsAsCancel) {
    TListRowElement d = textColumn();
    CPropertyRow row(frame_, d, "Pressure");
    row.UpdateControls();
    row.VorgabeClicked();
    EXPECT_EQ(screen_.boxes().size(), 1u);
    EXPECT_TRUE(frame_.sent.empty());
}

TEST_F(PropertyRow, EnterInTheEditBoxActsAsTheDefaultClick) {
    TListRowElement d = textColumn();
    CPropertyRow row(frame_, d, "Pressure");
    row.UpdateControls();
    EXPECT_FALSE(row.OnKeyDown('A'));
    EXPECT_TRUE(screen_.boxes().empty());

    screen_.answer(MsgResult::Yes);
    EXPECT_TRUE(row.OnKeyDown(13));
    ASSERT_EQ(frame_.sent.size(), 1u);
    EXPECT_EQ(frame_.sent[0].message, 2025);
    EXPECT_EQ(frame_.sent[0].record->value, "1.013");
}

TEST_F(PropertyRow, ChoiceColumnTakesTheSelectedTextAsDefault) {
    TListRowElement d = choiceColumn("Gas", {"A", "B", "C"}, 2);
    CPropertyRow row(frame_, d, "Gas");
    row.UpdateControls();
    screen_.answer(MsgResult::No);
    row.VorgabeClicked();
    ASSERT_EQ(frame_.sent.size(), 1u);
    EXPECT_EQ(frame_.sent[0].record->value, "C");
    EXPECT_EQ(frame_.sent[0].record->mode, 1);
    EXPECT_EQ(d.GetChoices(), (Texts{"C", "B", "C"}));
}

TEST_F(PropertyRow, ComboChangeStoresTheIndexAndPostsAnUpdate) {
    TListRowElement d = choiceColumn("Gas", {"A", "B"}, 0);
    CPropertyRow row(frame_, d, "Gas");
    row.UpdateControls();
    row.ComboChange(1);
    EXPECT_EQ(d.GetSelectedIndex(), 1);
    EXPECT_EQ(row.ComboIndex(), 1);
    EXPECT_TRUE(frame_.sent.empty());
    ASSERT_EQ(frame_.posted.size(), 1u);
    EXPECT_EQ(frame_.posted[0].message, 2024);
    EXPECT_EQ(frame_.posted[0].wparam, 0);
}

// ---------------------------------------------------------------- "RefInstr"

namespace {

class ReferenceChoices : public PropertyRow {
protected:
    // The text table is loaded from beside the real executable before the program seems to move.
    void SetUp() override {
        noDevice_ = GetText(372);
        program_.emplace();
    }
    void writeList(const std::string& countAndLines) const {
        program_->write("References.RefInstr", "01/02/24   WARNING! DO NOT EDIT THIS FILE\n" +
                                                   std::string(75, '-') + "\n" + countAndLines);
    }

    std::string noDevice_;
    std::optional<TempProgramFolder> program_;
};

} // namespace

TEST_F(ReferenceChoices, DevicesOfTheListBesideTheExecutableBecomeTheChoices) {
    writeList("Reference Count:\t3\n\t123456\t\tfalse\t\n\t\tnameless\tfalse\t\n\tBench\tx\ttrue\t\n");
    TListRowElement d = choiceColumn("RefInstr", {"old", "stale"}, 1);
    CPropertyRow row(frame_, d, "RefInstr");
    row.UpdateControls();
    EXPECT_EQ(d.GetChoices(), (Texts{"123456", "", "Bench"}));
    EXPECT_EQ(row.ComboItems(), (Texts{"123456", "Bench"}));
    EXPECT_EQ(row.ComboIndex(), 1);
    EXPECT_EQ(d.GetSelectedIndex(), 1);

    // A later refresh keeps what the user picked.
    row.ComboChange(0);
    row.UpdateControls();
    EXPECT_EQ(row.ComboIndex(), 0);
    EXPECT_EQ(row.ComboItems(), (Texts{"123456", "Bench"}));
}

// A preview's worker writes the document (these choices among it) to its file while the view may
// repaint: a repaint over an unchanged list must not free the texts the worker is reading.
TEST_F(ReferenceChoices, ARepaintOverAnUnchangedListLeavesTheDocumentsTextsInPlace) {
    writeList("Reference Count:\t1\n\tBENCH-REFERENCE-0001-LONG\t\tfalse\t\n");
    TListRowElement d = choiceColumn("RefInstr", {"old"}, 0);
    CPropertyRow row(frame_, d, "RefInstr");
    row.UpdateControls();
    ASSERT_EQ(d.GetChoices(), Texts{"BENCH-REFERENCE-0001-LONG"});
    const char* text = d.GetChoices().front().data();
    row.UpdateControls();
    EXPECT_EQ(d.GetChoices().front().data(), text) << "the repaint replaced the document's text";

    writeList("Reference Count:\t1\n\tBENCH-REFERENCE-0002-LONG\t\tfalse\t\n");
    row.UpdateControls();
    EXPECT_EQ(d.GetChoices(), Texts{"BENCH-REFERENCE-0002-LONG"}) << "a changed list is taken";
}

TEST_F(ReferenceChoices, NoDeviceOffersTheNoDeviceTextOnly) {
    for (const char* content : {"", "Reference Count:\t0\n\tignored\t\tfalse\t\n"}) {
        SCOPED_TRACE(content);
        if (*content)
            writeList(content);
        TListRowElement d = choiceColumn("RefInstr", {"old"}, 0);
        CPropertyRow row(frame_, d, "RefInstr");
        row.UpdateControls();
        EXPECT_EQ(d.GetChoices(), Texts{noDevice_});
        EXPECT_EQ(row.ComboItems(), Texts{noDevice_});
        EXPECT_EQ(row.ComboIndex(), 0);
    }
}

TEST_F(ReferenceChoices, UnreadableListLeavesNoSelectionAndAUsableRow) {
    writeList("Reference Count:\tx\n\t123456\t\tfalse\t\n");
    TListRowElement d = choiceColumn("RefInstr", {"old"}, 0);
    CPropertyRow row(frame_, d, "RefInstr");
    row.UpdateControls();
    EXPECT_EQ(row.ComboIndex(), -1);
    EXPECT_EQ(row.ComboItems(), Texts{noDevice_});
    EXPECT_TRUE(row.EventsEnabled());
    EXPECT_TRUE(screen_.boxes().empty());

    row.EingabeClicked(false);
    EXPECT_FALSE(d.IsColumn());
    EXPECT_EQ(frame_.sent.size(), 2u);
}

} // namespace correction_CPropertyRow_test

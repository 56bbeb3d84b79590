// The boolean action dialog offscreen, opened the way the channel chart view opens it: its caption,
// the lists and selections it shows, OK taking the five fields, Cancel taking nothing, and a text the
// project file cannot keep refused while the dialog stays open.

#include "logger/ui/TDlgBoolSigAction.h"

#include "foundation/SLanguageManager.h"
#include "logger/ChannelTestSupport.h"
#include "logger/TDocDataLogger.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace logger_ui_TDlgBoolSigAction_test {

namespace {

// Collects the entries in their shown order, so comparing with a QStringList also checks that
// order.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Each test works on one channel at index 2 with two signals and three default actions, and a
// recording view is attached to it.
class ActionDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        project = std::make_unique<FakeChannelProject>(program.workFolder());
        channel = new TDocDataLogger(project.get(), "123456");
        channel->SetProperty(TDocLoggerChannel::PropChannelIndex, 2);
        channel->AddNewSignal("Temperatur");
        channel->AddNewSignal("FlowIst");
        // Three actions, so dialog numbers 1 to 3 exist; number n edits action n-1, as open(2)
        // with GetAction(1) shows.
        for (int i = 0; i < 3; ++i)
            channel->AddAction(TSigAction());
        // The view records the messages the channel sends, so a test can tell OK (one
        // WM_DOC_UPDATE) from Cancel (nothing).
        channel->AddView(&view);
    }

    void TearDown() override {
        // The project goes first, taking the channel it owns with it, before the program folder is
        // left.
        project.reset();
        program.leave();
    }

    // Created, set and filled as the chart view does, then opened (not modally, so the test can
    // press its buttons).
    std::unique_ptr<TDlgBoolSigAction> open(int actionNumber) {
        auto dialog = std::make_unique<TDlgBoolSigAction>();
        dialog->SetAction(channel, actionNumber);
        dialog->Fill();
        dialog->show();
        return dialog;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    RecordingView view;
    std::unique_ptr<FakeChannelProject> project;
    TDocDataLogger* channel = nullptr; // owned by the project
};

TEST_F(ActionDialogTest, ANewActionShowsTheChannelsSignalsWithTheFirstTheActionAndEqualsSelected) {
    auto dialog = open(3);
    // Channel index 2 appears as "Kanal: 3", with the action number after it.
    EXPECT_EQ(dialog->windowTitle(), "Kanal: 3, Aktion Nummer: 3");
    // Signals were added as Temperatur, FlowIst but are listed sorted, and the first sorted one is
    // preselected.
    EXPECT_EQ(Items(dialog->ComboBox2), (QStringList{"FlowIst", "Temperatur"}));
    EXPECT_EQ(dialog->ComboBox2->currentText(), "FlowIst");
    EXPECT_EQ(dialog->ComboBox1->currentText().toStdString(), GetText(600));
    EXPECT_EQ(Items(dialog->ComboBox3), (QStringList{"=", "<", ">", "!="}));
    EXPECT_EQ(dialog->ComboBox3->currentText(), "=");
    EXPECT_EQ(dialog->EditReference->text(), "1");
    EXPECT_FALSE(dialog->CheckStatus->isChecked());
    EXPECT_EQ(dialog->CheckStatus->text(), "Aktion aktivieren");
    EXPECT_TRUE(dialog->ComboBox2->isEditable());

    // An action naming a signal the channel lacks leaves the editable box with no selection and
    // empty text.
    TSigAction druck;
    druck.SignalName = "Druck";
    channel->SetAction(0, druck);
    auto other = open(1);
    EXPECT_EQ(other->ComboBox2->currentIndex(), -1);
    EXPECT_EQ(other->ComboBox2->currentText(), "");
}

TEST_F(ActionDialogTest, OkTakesTheFiveFieldsAndCancelTakesNothing) {
    // Edits made before Cancel must not reach the channel: the reference stays at its default "1".
    auto cancelled = open(2);
    cancelled->ComboBox2->setCurrentIndex(1);
    cancelled->EditReference->setText("99");
    view.clear();
    QTest::mouseClick(cancelled->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_EQ(channel->GetAction(1).Reference, "1");
    EXPECT_TRUE(view.messages().empty());

    auto dialog = open(2);
    dialog->ComboBox2->setCurrentIndex(1);
    // The comparison is typed as edit text, as a user would type it, not picked by index.
    dialog->ComboBox3->setEditText(">");
    // The reference is kept as text, so "25,5" comes back unchanged.
    dialog->EditReference->setText("25,5");
    dialog->CheckStatus->setChecked(true);
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // Only Take writes the five fields into the channel; the checks below read what it stored.
    ASSERT_TRUE(dialog->Take());
    const TSigAction action = channel->GetAction(1);
    EXPECT_EQ(action.SignalName, "Temperatur");
    EXPECT_EQ(action.Comparison, ">");
    EXPECT_EQ(action.Action, GetText(600));
    EXPECT_EQ(action.Reference, "25,5");
    EXPECT_TRUE(action.Enabled);
    EXPECT_EQ(view.messages(), (std::vector<int>{WM_DOC_UPDATE}));
}

TEST_F(ActionDialogTest, OkRefusesAReferenceHoldingAColonAndTheDialogStaysOpen) {
    auto dialog = open(1);
    // A colon is refused: OK shows one box captioned with text 103, the dialog stays open, and
    // action 0 keeps its default reference.
    dialog->EditReference->setText("1:2");
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(channel->GetAction(0).Reference, "1");
}

} // namespace

} // namespace logger_ui_TDlgBoolSigAction_test

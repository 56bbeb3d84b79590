/*
 * Checks one property row on its own: how it fills its controls from a column definition, and
 * which messages it emits through WindowMessage when the user works those controls. Each test
 * builds a definition, lets make create the frame inside a shown parent, and records every
 * emission with a copy of its record. The test then fills the controls with UpdateControls before
 * acting, and the fake screen answers any box the frame raises.
 */
#include "correction/ui/TPropertyFrame.h"

#include "Justierung/TListRowElement.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace correction_ui_TPropertyFrame_test {

namespace {

// The record is copied out of the signal's pointer, so the test can read it after the slot has
// returned.
struct Received {
    int message;
    int wparam;
    std::optional<TMsgLookupProperty> record;
};

class FrameInParent : public ::testing::Test {
protected:
    // The frame is built without a parent and then reparented, so parent_ owns it and deletes it.
    // Using parent_ as the connection context ends the connection along with it.
    void make(TListRowElement& definition) {
        frame_ = new TPropertyFrame(nullptr, &definition, definition.GetName());
        frame_->setParent(&parent_);
        QObject::connect(
            frame_, &TPropertyFrame::WindowMessage, &parent_,
            [this](int message, int wparam, const TMsgLookupProperty* record) {
                received_.push_back({message, wparam, record ? std::optional(*record) : std::nullopt});
            });
        parent_.show();
    }

    FakeScreenServices screen_;
    QWidget parent_;
    TPropertyFrame* frame_ = nullptr;
    std::vector<Received> received_;
};

// A text column, Pressure, whose single choice 1.013 is its default; the flag decides whether it
// starts as a column of the grid.
TListRowElement textColumn(bool column) {
    return TListRowElement("Pressure", 541, 542, true, column, true, true, {"1.013"}, 2, "[bar a]", 0);
}

} // namespace

// As a grid column, the input box is checked and only the edit box shows; the check picture
// carries its tooltip and an image.
TEST_F(FrameInParent, TextColumnShowsItsDefinition) {
    TListRowElement d = textColumn(true);
    make(d);
    frame_->UpdateControls();
    EXPECT_EQ(frame_->PropName->text().toStdString(), GetText(541));
    EXPECT_EQ(frame_->PropEdit1->text(), "1.013");
    EXPECT_EQ(frame_->PropUnit->text(), "[bar a]");
    EXPECT_TRUE(frame_->PropEdit1->isVisible());
    EXPECT_FALSE(frame_->PropComboBox->isVisible());
    EXPECT_FALSE(frame_->PropVorgabe->isVisible());
    EXPECT_TRUE(frame_->PropEingabe->isChecked());
    EXPECT_EQ(frame_->PropCheck->toolTip().toStdString(), GetText(618));
    EXPECT_FALSE(frame_->PropCheck->pixmap().isNull()) << "check.bmp missing beside the test";
}

// UpdateControls must emit nothing, even when a changed definition flips the input box. Processing
// events afterwards shows that nothing was queued either.
TEST_F(FrameInParent, FillingTheControlsReportsNothing) {
    TListRowElement d = textColumn(false);
    make(d);
    frame_->UpdateControls();
    d.SetColumn(true);
    frame_->UpdateControls();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame_->PropEingabe->isChecked());
    EXPECT_TRUE(received_.empty());
}

// A user click sets the definition's column flag and emits two messages in order, the second with
// wparam 1.
TEST_F(FrameInParent, InputBoxClickSendsUpdateThenColumnToggled) {
    TListRowElement d = textColumn(false);
    make(d);
    frame_->UpdateControls();
    QTest::mouseClick(frame_->PropEingabe, Qt::LeftButton);
    EXPECT_TRUE(d.IsColumn());
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].message, 2024);
    EXPECT_EQ(received_[1].message, 2031);
    EXPECT_EQ(received_[1].wparam, 1);
}

// Return in the edit box and a click on the check picture each take 2.5 after one box. Both
// records carry key and value, with mode 0 for the first and 1 for the second, and the column's
// default becomes 2.5.
TEST_F(FrameInParent, EnterInTheEditBoxAndTheCheckPictureTakeTheDefault) {
    TListRowElement d = textColumn(true);
    make(d);
    frame_->UpdateControls();
    frame_->PropEdit1->clear();
    QTest::keyClicks(frame_->PropEdit1, "2.5");
    screen_.answer(MsgResult::Yes);
    QTest::keyClick(frame_->PropEdit1, Qt::Key_Return);
    screen_.answer(MsgResult::No);
    QTest::mouseClick(frame_->PropCheck, Qt::LeftButton);

    ASSERT_EQ(screen_.boxes().size(), 2u);
    ASSERT_EQ(received_.size(), 2u);
    for (const Received& r : received_) {
        EXPECT_EQ(r.message, 2025);
        ASSERT_TRUE(r.record);
        EXPECT_EQ(r.record->key, "Pressure");
        EXPECT_EQ(r.record->value, "2.5");
    }
    EXPECT_EQ(received_[0].record->mode, 0);
    EXPECT_EQ(received_[1].record->mode, 1);
    EXPECT_EQ(d.GetChoices().front(), "2.5");
}

TEST_F(FrameInParent, ChoiceIsPostedNotSent) {
    // The empty choice is left out of the combo box, which holds two items and shows B.
    TListRowElement d("Gas", 553, 554, true, true, true, true, {"A", "", "B"}, 3, "", 1);
    make(d);
    frame_->UpdateControls();
    ASSERT_TRUE(frame_->PropComboBox->isVisible());
    ASSERT_EQ(frame_->PropComboBox->count(), 2);
    EXPECT_EQ(frame_->PropComboBox->currentText(), "B");

    // Selecting updates the definition at once, but its message only arrives once events are
    // processed, so it is posted rather than sent directly.
    frame_->PropComboBox->setCurrentIndex(0);
    EXPECT_EQ(d.GetSelectedIndex(), 0);
    EXPECT_TRUE(received_.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].message, 2024);
    EXPECT_EQ(received_[0].wparam, 0);
}

} // namespace correction_ui_TPropertyFrame_test

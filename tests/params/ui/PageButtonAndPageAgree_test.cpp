// The parameter tab's page buttons in the whole program over the demo bus: the page a button chooses
// is on the screen, with its button pressed, before the page reads its values from the instrument,
// and keys typed right behind the click reach the new page's field.

#include "DemoProgram.h"

#include "params/ui/TParamAdjustRange.h"
#include "params/ui/TParamExtrasView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace params_ui_PageButtonAndPageAgree_test {

namespace {

// Calls back for every paint of a widget inside `area` (the widget itself or a child of it).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* area, std::function<void()> painted) : area_(area), painted_(std::move(painted)) {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == area_ || area_->isAncestorOf(widget)))
                painted_();
        }
        return false;
    }

private:
    QWidget* area_;
    std::function<void()> painted_;
};

class PageButtonAndPageAgree : public params_ui_DemoProgram::DemoProgram {
protected:
    void SetUp() override {
        DemoProgram::SetUp();
        writeSettings(false);
        openParameterTab(3, "600010");
    }
    QToolButton* button(int id) const { return frame->Buttons[static_cast<std::size_t>(id)]; }
};

// The program started with a page of sheet 1 stored from the last run.
class StoredPageButton : public params_ui_DemoProgram::DemoProgram {
protected:
    QToolButton* button(int id) const { return frame->Buttons[static_cast<std::size_t>(id)]; }
};

} // namespace

// The first change to sheet 1 shows the page whose button the stored index pressed: the pressed button
// names the page on the screen, whichever page it is.
TEST_F(StoredPageButton, SheetOnesFirstShowIsThePageOfThePressedButton) {
    writeSettings(false, "[Programm]\nParameterIndex=5\n");
    openParameterTab(3, "600010");
    ASSERT_EQ(frame->PageControl1->currentIndex(), 1) << "the frame starts on sheet 2";

    QTabBar* tabs = frame->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(frame->PageControl1->currentIndex(), 0);
    auto* extras = frame->PanelFrameContainer->findChild<TParamExtrasView*>();
    ASSERT_NE(extras, nullptr) << "the stored page was made";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !extras->txtLongGas->text().isEmpty(); }, 5000));
    EXPECT_TRUE(extras->isVisible());
    auto* range = frame->PanelFrameContainer->findChild<TParamAdjustRange*>();
    EXPECT_TRUE(range == nullptr || !range->isVisible()) << "no other page beside it";
    for (int id = 0; id < CParameterFrameLogic::kPageCount; ++id) {
        if (button(id)) {
            EXPECT_EQ(button(id)->isChecked(), id == CParameterFrameLogic::kPageExtra) << id;
        }
    }
}

TEST_F(PageButtonAndPageAgree, TheRangePageShowsBeforeItReadsAndKeysTypedRightAfterTheClickReachBereich) {
    // Sheet 1, then the extras page, as the user chose them.
    frame->PageControl1->setCurrentIndex(0);
    QTest::mouseClick(button(CParameterFrameLogic::kPageExtra), Qt::LeftButton);
    auto* extras = frame->PanelFrameContainer->findChild<TParamExtrasView*>();
    auto* range = frame->PanelFrameContainer->findChild<TParamAdjustRange*>();
    ASSERT_NE(extras, nullptr);
    ASSERT_NE(range, nullptr);
    ASSERT_FALSE(extras->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !extras->txtLongGas->text().isEmpty(); }, 5000));

    struct Painted {
        bool rangePage;
        bool extrasShown;
        bool rangeButtonDown;
        bool extrasButtonDown;
        std::size_t requests; // the instrument's requests since the click
    };
    std::vector<Painted> frames;
    // From the click on: the button is pressed down at its release, before the page is chosen.
    std::optional<std::size_t> before;
    const QMetaObject::Connection pressed = QObject::connect(
        button(CParameterFrameLogic::kPageRange), &QAbstractButton::toggled, frame, [&](bool down) {
            if (down)
                before = bus.requestLog().size();
        });
    PaintWatch watch(frame->PanelFrameContainer, [&] {
        if (before)
            frames.push_back({range->isVisible(), extras->isVisible(),
                              button(CParameterFrameLogic::kPageRange)->isChecked(),
                              button(CParameterFrameLogic::kPageExtra)->isChecked(),
                              bus.requestLog().size() - *before});
    });
    QTest::mouseClick(button(CParameterFrameLogic::kPageRange), Qt::LeftButton);
    QObject::disconnect(pressed);
    ASSERT_TRUE(before.has_value());
    // Right behind the click, to whatever has the keyboard, as the window system hands them over.
    QWidget* keyboard = window->focusWidget();
    QTest::keyClicks(keyboard ? keyboard : window, "250");
    QCoreApplication::processEvents();

    ASSERT_FALSE(frames.empty()) << "nothing painted";
    const Painted& first = frames.front();
    EXPECT_TRUE(first.rangePage);
    EXPECT_FALSE(first.extrasShown);
    EXPECT_TRUE(first.rangeButtonDown);
    EXPECT_FALSE(first.extrasButtonDown);
    EXPECT_EQ(first.requests, 0u) << "the range page was on the screen only after it had read the instrument";
    for (const Painted& painted : frames)
        EXPECT_FALSE(painted.extrasShown) << "the extras page painted after the click";
    EXPECT_GT(bus.requestLog().size(), *before) << "the range page read the instrument";

    EXPECT_FALSE(range->isHidden());
    EXPECT_EQ(window->focusWidget(), range->LEditBereich);
    EXPECT_EQ(range->LEditBereich->text().toStdString(), "250");
}

} // namespace params_ui_PageButtonAndPageAgree_test

// The parameter tab's page buttons in the whole program over the demo bus: the page a button chooses
// is on the screen, with its button pressed, before the page reads its values from the instrument,
// and keys typed right behind the click reach the new page's field.

#include "DemoProgram.h"

#include "params/ui/TParamAdjustRange.h"
#include "params/ui/TParamBaseOption.h"
#include "params/ui/TParamExtrasView.h"
#include "params/ui/TParamSetpointDelay.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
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
    // The pages on the screen.
    std::vector<QWidget*> shownPages() const {
        std::vector<QWidget*> shown;
        for (QWidget* page : frame->PanelFrameContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (page->isVisible())
                shown.push_back(page);
        return shown;
    }
    // The pressed buttons of a sheet (0 or 1, as its tab).
    std::vector<int> pressedButtons(int sheet) const {
        QWidget* buttons = sheet == 0 ? frame->PanelBtnContainer : frame->PageParameter2;
        std::vector<int> pressed;
        for (int id = 0; id < CParameterFrameLogic::kPageCount; ++id)
            if (button(id) && button(id)->parentWidget() == buttons && button(id)->isChecked())
                pressed.push_back(id);
        return pressed;
    }
};

// Points of a page where a click meets no control: the page's own ground, a panel, a group's frame, a
// label. A few of them, spread over the page.
std::vector<QPoint> blankPoints(QWidget* page) {
    std::vector<QPoint> blank;
    for (int y = 2; y < page->height(); y += 9) {
        for (int x = 2; x < page->width(); x += 9) {
            const QPoint at(x, y);
            bool control = false;
            for (QWidget* w = page->childAt(at); w && w != page && !control; w = w->parentWidget()) {
                const QByteArray kind = w->metaObject()->className();
                control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                          qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                          qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
                          (qobject_cast<QGroupBox*>(w) && static_cast<QGroupBox*>(w)->isCheckable()) ||
                          !(kind == "QWidget" || kind == "QLabel" || kind == "QGroupBox" || kind == "QFrame");
            }
            if (!control)
                blank.push_back(at);
        }
    }
    if (blank.size() <= 3)
        return blank;
    return {blank.front(), blank[blank.size() / 2], blank.back()};
}

// The page's first field the user can type into, or none.
QLineEdit* firstField(QWidget* page) {
    for (QLineEdit* field : page->findChildren<QLineEdit*>())
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly())
            return field;
    return nullptr;
}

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

// A click on a page's blank ground, its panels, group frames or labels belongs to the page: the page
// and the pressed button stay, and what the user typed without Enter stays in its field.
TEST_F(PageButtonAndPageAgree, AClickOnABlankPointOfAPageLeavesPageButtonAndTypedTextAsTheyAre) {
    struct Row {
        int sheet;
        int page;
    };
    const Row rows[] = {
        {0, CParameterFrameLogic::kPageRange},         {0, CParameterFrameLogic::kPageFilter},
        {0, CParameterFrameLogic::kPageSignals},       {0, CParameterFrameLogic::kPageAlarm},
        {0, CParameterFrameLogic::kPageExtra},         {0, CParameterFrameLogic::kPageBackup},
        {1, CParameterFrameLogic::kPagePressure},      {1, CParameterFrameLogic::kPageLut},
        {1, CParameterFrameLogic::kPageSetpointDelay}, {1, CParameterFrameLogic::kPageDisplay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("page " + std::to_string(row.page));
        frame->PageControl1->setCurrentIndex(row.sheet);
        ASSERT_TRUE(button(row.page)->isEnabled());
        QTest::mouseClick(button(row.page), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPages().size() == 1; }, 60000));
        QCoreApplication::processEvents();
        QWidget* page = shownPages().front();
        const std::vector<int> pressed = pressedButtons(row.sheet);
        ASSERT_EQ(pressed, std::vector<int>{row.page});

        // A press that nothing on the page takes: a greyed control, and the whole page greyed (while it
        // reads its values, or while a line operation runs).
        const auto expectUnchanged = [&](const char* what) {
            QCoreApplication::processEvents();
            EXPECT_EQ(shownPages(), std::vector<QWidget*>{page}) << what;
            EXPECT_EQ(pressedButtons(row.sheet), pressed) << what;
            EXPECT_EQ(frame->Logic().CurrentPage(row.sheet + 1), row.page) << what;
        };
        const std::vector<QPoint> points = blankPoints(page);
        ASSERT_FALSE(points.empty());
        auto* base = dynamic_cast<TParamBaseOption*>(page);
        if (base && base->BtnApply->isVisible() && !base->BtnApply->isEnabled()) {
            QTest::mouseClick(base->BtnApply, Qt::LeftButton);
            expectUnchanged("the greyed Apply button");
        }
        page->setEnabled(false);
        {
            QWidget* target = page->childAt(points.front()) ? page->childAt(points.front()) : page;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page, points.front()));
        }
        page->setEnabled(true);
        expectUnchanged("the greyed page");

        QLineEdit* field = firstField(page);
        if (field) {
            field->setFocus(Qt::MouseFocusReason);
            field->selectAll();
            QTest::keyClicks(field, "2");
        }
        const QString typed = field ? field->text() : QString();
        for (const QPoint& at : points) {
            QWidget* target = page->childAt(at) ? page->childAt(at) : page;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page, at));
            QCoreApplication::processEvents();
            EXPECT_EQ(shownPages(), std::vector<QWidget*>{page})
                << "clicked at " << at.x() << "," << at.y() << " on " << target->metaObject()->className() << " "
                << target->objectName().toStdString();
            EXPECT_EQ(pressedButtons(row.sheet), pressed);
            EXPECT_EQ(frame->Logic().CurrentPage(row.sheet + 1), row.page);
            if (field) {
                EXPECT_EQ(field->text(), typed) << field->objectName().toStdString();
            }
        }
    }
}

// The frame's own ground, beside the buttons' box and the page area, chooses the set-point delay page
// on the active sheet. On the second sheet its button is pressed with it; the first sheet has no
// button for it, so none of its buttons stays pressed.
TEST_F(PageButtonAndPageAgree, AClickOnTheFramesOwnGroundChoosesTheSetpointDelayPageWithItsButton) {
    for (const int sheet : {1, 0}) {
        SCOPED_TRACE("sheet " + std::to_string(sheet + 1));
        frame->PageControl1->setCurrentIndex(sheet);
        const int first = sheet == 0 ? CParameterFrameLogic::kPageRange : CParameterFrameLogic::kPageDisplay;
        QTest::mouseClick(button(first), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPages().size() == 1; }, 60000));
        // Between the buttons' box and the page area.
        QPoint ground;
        for (int y = frame->height() / 2; y < frame->height() && ground.isNull(); ++y)
            for (int x = frame->GroupBox1a->geometry().right() + 1; x < frame->PanelFrameContainer->x(); ++x)
                if (!frame->childAt(QPoint(x, y))) {
                    ground = QPoint(x, y);
                    break;
                }
        ASSERT_FALSE(ground.isNull());
        QTest::mouseClick(frame, Qt::LeftButton, {}, ground);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return shownPages().size() == 1 &&
                       shownPages().front() == frame->PanelFrameContainer->findChild<TParamSetpointDelay*>();
            },
            60000));
        EXPECT_EQ(frame->Logic().CurrentPage(sheet + 1), CParameterFrameLogic::kPageSetpointDelay);
        EXPECT_EQ(pressedButtons(sheet), sheet == 1 ? std::vector<int>{CParameterFrameLogic::kPageSetpointDelay}
                                             : std::vector<int>{});
    }
}

// The window system's close, once, with the LUT page on the screen (its list read from the
// instrument, polling going on): the main window closes at once, without a question or a box.
TEST_F(PageButtonAndPageAgree, OneCloseOfTheWindowSystemClosesTheWindowWhileTheLutPageIsShown) {
    frame->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(button(CParameterFrameLogic::kPageLut), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lutPage() && shownPages() == std::vector<QWidget*>{lutPage()}; },
                                60000));
    ASSERT_GT(lutPage()->clbLookupActivateDeviceLUT->count(), 0);
    bus.clearRequestLog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.requestLog().empty(); }, 10000)) << "polling goes on";
    screen.clear();

    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_FALSE(window->isVisible()) << "one close closes the window";
    EXPECT_TRUE(screen.boxes().empty()) << boxTexts().front();
}

} // namespace params_ui_PageButtonAndPageAgree_test

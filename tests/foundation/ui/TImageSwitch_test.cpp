/*
 * Drives a TImageSwitch by sending it enter, leave and mouse events, and compares the picture it
 * reports against images loaded beside the test. The fixture shows one switch of 48 by 32 and aims
 * every event at its centre. The tests check the starting look, the picture for each pair of flat
 * and state, the lit picture while the mouse is over a flat switch, that only a left press and
 * release inside it emits OnSwitchClick, that leaving restores the look saved on enter, and how a
 * caption is painted.
 */
#include "foundation/ui/TImageSwitch.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace foundation_ui_TImageSwitch_test {

namespace {

// The path is built from platform::resourcesFolder()/Images/name. A missing or unreadable file
// gives a null image, which SetUp rejects before any test compares pictures.
QImage picture(const char* name) {
    return QImage(QString::fromStdString((platform::resourcesFolder() / "Images" / name).string()));
}

class SwitchUnderMouse : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends SetUp at once, and gtest then skips the test body.
        for (const char* name : {"transparent.bmp", "transparentHight.bmp", "green.bmp", "red.bmp"})
            ASSERT_FALSE(picture(name).isNull()) << name << " missing beside the test";
        sw_.resize(48, 32);
        sw_.show();
    }

    void enter() {
        // The centre serves as both the local and the window position, and mapToGlobal gives the
        // screen position.
        QEnterEvent event(centre(), centre(), sw_.mapToGlobal(centre()));
        QCoreApplication::sendEvent(&sw_, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&sw_, &event);
    }
    // A point of {-1, -1} means the centre. A press reports the pressed button as held, and a
    // release reports no button held, as a real release does.
    void button(QEvent::Type type, Qt::MouseButton which = Qt::LeftButton, QPointF at = {-1, -1}) {
        if (at.x() < 0)
            at = centre();
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::NoButton;
        QMouseEvent event(type, at, sw_.mapToGlobal(at), which, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&sw_, &event);
    }
    void click(Qt::MouseButton which = Qt::LeftButton) {
        button(QEvent::MouseButtonPress, which);
        button(QEvent::MouseButtonRelease, which);
    }
    // For the 48 by 32 switch this is (24, 16).
    QPointF centre() const { return QPointF(sw_.width() / 2.0, sw_.height() / 2.0); }

    TImageSwitch sw_;
};

} // namespace

TEST_F(SwitchUnderMouse, StartsFlatInStateZeroWithoutCaption) {
    EXPECT_EQ(sw_.flat(), 1);
    EXPECT_EQ(sw_.state(), 0);
    EXPECT_EQ(sw_.caption(), "0");
    EXPECT_EQ(sw_.picture(), picture("transparent.bmp"));
}

TEST_F(SwitchUnderMouse, EachLookAndStateShowsItsPicture) {
    struct Case {
        int flat;
        int state;
        const char* shown;
    };
    // The cases run in order on one switch: {0, 7} follows {0, 1}, so an unknown state must leave
    // red.bmp on show.
    const Case cases[] = {
        {1, 0, "transparent.bmp"}, {1, 1, "transparentHight.bmp"}, {0, 0, "green.bmp"}, {0, 1, "red.bmp"},
        {0, 7, "red.bmp"}, // another state keeps what is shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        sw_.setFlat(c.flat);
        sw_.setState(c.state);
        EXPECT_EQ(sw_.picture(), picture(c.shown));
    }
}

TEST_F(SwitchUnderMouse, EnteringLightsTheFlatPanel) {
    sw_.setFlat(0);
    enter();
    EXPECT_EQ(sw_.picture(), picture("transparentHight.bmp"));
    leave();
    EXPECT_EQ(sw_.picture(), picture("green.bmp"));
}

TEST_F(SwitchUnderMouse, PressAndReleaseFireOneClickWithTheSwitchAsSender) {
    QSignalSpy clicks(&sw_, &TImageSwitch::OnSwitchClick);
    enter();
    button(QEvent::MouseButtonPress);
    EXPECT_EQ(clicks.count(), 0) << "the click comes with the release";
    button(QEvent::MouseButtonRelease);
    ASSERT_EQ(clicks.count(), 1);
    // The signal's only argument is the sending switch, passed as a QObject pointer.
    EXPECT_EQ(clicks.at(0).at(0).value<QObject*>(), &sw_);
    EXPECT_EQ(sw_.picture(), picture("transparentHight.bmp"));
}

TEST_F(SwitchUnderMouse, OnlyALeftReleaseOverTheSwitchIsAClick) {
    QSignalSpy clicks(&sw_, &TImageSwitch::OnSwitchClick);
    enter();
    click(Qt::RightButton);
    button(QEvent::MouseButtonPress);
    // A release at x 68 lies 20 pixels past the right edge of the 48-wide switch.
    button(QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(sw_.width() + 20, 5));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(SwitchUnderMouse, LeavingRestoresTheLookSavedOnEnterWhateverTheClickDid) {
    sw_.setFlat(0);
    sw_.setState(1);
    // The handler changes look and state while the mouse is over the switch. The later leave must
    // bring back flat 0 and state 1, which were saved on enter.
    QObject::connect(&sw_, &TImageSwitch::OnSwitchClick, [this] {
        sw_.setFlat(0);
        sw_.setState(0);
    });
    enter();
    click();
    EXPECT_EQ(sw_.picture(), picture("green.bmp")) << "the handler's state shows until the mouse leaves";
    leave();
    EXPECT_EQ(sw_.flat(), 0);
    EXPECT_EQ(sw_.state(), 1);
    EXPECT_EQ(sw_.picture(), picture("red.bmp"));
}

TEST_F(SwitchUnderMouse, ADisabledSwitchIgnoresTheMouse) {
    QSignalSpy clicks(&sw_, &TImageSwitch::OnSwitchClick);
    sw_.setEnabled(false);
    enter();
    EXPECT_EQ(sw_.picture(), picture("transparent.bmp"));
    click();
    leave();
    EXPECT_EQ(sw_.picture(), picture("transparent.bmp"));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(SwitchUnderMouse, ACaptionIsPaintedOverEveryPictureButZeroIsNot) {
    // Only the caption's rectangle may change (text from x 1, y 5 on), in the colour of look and state.
    const auto captionPixels = [](const QImage& shown, const QImage& clean, QRgb colour, int& inColour) {
        int changed = 0;
        inColour = 0;
        for (int y = 0; y < clean.height(); ++y)
            for (int x = 0; x < clean.width(); ++x)
                if (shown.pixel(x, y) != clean.pixel(x, y)) {
                    EXPECT_TRUE(x >= 1 && y >= 5) << x << "," << y;
                    ++changed;
                    inColour += (shown.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
                }
        return changed;
    };
    struct Case {
        int flat;
        int state;
        const char* shown;
        QRgb colour;
    };
    const Case cases[] = {
        {1, 0, "transparent.bmp", qRgb(255, 251, 240)},
        {1, 1, "transparentHight.bmp", qRgb(128, 128, 128)},
        {0, 0, "green.bmp", qRgb(0, 0, 255)},
        {0, 1, "red.bmp", qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        int inColour = 0;
        // Setting the caption to "0" clears what the previous case painted, since a zero caption
        // draws nothing.
        sw_.setCaption("0");
        sw_.setFlat(c.flat);
        sw_.setState(c.state);
        EXPECT_EQ(captionPixels(sw_.picture(), picture(c.shown), c.colour, inColour), 0);
        // Upright strokes: some pixels are fully covered and show the pen's own colour.
        sw_.setCaption("H");
        EXPECT_GT(captionPixels(sw_.picture(), picture(c.shown), c.colour, inColour), 10);
        EXPECT_GT(inColour, 5);
        // Setting the same state reloads the picture, and the caption must be painted onto it
        // again.
        sw_.setState(c.state);
        EXPECT_GT(captionPixels(sw_.picture(), picture(c.shown), c.colour, inColour), 10)
            << "a new picture keeps the caption";
    }
}

TEST_F(SwitchUnderMouse, TheControlShowsItsPictureStretched) {
    sw_.setFlat(0);
    sw_.setState(1);
    // The grab renders the widget as it appears on screen. Stretching maps the picture's centre to
    // the widget's centre, so the two centre pixels must match.
    const QImage shown = sw_.grab().toImage();
    ASSERT_FALSE(shown.isNull());
    const QImage red = picture("red.bmp");
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2).rgb(),
              red.pixelColor(red.width() / 2, red.height() / 2).rgb());
}

} // namespace foundation_ui_TImageSwitch_test

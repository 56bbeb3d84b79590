// Which key events of a field count as typed: sequences as X and as the offscreen platform give them.

#include "foundation/ui/TKeyPressPairing.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <vector>

namespace foundation_ui_TKeyPressPairing_test {

namespace {

using Kind = TKeyPressPairing::Kind;

// One key event to build, with the native scan code the cases vary: non-zero in the X sequences, 0
// in the offscreen one.
struct Key {
    QEvent::Type type;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
};

// Feeds the events in order through one fresh pairing, so a press remembered from an earlier event
// decides a later release, and returns one Kind per event; nothing carries over between cases.
std::vector<Kind> classify(const std::vector<Key>& keys) {
    TKeyPressPairing pairing;
    std::vector<Kind> kinds;
    for (const Key& k : keys) {
        // The two zeros are the native virtual key and the native modifiers; only the scan code
        // differs between cases.
        const QKeyEvent event(k.type, k.key, k.modifiers, k.scanCode, 0, 0);
        kinds.push_back(pairing.classify(event));
    }
    return kinds;
}

constexpr auto Press = QEvent::KeyPress;
constexpr auto Release = QEvent::KeyRelease;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;

// In the first two cases the Ctrl release and an a released without Ctrl still count as no input,
// so a release is judged by the press it pairs with, not by the modifiers it carries; a release
// with no press before it, as the lone Return, is Other too.
TEST(KeyPressPairing, AShortcutsKeysAreNoInputInEitherReleaseOrderAndTypedKeysPair) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<Kind> kinds;
    };
    const Case cases[] = {
        {"Ctrl+A as X gives it: Ctrl up first, the a without Ctrl",
         {{Press, Qt::Key_Control, None, 37}, {Press, Qt::Key_A, Ctrl, 38}, {Release, Qt::Key_Control, Ctrl, 37},
          {Release, Qt::Key_A, None, 38}},
         {Kind::Other, Kind::Other, Kind::Other, Kind::Other}},
        {"Ctrl+A released in press order's reverse",
         {{Press, Qt::Key_Control, None, 37}, {Press, Qt::Key_A, Ctrl, 38}, {Release, Qt::Key_A, Ctrl, 38},
          {Release, Qt::Key_Control, Ctrl, 37}},
         {Kind::Other, Kind::Other, Kind::Other, Kind::Other}},
        {"a digit typed", {{Press, Qt::Key_5, None, 14}, {Release, Qt::Key_5, None, 14}}, {Kind::Press, Kind::Release}},
        {"Shift belongs to typing",
         {{Press, Qt::Key_Shift, Qt::ShiftModifier, 50}, {Press, Qt::Key_X, Qt::ShiftModifier, 53},
          {Release, Qt::Key_X, Qt::ShiftModifier, 53}},
         {Kind::Press, Kind::Press, Kind::Release}},
        {"a Return pressed elsewhere, released here", {{Release, Qt::Key_Return, None, 36}}, {Kind::Other}},
        {"overlapping typing", {{Press, Qt::Key_1, None, 10}, {Press, Qt::Key_2, None, 11},
                                {Release, Qt::Key_1, None, 10}, {Release, Qt::Key_2, None, 11}},
         {Kind::Press, Kind::Press, Kind::Release, Kind::Release}},
        {"offscreen (no scan codes)", {{Press, Qt::Key_X, None, 0}, {Release, Qt::Key_X, None, 0}},
         {Kind::Press, Kind::Release}},
    };
    // The case's name labels a failing comparison.
    for (const Case& c : cases)
        EXPECT_EQ(classify(c.keys), c.kinds) << c.name;
}

TEST(KeyPressPairing, AutoRepeatsAndReleasesAfterTheFocusLeftCountAsNothing) {
    TKeyPressPairing pairing;
    const QKeyEvent down(Press, Qt::Key_Up, None, 111, 0, 0);
    // The trailing true marks this press as an auto-repeat.
    const QKeyEvent repeat(Press, Qt::Key_Up, None, 111, 0, 0, QString(), true);
    const QKeyEvent up(Release, Qt::Key_Up, None, 111, 0, 0);
    EXPECT_EQ(pairing.classify(down), Kind::Press);
    EXPECT_EQ(pairing.classify(repeat), Kind::Other);
    EXPECT_EQ(pairing.classify(up), Kind::Release);
    // The first release used up the press, so the same release again has nothing to pair with.
    EXPECT_EQ(pairing.classify(up), Kind::Other) << "one release per press";

    EXPECT_EQ(pairing.classify(down), Kind::Press);
    const QFocusEvent focusOut(QEvent::FocusOut);
    // Losing the focus drops the Up press still waiting for its release.
    EXPECT_EQ(pairing.classify(focusOut), Kind::Other);
    EXPECT_EQ(pairing.classify(up), Kind::Other) << "the press was forgotten with the focus";
}

} // namespace

} // namespace foundation_ui_TKeyPressPairing_test

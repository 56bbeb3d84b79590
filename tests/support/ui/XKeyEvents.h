#pragma once
// Key events for a widget in the order and with the modifiers a real X server hands them to Qt, where
// the offscreen platform of the tests would give a tidy press-release pair. Recorded with xev under
// Xvfb for `xdotool key ctrl+a`: Ctrl down (state none), "a" down (state Ctrl), Ctrl up (state Ctrl),
// "a" up (state none): the letter comes up after Ctrl and without it. Qt passes X's state (the
// modifiers held before the event) on as the event's modifiers.

#include <Qt>

class QWidget;

namespace xkeys {

// Ctrl+letter as X delivers it (letter: Qt::Key_A ... Qt::Key_Z).
void ctrlShortcut(QWidget* widget, Qt::Key letter);
// One key's press alone, and one key's release alone (the release of a key pressed in another window).
void press(QWidget* widget, Qt::Key key);
void release(QWidget* widget, Qt::Key key);

} // namespace xkeys

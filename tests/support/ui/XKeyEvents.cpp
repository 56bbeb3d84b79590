/*
 * Builds each QKeyEvent with an X-style native scan code and the text X would give it. It hands
 * the event to the widget with sendEvent, which is synchronous, so the widget has handled the
 * event by the time the call returns.
 */
#include "support/ui/XKeyEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace xkeys {

namespace {

// X keycodes of a pc105 keyboard (what xev printed): the events carry them as native scan codes.
constexpr quint32 kControlL = 37;

// A letter indexes the table by its offset from Key_A. The digits 1 to 9 run on from 10 (Key_5
// gives 14) and 0 follows them at 19. Any key not handled here gets 0.
quint32 scanCode(Qt::Key key) {
    static constexpr quint32 letters[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                            57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return letters[key - Qt::Key_A];
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return 10 + static_cast<quint32>(key - Qt::Key_1);
    switch (key) {
    case Qt::Key_0:
        return 19;
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Escape:
        return 9;
    case Qt::Key_Backspace:
        return 22;
    case Qt::Key_Control:
        return kControlL;
    default:
        return 0;
    }
}

// With Ctrl held, a letter's text is the control character 1 plus its offset (Ctrl+C gives 3);
// without Ctrl it is the lower-case letter. Keys other than letters, digits and Return carry no
// text.
QString textOf(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return modifiers & Qt::ControlModifier ? QString(QChar(1 + (key - Qt::Key_A)))
                                               : QString(QChar('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar('0' + (key - Qt::Key_0)));
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    return {};
}

void send(QWidget* widget, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers, scanCode(key), 0, 0, textOf(key, modifiers));
    QApplication::sendEvent(widget, &event);
}

} // namespace

void ctrlShortcut(QWidget* widget, Qt::Key letter) {
    send(widget, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    send(widget, QEvent::KeyPress, letter, Qt::ControlModifier);
    send(widget, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    send(widget, QEvent::KeyRelease, letter, Qt::NoModifier);
}

void press(QWidget* widget, Qt::Key key) {
    send(widget, QEvent::KeyPress, key, Qt::NoModifier);
}

void release(QWidget* widget, Qt::Key key) {
    send(widget, QEvent::KeyRelease, key, Qt::NoModifier);
}

} // namespace xkeys

#pragma once
// Size and place of a balloon (a small window with a hint or an error beside a control): a long text
// wraps at a readable width, and the balloon lies on the screen's available area.

#include <QPoint>
#include <QRect>
#include <QSize>

class QFont;
class QString;
class QWidget;

namespace BalloonFit {

// The available area of the screen the control is on (the primary screen's when it has none).
QRect ScreenArea(const QWidget& control);

// The width a balloon's text wraps at: its own width when short, else about fifty average characters,
// never more than half the area's width. The text may be rich text.
int TextWidth(const QString& text, const QFont& font, const QRect& area);

// Where a balloon of that size goes: with its top left corner at the wanted point, above the control
// where the area ends below it, moved left where the area ends to the right.
QPoint Place(const QWidget& control, QPoint wanted, QSize size, const QRect& area);

} // namespace BalloonFit

/*
 * Qt geometry for a balloon. ScreenArea gives the area to stay within, TextWidth gives the wrap
 * width inside that area, and Place positions the resulting size within the same area.
 */
#include "foundation/ui/BalloonFit.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>
#include <QtMath>

#include <algorithm>

namespace BalloonFit {

namespace {

// Never narrower than this, whatever the font or screen: a word or two per line is no read.
constexpr int kLeastWidth = 120;
// This is multiplied by the font's average character width to give the readable width.
constexpr int kCharactersPerLine = 50;

} // namespace

QRect ScreenArea(const QWidget& control) {
    const QScreen* screen = control.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // When there is no screen at all, a fixed 1024×768 area is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int TextWidth(const QString& text, const QFont& font, const QRect& area) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    // The ideal width is the text's width without wrapping, rounded up.
    const int natural = qCeil(document.idealWidth());
    const int readable = QFontMetrics(font).averageCharWidth() * kCharactersPerLine;
    // For a long text with natural width 900, an average width of 7 and an area 1920 wide, the
    // bounds are 350 and 960, so the result is 350. A short text of natural width 80 stays at 80.
    // An empty text is raised to 1.
    return std::max(
        1, std::min({natural, std::max(readable, kLeastWidth), std::max(area.width() / 2, kLeastWidth)}));
}

QPoint Place(const QWidget& control, QPoint wanted, QSize size, const QRect& area) {
    QPoint place = wanted;
    // QRect's bottom() is inclusive, hence +1. The balloon flips to end at the control's top edge.
    if (place.y() + size.height() > area.bottom() + 1)
        place.setY(control.mapToGlobal(QPoint(0, 0)).y() - size.height());
    // The right edge is clamped before the left, so a balloon wider than the area is aligned to
    // the area's left.
    place.setX(std::min(place.x(), area.right() + 1 - size.width()));
    place.setX(std::max(place.x(), area.left()));
    place.setY(std::max(place.y(), area.top()));
    return place;
}

} // namespace BalloonFit

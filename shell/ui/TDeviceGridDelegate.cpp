/*
 * Paints each device grid cell from the look that CDeviceGridCommands returns for its column and
 * grid row. Each paint, PlaceText, ZoomGlyph and tool-tip request asks for that look anew, so
 * nothing about a cell is cached. The delegate keeps only the three mark pictures, loaded once,
 * and the bounding boxes of the visible parts of the lamp and the magnifier. PlaceText is shared
 * by paint and helpEvent, so the tool tip appears exactly when the painted text was shortened.
 */
#include "shell/ui/TDeviceGridDelegate.h"

#include "platform/Folders.h"
#include "shell/CDeviceGridCommands.h"
#include "shell/ui/TDeviceGridTableModel.h"

#include <QAbstractItemView>
#include <QBitmap>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QRegion>
#include <QToolTip>

#include <algorithm>

namespace {

// Loads a picture from Resources/Images and turns its pure magenta pixels into the mask. A missing
// or unreadable file gives a null pixmap, which paint and ZoomGlyph check for and skip.
QPixmap picture(const char* file) {
    QPixmap made(QString::fromStdString((platform::resourcesFolder() / "Images" / file).string()));
    if (!made.isNull())
        made.setMask(made.createMaskFromColor(QColor(255, 0, 255)));
    return made;
}

// The grid, text and highlight colours come from the view's palette, so they follow the style. The
// other colours are fixed. An enum value not listed falls back to the text colour.
QColor colourOf(EGridColour colour, const QPalette& palette) {
    switch (colour) {
    case EGridColour::Grid:
        return palette.color(QPalette::Base);
    case EGridColour::Text:
        return palette.color(QPalette::Text);
    case EGridColour::Highlight:
        return palette.color(QPalette::Highlight);
    case EGridColour::HighlightText:
        return palette.color(QPalette::HighlightedText);
    case EGridColour::LightCyan:
        return QColor(224, 255, 255);
    case EGridColour::Grey:
        return QColor(128, 128, 128);
    case EGridColour::Red:
        return QColor(255, 0, 0);
    }
    return palette.color(QPalette::Text);
}

} // namespace

TDeviceGridDelegate::TDeviceGridDelegate(const CDeviceGridCommands& commands, QObject* parent)
    : QStyledItemDelegate(parent), commands_(commands), ImageAlarming(picture(kAlarmPicture)),
      ImagePolling(picture(kPollingPicture)), ImageZoom(picture(kZoomPicture)) {
    // The lamp is drawn from the part of its picture that is not see-through ground.
    lampPart_ =
        ImagePolling.mask().isNull() ? ImagePolling.rect() : QRegion(ImagePolling.mask()).boundingRect();
    // The zoom picture's drawn part is the bounding box of its mask, or the whole picture when
    // there is no mask. ZoomGlyph scales it to find the magnifier.
    zoomPart_ = ImageZoom.mask().isNull() ? ImageZoom.rect() : QRegion(ImageZoom.mask()).boundingRect();
}

// left and top are added to the cell's top-left corner; right and bottom are added to its right
// and bottom edges. Example: cell (10,20) sized 100×18 with offsets 2, 1, −2, −1 gives corners
// (12,21) and (107,36), which is 96×16. Offsets that cross give an invalid rectangle, and callers
// skip it.
QRect TDeviceGridDelegate::MarkTarget(const QRect& cell, const TGridMark& mark) {
    // The rectangle's right and bottom are exclusive, as the offsets are meant.
    return QRect(
        QPoint(cell.left() + mark.left, cell.top() + mark.top),
        QPoint(cell.left() + cell.width() + mark.right - 1, cell.top() + cell.height() + mark.bottom - 1));
}

// Only the first zoom mark counts. An invalid target for it gives an empty rectangle rather than a
// search for a later zoom mark.
QRect TDeviceGridDelegate::ZoomGlyph(const QRect& cell, const QModelIndex& index) const {
    if (ImageZoom.isNull() || zoomPart_.isEmpty())
        return {};
    const TGridCellLook look = commands_.CellLook(index.column(), TDeviceGridTableModel::GridRow(index));
    for (const TGridMark& mark : look.marks) {
        if (mark.picture != EGridMark::Zoom)
            continue;
        const QRect target = MarkTarget(cell, mark);
        if (!target.isValid())
            return {};
        // The picture is stretched over the target: its drawn part scales with it.
        const double sx = static_cast<double>(target.width()) / ImageZoom.width();
        const double sy = static_cast<double>(target.height()) / ImageZoom.height();
        return QRectF(target.left() + zoomPart_.left() * sx, target.top() + zoomPart_.top() * sy,
                      zoomPart_.width() * sx, zoomPart_.height() * sy)
            .toAlignedRect();
    }
    return {};
}

TDeviceGridDelegate::TextPlace TDeviceGridDelegate::PlaceText(const QStyleOptionViewItem& option,
                                                              const QModelIndex& index) const {
    // The default is the whole cell with the full text, which paint centres.
    TextPlace place{option.rect, index.data(Qt::DisplayRole).toString(), false};
    const QRect glyph = ZoomGlyph(option.rect, index);
    if (glyph.isEmpty() || place.text.isEmpty())
        return place;
    const QFontMetrics metrics(option.font);
    const int width = metrics.horizontalAdvance(place.text);
    const QRect cell = option.rect;
    // Centred, the text keeps clear of the magnifier: it stays there.
    if (cell.left() + (cell.width() - width) / 2 > glyph.right() + kGlyphGap)
        return place;
    // The text then gets the space from just past the gap after the magnifier to the cell's inner
    // margin. Paint still centres it within that space.
    place.rect = QRect(QPoint(glyph.right() + 1 + kGlyphGap, cell.top()),
                       QPoint(cell.right() - kCellMargin, cell.bottom()));
    if (width > place.rect.width()) {
        place.text = metrics.elidedText(place.text, Qt::ElideRight, place.rect.width());
        place.shortened = true;
    }
    return place;
}

bool TDeviceGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The tool tip is shown only when PlaceText, rerun with the same option, shortened the text.
    // It stays while the mouse remains in option.rect. Every other help event gets the default
    // handling.
    if (event && event->type() == QEvent::ToolTip && index.isValid() && PlaceText(option, index).shortened) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view, option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void TDeviceGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const TGridCellLook look = commands_.CellLook(index.column(), TDeviceGridTableModel::GridRow(index));
    const QRect cell = option.rect;
    // save and restore keep the pen and fill changes from leaking into the view's other painting.
    painter->save();
    painter->fillRect(cell, colourOf(look.background, option.palette));
    painter->setPen(colourOf(look.text, option.palette));
    QString text = index.data(Qt::DisplayRole).toString();
    if (index.column() != kStateColumn) {
        const TextPlace place = PlaceText(option, index);
        painter->drawText(place.rect, Qt::AlignCenter | Qt::TextSingleLine, place.text);
    } else {
        // The state ("on", "off") and the polling lamp side by side, centred together; the lamp's
        // place stays free while it is dark, so the word does not jump as the lamp blinks. The
        // poller's blink marker after the word ("on-", "on ") is not shown.
        while (text.endsWith('-') || text.endsWith(' '))
            text.chop(1);
        const QFontMetrics metrics(option.font);
        const QSize lamp = LampSize(cell.height());
        // Example: text 20 px wide in a 24-px row gives a 32×16 lamp, so the width is 20+3+32 =
        // 55. left centres those 55 px in the cell but is clamped at the cell's left edge. The
        // text box is exactly the text's width.
        const int width = metrics.horizontalAdvance(text) + kLampGap + lamp.width();
        const int left = cell.left() + std::max(0, (cell.width() - width) / 2);
        painter->drawText(QRect(left, cell.top(), width - kLampGap - lamp.width(), cell.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // The lamp is lit when any mark is a Polling mark. Its visible part (lampPart_) is
        // stretched into the lamp size and centred vertically.
        const bool lit = std::any_of(look.marks.begin(), look.marks.end(), [](const TGridMark& mark) {
            return mark.picture == EGridMark::Polling;
        });
        if (lit && !ImagePolling.isNull())
            painter->drawPixmap(
                QRect(QPoint(left + width - lamp.width(), cell.top() + (cell.height() - lamp.height()) / 2),
                      lamp),
                ImagePolling, lampPart_);
    }
    // Marks are drawn after the text, so they lie above it. Polling marks appear only as the state
    // column's lamp. Any mark other than Alarm uses the zoom picture.
    for (const TGridMark& mark : look.marks) {
        if (mark.picture == EGridMark::Polling)
            continue;
        const QPixmap* pixmap = mark.picture == EGridMark::Alarm ? &ImageAlarming : &ImageZoom;
        if (pixmap->isNull())
            continue;
        const QRect target = MarkTarget(cell, mark);
        if (target.isValid())
            painter->drawPixmap(target, *pixmap);
    }
    painter->restore();
}

QSize TDeviceGridDelegate::LampSize(int rowHeight) {
    // Example: a 24-px row gives 16 high and 32 wide. Any row of 13 px or less stays at the 10×5
    // minimum.
    const int height = std::max(5, rowHeight - 8);
    return {2 * height, height};
}

int TDeviceGridDelegate::StateCellWidth(const QFont& font, int rowHeight) {
    const QFontMetrics metrics(font);
    // The wider of the two words reserves enough room, so the column width does not change as the
    // state changes.
    const int word = std::max(metrics.horizontalAdvance(QStringLiteral("off")),
                              metrics.horizontalAdvance(QStringLiteral("on")));
    return word + kLampGap + LampSize(rowHeight).width() + 2 * kCellMargin;
}

QSize TDeviceGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // What paint draws: the text with a small margin on either side, in the state column with the lamp.
    const QFontMetrics metrics(option.font);
    // The height is never less than the font's line height, even when option.rect is still empty.
    const int height = std::max(option.rect.height(), metrics.height());
    if (index.column() == kStateColumn)
        return {StateCellWidth(option.font, height), height};
    return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kCellMargin, height};
}

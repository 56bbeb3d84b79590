#include "shell/ui/TDeviceGridDelegate.h"

#include "platform/Folders.h"
#include "shell/CDeviceGridCommands.h"
#include "shell/ui/TDeviceGridTableModel.h"

#include <QBitmap>
#include <QPainter>

namespace {

QPixmap picture(const char* file) {
    QPixmap made(QString::fromStdString((platform::resourcesFolder() / "Images" / file).string()));
    if (!made.isNull())
        made.setMask(made.createMaskFromColor(QColor(255, 0, 255)));
    return made;
}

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
      ImagePolling(picture(kPollingPicture)), ImageZoom(picture(kZoomPicture)) {}

void TDeviceGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const TGridCellLook look = commands_.CellLook(index.column(), TDeviceGridTableModel::GridRow(index));
    const QRect cell = option.rect;
    painter->save();
    painter->fillRect(cell, colourOf(look.background, option.palette));
    painter->setPen(colourOf(look.text, option.palette));
    painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    for (const TGridMark& mark : look.marks) {
        const QPixmap* pixmap = mark.picture == EGridMark::Alarm     ? &ImageAlarming
                                : mark.picture == EGridMark::Polling ? &ImagePolling
                                                                     : &ImageZoom;
        if (pixmap->isNull())
            continue;
        // The rectangle's right and bottom are exclusive, as the offsets are meant.
        const QRect target(QPoint(cell.left() + mark.left, cell.top() + mark.top),
                           QPoint(cell.left() + cell.width() + mark.right - 1,
                                  cell.top() + cell.height() + mark.bottom - 1));
        if (target.isValid())
            painter->drawPixmap(target, *pixmap);
    }
    painter->restore();
}

#pragma once
// Paints the device grid's cells as CDeviceGridCommands describes them: background and text colour,
// the text centred on one line, and the alarm and zoom marks stretched over the cell; the state column
// shows its word and the polling lamp side by side. The marks are our own pictures in Resources/Images;
// their magenta ground is left out. A text never runs under the zoom mark's magnifier: where it would,
// it moves right of it, shortened with "…" when the rest of the cell is too narrow, and the cell's
// tool tip gives it whole.

#include <QPixmap>
#include <QStyledItemDelegate>

class CDeviceGridCommands;
struct TGridMark;

class TDeviceGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TDeviceGridDelegate(const CDeviceGridCommands& commands, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The room paint needs: the text and a small margin; a state cell the longer state word and the
    // lamp beside it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A shortened text's tool tip is the whole text.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a cell's text goes and how it reads there: centred in the cell, or right of the zoom mark's
    // magnifier (shortened with "…" where it does not fit).
    struct TextPlace {
        QRect rect;
        QString text;
        bool shortened = false;
    };
    TextPlace PlaceText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The magnifier of the cell's zoom mark as drawn, in the cell's coordinates (empty without one).
    QRect ZoomGlyph(const QRect& cell, const QModelIndex& index) const;

    // The column of the state ("on", "off") with its polling lamp.
    static constexpr int kStateColumn = 0;
    // The width a state cell needs in that font at that row height: word, lamp and margins.
    static int StateCellWidth(const QFont& font, int rowHeight);
    // The lamp's size in a row of that height (twice as wide as high, as the picture's lamp is).
    static QSize LampSize(int rowHeight);

    // The picture files of the three marks (ImageAlarming, ImagePolling, ImageZoom).
    static constexpr const char* kAlarmPicture = "GridAlarm.bmp";
    static constexpr const char* kPollingPicture = "GridPolling.bmp";
    static constexpr const char* kZoomPicture = "GridZoom.bmp";

private:
    // A stretched mark's place in the cell.
    static QRect MarkTarget(const QRect& cell, const TGridMark& mark);

    static constexpr int kLampGap = 3;
    // Between the magnifier and a text right of it.
    static constexpr int kGlyphGap = 3;
    static constexpr int kCellMargin = 2;
    const CDeviceGridCommands& commands_;
    QPixmap ImageAlarming;
    QPixmap ImagePolling;
    QPixmap ImageZoom;
    QRect lampPart_;
    QRect zoomPart_;
};

#pragma once
// Paints the device grid's cells as CDeviceGridCommands describes them: background and text colour,
// the text centred on one line, and the alarm, polling and zoom marks stretched over the cell. The
// marks are our own pictures in Resources/Images; their magenta ground is left out.

#include <QPixmap>
#include <QStyledItemDelegate>

class CDeviceGridCommands;

class TDeviceGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TDeviceGridDelegate(const CDeviceGridCommands& commands, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The picture files of the three marks (ImageAlarming, ImagePolling, ImageZoom).
    static constexpr const char* kAlarmPicture = "GridAlarm.bmp";
    static constexpr const char* kPollingPicture = "GridPolling.bmp";
    static constexpr const char* kZoomPicture = "GridZoom.bmp";

private:
    const CDeviceGridCommands& commands_;
    QPixmap ImageAlarming;
    QPixmap ImagePolling;
    QPixmap ImageZoom;
};

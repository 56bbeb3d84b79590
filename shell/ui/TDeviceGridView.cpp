#include "shell/ui/TDeviceGridView.h"

#include <QKeyEvent>
#include <QMouseEvent>

TDeviceGridView::TDeviceGridView(QWidget* parent) : QTableView(parent) {
    // The menu opens when the right button is released, after the click chose the row's device.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void TDeviceGridView::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() != before)
        emit CurrentRowMovedByKey(after);
}

void TDeviceGridView::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        emit EnterReleased();
}

void TDeviceGridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
    }
}

void TDeviceGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint grid(at.x() + horizontalOffset(), at.y() + verticalOffset() + kHeaderRowHeight);
    emit GridMouseUp(indexAt(at), event->button(), grid, event->globalPosition().toPoint());
}

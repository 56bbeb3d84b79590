#include "shell/ui/TDeviceGridView.h"

#include <QKeyEvent>

TDeviceGridView::TDeviceGridView(QWidget* parent) : QTableView(parent) {}

void TDeviceGridView::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() != before)
        emit CurrentRowMovedByKey(after);
}

#pragma once
// The device grid's table view. Besides the view's own click and activation it reports a current
// row that the user moved with the keyboard, so that the arrow keys choose an instrument as a click
// does; a current row that the program sets is not reported.

#include <QTableView>

class TDeviceGridView : public QTableView {
    Q_OBJECT
public:
    explicit TDeviceGridView(QWidget* parent);

signals:
    void CurrentRowMovedByKey(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

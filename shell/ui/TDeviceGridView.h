#pragma once
// The device grid's table view. It reports a mouse button released over the grid (any button, with the
// point in grid pixels: x from the left of column 0, y from the top of the header row, which the
// original grid counted as row 0 of 19 pixels), a released Enter key, and a current row that the user
// moved with the keyboard, so that the arrow keys choose an instrument as a click does; a current row
// that the program sets is not reported. A right button makes the row under the mouse current on its
// press, so that the grid's menu acts on that row. Enter counts only when it went down in the grid:
// the Return that closes a message box comes up over the grid once the box has gone, and would
// otherwise choose the row again (and, on an instrument switched off, bring the next box).
// Each column is as wide as its design width or as its header text in the current language needs,
// whichever is more; a click's x is reported in the design widths all the same (within a widened
// column, at the same distance from its left edge), so the hot spots the commands know stay put.

#include "foundation/ui/TKeyPressPairing.h"

#include <QTableView>

class TDeviceGridView : public QTableView {
    Q_OBJECT
public:
    explicit TDeviceGridView(QWidget* parent);

    static constexpr int kHeaderRowHeight = 19;

    // The column widths from the design widths and the header texts (again after the texts change); the
    // state column holds its word and lamp.
    void FitColumns();
    // A view x (from the left of column 0) in the design widths' pixels.
    int DesignX(int viewX) const;

signals:
    void CurrentRowMovedByKey(const QModelIndex& index);
    // index: the cell under the mouse (invalid below the rows); global: where a menu opens.
    void GridMouseUp(const QModelIndex& index, Qt::MouseButton button, const QPoint& gridPoint,
                     const QPoint& global);
    void EnterReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TKeyPressPairing keys_;
};

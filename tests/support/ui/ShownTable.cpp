/*
 * Drives a channel view's table through its widgets and checks it. ShowTable clicks the list
 * button only while the grid is hidden, so a second call does not hide it again.
 * ShownTableEndsWith returns the first failed check as text, and an empty string when all pass.
 */
#include "support/ui/ShownTable.h"

#include "foundation/ui/CRowTableView.h"
#include "logger/ui/TChannelChartView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QToolButton>

namespace testsupport {

void ShowTable(TChannelChartView& view) {
    if (!view.StringGrid1->isVisible())
        view.SpeedListe->click();
    // Processing events lets the click's show and layout take effect before the caller inspects
    // the table.
    QApplication::processEvents();
}

std::string ShownTableEndsWith(TChannelChartView& view, int column, const std::string& text) {
    CRowTableView& table = *view.StringGrid1;
    if (!table.isVisible() || !table.model())
        return "the table is not shown";
    const int last = table.model()->rowCount() - 1;
    if (table.currentIndex().row() != last)
        return "current row " + std::to_string(table.currentIndex().row()) + ", last " + std::to_string(last);
    const QRect cell = table.visualRect(table.model()->index(last, column));
    if (!table.viewport()->rect().contains(cell)) {
        const QRect view = table.viewport()->rect();
        return "the last row is out of view: its cell at y " + std::to_string(cell.y()) + " in a viewport of " +
               std::to_string(view.width()) + " x " + std::to_string(view.height()) + ", first row in view " +
               std::to_string(table.firstVisibleRow());
    }
    // Hit-testing the cell's centre checks what is actually drawn at that place, not merely what
    // the model holds at the index.
    const QModelIndex under = table.indexAt(cell.center());
    if (under.row() != last || under.column() != column)
        return "another cell is drawn at the last row's place";
    const std::string shown = under.data().toString().toStdString();
    return shown == text ? std::string() : "the last row shows \"" + shown + "\"";
}

} // namespace testsupport

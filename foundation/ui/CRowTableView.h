#pragma once
// A table of rows of one height over an item model, for tables of millions of rows (a recording's
// samples). A row's place is its number times the row height, so the view keeps nothing per row: a
// table view's row header keeps an entry for every row, in a list whose capacity doubles, which at
// seventeen million rows holds a quarter of a gigabyte for rows of one height. The columns are the
// sections of a horizontal header the user widens as in any table (a double click on a divider fits
// the column to the rows in view); whole rows are selected, the keys move the current cell as in a
// table, and the scroll bar steps by rows. Nothing the view does walks every row: no key searches the
// rows for a typed text, and a screen reader is shown the table cell by cell as it asks.

#include <QAbstractItemView>

#include <vector>

class QHeaderView;

class CRowTableView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit CRowTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* horizontalHeader() const { return header_; }
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int height);
    // The first row in view (the vertical scroll bar's value).
    int firstVisibleRow() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The widest cell of the column among the rows in view (never every row).
    int sizeHintForColumn(int column) const override;
    // A typed text selects nothing: the texts of a recording are times and numbers, and a search
    // formats every row up to a match (seventeen million when none does).
    void keyboardSearch(const QString& search) override;

public slots:
    // The column as wide as its widest cell in view, or its heading when that is wider.
    void resizeColumnToContents(int column);

protected:
    // A current cell set by the program (the newest row followed) is not a gesture of the user's: it
    // selects its row alone, whatever keys are held at that moment (a Ctrl held would toggle every
    // new row into the selection, a Shift extend it).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    QHeaderView* header_ = nullptr;
    int rowHeight_ = 18;
    std::vector<QMetaObject::Connection> modelConnections_;

    int RowCount() const;
    int ColumnCount() const;
    // Rows that fit whole into the viewport (at least one).
    int RowsInView() const;
    // The viewport's y of a row's top, kept within what a rectangle can hold.
    int RowTop(int row) const;
    // The vertical scroll bar's range and page from the rows and the viewport's height; a view at its
    // last row stays there.
    void UpdateRowRange();
    void Relayout();
};

#pragma once
// The row table as a screen reader meets it: a table of cells with a row of column headings, each
// cell made when it is asked for (the cell at a place, the current cell, the cell under a point) and
// kept, so that its identity holds while the reader walks about (once thousands are kept, those off
// the screen go). The counts come from the rows' arithmetic and the selection's ranges: nothing walks
// every row.

#include <QAccessibleWidget>

#include <QHash>
#include <QPointer>

class CRowTableView;

class CRowTableViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit CRowTableViewAccessible(CRowTableView* view);
    ~CRowTableViewAccessible() override;

    // The factory the accessibility framework asks for every object it meets.
    static QAccessibleInterface* Create(const QString& className, QObject* object);
    // A cell's number among the table's children: the headings first (while the header shows), then
    // row by row.
    static int ChildIndex(const CRowTableView& view, int row, int column);

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The heading of a column (row -1) or a cell, made on the first question.
    QAccessibleInterface* Cell(int row, int column) const;

private:
    CRowTableView* View() const;
    // Lets go of the kept cells off the screen.
    void Prune() const;

    // Cells by place, row -1 the headings: a cell answers for its place, whatever row lies there.
    mutable QHash<qint64, QAccessible::Id> cells_;
};

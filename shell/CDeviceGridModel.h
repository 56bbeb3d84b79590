#pragma once
// The device grid as a table of texts: 13 columns, row 0 the header, one data row per instrument.
// It counts rows as a string grid with one fixed row does (the header row included, so 2 means one
// data row) and, like one, keeps the texts of rows that a smaller row count hides. The Qt grid only
// paints it. User-interface thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

class CDeviceGridModel {
public:
    static constexpr int kColumns = 13;
    static constexpr int kMaxRows = 247; // the header and the 246 addresses a bus can hold

    CDeviceGridModel();

    int RowCount() const { return rowCount_; }
    // Below 2 counts as 2: the header and one (empty) data row always show.
    void SetRowCount(int rows);
    // "" outside the grid.
    std::string Cell(int column, int row) const;
    // Outside the columns or kMaxRows nothing happens; a row beyond the row count keeps its text
    // hidden until the count grows.
    void SetCell(int column, int row, const std::string& text);

    // The selected data row, 1 .. RowCount() - 1.
    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row);

    // The header row from texts 33 to 43 (columns 9 and 11 repeat the unit text 40).
    void UpdateHeaderTexts();
    // Empties every data cell and leaves one empty data row.
    void ClearDeviceGrid();
    // Asks the painting grid to show the table again.
    void Repaint();

    // Called after every change and on Repaint.
    void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void changed();

    int rowCount_ = 2;
    int currentRow_ = 1;
    std::vector<std::array<std::string, kColumns>> cells_; // kMaxRows rows
    std::function<void()> listener_;
};

/*
 * Keeps the grid's texts in a fixed block of kMaxRows rows, so the row count and the current row
 * only limit what shows; every change ends in changed(), which calls the listener so the painting
 * grid follows each edit.
 */
#include "shell/CDeviceGridModel.h"

#include "foundation/SLanguageManager.h"

#include <algorithm>

CDeviceGridModel::CDeviceGridModel() : cells_(kMaxRows) {}

void CDeviceGridModel::SetRowCount(int rows) {
    // Example: 0 gives 2 and 300 gives 247; a current row past the new end moves to the last data
    // row (current 5, count 3 gives 2).
    rowCount_ = std::clamp(rows, 2, kMaxRows);
    currentRow_ = std::min(currentRow_, rowCount_ - 1);
    changed();
}

std::string CDeviceGridModel::Cell(int column, int row) const {
    // Checked against kMaxRows, not the row count, so rows hidden by a smaller count still answer
    // their text.
    if (column < 0 || column >= kColumns || row < 0 || row >= kMaxRows)
        return {};
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void CDeviceGridModel::SetCell(int column, int row, const std::string& text) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kMaxRows)
        return;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    changed();
}

void CDeviceGridModel::SetCurrentRow(int row) {
    // Row 0, the header, or a row past the count is pulled into 1 .. RowCount() - 1.
    currentRow_ = std::clamp(row, 1, rowCount_ - 1);
    changed();
}

void CDeviceGridModel::UpdateHeaderTexts() {
    static constexpr std::array<int, kColumns> headers{33, 34, 35, 36, 37, 38, 39, 40, 41, 40, 42, 40, 43};
    for (std::size_t c = 0; c < headers.size(); ++c)
        cells_[0][c] = GetText(headers[c]);
    changed();
}

void CDeviceGridModel::ClearDeviceGrid() {
    // Starts at 1 so the header row keeps its texts.
    for (std::size_t r = 1; r < cells_.size(); ++r)
        cells_[r].fill(std::string());
    rowCount_ = 2;
    currentRow_ = 1;
    changed();
}

void CDeviceGridModel::Repaint() {
    changed();
}

void CDeviceGridModel::changed() {
    if (listener_)
        listener_();
}

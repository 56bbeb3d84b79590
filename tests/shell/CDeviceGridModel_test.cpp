/*
 * Tests a string grid model with a fixed header row. The header texts come from the language
 * tables. The row count never drops below the header plus one data row, and cells outside the grid
 * read as empty. Clearing resets the rows and the selection and sends a single change
 * notification.
 */
#include "shell/CDeviceGridModel.h"

#include "foundation/SLanguageManager.h"

#include <gtest/gtest.h>

namespace shell_CDeviceGridModel_test {

TEST(CDeviceGridModel, TheHeaderRowCarriesTextsThirtyThreeToFortyThreeWithTheUnitThreeTimes) {
    // Deleting the language manager before and after the test means the header texts come from a
    // fresh instance rather than whatever language an earlier test left behind.
    SLanguageManager::DeleteInstance();
    CDeviceGridModel grid;
    grid.UpdateHeaderTexts();
    // Gives one text number per column in order; 40 appears at columns 8, 10 and 12, and the
    // thirteen entries are indexed up to kColumns.
    const int numbers[] = {33, 34, 35, 36, 37, 38, 39, 40, 41, 40, 42, 40, 43};
    for (int c = 0; c < CDeviceGridModel::kColumns; ++c) {
        EXPECT_FALSE(grid.Cell(c, 0).empty()) << c;
        EXPECT_EQ(grid.Cell(c, 0), GetText(numbers[c])) << c;
    }
    SLanguageManager::DeleteInstance();
}

TEST(CDeviceGridModel, RowsCountAsAStringGridWithOneFixedRowCountsThem) {
    CDeviceGridModel grid;
    // A new grid already has two rows.
    EXPECT_EQ(grid.RowCount(), 2) << "header and one empty data row";
    grid.SetRowCount(4);
    grid.SetCell(2, 3, "123456");
    grid.SetCurrentRow(3);
    EXPECT_EQ(grid.CurrentRow(), 3);
    // Shrinking from 4 to 3 rows pulls current row 3 down to 2, the last row left.
    grid.SetRowCount(3);
    EXPECT_EQ(grid.CurrentRow(), 2) << "the selection stays inside the rows";
    EXPECT_EQ(grid.Cell(2, 3), "123456") << "a hidden row keeps its text";
    // A count of 0 is raised to the minimum of two rows.
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 2);
    // Column 13 and row kMaxRows are one past the ends, so these writes are dropped and the reads
    // below give an empty string.
    grid.SetCell(13, 1, "x");
    grid.SetCell(0, CDeviceGridModel::kMaxRows, "x");
    EXPECT_EQ(grid.Cell(13, 1), "");
    EXPECT_EQ(grid.Cell(0, CDeviceGridModel::kMaxRows), "");
}

TEST(CDeviceGridModel, ClearingEmptiesEveryDataCellButKeepsTheHeader) {
    CDeviceGridModel grid;
    grid.UpdateHeaderTexts();
    const std::string header = grid.Cell(2, 0);
    // Uses 247 rows, writes at the first and last data cells and selects row 200, so the clear has
    // to reach across the whole grid.
    grid.SetRowCount(247);
    grid.SetCell(0, 1, "on");
    grid.SetCell(12, 246, "tag");
    grid.SetCurrentRow(200);
    int changes = 0;
    grid.SetChangeListener([&] { ++changes; });
    // The listener fires once for the whole clear, not once per cell.
    grid.ClearDeviceGrid();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CurrentRow(), 1);
    // The rows are grown again before reading, so the checks see cleared text rather than just
    // hidden rows.
    grid.SetRowCount(247);
    EXPECT_EQ(grid.Cell(0, 1), "");
    EXPECT_EQ(grid.Cell(12, 246), "");
    EXPECT_EQ(grid.Cell(2, 0), header);
}

} // namespace shell_CDeviceGridModel_test

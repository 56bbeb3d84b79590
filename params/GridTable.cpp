/*
 * Writes an instrument's gas, range and unit into its row of the main window's device grid, found
 * by matching each row's serial-number text to the instrument.
 */
#include "params/GridTable.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/TextConversions.h"

namespace params {

void ShowTableInGrid(CDeviceNew& device, const std::string& gas, double range, const std::string& unit) {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    // Columns as the refresh writes them: 2 the row's serial-number text, 4 gas and range, 7 the unit.
    constexpr int kSerialColumn = 2;
    constexpr int kTableColumn = 4;
    constexpr int kUnitColumn = 7;
    CDeviceContainer* container = CDeviceContainer::getInstance();
    // Rows are numbered from 1 and the scan stops at the first empty serial cell, so an instrument
    // without a row leaves the grid untouched.
    for (int row = 1;; ++row) {
        const std::string serial = window->deviceGridCell(kSerialColumn, row);
        if (serial.empty())
            return;
        // The match is by identity: the container's instrument for that serial text must be this
        // very object, not just one with the same name.
        if (container->getDeviceByName(serial).get() != &device)
            continue;
        window->setDeviceGridCell(kTableColumn, row,
                                  gas + " " + FormatDecimal(device.getType() == 3 ? "0.######" : "0.##", range));
        window->setDeviceGridCell(kUnitColumn, row, unit);
        window->repaintDeviceGrid();
        return;
    }
}

} // namespace params

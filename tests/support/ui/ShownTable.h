#pragma once
// A channel view's table as the user sees it while samples come in: shown by its button, it follows
// the last row into view, and the cell drawn at that row's place shows the last sample's value.

#include <string>

class TChannelChartView;

namespace testsupport {

// Shows the table as the user does (the list button), when it is not shown yet.
void ShowTable(TChannelChartView& view);
// "" when the shown table's current row is the last, that row lies whole in view and the cell under
// its place in `column` reads `text`; else what differs.
std::string ShownTableEndsWith(TChannelChartView& view, int column, const std::string& text);

} // namespace testsupport

#pragma once
// What the process window's charts show of a lookup document's two tables: the curve before and
// after adjustment against the lookup ticks, and the deviation between them in percent against the
// "before" flow, with the deviation axis widened to 1.1 times the extreme deviations. The window takes
// copies of both tables when the document notifies it and draws the result; nothing here touches the
// document.

#include "Justierung/LUT.h"

#include <vector>

class CProcessChartData {
public:
    enum class EDrawing {
        None,         // nothing to draw: the series keep what they held
        FirstSeries,  // before/after into the first pair of series (indices 0 to 254)
        SecondSeries, // curve 231 before/after into the second-series pair, 235 for the deviation
    };

    struct TPoint {
        double x = 0;
        double y = 0;
    };

    struct TResult {
        EDrawing drawing = EDrawing::None;
        std::vector<TPoint> before;
        std::vector<TPoint> after;
        std::vector<TPoint> deviation;
        // The deviation chart's left axis, both 0 before the first point.
        double axisMinimum = 0;
        double axisMaximum = 0;
    };

    // deviceType: the selected instrument's type, 0 without one. The tables are copies (reading a
    // curve refreshes its cache). A second-series point whose curve-231 value is 0 before or after
    // beeps once for each, through the screen seam.
    static TResult Compute(int deviceType, LUT before, LUT after);

    // The scale factor of a table: its "kn_sccm" as a number, 0 when missing or empty.
    static double ScaleOf(LUT& table);
};

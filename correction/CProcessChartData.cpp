#include "correction/CProcessChartData.h"

#include "devices/TLutRecord.h"
#include "foundation/IScreenServices.h"
#include "foundation/TextConversions.h"

namespace {

// A point a curve lacks reads as 0.
double at(const TCurve& curve, int index) {
    const auto it = curve.find(index);
    return it == curve.end() ? 0.0 : it->second.Value;
}

// Widens the deviation axis: only ever outwards from 0.
void widen(CProcessChartData::TResult& result, double deviation) {
    if (deviation > result.axisMaximum)
        result.axisMaximum = deviation * 1.1;
    else if (deviation < result.axisMinimum)
        result.axisMinimum = deviation * 1.1;
}

// The index from which the first series' drawing stops: the instrument's tables hold 255 points of
// their own, the cell behind them is the layout word.
constexpr int kFirstSeriesEnd = 255;
// The second series draws all 256 values; cell 256 is the layout word (the number 2 or 4), which read
// as a point is a flow of about 3e-45 at a tick of about 3e-45.
constexpr int kSecondSeriesEnd = TLutRecord::kValueCount;

} // namespace

double CProcessChartData::ScaleOf(LUT& table) {
    const std::string text = table.getParameter("kn_sccm");
    return text.empty() ? 0.0 : TextToDouble(text);
}

CProcessChartData::TResult CProcessChartData::Compute(int deviceType, LUT before, LUT after) {
    TResult result;
    const bool firstSeries = deviceType >= 3 && deviceType <= 6;
    const bool secondSeries = deviceType == 2;
    if (!firstSeries && !secondSeries)
        return result;
    const double beforeScale = ScaleOf(before);
    if (!(beforeScale > 0))
        return result;
    const TCurve ticks = before.getLookupTicks();

    if (firstSeries) {
        result.drawing = EDrawing::FirstSeries;
        const double afterScale = ScaleOf(after);
        const TCurve flowBefore = before.getFlowTicksC000();
        const TCurve flowAfter = after.getFlowTicksC000();
        for (int e = 0; e < static_cast<int>(ticks.size()); ++e) {
            const double x = at(ticks, e);
            const double b = at(flowBefore, e) * beforeScale;
            const double a = at(flowAfter, e) * afterScale;
            if (!(x >= 0 && b >= 0))
                continue;
            if (e == kFirstSeriesEnd)
                break;
            const double deviation = b > 0 ? a * 100.0 / b - 100.0 : 0.0;
            result.before.push_back({x, b});
            result.after.push_back({x, a});
            result.deviation.push_back({b, deviation});
            widen(result, deviation);
        }
        return result;
    }

    result.drawing = EDrawing::SecondSeries;
    const TCurve b231 = before.getCurveByTableId(231);
    const TCurve b235 = before.getCurveByTableId(235);
    const TCurve a231 = after.getCurveByTableId(231);
    const TCurve a235 = after.getCurveByTableId(235);
    for (int e = 0; e < static_cast<int>(ticks.size()) && e < kSecondSeriesEnd; ++e) {
        const double x = at(ticks, e);
        const double before231 = at(b231, e) * beforeScale;
        const double before235 = at(b235, e) * beforeScale;
        const double after231 = at(a231, e) * beforeScale;
        const double after235 = at(a235, e) * beforeScale;
        if (!(x >= 0 && before235 >= 0))
            continue;
        const double deviation = before235 > 0 && after235 > 0 ? after235 / before235 * 100.0 - 100.0 : 0.0;
        result.before.push_back({x, before231});
        result.after.push_back({x, after231});
        if (after231 == 0)
            Screen().beep();
        if (before231 == 0)
            Screen().beep();
        result.deviation.push_back({before235, deviation});
        widen(result, deviation);
    }
    return result;
}

/*
 * Smooths the overview's flow with a moving mean whose window the filter mode picks, then derives
 * the decimals from the power of ten of the smoothed value, each mode rounding that power its own
 * way.
 */
#include "shell/CDisplayPrecision.h"

#include "foundation/NumberRoutines.h"

#include <cmath>
#include <numeric>

double CDisplayPrecision::MovingAverage(std::deque<double>& history, double v, std::size_t maximum) {
    // Drops the oldest first, so the mean covers at most maximum values, and fewer while the
    // history fills: [1,2,3,4,5] with 6 at maximum 5 gives 4.
    if (history.size() >= maximum)
        history.pop_front();
    history.push_back(v);
    return std::accumulate(history.begin(), history.end(), 0.0) / static_cast<double>(history.size());
}

int CDisplayPrecision::GetDisplayPrecision(double v) {
    switch (FilterMode) {
    case 0:
        filtered_ = v;
        break;
    case 1:
        filtered_ = MovingAverage(medium_, v, 5);
        break;
    case 2:
        filtered_ = MovingAverage(slow_, v, 50);
        break;
    default:
        filtered_ = v;
        return 3;
    }
    return DecimalsFor(filtered_);
}

int CDisplayPrecision::DecimalsFor(double v) const {
    // Values under 0.001, negatives and NaN all fail this test and get 3.
    if (FilterMode < 0 || FilterMode > 2 || !(v >= 0.001))
        return 3;
    // Example: 25 gives 2 - 1 = 1 decimal in mode 0, 4 - 2 = 2 in mode 1 (rounded up) and 3 in
    // mode 2; 0.05 gives 4 in mode 0.
    const double l = std::log10(v);
    int decimals = 0;
    if (FilterMode == 0) {
        const int k = static_cast<int>(std::trunc(l));
        decimals = k >= 0 ? 2 - k : 3 - k;
    } else if (FilterMode == 1) {
        decimals = 4 - std::abs(static_cast<int>(std::ceil(l)));
    } else {
        decimals = 4 - std::abs(static_cast<int>(std::trunc(l)));
    }
    // Large flows would ask for negative decimals: they are shown whole.
    return decimals < 0 ? 0 : decimals;
}

void CDisplayPrecision::ClearValueFilter() {
    medium_.clear();
    slow_.clear();
}

std::string CDisplayPrecision::OverviewText(double value, int decimals) {
    return FloatToStrF(value, TFloatFormat::Fixed, 10, decimals);
}

#pragma once
// The overview's value filter: the smoothed flow of the shown instrument and the number of decimals it
// is shown with. Only the row the overview shows feeds it; a new selection empties its histories.

#include <cstddef>
#include <deque>
#include <string>

class CDisplayPrecision {
public:
    // 0 off, 1 medium (mean of 5 polls), 2 slow (mean of 50 polls); the settings key of that name.
    int FilterMode = 0;

    // Feeds v to the filter of the current mode and answers the decimals for the filtered value.
    int GetDisplayPrecision(double v);
    // The decimals the current mode shows a value with; the filter is left as it is.
    int DecimalsFor(double v) const;
    void ClearValueFilter();
    // The last smoothed flow.
    double FilteredFlow() const { return filtered_; }
    // The smoothed flow in fixed notation with that many decimals (at most 10 significant digits).
    static std::string OverviewText(double value, int decimals);

private:
    static double MovingAverage(std::deque<double>& history, double v, std::size_t maximum);

    std::deque<double> medium_;
    std::deque<double> slow_;
    double filtered_ = 0.0;
};

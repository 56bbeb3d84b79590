#include "foundation/WaitAndAverage.h"

#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "platform/Clock.h"

#include <chrono>
#include <numeric>

void WaitMs(std::uint32_t milliseconds, bool processMessages) {
    using namespace std::chrono;
    const auto start = platform::steadyNow();
    const bool letEventsRun = processMessages && Screen().isUiThread();
    for (;;) {
        // Events run at least once, also for a zero wait and on a thread that was held up.
        if (letEventsRun)
            LetEventsRun();
        auto elapsed = duration_cast<std::chrono::milliseconds>(platform::steadyNow() - start).count();
        if (elapsed > static_cast<long long>(milliseconds))
            break;
        // Short steps keep the user interface responsive and the wait close to its length.
        platform::sleepMs(1);
    }
}

double MovingAverage(std::vector<double>& values, double value, std::uint32_t maximumCount) {
    try {
        if (!values.empty() && values.size() >= maximumCount)
            values.erase(values.begin());
        values.push_back(value);
        return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    } catch (...) {
        return 0.0;
    }
}

void HandleAdjustResult(int) {}

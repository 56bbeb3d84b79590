#pragma once
// The simulated instruments' sense of time. Tests step it by hand so that the plant's behaviour
// over seconds is checked in no time and exactly; tarvo-sim runs it on the steady clock.

#include <chrono>
#include <mutex>

namespace sim {

class SimClock {
public:
    virtual ~SimClock() = default;
    // Seconds since the clock began; never goes back.
    virtual double seconds() const = 0;
};

// Moves only when step() is called. May be stepped from one thread while the bus thread reads it.
class SteppedClock : public SimClock {
public:
    double seconds() const override;
    void step(double seconds);

private:
    mutable std::mutex mutex_;
    double now_ = 0.0;
};

class RealTimeClock : public SimClock {
public:
    double seconds() const override;

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace sim

#pragma once
// One spot measurement of the hand-valve correction frame as a state machine the frame's timer steps:
// the set-point goes to the controller under test (or to a set-point device for a meter), a countdown
// lets the flow settle while the main window keeps polling at 1000 ms, then the instrument under test
// is read N times (one reading a step, polling off) and the mean becomes the point's DUT. Nothing
// waits inside a step, so no event loop is nested; while a measurement runs the frame keeps every
// other control disabled (IsRunning).

#include <memory>
#include <string>

class CDeviceNew;
class IMeasurementPanel;
class TDocLookup;
class TListElement;

class CHandSpotMeasurement {
public:
    enum class EState { Idle, Countdown, Sampling };
    // Step delays the frame's timer uses.
    static constexpr int CountdownStepMs = 800;
    static constexpr int SampleStepMs = 0;
    static constexpr int CountdownTimerIntervalMs = 1000;

    CHandSpotMeasurement(TDocLookup& document, IMeasurementPanel& panel);

    // Starts measuring the point at index. setpointSerial is the set-point device's serial number when
    // the set-point group is visible and its check box checked (else empty). False when nothing starts:
    // no instrument selected (852), an unusable set-point device (915), either instrument switched off
    // (2239). Throws std::out_of_range for an index without a point.
    bool Start(int index, const std::shared_ptr<CDeviceNew>& deviceUnderTest,
               const std::string& setpointSerial);
    // One step; the delay in ms until the next (-1: the measurement is over). A failed reading ends the
    // measurement with the point's old values and is thrown on. An instrument switched off meanwhile
    // (polling met its line gone while the flow settled, and told it) ends it the same way, quietly and
    // without a request.
    int Step();
    // Ends a running measurement: the point keeps its values from before.
    void Stop();

    // The point's nominal in absolute units as a set-point text (3 decimals).
    static std::string SetpointText(TDocLookup& document, const TListElement& point);
    // The readings of a point: its nominal percent, truncated, at least 20.
    static int SampleCount(const TListElement& point);

    EState State() const { return state_; }
    bool IsRunning() const { return state_ != EState::Idle; }
    int SampleCount() const { return samples_; }

private:
    void finish(bool keepResult);

    TDocLookup& document_;
    IMeasurementPanel& panel_;
    EState state_ = EState::Idle;
    std::shared_ptr<CDeviceNew> device_;
    int index_ = -1;
    int countdown_ = 0;
    int samples_ = 0;
    int sample_ = 0;
    float sum_ = 0;
    float oldDut_ = 0, oldReference_ = 0, oldError_ = 0;
    int oldInterval_ = 0;
    bool pollingStopped_ = false;
    std::string labelTemplate_;
};

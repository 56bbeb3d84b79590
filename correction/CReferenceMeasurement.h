#pragma once
// The reference correction's measurements as a state machine the frame's timer steps: one point
// ("* Spot") or every point from a row on ("Alle Messen"), 100 ms apart. A point is refused when its
// reference cannot be used; otherwise the flow is set (on the controller under test, a set-point
// device or the reference controller), a countdown lets it settle with polling at 1000 ms, and then
// the instrument under test and the reference are read alternately, one pair a step with polling off.
// The means become the point's DUT and Reference and Error = 100 - DUT x (100 / Reference). A stop,
// a refusal or a failure leaves the point as it was. An instrument that is off is never asked: a point
// is refused while one of its instruments is (2239), and the run ends quietly when one was switched
// off while the flow settled. Nothing waits inside a step.

#include <memory>
#include <string>

class CDeviceNew;
class IMeasurementPanel;
class TDocLookup;

class CReferenceMeasurement {
public:
    enum class EState { Idle, WaitingForTick, Countdown, Sampling };
    static constexpr int TickMs = 100;
    static constexpr int CountdownStepMs = 800;
    static constexpr int SampleStepMs = 0;
    // getDeviceType of the external instrument and of a second-series instrument.
    static constexpr int ExternalDeviceType = 7;
    static constexpr int SecondSeriesType = 2;

    CReferenceMeasurement(TDocLookup& document, IMeasurementPanel& panel);

    // Starts a run at the point of index (throws std::out_of_range without one). setpointSerial: the
    // set-point device's serial when its group is visible and checked, else empty. False with 852
    // when no instrument is under test.
    bool Start(int index, const std::shared_ptr<CDeviceNew>& deviceUnderTest,
               const std::string& setpointSerial, bool measureAll);
    // One step; the delay in ms to the next, -1 when the run is over.
    int Step();
    // The Stop button: the run ends at once, the current point keeps its old values, polling resumes.
    void Stop();

    EState State() const { return state_; }
    bool IsRunning() const { return state_ != EState::Idle; }
    int CurrentIndex() const { return index_; }

private:
    // The refusals and the set-point; false when the point is refused.
    bool beginPoint();
    bool sample();
    void completePoint();
    // Ends the point: measure-all goes on with the next point or the run ends.
    int endPoint(bool measured);
    void endRun(bool resumePolling);
    void restorePoint();
    void enableCommTimer(bool restoreInterval);

    TDocLookup& document_;
    IMeasurementPanel& panel_;
    EState state_ = EState::Idle;
    std::shared_ptr<CDeviceNew> device_;
    std::shared_ptr<CDeviceNew> reference_;
    std::shared_ptr<CDeviceNew> setpointDevice_;
    std::string setpointSerial_;
    bool measureAll_ = false;
    bool external_ = false;
    int calibrationMode_ = 0;
    int index_ = -1;
    int countdown_ = 0;
    int samples_ = 0;
    int sample_ = 0;
    int factor_ = 1;
    int referenceReadings_ = 1;
    bool readAtLastOnly_ = false;
    float dutSum_ = 0;
    float referenceSum_ = 0;
    double lastReference_ = 0;
    float oldDut_ = 0, oldReference_ = 0, oldError_ = 0;
    int oldInterval_ = 50;
    std::string labelTemplate_;
};

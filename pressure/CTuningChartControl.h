#pragma once
// What the live tuning charts (the flow and the pressure frame) do without the screen: the Start,
// Pause and Stop buttons of the recording, the values of the latest sample, and the hand-over to the
// recorder project. The project is held as a document and taken through a type test; an operation
// that needs the recorder does nothing when it is none. Not owned. User-interface thread.

#include "pressure/ITuningRecorder.h"

#include <optional>
#include <string>

class TDocument;
class TDocDataPresureLogger;

class CTuningChartControl : public ITuningRecorder {
public:
    struct TButtons {
        bool start = false;
        bool pause = false;
        bool stop = false;
        bool operator==(const TButtons&) const = default;
    };
    // The texts of the latest sample; unset: the field keeps its text. The time is always set.
    struct TReadings {
        std::optional<std::string> flow;
        std::optional<std::string> valve;
        std::optional<std::string> pressure;
        std::string time;
    };

    // Puts the project into RunState 2, unless it only joins a chart already showing the project.
    explicit CTuningChartControl(TDocument* project, bool stopProject = true);

    TDocument* Document() const { return project_; }
    TDocDataPresureLogger* Recorder() const;
    void SetDocument(TDocument* project) { project_ = project; }

    // -1 without a project.
    int RunState() const;
    // The buttons for a RunState; none for a value outside -1, 1, 2 and 3.
    static std::optional<TButtons> ButtonsFor(int runState);

    // 2037 to the views, the channels emptied and their logs started afresh, then RunState 1; nothing
    // for a timed recording whose end time has passed or lies at or before its start time (the box of
    // TDocRunProject::MayStartAt).
    void Start();
    // Running: paused. Otherwise running again; true then, and the frame refreshes itself.
    bool Pause();
    // RunState 2, then 2036 and 2043 to the views.
    void Stop();

    // The latest sample of channel 0 (with the pressure for the pressure frame), or the current time.
    TReadings Readings(bool withPressure) const;
    // The chart's time span: the project's MaxXAxis.
    double MaxXAxis() const;

    // ---- ITuningRecorder
    void SetFlowSetpoint(float flow) override;
    void SetPressureSetpoint(float pressure) override;
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) override;
    void SetThreadState(int state) override;
    int GetThreadState() const override;
    bool IsRecording() const override;

private:
    void SetRunState(int state);

    TDocument* project_ = nullptr;
};

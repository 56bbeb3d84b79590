#pragma once
// What a tuning view sees of the recording behind its chart: the hand-over of set-points and of one
// device write, and the thread-state word of the hold. The chart frames' core implements it.

#include <string>

class ITuningRecorder {
public:
    virtual ~ITuningRecorder() = default;
    // The flow set-point; the pressure set-point becomes none, so the flow loop is tuned alone.
    virtual void SetFlowSetpoint(float flow) = 0;
    virtual void SetPressureSetpoint(float pressure) = 0;
    virtual void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) = 0;
    // Locked write of the word.
    virtual void SetThreadState(int state) = 0;
    // Unlocked read of the word.
    virtual int GetThreadState() const = 0;
    // RunState 1: a worker runs that answers a hold.
    virtual bool IsRecording() const = 0;
};

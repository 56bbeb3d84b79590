#pragma once
// What the tuning window decides before it builds a view: whether another recording holds the
// instruments (the window then refuses, since two recordings would write set-points to one
// instrument), and which loop of the selected instrument is tuned. User-interface thread.

class CDeviceNew;
class TDocRunProject;

class CTuningWindowLogic {
public:
    static constexpr int kPressureControllerFunction = 4;
    static constexpr int kCaptionText = 851;
    static constexpr int kRefusalCaption = 91;
    static constexpr int kRefusalText = 1480;

    // A recording other than a tuning recording holds the instruments.
    static bool RefusedByOtherRecording();
    // Shows the refusal (box 91 with its text).
    static void ShowRefusal();
    // A pressure controller in pressure control (39 is 5 or 6): the pressure view; else the flow view.
    static bool PressureMode(CDeviceNew& device);
    // As the window closes: the instrument of a channel the recording switched off after a failure
    // (it stopped answering, or its line went) is read at once, as polling would read it: one that
    // answers stays on (the outage that failed the recording is over); one that does not is switched
    // off, without polling's box: the recording's notice told that loss. Polling then leaves it alone.
    static void SettleWhatTheRecordingLost(const TDocRunProject* project);
};

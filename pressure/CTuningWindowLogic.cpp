/*
 * Answers the tuning window's questions before it builds a view. As the window closes, it rechecks
 * the instruments of failed recording channels, and each one SettleInstrument reports as answering
 * is traced as staying on.
 */
#include "pressure/CTuningWindowLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/TDocRunProject.h"
#include "platform/Trace.h"
#include "pressure/FlowPidTuningRules.h"
#include "shell/CInstrumentOwners.h"
#include "shell/InstrumentOff.h"
#include "shell/InstrumentTimerTick.h"

bool CTuningWindowLogic::RefusedByOtherRecording() {
    return CInstrumentOwners::Instance().IsClaimedByOtherThan(EInstrumentHolder::PressureLogger);
}

void CTuningWindowLogic::ShowRefusal() {
    Screen().messageBox(GetText(kRefusalText), GetText(kRefusalCaption), MsgButtons::Ok, MsgIcon::Warning);
}

bool CTuningWindowLogic::PressureMode(CDeviceNew& device) {
    // A controller in mode 5 or 6 that lacks the pressure-controller function still gets the flow
    // view.
    return device.isFunctionAvailable(kPressureControllerFunction) &&
           IsPressureControlMode(device.getValueAsInt(ControlMode, true));
}

void CTuningWindowLogic::SettleWhatTheRecordingLost(const TDocRunProject* project) {
    if (!project)
        return;
    for (const TDocLoggerChannel* channel : project->GetChannels()) {
        // Only failed channels are rechecked, and of those only ones whose listed device exists
        // and is not already off; the FlowIst read is the test.
        if (!channel->HasFailed())
            continue;
        const std::shared_ptr<CDeviceNew> device = channel->ListedDevice();
        if (!device || InstrumentIsOff(device.get()))
            continue;
        // How long ago the recording failed says nothing of the instrument now: a stop of a few
        // seconds fails a recording that samples fast and none that samples slowly.
        if (SettleInstrument(device, "TFormPressureGraph", [&device] { device->getValueFromDevice(FlowIst); },
                             true))
            platform::trace("TFormPressureGraph: " + channel->GetSerialNumber() +
                            " answers again after its recording failed: it stays on");
    }
}

#include "pressure/CTuningWindowLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/TDocRunProject.h"
#include "platform/Trace.h"
#include "pressure/FlowPidTuningRules.h"
#include "shell/CInstrumentOwners.h"
#include "shell/StoppedAnswering.h"

bool CTuningWindowLogic::RefusedByOtherRecording() {
    return CInstrumentOwners::Instance().IsClaimedByOtherThan(EInstrumentHolder::PressureLogger);
}

void CTuningWindowLogic::ShowRefusal() {
    Screen().messageBox(GetText(kRefusalText), GetText(kRefusalCaption), MsgButtons::Ok, MsgIcon::Warning);
}

bool CTuningWindowLogic::PressureMode(CDeviceNew& device) {
    return device.isFunctionAvailable(kPressureControllerFunction) &&
           IsPressureControlMode(device.getValueAsInt(ControlMode, true));
}

void CTuningWindowLogic::SwitchOffWhatTheRecordingLost(const TDocRunProject* project) {
    if (!project)
        return;
    CDeviceContainer* devices = CDeviceContainer::getInstance();
    for (const TDocLoggerChannel* channel : project->GetChannels()) {
        if (!channel->HasFailed())
            continue;
        const std::string serial = channel->GetSerialNumber();
        const std::shared_ptr<CDeviceNew> device = devices->getDeviceByName(serial);
        if (!device || !device->getDeviceIsOn())
            continue;
        SwitchOffStoppedInstrument(*device, serial, 0, "", devices->getDeviceList(), MainWindow());
        platform::trace("TFormPressureGraph: " + serial + " is off, its recording's notice told the loss");
    }
}

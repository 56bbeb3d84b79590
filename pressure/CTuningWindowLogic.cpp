#include "pressure/CTuningWindowLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "pressure/FlowPidTuningRules.h"
#include "shell/CInstrumentOwners.h"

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

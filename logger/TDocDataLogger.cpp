#include "logger/TDocDataLogger.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

#include <memory>
#include <utility>

TDocDataLogger::TDocDataLogger(TDocument* parent, const std::string& serialNumber)
    : TDocLoggerChannel(parent, serialNumber) {}

std::vector<float> TDocDataLogger::GetSetpointList() const {
    std::lock_guard lock(setpointsMutex_);
    return setpoints_;
}

double TDocDataLogger::GetSetpointInterval() const {
    std::lock_guard lock(setpointsMutex_);
    return setpointInterval_;
}

void TDocDataLogger::SetSetpointList(std::vector<float> setpoints, double interval) {
    std::lock_guard lock(setpointsMutex_);
    setpoints_ = std::move(setpoints);
    setpointInterval_ = interval;
}

bool TDocDataLogger::HasScript(const std::vector<float>& setpoints, const TSetupSignals& setups) {
    if (setpoints.empty())
        return false;
    for (const TSignalSetup& signal : setups)
        if (signal.SignalName == kFlowSetpointSignal || signal.SignalName == kPressureSetpointSignal)
            return true;
    return false;
}

bool TDocDataLogger::HasScript() const {
    return HasScript(GetSetpointList(), GetSignals());
}

bool TDocDataLogger::SetpointListUsedUp() const {
    const std::vector<float> setpoints = GetSetpointList();
    return HasScript(setpoints, GetSignals()) && passes_.load() >= setpoints.size();
}

TDataLogValue TDocDataLogger::Sample() {
    TDataLogValue sample;
    if (GetSamplingMode() != kModeSampling)
        return sample;

    // The worker works on copies: the user-interface thread may edit the set-ups meanwhile.
    const TSetupSignals signals = GetSignals();
    const std::vector<float> setpoints = GetSetpointList();
    const std::size_t n = passes_++;
    // Past its list the instrument keeps the last set-point written: the channel writes nothing and
    // reads its set-point like any other signal until the recording plan ends.
    const bool pastTheList = HasScript(setpoints, signals) && n >= setpoints.size();

    sample.SetX(Now());
    SampleGuarded(ListedDevice(), [&](CDeviceNew& device) {
        for (const TSignalSetup& signal : signals) {
            const std::string& name = signal.SignalName;
            const bool flow = name == kFlowSetpointSignal;
            const bool pressure = name == kPressureSetpointSignal;
            if ((flow || pressure) && !setpoints.empty() && !pastTheList) {
                const float value = setpoints[n];
                // A write the instrument did not confirm is not logged as written: the sample then
                // holds what the instrument reports.
                const int orderId = flow ? FlowSoll : Press_Setpoint;
                if (GiveSetpoint(device, orderId, value,
                                 [&] { return device.setValueAsFloat(orderId, value, true); })) {
                    sample.SetY(name, FormatValue("%f", value));
                    if (pressure)
                        continue;
                    if (IMainWindowServices* window = MainWindow())
                        window->setSetpointFieldText(device.getSerialNumber(false), FloatToStr(value));
                }
            }
            // The flow set-point's read-back only becomes the last value when the written one is kept.
            sample.SetY(name, device.getValueAsString(IDTransformer().GetOrderID(name), true));
        }
    });
    return sample;
}

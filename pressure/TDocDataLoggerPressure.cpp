/*
 * Samples one pressure-logger channel and writes its log lines. SampleDevice first marks which
 * handed set-points this channel has a signal for. It then writes those set-points and reads every
 * signal into one TDataLogValue inside SampleGuarded. The TSampleResult it fills tells the project
 * whether it may clear each set-point. LogHeader and LogLine turn the signals and samples into
 * tab-separated text, and ScaleText formats numbers without regard to the user's locale.
 */
#include "pressure/TDocDataLoggerPressure.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"

#include <array>
#include <charconv>
#include <memory>

TDocDataLoggerPressure::TDocDataLoggerPressure(TDocument* parent, const std::string& serialNumber)
    : TDocLoggerChannel(parent, serialNumber, LogFileFormat{"CH", "\n"}) {
    SetProperty(PropChannelOnOff, true);
    SetProperty(PropViewMode, std::int32_t{0});
}

TDocDataLoggerPressure::~TDocDataLoggerPressure() {
    ClearValuesAtEnd();
}

TDataLogValue TDocDataLoggerPressure::SampleDevice(float flow, float pressure, TSampleResult* result) {
    TDataLogValue sample;
    TSampleResult taken;
    // Outside sampling mode nothing is written and both marks stay "taken", so the project is free
    // to clear what it handed over.
    if (GetSamplingMode() != kModeSampling) {
        if (result)
            *result = taken;
        return sample;
    }
    const TSetupSignals signals = GetSignals();
    // The marks are set to untaken before any request. If SampleGuarded ends the sample early, the
    // set-point stays handed over for the next sample.
    for (const TSignalSetup& signal : signals) {
        if (signal.SignalName == kFlowSetpointSignal && IsFlowSetpoint(flow))
            taken.flowTaken = false;
        if (signal.SignalName == kPressureSetpointSignal && IsPressureSetpoint(pressure))
            taken.pressureTaken = false;
    }

    // The time stamp is taken before the first instrument request of the sample.
    sample.SetX(Now());
    SampleGuarded(ListedDevice(), [&](CDeviceNew& device) {
        for (const TSignalSetup& signal : signals) {
            const std::string& name = signal.SignalName;
            if (name == kFlowSetpointSignal) {
                // A sample keeps the first text stored under a name: the text is chosen before it is
                // stored. What the instrument refused is not logged as its set-point.
                bool written = false;
                if (IsFlowSetpoint(flow))
                    written = GiveSetpoint(device, FlowSoll, flow,
                                           [&] { return device.setValue(FlowSoll, FloatToStr(flow), true); });
                // The set-point is read back even after a write, but that reading is logged only
                // when no write was confirmed.
                const std::string reading = device.getValueAsString(FlowSoll, true);
                if (written)
                    taken.flowTaken = true;
                sample.SetY(name, written ? FormatValue("%f", flow) : reading);
            } else if (name == kPressureSetpointSignal) {
                // The reading is taken before the write, so a refused or absent set-point still
                // logs what the instrument held.
                const std::string reading = device.getValueAsString(Press_Setpoint, true);
                std::string text = reading;
                if (IsPressureSetpoint(pressure)) {
                    if (GiveSetpoint(device, Press_Setpoint, pressure,
                                     [&] { return device.setValueAsFloat(Press_Setpoint, pressure, true); })) {
                        lastPressure_ = pressure;
                        taken.pressureTaken = true;
                        text = FloatToStr(pressure);
                    }
                } else if (IsPressureSetpoint(lastPressure_.load())) {
                    text = FloatToStr(lastPressure_.load());
                }
                sample.SetY(name, text);
            } else {
                // Any other signal name is mapped to its order id and read once.
                sample.SetY(name, device.getValueAsString(IDTransformer().GetOrderID(name), true));
            }
        }
    });
    // If the guarded block ended early, taken still carries the untaken marks set above.
    if (result)
        *result = taken;
    return sample;
}

std::string TDocDataLoggerPressure::LogHeader() const {
    std::string header = "DateTime\t";
    for (const TSignalSetup& signal : GetSignals())
        header += signal.SignalName + "\t ";
    const std::size_t actions = GetActionCount();
    for (std::size_t k = 1; k <= actions; ++k)
        header += "Alarm" + std::to_string(k) + "\t ";
    return header;
}

std::string TDocDataLoggerPressure::LogLine(const TDataLogValue& sample) const {
    std::string line = FloatToStr(sample.GetX()) + "\t";
    // Values are written in the order GetValues yields them, using the same tab-and-space
    // separator as the header.
    for (const auto& entry : sample.GetValues())
        line += entry.second + "\t ";
    return line;
}

std::string TDocDataLoggerPressure::ScaleText(double value) const {
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
    // 64 bytes hold any six-digit general form (a worst case such as -1.23457e+308 is 13
    // characters), so the "0" branch is only a fallback.
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

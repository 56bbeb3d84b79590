#include "shell/CPollScheduler.h"

#include "comm/CInterface.h"
#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/CAlarmLedState.h"
#include "shell/CCommStateMachine.h"
#include "shell/ICommDeviceList.h"
#include "shell/IPollView.h"
#include "shell/StoppedAnswering.h"

#include <exception>

namespace {

// The first series answers flow, temperature, totaliser and set-point in one composite record.
constexpr int kLiveRecord = 503;
constexpr int kControllerFunction = 2;
constexpr int kColOn = 0;
constexpr int kColSerial = 2;
constexpr int kColFlow = 5;
constexpr int kColSetpoint = 6;
constexpr int kColTemperature = 8;
constexpr int kColTotal = 10;
constexpr int kColTag = 12;
// What the driver's cache holds after a whole parameter set was written: no value.
constexpr const char* kInvalidated = "-999999";

// The port's records over a failed send and a failed receive.
constexpr int kPortSendText = 528;
constexpr int kPortReceiveText = 529;

const std::string kNoValue = "????";
const std::string kMeterSetpoint = "----";

} // namespace

CPollScheduler::CPollScheduler(CCommStateMachine& machine, IMainWindowServices& window,
                               ICommDeviceList& devices, IPollView& view)
    : machine_(machine), window_(window), devices_(devices), view_(view) {}

std::shared_ptr<CDeviceNew> CPollScheduler::deviceByName(const std::string& serial) const {
    return devices_.getDeviceByName(serial);
}

void CPollScheduler::toggleOnMark(int row) {
    window_.setDeviceGridCell(kColOn, row, window_.deviceGridCell(kColOn, row) == "on-" ? "on " : "on-");
}

bool CPollScheduler::doStatePolling() {
    int& row = machine_.PolledRow;
    ++row;
    // The grid's data rows are filled without gaps: those with a serial-number text.
    int rows = 0;
    while (!window_.deviceGridCell(kColSerial, rows + 1).empty())
        ++rows;
    if (row > rows)
        row = 1;
    const std::string serial = window_.deviceGridCell(kColSerial, row);
    if (serial.empty())
        return false;
    const std::shared_ptr<CDeviceNew> device = deviceByName(serial);
    if (!device || !device->getDeviceIsOn())
        return false;
    try {
        switch (device->getType()) {
        case 2:
            pollSecondSeries(*device, serial);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            pollFirstSeries(*device);
            break;
        default:
            break;
        }
        return true;
    } catch (...) {
        int code = 0;
        const std::string portFailure = PortFailureText(std::current_exception());
        EFailure failure = ClassifyCurrentException(&code);
        // A second-series poll has already repeated its line until the instrument's limit: a failed
        // one is an instrument that no longer answers.
        if (failure == EFailure::MissedPoll && device->getType() == 2)
            failure = EFailure::Off;
        switch (failure) {
        case EFailure::MissedPoll:
            // The row keeps its last values; the port counts the fault toward its limit.
            return false;
        case EFailure::Off:
            switchOff(*device, serial, code, portFailure);
            return false;
        case EFailure::Removal:
            removeFailed(*device, serial);
            return false;
        }
    }
    return false;
}

CPollScheduler::EFailure CPollScheduler::ClassifyCurrentException(int* integerCode) {
    try {
        throw;
    } catch (int code) {
        if (integerCode)
            *integerCode = code;
        return EFailure::Off;
    } catch (const CExceptions& chain) {
        if (chain.isLineFault())
            return EFailure::MissedPoll;
        // A well-formed refusal (Modbus exception reply, code 2) or a second-series instrument that
        // gives up (code 3) is an instrument that does not answer our requests.
        const int code = chain.empty() ? 0 : chain.getFirst().getCode();
        return code == 2 || code == 3 ? EFailure::Off : EFailure::Removal;
    } catch (...) {
        return EFailure::Removal;
    }
}

std::string CPollScheduler::PortFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CExceptions& chain) {
        // The port adds its own record ("Error while sending ..." or "... receiving ...") over the
        // cause, which holds the system's words for a failed transfer.
        for (int text : {kPortSendText, kPortReceiveText})
            for (std::size_t i = 1; i < chain.size(); ++i)
                if (chain[i].getMessage() == GetText(text))
                    return GetText(text) + ": " + chain.getFirst().getMessage();
    } catch (...) {
    }
    return {};
}

void CPollScheduler::pollSecondSeries(CDeviceNew& device, const std::string& serial) {
    const int row = machine_.PolledRow;
    // Counted per instrument: one counter for all of them would never read the second one.
    int& visits = secondSeriesVisits_[serial];
    ++visits;
    if (visits % 2 == 0)
        return;
    const std::string text = device.getValueAsString(FlowIst, true);
    window_.setDeviceGridCell(kColFlow, row, text.empty() ? kNoValue : text);
    toggleOnMark(row);
    if (row != window_.deviceGridCurrentRow())
        return;
    const std::string flow = window_.deviceGridCell(kColFlow, row);
    if (flow != kNoValue) {
        const int decimals = precision_.GetDisplayPrecision(TextToDoubleSilent(flow));
        // With the display precision's decimals, as the first series' overview and the grid show
        // them: trimmed zeros would make the number's width jump from one poll to the next.
        view_.setOverviewText("txtDevTrelvanFlow",
                              CDisplayPrecision::OverviewText(precision_.FilteredFlow(), decimals));
    }
    view_.setOverviewText("txtDevTrelvanTotal", window_.deviceGridCell(kColTotal, row));
    view_.setOverviewText("txtDevTrelvanSerialNumber", window_.deviceGridCell(kColSerial, row));
    view_.setOverviewText("txtDevTrelvanSetpoint", window_.deviceGridCell(kColSetpoint, row));
}

void CPollScheduler::pollFirstSeries(CDeviceNew& device) {
    const int row = machine_.PolledRow;
    const std::vector<std::string> values = device.getValueList(kLiveRecord, true);
    const double value = values.empty() ? 0.0 : TextToDoubleSilent(values[0]);
    int decimals = 3;
    if (row == machine_.SelectedRow)
        decimals = precision_.GetDisplayPrecision(value);
    FillDeviceRow(values, decimals, FlowCellText(device, value));
    showTagAsKnown(device, row);
    UpdateAlarms(device, row);
}

void CPollScheduler::showTagAsKnown(CDeviceNew& device, int row) {
    // Generation 3 has no tag. What the driver holds, the tag the instrument last gave or confirmed,
    // without a request; none once a whole set was written, until the next read of the tag (its dialog,
    // the extras page, the grid's refresh). A tag written without a reply is read here once: the
    // instrument holds the old tag or the new, this poll's record has just come, and the column shows
    // which, with no page opened.
    const int type = device.getType();
    const TDocParamDump* cache = device.getParamDump();
    if (type < 4 || type > 6 || !cache || cache->findParam(TagName, 0) < 0)
        return;
    if (device.valueInDoubt(TagName))
        device.getValueFromDevice(TagName);
    std::string tag = cache->getValue(TagName);
    if (tag == kInvalidated)
        tag.clear();
    if (window_.deviceGridCell(kColTag, row) != tag)
        window_.setDeviceGridCell(kColTag, row, tag);
}

void CPollScheduler::FillDeviceRow(const std::vector<std::string>& values, int decimals,
                                   const std::string& flowText) {
    const int row = machine_.PolledRow;
    const int selected = machine_.SelectedRow;
    view_.setPollingImageTag(row);
    toggleOnMark(row);
    const bool meter = window_.deviceGridCell(kColSetpoint, row) == kMeterSetpoint;
    window_.setDeviceGridCell(kColFlow, row, flowText);
    if (values.size() < 4) {
        window_.setDeviceGridCell(kColTemperature, row, kNoValue);
        window_.setDeviceGridCell(kColTotal, row, kNoValue);
        if (!meter)
            window_.setDeviceGridCell(kColSetpoint, row, kNoValue);
        return;
    }
    window_.setDeviceGridCell(kColTemperature, row, FormatDecimal("0.#", TextToFloatSilent(values[1])));
    window_.setDeviceGridCell(kColTotal, row, FormatDecimal("0.##", TextToFloatSilent(values[2])));
    if (!meter)
        window_.setDeviceGridCell(kColSetpoint, row, FormatDecimal("0.###", TextToFloatSilent(values[3])));
    if (row != selected)
        return;
    ShowOverviewOfRow(selected, CDisplayPrecision::OverviewText(precision_.FilteredFlow(), decimals));
    // In pressure mode the field holds the pressure set-point, which this read does not hold: while
    // the field holds one sent without confirmation, it is read once with this poll, so that the
    // field shows what the instrument holds.
    if (!meter && !PressureMode)
        view_.setpointPolled(window_.deviceGridCell(kColSetpoint, row));
    if (PressureMode) {
        const std::shared_ptr<CDeviceNew> shown = devices_.getSelectedDevice();
        if (!meter && shown && view_.setpointUnconfirmed())
            view_.setpointPolled(shown->getValueAsString(Press_Setpoint, true));
        const double pressure = shown ? shown->getValueAsFloat(Pressure, true) : 1.0;
        view_.setOverviewText("MemoDruckIstwert", FormatDecimal("0.###", pressure));
    }
}

void CPollScheduler::ShowOverviewOfRow(int row, const std::string& flowText) {
    view_.setOverviewText("txtDeviceInformationSerialNumber", window_.deviceGridCell(kColSerial, row));
    const std::string setpoint = window_.deviceGridCell(kColSetpoint, row);
    view_.setOverviewText("txtDeviceInformationSetpoint",
                          PressureMode && setpoint != kMeterSetpoint ? view_.setpointFieldText() : setpoint);
    view_.setOverviewText("txtDeviceInformationFlow", flowText);
    view_.setOverviewText("txtDeviceInformationTotal", window_.deviceGridCell(kColTotal, row));
}

void CPollScheduler::ShowSelectedRowFromGrid() {
    const int selected = machine_.SelectedRow;
    if (window_.deviceGridCell(kColSerial, selected).empty())
        return;
    // The grid's text is a rounded display, no sample: the filter only takes polled values.
    const std::string flow = window_.deviceGridCell(kColFlow, selected);
    const double value = TextToDoubleSilent(flow);
    ShowOverviewOfRow(selected, IsFloat(flow) ? CDisplayPrecision::OverviewText(value, precision_.DecimalsFor(value))
                                              : flow);
}

std::string CPollScheduler::FlowCellText(CDeviceNew& device, double value) {
    return FormatDecimal(device.getCastType(FlowIst) == ctUInt32 ? "0" : "0.0##", value);
}

void CPollScheduler::UpdateAlarms(CDeviceNew& device, int row) {
    lastAlarmWord_ = device.getValueAsInt(HardwareError, true);
    const int mask = device.isFunctionAvailable(kControllerFunction) ? 0x7FF : 0x1E0;
    const bool active = (lastAlarmWord_ & mask) != 0;
    device.setAlarmActive(active);
    if (row != machine_.SelectedRow)
        return;
    if (active && !view_.alarmImageShown()) {
        view_.showAlarmImage(true);
        view_.setParameterTabImage(0);
    } else if (!active && view_.alarmImageShown()) {
        view_.showAlarmImage(false);
        view_.setParameterTabImage(-1);
    }
    if (CAlarmLedState* page = view_.alarmPage()) {
        page->ShowAlarmLeds(lastAlarmWord_);
        lastAlarmFlags_ = device.getValueAsInt(Alarm, true);
        page->CountFlowAlarms(lastAlarmFlags_, device);
    }
}

void CPollScheduler::switchOff(CDeviceNew& device, const std::string& serial, int integerCode,
                               const std::string& portFailure) {
    // On a gone line the instruments that share it go off with this one, named in its one box; a loss
    // told already (the port as the request met it, an operation, a timer) is not told again.
    const TStoppedAnswering stopped = SwitchOffStoppedInstrument(device, serial, integerCode, portFailure,
                                                                 devices_.getDeviceList(), &window_);
    if (!stopped.box.empty())
        Screen().messageBox(stopped.box, GetText(kCaptionNoAnswer), MsgButtons::Ok, MsgIcon::Warning);
    // Also when the loss was told already: no page is left showing an instrument that is off, whose
    // Apply or reads would go to it.
    view_.showPage(1);
}

void CPollScheduler::removeFailed(CDeviceNew& device, const std::string& serial) {
    // The user is asked before anything goes; meanwhile the device stays switched off, so the rows
    // polled in between do not meet it again.
    device.setDeviceIsOn(false);
    window_.repaintDeviceGrid();
    const MsgResult answer = Screen().messageBox(GetText(115) + serial + GetText(116) + "\n", GetText(117),
                                                 MsgButtons::OkCancel, MsgIcon::Question, MsgResult::Ok);
    if (answer == MsgResult::Cancel)
        Screen().messageBox(GetText(118), GetText(119), MsgButtons::Ok, MsgIcon::Information);
    devices_.removeDevice(serial, true);
    machine_.ClearDeviceGrid();
    machine_.FillDeviceGrid();
    view_.showPage(1);
    window_.EnableSearchControls(true);
}

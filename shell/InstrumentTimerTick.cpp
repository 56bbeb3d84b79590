#include "shell/InstrumentTimerTick.h"

#include "comm/CInterface.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"
#include "shell/CPollScheduler.h"
#include "shell/CatchPattern.h"

#include <exception>

namespace {

constexpr int kColOn = 0;
constexpr int kColSerial = 2;
constexpr int kColFlow = 5;
// Polling's words for an instrument that stopped answering.
constexpr int kTextNoAnswer = 638;
constexpr int kTextSerial = 25;
constexpr int kCaptionNoAnswer = 641;

enum class TickFailure { MissedReading, SwitchesOff, Other };

TickFailure Classify(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (int) {
        return TickFailure::SwitchesOff;
    } catch (const CExceptions& chain) {
        if (chain.isLineFault())
            return TickFailure::MissedReading;
        return !chain.empty() && chain.getFirst().getCode() == 3 ? TickFailure::SwitchesOff
                                                                 : TickFailure::Other;
    } catch (...) {
        return TickFailure::Other;
    }
}

// The instrument's row in the device grid says "off", as polling leaves it.
void ShowOffInTheGrid(const std::string& serial) {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    window->repaintDeviceGrid();
    for (int row = 1; !window->deviceGridCell(kColSerial, row).empty(); ++row)
        if (window->deviceGridCell(kColSerial, row) == serial) {
            window->setDeviceGridCell(kColOn, row, "off");
            window->setDeviceGridCell(kColFlow, row, "timeout");
            return;
        }
}

} // namespace

bool RunInstrumentTick(const std::shared_ptr<CDeviceNew>& device, const std::string& handlerClass,
                       const std::function<void()>& tick) {
    if (device && !device->getDeviceIsOn())
        return false;
    std::exception_ptr failure;
    try {
        tick();
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    switch (Classify(failure)) {
    case TickFailure::MissedReading:
        platform::trace(handlerClass + ": a reading missed on the line");
        return false;
    case TickFailure::SwitchesOff: {
        if (!device)
            break;
        CInterface* port = device->getInterface();
        const bool lineGone = port && port->isLineGone();
        const std::string path = port && port->getSettings() ? port->getSettings()->getPortName() : std::string();
        const std::string serial = device->getSerialNumber(false);
        device->setDeviceIsOn(false);
        ShowOffInTheGrid(serial);
        platform::trace(handlerClass + ": instrument " + serial + " switched off by its timer's failure");
        // A gone line is told once, by whoever met it first (the port's own box for a reply it could
        // not read, polling's switch-off): a second box would only repeat it.
        if (!lineGone || !CInterface::lineLossTold(path)) {
            if (lineGone)
                CInterface::noteLineLossTold(path);
            std::string text = GetText(kTextNoAnswer) + "\n" + GetText(kTextSerial) + " " + serial;
            const std::string portFailure = CPollScheduler::PortFailureText(failure);
            if (!portFailure.empty())
                text += "\n" + portFailure;
            ShowUserMessage(text, GetText(kCaptionNoAnswer));
        }
        return false;
    }
    case TickFailure::Other:
        break;
    }
    ShowCaughtException(failure, handlerClass, EXC_WHERE);
    return false;
}

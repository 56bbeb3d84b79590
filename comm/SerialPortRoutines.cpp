#include "comm/SerialPortRoutines.h"

#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/WaitAndAverage.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>

namespace serialport {
namespace {

// Why a line failed, in the user's words.
constexpr int kTextLineGone = 1692;
constexpr int kTextNoSuchPort = 1693;
constexpr int kTextPortInUse = 1694;
constexpr int kTextNoPermission = 1695;
constexpr int kTextTimedOut = 1696;
constexpr int kTextPortNotOpen = 1697;
constexpr int kTextSystemError = 1698;

bool toPlatformParity(std::uint8_t code, platform::Parity& parity) {
    switch (code) {
    case 0:
        parity = platform::Parity::None;
        return true;
    case 1:
        parity = platform::Parity::Odd;
        return true;
    case 2:
        parity = platform::Parity::Even;
        return true;
    case 3:
        parity = platform::Parity::Mark;
        return true;
    case 4:
        parity = platform::Parity::Space;
        return true;
    default:
        return false;
    }
}

bool toPlatformStopBits(std::uint8_t code, platform::StopBits& stopBits) {
    switch (code) {
    case 0:
        stopBits = platform::StopBits::One;
        return true;
    case 1:
        stopBits = platform::StopBits::OnePointFive;
        return true;
    case 2:
        stopBits = platform::StopBits::Two;
        return true;
    default:
        return false;
    }
}

bool sendBlock(CInterface& port, platform::SerialLine* line, int count, bool throwOnError, std::uint8_t tag) {
    count = std::max(count, 0);
    long written = 0;
    int error = 0;
    if (count > 0) {
        written = line ? line->write(port.sendBuffer(), static_cast<std::size_t>(count)) : -1;
        if (written < 0) {
            error = line ? line->lastError() : EBADF;
            written = 0;
        }
    }
    port.getComMonitor()->LogSent(port.sendBuffer(), static_cast<int>(written), tag);
    if (error != 0) {
        // A caller that takes the failure says it once, with these words; the others are told here.
        if (throwOnError)
            raiseTransferFailure(port, line, "WriteFile()", 528, error);
        reportTransferFailure(port, line, "WriteFile()", 528, error);
        return false;
    }
    if (written < count) {
        if (throwOnError)
            throw CExceptions(format("Could not send all bytes (%d of %d send)", static_cast<int>(written), count),
                              ClassNameOf(port), EXC_WHERE, 3);
        return false;
    }
    return true;
}

bool sendBytes(CInterface& port, platform::SerialLine* line, int count, bool throwOnError, std::uint8_t tag) {
    for (int sent = 0; sent < count; ++sent) {
        const long written = line ? line->write(port.sendBuffer() + sent, 1) : -1;
        if (written != 1) {
            if (!throwOnError)
                return false;
            const int error = written < 0 ? (line ? line->lastError() : EBADF) : 0;
            if (error != 0)
                raiseTransferFailure(port, line, "WriteFile()", 528, error);
            throw CExceptions(format("Could not send all bytes (%d of %d send)", sent, count),
                              ClassNameOf(port), EXC_WHERE, 3);
        }
    }
    port.getComMonitor()->LogSent(port.sendBuffer(), std::max(count, 0), tag);
    return true;
}

// What the system says of the failure, as the platform's error box would have said it: for the trace.
std::string systemReport(const std::string& call, int error) {
    return "Application Error: WARNING:  " + call + " Failed with the following error: " +
           SystemErrorText(error);
}

std::string portAndReason(CInterface& port, int error) {
    const CInterfaceSettings* settings = port.getSettings();
    return (settings ? settings->getPortName() + ": " : std::string()) + lineFailureText(error);
}

} // namespace

std::string lineFailureText(int error) {
    switch (error) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case EPIPE:
        return GetText(kTextLineGone);
    case ENOENT:
        return GetText(kTextNoSuchPort);
    case EBUSY:
        return GetText(kTextPortInUse);
    case EACCES:
    case EPERM:
        return GetText(kTextNoPermission);
    case ETIMEDOUT:
        return GetText(kTextTimedOut);
    case EBADF:
        return GetText(kTextPortNotOpen);
    default:
        return FormatIntegers(GetText(kTextSystemError), {static_cast<long long>(error)});
    }
}

namespace {

// The port's own box (`text`: the operation's text, the port and the reason); from a worker the
// screen queues it.
void showOwnBox(const std::string& text) {
    // The box's own event loop must not run polling ticks on the failed line meanwhile.
    IMainWindowServices* window = MainWindow();
    const bool timerWasOn = window && window->isCommTimerEnabled();
    if (window)
        window->setCommTimerEnabled(false);
    Screen().messageBox(text, GetText(679), MsgButtons::Ok, MsgIcon::Error);
    if (window && timerWasOn)
        window->setCommTimerEnabled(true);
}

std::string ownBoxText(CInterface& port, int textNumber, int error) {
    return GetText(textNumber) + "\n" + portAndReason(port, error);
}

bool isLineGoneError(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

// The port's words for a failed transfer as a box or a failure's chain gives them: the operation's
// text, then the port and the reason.
std::string transferWords(CInterface& port, int textNumber, int error) {
    return GetText(textNumber) + ": " + portAndReason(port, error);
}

// The telling of a gone line, on the user-interface thread: the one box that switches off and names
// every listed instrument on the path (SProjectManager::TellLineGone); where none is on there (a bus
// search, a firmware update), the port's own box when it is to stand for the loss (`ownBox` not
// empty), once per path.
void tellOnUiThread(const std::string& path, const std::string& portFailure, const std::string& ownBox) {
    if (!path.empty() && SProjectManager::TellLineGone(path, portFailure))
        return;
    if (ownBox.empty())
        return;
    if (!path.empty() && !CInterface::claimLineLossTelling(path)) {
        platform::trace("the loss of the line on " + path + " was told already");
        return;
    }
    showOwnBox(ownBox);
}

// A gone line met on this port, by whatever thread: told before the failure reaches whoever made the
// request, so that an operation's own message comes after it. On the user-interface thread at once;
// from a worker queued there (a worker never waits for that thread and cannot switch the
// instruments off), ahead of whatever the worker shows next, its operation's message among it.
// `ownBox`: the port tells it in its own words where no listed instrument is on the path, else the
// caller that takes the failure does. A run's worker tells it in its notice.
void tellLineGone(CInterface& port, platform::SerialLine& line, int textNumber, int error, bool ownBox) {
    if (CInterface::lineLossToldByOwner()) {
        line.claimFailureReport();
        platform::trace("the loss of the line is told by the run that met it");
        return;
    }
    const CInterfaceSettings* settings = port.getSettings();
    const std::string path = settings ? settings->getPortName() : std::string();
    // The port's own words stand for the line's loss once, from the first failure that met it.
    const bool firstReport = line.claimFailureReport();
    const bool uiThread = Screen().isUiThread();
    // From a worker the loss is handed over once: its later failures on the line add nothing.
    if (!uiThread && !firstReport)
        return;
    const std::string own = ownBox && firstReport ? ownBoxText(port, textNumber, error) : std::string();
    Screen().runOnUiThread(
        [path, words = transferWords(port, textNumber, error), own] { tellOnUiThread(path, words, own); });
}

} // namespace

void reportTransferFailure(CInterface& port, platform::SerialLine* line, const std::string& call,
                           int textNumber, int error) {
    platform::trace(systemReport(call, error));
    // Without a line there is nothing to remember the report by: each request would tell it again.
    if (!line)
        return;
    if (isLineGoneError(error)) {
        tellLineGone(port, *line, textNumber, error, true);
        return;
    }
    if (!line->claimFailureReport())
        return;
    showOwnBox(ownBoxText(port, textNumber, error));
}

void raiseTransferFailure(CInterface& port, platform::SerialLine* line, const std::string& call,
                          int textNumber, int error) {
    platform::trace(systemReport(call, error));
    if (line && isLineGoneError(error))
        tellLineGone(port, *line, textNumber, error, false);
    else if (line)
        line->claimFailureReport();
    throw CExceptions(portAndReason(port, error), ClassNameOf(port), EXC_WHERE, 3);
}

std::string format(const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return n > 0 ? std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1))
                 : std::string();
}

std::string title(const CInterfaceSettings& settings) {
    return settings.getPortName() + ": " + std::to_string(settings.baudRate) + "Baud";
}

bool applyLineSettings(platform::SerialLine& line, const CInterfaceSettings& settings,
                       platform::LineSettings& dcb, int& error) {
    dcb = line.settings();
    dcb.baudRate = settings.baudRate > 0 ? static_cast<unsigned>(settings.baudRate) : 0;
    dcb.dataBits = settings.byteSize;
    dcb.flow = platform::FlowControl::None;
    if (!toPlatformParity(settings.parity, dcb.parity) ||
        !toPlatformStopBits(settings.stopBits, dcb.stopBits)) {
        error = EINVAL;
        return false;
    }
    if (!line.configure(dcb)) {
        error = line.lastError();
        return false;
    }
    // The instruments' converters take no handshake: both modem lines stay off.
    if (!line.setModemLines(false, false)) {
        error = line.lastError();
        return false;
    }
    return true;
}

bool initLine(CInterface& port, platform::SerialLine* line, platform::LineSettings& dcb) {
    if (!line)
        return false;
    int error = 0;
    const bool applied = applyLineSettings(*line, *port.getSettings(), dcb, error);
    if (!applied) {
        errno = error;
        CheckApiResult(false, "CSerial::initDCB()");
    }
    if (TComMonitor* monitor = port.getComMonitor())
        monitor->SetTitle(title(*port.getSettings()));
    // Converters on the line need a moment after a change of line parameters.
    WaitMs(100, false);
    return applied;
}

void takeLineSettings(CInterfaceSettings& own, const CInterfaceSettings& from) {
    own.setPortName(from.getPortName());
    own.interfaceType = from.interfaceType;
    own.baudRate = from.baudRate;
    own.parity = from.parity;
    own.stopBits = from.stopBits;
    own.byteSize = from.byteSize;
}

void saveSettings(const CInterfaceSettings& settings) {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    platform::IniFile& ini = window->settingsStore();
    const std::string section = settings.getPortName();
    ini.writeString(section, "interfaceType", std::to_string(settings.interfaceType));
    ini.writeString(section, "baudRate", std::to_string(settings.baudRate));
    ini.writeString(section, "parity", std::to_string(settings.parity));
    ini.writeString(section, "stopBits", std::to_string(settings.stopBits));
    ini.writeString(section, "byteSize", std::to_string(settings.byteSize));
    ini.writeString(section, "protocol", std::to_string(settings.protocol));
    ini.writeString(section, "receiveBlock", BoolToStr(settings.receiveBlock));
    ini.writeString(section, "sendBlock", BoolToStr(settings.sendBlock));
    ini.flush();
}

bool purge(platform::SerialLine* line) {
    return line && line->purge(true, true);
}

bool send(CInterface& port, platform::SerialLine* line, int count, bool throwOnError, std::uint8_t tag) {
    std::lock_guard lock(port.transactionLock());
    try {
        if (count > CInterface::kBufferSize)
            throw CExceptions(
                format("Could not send %d bytes: the send buffer holds %d", count, CInterface::kBufferSize),
                ClassNameOf(port), EXC_WHERE, 0);
        return port.getSettings()->sendBlock ? sendBlock(port, line, count, throwOnError, tag)
                                             : sendBytes(port, line, count, throwOnError, tag);
    } catch (...) {
        rethrowWrapped(port, 528);
    }
}

void rethrowWrapped(const CInterface& port, int textNumber) {
    try {
        throw;
    } catch (int) {
        throw;
    } catch (CExceptions& e) {
        CExceptions chain = e;
        chain.AddException(GetText(textNumber), ClassNameOf(port), EXC_WHERE, 0);
        throw chain;
    } catch (const std::exception& e) {
        throw CExceptions(GetText(textNumber) + " " + e.what(), ClassNameOf(port), EXC_WHERE, 0);
    } catch (...) {
        throw CExceptions(GetText(textNumber) + GetText(481), ClassNameOf(port), EXC_WHERE, 0);
    }
}

} // namespace serialport

#include "comm/TSerialComUpdate.h"

#include "comm/CInterface.h"
#include "foundation/ApiErrors.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"

#include <cerrno>

namespace {

constexpr int kErrorCaption = 596;

// The bootloader's line. Its XON/XOFF bytes are the usual DC1/DC3.
platform::LineSettings loaderLine() {
    platform::LineSettings line;
    line.baudRate = 57600;
    line.dataBits = 8;
    line.parity = platform::Parity::None;
    line.stopBits = platform::StopBits::One;
    line.flow = platform::FlowControl::XonXoff;
    return line;
}

// A read returns after 1 ms with whatever has come: the loader polls for its answers. A write may
// take 100 ms a byte, since the bootloader holds the line with XOFF while it programs the flash.
platform::Timeouts loaderTimeouts() {
    platform::Timeouts t;
    t.readInterval = 0;
    t.readTotalMultiplier = 0;
    t.readTotalConstant = 1;
    t.writeTotalMultiplier = 100;
    t.writeTotalConstant = 0;
    return t;
}

// The port is not there (the adapter pulled, the simulator's link gone) and the line-gone box has
// told so already: the system's words for it would be a second message about the same loss.
bool goneAndTold(const std::string& port, int error) {
    const bool gone = error == ENOENT || error == ENODEV || error == ENXIO || error == EIO;
    return gone && CInterface::lineLossTold(port);
}

} // namespace

TSerialComUpdate::TSerialComUpdate() : TSerialComUpdate([] { return platform::makeSerialLine(); }) {}

TSerialComUpdate::TSerialComUpdate(LineFactory makeLine) : makeLine_(std::move(makeLine)) {}

TSerialComUpdate::Handle TSerialComUpdate::OpenCon(const std::string& port) {
    Handle line = makeLine_();
    // Only an existing terminal device is opened: creating the path would make a plain file here,
    // and anything that is not a terminal is refused by the line itself.
    if (!line || !line->open(port)) {
        const int error = line ? line->lastError() : ENOMEM;
        const std::string systemText = SystemErrorText(error);
        if (goneAndTold(port, error)) {
            platform::trace("the update's port " + port + " cannot be opened, its line has gone: " + systemText);
            return nullptr;
        }
        Screen().messageBox(systemText, GetText(kErrorCaption) + " " + systemText, MsgButtons::Ok,
                            MsgIcon::Error);
        return nullptr;
    }
    // DTR and RTS stay low: the loader's line has no hardware handshake.
    if (!line->configure(loaderLine()) || !line->setModemLines(false, false)) {
        ReportConfigFailure(line->lastError(), "Fehler: Keine Konfiguration möglich!");
        return line;
    }
    if (!line->setTimeouts(loaderTimeouts())) {
        ReportConfigFailure(line->lastError(), "Fehler: Timeout kann nicht gesetzt werden!");
        return line;
    }
    return line;
}

void TSerialComUpdate::ReportConfigFailure(int error, const std::string& what) {
    const std::string caption = GetText(kErrorCaption);
    Screen().messageBox(SystemErrorText(error), caption, MsgButtons::Ok, MsgIcon::Error);
    Screen().messageBox(what, caption, MsgButtons::Ok, MsgIcon::Error);
}

void TSerialComUpdate::DelCon(Handle& handle) {
    if (!handle || !handle->isOpen()) {
        handle.reset();
        // Closing nothing is the failure a second close is: a bad handle.
        errno = EBADF;
        CheckApiResult(false, "DelCon(BINDUNG &SH)");
        return;
    }
    handle->close();
    handle.reset();
}

int TSerialComUpdate::WriteCon(const Handle& handle, const void* buffer, int count) {
    if (!handle || count < 0 || (count > 0 && !buffer))
        return -1;
    const long written =
        handle->write(static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(count));
    return written < 0 ? -1 : static_cast<int>(written);
}

bool TSerialComUpdate::PurgeCon(const Handle& handle) {
    if (!handle)
        return false;
    return handle->purge(true, false);
}

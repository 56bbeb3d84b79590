/*
 * Opens a serial path or shares the line another port already holds on it, and carries out close,
 * settings, purge, send and block reads for the concrete ports. Inside open, the lambda handed to
 * shareOrOpenLine builds and prepares a fresh line; it only records what went wrong in locals, and
 * open raises those outcomes after the call, in a fixed order. send and purge hold the transaction
 * lock and renew a gone line before touching line_. send calls noteRequest before writing, so the
 * concrete port knows what the next reply answers.
 */
#include "comm/CSerialPort.h"

#include "comm/SerialPortRoutines.h"

#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/WaitAndAverage.h"

#include <cerrno>
#include <mutex>

CSerialPort::CSerialPort(IInterfaceOwner* owner, const CInterfaceSettings& settings, SerialLineFactory lineFactory)
    : CInterface(settings), owner_(owner), lineFactory_(std::move(lineFactory)) {}

CSerialPort::~CSerialPort() {
    close();
}

bool CSerialPort::open() {
    try {
        if (line_) {
            if (!line_->isGone())
                return true;
            // Only renewGoneLine gets here: this port gives up its use of the gone line.
            releaseLine();
        }
        const std::string path = settings_->getPortName();
        bool shared = false;
        bool opened = true;
        int openError = 0;
        std::string refusal;
        int configureError = 0;
        bool configured = true;
        bool timeoutsSet = true;
        std::shared_ptr<platform::SerialLine> line =
            shareOrOpenLine(path, shared, [&]() -> std::shared_ptr<platform::SerialLine> {
                // An injected factory takes precedence over the platform's own line, so another
                // line type can be supplied in its place.
                std::shared_ptr<platform::SerialLine> candidate =
                    lineFactory_ ? lineFactory_()
                                 : std::shared_ptr<platform::SerialLine>(platform::makeSerialLine());
                if (!candidate || !candidate->open(path)) {
                    opened = false;
                    // ENODEV stands in when no candidate was built at all, since there is then no
                    // line to ask for its last error.
                    openError = candidate ? candidate->lastError() : ENODEV;
                    return nullptr;
                }
                refusal = lineRefusal();
                if (!refusal.empty()) {
                    candidate->close();
                    return nullptr;
                }
                // A failed configuration does not stop the candidate: time-outs are still set and
                // the line is returned, and the failure is only raised below, through configured.
                configured = serialport::applyLineSettings(*candidate, *settings_, dcb_, configureError);
                if (!candidate->setTimeouts(lineTimeouts())) {
                    timeoutsSet = false;
                    candidate->close();
                    return nullptr;
                }
                return candidate;
            });

        if (shared) {
            // The line keeps the parameters of the port that opened it first.
            line_ = std::move(line);
            linePath_ = path;
            if (windowForSharedLine() && !renewing())
                monitor_->CreateMonitorWindow(serialport::title(*settings_));
            return true;
        }
        // The checks run in this order: open failure, refusal, configuration, time-outs. A failed
        // open goes to the concrete port's openFailed, which may return false quietly instead of
        // throwing.
        if (!opened)
            return openFailed(path, openError);
        if (!refusal.empty())
            throw CExceptions(refusal, ClassNameOf(*this), EXC_WHERE, 0);
        if (!configured) {
            // errno is set to the error applyLineSettings reported before the API check is called
            // with a false result.
            errno = configureError;
            CheckApiResult(false, "CSerial::initDCB()");
        }
        if (!timeoutsSet)
            throw CExceptions(GetText(480), ClassNameOf(*this), EXC_WHERE, 0);
        line_ = std::move(line);
        linePath_ = path;
        forgetLineLoss(path);
        if (!renewing())
            monitor_->CreateMonitorWindow(serialport::title(*settings_));
        // Converters on the line need a moment after a change of line parameters.
        WaitMs(100, false);
        return true;
    } catch (...) {
        serialport::rethrowWrapped(*this, 519);
    }
}

bool CSerialPort::close() {
    // A port whose open failed holds no line and leaves the table alone: another port may have
    // opened the path since.
    if (std::shared_ptr<platform::SerialLine> last = releaseLine())
        last->close();
    return true;
}

bool CSerialPort::initDCB() {
    return serialport::initLine(*this, line_.get(), dcb_);
}

bool CSerialPort::setSettings(const CInterfaceSettings& settings) {
    serialport::takeLineSettings(*settings_, settings);
    return initDCB();
}

void CSerialPort::saveSettings() {
    serialport::saveSettings(*settings_);
}

bool CSerialPort::purge() {
    std::lock_guard lock(transactionLock());
    renewGoneLine();
    return serialport::purge(line_.get());
}

bool CSerialPort::send(int count, bool throwOnError, std::uint8_t tag) {
    std::lock_guard lock(transactionLock());
    // renewGoneLine runs before noteRequest, so the request is noted, and stale bytes dropped, on
    // the line the bytes are actually written to.
    renewGoneLine();
    noteRequest(count);
    const bool sent = serialport::send(*this, line_.get(), count, throwOnError, tag);
    // sentCount_ counts only writes that succeeded.
    if (sent)
        ++sentCount_;
    return sent;
}

long CSerialPort::readBlock(int count, bool raiseFailure) {
    // A count of zero or less never touches the line and reports zero bytes.
    if (count <= 0)
        return 0;
    // With no line the read counts as a failure (-1) and EBADF becomes the error. A read of 8
    // bytes that yields 5 returns 5.
    const long received = line_ ? line_->read(receiveBuffer(), static_cast<std::size_t>(count)) : -1;
    if (received >= 0)
        return received;
    const int error = line_ ? line_->lastError() : EBADF;
    // A caller that takes the failure says it once, with these words; the others are told here.
    if (raiseFailure)
        serialport::raiseTransferFailure(*this, line_.get(), "ReadFile()", 529, error);
    serialport::reportTransferFailure(*this, line_.get(), "ReadFile()", 529, error);
    return 0;
}

void CSerialPort::countRepeat(int& count, int limit, int code) {
    // The count is incremented before the comparison: with limit 10, the first ten calls pass and
    // the eleventh throws. The count is reset before the throw, so the next run starts again from
    // zero.
    if (++count > limit) {
        count = 0;
        throw code;
    }
}

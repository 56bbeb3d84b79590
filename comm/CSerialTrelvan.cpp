#include "comm/CSerialTrelvan.h"

#include "comm/SerialPortRoutines.h"
#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/WaitAndAverage.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "foundation/IMainWindowServices.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace {

// The instrument's error numbers 1 to 9 are texts 740 to 748.
constexpr int kFirstErrorNumberText = 739;

// Bytes up to the first zero, CR or LF, as UTF-8.
std::string lineText(const std::uint8_t* bytes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\0' || c == '\r' || c == '\n')
            break;
        text.push_back(c);
    }
    return platform::cp1252ToUtf8(text);
}

// The received bytes as a text: up to the first zero byte, line ends dropped.
std::string replyText(const std::uint8_t* bytes, int count) {
    std::string text;
    for (int i = 0; i < count && bytes[i] != 0; ++i)
        if (bytes[i] != '\r' && bytes[i] != '\n')
            text.push_back(static_cast<char>(bytes[i]));
    return platform::cp1252ToUtf8(text);
}

} // namespace

CSerialTrelvan::CSerialTrelvan(IInterfaceOwner* owner, const std::string& /*name*/,
                               const CInterfaceSettings& settings, SerialLineFactory lineFactory)
    : CInterface(settings), owner_(owner), lineFactory_(std::move(lineFactory)) {
    try {
        open_ = open();
    } catch (...) {
        // The destructor does not run for a port that fails here: give back what the open took.
        close();
        throw;
    }
    shortReadCount_ = 0;
    emptyRequestCount_ = 0;
}

CSerialTrelvan::~CSerialTrelvan() {
    close();
}

void CSerialTrelvan::reportOpenFailure(const std::string& path, int error) {
    platform::trace("cannot open " + path + ": " + SystemErrorText(error));
    IMainWindowServices* window = MainWindow();
    if (window)
        window->setCommTimerEnabled(false);
    Screen().messageBox(GetText(648), GetText(679), MsgButtons::Ok, MsgIcon::None);
    errno = error;
    CheckApiResult(false, "CreateFile");
    if (window)
        window->setCommTimerEnabled(true);
}

bool CSerialTrelvan::open() {
    try {
        if (line_) {
            if (!line_->isGone())
                return true;
            // Only renewGoneLine gets here: this port gives up its use of the gone line.
            releaseLine();
        }
        const std::string path = settings_->getPortName();
        const unsigned maxBaud = platform::maxBaudRate();
        bool shared = false;
        int openError = 0;
        int configureError = 0;
        bool configured = true;
        bool tooFast = false;
        bool timeoutsSet = true;
        std::shared_ptr<platform::SerialLine> line =
            shareOrOpenLine(path, shared, [&]() -> std::shared_ptr<platform::SerialLine> {
                std::shared_ptr<platform::SerialLine> candidate =
                    lineFactory_ ? lineFactory_()
                                 : std::shared_ptr<platform::SerialLine>(platform::makeSerialLine());
                if (!candidate || !candidate->open(path)) {
                    openError = candidate ? candidate->lastError() : ENODEV;
                    if (openError == 0)
                        openError = ENODEV;
                    return nullptr;
                }
                if (settings_->baudRate > 0 && static_cast<unsigned>(settings_->baudRate) > maxBaud) {
                    tooFast = true;
                    candidate->close();
                    return nullptr;
                }
                configured = serialport::applyLineSettings(*candidate, *settings_, dcb_, configureError);
                platform::Timeouts timeouts;
                timeouts.readInterval = kReadIntervalMs;
                timeouts.readTotalMultiplier = kReadMsPerByte;
                timeouts.readTotalConstant = kReadTotalConstantMs;
                timeouts.writeTotalMultiplier = kWriteMsPerByte;
                timeouts.writeTotalConstant = kWriteTotalConstantMs;
                if (!candidate->setTimeouts(timeouts)) {
                    timeoutsSet = false;
                    candidate->close();
                    return nullptr;
                }
                return candidate;
            });

        if (shared) {
            // The line keeps the parameters of the interface that opened it first; this port gets no
            // monitor window from its open.
            line_ = std::move(line);
            linePath_ = path;
            return true;
        }
        if (openError != 0 && renewing()) {
            platform::trace("cannot open " + path + " again: " + SystemErrorText(openError));
            return false;
        }
        if (openError != 0) {
            // Going on without a line would only make every later call ask its own question.
            reportOpenFailure(path, openError);
            throw CExceptions(GetText(648), ClassNameOf(*this), EXC_WHERE, 0);
        }
        if (tooFast)
            throw CExceptions(GetText(635) + std::to_string(settings_->baudRate) + ">" +
                                  std::to_string(maxBaud),
                              ClassNameOf(*this), EXC_WHERE, 0);
        if (!configured) {
            errno = configureError;
            CheckApiResult(false, "CSerial::initDCB()");
        }
        if (!timeoutsSet)
            throw CExceptions(GetText(480), ClassNameOf(*this), EXC_WHERE, 0);
        line_ = std::move(line);
        linePath_ = path;
        if (!renewing())
            monitor_->CreateMonitorWindow(serialport::title(*settings_));
        // Converters on the line need a moment after a change of line parameters.
        WaitMs(100, false);
        return true;
    } catch (...) {
        serialport::rethrowWrapped(*this, 519);
    }
}

bool CSerialTrelvan::close() {
    // A port whose open failed holds no line and leaves the table alone: another port may have
    // opened the path since.
    if (std::shared_ptr<platform::SerialLine> last = releaseLine())
        last->close();
    return true;
}

bool CSerialTrelvan::initDCB() {
    return serialport::initLine(*this, line_.get(), dcb_);
}

bool CSerialTrelvan::setSettings(const CInterfaceSettings& settings) {
    serialport::takeLineSettings(*settings_, settings);
    return initDCB();
}

void CSerialTrelvan::saveSettings() {
    serialport::saveSettings(*settings_);
}

bool CSerialTrelvan::purge() {
    std::lock_guard lock(transactionLock());
    renewGoneLine();
    return serialport::purge(line_.get());
}

bool CSerialTrelvan::send(int count, bool throwOnError, std::uint8_t tag) {
    std::lock_guard lock(transactionLock());
    renewGoneLine();
    if (count > 0 && count <= kBufferSize)
        lastCommandLine_ = lineText(sendBuffer(), count);
    return serialport::send(*this, line_.get(), count, throwOnError, tag);
}

std::uint8_t* CSerialTrelvan::receive(int count, bool throwOnError, std::uint8_t tag) {
    std::lock_guard lock(transactionLock());
    try {
        if (count > kMaxReceiveCount)
            throw CExceptions(
                serialport::format("Could not receive %d bytes: the receive buffer holds %d and "
                                   "the zero byte after them",
                                   count, kMaxReceiveCount),
                ClassNameOf(*this), EXC_WHERE, 0);
        count = std::max(count, 0);
        std::uint8_t* buffer = receiveBuffer();
        std::fill(buffer, buffer + 4, std::uint8_t{0});
        long received = 0;
        if (count > 0) {
            received = line_ ? line_->read(buffer, static_cast<std::size_t>(count)) : -1;
            if (received < 0) {
                const int error = line_ ? line_->lastError() : EBADF;
                // A caller that takes the failure says it once, with these words.
                if (throwOnError)
                    serialport::raiseTransferFailure(*this, line_.get(), "ReadFile()", error);
                serialport::reportTransferFailure(*this, line_.get(), "ReadFile()", 529, error);
                received = 0;
            }
        }
        buffer[received] = 0;
        lastByteCount_ = static_cast<int>(received);

        const std::string message = errorReplyMessage(lastCommandLine_, replyText(buffer, lastByteCount_));
        if (!message.empty())
            platform::trace(message);

        monitor_->LogReceived(buffer, lastByteCount_, tag);
        if (received < count && throwOnError) {
            if (++shortReadCount_ > kRepeatLimit) {
                shortReadCount_ = 0;
                throw kShortReadLimitCode;
            }
        } else if (count == 0 && throwOnError) {
            if (++emptyRequestCount_ > kRepeatLimit) {
                emptyRequestCount_ = 0;
                throw kEmptyRequestLimitCode;
            }
        } else {
            shortReadCount_ = 0;
            emptyRequestCount_ = 0;
        }
        return buffer;
    } catch (...) {
        serialport::rethrowWrapped(*this, 529);
    }
}

std::string CSerialTrelvan::errorReplyMessage(const std::string& commandLine, const std::string& reply) {
    int errorNumber = 0;
    const std::size_t error = reply.find("Error");
    if (error != std::string::npos) {
        for (std::size_t i = error + 5; i < reply.size(); ++i)
            if (reply[i] >= '1' && reply[i] <= '9')
                errorNumber = reply[i] - '0';
    } else if (reply.find("Err") == std::string::npos) {
        return {};
    }
    std::string message = GetText(749) + "\n" + GetText(750);
    if (errorNumber > 0)
        message += " " + std::to_string(errorNumber) + ": " + GetText(kFirstErrorNumberText + errorNumber);
    else
        message += GetText(481);
    message += "\n" + GetText(751) + commandLine + "\n" + GetText(752) + reply;
    return message;
}

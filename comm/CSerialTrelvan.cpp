/*
 * Serial port of the text-line instrument series. The command line being sent is kept as text,
 * each reception is read in one block and closed with a zero byte, and the result is judged by its
 * length or by an "ERR" anywhere in it. Error replies are traced with the instrument's error
 * number and the command that caused them. Runs of short reads and runs of empty requests each
 * throw their own integer once they pass kRepeatLimit. dropUntilQuiet swaps in short time-outs to
 * empty the line and then puts the usual ones back. Opening refuses baud rates above the platform
 * maximum.
 */
#include "comm/CSerialTrelvan.h"

#include "comm/SerialPortRoutines.h"
#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "foundation/IMainWindowServices.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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
    : CSerialPort(owner, settings, std::move(lineFactory)) {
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

platform::Timeouts CSerialTrelvan::lineTimeouts() const {
    platform::Timeouts timeouts;
    timeouts.readInterval = kReadIntervalMs;
    timeouts.readTotalMultiplier = kReadMsPerByte;
    timeouts.readTotalConstant = kReadTotalConstantMs;
    timeouts.writeTotalMultiplier = kWriteMsPerByte;
    timeouts.writeTotalConstant = kWriteTotalConstantMs;
    return timeouts;
}

std::string CSerialTrelvan::lineRefusal() const {
    // Example: a baud rate of 230400 against a maximum of 115200 gives text 635 followed by
    // "230400>115200". A baud rate of zero or less is never refused.
    const unsigned maxBaud = platform::maxBaudRate();
    if (settings_->baudRate > 0 && static_cast<unsigned>(settings_->baudRate) > maxBaud)
        return GetText(635) + std::to_string(settings_->baudRate) + ">" + std::to_string(maxBaud);
    return {};
}

bool CSerialTrelvan::openFailed(const std::string& path, int error) {
    // An error of 0 is replaced so that both the trace and errno name a real error.
    if (error == 0)
        error = ENODEV;
    if (renewing()) {
        platform::trace("cannot open " + path + " again: " + SystemErrorText(error));
        return false;
    }
    platform::trace("cannot open " + path + ": " + SystemErrorText(error));
    // The communication timer is stopped while the message box is shown and started again before
    // the code-0 record is thrown.
    IMainWindowServices* window = MainWindow();
    if (window)
        window->setCommTimerEnabled(false);
    Screen().messageBox(GetText(648), GetText(679), MsgButtons::Ok, MsgIcon::None);
    errno = error;
    CheckApiResult(false, "CreateFile");
    if (window)
        window->setCommTimerEnabled(true);
    throw CExceptions(GetText(648), ClassNameOf(*this), EXC_WHERE, 0);
}

void CSerialTrelvan::noteRequest(int count) {
    // A count outside the buffer leaves the previous command line in place.
    if (count > 0 && count <= kBufferSize)
        lastCommandLine_ = lineText(sendBuffer(), count);
}

std::uint8_t* CSerialTrelvan::receive(int count, bool throwOnError, std::uint8_t tag) {
    return receive(count, throwOnError, tag, count);
}

TReplyVerdict CSerialTrelvan::judgeReception(const std::uint8_t* bytes, int received, int complete) {
    // An "ERR" in any letter case makes the reply usable whatever its length. A write can then
    // tell a refusal apart from a reply that never came. The bound i + 2 < received keeps all
    // three bytes inside what was received.
    for (int i = 0; i + 2 < received; ++i)
        if ((bytes[i] == 'E' || bytes[i] == 'e') && (bytes[i + 1] == 'R' || bytes[i + 1] == 'r') &&
            (bytes[i + 2] == 'R' || bytes[i + 2] == 'r'))
            return TReplyVerdict::Usable;
    // Example with complete 5: 0 bytes gives Silent and 3 bytes gives Short. With complete 0, even
    // an empty reception is Usable.
    if (received <= 0 && complete > 0)
        return TReplyVerdict::Silent;
    if (received < complete)
        return TReplyVerdict::Short;
    return TReplyVerdict::Usable;
}

std::uint8_t* CSerialTrelvan::receive(int count, bool throwOnError, std::uint8_t tag, int complete) {
    std::lock_guard lock(transactionLock());
    try {
        // The buffer needs one byte after the last one received for the terminating zero.
        if (count > kMaxReceiveCount)
            throw CExceptions(
                serialport::format("Could not receive %d bytes: the receive buffer holds %d and "
                                   "the zero byte after them",
                                   count, kMaxReceiveCount),
                ClassNameOf(*this), EXC_WHERE, 0);
        count = std::max(count, 0);
        std::uint8_t* buffer = receiveBuffer();
        std::fill(buffer, buffer + 4, std::uint8_t{0});
        // Judged before anything can raise: a write asks the verdict of its last reception to tell
        // a refusal from a reply that never came.
        lastByteCount_ = 0;
        lastReplyVerdict_ = count > 0 ? TReplyVerdict::Silent : TReplyVerdict::Usable;
        const long received = readBlock(count, throwOnError);
        // received is never negative here: readBlock either returns zero or more bytes, or raises
        // the failure. It is also at most count, so the zero is written inside the buffer.
        buffer[received] = 0;
        lastByteCount_ = static_cast<int>(received);
        // complete is clamped to the range 0 to count: with complete 10 and count 6, six bytes
        // make the reply complete.
        lastReplyVerdict_ = judgeReception(buffer, lastByteCount_, std::min(std::max(complete, 0), count));

        // An error reply is only traced here; the caller learns about it from the verdict and the
        // buffer.
        const std::string message = errorReplyMessage(lastCommandLine_, replyText(buffer, lastByteCount_));
        if (!message.empty())
            platform::trace(message);

        monitor_->LogReceived(buffer, lastByteCount_, tag);
        // A request for zero bytes is never short, so it lands in the empty-request run. A short
        // read leaves the empty-request count as it is.
        if (received < count && throwOnError) {
            countRepeat(shortReadCount_, kRepeatLimit, kShortReadLimitCode);
        } else if (count == 0 && throwOnError) {
            countRepeat(emptyRequestCount_, kRepeatLimit, kEmptyRequestLimitCode);
        } else {
            shortReadCount_ = 0;
            emptyRequestCount_ = 0;
        }
        return buffer;
    } catch (...) {
        serialport::rethrowWrapped(*this, 529);
    }
}

int CSerialTrelvan::dropUntilQuiet(std::uint32_t gapMs, std::uint32_t limitMs) {
    std::lock_guard lock(transactionLock());
    renewGoneLine();
    if (!line_)
        return 0;
    const platform::Timeouts usual = line_->timeouts();
    // One byte at a time, each waited for at most one gap.
    platform::Timeouts quiet;
    quiet.readTotalConstant = gapMs;
    if (!line_->setTimeouts(quiet))
        return 0;
    std::uint8_t* buffer = receiveBuffer();
    int dropped = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // Dropping stops at the first gap with no byte, when limitMs has passed, or when the buffer is
    // full; the usual time-outs are restored afterwards.
    while (dropped < kMaxReceiveCount && std::chrono::steady_clock::now() < end &&
           line_->read(buffer + dropped, 1) == 1)
        ++dropped;
    line_->setTimeouts(usual);
    if (dropped > 0)
        monitor_->LogReceived(buffer, dropped, 0);
    return dropped;
}

std::string CSerialTrelvan::errorReplyMessage(const std::string& commandLine, const std::string& reply) {
    int errorNumber = 0;
    // Each digit from 1 to 9 after "Error" replaces the one before, so the last one wins. "Error
    // 4" gives 4 and therefore text 743.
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

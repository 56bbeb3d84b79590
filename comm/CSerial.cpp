#include "comm/CSerial.h"

#include "comm/SerialPortRoutines.h"

#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

using serialport::format;

// What the request asked, by the function code of the exception reply (bit 7 set).
const char* functionText(std::uint8_t function) {
    switch (function) {
    case 129:
        return "Reading of coils requested from server";
    case 130:
        return "Reading of discrete inputs requested from server";
    case 131:
        return "Reading of holding registers requested from server";
    case 132:
        return "Reading of input registers requested from server";
    case 133:
        return "Writting of single coil requested from server";
    case 134:
        return "Writting of single registers requested from server";
    case 135:
        return "Reading of exception status requested from server";
    case 136:
        return "Writting of input registers requested from server";
    case 143:
        return "Writtin of multiple coils requested from server";
    case 144:
        return "Writting of multiple registers requested from server";
    default:
        return nullptr;
    }
}

struct ExceptionText {
    const char* name;
    const char* meaning;
};

// Codes 1 to 11 as the Modbus protocol reference describes them; 128 is the instrument's own refusal
// of a locked register.
const ExceptionText* exceptionText(std::uint8_t code) {
    static const ExceptionText texts[] = {
        {"Illegal Function",
         "The function code received in the query is not an allowable action for the slave. The function "
         "may not be implemented in this device, or the slave is in the wrong state to process a request "
         "of this type."},
        {"Illegal Data Address",
         "The data address received in the query is not an allowable address for the slave: the "
         "combination of reference number and transfer length is invalid."},
        {"Illegal Data Value",
         "A value contained in the query data field is not an allowable value for the slave. This "
         "indicates a fault in the structure of the remainder of the request, such as an incorrect "
         "implied length."},
        {"Slave Device Failure",
         "An unrecoverable error occurred while the slave was attempting to perform the requested action."},
        {"Acknowledge",
         "The slave has accepted the request and is processing it, but a long duration of time will be "
         "required to do so. This response is returned to prevent a timeout error from occurring in the "
         "master."},
        {"Slave Device Busy",
         "The slave is engaged in processing a long-duration program command. The master should "
         "retransmit the message later when the slave is free."},
        {"Negative Acknowledge",
         "The slave cannot perform the program function received in the query. This code is returned for "
         "an unsuccessful programming request using function code 13 or 14. The master should request "
         "diagnostic or error information from the slave."},
        {"Memory Parity Error",
         "The slave attempted to read extended memory (function codes 20 and 21, reference type 6) but "
         "detected a parity error in the memory. The master can retry the request, but service may be "
         "required on the slave device."},
        {nullptr, nullptr},
        {"Gateway Path Unavailable",
         "The gateway was unable to allocate an internal communication path from the input port to the "
         "output port for processing the request. Usually the gateway is misconfigured or overloaded."},
        {"Gateway Target Device Failed to Respond",
         "No response was obtained from the target device behind the gateway. Usually the device is not "
         "present on the network."},
    };
    static const ExceptionText noRights{
        "Register access with no rights",
        "Register has tried to be accessed but the rights for accessing this registers are not valid"};
    if (code == 128)
        return &noRights;
    if (code >= 1 && code <= 11 && texts[code - 1].name)
        return &texts[code - 1];
    return nullptr;
}

} // namespace

CSerial::CSerial(IInterfaceOwner* owner, const std::string& /*name*/, const CInterfaceSettings& settings,
                 SerialLineFactory lineFactory)
    : CSerialPort(owner, settings, std::move(lineFactory)) {
    open_ = open();
    shortReadCount_ = 0;
}

void CSerial::rethrowWrapped(int textNumber) {
    serialport::rethrowWrapped(*this, textNumber);
}

platform::Timeouts CSerial::lineTimeouts() const {
    platform::Timeouts timeouts;
    timeouts.readTotalMultiplier = kReadMsPerByte;
    return timeouts;
}

bool CSerial::openFailed(const std::string& path, int error) {
    platform::trace("cannot open " + path + ": " + SystemErrorText(error));
    if (renewing())
        return false;
    if (IMainWindowServices* window = MainWindow())
        window->setCommTimerEnabled(false);
    Screen().messageBox(GetText(648), GetText(679), MsgButtons::Ok, MsgIcon::None);
    return false;
}

void CSerial::noteRequest(int count) {
    if (count >= 2 && count <= kBufferSize) {
        const std::uint8_t* frame = sendBuffer();
        requestPending_ = true;
        request_.address = frame[0];
        request_.function = frame[1];
        request_.registers =
            frame[1] == 3 && count >= 6 ? static_cast<std::uint16_t>(frame[4] << 8 | frame[5]) : 0;
        if (line_) {
            // Bytes still waiting answer no request sent now: the tail of a reply that failed its
            // check, or the late reply of an instrument given up on. Read as the start of this
            // request's reply they would spoil it, and every reply after it, by the same offset.
            line_->purge(true, false);
        }
    } else {
        requestPending_ = false;
    }
}

std::uint8_t* CSerial::receive(int count, bool throwOnError, std::uint8_t tag) {
    std::lock_guard lock(transactionLock());
    try {
        if (count > kBufferSize)
            throw CExceptions(
                format("Could not receive %d bytes: the receive buffer holds %d", count, kBufferSize),
                ClassNameOf(*this), EXC_WHERE, 0);
        // A reply answers one request: a second reception without a new request has only its CRC to
        // go by.
        const TModbusRequest request = request_;
        const TModbusRequest* answered = requestPending_ ? &request : nullptr;
        requestPending_ = false;
        std::fill(receiveBuffer_.begin(), receiveBuffer_.end(), std::uint8_t{0});
        lastByteCount_ = 0;
        lastReplyVerdict_ = TReplyVerdict::Silent;
        lastFrameCheck_ = TFrameCheck::TooShort;
        exceptionReply_ = false;
        if (settings_->receiveBlock)
            receiveBlock(std::max(count, 0), throwOnError, tag, answered);
        else
            receiveBytes(std::max(count, 0), throwOnError, tag, answered);
        return receiveBuffer();
    } catch (...) {
        rethrowWrapped(529);
    }
}

void CSerial::receiveBlock(int count, bool throwOnError, std::uint8_t tag, const TModbusRequest* request) {
    // A failed read is taken as a silent reply: the request's own failure or the limit tells the caller.
    const long received = readBlock(count, false);
    lastByteCount_ = static_cast<int>(received);
    monitor_->LogReceived(receiveBuffer(), lastByteCount_, tag);
    judgeReply(received >= count, request);
    if (lastReplyVerdict_ == TReplyVerdict::FailedCheck)
        discardTail();
    if (exceptionReply_)
        checkExceptionReply();

    const bool unusable = lastReplyVerdict_ != TReplyVerdict::Usable && !exceptionReply_;
    if (unusable && throwOnError) {
        // An unusable reply comes back marked; only a run of them means the instrument is gone.
        countUnusableReply();
    } else {
        shortReadCount_ = 0;
    }
}

void CSerial::receiveBytes(int count, bool throwOnError, std::uint8_t tag, const TModbusRequest* request) {
    std::uint8_t* buffer = receiveBuffer();
    std::uint32_t lastByte = platform::tickCount();
    int received = 0;
    bool exceptionLength = false;
    while (received < count) {
        const long n = line_ ? line_->read(buffer + received, 1) : -1;
        if (n == 1) {
            ++received;
            lastByteCount_ = received;
            lastByte = platform::tickCount();
            // An exception reply is 5 bytes: waiting for the length the request asked would only
            // stall until the inter-byte limit and hide the instrument's answer.
            if (received >= 5 && (buffer[1] & 0x80) != 0) {
                exceptionLength = true;
                break;
            }
            continue;
        }
        if (platform::tickCount() - lastByte > kInterByteTimeoutMs) {
            if (throwOnError) {
                monitor_->LogReceived(buffer, received, tag);
                judgeReply(false, request);
                countUnusableReply();
                throw CExceptions::LineFault(
                    format("Could not receive all bytes (%d of %d received)", received, count),
                    ClassNameOf(*this), EXC_WHERE);
            }
            break;
        }
        platform::sleepMs(kBytePollMs);
    }
    monitor_->LogReceived(buffer, received, tag);
    judgeReply(received >= count || exceptionLength, request);
    if (lastReplyVerdict_ == TReplyVerdict::FailedCheck)
        discardTail();
    if (exceptionReply_)
        checkExceptionReply();
    if (lastReplyVerdict_ == TReplyVerdict::FailedCheck && throwOnError) {
        countUnusableReply();
        throw CExceptions::LineFault(std::string("Could not receive a valid reply (") +
                                         FrameCheckText(lastFrameCheck_) + ")",
                                     ClassNameOf(*this), EXC_WHERE);
    }
    shortReadCount_ = 0;
}

void CSerial::countUnusableReply() {
    // The same limit in block and byte mode: in byte mode one unusable reply is a line fault that
    // polling takes for a missed poll, and only a run of them means the instrument is gone.
    countRepeat(shortReadCount_, kShortReplyLimit, kShortReplyLimitCode);
}

void CSerial::discardTail() {
    // A reply that fails its check may be longer than the count asked (noise ahead of it, another
    // slave's longer frame). Its tail keeps coming at line speed; read until the line has been
    // quiet for one byte's time-out, at most one frame's worth, so that it is not taken for the
    // start of the next reply.
    std::array<std::uint8_t, 256> scratch{};
    for (std::size_t taken = 0; line_ && taken < scratch.size(); ++taken)
        if (line_->read(scratch.data() + taken, 1) != 1)
            break;
}

void CSerial::judgeReply(bool complete, const TModbusRequest* request) {
    const std::uint8_t* reply = receiveBuffer();
    const int received = lastByteCount_;
    exceptionReply_ = false;
    if (received == 0) {
        lastFrameCheck_ = TFrameCheck::TooShort;
        lastReplyVerdict_ = TReplyVerdict::Silent;
        return;
    }
    if (IsModbusExceptionFrame(reply, received, request)) {
        lastFrameCheck_ = TFrameCheck::Ok;
        lastReplyVerdict_ = TReplyVerdict::ExceptionReply;
        exceptionReply_ = true;
        return;
    }
    lastFrameCheck_ = CheckModbusReply(reply, received, request);
    if (!complete)
        lastReplyVerdict_ = TReplyVerdict::Short;
    else if (lastFrameCheck_ != TFrameCheck::Ok)
        lastReplyVerdict_ = TReplyVerdict::FailedCheck;
    else
        lastReplyVerdict_ = TReplyVerdict::Usable;
}

void CSerial::checkExceptionReply() {
    std::uint8_t* buffer = receiveBuffer();
    const int received = lastByteCount_;
    const std::uint8_t function = buffer[1];
    const std::uint8_t code = buffer[2];

    if (code == 128 && owner_ && !unlocking_) {
        // The unlock writes the access code through this very port and so overwrites both buffers
        // and the reply's state; the caller is owed the reply it got. One unlock per request: should
        // the instrument refuse the unlock with 128 too, that refusal is raised without another.
        const std::vector<std::uint8_t> reply(buffer, buffer + received);
        unlocking_ = true;
        try {
            owner_->unlock();
        } catch (...) {
            // The unlock's own failure is not the caller's: the record below says what went wrong.
        }
        unlocking_ = false;
        std::fill(receiveBuffer_.begin(), receiveBuffer_.end(), std::uint8_t{0});
        std::copy(reply.begin(), reply.end(), buffer);
        lastByteCount_ = received;
        exceptionReply_ = true;
        lastReplyVerdict_ = TReplyVerdict::ExceptionReply;
        lastFrameCheck_ = TFrameCheck::Ok;
    }

    const char* request = functionText(function);
    const ExceptionText* exception = exceptionText(code);
    if (!request || !exception)
        return;
    throw CExceptions(std::string("Request from Server: ") + request + "\n" + "\n" +
                          "Exception occured with name: " + exception->name + "\n" + "\n" +
                          "Meaning of exception: " + exception->meaning,
                      ClassNameOf(*this), EXC_WHERE, 2);
}

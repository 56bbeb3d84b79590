/*
 * Sends one Modbus read or write through the driver's protocol and port, and turns an unusable
 * reply into the driver's exception chain. Each exchange takes the port's transaction lock, builds
 * the frame in the port's send buffer, sends it, waits, and receives a reply of the length that
 * function expects. Only a reply the port judges usable is decoded or checked. The lock_guard
 * lives until the function returns, so the wait after the reply and any throw from raiseUnusable
 * still happen under the lock, which unwinding then releases.
 */
#include "drivers/TModbusExchange.h"

#include "comm/CInterface.h"
#include "comm/CProtocol.h"
#include "comm/TComMonitor.h"
#include "drivers/DriverWait.h"
#include "foundation/CExceptions.h"

#include <mutex>

namespace drivers {
namespace {

// Usable, or any value not listed, gives the plain word "reply".
const char* verdictText(TReplyVerdict verdict) {
    switch (verdict) {
    case TReplyVerdict::Silent:
        return "no reply";
    case TReplyVerdict::Short:
        return "reply too short";
    case TReplyVerdict::FailedCheck:
        return "reply failed its check";
    case TReplyVerdict::ExceptionReply:
        return "exception reply";
    case TReplyVerdict::Usable:
        break;
    }
    return "reply";
}

void waitIfAny(unsigned milliseconds) {
    if (milliseconds > 0)
        DriverWait(milliseconds);
}

} // namespace

TModbusExchange::TModbusExchange(CInterface* port, CProtocol* protocol, int slaveAddress,
                                 std::string className, std::string file)
    : port_(port), protocol_(protocol), slaveAddress_(slaveAddress), className_(std::move(className)),
      file_(std::move(file)) {}

CInterface& TModbusExchange::port() const {
    // Both are checked here, so every later use of protocol_ follows a non-null test; the failure
    // is a code-0 record, not a line fault.
    if (!port_ || !protocol_)
        throw CExceptions("The device has no port", className_, file_, __LINE__, 0);
    return *port_;
}

void TModbusExchange::raiseUnusable() const {
    const CInterface& line = port();
    // Only a well-formed refusal gets a code-2 record without the line-fault mark, so scanning
    // callers still see that something answered.
    if (line.getLastReplyVerdict() == TReplyVerdict::ExceptionReply) {
        // A well-formed refusal whose code the port has no text for: the instrument answered.
        throw CExceptions("The instrument refused the request (exception reply)", className_, file_, __LINE__,
                          2);
    }
    // The message names the verdict and the bytes received, for example "Could not receive a valid
    // reply (reply too short, 3 bytes)".
    throw CExceptions::LineFault(std::string("Could not receive a valid reply (") +
                                     verdictText(line.getLastReplyVerdict()) + ", " +
                                     std::to_string(line.getLastByteCount()) + " bytes)",
                                 className_, file_, __LINE__);
}

std::optional<std::vector<std::string>> TModbusExchange::read(const TRead& request) const {
    CInterface& line = port();
    std::lock_guard lock(line.transactionLock());
    // A read request carries no values; the cast type only decodes the reply.
    const int length =
        protocol_->buildRequest(line.sendBuffer(), slaveAddress_, 3, request.address, request.count, {}, 0);
    line.send(length, request.throwOnError, 0);
    waitIfAny(request.waitBefore);
    // A function-3 reply holds address, function and byte count, two bytes per register, and a
    // two-byte check: for count 2 that is 2*2+5 = 9 bytes.
    const std::uint8_t* reply = line.receive(2 * request.count + 5, request.throwOnError, 0);
    if (!line.isLastReplyUsable()) {
        if (request.throwOnError)
            raiseUnusable();
        // The wait after is kept even when nothing usable came, so the instrument gets its pause
        // before the next frame.
        waitIfAny(request.waitAfter);
        return std::nullopt;
    }
    std::vector<std::string> texts = protocol_->readValues(reply, request.castType);
    waitIfAny(request.waitAfter);
    return texts;
}

bool TModbusExchange::write(const TWrite& request) const {
    CInterface& line = port();
    // The tag goes to both send and receive, so the monitor masks the request and its echo alike.
    const std::uint8_t tag = request.secret ? TComMonitor::kSecret : 0;
    std::lock_guard lock(line.transactionLock());
    const int length = protocol_->buildRequest(
        line.sendBuffer(), slaveAddress_, request.functionCode, request.address, request.count,
        request.values.empty() ? std::vector<std::string>{request.value} : request.values, request.castType);
    // A function-6 echo repeats the register's new contents, a function-16 echo the count.
    const std::uint8_t* frame = line.sendBuffer();
    // Read from the built frame before send: bytes 4 and 5 hold the register's value for function
    // 6, and the echo must repeat them.
    const int echoed = request.functionCode == 6 ? (frame[4] << 8 | frame[5]) : request.count;
    line.send(length, request.sendThrows, tag);
    waitIfAny(request.waitBefore);
    // Both echoes are 8 bytes long: address, function, register, value or count, and check.
    const std::uint8_t* reply = line.receive(8, request.receiveThrows, tag);
    bool confirmed = false;
    // An unusable echo without receiveThrows leaves confirmed false, so the caller learns only
    // that the write was not confirmed.
    if (line.isLastReplyUsable())
        confirmed = protocol_->checkEcho(reply, request.address, echoed);
    else if (request.receiveThrows)
        raiseUnusable();
    waitIfAny(request.waitAfter);
    return confirmed;
}

} // namespace drivers

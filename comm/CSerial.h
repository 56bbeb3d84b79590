#pragma once
// The serial port of the first instrument series (Modbus RTU): opens or shares its line, writes
// requests and reads replies in one call or byte by byte, logs every transfer to its monitor, judges
// every reply against the request it answers, recognises Modbus exception replies and reports
// incomplete or invalid replies: by its verdict, as error records or, for repeated unusable replies,
// as the plain integer 10000.

#include "comm/CSerialPort.h"
#include "comm/ModbusFrame.h"

#include <cstdint>
#include <string>

class CSerial : public CSerialPort {
public:
    // More unusable replies in a row (short, silent or failing the frame check) than this end in the
    // integer kShortReplyLimitCode, in block and in byte mode.
    static constexpr int kShortReplyLimit = 10;
    static constexpr int kShortReplyLimitCode = 10000;
    // A byte-wise read gives up after this long without a byte, polling every kBytePollMs.
    static constexpr std::uint32_t kInterByteTimeoutMs = 600;
    static constexpr std::uint32_t kBytePollMs = 10;
    // A block read of n bytes waits at most n times this.
    static constexpr std::uint32_t kReadMsPerByte = 50;

    // Opens the port named in the settings (`name` is not used) or takes the line of another
    // interface on that path. `owner` (not owned, may be null) is unlocked on exception 128.
    CSerial(IInterfaceOwner* owner, const std::string& name, const CInterfaceSettings& settings,
            SerialLineFactory lineFactory = {});

    // Judges the reply against the request last sent (only its CRC when none was sent since the last
    // reply) and sets the verdict. A reply that is short, silent or fails the check is unusable and,
    // with throwOnError, counts toward the integer 10000. Block mode returns it marked by the verdict;
    // byte mode raises it as a line fault (a code-2 record naming the stall or the failed check). Only
    // a valid exception frame is taken for an exception reply.
    std::uint8_t* receive(int count, bool throwOnError, std::uint8_t tag) override;

    // True while the last reply checked was a Modbus exception reply (function code with bit 7 set).
    bool isExceptionReply() const { return exceptionReply_; }
    // The first check the last reply failed; TFrameCheck::Ok when it passed or was a valid exception
    // frame, TooShort when nothing came.
    TFrameCheck getLastFrameCheck() const { return lastFrameCheck_; }

private:
    platform::Timeouts lineTimeouts() const override;
    bool windowForSharedLine() const override { return true; }
    // Traces the failure; outside a renewal the communication timer stops and the 648/679 box shows.
    bool openFailed(const std::string& path, int error) override;
    // Notes the request (address, function, registers asked) that the next reply is judged by, and
    // drops what is still waiting on the line.
    void noteRequest(int count) override;

    void receiveBlock(int count, bool throwOnError, std::uint8_t tag, const TModbusRequest* request);
    void receiveBytes(int count, bool throwOnError, std::uint8_t tag, const TModbusRequest* request);
    // Counts one more unusable reply; throws the integer once the run exceeds the limit.
    void countUnusableReply();
    // Sets verdict, frame check and exception-reply flag for the lastByteCount_ bytes received;
    // `complete` when they are all the reply can have.
    void judgeReply(bool complete, const TModbusRequest* request);
    // Reads and drops what follows a reply that failed its check, until the line is quiet.
    void discardTail();
    // On a valid exception frame: the unlock for 128, then the code-2 record of a known exception.
    void checkExceptionReply();
    [[noreturn]] void rethrowWrapped(int textNumber);

    bool exceptionReply_ = false;
    // The request the next reply answers; none after a reply has consumed it.
    TModbusRequest request_;
    bool requestPending_ = false;
    TFrameCheck lastFrameCheck_ = TFrameCheck::Ok;
    // Set while the owner's unlock runs, so that a 128 met inside it is not answered by another.
    bool unlocking_ = false;
};

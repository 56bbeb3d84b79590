#pragma once
// The serial port of the first instrument series (Modbus RTU): opens or shares its line, writes
// requests and reads replies in one call or byte by byte, logs every transfer to its monitor, judges
// every reply against the request it answers, recognises Modbus exception replies and reports
// incomplete or invalid replies: by its verdict, as error records or, for repeated unusable replies,
// as the plain integer 10000.

#include "comm/CInterface.h"
#include "comm/IInterfaceOwner.h"
#include "comm/ModbusFrame.h"

#include <cstdint>
#include <string>

class CSerial : public CInterface {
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
    ~CSerial() override;

    bool open() override;
    bool close() override;
    // Also notes the request (address, function, registers asked) that the next reply is judged by.
    bool send(int count, bool throwOnError, std::uint8_t tag) override;
    // Judges the reply against the request last sent (only its CRC when none was sent since the last
    // reply) and sets the verdict. A reply that is short, silent or fails the check is unusable and,
    // with throwOnError, counts toward the integer 10000. Block mode returns it marked by the verdict;
    // byte mode raises it as a line fault (a code-2 record naming the stall or the failed check). Only
    // a valid exception frame is taken for an exception reply.
    std::uint8_t* receive(int count, bool throwOnError, std::uint8_t tag) override;
    // Takes port name and line parameters (not protocol nor block flags) and applies them to the
    // open line, which other interfaces on the path share.
    bool setSettings(const CInterfaceSettings& settings) override;
    // Writes the port's section of the settings store and flushes it.
    void saveSettings() override;
    // Discards both directions of the line.
    virtual bool purge();

    bool initDCB();

    // True while the last reply checked was a Modbus exception reply (function code with bit 7 set).
    bool isExceptionReply() const { return exceptionReply_; }
    int getShortReadCount() const { return shortReadCount_; }
    // The first check the last reply failed; TFrameCheck::Ok when it passed or was a valid exception
    // frame, TooShort when nothing came.
    TFrameCheck getLastFrameCheck() const { return lastFrameCheck_; }
    const platform::LineSettings& lineSettings() const { return dcb_; }

private:
    std::string title() const;
    // Sets this port's line parameters on `line`; false with `error` (an errno) when it refuses them.
    bool applyLineSettings(platform::SerialLine& line, int& error);
    bool openLine();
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

    IInterfaceOwner* owner_;
    SerialLineFactory lineFactory_;
    platform::LineSettings dcb_;
    bool exceptionReply_ = false;
    int shortReadCount_ = 0;
    // The request the next reply answers; none after a reply has consumed it.
    TModbusRequest request_;
    bool requestPending_ = false;
    TFrameCheck lastFrameCheck_ = TFrameCheck::Ok;
    // Set while the owner's unlock runs, so that a 128 met inside it is not answered by another.
    bool unlocking_ = false;
};

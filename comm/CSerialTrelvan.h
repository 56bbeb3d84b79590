#pragma once
// The serial port of the second instrument series, whose instruments answer ASCII command lines:
// it opens or shares its line like the first-series port and sends the same way, but reads every
// reply in one call with time-outs of its own, ends what it read with a zero byte, reports repeated
// short receptions as the integer 10000 and repeated empty requests as 10002, notes the
// instrument's error replies in the trace, and judges each reception as the first-series port does:
// nothing, or less than a whole reply, is a line fault; an error answer is the instrument's refusal.

#include "comm/CSerialPort.h"

#include <cstdint>
#include <string>

class CSerialTrelvan : public CSerialPort {
public:
    // More short receptions in a row than this end in kShortReadLimitCode, more empty requests in a
    // row in kEmptyRequestLimitCode.
    static constexpr int kRepeatLimit = 20;
    static constexpr int kShortReadLimitCode = 10000;
    static constexpr int kEmptyRequestLimitCode = 10002;
    // The zero byte after the reply needs the buffer's last place.
    static constexpr int kMaxReceiveCount = kBufferSize - 1;
    // A read of n bytes ends after kReadTotalConstantMs + n * kReadMsPerByte, or once more than
    // kReadIntervalMs pass between two bytes; a write of n bytes may take
    // kWriteTotalConstantMs + n * kWriteMsPerByte.
    static constexpr std::uint32_t kReadIntervalMs = 500;
    static constexpr std::uint32_t kReadMsPerByte = 50;
    static constexpr std::uint32_t kReadTotalConstantMs = 50;
    static constexpr std::uint32_t kWriteMsPerByte = 5;
    static constexpr std::uint32_t kWriteTotalConstantMs = 500;

    // Opens the port named in the settings (`name` is not used) or takes the line of another
    // interface on that path. A port that cannot be opened, or whose baud rate is above the fastest
    // the platform sets, fails here with a chain ending in text 519.
    CSerialTrelvan(IInterfaceOwner* owner, const std::string& name, const CInterfaceSettings& settings,
                   SerialLineFactory lineFactory = {});

    // Reads `count` bytes (at most kMaxReceiveCount) in one call and puts a zero byte after them.
    std::uint8_t* receive(int count, bool throwOnError, std::uint8_t tag) override;
    // The same for a reply that is whole with `complete` bytes: some replies come shorter than the
    // count asked by design (a word's, a text byte's write), and only fewer than `complete` bytes
    // leave the reply short.
    std::uint8_t* receive(int count, bool throwOnError, std::uint8_t tag, int complete);

    int getEmptyRequestCount() const { return emptyRequestCount_; }

    // A value written line by line is one write to whoever asks the port's verdict after it: once a
    // line's reply stayed away or came short, the verdict says so, whatever the later lines brought.
    void holdVerdictOfCommand(TReplyVerdict worst) { lastReplyVerdict_ = worst; }

    // Reads and drops what arrives until no byte has come for gapMs, for at most limitMs; the
    // bytes dropped, which the monitor shows as received. Counts no reception, short or not.
    int dropUntilQuiet(std::uint32_t gapMs, std::uint32_t limitMs);

    // What an instrument's error reply means, for the trace: empty unless `reply` holds "Error" (the
    // last digit 1 to 9 after it is the error number) or "Err". Texts are UTF-8.
    static std::string errorReplyMessage(const std::string& commandLine, const std::string& reply);
    // The verdict on a reception of `received` bytes, whole with `complete`: an answer that holds the
    // instrument's error word ("ERR", "Error", "Err") is a whole reply that says no, whatever its
    // length; otherwise nothing is silent and less than `complete` short.
    static TReplyVerdict judgeReception(const std::uint8_t* bytes, int received, int complete);

private:
    platform::Timeouts lineTimeouts() const override;
    // Text 635 with both rates when the configured baud rate is above the fastest the platform sets.
    std::string lineRefusal() const override;
    // A port that shares a line gets no monitor window from its open.
    bool windowForSharedLine() const override { return false; }
    // Outside a renewal: switches the communication timer off, shows the 648/679 box and the
    // "CreateFile" question, switches the timer on again and fails with text 648 (going on without a
    // line would only make every later call ask its own question). During a renewal it is traced only.
    bool openFailed(const std::string& path, int error) override;
    // Keeps the command line for the message of an error reply.
    void noteRequest(int count) override;

    int emptyRequestCount_ = 0;
    // The last command line sent, without its line end, for the message of an error reply.
    std::string lastCommandLine_;
};

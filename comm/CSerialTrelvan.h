#pragma once
// The serial port of the second instrument series, whose instruments answer ASCII command lines:
// it opens or shares its line like the first-series port and sends the same way, but reads every
// reply in one call with time-outs of its own, ends what it read with a zero byte, reports repeated
// short receptions as the integer 10000 and repeated empty requests as 10002, and notes the
// instrument's error replies in the trace.

#include "comm/CInterface.h"
#include "comm/IInterfaceOwner.h"

#include <cstdint>
#include <string>

class CSerialTrelvan : public CInterface {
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
    ~CSerialTrelvan() override;

    bool open() override;
    bool close() override;
    bool send(int count, bool throwOnError, std::uint8_t tag) override;
    // Reads `count` bytes (at most kMaxReceiveCount) in one call and puts a zero byte after them.
    std::uint8_t* receive(int count, bool throwOnError, std::uint8_t tag) override;
    // Takes port name and line parameters (not protocol nor block flags) and applies them to the
    // open line, which other interfaces on the path share.
    bool setSettings(const CInterfaceSettings& settings) override;
    // Writes the port's section of the settings store and flushes it.
    void saveSettings() override;
    // Discards both directions of the line; the driver calls it before most command lines.
    virtual bool purge();

    bool initDCB();

    int getShortReadCount() const { return shortReadCount_; }
    int getEmptyRequestCount() const { return emptyRequestCount_; }
    const platform::LineSettings& lineSettings() const { return dcb_; }

    // What an instrument's error reply means, for the trace: empty unless `reply` holds "Error" (the
    // last digit 1 to 9 after it is the error number) or "Err". Texts are UTF-8.
    static std::string errorReplyMessage(const std::string& commandLine, const std::string& reply);

private:
    // Switches the communication timer off, shows the 648/679 box and the "CreateFile" question,
    // and switches the timer on again.
    void reportOpenFailure(const std::string& path, int error);

    IInterfaceOwner* owner_;
    SerialLineFactory lineFactory_;
    platform::LineSettings dcb_;
    int shortReadCount_ = 0;
    int emptyRequestCount_ = 0;
    // The last command line sent, without its line end, for the message of an error reply.
    std::string lastCommandLine_;
};

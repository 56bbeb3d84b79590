#pragma once
// The serial port of the first instrument series (Modbus RTU): opens or shares its line, writes
// requests and reads replies in one call or byte by byte, logs every transfer to its monitor,
// recognises Modbus exception replies and reports incomplete transfers, as error records or, for
// repeated short replies, as the plain integer 10000.

#include "comm/CInterface.h"
#include "comm/IInterfaceOwner.h"

#include <cstdint>
#include <string>

class CSerial : public CInterface {
public:
    // More short block replies in a row than this end in the integer kShortReplyLimitCode.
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
    bool send(int count, bool throwOnError, std::uint8_t tag) override;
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
    const platform::LineSettings& lineSettings() const { return dcb_; }

private:
    std::string title() const;
    // Sets this port's line parameters on `line`; false with `error` (an errno) when it refuses them.
    bool applyLineSettings(platform::SerialLine& line, int& error);
    bool openLine();
    void receiveBlock(int count, bool throwOnError, std::uint8_t tag);
    void receiveBytes(int count, bool throwOnError, std::uint8_t tag);
    // Looks at the reply as it stands; raises the code-2 record of a known exception reply.
    void checkExceptionReply(int received);
    [[noreturn]] void rethrowWrapped(int textNumber);

    IInterfaceOwner* owner_;
    SerialLineFactory lineFactory_;
    platform::LineSettings dcb_;
    bool exceptionReply_ = false;
    int shortReadCount_ = 0;
    // Set while the owner's unlock runs, so that a 128 met inside it is not answered by another.
    bool unlocking_ = false;
};

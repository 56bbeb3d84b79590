#pragma once
// What the serial ports of both instrument series are alike in: opening the path or sharing the line
// another port holds on it, a gone line dropped and the path opened afresh, the line parameters and
// the settings section, purging, sending the send buffer and reading a block. The two series differ
// in their time-outs, in what refuses a freshly opened line, in how a failed open is told, in what a
// request notes before it goes out and in how replies are read and judged: the concrete ports say that
// through the hooks below.

#include "comm/CInterface.h"
#include "comm/IInterfaceOwner.h"

#include <cstdint>
#include <string>

class CSerialPort : public CInterface {
public:
    ~CSerialPort() override;

    // Takes the line of another port on the path named in the settings or opens the path; a line that
    // has gone is given up first and the path opened afresh. False when the path cannot be opened and
    // the port says so quietly; failures inside are wrapped with text 519.
    bool open() override;
    bool close() override;
    // Writes the send buffer after the port has noted the request (noteRequest).
    bool send(int count, bool throwOnError, std::uint8_t tag) override;
    // Takes port name and line parameters (not protocol nor block flags) and applies them to the
    // open line, which other interfaces on the path share.
    bool setSettings(const CInterfaceSettings& settings) override;
    // Writes the port's section of the settings store and flushes it.
    void saveSettings() override;
    // Discards both directions of the line.
    virtual bool purge();

    bool initDCB();

    int getShortReadCount() const { return shortReadCount_; }
    const platform::LineSettings& lineSettings() const { return dcb_; }

protected:
    // `owner` (not owned, may be null) is the device the port serves. The concrete constructor opens.
    CSerialPort(IInterfaceOwner* owner, const CInterfaceSettings& settings, SerialLineFactory lineFactory);

    // The time-outs a freshly opened line gets.
    virtual platform::Timeouts lineTimeouts() const = 0;
    // Why a freshly opened line cannot serve this port's settings (the open then fails with it as a
    // code-0 record); empty when it can.
    virtual std::string lineRefusal() const { return {}; }
    // True when taking another port's line gives this port its monitor window too.
    virtual bool windowForSharedLine() const = 0;
    // Opening `path` failed with `error` (an errno value; 0 when the system gave none): tells it and
    // returns what open returns, or throws.
    virtual bool openFailed(const std::string& path, int error) = 0;
    // Notes what the next reply is judged by, before the first `count` bytes of the send buffer go out.
    virtual void noteRequest(int count) = 0;

    // One read of `count` bytes into the receive buffer; the bytes that came. A failed read counts as
    // nothing received: it is raised as a line fault when `raiseFailure`, else told once per line.
    long readBlock(int count, bool raiseFailure);
    // Counts one more in a run of failed receptions; past `limit` the count starts again and the plain
    // integer `code` is thrown.
    static void countRepeat(int& count, int limit, int code);

    IInterfaceOwner* owner_;
    int shortReadCount_ = 0;

private:
    SerialLineFactory lineFactory_;
    platform::LineSettings dcb_;
};

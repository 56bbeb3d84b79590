#pragma once
// The port of the firmware update. The update form keeps the port handle itself and reads the
// bootloader's answers straight from it; this class opens the port with the loader's fixed line
// (57600 baud, 8N1, XON/XOFF both ways), writes, purges and closes it. It does not go through the
// instruments' port classes: the loader needs neither their time-outs nor their shared handles.

#include "platform/SerialLine.h"

#include <functional>
#include <memory>
#include <string>

class TSerialComUpdate {
public:
    // The port handle: the open line, or empty (the invalid handle) when nothing is open.
    using Handle = std::unique_ptr<platform::SerialLine>;
    using LineFactory = std::function<Handle()>;

    // Opens ports as serial lines of the platform.
    TSerialComUpdate();
    // Opens ports as lines made by this factory (tests).
    explicit TSerialComUpdate(LineFactory makeLine);
    ~TSerialComUpdate() = default;

    // Opens the port (a terminal device path) exclusively and sets the loader's line and time-outs.
    // Empty when it cannot be opened (after a box; none when the port has gone and its loss was told
    // already). When the line or the time-outs cannot be set it shows two boxes and still returns the
    // open handle, whose settings are then unknown: the caller closes it with DelCon.
    Handle OpenCon(const std::string& port);
    // Closes the port and empties the handle. Closing an empty handle fails and is reported
    // through CheckApiResult.
    void DelCon(Handle& handle);
    // One write; the bytes written, -1 on a failure.
    int WriteCon(const Handle& handle, const void* buffer, int count);
    // Drops what has arrived and not been read, and stops reads and writes under way. What is
    // queued for sending stays: the bootloader must still get it.
    bool PurgeCon(const Handle& handle);

private:
    // The configuration failure boxes: the system's text, then our own words for what failed.
    void ReportConfigFailure(int error, const std::string& what);

    LineFactory makeLine_;
};

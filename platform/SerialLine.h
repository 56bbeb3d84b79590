#pragma once
// A serial line as the ports above it see it: open one path exclusively, set the line, move bytes
// with the time-out rules of the classic comm-port time-out record. The termios implementation runs
// on real ports and ptys; tests script the same interface in memory.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OnePointFive, Two };
enum class FlowControl { None, XonXoff };

struct LineSettings {
    unsigned baudRate = 9600;
    int dataBits = 8; // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flow = FlowControl::None;
};

// Baud rates a line can be set to, ascending.
const std::vector<unsigned>& supportedBaudRates();
// The highest of them: the fastest any port can be set to.
unsigned maxBaudRate();
// Why a line cannot be set this way (English, for the trace); empty when it can.
std::string lineSettingsProblem(const LineSettings& settings);

// Milliseconds. Read: the total budget is readTotalMultiplier x bytes asked + readTotalConstant
// (0 and 0 = no total limit); readInterval is the longest gap allowed between two bytes once the
// first has come (0 = no gap limit). readInterval == kReturnImmediately with both totals 0 means
// "return at once with what is there". Write: multiplier x bytes + constant (both 0 = no limit).
struct Timeouts {
    static constexpr std::uint32_t kReturnImmediately = 0xFFFFFFFFu;
    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;
};

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens the path exclusively; false with lastError set when it is missing, busy or no terminal.
    virtual bool open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // The path of the open line; empty while closed.
    virtual const std::string& path() const = 0;

    // Refuses (EINVAL) what lineSettingsProblem() refuses; needs an open line (EBADF otherwise).
    virtual bool configure(const LineSettings& settings) = 0;
    virtual LineSettings settings() const = 0;
    virtual bool setTimeouts(const Timeouts& timeouts) = 0;
    virtual Timeouts timeouts() const = 0;
    // DTR and RTS. Lines without modem control (ptys) accept this as not applicable.
    virtual bool setModemLines(bool dtr, bool rts) = 0;

    // Bytes written (fewer when the write time-out ran out), or -1 on an error.
    virtual long write(const std::uint8_t* data, std::size_t count) = 0;
    // Bytes read, fewer than asked when a time-out ran out, or -1 on an error.
    virtual long read(std::uint8_t* data, std::size_t count) = 0;
    virtual bool purge(bool input, bool output) = 0;

    // errno of the last failure and the system's text for it.
    virtual int lastError() const = 0;
    virtual std::string lastErrorText() const = 0;

    // Held by the layers above for one whole request and its reply, so that two threads never
    // interleave frames on one line. Recursive: an unlock exchange runs inside a request.
    std::recursive_mutex& transactionLock() { return transactionLock_; }

    // True once a read or write found the device gone (a USB adapter pulled, the other end of a pty
    // closed): nothing but a new open of the path can bring it back. Cleared by the next open.
    bool isGone() const { return gone_.load(); }
    // Looks whether the device is still there without moving a byte, and marks the line gone when it
    // is not, so that a line is found gone before a request is lost on it. A closed line is not gone.
    virtual bool stillThere() { return !isGone(); }
    // True for the first caller after the line failed, false for every later one until the next
    // open: the failure of a line that several ports share is told to the user once.
    bool claimFailureReport() { return !failureReported_.exchange(true); }

protected:
    void markGone() { gone_.store(true); }
    // For open(): a line opened afresh has neither gone nor been reported.
    void clearFailureState() {
        gone_.store(false);
        failureReported_.store(false);
    }

private:
    std::recursive_mutex transactionLock_;
    // Set by whichever thread's transfer meets the failure, read by every port sharing the line.
    std::atomic<bool> gone_{false};
    std::atomic<bool> failureReported_{false};
};

// The termios implementation.
std::unique_ptr<SerialLine> makeSerialLine();

// Serial ports the system has, for the port box: /dev/serial/by-id/*, ttyS*, ttyUSB*, ttyACM*.
std::vector<std::string> enumerateSerialPorts();
// The same below another root instead of "/" (its dev/ and sys/class/tty/), for tests.
std::vector<std::string> enumerateSerialPortsUnder(const std::filesystem::path& root);

} // namespace platform

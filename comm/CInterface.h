#pragma once
// The serial interface every instrument driver talks through: its own settings copy, its monitor,
// the line it uses, the two 8000-byte transfer buffers the drivers build requests in and parse
// replies from, and the class-wide table through which all interfaces on one path share one line.

#include "comm/CInterfaceSettings.h"
#include "comm/TComMonitor.h"
#include "platform/SerialLine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// How the last reception turned out. Only a usable reply holds values: drivers decode nothing else.
enum class TReplyVerdict {
    Usable,         // complete and, where the port judges frames, a valid reply to its request
    Silent,         // nothing came
    Short,          // fewer bytes than asked
    FailedCheck,    // all bytes came but they are no valid reply to the request
    ExceptionReply, // a valid Modbus exception frame that the port returned rather than raised
};

class CInterface {
public:
    // No transfer is longer than this; the ports refuse a larger count before any I/O.
    static constexpr int kBufferSize = 8000;

    // Makes the line an interface opens when no other interface holds its path yet. Tests hand in a
    // scripted line; the default is the termios line.
    using SerialLineFactory = std::function<std::shared_ptr<platform::SerialLine>()>;

    explicit CInterface(const CInterfaceSettings& settings);
    virtual ~CInterface();
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    virtual bool open() = 0;
    virtual bool close() = 0;
    // Writes the first `count` bytes of the send buffer. The tag's low bits are the monitor's line
    // format, its bit TComMonitor::kSecret masks the data in the monitor.
    virtual bool send(int count, bool throwOnError, std::uint8_t tag) = 0;
    // Reads `count` bytes into the zero-filled receive buffer and returns it.
    virtual std::uint8_t* receive(int count, bool throwOnError, std::uint8_t tag) = 0;
    virtual bool setSettings(const CInterfaceSettings& settings) = 0;
    virtual void saveSettings() = 0;

    CInterfaceSettings* getSettings() { return settings_.get(); }
    TComMonitor* getComMonitor() { return monitor_.get(); }
    // The outcome of the open that the concrete constructor ran.
    bool isOpen() const { return open_; }
    // True while this interface holds a line (its own or a shared one).
    bool hasLine() const { return line_ != nullptr; }
    // True once the line it holds was found gone (the adapter pulled); a renewed line is not.
    bool isLineGone() const { return line_ && line_->isGone(); }
    // Whether the user has been told that the line on `path` has gone. Instruments that share a line
    // meet its loss one after the other, on the user-interface thread and on a run's worker at once;
    // the loss is one event, told by whoever claims it first. A line opened afresh on the path
    // forgets it.
    static bool lineLossTold(const std::string& path);
    // True for the one caller that is to tell the loss of the line on `path`, false for every other
    // until the path is opened afresh: the test and the note are one step, so two threads that meet
    // the loss together never both tell it.
    static bool claimLineLossTelling(const std::string& path);
    // Runs at the start of every claim, on the claiming thread: a test holds a thread there until
    // another one has come too. Null: none.
    static void SetLineLossClaimSeamForTesting(std::function<void(const std::string& path)> seam);
    // While one lives on a thread, a line found gone there is not told by the port's own box: the
    // thread's owner (a run's worker) tells it itself, in the one notice that says what the loss ended.
    class TLineLossToldByOwner {
    public:
        TLineLossToldByOwner();
        ~TLineLossToldByOwner();
        TLineLossToldByOwner(const TLineLossToldByOwner&) = delete;
        TLineLossToldByOwner& operator=(const TLineLossToldByOwner&) = delete;

    private:
        bool before_;
    };
    static bool lineLossToldByOwner();

    std::uint8_t* sendBuffer() { return sendBuffer_.data(); }
    std::uint8_t* receiveBuffer() { return receiveBuffer_.data(); }
    // Bytes the last reception got.
    int getLastByteCount() const { return lastByteCount_; }
    // The port's verdict on the last reception; set before a reception raises.
    TReplyVerdict getLastReplyVerdict() const { return lastReplyVerdict_; }
    bool isLastReplyUsable() const { return lastReplyVerdict_ == TReplyVerdict::Usable; }
    // How many requests went out on the line whole since the port was made. A write compares it
    // before and after its exchange: unchanged, its request never left the program.
    std::uint64_t getSentCount() const { return sentCount_.load(); }

    // Held by a driver for one whole request and its reply so that no other thread's frames
    // interleave on the line. Recursive: an unlock exchange runs inside a reception. It belongs to
    // the path, not to the line, so that it stays the same when a gone line is replaced mid-request.
    std::recursive_mutex& transactionLock() { return *pathLock_; }

    // ---- the class-wide table, for tests and diagnostics
    static int instanceCount();
    // Use count of the path's entry; 0 when it has none.
    static int sharedUseCount(const std::string& path);
    static std::size_t sharedEntryCount();
    // For a line opened afresh on the path.
    static void forgetLineLoss(const std::string& path);

protected:
    struct THandleCount {
        std::shared_ptr<platform::SerialLine> line;
        int useCount = 0;
    };

    // Opens the path through `openLine` unless another interface got it meanwhile: one check and
    // open under the table lock, so two interfaces on one new path never both try to open it. A
    // line returned by `openLine` is entered with use count 1; null leaves the table as it was. A
    // line in the table that has gone is dropped from it first and never handed out: the ports
    // still holding it keep it until they renew their line or are deleted.
    std::shared_ptr<platform::SerialLine>
    shareOrOpenLine(const std::string& path, bool& shared,
                    const std::function<std::shared_ptr<platform::SerialLine>()>& openLine);
    // Drops this interface's use of its line; returns the line when it was the last use (removed
    // from the table, still open: the caller closes it), else null.
    std::shared_ptr<platform::SerialLine> releaseLine();
    // Run before each request: when this interface's line has gone, it takes the path's new line,
    // opening it afresh (its concrete open) unless another interface already has. While that
    // fails (nothing at the path yet) it keeps the gone line, so that the request fails as gone and
    // says so; nothing is shown for the failed open.
    void renewGoneLine();
    // True while renewGoneLine runs the concrete open: that open says nothing on the screen and
    // leaves the monitor window as it is.
    bool renewing() const { return renewing_; }

    std::unique_ptr<TComMonitor> monitor_;
    std::shared_ptr<platform::SerialLine> line_; // the "handle": null while not open
    std::string linePath_;                       // the table entry line_ came from
    std::unique_ptr<CInterfaceSettings> settings_;
    std::vector<std::uint8_t> receiveBuffer_;
    std::vector<std::uint8_t> sendBuffer_;
    bool open_ = true;
    int lastByteCount_ = 0;
    TReplyVerdict lastReplyVerdict_ = TReplyVerdict::Usable;
    std::atomic<std::uint64_t> sentCount_{0};

private:
    std::shared_ptr<std::recursive_mutex> pathLock_;
    bool renewing_ = false;

    // Guards the table, the path locks and the instance count; never held across a transfer.
    static std::mutex tableMutex_;
    static std::map<std::string, THandleCount> table_;
    // One per path ever opened, for the program's life: a handful of ports.
    static std::map<std::string, std::shared_ptr<std::recursive_mutex>> pathLocks_;
    static int instances_;
};

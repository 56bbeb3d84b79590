#pragma once
// The communication monitor of one serial interface: every transfer becomes one or more lines (the
// milliseconds since the previous line of any monitor, the direction, the bytes in hexadecimal, for
// the first series decoded as Modbus RTU). The lines are kept here and mirrored into a hidden tool
// window that the screen seam owns. Safe from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TComMonitorConfig {
    int mode = 1; // 1: a top-level window of its own, the only mode in use
    int x = 0;    // 0: placed automatically
    int y = 0;
    int width = 0;       // 0: 150
    int height = 0;      // 0: 250
    bool decode = false; // decode every line as Modbus RTU
};

class TComMonitor {
public:
    // Line modes carried in a transfer's tag (the low bits).
    static constexpr std::uint8_t kText = 0;
    static constexpr std::uint8_t kModbus = 1;
    static constexpr std::uint8_t kHexDump = 2;
    // Tag bit: the transfer carries a secret (the instrument's access code); its data are masked.
    static constexpr std::uint8_t kSecret = 0x80;
    // The list drops its oldest line when a new one comes while it holds more than 5000.
    static constexpr std::size_t kMaxLines = 5001;

    explicit TComMonitor(const TComMonitorConfig& config);
    virtual ~TComMonitor();
    TComMonitor(const TComMonitor&) = delete;
    TComMonitor& operator=(const TComMonitor&) = delete;

    // Creates the hidden window (a second call only retitles it). Placed at the bottom right of the
    // screen, each further live monitor one window width further left.
    void CreateMonitorWindow(const std::string& title);
    void SetTitle(const std::string& title);
    // Creates the window without a title when there is none yet, then shows or hides it.
    void SetVisible(bool visible);

    void LogSent(const std::uint8_t* bytes, int length, std::uint8_t tag);
    void LogReceived(const std::uint8_t* bytes, int length, std::uint8_t tag);

    // A copy of the lines, oldest first.
    std::vector<std::string> lines() const;
    bool hasWindow() const;
    int windowId() const;
    bool decodes() const { return decode_; }

    static int liveMonitors();

private:
    void log(const std::uint8_t* bytes, int length, std::uint8_t tag, bool sent);
    void addLine(std::string line, std::vector<std::string>& added);

    TComMonitorConfig config_;
    int indent_ = 0;
    bool decode_ = false;
    int window_ = 0;                // guarded by the class-wide lock
    int place_ = -1;                // the window's place on the screen; guarded the same way
    std::deque<std::string> lines_; // guarded by the class-wide lock
};

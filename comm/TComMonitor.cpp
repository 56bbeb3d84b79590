#include "comm/TComMonitor.h"

#include "foundation/IScreenServices.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

// One lock for every monitor: it keeps the lines of one transfer together and guards the class-wide
// tick, byte counter and monitor count as well as each monitor's lines and window id. The tick and
// the counter are shared by all monitors on purpose: the elapsed time is measured from the previous
// line of any port, so two ports polled in turn both show short times.
std::mutex monitorMutex;
int liveCount = 0;
// The places along the screen's bottom edge taken by monitor windows that exist: a new window takes
// the first free one, so no two windows of this program cover each other, also after some closed.
std::set<int> takenPlaces;
bool lastTickSet = false;
std::uint32_t lastTick = 0;
int byteCounter = 0;

std::string format(const char* fmt, ...) {
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)))
                 : std::string();
}

std::string hex2(std::uint8_t byte) {
    return format("%02X", byte);
}

// Bytes a decoded line needs before its fields mean anything; a shorter transfer is dumped in hex.
int modbusHeaderLength(std::uint8_t function, bool sent) {
    switch (function) {
    case 3:
        return sent ? 8 : 3;
    case 6:
    case 16:
        return sent ? 7 : 8;
    default:
        return 2;
    }
}

class LineBuilder {
public:
    LineBuilder(std::string indent, bool secret, std::vector<std::string>& out)
        : indent_(std::move(indent)), secret_(secret), out_(out) {}

    // Appends bytes [from, length) after `line`: `firstLineBytes` of them on it, then 16 per
    // continuation line, each starting with the byte counter.
    void data(std::string line, const std::uint8_t* bytes, int from, int length, int firstLineBytes) {
        int onLine = 0;
        int capacity = firstLineBytes;
        for (int i = from; i < length; ++i) {
            if (onLine == capacity) {
                out_.push_back(std::move(line));
                line = indent_ + format("  %0.4X   :      ", byteCounter);
                onLine = 0;
                capacity = 16;
            }
            line += secret_ ? std::string("** ") : hex2(bytes[i]) + " ";
            ++byteCounter;
            ++onLine;
        }
        out_.push_back(std::move(line));
    }

    std::string crc(const std::uint8_t* bytes) const {
        return secret_ ? std::string("****") : hex2(bytes[7]) + hex2(bytes[6]);
    }

private:
    std::string indent_;
    bool secret_;
    std::vector<std::string>& out_;
};

} // namespace

TComMonitor::TComMonitor(const TComMonitorConfig& config) : config_(config), decode_(config.decode) {
    std::lock_guard lock(monitorMutex);
    if (!lastTickSet) {
        lastTick = platform::tickCount();
        lastTickSet = true;
    }
    ++liveCount;
}

TComMonitor::~TComMonitor() {
    std::lock_guard lock(monitorMutex);
    --liveCount;
    if (place_ >= 0)
        takenPlaces.erase(place_);
    if (window_)
        Screen().destroyMonitorWindow(window_);
}

int TComMonitor::liveMonitors() {
    std::lock_guard lock(monitorMutex);
    return liveCount;
}

void TComMonitor::CreateMonitorWindow(const std::string& title) {
    std::lock_guard lock(monitorMutex);
    IScreenServices& screen = Screen();
    if (window_) {
        screen.setMonitorTitle(window_, title);
        return;
    }
    IScreenServices::MonitorGeometry g;
    g.width = config_.width ? config_.width : 150;
    g.height = config_.height ? config_.height : 250;
    const IScreenServices::MonitorGeometry area = screen.screenClientArea();
    // From the bottom right corner leftwards, one width per window, each in the first place no other
    // monitor window holds; a row that is full goes on one height higher, so that every window stays
    // on the screen's available area.
    g.width = std::max(1, std::min(g.width, area.width));
    g.height = std::max(1, std::min(g.height, area.height));
    const int columns = std::max(1, area.width / g.width);
    const int rows = std::max(1, area.height / g.height);
    int index = 0;
    if (!config_.x || !config_.y) {
        while (takenPlaces.count(index))
            ++index;
        place_ = index;
        takenPlaces.insert(place_);
    }
    // More windows than places: they start over at the bottom right.
    index %= columns * rows;
    g.x = config_.x ? config_.x : area.x + area.width - (index % columns + 1) * g.width;
    g.y = config_.y ? config_.y : area.y + area.height - (index / columns + 1) * g.height;
    g.x = std::clamp(g.x, area.x, area.x + area.width - g.width);
    g.y = std::clamp(g.y, area.y, area.y + area.height - g.height);
    window_ = screen.createMonitorWindow(title, g, kMaxLines);
    if (window_ && !lines_.empty())
        screen.addMonitorLines(window_, std::vector<std::string>(lines_.begin(), lines_.end()));
}

void TComMonitor::SetTitle(const std::string& title) {
    std::lock_guard lock(monitorMutex);
    if (window_)
        Screen().setMonitorTitle(window_, title);
}

void TComMonitor::SetVisible(bool visible) {
    bool created;
    {
        std::lock_guard lock(monitorMutex);
        created = window_ != 0;
    }
    if (!created)
        CreateMonitorWindow("");
    std::lock_guard lock(monitorMutex);
    if (window_)
        Screen().setMonitorVisible(window_, visible);
}

bool TComMonitor::hasWindow() const {
    std::lock_guard lock(monitorMutex);
    return window_ != 0;
}

int TComMonitor::windowId() const {
    std::lock_guard lock(monitorMutex);
    return window_;
}

std::vector<std::string> TComMonitor::lines() const {
    std::lock_guard lock(monitorMutex);
    return {lines_.begin(), lines_.end()};
}

void TComMonitor::LogSent(const std::uint8_t* bytes, int length, std::uint8_t tag) {
    log(bytes, length, tag, true);
}

void TComMonitor::LogReceived(const std::uint8_t* bytes, int length, std::uint8_t tag) {
    log(bytes, length, tag, false);
}

void TComMonitor::log(const std::uint8_t* bytes, int length, std::uint8_t tag, bool sent) {
    if (length < 0 || !bytes)
        length = 0;
    const bool secret = (tag & kSecret) != 0;
    const std::uint8_t mode = decode_ ? kModbus : static_cast<std::uint8_t>(tag & ~kSecret);

    std::lock_guard lock(monitorMutex);
    const std::uint32_t now = platform::tickCount();
    const std::string indent(static_cast<std::size_t>(indent_), '\t');
    const std::string prefix =
        indent + format(sent ? "%6.0d ms:-->   " : "%6.0d ms:   <--", static_cast<int>(now - lastTick));

    std::vector<std::string> formatted;
    LineBuilder builder(indent, secret, formatted);
    const bool decodable = mode == kModbus && length >= 2 && length >= modbusHeaderLength(bytes[1], sent);
    if (decodable) {
        std::string line = prefix + "Adr:" + hex2(bytes[0]);
        const std::uint8_t function = bytes[1];
        const int registerCount = length >= 6 ? bytes[4] * 256 + bytes[5] : 0;
        if (function == 3 && sent) {
            line += ", Read  Reg:" + hex2(bytes[2]) + hex2(bytes[3]) + format(" Cnt:%4d,", registerCount) +
                    " CRC:" + builder.crc(bytes);
            formatted.push_back(std::move(line));
        } else if (function == 3) {
            const int byteCount = bytes[2];
            line += ", Read " + format(" Cnt:%4d Data : ", byteCount);
            byteCounter = 0;
            builder.data(std::move(line), bytes, 3, length, 16 - (byteCount <= 4 ? byteCount : 10));
        } else if ((function == 6 || function == 16) && sent) {
            line += ", Write Reg:" + hex2(bytes[2]) + hex2(bytes[3]) + format(" Cnt:%4d,", registerCount) +
                    format(" Anz:%3d, ", bytes[6] & 0x0F);
            byteCounter = 0;
            builder.data(std::move(line), bytes, 7, length, 16 - (bytes[6] <= 2 ? bytes[6] : 14));
        } else if (function == 6 || function == 16) {
            line += ", Write Reg:" + hex2(bytes[2]) + hex2(bytes[3]) + format(" Cnt:%4d,", registerCount) +
                    " CRC:" + builder.crc(bytes);
            formatted.push_back(std::move(line));
        } else {
            builder.data(std::move(line), bytes, 2, length, 16);
        }
    } else if (mode == kModbus || mode == kHexDump) {
        // Also a Modbus transfer too short for its header: its fields would be read past its end.
        builder.data(prefix, bytes, 0, length, 16);
    } else {
        byteCounter = 0;
        int end = 0;
        while (end < length && bytes[end] != 0)
            ++end;
        // The instruments' text is 8-bit; cut to the 255 characters a line holds before converting.
        end = std::min<int>(end, std::max<int>(0, 255 - static_cast<int>(prefix.size())));
        const std::string text =
            secret ? std::string(static_cast<std::size_t>(end), '*')
                   : platform::cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes),
                                                             static_cast<std::size_t>(end)));
        std::string line = prefix + text;
        formatted.push_back(std::move(line));
    }
    lastTick = now;

    std::vector<std::string> added;
    for (std::string& line : formatted)
        addLine(std::move(line), added);
    if (window_)
        Screen().addMonitorLines(window_, std::move(added));
}

void TComMonitor::addLine(std::string line, std::vector<std::string>& added) {
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
        line.replace(line.size() - 2, 2, "crlf");
    if (lines_.size() >= kMaxLines)
        lines_.pop_front();
    lines_.push_back(line);
    added.push_back(std::move(line));
}

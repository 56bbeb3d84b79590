/*
 * Checks line settings against a fixed list of baud rates and a data-bit range, hands out the
 * termios line, and lists the serial device paths of a system. Listing scans dev/serial/by-id and
 * dev below a root. It keeps ttyS names only when their sysfs type file does not read 0, sorts
 * each group in natural order, and returns the by-id links ahead of the device nodes.
 */
#include "platform/SerialLine.h"

#include "platform/TermiosSerialLine.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

// ttyS2 before ttyS10: digit runs compare by value, the rest by character.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (digitA && digitB) {
            std::size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            // Runs are cut to 18 digits so that stoull cannot overflow. For "ttyS2" against
            // "ttyS10", both reach digits at index 4, and 2 < 10 decides.
            const unsigned long long numberA = std::stoull(a.substr(i, std::min<std::size_t>(endA - i, 18)));
            const unsigned long long numberB = std::stoull(b.substr(j, std::min<std::size_t>(endB - j, 18)));
            if (numberA != numberB)
                return numberA < numberB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name has been used up, the shorter remainder is less: "ttyS" comes before "ttyS1".
    // Equal names give false, as a sort needs.
    return a.size() - i < b.size() - j;
}

// The 8250 driver creates ttyS0..ttyS31 whether or not a UART answers; those without one report
// port type 0 and would only crowd the port box.
bool hasUart(const std::filesystem::path& sysTty, const std::string& name) {
    std::ifstream typeFile(sysTty / name / "type");
    int type = -1;
    // A missing or unreadable type file keeps the device in the list.
    if (!(typeFile >> type))
        return true;
    return type != 0;
}

} // namespace

const std::vector<unsigned>& supportedBaudRates() {
    static const std::vector<unsigned> rates{300,   600,   1200,  2400,   4800,  9600,
                                             19200, 38400, 57600, 115200, 230400};
    return rates;
}

unsigned maxBaudRate() {
    return supportedBaudRates().back();
}

std::string lineSettingsProblem(const LineSettings& settings) {
    const auto& rates = supportedBaudRates();
    // Checks run in this order, and only the first problem found is reported.
    if (std::find(rates.begin(), rates.end(), settings.baudRate) == rates.end())
        return "baud rate " + std::to_string(settings.baudRate) + " is not supported";
    if (settings.dataBits < 5 || settings.dataBits > 8)
        return std::to_string(settings.dataBits) + " data bits are not supported (5 to 8)";
    // termios knows one or two stop bits only; 1.5 exists on Windows for 5-bit words.
    if (settings.stopBits == StopBits::OnePointFive)
        return "1.5 stop bits are not supported";
    return {};
}

std::unique_ptr<SerialLine> makeSerialLine() {
    return std::make_unique<TermiosSerialLine>();
}

std::vector<std::string> enumerateSerialPortsUnder(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> byId;
    std::vector<std::string> devices;
    std::error_code ec;

    // A missing by-id folder only stops this loop. The next iterator's constructor clears ec when
    // it succeeds, so dev is still scanned.
    for (fs::directory_iterator it(root / "dev/serial/by-id", ec), end; !ec && it != end; it.increment(ec))
        byId.push_back(it->path().string());

    const fs::path sysTty = root / "sys/class/tty";
    for (fs::directory_iterator it(root / "dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test drops a bare "ttyS" (or "ttyUSB"/"ttyACM") that has no number after it.
        const bool uart = name.rfind("ttyS", 0) == 0 && name.size() > 4;
        const bool usb = (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) && name.size() > 6;
        if (!uart && !usb)
            continue;
        if (uart && !hasUart(sysTty, name))
            continue;
        devices.push_back(it->path().string());
    }

    std::sort(byId.begin(), byId.end(), naturalLess);
    std::sort(devices.begin(), devices.end(), naturalLess);
    // Stable by-id links come first, then every matching node in dev, so one adapter can appear
    // under both names.
    byId.insert(byId.end(), devices.begin(), devices.end());
    return byId;
}

std::vector<std::string> enumerateSerialPorts() {
    return enumerateSerialPortsUnder("/");
}

} // namespace platform

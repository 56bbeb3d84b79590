/*
 * Checks two free functions without any device: lineSettingsProblem, which leaves its text empty
 * for settings termios can take and otherwise names the fault, and enumerateSerialPortsUnder,
 * which lists the serial ports found under a given root read as a /dev and /sys tree.
 */
#include "platform/SerialLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform_SerialLine_test {

using namespace platform;
namespace fs = std::filesystem;

TEST(LineSettings, OnlyWhatTermiosCanSetIsAccepted) {
    struct Case {
        LineSettings settings;
        // When set, the problem text must contain this fragment.
        const char* problemMentions; // nullptr: accepted
    };
    const Case cases[] = {
        {{9600, 8, Parity::None, StopBits::Two, FlowControl::None}, nullptr},
        {{57600, 8, Parity::None, StopBits::One, FlowControl::XonXoff}, nullptr},
        {{1200, 5, Parity::Mark, StopBits::One, FlowControl::None}, nullptr},
        {{115200, 7, Parity::Space, StopBits::Two, FlowControl::None}, nullptr},
        {{9600, 8, Parity::None, StopBits::OnePointFive, FlowControl::None}, "1.5 stop bits"},
        {{14400, 8, Parity::None, StopBits::One, FlowControl::None}, "14400"},
        {{9600, 4, Parity::None, StopBits::One, FlowControl::None}, "data bits"},
        {{9600, 9, Parity::None, StopBits::One, FlowControl::None}, "data bits"},
    };
    for (const auto& c : cases) {
        const std::string problem = lineSettingsProblem(c.settings);
        SCOPED_TRACE(std::to_string(c.settings.baudRate) + ": " + problem);
        if (c.problemMentions)
            EXPECT_NE(problem.find(c.problemMentions), std::string::npos);
        else
            EXPECT_TRUE(problem.empty());
    }
}

// Empty files under a temporary root stand in for device nodes. By-id names sort first by name, A
// before B though B was made first; then devices follow in natural order, ttyS2 before ttyS10;
// ttyS3 is dropped for its type 0 while ttyS10 is kept without a type file, and tty1, ttyS and
// null never appear.
TEST(SerialPorts, ByIdNamesComeFirstThenDevicesInNaturalOrderWithoutEmptyUarts) {
    const fs::path root = fs::temp_directory_path() / ("serial_ports_" + std::to_string(::getpid()));
    fs::create_directories(root / "dev/serial/by-id");
    fs::create_directories(root / "sys/class/tty");
    auto touch = [](const fs::path& p) { std::ofstream(p) << ""; };
    for (const char* name :
         {"ttyS10", "ttyS2", "ttyS3", "ttyUSB0", "ttyACM1", "ttyACM0", "tty1", "ttyS", "null"})
        touch(root / "dev" / name);
    touch(root / "dev/serial/by-id/usb-Maker_Cable_B-if00-port0");
    touch(root / "dev/serial/by-id/usb-Maker_Cable_A-if00-port0");
    // ttyS3 has no UART behind it; ttyS2 is a 16550A (type 4); ttyS10 has no type file.
    fs::create_directories(root / "sys/class/tty/ttyS3");
    std::ofstream(root / "sys/class/tty/ttyS3/type") << "0\n";
    fs::create_directories(root / "sys/class/tty/ttyS2");
    std::ofstream(root / "sys/class/tty/ttyS2/type") << "4\n";

    const std::string r = root.string();
    // The expected list is compared whole, so both the order and every exclusion are checked.
    const std::vector<std::string> expected{
        r + "/dev/serial/by-id/usb-Maker_Cable_A-if00-port0",
        r + "/dev/serial/by-id/usb-Maker_Cable_B-if00-port0",
        r + "/dev/ttyACM0",
        r + "/dev/ttyACM1",
        r + "/dev/ttyS2",
        r + "/dev/ttyS10",
        r + "/dev/ttyUSB0",
    };
    EXPECT_EQ(enumerateSerialPortsUnder(root), expected);
    fs::remove_all(root);
}

TEST(SerialPorts, AMissingDevFolderGivesNoPorts) {
    // A root with no dev folder gives an empty list.
    EXPECT_TRUE(enumerateSerialPortsUnder("/nonexistent/serial/root").empty());
}

} // namespace platform_SerialLine_test

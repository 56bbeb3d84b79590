// tarvo-sim: serves simulated instruments on pseudo-terminals so that the program can search a
// bus and talk to instruments without hardware: the first series on one line, a second-series
// instrument on a line of its own. Runs until SIGINT or SIGTERM.

#include "platform/Folders.h"
#include "platform/Trace.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string link = "/tmp/tarvo-sim/ttySIM0";
    unsigned baud = 9600;
    std::vector<int> slaves; // empty: the demo bus
    bool demo = false;
    fs::path database;
    bool trace = false;
    std::string trelvanLink = "/tmp/tarvo-sim/ttySIM1";
    std::uint32_t trelvanSerial = 200505;
};

// What the demo's second-series meter sees, in its flow unit.
constexpr double kDemoTrelvanFlow = 25.0;

void usage(std::ostream& out) {
    out << "usage: tarvo-sim [--link PATH] [--baud N] [--demo | --slaves 1,2,5] [--db FILE] [--trace]\n"
           "                 [--trelvan-link PATH] [--trelvan-serial N]\n"
           "  --link PATH   symlink to the bus's pty (default /tmp/tarvo-sim/ttySIM0)\n"
           "  --baud N      speed of both lines, 8 data bits, no parity, 2 stop bits (default 9600)\n"
           "  --demo        one instrument per generation 3 to 6 at addresses 3 to 6, and one\n"
           "                second-series instrument on a line of its own (the default)\n"
           "  --slaves LIST plain Modbus addresses 1..247 instead, each with registers 0..99\n"
           "  --trelvan-link PATH    symlink to the second-series pty (default /tmp/tarvo-sim/ttySIM1)\n"
           "  --trelvan-serial N     its serial number, 1..2147483647 (default 200505)\n"
           "  --db FILE     device database of the demo bus\n"
           "                (default Resources/DeviceDB.sqlite beside the program)\n"
           "  --trace       print every frame on stderr\n";
}

bool parseNumber(const std::string& text, long min, long max, long& out) {
    try {
        std::size_t used = 0;
        out = std::stol(text, &used, 10);
        return used == text.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long n = 0;
        if (arg == "--link" && hasValue) {
            o.link = argv[++i];
        } else if (arg == "--baud" && hasValue) {
            if (!parseNumber(argv[++i], 300, 4000000, n))
                return false;
            o.baud = static_cast<unsigned>(n);
        } else if (arg == "--slaves" && hasValue) {
            o.slaves.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                if (!parseNumber(item, 1, 247, n))
                    return false;
                o.slaves.push_back(static_cast<int>(n));
            }
            if (o.slaves.empty())
                return false;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--db" && hasValue) {
            o.database = argv[++i];
        } else if (arg == "--trelvan-link" && hasValue) {
            o.trelvanLink = argv[++i];
        } else if (arg == "--trelvan-serial" && hasValue) {
            if (!parseNumber(argv[++i], 1, 2147483647L, n))
                return false;
            o.trelvanSerial = static_cast<std::uint32_t>(n);
        } else if (arg == "--trace") {
            o.trace = true;
        } else {
            return false;
        }
    }
    if (o.demo && !o.slaves.empty())
        return false;
    return !o.link.empty() && !o.trelvanLink.empty() && o.link != o.trelvanLink &&
           (o.database.empty() || o.slaves.empty());
}

// Points the link at the pty. Only a symlink (a stale one from an earlier run) is ever replaced.
bool makeLink(const fs::path& link, const std::string& target, std::string& error) {
    std::error_code ec;
    if (link.has_parent_path())
        fs::create_directories(link.parent_path(), ec);
    const auto status = fs::symlink_status(link, ec);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status)) {
            error = link.string() + " exists and is not a symbolic link";
            return false;
        }
        fs::remove(link, ec);
    }
    fs::create_symlink(target, link, ec);
    if (ec) {
        error = link.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void removeLink(const fs::path& link, const std::string& target) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(link, ec)) && fs::read_symlink(link, ec) == target)
        fs::remove(link, ec);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage(std::cerr);
        return 2;
    }
    if (options.trace)
        platform::setTraceTarget("stderr");

    // The signals are taken by sigwait below; blocked before the bus thread starts so it never
    // receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::SimBus bus;
    // The instruments answer on the serving threads; they are released after those have stopped.
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::unique_ptr<sim::TrelvanLine> trelvan;
    const sim::BusDescription demo = sim::BusDescription::demo();
    if (options.slaves.empty()) {
        const fs::path database =
            options.database.empty() ? platform::resourcesFolder() / "DeviceDB.sqlite" : options.database;
        try {
            auto clock = std::make_shared<sim::RealTimeClock>();
            instruments = demo.build(bus, database, clock);
            sim::SimDeviceDb db(database);
            sim::TrelvanConfig config;
            config.serial = options.trelvanSerial;
            config.flow = kDemoTrelvanFlow;
            trelvan = std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock));
        } catch (const std::exception& e) {
            std::cerr << "tarvo-sim: " << e.what() << '\n';
            return 1;
        }
    }
    for (int address : options.slaves)
        bus.addSlave(static_cast<std::uint8_t>(address)).defineRange(0, 100, 0);
    sim::BusSettings settings;
    settings.line.baudRate = options.baud;
    if (!bus.start(settings)) {
        std::cerr << "tarvo-sim: " << bus.lastError() << '\n';
        return 1;
    }
    platform::LineSettings trelvanSettings = sim::TrelvanLine::defaultSettings();
    trelvanSettings.baudRate = options.baud;
    if (trelvan && !trelvan->start(trelvanSettings)) {
        std::cerr << "tarvo-sim: " << trelvan->lastError() << '\n';
        return 1;
    }
    const std::string path = bus.path();
    const std::string trelvanPath = trelvan ? trelvan->path() : std::string();
    std::string error;
    if (!makeLink(options.link, path, error)) {
        std::cerr << "tarvo-sim: " << error << '\n';
        return 1;
    }
    if (trelvan && !makeLink(options.trelvanLink, trelvanPath, error)) {
        removeLink(options.link, path);
        std::cerr << "tarvo-sim: " << error << '\n';
        return 1;
    }
    std::cout << "pty " << path << '\n' << "link " << options.link << '\n';
    for (const auto& instrument : instruments) {
        const auto& c = instrument->config();
        std::cout << "slave " << int(c.address) << " firmware " << c.version << " serial " << c.serial
                  << (c.controller ? " controller" : " meter") << (c.pressureController ? " pressure" : "")
                  << (c.lock ? " locked" : "") << '\n';
    }
    if (trelvan) {
        const auto& c = trelvan->instrument().config();
        std::cout << "second series pty " << trelvanPath << " link " << options.trelvanLink << " firmware "
                  << c.version << " serial " << c.serial << '\n';
    }
    std::cout << std::flush;

    int received = 0;
    sigwait(&signals, &received);

    // Order: take the links away so nobody opens a pty that is about to vanish, then stop the
    // lines; the instruments go after them.
    removeLink(options.link, path);
    if (trelvan) {
        removeLink(options.trelvanLink, trelvanPath);
        trelvan->stop();
    }
    bus.stop();
    return 0;
}

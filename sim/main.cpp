// tarvo-sim: serves simulated instruments on a pseudo-terminal so that the program can search a
// bus and talk to instruments without hardware. Runs until SIGINT or SIGTERM.

#include "platform/Folders.h"
#include "platform/Trace.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"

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
};

void usage(std::ostream& out) {
    out << "usage: tarvo-sim [--link PATH] [--baud N] [--demo | --slaves 1,2,5] [--db FILE] [--trace]\n"
           "  --link PATH   symlink to the bus's pty (default /tmp/tarvo-sim/ttySIM0)\n"
           "  --baud N      line speed, 8 data bits, no parity, 2 stop bits (default 9600)\n"
           "  --demo        one instrument per generation 3 to 6 at addresses 3 to 6 (the default)\n"
           "  --slaves LIST plain Modbus addresses 1..247 instead, each with registers 0..99\n"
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
        } else if (arg == "--trace") {
            o.trace = true;
        } else {
            return false;
        }
    }
    if (o.demo && !o.slaves.empty())
        return false;
    return !o.link.empty() && (o.database.empty() || o.slaves.empty());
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
    // The instruments answer on the bus thread; they are released after the bus has stopped.
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    const sim::BusDescription demo = sim::BusDescription::demo();
    if (options.slaves.empty()) {
        const fs::path database =
            options.database.empty() ? platform::resourcesFolder() / "DeviceDB.sqlite" : options.database;
        try {
            instruments = demo.build(bus, database, std::make_shared<sim::RealTimeClock>());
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
    const std::string path = bus.path();
    std::string error;
    if (!makeLink(options.link, path, error)) {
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
    std::cout << std::flush;

    int received = 0;
    sigwait(&signals, &received);

    // Order: take the link away so nobody opens a pty that is about to vanish, then stop the bus.
    removeLink(options.link, path);
    bus.stop();
    return 0;
}

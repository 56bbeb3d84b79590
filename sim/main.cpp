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
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string link = "/tmp/tarvo-sim/ttySIM0";
    unsigned baud = 9600;
    std::vector<int> slaves; // empty: the demo bus
    bool demo = false;
    // Empty means DeviceDB.sqlite in the resources folder; main() makes that choice.
    fs::path database;
    bool trace = false;
    std::string trelvanLink; // empty: beside the bus's link (secondLinkBeside)
    // parseOptions accepts 1 to 2147483647, so the value always fits in 32 bits.
    std::uint32_t trelvanSerial = 200505;
    // Tables of the demo instruments in place of their power-up ones, by slave address.
    std::vector<std::pair<int, sim::TableContents>> tables;
};

// What the demo's second-series meter sees, in its flow unit.
constexpr double kDemoTrelvanFlow = 25.0;

void usage(std::ostream& out) {
    out << "usage: tarvo-sim [--link PATH] [--baud N] [--demo | --slaves 1,2,5] [--db FILE] [--trace]\n"
           "                 [--trelvan-link PATH] [--trelvan-serial N] [--table A,T,RANGE,GAS,UNIT]... [--help]\n"
           "  --link PATH   symlink to the bus's pty (default /tmp/tarvo-sim/ttySIM0)\n"
           "  --baud N      speed of both lines, 8 data bits, no parity, 2 stop bits (default 9600)\n"
           "  --demo        one instrument per generation 3 to 6 at addresses 3 to 6, and one\n"
           "                second-series instrument on a line of its own (the default)\n"
           "  --slaves LIST plain Modbus addresses 1..247 instead, each with registers 0..99\n"
           "  --trelvan-link PATH    symlink to the second-series pty (default: beside --link, the\n"
           "                         name's number one up: .../ttySIM0 gives .../ttySIM1, and\n"
           "                         .../bus gives .../bus1)\n"
           "  --trelvan-serial N     its serial number, 1..2147483647 (default 200505)\n"
           "  --table A,T,RANGE,GAS,UNIT  the demo instrument at address A (4 to 6) holds table T\n"
           "                with that range, gas and flow unit (e.g. 5,3,60,Ar,l/h), so that a\n"
           "                table read in place of the selected one shows; may be repeated\n"
           "  --db FILE     device database of the demo bus\n"
           "                (default Resources/DeviceDB.sqlite beside the program)\n"
           "  --trace       print every frame on stderr\n"
           "  --help        print this and exit\n";
}

// Accepts only a whole decimal number within [min, max]. stol throws on missing digits or
// overflow, which is caught as false, and any trailing character fails the used check: "12x" and
// "" are rejected, while " 12" passes because stol skips leading whitespace.
bool parseNumber(const std::string& text, long min, long max, long& out) {
    try {
        std::size_t used = 0;
        out = std::stol(text, &used, 10);
        return used == text.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

// What the command line asked for: run, print the usage, or give up with the reason.
struct ParseResult {
    // Run is the default, so parseOptions' plain `return {}` means run.
    enum Kind { Run, Help, Error } kind = Run;
    std::string error;
};

ParseResult failed(std::string why) {
    return {ParseResult::Error, std::move(why)};
}

// The second-series link beside the bus's: the same folder, the name's trailing number one up (a name
// without one gets a 1), so two simulators started with their own --link never share a line.
std::string secondLinkBeside(const std::string& link) {
    std::string next = link;
    std::size_t i = next.size();
    // Counts the trailing digits up like a decimal counter: ttySIM0 becomes ttySIM1, and ttySIM19
    // turns its 9 into 0 and carries to give ttySIM20.
    while (i > 0 && next[i - 1] >= '0' && next[i - 1] <= '9') {
        --i;
        if (next[i] != '9') {
            ++next[i];
            return next;
        }
        next[i] = '0';
    }
    // Only nines (ttySIM9 -> ttySIM10) or no number at all (bus -> bus1).
    next.insert(i, "1");
    return next;
}

// Walks argv once, and an option that takes a value always consumes the next argument, so "--link
// --demo" makes "--demo" the link path. A repeated option overrides the earlier one, except
// --table, which accumulates. The checks across options run after the loop, so command-line order
// does not matter to them.
ParseResult parseOptions(int argc, char** argv, Options& o) {
    bool databaseGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--link" || arg == "--baud" || arg == "--slaves" || arg == "--db" ||
                                arg == "--trelvan-link" || arg == "--trelvan-serial" || arg == "--table";
        // A value-taking option given as the last argument fails here, before anything is read
        // past argv's end.
        if (takesValue && i + 1 >= argc)
            return failed(arg + " needs a value");
        const std::string value = takesValue ? argv[++i] : std::string();
        const auto badValue = [&] { return failed("bad value for " + arg + ": '" + value + "'"); };
        long n = 0;
        // Help returns at once; arguments after it are never checked.
        if (arg == "--help" || arg == "-h") {
            return {ParseResult::Help, {}};
        } else if (arg == "--link") {
            if (value.empty())
                return badValue();
            o.link = value;
        } else if (arg == "--baud") {
            if (!parseNumber(value, 300, 4000000, n))
                return badValue();
            o.baud = static_cast<unsigned>(n);
        } else if (arg == "--slaves") {
            o.slaves.clear();
            std::stringstream list(value);
            std::string item;
            // An empty item, as in "1,,2", fails parseNumber and rejects the whole list; duplicate
            // addresses are not checked.
            while (std::getline(list, item, ',')) {
                if (!parseNumber(item, 1, 247, n))
                    return badValue();
                o.slaves.push_back(static_cast<int>(n));
            }
            // Catches an empty value, which yields no items at all.
            if (o.slaves.empty())
                return badValue();
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--db") {
            if (value.empty())
                return badValue();
            o.database = value;
            databaseGiven = true;
        } else if (arg == "--trelvan-link") {
            if (value.empty())
                return badValue();
            o.trelvanLink = value;
        } else if (arg == "--trelvan-serial") {
            if (!parseNumber(value, 1, 2147483647L, n))
                return badValue();
            o.trelvanSerial = static_cast<std::uint32_t>(n);
        } else if (arg == "--table") {
            std::vector<std::string> fields;
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                fields.push_back(item);
            long address = 0;
            long table = 0;
            sim::TableContents contents;
            // Field order is A,T,RANGE,GAS,UNIT: "5,3,60,Ar,l/h" gives address 5, table 3, range
            // 60, gas Ar and unit l/h.
            if (fields.size() != 5 || !parseNumber(fields[0], 4, 6, address) || !parseNumber(fields[1], 1, 99, table) ||
                fields[3].empty() || fields[4].empty())
                return badValue();
            try {
                std::size_t used = 0;
                contents.range = std::stod(fields[2], &used);
                // Writing !(range > 0) also rejects NaN, which stod accepts from "nan" and which
                // compares false.
                if (used != fields[2].size() || !(contents.range > 0))
                    return badValue();
            } catch (...) {
                return badValue();
            }
            contents.table = static_cast<int>(table);
            contents.gas = fields[3];
            contents.unit = fields[4];
            o.tables.emplace_back(static_cast<int>(address), contents);
        } else if (arg == "--trace") {
            o.trace = true;
        } else {
            return failed("unknown option '" + arg + "'");
        }
    }
    // --demo by itself changes nothing: an empty slave list already means the demo bus.
    if (o.demo && !o.slaves.empty())
        return failed("--demo and --slaves exclude each other");
    if (databaseGiven && !o.slaves.empty())
        return failed("--db belongs to the demo bus, not to --slaves");
    if (!o.tables.empty() && !o.slaves.empty())
        return failed("--table belongs to the demo bus, not to --slaves");
    // Derived after the loop, so a --link given anywhere on the command line is taken into
    // account.
    if (o.trelvanLink.empty())
        o.trelvanLink = secondLinkBeside(o.link);
    // A plain string comparison, so two spellings of the same path are not caught here.
    if (o.link == o.trelvanLink)
        return failed("--link and --trelvan-link must differ");
    return {};
}

// Points the link at the pty. Only a symlink (a stale one from an earlier run) is ever replaced.
bool makeLink(const fs::path& link, const std::string& target, std::string& error) {
    std::error_code ec;
    if (link.has_parent_path())
        fs::create_directories(link.parent_path(), ec);
    const auto status = fs::symlink_status(link, ec);
    // A regular file or folder at the link path is never removed, only a symlink, whatever it
    // points at.
    if (fs::exists(status)) {
        if (!fs::is_symlink(status)) {
            error = link.string() + " exists and is not a symbolic link";
            return false;
        }
        fs::remove(link, ec);
    }
    // ec reports only this call's outcome, so a folder that could not be created shows up here as
    // create_symlink's error.
    fs::create_symlink(target, link, ec);
    if (ec) {
        error = link.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Removes the link only while it still points at this run's pty, so a link taken over in the
// meantime stays.
void removeLink(const fs::path& link, const std::string& target) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(link, ec)) && fs::read_symlink(link, ec) == target)
        fs::remove(link, ec);
}

} // namespace

// Exits with 0 after --help or a signal, 2 for bad options, and 1 when building or starting fails.
int main(int argc, char** argv) {
    Options options;
    const ParseResult parsed = parseOptions(argc, argv, options);
    if (parsed.kind == ParseResult::Help) {
        usage(std::cout);
        return 0;
    }
    if (parsed.kind == ParseResult::Error) {
        std::cerr << "tarvo-sim: " << parsed.error << '\n';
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
    sim::BusDescription demo = sim::BusDescription::demo();
    // Each --table is appended to the demo instrument at its address; an address with no demo
    // instrument is skipped.
    for (const auto& [address, contents] : options.tables)
        for (sim::InstrumentConfig& instrument : demo.instruments)
            if (instrument.address == address)
                instrument.tables.push_back(contents);
    // Only the demo bus gets a second-series line. With --slaves, trelvan stays null and every
    // later second-series step is skipped.
    if (options.slaves.empty()) {
        const fs::path database =
            options.database.empty() ? platform::resourcesFolder() / "DeviceDB.sqlite" : options.database;
        try {
            // One clock shared by the demo bus and the second-series instrument.
            auto clock = std::make_shared<sim::RealTimeClock>();
            instruments = demo.build(bus, database, clock);
            // The database is opened a second time for the second-series instrument. create throws
            // when the configured version is missing or not of the second series, and that is
            // caught below.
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
    // Both lines run at the --baud speed; the second keeps the rest of 8N2 from defaultSettings().
    trelvanSettings.baudRate = options.baud;
    if (trelvan && !trelvan->start(trelvanSettings)) {
        std::cerr << "tarvo-sim: " << trelvan->lastError() << '\n';
        return 1;
    }
    // Read only after both lines have started, since path() is empty while stopped.
    const std::string path = bus.path();
    const std::string trelvanPath = trelvan ? trelvan->path() : std::string();
    std::string error;
    if (!makeLink(options.link, path, error)) {
        std::cerr << "tarvo-sim: " << error << '\n';
        return 1;
    }
    if (trelvan && !makeLink(options.trelvanLink, trelvanPath, error)) {
        // Takes back the bus link just made, so no link is left pointing at a pty that goes away
        // when the program exits.
        removeLink(options.link, path);
        std::cerr << "tarvo-sim: " << error << '\n';
        return 1;
    }
    // Printed and flushed only once both links are in place.
    std::cout << "pty " << path << '\n' << "link " << options.link << '\n';
    for (const auto& instrument : instruments) {
        const auto& c = instrument->config();
        std::cout << "slave " << int(c.address) << " firmware " << c.version << " serial " << c.serial
                  << (c.controller ? " controller" : " meter") << (c.pressureController ? " pressure" : "")
                  << (c.lock ? " locked" : "") << '\n';
        for (const sim::TableContents& t : c.tables)
            std::cout << "slave " << int(c.address) << " table " << t.table << " range " << t.range << " gas "
                      << t.gas << " unit " << t.unit << '\n';
    }
    if (trelvan) {
        const auto& c = trelvan->instrument().config();
        std::cout << "second series pty " << trelvanPath << " link " << options.trelvanLink << " firmware "
                  << c.version << " serial " << c.serial << '\n';
    }
    std::cout << std::flush;

    // Blocks until SIGINT or SIGTERM arrives. Because every thread has both signals blocked,
    // sigwait takes them instead of the default action ending the process.
    int received = 0;
    sigwait(&signals, &received);

    // Order: take the links away so nobody opens a pty that is about to vanish, then stop the
    // lines; the instruments go after them.
    removeLink(options.link, path);
    if (trelvan) {
        removeLink(options.trelvanLink, trelvanPath);
        trelvan->stop();
    }
    // Stopped after the second-series line; the instruments are released when main returns.
    bus.stop();
    return 0;
}

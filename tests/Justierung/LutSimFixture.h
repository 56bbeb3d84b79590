#pragma once
// What the lookup-table tests against simulated instruments share: a program folder with the
// build's texts and database, a first-series instrument on a simulated bus or a second-series one
// on its own line, the request log in a comparable form and the register words of values.

#include "Justierung/JustierungWait.h"
#include "Justierung/LUT.h"

#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceTrelvan2.h"
#include "drivers/DriverWait.h"
#include "foundation/CExceptions.h"
#include "platform/Clock.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/SimInstrument.h"
#include "sim/TrelvanLine.h"
#include "sim/ValueEncoder.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lutsim {

// Cast types of the device database.
constexpr int kFloat = 1;
constexpr int kUInt32 = 4;
constexpr int kText8 = 8;

struct Request {
    int function;
    int start;
    int count;
    std::vector<std::uint16_t> values;
    bool operator==(const Request&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Request& r) {
    out << "{fc " << r.function << ", start " << r.start << ", count " << r.count << ", values";
    for (auto v : r.values)
        out << " " << v;
    return out << "}";
}

inline CExceptions caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "something other than a CExceptions was thrown";
        return CExceptions("", "", "", 0, -1);
    }
    ADD_FAILURE() << "no CExceptions was thrown";
    return CExceptions("", "", "", 0, -1);
}

// Words of a table whose values tell their places apart, negative ones included.
inline std::vector<std::uint16_t> tableWords(int seed) {
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 256; ++i)
        words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(seed + 37 * i - 4000)));
    return words;
}

inline std::vector<float> asFloats(const std::vector<std::uint16_t>& words) {
    std::vector<float> values;
    for (std::uint16_t w : words)
        values.push_back(static_cast<float>(static_cast<std::int16_t>(w)));
    return values;
}

inline std::vector<float> valuesOf(const TLutRecord& record) {
    return std::vector<float>(record.values.begin(), record.values.end());
}

// The bus at 115200 Bd, the instrument at address 1 and its driver; the drivers' own waits are not
// spent.
class FirstSeriesLut : public ::testing::Test {
protected:
    static constexpr unsigned kBaud = 115200;

    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([](unsigned) {});
    }

    void TearDown() override {
        driver.reset();
        justierung::SetJustierungWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    // The instrument before its driver exists, so a test can fill it first.
    void serve(const std::string& version) {
        sim::InstrumentConfig config;
        config.address = 1;
        config.version = version;
        config.serial = 123456;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
    }

    template <class Driver> void connect() {
        CInterfaceSettings settings(bus.path());
        settings.baudRate = kBaud;
        driver = std::make_unique<Driver>(1, settings, false);
        bus.clearRequestLog();
        // The notice that the register file was made from the database.
        screen.clear();
    }

    sim::SimInstrument& instrument() { return *instruments.front(); }

    std::vector<Request> log() const {
        std::vector<Request> requests;
        for (const auto& r : bus.requestLog())
            requests.push_back({r.function, r.start, r.count, r.values});
        return requests;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::unique_ptr<CDeviceNew> driver;
};

// The second-series instrument on its own line at 115200 Bd, and its driver.
class SecondSeriesLut : public ::testing::Test {
protected:
    static constexpr unsigned kBaud = 115200;

    void SetUp() override {
        program.enter(window.settings);
        // The drivers' pauses only slow the test (seconds after a mode switch); the reply time-outs
        // and the pacing of a written stream stay real.
        platform::setInstantSleepForTesting(true);
    }

    void TearDown() override {
        driver.reset();
        line.reset();
        platform::setInstantSleepForTesting(false);
        program.leave();
    }

    void serve() {
        sim::TrelvanConfig config;
        config.serial = 123456;
        sim::SimDeviceDb db(program.builtDatabase);
        sim::PlantSettings plant;
        plant.noise = 0.0;
        line = std::make_unique<sim::TrelvanLine>(
            sim::TrelvanInstrument::create(config, db, std::make_shared<sim::SteppedClock>(), plant));
        platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
        lineSettings.baudRate = kBaud;
        ASSERT_TRUE(line->start(lineSettings)) << line->lastError();
    }

    void connect() {
        CInterfaceSettings settings(line->path());
        settings.protocol = 0;
        settings.baudRate = kBaud;
        driver = std::make_unique<CDeviceTrelvan2>(-1, settings, false);
        line->clearLineLog();
        screen.clear();
    }

    std::vector<std::string> loggedLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : line->lineLog())
            lines.push_back(entry.line);
        return lines;
    }

    // Point p of table 229 + k in the image: a signed 16-bit value, most significant byte first.
    std::int16_t imagePoint(int k, int p) const {
        const auto bytes = line->instrument().readImage(static_cast<std::size_t>(k * 0x200 + 2 * p), 2);
        return static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]);
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    std::unique_ptr<sim::TrelvanLine> line;
    std::unique_ptr<CDeviceTrelvan2> driver;
};

} // namespace lutsim

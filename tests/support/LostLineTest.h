#pragma once
// The ground of a test over a simulated line that is lost: the recording screen, the scripted main
// window and a program folder with the build's texts and database; no driver waits, the id
// transformer made, no instrument held by anyone; a stepped clock for the simulated instruments and a
// line the test can pull out (`bus` behind `outage`, at kBaud unless the suite names its speed). The suite
// builds its instruments on the bus and plugs the line in; a suite with lines of its own stops them in
// StopLines, which TearDown calls once the device list and its drivers are gone. A suite drops what it made
// in its own TearDown before it calls this one.

#include "comm/CInterfaceSettings.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/SimLineOutage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

class LostLineTest : public ::testing::Test {
public:
    static constexpr unsigned kBaud = 115200;

protected:
    explicit LostLineTest(unsigned baud = kBaud);

    void SetUp() override;
    void TearDown() override;
    virtual void StopLines() {}

    // The port settings a search gives the instruments it lists on the line at `path`.
    CInterfaceSettings Port(const std::string& path) const;
    // Every box shown so far with its caption, for a failure's message.
    std::string BoxTexts() const;

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    const unsigned baud;
    sim::SimBus bus;
    SimLineOutage outage;
};

} // namespace testsupport

/*
 * Checks how a port's settings are read from the fake window's settings text. A missing key or
 * section gives the defaults, block flags take numbers or bool words, and a bad word throws while
 * a bad baud rate shows a box. An empty name takes the window's port, and copies are independent.
 */
#include "comm/CInterfaceSettings.h"

#include "foundation/NumberRoutines.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

namespace comm_CInterfaceSettings_test {

namespace {

class CInterfaceSettingsTest : public ::testing::Test {
protected:
    // Replaces the whole settings text, in which each section is named by its port.
    void settings(const std::string& text) { window.settings.fromText(text); }

    FakeScreenServices screen;
    FakeMainWindowServices window;
};

// Checks the defaults other than the baud rate, which each test passes in, 9600 without a section.
void expectDefaultsBut(const CInterfaceSettings& s, int baud) {
    EXPECT_EQ(s.baudRate, baud);
    EXPECT_EQ(s.byteSize, 8);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_EQ(s.protocol, 1);
    EXPECT_EQ(s.interfaceType, 0);
    EXPECT_TRUE(s.sendBlock);
    EXPECT_TRUE(s.receiveBlock);
}

} // namespace

TEST_F(CInterfaceSettingsTest, ASectionWithOnlyTheBaudRateTakesDefaultsForTheRest) {
    settings("[/dev/ttyUSB0]\nbaudRate=19200\n");
    CInterfaceSettings s("/dev/ttyUSB0");
    expectDefaultsBut(s, 19200);
    EXPECT_EQ(s.getPortName(), "/dev/ttyUSB0");
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(CInterfaceSettingsTest, APortWithoutSectionGetsTheDefaults) {
    CInterfaceSettings s("/dev/ttyUSB1");
    expectDefaultsBut(s, 9600);
}

TEST_F(CInterfaceSettingsTest, ParityAndStopBitsKeepTheirCodes) {
    settings("[/dev/ttyS0]\nparity=2\nstopBits=0\nbyteSize=7\nprotocol=0\ninterfaceType=0\n");
    CInterfaceSettings s("/dev/ttyS0");
    EXPECT_EQ(s.parity, 2);
    EXPECT_EQ(s.stopBits, 0);
    EXPECT_EQ(s.byteSize, 7);
    EXPECT_EQ(s.protocol, 0);
}

TEST_F(CInterfaceSettingsTest, BlockFlagsReadNumbersAndBoolWords) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"-1", true}, {"1", true}, {"0", false}, {"TRUE", true}, {"false", false}, {"2", true}};
    for (const Case& c : cases) {
        settings(std::string("[/dev/ttyUSB0]\nsendBlock=") + c.text + "\nreceiveBlock=" + c.text + "\n");
        CInterfaceSettings s("/dev/ttyUSB0");
        EXPECT_EQ(s.sendBlock, c.expected) << c.text;
        EXPECT_EQ(s.receiveBlock, c.expected) << c.text;
    }
}

TEST_F(CInterfaceSettingsTest, AWordThatIsNoBoolRaisesToTheCallerWithoutABox) {
    settings("[/dev/ttyUSB0]\nsendBlock=yes\n");
    // A bad word for a flag or for the int interfaceType throws EConvertError out of the
    // constructor without a box. A bad baud rate instead shows one box and reads 0.
    EXPECT_THROW(CInterfaceSettings("/dev/ttyUSB0"), EConvertError);
    settings("[/dev/ttyUSB0]\ninterfaceType=serial\n");
    EXPECT_THROW(CInterfaceSettings("/dev/ttyUSB0"), EConvertError);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(CInterfaceSettingsTest, ABaudRateThatIsNoNumberReadsZeroAfterOneBox) {
    settings("[/dev/ttyUSB0]\nbaudRate=abc\n");
    CInterfaceSettings s("/dev/ttyUSB0");
    EXPECT_EQ(s.baudRate, 0);
    EXPECT_EQ(screen.boxes().size(), 1u);
}

TEST_F(CInterfaceSettingsTest, AnEmptyNameFollowsThePortBox) {
    window.comPort = "/dev/serial/by-id/usb-bus-1";
    settings("[/dev/serial/by-id/usb-bus-1]\nbaudRate=38400\n");
    // An empty name takes the window's comPort, and the section under that name is read.
    CInterfaceSettings s("");
    EXPECT_EQ(s.getPortName(), "/dev/serial/by-id/usb-bus-1");
    EXPECT_EQ(s.baudRate, 38400);
}

TEST_F(CInterfaceSettingsTest, AMissingSectionWithoutDefaultsChangesNothing) {
    settings("[/dev/ttyUSB0]\nbaudRate=19200\n");
    CInterfaceSettings s("/dev/ttyUSB0");
    // With defaults off, a missing section returns true and leaves both the values and the port
    // name as they were.
    EXPECT_TRUE(s.readFromIni("/dev/ttyUSB9", false));
    EXPECT_EQ(s.baudRate, 19200);
    EXPECT_EQ(s.getPortName(), "/dev/ttyUSB0");
}

TEST_F(CInterfaceSettingsTest, ACopyIsIndependent) {
    CInterfaceSettings first("/dev/ttyUSB0");
    CInterfaceSettings copy(first);
    copy.setPortName("/dev/ttyUSB1");
    copy.baudRate = 115200;
    EXPECT_EQ(first.getPortName(), "/dev/ttyUSB0");
    EXPECT_EQ(first.baudRate, 9600);
}

} // namespace comm_CInterfaceSettings_test

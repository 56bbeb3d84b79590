// The device base: version texts, lookups in the register map, the cache hooks and the lookup table
// as text.

#include "comm/CSerial.h"
#include "comm/CSerialTrelvan.h"
#include "devices/CDeviceNew.h"
#include "foundation/NumberRoutines.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace devices_CDeviceNew_test {

namespace {

// Builds a one-word register named "R" plus the order ID at the given address, so tests differ
// only in ID, address and cast type.
TRegisterSetMb reg(int orderId, std::uint16_t address, enumCastType castType = ctUInt16) {
    return TRegisterSetMb{
        enumOrderID{orderId}, "R" + std::to_string(orderId), address, 1, castType, true, false};
}

TEST(CDeviceNew, FormatVersionReadsTheLow16Bits) {
    FakeDevice device;
    struct Case {
        int word;
        const char* text;
    };
    // The low 16 bits are read as major nibble, minor nibble and two-digit low byte: 0x44C gives
    // 4, 4, 0x0C, that is "4.4.12"; the 0x10000 bit of 0x1044C is ignored.
    const Case cases[] = {{0x44C, "4.4.12"}, {0x310, "3.1.00"}, {0, "0.0.00"}, {0x1044C, "4.4.12"}};
    for (const Case& c : cases)
        EXPECT_EQ(device.formatVersion(c.word), c.text) << std::hex << c.word;
}

TEST(CDeviceNew, RegisterLookups) {
    FakeDevice device;
    device.addRegister(reg(40, 300));
    device.addRegister(reg(30, 300, ctFloat));
    device.addRegister(reg(20, 200, ctUInt32));
    // Two registers share address 300 (order IDs 40 and 30), so the lookup answers 30. An unknown
    // address answers 0.
    EXPECT_EQ(device.getOrderIdByAddress(300), 30) << "a shared address answers the smaller order ID";
    EXPECT_EQ(device.getOrderIdByAddress(999), 0);
    EXPECT_EQ(device.getCastType(enumOrderID{20}), ctUInt32);
    EXPECT_EQ(device.getRegisterAddress(30), 300);
    // The same lookup reached through the IInterfaceOwner base gives the same cast type.
    IInterfaceOwner& owner = device; // what the ports and the Modbus protocol hold
    EXPECT_EQ(owner.getCastType(enumOrderID{30}), ctFloat);

    // An unknown order ID answers 0 for both cast type and address.
    EXPECT_EQ(device.getCastType(enumOrderID{77}), 0);
    EXPECT_EQ(device.getRegisterAddress(77), 0);
    const auto set = device.getRegisterSet();
    ASSERT_EQ(set.size(), 3u) << "a failed lookup adds nothing";
    // The set comes back sorted by order ID (20, 30, 40), though the registers were added as 40,
    // 30, 20.
    EXPECT_EQ(set[0].orderId, 20);
    EXPECT_EQ(set[2].orderId, 40);
}

TEST(CDeviceNew, SerialNumberIsStoredUnlessReadFromTheInstrument) {
    FakeDevice device;
    EXPECT_EQ(device.getSerialNumber(false), "");
    // With false, the serial is only stored; with true, it is also written to the instrument as
    // SerialNumber.
    device.setSerialNumber("123456", false);
    EXPECT_EQ(device.getSerialNumber(false), "123456");
    EXPECT_TRUE(device.writes.empty());
    device.setSerialNumber("654321", true);
    EXPECT_EQ(device.writes.back(), std::make_pair(int{SerialNumber}, std::string("654321")));
}

TEST(CDeviceNew, ClearLutDependentValuesEmptiesOnlyTheTablesParameters) {
    FakeDevice device;
    for (int id : {20, 27, 29, 52, 78, 85, 88})
        device.addRegister(reg(id, static_cast<std::uint16_t>(id)));
    TDocParamDump& cache = *device.getParamDump();
    for (int id : {20, 27, 29, 52, 78, 85, 88})
        cache.setValue("1", id);
    // Only order IDs 27, 29, 52, 78, 85 and 88 depend on the table; 20 keeps its cached "1".
    device.clearLutDependentValues();
    EXPECT_EQ(cache.getValue(20), "1");
    for (int id : {27, 29, 52, 78, 85, 88})
        EXPECT_EQ(cache.getValue(id), "") << id;

    // Invalidating the whole dump sets every value to "-999999", unlike the empty text of the
    // table clear.
    device.invalidateParamDump();
    EXPECT_EQ(cache.getValue(20), "-999999");
}

TEST(CDeviceNew, TheCacheGetsOneEntryPerRegisterWithIndexZero) {
    FakeDevice device;
    device.addRegister(reg(20, 200));
    const auto params = device.getParamDump()->getParams();
    ASSERT_EQ(params.size(), 1u);
    // Each register yields one cache parameter with empty text and index 0, and the cache points
    // back to its device.
    EXPECT_EQ(params[0], TDevParam(enumOrderID{20}, "R20", 200, ctUInt16, "", false, 0, 0));
    EXPECT_EQ(device.getParamDump()->getDevice(), &device);
}

TEST(CDeviceNew, LutAsTextIsEveryValueFollowedBySemicolon) {
    FakeDevice device;
    std::string zeros;
    for (int i = 0; i < 256; ++i)
        zeros += "0;";
    // A fresh table has 256 values, each printed as "0;".
    EXPECT_EQ(device.getLutAsText(55, 0), zeros);

    // The separator is set explicitly so "1.5" does not depend on an earlier test; whole values
    // such as -32512 print without decimals.
    SetDecimalSeparator('.');
    device.lut.values[0] = 1.5f;
    device.lut.values[1] = -32512.0f;
    const std::string text = device.getLutAsText(55, 0);
    EXPECT_EQ(text.substr(0, 11), "1.5;-32512;");
}

TEST(CDeviceNew, TheProtocolChoosesThePortOfItsSeries) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    PtyPair pty;
    // Protocol 0 builds a CSerialTrelvan port and protocol 1 a CSerial port, both opened on the
    // same pty; each construction shows the hourglass once.
    for (int protocol : {0, 1}) {
        CInterfaceSettings settings(pty.path());
        settings.protocol = protocol;
        FakeDevice device(settings);
        ASSERT_NE(device.getInterface(), nullptr);
        if (protocol == 0)
            EXPECT_NE(dynamic_cast<CSerialTrelvan*>(device.getInterface()), nullptr);
        else
            EXPECT_NE(dynamic_cast<CSerial*>(device.getInterface()), nullptr);
        EXPECT_TRUE(device.isInterfaceOpen());
        EXPECT_EQ(device.getInterfaceSettings()->getPortName(), pty.path());
        EXPECT_NE(device.getParamDump(), nullptr);
    }
    EXPECT_EQ(screen.hourglassOnCount(), 2);

    CInterfaceSettings otherKind(pty.path());
    // Interface type 1 yields no port at all.
    otherKind.interfaceType = 1;
    EXPECT_EQ(FakeDevice(otherKind).getInterface(), nullptr);
}

TEST(CDeviceNew, APortThatCannotBeCreatedEndsTheConstructorWithPlainText) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    // The path does not exist: protocol 0 throws a runtime_error with plain text, while protocol 1
    // constructs the device and reports the port as not open.
    CInterfaceSettings settings("/dev/tarvo-no-such-port");
    settings.protocol = 0;
    try {
        FakeDevice device(settings);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error while initiating Interface");
    }
    // The first-series port reports a failed open through its flag instead.
    settings.protocol = 1;
    FakeDevice device(settings);
    EXPECT_FALSE(device.isInterfaceOpen());
}

} // namespace

} // namespace devices_CDeviceNew_test

// The second-series EEPROM image: where the power-up values of "2.05.5" lie, how values are
// encoded, and the checksum over everything below 1044.

#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanImage.h"
#include "sim/TrelvanInstrument.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim_TrelvanImage_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds an instrument from the build's device database with a stepped clock of its own; the tests
// read its image bytes directly, not over a line.
std::shared_ptr<sim::TrelvanInstrument> make(sim::TrelvanConfig config = {}) {
    sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
    return sim::TrelvanInstrument::create(config, db, std::make_shared<sim::SteppedClock>());
}

TEST(TrelvanImage, HoldsThePowerUpValuesWhereTheMemoryMapPlacesThem) {
    sim::TrelvanConfig config;
    config.serial = 123456;
    const auto instrument = make(config);
    // Values read most significant byte first: serial 123456 is 0x0001E240 at 0x1000, and flow
    // range 100.0 is the single-precision 0x42C80000 at 0x1218.
    const struct {
        const char* what;
        std::size_t address;
        Bytes bytes;
    } cases[] = {
        {"serial 123456", 0x1000, {0x00, 0x01, 0xE2, 0x40}},
        {"flow divisor 10", 0x102B, {0x0A}},
        {"flow unit code 1 after the exponent 1", 0x1022, {0x01, 0x01}},
        {"zero cut 20", 0x1028, {0x00, 0x14}},
        {"lookup ident 1001", 0x100A, {0x00, 0x00, 0x03, 0xE9}},
        {"flow range 100.0", 0x1218, {0x42, 0xC8, 0x00, 0x00}},
        {"type code FMC", 0x1200, {'F', 'M', 'C', 0, 0, 0, 0, 0}},
        {"gas N2", 0x1210, {'N', '2', 0, 0, 0, 0, 0, 0}},
        {"unit text ml/min", 0x121C, {'m', 'l', '/', 'm', 'i', 'n', 0, 0}},
        // A table is kept from its last curve point down: full scale first.
        {"table 0 starts 32767, 32512", 0x0000, {0x7F, 0xFF, 0x7F, 0x00}},
        {"table 0 ends at -32512", 0x01FE, {0x81, 0x00}},
        {"table 7 starts at 32767", 0x0E00, {0x7F, 0xFF}},
        {"totaliser 0", 0x1304, {0, 0, 0, 0}},
        {"erased between parameters", 0x1004, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(instrument->readImage(c.address, c.bytes.size()), c.bytes);
    }
}

TEST(TrelvanImage, StoresAValidChecksumAfterTheConfiguredValues) {
    sim::TrelvanConfig config;
    // Parameter 99 lands at 0x1023, just after the exponent byte at 0x1022, and parameter 98 lands
    // at the divisor byte 0x102B.
    config.values = {{99, "2"}, {98, "7"}};
    const sim::TrelvanImage image = make(config).get()->image();
    EXPECT_EQ(image.bytes()[0x1023], 2);
    EXPECT_EQ(image.bytes()[0x102B], 7);
    EXPECT_EQ(image.storedChecksum(), image.checksum());

    // Parameter 241 sits on the checksum word itself, and its configured 4660 reads back as 0x12
    // 0x34.
    config.values = {{241, "4660"}};
    EXPECT_EQ(make(config)->readImage(sim::TrelvanImage::kChecksumAddress, 2), (Bytes{0x12, 0x34}));
}

TEST(TrelvanImage, ChecksumIsOnePlusTheSumBelow1044ModuloTheWord) {
    sim::TrelvanImage image;
    // Zeros below 0x1044 with non-zero bytes from 0x1044 on give 1, so the checksum word and what
    // follows it stay out of the sum.
    EXPECT_TRUE(image.write(0, Bytes(0x1044, 0x00)));
    EXPECT_TRUE(image.write(0x1044, {0xAB, 0xCD, 0x55}));
    EXPECT_EQ(image.checksum(), 1);
    // 0x1044 is 4164 bytes of 0xFF: 4164 × 255 + 1 = 1061821, and 1061821 − 16 × 65536 = 13245.
    EXPECT_TRUE(image.write(0, Bytes(0x1044, 0xFF)));
    EXPECT_EQ(image.checksum(), 13245);
    // 13245 is 0x33BD, stored at 0x1044 high byte first.
    image.storeChecksum();
    EXPECT_EQ(image.read(0x1044, 2), (Bytes{0x33, 0xBD}));
}

TEST(TrelvanImage, RefusesBytesOutsideItsEightKilobytes) {
    sim::TrelvanImage image;
    // A write or read reaching past 0x1FFF is refused as a whole: the two-byte write leaves 1 at
    // 0x1FFF, and partial reads come back empty.
    EXPECT_TRUE(image.write(0x1FFF, {1}));
    EXPECT_FALSE(image.write(0x1FFF, {1, 2}));
    EXPECT_EQ(image.read(0x1FFF, 1), Bytes{1});
    EXPECT_TRUE(image.read(0x1FFF, 2).empty());
    EXPECT_TRUE(image.read(0x2000, 1).empty());
}

TEST(TrelvanImage, EncodesEachCastTypeMostSignificantByteFirst) {
    // Cast 2 gives one byte, so 300 (0x12C) keeps 0x2C. Cast 7 pads missing list entries with zero
    // words, and cast 8 cuts the text to the register space.
    const struct {
        const char* text;
        int cast;
        unsigned registers;
        Bytes bytes;
    } cases[] = {
        {"300", 2, 1, {0x2C}},
        {"4660", 3, 1, {0x12, 0x34}},
        {"-2", 6, 1, {0xFF, 0xFE}},
        {"123456", 4, 2, {0x00, 0x01, 0xE2, 0x40}},
        {"1.5", 1, 2, {0x3F, 0xC0, 0x00, 0x00}},
        {"12;-2;", 7, 3, {0x00, 0x0C, 0xFF, 0xFE, 0x00, 0x00}},
        {"ABCDEFGHIJ", 8, 4, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sim::TrelvanImage::encode(c.text, c.cast, c.registers), c.bytes);
    }
}

} // namespace

} // namespace sim_TrelvanImage_test

// The Modbus RTU protocol without a line: request frames byte for byte, refused requests, the value
// conversions by cast type and the decoding of whole replies.

#include "comm/CModbus.h"

#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeInterfaceOwner.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace comm_CModbus_test {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

// Fill byte that shows which bytes a call wrote: anything still 0xAA was left alone.
constexpr std::uint8_t kUntouched = 0xAA;

// Each zero carries its leading space so the result can be appended after hex() text, as in "4E
// 32" + zeros(26).
std::string zeros(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " 00";
    return text;
}

// Each byte becomes two upper-case hex digits and a space, and the last space is dropped. byte[4]
// holds the two digits, the space and the terminator.
std::string hex(const Bytes& bytes) {
    std::string text;
    char byte[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        text += byte;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// A function-3 reply of slave 1 around `data` (the CRC is not looked at by the protocol).
Bytes readReply(const Bytes& data) {
    // The CRC bytes are left 00 00 since readValues does not check them.
    Bytes reply{0x01, 0x03, static_cast<std::uint8_t>(data.size())};
    reply.insert(reply.end(), data.begin(), data.end());
    reply.insert(reply.end(), {0x00, 0x00});
    return reply;
}

// Returns the caught chain so its entries can be inspected. If nothing is thrown, the test is
// failed and a freshly built chain is returned.
CExceptions catchChain(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "nothing raised";
    return CExceptions("", "", "", 0, -1);
}

class CModbusTest : public ::testing::Test {
protected:
    // The separator is reset around every test because one test switches it to ',' and float texts
    // elsewhere expect '.'.
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }

    Bytes build(int slave, int function, int start, int count, Texts values, int castType) {
        // Filling first means bytes past the returned length can never carry over from an earlier
        // build.
        frame.fill(kUntouched);
        const int length = modbus.buildRequest(frame.data(), slave, function, start, count, values, castType);
        return Bytes(frame.begin(), frame.begin() + length);
    }

    Bytes write(const std::string& text, int castType, int byteCount) {
        // The buffer has two bytes more than byteCount; they stay 0xAA if writeValue kept within
        // its count.
        Bytes bytes(static_cast<std::size_t>(byteCount) + 2, kUntouched);
        modbus.writeValue(text, bytes.data(), castType, byteCount);
        return bytes;
    }

    FakeScreenServices screen;
    FakeInterfaceOwner owner;
    CModbus modbus{&owner};
    std::array<std::uint8_t, 300> frame{};
};

} // namespace

TEST_F(CModbusTest, RequestFramesAreByteExact) {
    struct Case {
        const char* what;
        int function, start, count;
        Texts values;
        int castType;
        const char* frame;
    };
    // The read ends in the CRC 0x0F84 sent low byte first, and register 34 is 0x22. Function 6
    // writes one value whatever count says and sends any cast's text as a 16-bit integer, so -1 is
    // FF FF. An unsupported function gets no body, only the CRC of nothing, FF FF.
    const Case cases[] = {
        {"read 2 at 20", 3, 20, 2, {}, 0, "01 03 00 14 00 02 84 0F"},
        {"write 1 to 34", 6, 34, 0, {"1"}, 0, "01 06 00 22 00 01 E8 00"},
        {"signed list",
         16,
         100,
         3,
         {"1", "-1", "2"},
         99999999,
         "01 10 00 64 00 03 06 00 01 FF FF 00 02 18 CE"},
        {"function 6 takes any cast's text as an integer", 6, 34, 1, {"-1"}, 1, "01 06 00 22 FF FF 28 70"},
        {"another function is the bare CRC", 5, 34, 1, {"1"}, 0, "FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(build(1, c.function, c.start, c.count, c.values, c.castType)), c.frame);
    }
}

TEST_F(CModbusTest, Function16DeclaresTwoBytesPerRegisterAndFillsWhatItDoesNotWriteWithZeros) {
    struct Case {
        const char* what;
        int count;
        Texts values;
        int castType;
        std::string data;
    };
    // The body is zero before the values go in, so a text, float or record fills only its own
    // bytes, and cast 9 writes nothing, leaving zeros. The float list puts one float in each two
    // registers: 6 registers for 3 values.
    const Case cases[] = {
        {"text", 4, {"ABC"}, 8, "41 42 43 00 00 00 00 00"},
        {"float over four registers", 4, {"12.5"}, 1, "41 48 00 00 00 00 00 00"},
        {"record with a leading text", 14, {"N2"}, 15, "4E 32" + zeros(26)},
        {"float list, one float per two registers",
         6,
         {"1", "-2", "0.5"},
         99999998,
         "3F 80 00 00 C0 00 00 00 3F 00 00 00"},
        {"cast without a conversion", 2, {"7"}, 9, "00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes request = build(1, 16, 200, c.count, c.values, c.castType);
        // A function-16 request is 7 header bytes (address, function, start, count, byte count), 2
        // bytes per register and the CRC, so count 4 gives 17 bytes.
        ASSERT_EQ(request.size(), 9u + 2u * c.count);
        // Start 200 is 0xC8, and the byte count is twice the register count.
        EXPECT_EQ(hex(Bytes(request.begin(), request.begin() + 7)),
                  hex({0x01, 0x10, 0x00, 0xC8, 0x00, static_cast<std::uint8_t>(c.count),
                       static_cast<std::uint8_t>(2 * c.count)}));
        EXPECT_EQ(hex(Bytes(request.begin() + 7, request.end() - 2)), c.data);
    }
}

TEST_F(CModbusTest, ARequestTheInstrumentCouldNotTakeIsRefusedWithText502AndNoFrame) {
    struct Case {
        const char* what;
        int function, count;
        Texts values;
        int castType;
    };
    const Case cases[] = {
        {"function 6 without a value", 6, 1, {}, 0},
        {"function 16 without a value", 16, 2, {}, 1},
        {"signed list with too few values", 16, 3, {"1", "2"}, 99999999},
        {"function 6 beyond 16 bits", 6, 1, {"70000"}, 0},
        {"function 6 below -32768", 6, 1, {"-32769"}, 0},
        {"read of 126 registers", 3, 126, {}, 0},
        {"read of no register", 3, 0, {}, 0},
        {"write of 124 registers", 16, 124, Texts(124, "0"), 99999999},
        {"unsigned 16-bit beyond 65535", 16, 1, {"65536"}, 3},
        {"signed 16-bit beyond 32767", 16, 1, {"40000"}, 6},
        {"signed list item beyond 32767", 16, 2, {"1", "32768"}, 99999999},
        {"32-bit beyond 2^32-1", 16, 2, {"4294967296"}, 4},
        {"32-bit below -2^31", 16, 2, {"-2147483649"}, 4},
        {"float beyond single precision", 16, 2, {"1e39"}, 1},
        {"float in one register", 16, 1, {"1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.fill(kUntouched);
        // Each refusal comes as a chain whose last entry begins with text 502, has code 0 and
        // names class CModbus. Together with the next test this shows the limits: reads of 1 to
        // 125 registers, writes of up to 123, function 6 from -32768 to 65535, and a float needing
        // two registers.
        const CExceptions e = catchChain(
            [&] { modbus.buildRequest(frame.data(), 1, c.function, 100, c.count, c.values, c.castType); });
        ASSERT_FALSE(e.empty());
        // rfind at position 0 tests that the message starts with the text.
        EXPECT_EQ(e.back().getMessage().rfind(GetText(502), 0), 0u) << e.back().getMessage();
        EXPECT_EQ(e.back().getCode(), 0);
        EXPECT_EQ(e.back().getClassName(), "CModbus");
        // Every byte is still 0xAA, so the refusal came before anything was written.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), kUntouched), static_cast<long>(frame.size()))
            << "the send buffer was written";
    }
}

TEST_F(CModbusTest, TheEndsOfEachRegisterRangeAreAccepted) {
    struct Case {
        int function, count;
        Texts values;
        int castType;
        const char* data; // the bytes after the header: value of function 6, data of function 16
    };
    const Case cases[] = {
        {6, 1, {"-32768"}, 0, "80 00"},
        {6, 1, {"65535"}, 0, "FF FF"},
        {16, 1, {"-32768"}, 3, "80 00"},
        {16, 1, {"65535"}, 2, "FF FF"},
        {16, 1, {"32767"}, 6, "7F FF"},
        {16, 2, {"-2147483648"}, 4, "80 00 00 00"},
        {16, 2, {"4294967295"}, 4, "FF FF FF FF"},
        {16, 2, {"3.4028234e38"}, 1, "7F 7F FF FF"},
        {3, 125, {}, 0, "00 7D"},
        {16, 123, Texts(123, "-1"), 99999999, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.empty() ? std::to_string(c.count) : c.values[0]);
        Bytes request;
        ASSERT_NO_THROW(request = build(1, c.function, 100, c.count, c.values, c.castType));
        // The 123-value write is only checked to be accepted.
        if (!c.data)
            continue;
        // The value of function 6 sits after address, function and register (4 bytes), and
        // function-16 data after its 7-byte header. For the read, the two bytes checked are its
        // count, 125 = 0x7D.
        const auto first = request.begin() + (c.function == 16 ? 7 : 4);
        EXPECT_EQ(hex(Bytes(first, request.end() - 2)), c.data);
    }
}

TEST_F(CModbusTest, ReadValueConvertsTheRegisterBytesByCastType) {
    struct Case {
        Bytes bytes;
        int castType;
        int byteCount;
        const char* text;
    };
    // Casts 1 and 5 both read a 4-byte float and ignore any further bytes. Cast 6 reads 16 bits
    // signed, casts 2 and 3 read them unsigned, and cast 3 given 4 bytes reads only the first two.
    // A cast-8 text with no zero loses its last byte (8 bytes give 7 characters) but keeps all
    // four at byteCount 4. Cast 11 turns byte 0x80 into the euro sign, and cast 7 gives an empty
    // text.
    const Case cases[] = {
        {{0x7F, 0xC0, 0x00, 0x00}, 1, 4, "NaN"},
        {{0xFF, 0x80, 0x00, 0x00}, 1, 4, "-INF"},
        {{0x7F, 0x80, 0x00, 0x00}, 5, 4, "INF"},
        {{0x42, 0x48, 0x00, 0x00}, 1, 4, "50"},
        {{0x3D, 0xCC, 0xCC, 0xCD}, 5, 4, "0.1"},
        {{0x49, 0x96, 0xB4, 0x3F}, 1, 4, "1234568"},
        {{0x42, 0x48, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 1, 8, "50"},
        {{0xFF, 0xFE}, 6, 2, "-2"},
        {{0xFF, 0xFE}, 3, 2, "65534"},
        {{0xFF, 0xFE}, 2, 2, "65534"},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 4, 4, "4294967294"},
        {{0x00, 0x05, 0xFF, 0xFF}, 3, 4, "5"},
        {{0x57, 0xE4, 0x72, 0x6D, 0x65, 0x00, 0x00, 0x00}, 8, 8, "W\u00e4rme"},
        {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 8, 8, "ABCDEFG"},
        {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 8, 4, "ABCD"},
        {{0x80, 0x41, 0x00}, 11, 50, "\u20acA"},
        {{0x42, 0x48}, 7, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes) + " as " + std::to_string(c.castType));
        Bytes bytes = c.bytes;
        // Padding with zeros gives each read room past its listed bytes.
        bytes.resize(64, 0);
        const Bytes before = bytes;
        EXPECT_EQ(modbus.readValue(bytes.data(), c.castType, c.byteCount), c.text);
        // readValue only reads: the buffer must match its copy afterwards.
        EXPECT_EQ(bytes, before) << "the bytes read were changed";
    }
}

TEST_F(CModbusTest, AFloatIsShownWithTheUsersSeparator) {
    Bytes bytes{0x3F, 0xC0, 0x00, 0x00};
    SetDecimalSeparator(',');
    // 0x3FC00000 is 1.5, shown with the user's separator.
    EXPECT_EQ(modbus.readValue(bytes.data(), 1, 4), "1,5");
}

TEST_F(CModbusTest, ANumericCastGivenFewerBytesThanItsWidthIsAnErrorEndingInText511) {
    Bytes bytes{0x42, 0x48, 0x00, 0x00};
    // A float needs four bytes, so with two the call fails with a two-entry chain ending in text
    // 511. Writing a 16-bit value into one byte fails as well.
    const CExceptions e = catchChain([&] { modbus.readValue(bytes.data(), 1, 2); });
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e.back().getMessage(), GetText(511));
    EXPECT_THROW(write("1", 6, 1), CExceptions);
}

TEST_F(CModbusTest, WriteValueStoresTheValueMostSignificantFirstThenZeros) {
    struct Case {
        const char* text;
        int castType;
        int byteCount;
        const char* bytes; // byteCount bytes, then the two bytes after them untouched
    };
    // Infinity and NaN in any spelling are written as zeros. A signed 16-bit cast cuts -2.9 to -2
    // (FF FE), text that is no number writes 0, and 70000 as 32 bits is 00 01 11 70. Text is cut
    // at byteCount with no terminator. Cast 11 writes the euro sign as 0x80 and a character it
    // cannot map as 0x3F, and cast 9 writes nothing.
    const Case cases[] = {
        {"inf", 1, 4, "00 00 00 00 AA AA"},
        {"-Inf", 5, 4, "00 00 00 00 AA AA"},
        {"nan", 1, 4, "00 00 00 00 AA AA"},
        {"12.5", 1, 4, "41 48 00 00 AA AA"},
        {"12.5", 5, 6, "41 48 00 00 00 00 AA AA"},
        {"-2", 6, 2, "FF FE AA AA"},
        {"-2.9", 6, 2, "FF FE AA AA"},
        {"65534", 3, 2, "FF FE AA AA"},
        {"Error", 3, 2, "00 00 AA AA"},
        {"70000", 4, 4, "00 01 11 70 AA AA"},
        {"ABC", 8, 8, "41 42 43 00 00 00 00 00 AA AA"},
        {"W\u00e4rme", 8, 8, "57 E4 72 6D 65 00 00 00 AA AA"},
        {"ABCDEFGHIJ", 8, 8, "41 42 43 44 45 46 47 48 AA AA"},
        {"\u20ac\u65e5", 11, 4, "80 3F 00 00 AA AA"},
        {"1", 9, 4, "AA AA AA AA AA AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.castType));
        EXPECT_EQ(hex(write(c.text, c.castType, c.byteCount)), c.bytes);
    }
}

TEST_F(CModbusTest, ATextWrittenAsCast8ReadsBackTheSame) {
    Bytes bytes = write("W\u00e4rme", 8, 8);
    EXPECT_EQ(modbus.readValue(bytes.data(), 8, 8), "W\u00e4rme");
}

TEST_F(CModbusTest, CheckEchoComparesStartRegisterAndSecondWordUnsigned) {
    const Bytes echo{0x01, 0x10, 0x00, 0x14, 0x00, 0x02, 0x00, 0x00};
    // Bytes 2-3 are compared with the start and bytes 4-5 with the count, both as unsigned words:
    // 0xFFFE is 65534 and 0x8001 is 32769, not negative.
    EXPECT_TRUE(modbus.checkEcho(echo.data(), 20, 2));
    EXPECT_FALSE(modbus.checkEcho(echo.data(), 20, 3));
    EXPECT_FALSE(modbus.checkEcho(echo.data(), 21, 2));
    const Bytes high{0x01, 0x06, 0xFF, 0xFE, 0x80, 0x01, 0x00, 0x00};
    EXPECT_TRUE(modbus.checkEcho(high.data(), 65534, 32769));
}

TEST_F(CModbusTest, CalcCrcKeepsTheCrcOfTheLastFrame) {
    const Bytes request{0x01, 0x03, 0x00, 0x14, 0x00, 0x02};
    // calcCRC keeps its result in the object: 0x0F84 for these bytes, split into low 0x84 and high
    // 0x0F.
    modbus.calcCRC(static_cast<unsigned>(request.size()), request.data());
    EXPECT_EQ(modbus.getCRCLow(), 0x84);
    EXPECT_EQ(modbus.getCRCHigh(), 0x0F);
}

TEST_F(CModbusTest, TheLiveValueRecordIsReadByTheCastTypesOfTheOwnersRegisterMap) {
    // Cast type 13 reads the live record field by field, each by the type the owner's map gives
    // it. Here that is six 4-byte fields then three 2-byte fields, 30 bytes in all.
    owner.castTypes = {{FlowIst, ctFloat},   {Temperatur, ctFloat},    {Totalisator, ctUInt32},
                       {FlowSoll, ctFloat2}, {AnalogInput, ctFloat},   {VentilAuslastung, ctUInt32},
                       {Alarm, ctUInt16},    {HardwareError, ctInt16}, {ControlMode, ctUInt16}};
    const Bytes data{
        0x42, 0x48, 0x00, 0x00, // FlowIst 50
        0x41, 0xAC, 0x00, 0x00, // Temperatur 21.5
        0x00, 0x01, 0xE2, 0x40, // Totalisator 123456
        0x42, 0x20, 0x00, 0x00, // FlowSoll 40
        0xBF, 0x80, 0x00, 0x00, // AnalogInput -1
        0x00, 0x00, 0x00, 0x2A, // VentilAuslastung 42
        0x00, 0x03,             // Alarm 3
        0xFF, 0xFF,             // HardwareError -1
        0x00, 0x01,             // ControlMode 1
    };
    const Bytes reply = readReply(data);
    EXPECT_EQ(modbus.readValues(reply.data(), 13),
              (Texts{"50", "21.5", "123456", "40", "-1", "42", "3", "-1", "1"}));

    // Another device's map reads the same bytes differently.
    owner.castTypes[Totalisator] = ctFloat;
    owner.castTypes[HardwareError] = ctUInt16;
    // Read as a float, Totalisator's bytes 00 01 E2 40 are a tiny subnormal number shown in
    // exponent form. HardwareError's FF FF read unsigned is 65535.
    const Texts other = modbus.readValues(reply.data(), 13);
    EXPECT_EQ(other[2], "1.729987E-040");
    EXPECT_EQ(other[7], "65535");
}

TEST_F(CModbusTest, ReadValuesDecodesEveryCastTypeItKnows) {
    struct Case {
        const char* what;
        int castType;
        Bytes data;
        Texts texts;
    };
    Bytes record20(40, 0);
    // A record of 20 registers is 40 bytes: 16-bit 7, float 50, two 8-byte texts, a 32-bit
    // 4294967295, three 16-bit values and an 8-byte text, so 2+4+8+8+4+2+2+2+8 = 40.
    const Bytes r20{0x00, 0x07, 0x42, 0x48, 0x00, 0x00, 'T', 'A', 'G',  0,    0,    0,    0,    0,
                    'G',  'a',  's',  0,    0,    0,    0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01,
                    0x00, 0x02, 0x00, 0x03, 'x',  'y',  0,   0,   0,    0,    0,    0};
    // A record of 14 registers is 28 bytes, with texts shown from bytes 0, 12 and 20.
    Bytes record14(28, 0);
    record14[0] = 'A';
    record14[8] = 'Z'; // bytes 8 to 11 are not shown
    record14[12] = 'B';
    record14[20] = 'C';
    // A record of 35 registers is 70 bytes: a float (1.0) at 0, a 50-byte text at 4, and 8-byte
    // texts at 54 and 62.
    Bytes record35(70, 0);
    record35[0] = 0x3F;
    record35[1] = 0x80;
    std::fill(record35.begin() + 4, record35.begin() + 54, 'L'); // no zero: cut at 49 characters
    record35[54] = 'u';
    record35[62] = 'v';
    Bytes floats{0x3F, 0x80, 0, 0, 0x40, 0x00, 0, 0, 0xC0, 0x40, 0, 0};
    Texts signedList(64, "0");
    signedList[0] = "1";
    signedList[1] = "-1";
    signedList[63] = "2";
    // 128 bytes are 64 registers: 0x0001, 0xFFFF read signed as -1, zeros, and 0x0002 last.
    Bytes registers(128, 0);
    registers[1] = 1;
    registers[2] = registers[3] = 0xFF;
    registers[127] = 2;
    const Case cases[] = {
        {"float", 1, {0x42, 0x48, 0, 0}, {"50"}},
        {"unsigned", 3, {0xFF, 0xFE}, {"65534"}},
        {"text", 8, {'N', '2', 0, 0, 0, 0, 0, 0}, {"N2"}},
        {"record of 14", 15, record14, {"A", "B", "C"}},
        {"record of 20", 16, r20, {"7", "50", "TAG", "Gas", "4294967295", "1", "2", "3", "xy"}},
        {"record of 35", 17, record35, {"1", std::string(49, 'L'), "u", "v"}},
        {"float list", 99999998, floats, {"1", "2", "-3"}},
        {"signed list", 99999999, registers, signedList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes reply = readReply(c.data);
        const Bytes before = reply;
        EXPECT_EQ(modbus.readValues(reply.data(), c.castType), c.texts);
        EXPECT_EQ(reply, before) << "readValues wrote into the reply";
    }
    // No cast type in the table falls to the default box.
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(CModbusTest, TheListFormsReadTheirFixedNumberOfItemsWhateverTheByteCount) {
    // The byte count says 2, yet the signed list still yields 64 items and the float list 3; the
    // large zeroed buffer keeps those reads inside it. Item 0 is 0x7FFF = 32767.
    Bytes buffer(8000, 0);
    buffer[0] = 1;
    buffer[1] = 3;
    buffer[2] = 2;
    buffer[3] = 0x7F;
    buffer[4] = 0xFF;
    const Texts items = modbus.readValues(buffer.data(), 99999999);
    ASSERT_EQ(items.size(), 64u);
    EXPECT_EQ(items[0], "32767");
    EXPECT_EQ(items[1], "0");
    EXPECT_EQ(modbus.readValues(buffer.data(), 99999998).size(), 3u);
}

TEST_F(CModbusTest, AReplyWithByteCountZeroReadsAsZeroForEveryCastType) {
    const Bytes empty{0x00, 0x00, 0x00, 0x00, 0x00};
    // Byte count 0 gives {"0"} before the cast type is looked at, so even the unknown 42 shows no
    // box.
    for (const int castType : {1, 3, 8, 13, 16, 99999999, 42}) {
        SCOPED_TRACE(castType);
        EXPECT_EQ(modbus.readValues(empty.data(), castType), Texts{"0"});
    }
    EXPECT_TRUE(screen.boxes().empty()) << "a zero byte count never reaches the cast type";
}

TEST_F(CModbusTest, AnUnknownCastTypeShowsTheDefaultBoxOnceAndReadsAsZero) {
    // With a nonzero byte count the unknown cast 42 reaches the default branch: one OK box is
    // shown, then {"0"} is returned.
    const Bytes reply = readReply({0x00, 0x05});
    EXPECT_EQ(modbus.readValues(reply.data(), 42), Texts{"0"});
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, "Default Cast Type");
    EXPECT_EQ(screen.boxes()[0].caption, "Default");
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
}

TEST_F(CModbusTest, AFailedConversionInAReplyEndsInText510) {
    // A register map giving a float for a two-byte field of the live record.
    owner.castTypes[Alarm] = ctFloat;
    const Bytes reply = readReply(Bytes(30, 0));
    // A float needs four bytes but Alarm is a two-byte field, so readValue fails with text 511 and
    // readValues wraps it in text 510, three entries in all.
    const CExceptions e = catchChain([&] { modbus.readValues(reply.data(), 13); });
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].getMessage(), GetText(511));
    EXPECT_EQ(e[2].getMessage(), GetText(510));
}

} // namespace comm_CModbus_test

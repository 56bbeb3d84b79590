// A first-series reply as the port and the protocol take it: the judgement against the request sent
// (comm/ModbusFrame), then, for a usable function-3 reply, the values by cast type (CModbus::readValues)
// from the port's receive buffer, as the drivers decode them. A value that cannot be decoded is a
// CExceptions.
//
// Input: cast type, registers asked, flags (bit 0: append the right CRC, so the fuzzer gets past it;
// bits 1-2: function 3, 6 or 16), the request's slave address, the live record's flow cast type, then
// the reply.

#include "FuzzProgramFolder.h"

#include "comm/CInterface.h"
#include "comm/CModbus.h"
#include "comm/ModbusFrame.h"
#include "foundation/CExceptions.h"
#include "support/FakeInterfaceOwner.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kHeader = 5;

int castTypeOf(std::uint8_t selector) {
    const int cast = selector % 21;
    return cast == 19 ? ctFloatList : cast == 20 ? ctInt16List : cast;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader)
        return 0;
    const int castType = castTypeOf(data[0]);
    static constexpr std::array<std::uint8_t, 3> kFunctions{3, 6, 16};
    TModbusRequest request;
    request.function = kFunctions[(data[2] >> 1) % kFunctions.size()];
    request.registers =
        request.function == 3 ? static_cast<std::uint16_t>(1 + data[1] % CModbus::kMaxReadRegisters) : 0;
    request.address = data[3];

    // The port receives into its buffer of kBufferSize bytes; nothing reads past it.
    std::vector<std::uint8_t> buffer(CInterface::kBufferSize, 0);
    std::size_t length = std::min<std::size_t>(size - kHeader, buffer.size() - 2);
    std::copy(data + kHeader, data + kHeader + length, buffer.begin());
    if (data[2] & 1) {
        const std::uint16_t crc = ModbusCrc16(buffer.data(), length);
        buffer[length++] = static_cast<std::uint8_t>(crc & 0xFF);
        buffer[length++] = static_cast<std::uint8_t>(crc >> 8);
    }
    const int replyLength = static_cast<int>(length);

    CheckModbusReply(buffer.data(), replyLength, nullptr);
    const TFrameCheck check = CheckModbusReply(buffer.data(), replyLength, &request);
    FrameCheckText(check);
    const bool refusal = IsModbusExceptionFrame(buffer.data(), replyLength, &request);
    if (check != TFrameCheck::Ok || refusal || request.function != 3)
        return 0;

    FakeInterfaceOwner owner;
    owner.castTypes = {{FlowIst, static_cast<enumCastType>(castTypeOf(data[4]))},
                       {Temperatur, ctFloat},
                       {Totalisator, ctFloat},
                       {FlowSoll, ctFloat},
                       {AnalogInput, ctFloat},
                       {VentilAuslastung, ctFloat},
                       {Alarm, ctUInt16},
                       {HardwareError, ctUInt16},
                       {ControlMode, ctUInt16}};
    CModbus modbus(&owner);
    try {
        modbus.readValues(buffer.data(), castType);
    } catch (const CExceptions&) {
    }
    return 0;
}

// The second series' replies as the driver's command lines take them (drivers/CTrelvanCommands over
// comm/CSerialTrelvan, values through CProtocolTrelvan): echoes, EEPROM bytes in hexadecimal, the
// tick count, the bulk image and write confirmations, from a scripted line. The drivers' waits pass
// at once. Unusable replies are CExceptions (line faults) or the port's integer codes.
//
// Input: operation, two parameters, flags (bit 0: throwOnError), then the line's script as chunks:
// a length byte and that many bytes; length 0 is a silence that ends a read.

#include "FuzzProgramFolder.h"

#include "comm/CInterfaceSettings.h"
#include "comm/CProtocolTrelvan.h"
#include "comm/CSerialTrelvan.h"
#include "drivers/CTrelvanCommands.h"
#include "foundation/CExceptions.h"
#include "platform/Clock.h"
#include "support/FakeSerialLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace {
constexpr std::size_t kHeader = 4;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    // The bulk read leaves its dump in the working folder.
    std::filesystem::current_path(programFolder.folder());
    platform::setInstantSleepForTesting(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader)
        return 0;
    const int operation = data[0] % 5;
    const int a = data[1];
    const int b = data[2];
    const bool throwOnError = (data[3] & 1) != 0;

    auto line = std::make_shared<FakeSerialLine>();
    for (std::size_t i = kHeader; i < size;) {
        const std::size_t length = data[i++];
        if (length == 0) {
            line->queueSilence();
            continue;
        }
        const std::size_t end = std::min(size, i + length);
        line->queueReply(FakeSerialLine::Bytes(data + i, data + end));
        i = end;
    }

    CInterfaceSettings settings("/dev/ttyFUZZ");
    settings.protocol = 0;
    try {
        CSerialTrelvan port(nullptr, "", settings, [line] { return line; });
        CProtocolTrelvan protocol;
        CTrelvanCommands commands(port);
        commands.setProtocol(&protocol);
        switch (operation) {
        case 0:
            commands.readEepromBytes(0x1000 + a, 1 + b % 8, b / 8 % 13, throwOnError);
            break;
        case 1:
            commands.readFlowTicks();
            break;
        case 2: {
            std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize);
            commands.readEeprom(image.data(), CTrelvanCommands::hex(static_cast<unsigned>(a * 4 + b % 4)));
            break;
        }
        case 3:
            commands.writeEepromBytes(0x1218, b % 2 ? "1.5" : "FMC", 1 + a % 8, 1 + b / 2 % 8, throwOnError);
            break;
        default:
            commands.sendSetInterface();
            break;
        }
    } catch (const CExceptions&) {
    } catch (int) {
    }
    return 0;
}

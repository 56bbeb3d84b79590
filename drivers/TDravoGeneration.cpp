/*
 * Maps a generation number to its row in the generations table, and tells whether a function kind
 * is enabled in a FunctionsSelected word for that generation.
 */
#include "drivers/TDravoGeneration.h"

#include "drivers/DriverIdSets.h"

#include <stdexcept>
#include <string>

namespace drivers {
namespace {

const TDravoGeneration kGenerations[] = {
    {4, "CDeviceDravo4", "4.4.12", kAlwaysReadGen4, kAlwaysWrittenGen4, 7, false},
    {5, "CDeviceDravo5", "5.4.15", kAlwaysReadGen5, kAlwaysWrittenGen5, 7, false},
    {6, "CDeviceDravo6", "6.0.10", kAlwaysReadGen6, kAlwaysWrittenGen6, 8, true},
};

// Bits of FunctionsSelected (45) by function kind; kind 2 marks a controller.
int functionBit(int kind) {
    // Kinds outside 2 to 8 get no bit, so the test on them is always false.
    switch (kind) {
    case 2:
        return 0x01;
    case 3:
        return 0x10;
    case 4:
        return 0x20;
    case 5:
        return 0x02;
    case 6:
        return 0x04;
    case 7:
        return 0x08;
    case 8:
        return 0x40;
    default:
        return 0;
    }
}

constexpr int kGeneration3 = 3;
constexpr int kControllerKind = 2;

} // namespace

bool FunctionInWord(int deviceType, int functions, int kind) {
    // Generation 3 accepts only the controller kind: with functions 0x10, kind 3 is false. A type
    // without a row leaves lastKind at 0, which refuses every kind.
    int lastKind = 0;
    if (deviceType == kGeneration3)
        lastKind = kControllerKind;
    else
        for (const TDravoGeneration& generation : kGenerations)
            if (generation.deviceType == deviceType)
                lastKind = generation.lastFunctionKind;
    if (kind < 2 || kind > lastKind)
        return false;
    return (functions & functionBit(kind)) != 0;
}

// Generation 3 has no row here, so it raises out_of_range like any other unknown type.
const TDravoGeneration& DravoGeneration(int deviceType) {
    for (const TDravoGeneration& generation : kGenerations)
        if (generation.deviceType == deviceType)
            return generation;
    throw std::out_of_range("no first-series driver of generation " + std::to_string(deviceType));
}

} // namespace drivers

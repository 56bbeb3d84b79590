/*
 * Gives the fixed number of 16-bit registers each cast type occupies, and builds from it the
 * per-device map of cast type to row. CastTypeTable walks every enum value from ctFloat to
 * ctBlock258 and asks CastRegisterCount for each one.
 */
#include "devices/TCastSetMb.h"

std::uint16_t CastRegisterCount(enumCastType castType) {
    switch (castType) {
    case ctFloat:
        return 2;
    case ctUInt16Byte:
        return 1;
    case ctUInt16:
        return 1;
    case ctUInt32:
        return 2;
    case ctFloat2:
        return 2;
    case ctInt16:
        return 1;
    case ctBlock256:
        return 256;
    case ctText8:
        return 4;
    case ctBlock8:
        return 8;
    case ctBlock16:
        return 16;
    case ctText50:
        return 25;
    case ctBlock7:
        return 7;
    case ctLiveValues:
        return 15;
    case ctBlock10:
        return 10;
    case ctRecord14:
        return 14;
    case ctRecord20:
        return 20;
    case ctRecord35:
        return 35;
    case ctBlock258:
        return 258;
    // The list forms have no fixed size, so they fall through to 0.
    case ctFloatList:
    case ctInt16List:
        break;
    }
    return 0;
}

std::map<enumCastType, TCastSetMb> CastTypeTable() {
    std::map<enumCastType, TCastSetMb> table;
    // Any value in this range that is not a case above still gets a row, with count 0.
    for (std::int32_t value = ctFloat; value <= ctBlock258; ++value) {
        const auto castType = static_cast<enumCastType>(value);
        table[castType] = TCastSetMb{castType, CastRegisterCount(castType)};
    }
    return table;
}

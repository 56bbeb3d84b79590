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

} // namespace

const TDravoGeneration& DravoGeneration(int deviceType) {
    for (const TDravoGeneration& generation : kGenerations)
        if (generation.deviceType == deviceType)
            return generation;
    throw std::out_of_range("no first-series driver of generation " + std::to_string(deviceType));
}

} // namespace drivers

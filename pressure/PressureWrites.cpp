/*
 * Turns an unconfirmed instrument write into a thrown UnconfirmedWrite naming the order id, so a
 * sequence of writes stops at the first false answer.
 */
#include "pressure/PressureWrites.h"

#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "shell/LineLost.h"

namespace pressure {

namespace {
constexpr int kTextNotConfirmed = 1340;
}

void RequireConfirmed(const CDeviceNew& device, bool written, int orderId, const std::string& className) {
    if (!written)
        throw UnconfirmedWrite(&device, GetText(kTextNotConfirmed) + std::to_string(orderId), className, EXC_WHERE);
}

} // namespace pressure

#include "pressure/PressureWrites.h"

#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"

namespace pressure {

namespace {
constexpr int kTextNotConfirmed = 1340;
}

void RequireConfirmed(bool written, int orderId, const std::string& className) {
    if (!written)
        throw CExceptions(GetText(kTextNotConfirmed) + std::to_string(orderId), className, EXC_WHERE, 0);
}

} // namespace pressure

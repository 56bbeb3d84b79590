/*
 * Builds the one message that names every controller that kept its set-point, each by its serial
 * and, when known, its set-point.
 */
#include "shell/KeptSetpoints.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

namespace {

// "These instruments kept their set-point, gas may still be flowing: %s"; "%s (set-point %s)".
constexpr int kTextSetpointsKept = 1640;
constexpr int kTextSerialWithSetpoint = 2251;

} // namespace

std::string KeptSetpointsText(const std::vector<TKeptSetpoint>& kept) {
    if (kept.empty())
        return {};
    std::string names;
    for (const TKeptSetpoint& each : kept) {
        const std::string named =
            each.setpoint
                ? FormatIntegers(GetText(kTextSerialWithSetpoint),
                                 {each.serial, FormatDecimal("0.###", static_cast<double>(*each.setpoint))})
                : each.serial;
        // Entries are joined with a comma and a space, in the order given: two entries A and B
        // with no set-points give the list "A, B".
        names += (names.empty() ? "" : ", ") + named;
    }
    return FormatIntegers(GetText(kTextSetpointsKept), {names});
}

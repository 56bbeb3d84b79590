/*
 * Builds a signal set-up from given values, moving the three texts into their fields.
 */
#include "mixer/TGasMixSetup.h"

#include <utility>

// Each field takes only its own parameter, so declaration-order initialization never reads a
// moved-from string.
TGasMixSetup::TGasMixSetup(std::string channelIndex, std::string signalName, std::string description,
                           std::int32_t color, bool showInView, double percentage, std::int32_t signalState)
    : channelIndex(std::move(channelIndex)), Description(std::move(description)), Color(color),
      ShowInView(showInView), SignalName(std::move(signalName)), Percentage(percentage),
      SignalState(signalState) {}

/*
 * Builds a signal set-up; the texts are taken by value and moved into the fields, so a temporary
 * passed in costs no copy.
 */
#include "logger/TSignalSetup.h"

#include <utility>

TSignalSetup::TSignalSetup(std::string channelIndex, std::string signalName, std::string description,
                           std::int32_t color, bool showInView)
    : channelIndex(std::move(channelIndex)), SignalName(std::move(signalName)),
      Description(std::move(description)), Color(color), ShowInView(showInView) {}

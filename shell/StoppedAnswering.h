#pragma once
// What polling and an instrument's timer do with an instrument that stopped answering (the port's
// limit of missed replies, an instrument that gave up, a line that has gone): it is switched off, its
// grid row says "off" and "timeout", and the user is told in one box (caption 641). On a line that
// has gone, every instrument listed on its port goes off with it, and the box names the port and all
// of them: the loss of a line is one event, told by whoever meets it first (the port in whatever
// operation, a poll, a timer, a run's notice) and by no one after. User-interface thread.

#include "devices/TDeviceListEntry.h"

#include <string>
#include <vector>

class CDeviceNew;
class IMainWindowServices;

struct TStoppedAnswering {
    // The serial numbers switched off, in the order of the device list.
    std::vector<std::string> off;
    // The box's text; empty when the gone line was told already.
    std::string box;
};

// Switches `device` (listed as `serial`) off, and on a gone line every other listed instrument on its
// port that is still on; marks their rows in `window`'s grid (when there is one). `integerCode` is the
// port's integer (10000, 10002) or 0; `portFailure` the port's words for a failed transfer, if any.
TStoppedAnswering SwitchOffStoppedInstrument(CDeviceNew& device, const std::string& serial, int integerCode,
                                             const std::string& portFailure,
                                             const std::vector<TDeviceListEntry>& listed,
                                             IMainWindowServices* window);

// The port's own meeting with a gone line, in any operation, a poll or a timer's reading: every
// listed instrument on `path` that is still on goes off, its row marked, and the box is the one
// polling gives, naming the port and them, with `portFailure` (the port's words for the transfer).
// Nothing is switched off (`off` empty) when no instrument listed on the path is on.
TStoppedAnswering SwitchOffGoneLine(const std::string& path, const std::string& portFailure,
                                    const std::vector<TDeviceListEntry>& listed, IMainWindowServices* window);

// A gone line whose loss a run's worker told in its notice (the worker cannot switch instruments off):
// on the user-interface thread, every listed instrument on `path` that is still on and whose port
// still holds the gone line goes off, its row marked, without a box. The serial numbers switched off,
// in the order of the list.
std::vector<std::string> SwitchOffToldLine(const std::string& path,
                                           const std::vector<TDeviceListEntry>& listed,
                                           IMainWindowServices* window);

inline constexpr int kCaptionNoAnswer = 641;

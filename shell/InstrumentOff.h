#pragma once
// Nothing talks to an instrument that is off. Polling passes over it, and every other source of
// requests (a page's button, a window's Apply, a measurement, a menu entry) asks here before its
// first request and sends nothing: the user switches the instrument on first (the grid's menu), and
// the switch-on reads it afresh. The rule sits at each source and not in the drivers because the
// switch-on itself, the bus search and the ask at an address in doubt must still reach an instrument
// that is off. Each source says so in the way its neighbours do. User-interface thread.

#include <string>

class CDeviceNew;

// Whether the instrument is listed and switched off. The external instrument (its readings are
// typed) is on no line and never off; nor is no instrument.
bool InstrumentIsOff(const CDeviceNew* device);

// How a source that refuses says so.
enum class EOffRefusal {
    // The balloon a tab click on it gives, at the main window's tab row (647): a page of the main
    // window, or a command of it.
    TabRowBalloon,
    // A box with the tab row's words (647): a window of its own over the main window.
    Box,
    // A box naming the instrument (2239): where the operation works with several instruments (the
    // correction workbench), so the user learns which one is off.
    BoxNamingIt,
};

// True, after saying so in the way asked, when the instrument is off (InstrumentIsOff): the caller
// then sends it nothing.
bool RefusedWhileOff(CDeviceNew* device, EOffRefusal how);

// What an instrument is shown with where a source shows it rather than acts on it (a chooser's entry,
// a channel's name, the signals offered for it): asked of the instrument while it is on; while it is
// off, what the program already knows of it, and it is sent nothing.
// The text the program last read of the value, or had confirmed as written (the parameter cache);
// empty when it knows none (never read since the instrument came back, a write went unanswered, no
// such value).
std::string KnownText(const CDeviceNew& device, int orderId);
// The instrument's text of the value: read as getValueAsString reads it (its failures raised) while
// the instrument is on, KnownText while it is off.
std::string TextUnlessOff(CDeviceNew& device, int orderId);
// Whether the instrument has the function of that kind (2 a controller): asked of it while it is on
// (isFunctionAvailable), from the function word last read of it while it is off; false while nothing
// is known of that word.
bool FunctionUnlessOff(CDeviceNew& device, int kind);

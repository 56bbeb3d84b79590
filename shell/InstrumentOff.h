#pragma once
// Nothing talks to an instrument that is off. Polling passes over it, and every other source of
// requests (a page's button, a window's Apply, a measurement, a menu entry) asks here before its
// first request and sends nothing: the user switches the instrument on first (the grid's menu), and
// the switch-on reads it afresh. The rule sits at each source and not in the drivers because the
// switch-on itself, the bus search and the ask at an address in doubt must still reach an instrument
// that is off. Each source says so in the way its neighbours do. User-interface thread.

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

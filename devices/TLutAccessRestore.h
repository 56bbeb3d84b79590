#pragma once
// Puts an instrument's LutAccess back on the table it measures with (LutSelect) when it goes, on
// every way out: an operation that walks or writes other tables holds one for its whole length, so
// that what the program reads afterwards is the selected table's, whether it ended well or not. An
// operation that wrote no LutAccess (refused before anything went out) leaves the line untouched.

#include "devices/CDeviceNew.h"

class TLutAccessRestore {
public:
    explicit TLutAccessRestore(CDeviceNew& device) : device_(device), writesBefore_(device.lutAccessWrites()) {}
    ~TLutAccessRestore() {
        if (device_.lutAccessWrites() != writesBefore_ || device_.lutAccessAstray())
            device_.restoreLutAccess();
    }
    TLutAccessRestore(const TLutAccessRestore&) = delete;
    TLutAccessRestore& operator=(const TLutAccessRestore&) = delete;

private:
    CDeviceNew& device_;
    const unsigned writesBefore_;
};

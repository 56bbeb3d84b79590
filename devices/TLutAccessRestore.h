#pragma once
// Puts an instrument's LutAccess back on the table it measures with (LutSelect) when it goes, on
// every way out: an operation that walks or writes other tables holds one for its whole length, so
// that what the program reads afterwards is the selected table's, whether it ended well or not.

#include "devices/CDeviceNew.h"

class TLutAccessRestore {
public:
    explicit TLutAccessRestore(CDeviceNew& device) : device_(device) {}
    ~TLutAccessRestore() { device_.restoreLutAccess(); }
    TLutAccessRestore(const TLutAccessRestore&) = delete;
    TLutAccessRestore& operator=(const TLutAccessRestore&) = delete;

private:
    CDeviceNew& device_;
};

#pragma once
// One walk over an instrument's lookup tables (CDeviceNew::beginLutWalk): an operation that moves
// LutAccess to read or write other tables holds one for its whole length. Inside it, the table-bound
// values read and written are those of the table the operation set; when the outermost walk goes,
// on every way out, the driver puts LutAccess back on the table the instrument measures with.
//
//     TLutWalk walk(device);
//     ... device.setValueAsFloat(LutAccess, k, true); device.getValueAsInt(LookupIdent, true); ...
//     if (!walk.end())   // optional: the put-back was not confirmed, the access is astray
//         ...            // (the next table-bound read or write puts it back first)

#include "devices/CDeviceNew.h"

class TLutWalk {
public:
    explicit TLutWalk(CDeviceNew& device) : device_(&device) { device_->beginLutWalk(); }
    ~TLutWalk() { end(); }
    TLutWalk(const TLutWalk&) = delete;
    TLutWalk& operator=(const TLutWalk&) = delete;

    // Ends the walk now rather than when it goes; what CDeviceNew::endLutWalk says: false when the
    // instrument did not confirm the put-back. A second call says the same as the first.
    bool end() noexcept {
        if (device_) {
            back_ = device_->endLutWalk();
            device_ = nullptr;
        }
        return back_;
    }

private:
    CDeviceNew* device_;
    bool back_ = true;
};

/*
 * Keeps at most one pending device write under a mutex. Replace overwrites it and stamps it with a
 * new sequence number. Execute works on a copy taken by Get and clears the pending write only if
 * no Replace came in while it ran.
 */
#include "logger/CPendingWrite.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "platform/Trace.h"

#include <algorithm>
#include <memory>

void CPendingWrite::Replace(const std::string& serial, const std::string& value, std::int32_t orderId) {
    std::lock_guard lock(mutex_);
    // The sequence number tells a newer write apart even when its serial, value and order match
    // the old one.
    pending_ = TWrite{serial, value, orderId, ++sequence_};
}

CPendingWrite::TWrite CPendingWrite::Get() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void CPendingWrite::Execute(const TWrite& write, std::initializer_list<std::int32_t> acceptedIds,
                            const std::string& owner, const TGive& give) {
    // An order id outside the accepted list is not executed and remains pending.
    if (write.serial.empty() ||
        std::find(acceptedIds.begin(), acceptedIds.end(), write.orderId) == acceptedIds.end())
        return;
    try {
        const std::shared_ptr<CDeviceNew> device =
            CDeviceContainer::getInstance()->getDeviceByName(write.serial);
        if (!device)
            return;
        const auto written = [&] { return device->setValue(write.orderId, write.value, true); };
        // A write the instrument did not confirm is no write: it is tried again before the next sample.
        if (!(give ? give(*device, write, written) : written()))
            return;
        std::lock_guard lock(mutex_);
        // A Replace made during the write keeps the newer write pending. Clearing the serial marks
        // that nothing is pending, since Execute ignores an empty serial.
        if (pending_.sequence == write.sequence)
            pending_.serial.clear();
    } catch (...) {
        platform::trace(owner + "::ExecutePendingWrite: the write to " + write.serial +
                        " failed and stays pending");
    }
}

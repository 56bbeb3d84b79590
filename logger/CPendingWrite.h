#pragma once
// One device write handed over from the user-interface thread to a recording worker, which performs
// it before its next sample. A newer write replaces the pending one; the sequence number tells the
// worker whether the write it performed is still the pending one, so that only then is it cleared.
// Its own lock is taken only to replace, copy or clear the write, never across the instrument request.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>

class CDeviceNew;

class CPendingWrite {
public:
    // An empty serial number: nothing pending.
    struct TWrite {
        std::string serial;
        std::string value;
        std::int32_t orderId = 0;
        std::uint64_t sequence = 0;
    };

    // Replaces the pending write.
    void Replace(const std::string& serial, const std::string& value, std::int32_t orderId);
    TWrite Get() const;
    // How the value goes to the instrument: `write` is the driver's own write (true when confirmed); a
    // recorder that keeps note of what it gives its instruments runs it through that note.
    using TGive =
        std::function<bool(CDeviceNew& device, const TWrite& pending, const std::function<bool()>& write)>;

    // Writes the value to the listed instrument when its id is one of the accepted ones, and clears
    // the pending write if it is still this one. An instrument not listed, another id, a failure or
    // a refusal leave it pending; a failure is traced under the owner's name, nothing is reported.
    // `give` (when given) carries the write out.
    void Execute(const TWrite& write, std::initializer_list<std::int32_t> acceptedIds,
                 const std::string& owner, const TGive& give = {});

private:
    mutable std::mutex mutex_; // pending_ and sequence_
    TWrite pending_;
    std::uint64_t sequence_ = 0;
};

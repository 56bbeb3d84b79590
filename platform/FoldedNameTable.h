#pragma once
// Where each name of a section is, found without regard to case: an open-addressed table of places
// (entry or line numbers) under the hashes of the names' folded spellings. The names stay where
// their owner keeps them and a lookup compares with the owner's own test, so a section of a million
// keys costs eight bytes a slot and no heap block per key.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class FoldedNameTable {
public:
    static constexpr std::uint32_t npos = UINT32_MAX;

    // The hash of the name as `fold` spells it byte by byte.
    template <typename Fold> static std::uint32_t hash(std::string_view name, Fold fold) {
        std::uint64_t h = 14695981039346656037ull; // FNV-1a, then a final mix for the slot bits
        for (const char c : name) {
            h ^= static_cast<unsigned char>(fold(c));
            h *= 1099511628211ull;
        }
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return static_cast<std::uint32_t>(h);
    }

    // The place stored under `hash` for which `same(place)` holds, or npos.
    template <typename Same> std::uint32_t find(std::uint32_t hash, Same same) const {
        if (slots_.empty())
            return npos;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.place == npos)
                return npos;
            if (slot.hash == hash && same(slot.place))
                return slot.place;
        }
    }

    // Adds a place; the caller has found none for its name.
    void insert(std::uint32_t hash, std::uint32_t place) {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        put(hash, place);
        ++count_;
    }

    void clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t place = npos; // npos: free
    };

    void put(std::uint32_t hash, std::uint32_t place) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        while (slots_[i].place != npos)
            i = (i + 1) & mask;
        slots_[i] = {hash, place};
    }

    // Never more than half full, so a search ends at a free slot soon.
    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.place != npos)
                put(slot.hash, slot.place);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace platform

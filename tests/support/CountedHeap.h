#pragma once
// Every C++ allocation of the program counted where it passes, so a test or a benchmark sees the
// heap's peak as it is reached instead of guessing it from before and after. Include this header in
// exactly one file of an executable: it replaces the global allocation functions, which the language
// allows only once per program and only at global scope.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

// What the heap holds now, by the C library's own count (blocks in use plus mapped ones).
inline std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The bytes held through new, the most held since the last Restart, and the heap in use sampled each
// time that most passes another MiB (a peak between two samples is missed by less than the MiB).
struct CountedHeap {
    static inline std::atomic<long long> live{0};
    static inline std::atomic<long long> peak{0};
    static inline std::atomic<long long> nextSample{0};
    static inline std::atomic<std::size_t> sampled{0};

    static void Add(void* block) {
        const long long now = live += static_cast<long long>(malloc_usable_size(block));
        long long was = peak.load(std::memory_order_relaxed);
        while (now > was && !peak.compare_exchange_weak(was, now, std::memory_order_relaxed)) {
        }
        long long next = nextSample.load(std::memory_order_relaxed);
        if (now >= next && nextSample.compare_exchange_strong(next, now + (1 << 20))) {
            const std::size_t heap = HeapInUse();
            std::size_t most = sampled.load();
            while (heap > most && !sampled.compare_exchange_weak(most, heap)) {
            }
        }
    }
    static void Remove(void* block) { live -= static_cast<long long>(malloc_usable_size(block)); }
    static void Restart() {
        peak = live.load();
        nextSample = live.load() + (1 << 20);
        sampled = HeapInUse();
    }
};

} // namespace testsupport

void* operator new(std::size_t size) {
    void* block = std::malloc(size > 0 ? size : 1);
    if (!block)
        throw std::bad_alloc();
    testsupport::CountedHeap::Add(block);
    return block;
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* block) noexcept {
    if (!block)
        return;
    testsupport::CountedHeap::Remove(block);
    std::free(block);
}
void operator delete[](void* block) noexcept {
    ::operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    ::operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    ::operator delete(block);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    ::operator delete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    ::operator delete(block);
}

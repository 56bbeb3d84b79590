#pragma once
// Every allocation of the program counted where it passes, so a test or a benchmark sees the heap's
// peak as it is reached instead of guessing it from before and after. Include this header in exactly
// one file of an executable: it replaces the allocation functions, which a program may do only once
// and only at global scope.
//
// Without a sanitizer the C library's own malloc family is replaced (calling glibc's internal entry
// points), so the blocks Qt and the C library take are counted too. Under a sanitizer, which owns
// malloc, only the C++ allocation functions are replaced; what Qt takes with malloc is then missed.

#include "platform/StableColumn.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESTSUPPORT_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESTSUPPORT_COUNTS_MALLOC 0
#endif
#endif
#ifndef TESTSUPPORT_COUNTS_MALLOC
#define TESTSUPPORT_COUNTS_MALLOC 1
#endif

namespace testsupport {

// The bytes held, and the most held since the last Restart. Counting costs a few atomic operations per
// block: a benchmark that times other things switches it off meanwhile (Count(false)); the figures
// are then good for what changes while it is on, from a fresh start (Restart) on.
struct CountedHeap {
    static constexpr bool countsMalloc = TESTSUPPORT_COUNTS_MALLOC != 0;
    static inline std::atomic<long long> live{0};
    static inline std::atomic<long long> peak{0};
    static inline std::atomic<bool> counting{true};
    // Blocks taken so far (each allocation once, a block that realloc moves again).
    static inline std::atomic<long long> blocks{0};

    static void Count(bool on) { counting.store(on, std::memory_order_relaxed); }
    static void Add(void* block) {
        if (!block || !counting.load(std::memory_order_relaxed))
            return;
        blocks.fetch_add(1, std::memory_order_relaxed);
        const long long now = live += static_cast<long long>(malloc_usable_size(block));
        long long was = peak.load(std::memory_order_relaxed);
        while (now > was && !peak.compare_exchange_weak(was, now, std::memory_order_relaxed)) {
        }
    }
    static void Remove(void* block) {
        if (block && counting.load(std::memory_order_relaxed))
            live -= static_cast<long long>(malloc_usable_size(block));
    }
    static void Restart() { peak = live.load(); }
    // Pages backed outside the heap for the program's growing columns (CStableColumn), counted as
    // heap: they are what the columns hold.
    static void AddBytes(long long bytes) {
        if (!counting.load(std::memory_order_relaxed))
            return;
        const long long now = live += bytes;
        long long was = peak.load(std::memory_order_relaxed);
        while (now > was && !peak.compare_exchange_weak(was, now, std::memory_order_relaxed)) {
        }
    }
};

inline const bool countsColumns = (CStableColumn::SetBackingObserver(&CountedHeap::AddBytes), true);

// What the C library's heap holds now, by its own count (blocks in use plus mapped ones), and the pages
// backed for growing columns.
inline std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + CStableColumn::BackedBytes();
}

} // namespace testsupport

#if TESTSUPPORT_COUNTS_MALLOC

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    void* block = __libc_malloc(size);
    testsupport::CountedHeap::Add(block);
    return block;
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    void* block = __libc_calloc(count, size);
    testsupport::CountedHeap::Add(block);
    return block;
}
void* realloc(void* block, std::size_t size) noexcept {
    const long long was = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if ((moved || size == 0) && testsupport::CountedHeap::counting.load(std::memory_order_relaxed)) {
        testsupport::CountedHeap::live -= was;
        testsupport::CountedHeap::Add(moved);
    }
    return moved;
}
void free(void* block) noexcept {
    testsupport::CountedHeap::Remove(block);
    __libc_free(block);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* block = __libc_memalign(alignment, size);
    testsupport::CountedHeap::Add(block);
    return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    return memalign(4096, size);
}
void* pvalloc(std::size_t size) noexcept {
    return memalign(4096, (size + 4095) & ~std::size_t{4095});
}
} // extern "C"

#else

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

#endif

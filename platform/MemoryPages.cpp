/*
 * Asks the kernel to populate, for writing, the whole pages inside a buffer of at least a
 * megabyte, where MADV_POPULATE_WRITE exists.
 */
#include "platform/MemoryPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

void BackPagesForWriting(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kWorthIt = std::size_t{1} << 20;
    if (data == nullptr || bytes < kWorthIt)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up and end rounds down, so only whole pages are covered: with 4096-byte pages,
    // data at 0x1010 and 0x200000 bytes give 0x2000 to 0x201000.
    const auto begin = (first + page - 1) & ~(page - 1);
    const auto end = (first + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

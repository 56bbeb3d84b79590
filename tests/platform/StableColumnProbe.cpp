// The column store under a limited address space, in a process of its own: StableColumnTest starts
// it. It is built without the sanitizers (an address sanitizer reserves terabytes of shadow memory at
// start, so a process carrying it cannot lower its address-space limit and still map anything).
//
// Usage: stable_column_probe ROOM_MIB ROWS grow|reserve
//   Limits the address space to what the process maps now plus ROOM_MIB, then fills a column with
//   ROWS rows: "grow" appends them one by one, "reserve" reserves them first. Prints
//   "rows=N moved=BYTES" and ends with 0; 3 when the column could not take its rows, 4 when a row
//   read back is not the one written, 2 for a bad command line.

#include "platform/StableColumn.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

namespace {

// The bytes of address space the process maps now (the first field of /proc/self/statm, in pages).
std::size_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "grow") != 0 && std::strcmp(argv[3], "reserve") != 0)) {
        std::fprintf(stderr, "usage: stable_column_probe ROOM_MIB ROWS grow|reserve\n");
        return 2;
    }
    const std::size_t room = std::strtoull(argv[1], nullptr, 10) << 20;
    const std::size_t rows = std::strtoull(argv[2], nullptr, 10);
    const bool reserveFirst = std::strcmp(argv[3], "reserve") == 0;

    const rlimit limit{MappedBytes() + room, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    const std::uint64_t movedBefore = CStableColumn::MovedBytes();
    CStableColumn column;
    try {
        if (reserveFirst)
            column.reserve(rows);
        for (std::size_t i = 0; i < rows; ++i)
            column.push_back(static_cast<double>(i));
    } catch (const std::bad_alloc&) {
        std::printf("rows=%zu moved=%llu\n", column.size(),
                    static_cast<unsigned long long>(CStableColumn::MovedBytes() - movedBefore));
        return 3;
    }
    for (std::size_t i = 0; i < rows; ++i)
        if (column[i] != static_cast<double>(i))
            return 4;
    std::printf("rows=%zu moved=%llu\n", column.size(),
                static_cast<unsigned long long>(CStableColumn::MovedBytes() - movedBefore));
    return 0;
}

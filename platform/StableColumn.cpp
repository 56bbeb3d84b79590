#include "platform/StableColumn.h"

#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include <linux/mempolicy.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The address range a column reserves when it leaves the heap: 512 million rows, far beyond any
// recording, and only address space until rows fill it.
constexpr std::size_t kReserveBytes = std::size_t{1} << 32;
// Pages are backed in steps of this many bytes (a huge page's size), each step one call to the kernel.
constexpr std::size_t kBackStep = std::size_t{2} << 20;

std::atomic<void (*)(long long)> observer{nullptr};

void Observe(long long bytes) {
    if (auto* tell = observer.load(std::memory_order_relaxed))
        tell(bytes);
}

std::size_t RoundUp(std::size_t bytes, std::size_t step) {
    return (bytes + step - 1) / step * step;
}

// The kernel's call that gives a range its memory policy: 0 when it took it, else -1 with errno.
long SetLocalPolicy(void* range, std::size_t size) {
#ifdef SYS_mbind
    return syscall(SYS_mbind, range, size, MPOL_LOCAL, nullptr, 0UL, 0U);
#else
    (void)range;
    (void)size;
    errno = ENOSYS;
    return -1;
#endif
}

std::atomic<CStableColumn::PolicyCall> policyCall{&SetLocalPolicy};
// The errno of the last range's refusal, 0 when it took the policy.
std::atomic<int> lastRefusal{0};

// Pages placed where they are first written, as by default, but outside the kernel's NUMA balancing:
// its scan runs in the thread that owns the memory, on its way back from any interrupt, and changes
// the protection of every backed page in up to 256 MB of the process per pass, so that at a column
// of millions of rows some single row would pay for hundreds of megabytes of page table entries. A
// range with a policy of its own is passed over by the scan; pages stay on the node they were
// written on. Where the kernel knows no policies or refuses them (a container without the right to
// set them), the column works as well, only inside the balancing: the refusal is traced once, until
// the kernel answers otherwise.
bool KeepOutOfBalancing(void* range, std::size_t size) {
    const bool taken = policyCall.load()(range, size) == 0;
    const int refusal = taken ? 0 : (errno != 0 ? errno : EINVAL);
    if (lastRefusal.exchange(refusal) != refusal && !taken)
        platform::trace("CStableColumn: the kernel refuses a range its memory policy (" +
                        std::string(std::strerror(refusal)) + "): the range stays in NUMA balancing");
    return taken;
}

// A fresh range for at least `bytes`, none of it backed yet; `reserved` is its size. Where the address
// space is limited (ulimit -v) and the whole reservation does not fit, the range is twice the bytes,
// so a column that keeps growing still moves only each time it doubles and copies less than twice
// its size in all; only where not even that fits is it just the bytes.
double* ReserveRange(std::size_t bytes, std::size_t& reserved) {
    const std::size_t twice = RoundUp(2 * bytes, kBackStep);
    std::size_t tried = 0;
    for (const std::size_t size : {std::max(kReserveBytes, twice), twice, RoundUp(bytes, kBackStep)}) {
        if (size == tried)
            continue;
        tried = size;
        void* range = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED) {
            // Small pages only: the columns of a table cross their steps on the same row, and a
            // huge page is zeroed whole at its first write, so that one row would pay for zeroing
            // 2 MB per column. Small pages spread the same work over the rows that fill them.
            madvise(range, size, MADV_NOHUGEPAGE);
            KeepOutOfBalancing(range, size);
            reserved = size;
            return static_cast<double*>(range);
        }
    }
    throw std::bad_alloc();
}
} // namespace

void CStableColumn::SetPolicyCallForTesting(PolicyCall call) {
    policyCall.store(call ? call : &SetLocalPolicy);
}

int CStableColumn::PolicyRefusal() {
    return lastRefusal.load();
}

void CStableColumn::SetBackingObserver(void (*tell)(long long bytes)) {
    observer.store(tell, std::memory_order_relaxed);
}

CStableColumn::CStableColumn(const CStableColumn& other) {
    reserve(other.size_);
    append(other.data_, other.size_);
}

CStableColumn::CStableColumn(CStableColumn&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), reserved_(std::exchange(other.reserved_, 0)),
      backed_bytes_(std::exchange(other.backed_bytes_, 0)) {}

CStableColumn& CStableColumn::operator=(const CStableColumn& other) {
    if (this != &other) {
        clear();
        reserve(other.size_);
        append(other.data_, other.size_);
    }
    return *this;
}

CStableColumn& CStableColumn::operator=(CStableColumn&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        reserved_ = std::exchange(other.reserved_, 0);
        backed_bytes_ = std::exchange(other.backed_bytes_, 0);
    }
    return *this;
}

CStableColumn::~CStableColumn() {
    Release();
}

void CStableColumn::Release() {
    if (reserved_ > 0) {
        munmap(data_, reserved_);
        backed_ -= backed_bytes_;
        Observe(-static_cast<long long>(backed_bytes_));
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = capacity_ = reserved_ = backed_bytes_ = 0;
}

void CStableColumn::append(const double* values, std::size_t count) {
    if (count == 0)
        return;
    reserve(size_ + count);
    std::memcpy(data_ + size_, values, count * sizeof(double));
    size_ += count;
}

void CStableColumn::append(std::size_t count, double value) {
    reserve(size_ + count);
    std::fill(data_ + size_, data_ + size_ + count, value);
    size_ += count;
}

void CStableColumn::resize(std::size_t count, double value) {
    if (count <= size_)
        size_ = count;
    else
        append(count - size_, value);
}

void CStableColumn::assign(std::size_t count, double value) {
    clear();
    append(count, value);
}

void CStableColumn::reserve(std::size_t rows) {
    if (rows > capacity_)
        Grow(rows);
}

void CStableColumn::Grow(std::size_t rows) {
    const std::size_t bytes = rows * sizeof(double);
    if (reserved_ == 0 && rows <= kHeapRows) {
        // On the heap: doubling, up to the heap's share.
        const std::size_t grown = std::min(kHeapRows, std::max({rows, 2 * capacity_, std::size_t{16}}));
        auto* cells = static_cast<double*>(std::malloc(grown * sizeof(double)));
        if (!cells)
            throw std::bad_alloc();
        if (size_ > 0)
            std::memcpy(cells, data_, size_ * sizeof(double));
        moved_ += size_ * sizeof(double);
        std::free(data_);
        data_ = cells;
        capacity_ = grown;
        return;
    }
    if (reserved_ == 0 || bytes > reserved_) {
        // Into a reserved range: once from the heap, or again past the whole reservation.
        std::size_t reserved = 0;
        double* range = ReserveRange(bytes, reserved);
        const std::size_t backing = std::min(reserved, RoundUp(bytes, kBackStep));
        if (mprotect(range, backing, PROT_READ | PROT_WRITE) != 0) {
            munmap(range, reserved);
            throw std::bad_alloc();
        }
        if (size_ > 0)
            std::memcpy(range, data_, size_ * sizeof(double));
        moved_ += size_ * sizeof(double);
        const std::size_t size = size_;
        Release();
        data_ = range;
        size_ = size;
        reserved_ = reserved;
        backed_bytes_ = backing;
        capacity_ = backing / sizeof(double);
        backed_ += backing;
        Observe(static_cast<long long>(backing));
        return;
    }
    // More pages of the range: no row moves.
    const std::size_t backing = std::min(reserved_, RoundUp(bytes, kBackStep));
    auto* from = reinterpret_cast<char*>(data_) + backed_bytes_;
    if (mprotect(from, backing - backed_bytes_, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    backed_ += backing - backed_bytes_;
    Observe(static_cast<long long>(backing - backed_bytes_));
    backed_bytes_ = backing;
    capacity_ = backing / sizeof(double);
}

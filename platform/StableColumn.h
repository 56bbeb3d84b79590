#pragma once
// A column of numbers that grows without moving what it holds, yet stays one contiguous array (a
// chart reads it as one run of rows). A small column lives on the heap; once it outgrows that it
// moves, once and for a bounded number of bytes, into an address range reserved for it alone, whose
// pages are taken from the kernel only as the rows fill them. From then on appending never copies:
// the cost of a row does not depend on how many rows the column holds. Only a column that outgrows
// its whole reservation (hundreds of millions of rows) moves again, into one twice as large. Where
// the address space is limited (ulimit -v) and no whole reservation fits, a range is twice the rows it
// is taken for: the column then moves each time it doubles, so all its moves together copy less than
// twice its size. A range is kept out of the kernel's NUMA balancing, whose scan would otherwise
// rewrite the protection of its backed pages, hundreds of megabytes at once, in the thread that
// appends the next row.
//
// Threads: none of its own; the owner guards it.

#include <atomic>
#include <cstddef>
#include <cstdint>

class CStableColumn {
public:
    CStableColumn() = default;
    CStableColumn(const CStableColumn& other);
    CStableColumn(CStableColumn&& other) noexcept;
    CStableColumn& operator=(const CStableColumn& other);
    CStableColumn& operator=(CStableColumn&& other) noexcept;
    ~CStableColumn();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // nullptr while the column holds nothing and never held anything.
    const double* data() const { return data_; }
    double* data() { return data_; }
    const double* begin() const { return data_; }
    const double* end() const { return data_ + size_; }
    double operator[](std::size_t i) const { return data_[i]; }
    double& operator[](std::size_t i) { return data_[i]; }
    double front() const { return data_[0]; }
    double back() const { return data_[size_ - 1]; }

    void push_back(double value) {
        if (size_ == capacity_)
            Grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const double* values, std::size_t count);
    void append(std::size_t count, double value);
    // Drops the rows from `count` on, or appends rows of `value` up to it.
    void resize(std::size_t count, double value = 0.0);
    void assign(std::size_t count, double value);
    // Drops every row; the memory stays for the rows to come.
    void clear() { size_ = 0; }
    // Rows that are appended without any further allocation; a column that expects many rows goes to
    // its reserved range at once, so even its first move is spared.
    void reserve(std::size_t rows);
    std::size_t capacity() const { return capacity_; }

    // The largest number of rows held on the heap before a column moves to its reserved range.
    static constexpr std::size_t kHeapRows = 8192;
    // The bytes the kernel has backed for reserved ranges, in all columns together.
    static std::size_t BackedBytes() { return backed_.load(std::memory_order_relaxed); }
    // The bytes ever copied because a column moved (to its reserved range, or to a larger one).
    static std::uint64_t MovedBytes() { return moved_.load(std::memory_order_relaxed); }
    // Told every change of BackedBytes (a benchmark adds it to the heap it counts); nullptr: nobody.
    static void SetBackingObserver(void (*observer)(long long bytes));
    // The errno with which the kernel refused the last range its policy (kept out of NUMA balancing);
    // 0 when it took it. A refused range works the same, inside the balancing.
    static int PolicyRefusal();
    // The call that asks the kernel for a range's policy: 0 when taken, else -1 with errno set. A
    // test puts in one that refuses; nullptr puts the kernel's own back.
    using PolicyCall = long (*)(void* range, std::size_t size);
    static void SetPolicyCallForTesting(PolicyCall call);

private:
    void Grow(std::size_t rows);
    void Release();

    double* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; // rows usable without a move or a new backing
    std::size_t reserved_ = 0; // bytes of the reserved range; 0: data_ is on the heap
    std::size_t backed_bytes_ = 0;

    static inline std::atomic<std::size_t> backed_{0};
    static inline std::atomic<std::uint64_t> moved_{0};
};

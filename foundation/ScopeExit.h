#pragma once
// Runs a callable on every way out of a scope: a cursor, a state or a timer put back whether the
// work in between ended well or threw.

#include <utility>

template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

/*
 * Holds the shutdown flag in one atomic that any thread may set or read.
 */
#include "foundation/ProgramClosing.h"

#include <atomic>

namespace {

std::atomic<bool> closing{false};

} // namespace

void SetProgramClosing(bool value) {
    closing.store(value);
}

bool ProgramClosing() {
    return closing.load();
}

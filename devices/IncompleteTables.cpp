#include "devices/IncompleteTables.h"

#include <mutex>
#include <set>
#include <utility>

namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::pair<std::string, int>>& Slots() {
    static std::set<std::pair<std::string, int>> slots;
    return slots;
}

} // namespace

void MarkTableIncomplete(const std::string& serial, int table) {
    std::lock_guard lock(Mutex());
    Slots().emplace(serial, table);
}

void ForgetTableIncomplete(const std::string& serial, int table) {
    std::lock_guard lock(Mutex());
    Slots().erase({serial, table});
}

bool IsTableIncomplete(const std::string& serial, int table) {
    std::lock_guard lock(Mutex());
    return Slots().count({serial, table}) > 0;
}

void ForgetAllIncompleteTables() {
    std::lock_guard lock(Mutex());
    Slots().clear();
}

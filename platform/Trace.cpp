/*
 * Writes trace lines, each prefixed with the calling thread's id in brackets, to one process-wide
 * sink guarded by a single mutex. The first call to traceEnabled or trace reads TARVO_TRACE once.
 * setTraceTarget marks the sink initialised before setting it, so the environment can never
 * replace a target chosen in code. Every line is flushed at once.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

namespace platform {
namespace {

struct Sink {
    std::mutex mutex;
    bool initialised = false;
    std::FILE* file = nullptr; // stderr or an opened log file; nullptr = off
    bool ownsFile = false;

    // Closes only a file this sink opened, never stderr. A target that fopen cannot open leaves
    // tracing off.
    void setTarget(const std::string& target) {
        if (ownsFile && file)
            std::fclose(file);
        file = nullptr;
        ownsFile = false;
        if (target.empty() || target == "0")
            return;
        if (target == "1" || target == "stderr") {
            file = stderr;
        } else {
            file = std::fopen(target.c_str(), "a");
            ownsFile = file != nullptr;
        }
    }
    void initOnce() {
        if (initialised)
            return;
        // Set before reading the environment, so a failed open is not retried on every call.
        initialised = true;
        if (const char* env = std::getenv("TARVO_TRACE"))
            setTarget(env);
    }
};

Sink& sink() {
    static Sink s;
    return s;
}

} // namespace

bool traceEnabled() {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.initOnce();
    return s.file != nullptr;
}

void trace(const std::string& text) {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.initOnce();
    if (!s.file)
        return;
    std::ostringstream id;
    id << std::this_thread::get_id();
    std::fprintf(s.file, "[%s] %s\n", id.str().c_str(), text.c_str());
    std::fflush(s.file);
}

void setTraceTarget(const std::string& target) {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.initialised = true;
    s.setTarget(target);
}

} // namespace platform

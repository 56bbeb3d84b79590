/*
 * Keeps the class-wide bookkeeping behind every interface: a table of open lines keyed by path
 * with use counts, one recursive lock per path that lasts for the program, and the set of paths
 * whose line loss has been told. The constructor counts the instance and binds the path's lock.
 * shareOrOpenLine and releaseLine raise and lower the path's use count, and renewGoneLine swaps a
 * gone line for a new one through the concrete open. Claiming the telling of a loss tests and
 * notes the path in one step under lineLossMutex.
 */
#include "comm/CInterface.h"

#include "platform/Trace.h"

#include <set>
#include <utility>

std::mutex CInterface::tableMutex_;
std::map<std::string, CInterface::THandleCount> CInterface::table_;
std::map<std::string, std::shared_ptr<std::recursive_mutex>> CInterface::pathLocks_;
int CInterface::instances_ = 0;

CInterface::CInterface(const CInterfaceSettings& settings)
    : receiveBuffer_(kBufferSize, 0), sendBuffer_(kBufferSize, 0) {
    {
        std::lock_guard lock(tableMutex_);
        // The first live interface starts from an empty table, dropping entries left over after
        // every interface was deleted.
        if (instances_ == 0)
            table_.clear();
        ++instances_;
        // operator[] adds a null entry for a new path, so the lock is made only once and every
        // later interface on that path gets the same one.
        std::shared_ptr<std::recursive_mutex>& pathLock = pathLocks_[settings.getPortName()];
        if (!pathLock)
            pathLock = std::make_shared<std::recursive_mutex>();
        pathLock_ = pathLock;
    }
    open_ = true;
    TComMonitorConfig config;
    config.mode = 1;
    config.width = 400;
    config.height = 420;
    // Any non-zero protocol makes the monitor decode frames.
    config.decode = settings.protocol != 0;
    monitor_ = std::make_unique<TComMonitor>(config);
    settings_ = std::make_unique<CInterfaceSettings>(settings);
}

CInterface::~CInterface() {
    monitor_.reset();
    std::lock_guard lock(tableMutex_);
    --instances_;
}

namespace {

// Guards the paths whose loss was told and the claim's seam.
std::mutex lineLossMutex;
std::set<std::string>& LinesLossTold() {
    static std::set<std::string> told;
    return told;
}
std::function<void(const std::string&)>& ClaimSeam() {
    static std::function<void(const std::string&)> seam;
    return seam;
}

} // namespace

bool CInterface::lineLossTold(const std::string& path) {
    std::lock_guard lock(lineLossMutex);
    return LinesLossTold().count(path) != 0;
}

bool CInterface::claimLineLossTelling(const std::string& path) {
    std::function<void(const std::string&)> seam;
    {
        std::lock_guard lock(lineLossMutex);
        // The seam is copied under the lock and run outside it, so a test seam can block a thread
        // without holding lineLossMutex against the others.
        seam = ClaimSeam();
    }
    if (seam)
        seam(path);
    std::lock_guard lock(lineLossMutex);
    // insert().second is true only for the first caller on the path; it stays false until
    // forgetLineLoss erases the path.
    return LinesLossTold().insert(path).second;
}

void CInterface::SetLineLossClaimSeamForTesting(std::function<void(const std::string& path)> seam) {
    std::lock_guard lock(lineLossMutex);
    ClaimSeam() = std::move(seam);
}

namespace {

thread_local bool lineLossToldByOwner = false;

} // namespace

// Keeps the thread's previous flag, so nested guards restore the outer state when they end.
CInterface::TLineLossToldByOwner::TLineLossToldByOwner() : before_(::lineLossToldByOwner) {
    ::lineLossToldByOwner = true;
}

CInterface::TLineLossToldByOwner::~TLineLossToldByOwner() {
    ::lineLossToldByOwner = before_;
}

bool CInterface::lineLossToldByOwner() {
    return ::lineLossToldByOwner;
}

void CInterface::forgetLineLoss(const std::string& path) {
    std::lock_guard lock(lineLossMutex);
    LinesLossTold().erase(path);
}

int CInterface::instanceCount() {
    std::lock_guard lock(tableMutex_);
    return instances_;
}

int CInterface::sharedUseCount(const std::string& path) {
    std::lock_guard lock(tableMutex_);
    auto it = table_.find(path);
    return it == table_.end() ? 0 : it->second.useCount;
}

std::size_t CInterface::sharedEntryCount() {
    std::lock_guard lock(tableMutex_);
    return table_.size();
}

std::shared_ptr<platform::SerialLine>
CInterface::shareOrOpenLine(const std::string& path, bool& shared,
                            const std::function<std::shared_ptr<platform::SerialLine>()>& openLine) {
    std::lock_guard lock(tableMutex_);
    auto it = table_.find(path);
    // A gone line is erased here, so the check below finds no entry and the path is opened afresh.
    if (it != table_.end() && !it->second.line->stillThere()) {
        platform::trace("the line " + path + " has gone: it is opened afresh");
        table_.erase(it);
        it = table_.end();
    }
    if (it != table_.end()) {
        shared = true;
        ++it->second.useCount;
        return it->second.line;
    }
    shared = false;
    std::shared_ptr<platform::SerialLine> line = openLine();
    if (line)
        table_[path] = THandleCount{line, 1};
    return line;
}

std::shared_ptr<platform::SerialLine> CInterface::releaseLine() {
    if (!line_)
        return nullptr;
    std::shared_ptr<platform::SerialLine> line = std::move(line_);
    line_.reset();
    std::lock_guard lock(tableMutex_);
    auto it = table_.find(linePath_);
    // No entry, or one holding a newer line after a renewal: this use was never counted there, so
    // nothing is released.
    if (it == table_.end() || it->second.line != line)
        return nullptr;
    // With two users the count drops from 2 to 1 and null is returned. With one user it drops to
    // 0, the entry is erased and the line goes back to be closed.
    if (--it->second.useCount > 0)
        return nullptr;
    table_.erase(it);
    return line;
}

void CInterface::renewGoneLine() {
    if (!line_ || line_->stillThere())
        return;
    // Kept so that a failed open can put the gone line back.
    const std::shared_ptr<platform::SerialLine> gone = line_;
    renewing_ = true;
    try {
        open();
    } catch (...) {
        // Told by the request that now fails on the gone line; the open's own reason is traced.
        platform::trace("the line " + linePath_ + " could not be opened again");
    }
    renewing_ = false;
    // A failed open leaves line_ null, and the gone line is restored.
    if (!line_)
        line_ = gone;
}

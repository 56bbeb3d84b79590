#include "comm/CInterface.h"

std::mutex CInterface::tableMutex_;
std::map<std::string, CInterface::THandleCount> CInterface::table_;
int CInterface::instances_ = 0;

CInterface::CInterface(const CInterfaceSettings& settings)
    : receiveBuffer_(kBufferSize, 0), sendBuffer_(kBufferSize, 0) {
    {
        std::lock_guard lock(tableMutex_);
        if (instances_ == 0)
            table_.clear();
        ++instances_;
    }
    open_ = true;
    TComMonitorConfig config;
    config.mode = 1;
    config.width = 400;
    config.height = 420;
    config.decode = settings.protocol != 0;
    monitor_ = std::make_unique<TComMonitor>(config);
    settings_ = std::make_unique<CInterfaceSettings>(settings);
}

CInterface::~CInterface() {
    monitor_.reset();
    std::lock_guard lock(tableMutex_);
    --instances_;
}

std::recursive_mutex& CInterface::transactionLock() {
    return line_ ? line_->transactionLock() : ownLock_;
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
    if (it == table_.end() || it->second.line != line)
        return nullptr;
    if (--it->second.useCount > 0)
        return nullptr;
    table_.erase(it);
    return line;
}

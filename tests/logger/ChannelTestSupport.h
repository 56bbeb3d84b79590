#pragma once
// What the channel tests share: a project that answers the channel's questions from fields, and a
// view that records the messages it gets.

#include "foundation/TDocument.h"
#include "foundation/TDocumentObserver.h"
#include "logger/IChannelProject.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

// The channel's parent. Deletes the channels still listed as its children.
class FakeChannelProject : public TDocument, public IChannelProject {
public:
    explicit FakeChannelProject(std::filesystem::path logFolder) : folder(std::move(logFolder)) {}
    ~FakeChannelProject() override { DeleteAllChildren(); }

    void FitActionColumns() override { ++fits; }
    int GetSigActionColumn() const override { return actionColumns; }
    std::filesystem::path LogFolder() const override { return folder; }
    bool HasWorker() const override { return worker.load(); }

    std::filesystem::path folder;
    int actionColumns = 1;
    std::atomic<bool> worker{false};
    std::atomic<int> fits{0};
};

// Records every message, on whatever thread it comes, and returns at once: what a view on the
// user-interface thread does with a worker's message (it queues the copy).
class RecordingView : public TDocumentObserver {
public:
    ~RecordingView() override { DetachFromDocuments(); }

    void Notify(TDocNotification notification) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(notification.message);
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}

    std::vector<int> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    int count(int message) const {
        int n = 0;
        for (int m : messages())
            n += m == message;
        return n;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> messages_;
};

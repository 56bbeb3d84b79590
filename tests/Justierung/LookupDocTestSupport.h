#pragma once
// What the lookup-document tests share: a view that records the messages it gets (from any thread)
// and can queue them for the test's own thread, and adjustment engines that scale a curve or throw.

#include "Justierung/IAdjustmentEngine.h"
#include "Justierung/LUT.h"
#include "foundation/CExceptions.h"
#include "foundation/TDocumentObserver.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace lookupdoc {

// Records every message; like a Qt view of another thread, it only queues and returns at once.
class MessageView : public TDocumentObserver {
public:
    ~MessageView() override { DetachFromDocuments(); }

    void Notify(TDocNotification notification) override {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(notification.message);
            queue_.push_back(notification.message);
        }
        queued_.notify_all();
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}

    std::vector<int> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    int count(int message) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (int m : messages_)
            n += m == message;
        return n;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
        queue_.clear();
    }
    // The next queued message, waiting up to the time given; 0 when none came.
    int takeQueued(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        if (!queued_.wait_for(lock, wait, [this] { return !queue_.empty(); }))
            return 0;
        const int message = queue_.front();
        queue_.pop_front();
        return message;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<int> messages_;
    std::deque<int> queue_;
};

// Scales the points 0 to 255 of one curve of the target by a factor and, like the real engine, gives
// the table section number 1 and a new ident; records the input files.
class ScalingEngine : public IAdjustmentEngine {
public:
    ScalingEngine(int tableId, double factor, std::vector<std::string>* inputs)
        : tableId_(tableId), factor_(factor), inputs_(inputs) {}
    void Adjust(LUT& target, const std::string& inputFile) override {
        if (inputs_)
            inputs_->push_back(inputFile);
        TCurve curve = target.getCurveByTableId(tableId_);
        TCurve scaled;
        for (int i = 0; i < 256; ++i)
            scaled[i] = curve[i].Value * factor_;
        target.setCurveByTableId(scaled, tableId_);
        target.setNumber(1);
        target.newId();
    }

private:
    int tableId_;
    double factor_;
    std::vector<std::string>* inputs_;
};

class ThrowingEngine : public IAdjustmentEngine {
public:
    void Adjust(LUT&, const std::string&) override {
        throw CExceptions("adjustment library refused", "CJustierung", "CJustierung", 1, 0);
    }
};

inline TAdjustmentEngineFactory scaling(int tableId, double factor,
                                        std::vector<std::string>* inputs = nullptr) {
    return [=](TDocLookup&) { return std::make_unique<ScalingEngine>(tableId, factor, inputs); };
}

inline TAdjustmentEngineFactory throwing() {
    return [](TDocLookup&) { return std::make_unique<ThrowingEngine>(); };
}

} // namespace lookupdoc

#pragma once
// Hears of the channels it watches only that they are destroyed, and tells its owner then: a view
// that keeps pointers to channels it does not own (a set-up frame, the project tree's nodes) drops
// them before anything reads them again. Channels are deleted on the user-interface thread, so the
// owner hears it there. Every other message of the channels is ignored.

#include "foundation/TDocument.h"
#include "foundation/TDocumentObserver.h"

#include <functional>
#include <utility>

class CChannelWatch : public TDocumentObserver {
public:
    explicit CChannelWatch(std::function<void(TDocument& channel)> destroyed)
        : destroyed_(std::move(destroyed)) {}
    ~CChannelWatch() override { DetachFromDocuments(); }

    void Watch(TDocument* channel) {
        if (channel)
            channel->AddView(this);
    }
    void Unwatch(TDocument* channel) {
        if (channel)
            channel->DetachView(this);
    }
    void UnwatchAll() { DetachFromDocuments(); }

    void Notify(TDocNotification) override {}
    void DestroyView() override {}
    void DocumentDestroyed(TDocument& channel) override {
        if (destroyed_)
            destroyed_(channel);
    }

private:
    std::function<void(TDocument&)> destroyed_;
};

#pragma once
// What the container tests share: a channel project whose run-state changes only record what the
// project held at that moment, and a sound that counts its plays.

#include "foundation/TDocumentObserver.h"
#include "logger/IAlarmSound.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocDataLogger.h"
#include "shell/CSetpointEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class FakeLoggerProject : public TDocChannelProject, public ISetpointHandOver {
public:
    // What the project held when a run state was applied.
    struct Change {
        std::int32_t previous = 0;
        std::int32_t next = 0;
        std::size_t samples = 0;     // over all channels
        bool flagsCleared = false;   // every column's sounded, muted and alarm false
        bool headersWritten = false; // every channel's log file exists
    };

    FakeLoggerProject() : TDocChannelProject(nullptr) {}

    int GetRunState() const override { return GetRunStateValue(); }
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) override {
        writes.push_back(serial + "=" + value + "@" + std::to_string(orderId));
    }

    TDocDataLogger* AddLogger(const std::string& serial) {
        return dynamic_cast<TDocDataLogger*>(AddChannel(serial));
    }

    std::vector<Change> changes;
    std::vector<std::string> writes;

protected:
    TDocLoggerChannel* CreateChannel(const std::string& serialNumber) override {
        return new TDocDataLogger(this, serialNumber);
    }
    void ApplyRunState(std::int32_t previous, std::int32_t next) override {
        Change change{previous, next};
        change.flagsCleared = true;
        for (const TSigMajorAction& column : GetMajorActions())
            change.flagsCleared = change.flagsCleared && !column.Sounded && !column.Muted && !column.Alarm;
        change.headersWritten = true;
        for (TDocLoggerChannel* channel : GetChannels()) {
            change.samples += channel->GetValueCount();
            change.headersWritten =
                change.headersWritten && std::filesystem::exists(channel->GetLogFilePath());
        }
        changes.push_back(change);
        StoreRunState(next);
    }
};

// Records each message with the project's run state when it came.
class StateRecordingView : public TDocumentObserver {
public:
    explicit StateRecordingView(TDocChannelProject& project) : project_(project) {}
    ~StateRecordingView() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override {
        seen.emplace_back(notification.message, project_.GetRunStateValue());
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}

    std::vector<std::pair<int, std::int32_t>> seen;

private:
    TDocChannelProject& project_;
};

class CountingSound : public IAlarmSound {
public:
    void PlayAsync(const std::string& path) override { played.push_back(path); }
    std::vector<std::string> played;
};

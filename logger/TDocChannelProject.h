#pragma once
// What a project of recording channels has, whatever records them: besides what every project with a
// worker has (TDocRunProject: the ordered channels, the run properties, the worker), the action
// columns (one action per column in every channel, one major action per column here), SigActionColumn
// and RunState as properties 18 and 19, the log folder and the project file's common sections. The
// data-logger project and the pressure logger's derive from it; each makes its own kind of channel through
// CreateChannel and acts on RunState in ApplyRunState.
//
// Threads: the user-interface thread edits; the worker reads the channel list and the properties
// and writes TimeStart and TimeStop. The properties are atomic. The channel list and the action
// columns change only while no worker exists: adding or removing channels or columns is refused
// meanwhile (a fit asked for then is made once the worker is gone), so the worker walks them
// without holding a lock across a channel.

#include "foundation/DateTimes.h"
#include "logger/IChannelProject.h"
#include "logger/TDocRunProject.h"
#include "logger/TSigMajorAction.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class TDocLoggerChannel;

class TDocChannelProject : public TDocRunProject, public IChannelProject {
public:
    enum : int {
        PropSigActionColumn = 18,
        PropRunState = 19,
    };

    // The section lines of the project file.
    static constexpr const char* kSettingsSection = "X-Einstellungen";
    static constexpr const char* kChannelsSection = "DocDataLoggers";

    // RunState 2, no worker, no channels, the times and spans 0, NeverEnding set and one action
    // column (Open sets both again). The holder is the one the instruments are claimed for.
    explicit TDocChannelProject(TDocument* parent, EInstrumentHolder holder = EInstrumentHolder::DataLogger);
    // Deletes the channels. A subclass whose worker calls into it stops the worker in its own
    // destructor; what is left here is only joined.
    ~TDocChannelProject() override;

    // ---- properties 10 to 19 (TDocRunProject's and SigActionColumn, a 32-bit integer).
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    // ---- action columns (user-interface thread). Each ends with 2024 to the views and the
    // channels; nothing while the worker exists.
    void AddActionColumn();
    void RemoveActionColumn();
    // One more column than the highest one an enabled action of any channel uses. While the worker
    // exists nothing changes; the fit is made when it is gone.
    void FitActionColumns() override;
    int GetSigActionColumn() const override { return sigActionColumn_.load(); }
    TSigMajorActions GetMajorActions() const;
    // Throws std::out_of_range for a column at or beyond the count (0-based).
    TSigMajorAction GetMajorAction(std::size_t column) const;
    bool SetMajorAction(std::size_t column, const TSigMajorAction& action);
    // The project file's reader: the column count and its major actions as read.
    void SetMajorActions(TSigMajorActions actions);

    // ---- log folder: relative paths are taken below the working folder when used ("" is the
    // working folder itself).
    std::filesystem::path LogFolder() const override;
    void SetLogFolder(std::filesystem::path folder);
    // A file read into a fresh project while another project is shown: the log files the read rebuilds
    // go to a folder of their own below the log folder (StageLogFiles, before the read), so that a
    // failed read leaves the shown project's log files as they are (DropStagedLogFiles removes them).
    // Once the read succeeded and the shown project is gone, KeepStagedLogFiles moves them into the
    // log folder, over that project's; false (traced) when a file could not be moved.
    void StageLogFiles();
    bool KeepStagedLogFiles();
    void DropStagedLogFiles();

    // ---- worker
    bool HasWorker() const override { return TDocRunProject::HasWorker(); }

protected:
    // A new channel gets one default action per column.
    void ChannelCreated(TDocLoggerChannel& channel) override;
    // Makes the fit that was refused while the worker ran.
    void WorkerStopped() override;

    // The defaults of a new project: times 0, NeverEnding set, the default spans, one action column
    // with one default major action, FileName the default document name. The channels stay.
    void SetNewProjectDefaults();

    // ---- the project file (".bprj") of a recording: its head (the date line, the warning and the
    // settings section up to the action column count, each time and span in the given number form),
    // the channel section (the count and each channel's block) and the data section (a copy of each
    // channel's log file). LF line ends; the stream is flushed after each block.
    void WriteSettingsSection(std::ostream& out, const std::function<std::string(double)>& number,
                              std::int32_t columns) const;
    void WriteChannelSection(std::ostream& out) const;
    void WriteDataSection(std::ostream& out) const;

private:
    void SetColumnCount(std::int32_t columns);

    std::atomic<std::int32_t> sigActionColumn_{1};

    // The major actions and the log folder; taken briefly, never across a call into a channel.
    mutable std::mutex listMutex_;
    TSigMajorActions majorActions_;
    std::filesystem::path logFolder_;
    // While log files are staged: the log folder they go to once kept.
    std::optional<std::filesystem::path> stagedFor_;

    bool refitPending_ = false;
};

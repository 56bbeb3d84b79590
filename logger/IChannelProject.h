#pragma once
// What a recording channel needs of the project that holds it (its parent document): the action
// columns, the folder of the channels' log files, and whether the project's recording worker
// exists. The data-logger project implements it; a channel whose parent does not lacks a project.

#include <filesystem>

class IChannelProject {
public:
    virtual ~IChannelProject() = default;

    // Fits the action columns to one more than the highest column whose action is enabled in any
    // channel.
    virtual void FitActionColumns() = 0;
    // The number of action columns (the project's SigActionColumn).
    virtual int GetSigActionColumn() const = 0;
    // Where the channels' log files ("CH" + number + ".log") lie.
    virtual std::filesystem::path LogFolder() const = 0;
    // Whether the recording worker exists, running or paused: the channels then keep their columns.
    virtual bool HasWorker() const = 0;
};

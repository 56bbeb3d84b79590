#include "logger/TDocChannelProject.h"

#include "logger/TDocLoggerChannel.h"
#include "platform/Folders.h"
#include "platform/Trace.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

const char* const kSigActionColumnName = "SigActionColumn";
// The folder below the log folder where the log files of a file being read wait.
const char* const kStagingFolder = ".reading";

} // namespace

TDocChannelProject::TDocChannelProject(TDocument* parent, EInstrumentHolder holder)
    : TDocRunProject(parent, PropRunState, holder, true), majorActions_(1) {}

TDocChannelProject::~TDocChannelProject() {
    JoinWorker();
}

// ---------------------------------------------------------------- properties

int TDocChannelProject::FindProperty(const std::string& name) const {
    if (name == kSigActionColumnName)
        return PropSigActionColumn;
    return TDocRunProject::FindProperty(name);
}

int TDocChannelProject::GetProperty(int number, TPropertyValue& value) const {
    if (number != PropSigActionColumn)
        return TDocRunProject::GetProperty(number, value);
    value = sigActionColumn_.load();
    return number;
}

bool TDocChannelProject::SetProperty(int number, const TPropertyValue& value) {
    if (number != PropSigActionColumn)
        return TDocRunProject::SetProperty(number, value);
    return StoreIf(sigActionColumn_, std::get_if<std::int32_t>(&value));
}

void TDocChannelProject::SetNewProjectDefaults() {
    SetRunDefaults();
    sigActionColumn_ = 1;
    {
        std::lock_guard lock(listMutex_);
        majorActions_.assign(1, TSigMajorAction());
    }
    TDocument::SetProperty(PropFileName, GetDefaultDocumentName());
}

// ---------------------------------------------------------------- channels

void TDocChannelProject::ChannelCreated(TDocLoggerChannel& channel) {
    for (std::int32_t k = 0; k < GetSigActionColumn(); ++k)
        channel.AddAction(TSigAction());
}

// ---------------------------------------------------------------- action columns

void TDocChannelProject::AddActionColumn() {
    if (HasWorker())
        return;
    for (TDocLoggerChannel* channel : GetChannels())
        channel->AddAction(TSigAction());
    ++sigActionColumn_;
    {
        std::lock_guard lock(listMutex_);
        majorActions_.emplace_back();
    }
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

void TDocChannelProject::RemoveActionColumn() {
    if (HasWorker())
        return;
    for (TDocLoggerChannel* channel : GetChannels())
        channel->RemoveLastAction();
    --sigActionColumn_;
    {
        std::lock_guard lock(listMutex_);
        if (!majorActions_.empty())
            majorActions_.pop_back();
    }
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

void TDocChannelProject::FitActionColumns() {
    if (HasWorker()) {
        refitPending_ = true;
        return;
    }
    std::int32_t used = 0;
    for (TDocLoggerChannel* channel : GetChannels()) {
        const TSigActions actions = channel->GetActions();
        for (std::size_t k = actions.size(); k > 0; --k) {
            if (actions[k - 1].Enabled) {
                used = std::max(used, static_cast<std::int32_t>(k));
                break;
            }
        }
    }
    SetColumnCount(used + 1);
}

void TDocChannelProject::SetColumnCount(std::int32_t columns) {
    while (GetSigActionColumn() != columns) {
        if (GetSigActionColumn() > columns)
            RemoveActionColumn();
        else
            AddActionColumn();
    }
}

TSigMajorActions TDocChannelProject::GetMajorActions() const {
    std::lock_guard lock(listMutex_);
    return majorActions_;
}

TSigMajorAction TDocChannelProject::GetMajorAction(std::size_t column) const {
    std::lock_guard lock(listMutex_);
    return majorActions_.at(column);
}

bool TDocChannelProject::SetMajorAction(std::size_t column, const TSigMajorAction& action) {
    std::lock_guard lock(listMutex_);
    if (column >= majorActions_.size())
        return false;
    majorActions_[column] = action;
    return true;
}

void TDocChannelProject::SetMajorActions(TSigMajorActions actions) {
    std::lock_guard lock(listMutex_);
    majorActions_ = std::move(actions);
}

// ---------------------------------------------------------------- log folder

std::filesystem::path TDocChannelProject::LogFolder() const {
    std::lock_guard lock(listMutex_);
    if (logFolder_.is_absolute())
        return logFolder_;
    return platform::workingFolder() / logFolder_;
}

void TDocChannelProject::SetLogFolder(std::filesystem::path folder) {
    std::lock_guard lock(listMutex_);
    logFolder_ = std::move(folder);
}

void TDocChannelProject::StageLogFiles() {
    const std::filesystem::path staging = LogFolder() / kStagingFolder;
    std::error_code error;
    // What a read that never ended left there belongs to no project.
    std::filesystem::remove_all(staging, error);
    std::filesystem::create_directories(staging, error);
    std::lock_guard lock(listMutex_);
    stagedFor_ = std::exchange(logFolder_, staging);
}

bool TDocChannelProject::KeepStagedLogFiles() {
    std::filesystem::path staging;
    std::filesystem::path folder;
    {
        std::lock_guard lock(listMutex_);
        if (!stagedFor_)
            return true;
        staging = logFolder_;
        logFolder_ = *std::exchange(stagedFor_, std::nullopt);
    }
    folder = LogFolder();
    bool kept = true;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(staging, error)) {
        std::error_code moved;
        std::filesystem::rename(entry.path(), folder / entry.path().filename(), moved);
        if (moved) {
            platform::trace("TDocChannelProject: " + entry.path().string() +
                            " was not moved: " + moved.message());
            kept = false;
        }
    }
    std::filesystem::remove_all(staging, error);
    return kept;
}

void TDocChannelProject::DropStagedLogFiles() {
    std::filesystem::path staging;
    {
        std::lock_guard lock(listMutex_);
        if (!stagedFor_)
            return;
        staging = logFolder_;
        logFolder_ = *std::exchange(stagedFor_, std::nullopt);
    }
    std::error_code error;
    std::filesystem::remove_all(staging, error);
}

// ---------------------------------------------------------------- worker

void TDocChannelProject::WorkerStopped() {
    if (refitPending_) {
        refitPending_ = false;
        FitActionColumns();
    }
}

// ---------------------------------------------------------------- project file

void TDocChannelProject::WriteSettingsSection(std::ostream& out,
                                              const std::function<std::string(double)>& number,
                                              std::int32_t columns) const {
    const auto real = [&](int property) {
        TPropertyValue value = 0.0;
        GetProperty(property, value);
        const auto* stored = std::get_if<double>(&value);
        return number(stored ? *stored : 0.0);
    };
    TPropertyValue neverEnding = false;
    GetProperty(PropNeverEnding, neverEnding);
    const bool never = std::holds_alternative<bool>(neverEnding) && std::get<bool>(neverEnding);

    out << DateToStr(Now()) << "   Project-File\n";
    out << "   WARNING! DO NOT EDIT THIS FILE\n";
    out << std::string(75, '-') << '\n';
    out << kSettingsSection << '\n';
    out << "StartLogging   :" << real(PropStartLogging) << '\n';
    out << "StopLogging    :" << real(PropStopLogging) << '\n';
    out << "NeverEnding    :" << (never ? "1" : "0") << '\n';
    out << "MaxXAxis       :" << real(PropMaxXAxis) << '\n';
    out << "SampleRate     :" << real(PropSampleRate) << '\n';
    out << "ChannelCount   :" << std::to_string(GetChannelCount()) << '\n';
    out << "SigActionCount :" << std::to_string(columns) << '\n';
}

void TDocChannelProject::WriteChannelSection(std::ostream& out) const {
    const std::vector<TDocLoggerChannel*> channels = GetChannels();
    out << '\n' << kChannelsSection << '\n';
    out << "Count  :" << std::to_string(channels.size()) << '\n';
    for (const TDocLoggerChannel* channel : channels) {
        out << "\nSerialNumber\t:" << channel->GetSerialNumber() << '\n';
        channel->Write(out);
        out << " end---------\n";
        out.flush();
    }
}

void TDocChannelProject::WriteDataSection(std::ostream& out) const {
    out << "\nData Section\n";
    out.flush();
    for (const TDocLoggerChannel* channel : GetChannels())
        channel->WriteLogCopy(out);
}

#pragma once
// The document of a data-logger project: its channels (TDocDataLogger), action columns and run
// settings, the run state with its recording worker (TRunEngine), and the hand-over of set-point
// writes from the main window to that worker. Its file (".bprj") is written and read by WriteData
// and ReadData.
//
// Run control (user-interface thread): 1 claims the instruments, stops polling, hides the tabs a
// recording must keep the user from and starts the worker after 100 ms (or lets a paused one go on);
// 3 waits until the worker has acknowledged the pause at a pass boundary before it gives the
// instruments back to polling; 2 stops the worker, waiting while events run, and gives them back
// when they were taken. The worker never waits for the user-interface thread.
//
// Threads: the pending write is guarded by its own lock (CPendingWrite).

#include "logger/CPendingWrite.h"
#include "logger/TDocChannelProject.h"
#include "shell/CSetpointEntry.h"

#include <cstdint>
#include <string>

class TDocDataLogger;

class TDocDataLoggerProject : public TDocChannelProject, public ISetpointHandOver {
public:
    // A device write handed over by the main window; an empty serial number: nothing pending.
    using TPendingWrite = CPendingWrite::TWrite;

    // The pause before a new worker starts, and the passes: every 20 ms, every 300 ms while paused.
    static constexpr unsigned kStartPauseMs = 100;
    static constexpr unsigned kPassMs = 20;
    static constexpr unsigned kPausedPassMs = 300;

    explicit TDocDataLoggerProject(TDocument* parent = nullptr);
    // Stops a worker still there as RunState 2 does (waiting while events run), then gives the
    // instruments back if it held them.
    ~TDocDataLoggerProject() override;

    // RunState becomes -1 on every path. A readable file is read through TDocument; no file, or one
    // whose first line holds no value, gives the defaults of a new project. True, except for a file
    // that could not be read whole (the project then holds part of it: its owner drops it), an empty
    // file among them; ReadData throws on a damaged section.
    bool Open(const std::string& path) override;
    // Writes the file (through a replacement file) when modified. A project without a file name
    // asks its views for one (2028); still without one nothing is written, and box 154 says so
    // unless the user cancelled the file dialog (DeclineFileName), which keeps the modified mark
    // quietly.
    void Commit() override;
    // Whether the project has a file of its own ("noname" is none).
    bool HasFileName() const;
    // Said by the view whose file dialog, opened for 2028, the user cancelled.
    void DeclineFileName() { nameDeclined_ = true; }
    // True when nothing is left unsaved; false when the user cancels or the edits were not written.
    // Asking, also a project without a file name asks the question first (AskToSave), and No drops
    // the modified mark.
    bool QuerySave(bool ask) override;
    // The save question of a modified project (text 146 and the file name; Yes, No, Cancel with
    // Cancel the default). Yes saves, asking for a file name first when the project has none.
    enum class SaveAnswer {
        Saved,   // nothing is left unsaved (also an unmodified project, which is not asked)
        Discard, // No: the project keeps its mark until its caller really lets it go
        Cancel,  // the user cancelled, or the save did not happen
    };
    SaveAnswer AskToSave();

    // ---- the project file (".bprj"): the settings, the action columns, one block per channel and
    // a copy of every channel's log file. UTF-8 text with "\n" here; TDocument stores it as 8-bit
    // text with CR LF.
    // Numbers are written with the user's decimal separator; the times and spans in the exponent
    // form, so that StartLogging and StopLogging keep their time of day.
    void WriteData(std::ostream& out) override;
    // Reads a file written under either decimal separator (and the short form of StartLogging and
    // StopLogging that older files have). A missing "X-Einstellungen" or "DocDataLoggers" line throws
    // a CExceptions (text 597) before anything of the project has changed. Each channel's samples are
    // rebuilt from its data part, and its log file with them; a channel block whose serial number
    // repeats an earlier one is passed over, and only the first data part of a serial number is read.
    // A file is read whole when every line the writer always writes came before the end of the stream
    // (lines 1 to 11, the major-action lines, "DocDataLoggers" and its count, each channel block with
    // its closing line, "Data Section", a "Channel:" line naming each channel, the last one followed
    // by its header or ending in the TAB of a channel without a log file) and the last data line has
    // every field of its header, or, without data lines, the header ends in the TAB the writer puts
    // after it; otherwise the read is marked cut short (MarkReadCutShort) and ends there. A cut
    // between two whole data lines of the last channel, or after a data line's last field, cannot be
    // told from a whole file.
    void ReadData(std::istream& in) override;

    // The channels as data-logger channels.
    TDocDataLogger* AddChannel(const std::string& serialNumber);
    TDocDataLogger* GetChannel(std::int32_t position) const;
    TDocDataLogger* GetChannelBySerial(const std::string& serialNumber) const;

    // ---- hand-over (ISetpointHandOver), user-interface thread
    int GetRunState() const override { return GetRunStateValue(); }
    // Replaces the pending write.
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) override;
    TPendingWrite GetPendingWrite() const;

    // ---- recording worker
    // Writes a flow (25) or pressure (187) set-point to the listed instrument and clears the pending
    // write if it is still this one. An instrument not listed, another id, a failure or a refusal
    // leave it pending for the next sample; nothing is reported.
    void ExecutePendingWrite(const TPendingWrite& write);
    // Samples, evaluates and records every channel in list order (TDocRunProject::SampleChannels: a
    // switched-off channel takes no sample, a failing step is reported once per recording; and
    // TDocLoggerChannel::RecordSample: a sample without a value is not kept).
    void SampleAllChannels();
    // The samples the recording plan lasts: as many as the longest set-point list of a channel with a
    // script has entries, also of a channel whose instrument has failed (a failure takes the channel
    // out of the recording, not its script out of the plan); 0 without a script, a run without a plan.
    std::size_t PlanPasses() const;

protected:
    TDocLoggerChannel* CreateChannel(const std::string& serialNumber) override;
    void ApplyRunState(std::int32_t previous, std::int32_t next) override;

private:
    // The project file's sections, one step each: the settings (taken over only once the channel
    // section is found), the channel blocks, and the data parts that rebuild the channels' samples.
    struct SettingsSection;
    SettingsSection ReadSettingsSection(std::istream& in);
    void ReadChannelSection(std::istream& in, SettingsSection settings);
    void ReadDataSection(std::istream& in);

    CPendingWrite pending_;
    bool nameDeclined_ = false;
};

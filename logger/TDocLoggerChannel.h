#pragma once
// What every recording channel of an instrument has, whatever samples it: the signals it records,
// one action per action column, the samples taken so far, the properties 10 to 14, its log file
// ("CH" + (ChannelIndex + 1) + ".log" in the project's log folder) and the failure rule every recorder
// follows: a failure of its instrument switches the channel off, and it takes no sample until a new run
// finds the instrument listed again (or another one is assigned); a sample that holds no value is
// neither kept nor logged. The data-logger channel (TDocDataLogger), the pressure logger's and the
// mixer's gas channel derive from it and take their samples each in their own way.
//
// Threads: the recording worker samples, evaluates and appends; the user-interface thread edits and
// its views read. One lock guards the lists and the properties, taken briefly and never across an
// instrument request or a call into another object. Views read copies: every sample, or those after
// the count they already hold. While the project's worker exists the set of signals stays as it is
// (every data line keeps the header's columns); set-up and action fields still change in place
// through the operations below.

#include "foundation/TDocument.h"
#include "logger/CSampleStore.h"
#include "logger/TDataLogValue.h"
#include "logger/TSigAction.h"
#include "logger/TSignalSetup.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class CDeviceNew;
class IChannelProject;

class TDocLoggerChannel : public TDocument {
public:
    enum : int {
        PropChannelName = 10,
        PropChannelIndex = 11,
        PropSerialNumber = 12,
        PropChannelOnOff = 13,
        PropViewMode = 14,
    };
    // Sampling modes: reading the instrument, or switched off by a failure of it.
    enum : int { kModeSampling = 0, kModeFailed = 3 };

    TDocLoggerChannel(TDocument* parent, const std::string& serialNumber);
    // Empties the samples first, so the views hear 2024.
    ~TDocLoggerChannel() override;

    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    // ChannelIndex renames the log file; SerialNumber marks the channel modified when it changes.
    bool SetProperty(int number, const TPropertyValue& value) override;

    std::string GetSerialNumber() const;
    // A number no other channel of the process has had or will have, unlike its address: a view tells
    // by it whose rows it holds.
    std::uint64_t InstanceId() const { return instanceId_; }
    // Another instrument (or the same again): sampling resumes and the samples go, without a message.
    void SetSerialNumber(const std::string& serialNumber);
    std::int32_t GetChannelIndex() const;
    // Whether the views show the channel: switched on by the user (ChannelOnOff, property 13, the
    // setting the project file keeps) and not switched off by a failure of its instrument in the run.
    bool GetChannelOnOff() const;
    int GetSamplingMode() const { return mode_.load(); }
    // Whether a failure of its instrument has switched the channel off: it takes no sample then.
    bool HasFailed() const { return GetSamplingMode() == kModeFailed; }
    // A switched-off channel whose instrument is in the device list again samples again (traced), and
    // shows again where the user has it switched on; true when it did. The run's project calls
    // it for every channel as a new run starts.
    bool ResumeWhenListed();
    // Whether a failure of the channel's instrument in a run has not been told yet; the mark goes with
    // the answer (the run's worker, after each pass).
    bool TakeUntoldFailure() { return failureUntold_.exchange(false); }

    // ---- the set-point the run leaves the instrument with
    // What a run last gave the channel's instrument as its set-point ("FlowSoll" or "Press_Setpoint"):
    // a write the instrument confirmed, or one sent without a valid reply, which it may hold; a mix also
    // notes the set-point it found its controller holding. A run that loses the instrument leaves it
    // with this set-point, and gas may go on flowing: the run's notice names it, and the grid shows it
    // once the run gives the instruments back. None until a run gives one; emptied with the samples.
    struct TSetpointGiven {
        int orderId = 0;
        float value = 0.0f;
    };
    std::optional<TSetpointGiven> SetpointGiven() const;
    // Runs `write`, a write of `value` as the instrument's set-point `orderId` in the run (the
    // channel's own, or one the run hands over from the main window), and notes the set-point as given
    // when the write went out: confirmed, or sent without a valid reply (the device's write notes say
    // which). Returns what `write` returned; what it raises passes. The run's thread.
    bool GiveSetpoint(CDeviceNew& device, int orderId, float value, const std::function<bool()>& write);

    // ---- sampling
    // What became of a sample: read in full, cut short by a line fault, or not read because the
    // channel failed (now or before).
    enum class ESampleOutcome { Taken, Missed, Failed };
    // The instrument the channel samples, as the device list holds it under the serial number; null
    // when it is not listed.
    std::shared_ptr<CDeviceNew> ListedDevice() const;
    // The rule every recorder samples by, around the reads of one sample (or of a request a run makes
    // of the instrument for the channel): `reads` gets the instrument and fills in what it takes. A line
    // fault (a reply missing, short or failing its check) is a missed sample, which keeps what was
    // read before it; any other failure, and an instrument missing from the device list while the
    // channel has signals to read, switches the channel off (SwitchOffAfterFailure). A failure on a
    // line that has gone (the adapter pulled out) is the loss of the line, missed reply or not: every
    // channel of the project whose instrument is on that line is switched off with this one, at once,
    // so that one lost line is told as one event. Nothing leaves it.
    ESampleOutcome SampleGuarded(const std::shared_ptr<CDeviceNew>& device,
                                 const std::function<void(CDeviceNew&)>& reads);

    // ---- samples
    // Appends the sample; with logLine also its line to the log file. Then 2035 to the channel's
    // views (not during a CBulkAppend) and the project marked modified, also when the file
    // refused the line. Failures (that one too, naming the file) come out afterwards as a CExceptions
    // chain.
    void AddLoggedValue(TDataLogValue sample, bool logLine);
    // What a run does with a sample it has taken: AddLoggedValue with its log line, unless the sample
    // holds no value while the channel records signals (one missed on the line, the one that switched
    // the channel off, one taken after the end of a set-point list): such a sample would be a gap in
    // the charts, an empty row in the table and a line of empty fields in the log. True when kept.
    bool RecordSample(TDataLogValue sample);
    // A project file's reader adds the samples it has read, in their order, each with its log line, as
    // AddLoggedValue does one by one, but in one go: the lock taken and the project marked modified
    // once, the lines written together (through a CBulkAppend's held log file, where no view hears of them).
    void AddReadValues(const TDataLogValues& samples);
    // Empties the samples and sends 2024 to the channel's views.
    void ClearValues();
    std::size_t GetValueCount() const;
    TDataLogValues GetValues() const;
    // The samples after the first `count` (a view's refill from where it stands).
    TDataLogValues GetValuesAfter(std::size_t count) const;
    // The values under `names` of the samples after the first `count`, as numbers where the store
    // holds them as such (CSampleStore::ReadNumbers): a view's refill without a copy of every sample.
    void ReadNumbersAfter(std::size_t count, const std::vector<std::string>& names, char separator,
                          CSampleStore::NumberRows& rows) const;
    // Adds the results of the enabled actions whose signal the sample holds, under "xActionNo" + k.
    void EvaluateActions(TDataLogValue& sample) const;

    // ---- log file
    // Empties the log file and writes its header line; false (traced) when it could not be written.
    bool WriteLogHeader();
    std::string GetLogFileName() const;
    std::filesystem::path GetLogFilePath() const;
    // A project file's reader rebuilding the channel from its data part: while the guard lasts, the
    // log lines go through one file kept open (the bytes are those of lines written one by one), and
    // the views hear nothing of each added sample, since the reader's document refills every view
    // once when it has read the file (2024). Both end when the guard goes, also when the reading
    // throws; Finish ends them first and throws a std::runtime_error naming the file when the file
    // refused any line. A header write or a renaming closes the held file early.
    class CBulkAppend {
    public:
        explicit CBulkAppend(TDocLoggerChannel& channel);
        ~CBulkAppend();
        CBulkAppend(const CBulkAppend&) = delete;
        CBulkAppend& operator=(const CBulkAppend&) = delete;
        void Finish();

    private:
        TDocLoggerChannel* channel_;
    };

    // ---- signals, kept in SignalName order. Additions and removals are refused (nothing, false)
    // while the project's worker exists.
    // A new set-up of that name (channel text, empty label, no colour, not shown), stored; returns the
    // first stored set-up of the name.
    std::optional<TSignalSetup> AddNewSignal(const std::string& name);
    std::optional<TSignalSetup> AddSignal(const TSignalSetup& setup);
    // Removes every set-up of the name, disables the actions watching it and has the project fit its
    // action columns.
    bool RemoveSignal(const std::string& name);
    std::optional<TSignalSetup> FindSignal(const std::string& name) const;
    // Throws std::out_of_range for a position at or beyond the count.
    TSignalSetup GetSignal(std::size_t position) const;
    bool HasSignal(const std::string& name) const;
    // How many signals the channel records, whichever list keeps them (a gas channel has its own). One
    // that records none samples its time alone.
    virtual std::size_t GetSignalCount() const;
    TSetupSignals GetSignals() const;
    // Changes the set-up at that position; a new SignalName moves it to its place in name order. A new
    // SignalName is refused while the worker exists, like any other change of the columns; false then
    // and for a bad position.
    bool SetSignal(std::size_t position, const TSignalSetup& setup);

    // ---- actions, one per action column
    void AddAction(const TSigAction& action);
    // Removes the last action, when there is one (the project removes an action column).
    void RemoveLastAction();
    void DisableActionsOfSignal(const std::string& name);
    std::size_t GetActionCount() const;
    TSigActions GetActions() const;
    // Throws std::out_of_range for a position at or beyond the count.
    TSigAction GetAction(std::size_t position) const;
    bool SetAction(std::size_t position, const TSigAction& action);

    // ---- set-point script lines, kept with the channel
    std::vector<std::string> GetScriptLines() const;
    void SetScriptLines(std::vector<std::string> lines);

    // ---- the channel block of the project file, and the copy of the log file that goes with it
    // Writes the block, each line ended by "\n": ChannelIndex, ChannelOnOff, ChannelView (ViewMode),
    // SigCount, seven lines per signal, one action line per action, ScriptWalkerCount and the script
    // lines, each after a TAB.
    void Write(std::ostream& out) const;
    // Reads a block into a channel the project has just made: ChannelOnOff, ViewMode, the signals
    // (replaced, in name order), `actionLines` action lines (replacing the actions) and the script
    // lines. The ChannelIndex read is not used. Nothing is read beyond the end of the stream; the
    // actions missing there are default ones, so the channel keeps one per column.
    void Read(std::istream& in, int actionLines);
    // With the project's SigActionColumn (the channel's own number of actions without a project).
    void Read(std::istream& in);
    void WriteData(std::ostream& out) override { Write(out); }
    void ReadData(std::istream& in) override { Read(in); }
    // The channel's data part of the project file: an empty line, "Channel: " and the serial number,
    // then every line of the log file up to its first empty one, each on a line of its own after a
    // TAB, and one TAB more at the end of the last line written. A log file that cannot be read adds
    // no line.
    void WriteLogCopy(std::ostream& out) const;

    // The instrument's current text of the parameter (by name, or by id); "0" on any failure.
    // User-interface thread.
    std::string GetDeviceValueText(const std::string& name) const;
    std::string GetDeviceParameterText(int orderId) const;

protected:
    // How a kind of channel names its log files and ends their lines.
    struct LogFileFormat {
        std::string namePrefix = "CH"; // the file is prefix + (ChannelIndex + 1) + ".log"
        std::string lineEnd = "\r\n";
        // Whether a file found under the channel's name when it is numbered stays until the channel's
        // own header replaces it, instead of going at once.
        bool keepFoundLog = false;
    };
    TDocLoggerChannel(TDocument* parent, const std::string& serialNumber, LogFileFormat format);

    // Empties the samples and sends 2024 for the channel's end, once: a derived channel calls it
    // first in its destructor, so that a view reading the channel in its handler still finds all of it.
    void ClearValuesAtEnd();
    // Only a derived channel's own state operation sets the mode directly.
    void SetSamplingMode(int mode) { mode_ = mode; }
    // The instrument holds `value` as its set-point `orderId`, as read in the run.
    void NoteSetpointGiven(int orderId, float value);
    // A channel that ResumeWhenListed re-armed, before it samples again.
    virtual void Resumed() {}
    // The samples were emptied by ClearValues or SetSerialNumber: what counts them from the start of a
    // recording starts again.
    virtual void SamplesCleared() {}
    // After a failure, when the channel samples again: 2024 to the project's views where the user has
    // it switched on (it shows again).
    void SwitchOnAgainAfterFailure();
    // Empties the log file and writes its header line; throws a std::exception naming the file when it
    // could not be written.
    void WriteLogHeaderOrThrow();

    // The project, when the parent is one.
    IChannelProject* Project() const;
    bool ProjectHasWorker() const;
    // The failure path of sampling: mode 3 (the views no longer show the channel; the user's
    // ChannelOnOff stays as it is, and so does the file), 2024 to the project's views, and the notice.
    // With `lostLine` the channels of the project on that line go with it (SampleGuarded).
    // In a run the failures wait for the run's worker to tell them after the pass (TakeUntoldFailure).
    // A channel sampled outside a run shows its own notice, naming with it the channels its line took
    // (in its project's words, TDocRunProject::FailureNotice; caption 145 for a recording), queued off
    // the user-interface thread so the worker goes on at once (ShowUserMessage: an open exceptions
    // window does not hold it back, and the same notice still on the screen is traced instead).
    void SwitchOffAfterFailure(const CDeviceNew* lostLine = nullptr);

    // One data line of the sample without its line end. The data logger's: the time, then per signal
    // and per action column the stored text (empty when absent), each after a TAB and a blank.
    virtual std::string LogLine(const TDataLogValue& sample) const;
    // The header line without its line end. The data logger's: "DateTime", then per signal its name
    // and per action column "Alarm" + number, each after a TAB and a blank.
    virtual std::string LogHeader() const;
    // How the block writes the ends of a value axis; the data logger's is the exponent form ("%E").
    virtual std::string ScaleText(double value) const;
    // The line number AddLoggedValue's error record carries.
    virtual int AddLoggedValueLine() const = 0;
    // The message of AddLoggedValue's error record for a failure that is no exception of ours or of
    // the library.
    virtual std::string AddLoggedValueUnknownMessage() const;

private:
    // Mode 3 and 2024 to the project's views; in a run the failure is marked untold. True when the
    // channel was sampling until now.
    bool SwitchOff();
    // The other channels of the project whose listed instruments talk through the same port as
    // `device`, in list order.
    std::vector<TDocLoggerChannel*> ChannelsOnTheLineOf(const CDeviceNew& device) const;

    std::filesystem::path LogFolder() const;
    std::string LogName(std::int32_t index) const;
    void AppendLogLine(const std::string& line);
    // Log file text already in the file's 8-bit form, line ends included.
    void AppendLogText(const std::string& text);
    void RenameLog(std::int32_t index);
    // The log file kept open for the lines that follow, until ReleaseLogFile writes what is pending
    // and closes it (throwing when the file refused any of it).
    void HoldLogFileOpen();
    void ReleaseLogFile();
    // After samples were appended: the views told (not while a file is read), the project marked
    // modified, then a log write that failed rethrown.
    void AnnounceAppended(const std::exception_ptr& lost);
    // Inside a catch of an append: the error record chained onto the caught exception.
    [[noreturn]] void ThrowAppendChain() const;

    mutable std::mutex mutex_; // everything below except the log and the mode
    TSigActions actions_;
    TSetupSignals signals_;
    CSampleStore samples_;
    std::vector<std::string> scriptLines_;
    std::string serialNumber_;
    std::string channelName_;
    std::int32_t channelIndex_ = 0;
    bool channelOnOff_ = false; // the user's
    std::int32_t viewMode_ = 0;
    std::optional<TSetpointGiven> setpointGiven_;

    std::atomic<int> mode_{kModeSampling};
    std::atomic<bool> failureUntold_{false};
    bool endNotified_ = false;

    const LogFileFormat logFormat_;
    const std::uint64_t instanceId_;

    mutable std::mutex logMutex_; // the log file and its name
    std::string logFileName_;
    // Whether this channel wrote the file under its current name: a renumbered channel then takes its
    // lines along instead of losing them.
    bool logWritten_ = false;
    std::unique_ptr<std::ofstream> heldLog_; // open for the file at heldLogPath_ while held
    std::filesystem::path heldLogPath_;
    // While a CBulkAppend lasts: the views hear nothing of each added sample.
    std::atomic<bool> viewsQuiet_{false};
};

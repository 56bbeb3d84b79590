#pragma once
// The document of a gas-mixing project: its gas channels (one per instrument, in the order they were
// added), the recording settings and the mix mode as properties 10 to 21, and the mixing worker
// (TRunMixEngine) it starts, pauses and stops whenever RunState changes.
//
// Run control (user-interface thread): 1 claims the instruments, stops polling, hides the tabs a mix
// must keep the user from and starts the worker after 100 ms (or lets a paused one go on); 3 waits,
// letting events run, until the worker has acknowledged the pause at its next cycle (after a pass
// under way) before it gives the instruments back to polling; 2 stops the worker the same way and
// gives them back. The worker never waits for the user-interface thread.
//
// Its file (".mix") is XML: the settings, the mix mode and per channel the instrument's serial number
// and the signals with their shares (WriteXmlFile, ReadXmlFile).
//
// Threads: the worker reads the properties and walks a copy of the channel list; every property is
// atomic. The channel list changes only while no worker exists (TDocRunProject).

#include "foundation/DateTimes.h"
#include "logger/TDocRunProject.h"
#include "mixer/TDocGasLogger.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDeviceNew;

namespace pugi {
class xml_node;
}

class TMixDocProject : public TDocRunProject {
public:
    enum : int {
        PropRunState = 18,
        PropMixMode = 19,
        PropSollWertMix = 20,
        PropSumOfAllFlows = 21,
    };
    // MixMode: every controller takes its share of SollWertMix; or each measuring instrument's value
    // is the total of the controllers that follow it.
    enum : std::int32_t { kMixShares = 0, kMixChained = 1 };

    // The pause before a new worker starts, and its cycles: every 20 ms, every 300 ms while paused.
    static constexpr unsigned kStartPauseMs = 100;
    static constexpr unsigned kCycleMs = 20;
    static constexpr unsigned kPausedCycleMs = 300;

    // RunState 2, no channels, every setting 0 or false; "mix" files, Description "Mischer Project".
    explicit TMixDocProject(TDocument* parent = nullptr);
    // Stops a worker still there as RunState 2 does (waiting while events run), gives the
    // instruments back if it held them, then deletes the channels.
    ~TMixDocProject() override;

    // RunState becomes -1 (a worker still there is stopped first). An existing file is read into the
    // project: true only when it was read whole (what was read before a failure stays); File and
    // FileName are left alone. Without a file: the defaults of a new project (StartLogging and
    // StopLogging 0, NeverEnding, the default spans, FileName "noname") and true.
    bool Open(const std::string& path) override;
    // Nothing unless modified. 2046 to the views, the file written under "File" (a never-named project
    // as "noname.mix" in the working folder); a failed write keeps the old file and the modified flag
    // and shows box 1041. Then 2030.
    void Commit() override;
    // True when nothing is left unsaved. A never-named project is committed without a question; a
    // named one asks (Yes commits, No drops the edits, Cancel answers false).
    bool QuerySave(bool ask) override;

    // ---- file
    // 0 when written whole, -10 otherwise (the old file stays as it was). Signals whose name can be
    // no element name are left out; SignalCount still counts them.
    int WriteXmlFile(const std::string& path, const std::string& projectName);
    // 0 when read whole; -11 when the file is not one well-formed element tree; -10 for a file above
    // the size cap, a document type declaration, an unreadable Date, NeverEnding or ShowInView, or a
    // second channel for one serial number. What was read before a failure stays. A channel whose
    // instrument is not listed is left out with box 1061.
    int ReadXmlFile(const std::string& path);
    // The attribute's text; "" when the node or the attribute is missing.
    static std::string ReadAttributeText(const std::string& name, const pugi::xml_node& node);
    static bool IsDeviceInList(const std::string& serialNumber);
    // The date the file read last was saved on (0 when none or not a date of this locale's order).
    TDateTime GetFileDate() const { return fileDate_; }

    // ---- properties 10 to 21 by name (exact) and number: TDocRunProject's with RunState 18, and
    // MixMode as a 32-bit integer, SollWertMix and SumOfAllFlows as double. A RunState different from
    // the current one runs the run control (see SetRunState).
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    std::int32_t GetRunState() const { return GetRunStateValue(); }
    std::int32_t GetMixMode() const { return mixMode_.load(); }
    double GetSumOfAllFlows() const { return sumOfAllFlows_.load(); }

    // ---- channels (TDocRunProject's) as gas channels
    TDocGasLogger* AddChannel(const std::string& serialNumber);
    TDocGasLogger* GetChannelBySerial(const std::string& serialNumber) const;
    TDocGasLogger* GetChannel(std::int32_t position) const;
    TDocGasLoggers GetChannels() const;
    void ClearAllChannels() { ClearAllValues(); }
    // A file that cannot be written raises a CExceptions naming it.
    void WriteLogHeaders() { WriteAllLogHeaders(); }
    // Writes set-point 0 to every channel's instrument within reach (WithinReach) that has the
    // controller function, each tried whatever the others did. Returns, in list order, those that kept
    // their set-point (a write that failed or was not confirmed), each with the set-point the run gave
    // it. An instrument out of reach is left out: nothing written reaches it.
    std::vector<TKeptSetpoint> ZeroAllSetpoints();
    // The controllers of the mix out of reach whose set-point no notice has told: not failed in the
    // run (a failure's notice named its set-point), but no longer listed, switched off or on a line
    // that has gone. Each with the set-point the run gave it, in list order.
    std::vector<TKeptSetpoint> SetpointsOutOfReach() const;
    // The channel's instrument when a write can reach it: listed, switched on, its line there, and the
    // channel not failed in the run (it answered its last sample); null otherwise.
    static std::shared_ptr<CDeviceNew> WithinReach(const TDocGasLogger& channel);

    // ---- worker
    // One mixing pass over the channels in list order, with the mix mode read for each channel. Mode
    // 0: every channel takes its share of the total. Mode 1: an instrument without the controller
    // function is only read, and its last value is the total of the controllers that follow; a value
    // lost to a line fault, or a measuring instrument switched off by its failure, makes that total
    // NaN, so those controllers keep their set-points. A channel not in the device list is skipped in
    // mode 1. As in every run (TDocRunProject::SampleChannels, TDocLoggerChannel::RecordSample): a
    // channel switched off by its instrument takes no sample and logs no line, a sample without a
    // value is not kept, and each channel fails alone: a log that cannot be written is reported
    // (queued) once per channel and run, the rest is traced. Worker thread.
    void MixAllChannels(float total);
    // Whether some channel's instrument is within reach: only then is there a set-point to ask about
    // when the mix stops.
    bool AnyInstrumentWithinReach() const;
    // An instrument whose port found its line gone (the adapter pulled, the far end closed): nothing
    // written to it arrives until the line is opened again.
    static bool LineGone(const CDeviceNew& device);
    // The mix's words: its refusals at Start and its failure notices speak of mixing.
    const TRunTexts& RunTexts() const override;

protected:
    TDocLoggerChannel* CreateChannel(const std::string& serialNumber) override;
    void ApplyRunState(std::int32_t previous, std::int32_t next) override;

private:
    // The channel's sample of the pass by the mix mode, none when the mode takes none; `base` is mode
    // 1's total for the controllers that follow.
    std::optional<TDataLogValue> MixChannel(TDocGasLogger& channel, float total, float& base);
    bool ReadConfiguration(const pugi::xml_node& node);
    bool ReadGasNode(const pugi::xml_node& node);

    std::atomic<std::int32_t> mixMode_{kMixShares};
    std::atomic<float> sollWertMix_{0.0f};
    std::atomic<double> sumOfAllFlows_{0.0};
    TDateTime fileDate_ = 0.0;
    // Mode 1: whether each instrument answered as a controller when it was last asked (worker only).
    std::map<std::string, bool> controllers_;
};

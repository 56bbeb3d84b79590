/*
 * Keeps one logger channel's state: the instrument's serial number, its signal setups, actions,
 * script lines and recorded samples under mutex_, and its log file under logMutex_. Samples come
 * in from a run through RecordSample and AddLoggedValue, or from a project file through
 * AddReadValues; each is appended to the sample store, written as a tab-separated 8-bit line to
 * the log file, and then announced to the views and the parent. A failing instrument puts the
 * channel into the failed mode, together with the channels on the same port path when that line
 * has gone, and ResumeWhenListed brings it back once the device container lists the serial number
 * again. Write and Read carry the channel's block of the project file, and WriteLogCopy writes the
 * log file's lines into its data section. CBulkAppend keeps the log file open and the views quiet
 * for a batch until Finish or its destructor.
 */
#include "logger/TDocLoggerChannel.h"

#include "comm/CInterface.h"
#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ScopeExit.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChainedFailure.h"
#include "logger/IChannelProject.h"
#include "logger/ProjectFileLines.h"
#include "logger/TDocRunProject.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Shared by every channel; each constructor takes the next value, so the first channel gets 1, and
// the atomic increment keeps ids distinct across threads.
std::atomic<std::uint64_t> lastInstanceId{0};

// FindProperty adds an entry's index to PropChannelName, so "SerialNumber" at index 2 is
// PropChannelName + 2; GetProperty and SetProperty rely on these five constants following each
// other in this order.
const char* const propertyNames[] = {"ChannelName", "ChannelIndex", "SerialNumber", "ChannelOnOff",
                                     "ViewMode"};

// Uses TSigSetup's own ordering; the log's columns and the project file's signal blocks follow the
// resulting order.
void sortSignals(TSetupSignals& signals) {
    std::sort(signals.begin(), signals.end());
}

// Returns a copy of the first setup with that name, or nullopt, so the result stays usable after
// the caller's lock is released.
std::optional<TSignalSetup> findIn(const TSetupSignals& signals, const std::string& name) {
    const auto it = std::find_if(signals.begin(), signals.end(),
                                 [&](const TSignalSetup& s) { return s.SignalName == name; });
    return it == signals.end() ? std::nullopt : std::optional<TSignalSetup>(*it);
}

// The line in the log file's 8-bit text, appended to `out`; a line of ASCII alone as it is.
void appendCp1252(std::string& out, const std::string& line) {
    // ASCII bytes are the same in UTF-8 and CP1252, so plain lines skip the conversion.
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        out += line;
    else
        out += platform::utf8ToCp1252(line);
}

// The log files are 8-bit text, each line written whole or reported.
void writeLogFile(const fs::path& path, const std::string& line, const std::string& lineEnd,
                  std::ios::openmode mode) {
    // Binary mode writes lineEnd exactly as given; the caller's mode decides between truncating
    // (the header) and appending.
    std::ofstream out(path, mode | std::ios::binary);
    if (out)
        out << platform::utf8ToCp1252(line) << lineEnd;
    // The flush pushes the buffered text out first, so a failed write shows in the stream state; a
    // file that could not be opened ends in the same throw.
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Whether the instrument's line has gone (the adapter pulled out, the other end of the pty closed):
// nothing on it answers until the path is opened afresh.
bool LineGone(const CDeviceNew* device) {
    // No device, or a device without an interface, counts as a line that is still there.
    const CInterface* port = device ? device->getInterface() : nullptr;
    return port && port->isLineGone();
}

} // namespace

TDocLoggerChannel::TDocLoggerChannel(TDocument* parent, const std::string& serialNumber)
    : TDocLoggerChannel(parent, serialNumber, LogFileFormat{}) {}

TDocLoggerChannel::TDocLoggerChannel(TDocument* parent, const std::string& serialNumber, LogFileFormat format)
    : TDocument(parent), serialNumber_(serialNumber), logFormat_(std::move(format)),
      instanceId_(++lastInstanceId) {
    // Until a ChannelIndex is set, the log is named as index 0, namePrefix + "1.log".
    logFileName_ = LogName(0);
    TDocument::SetProperty(PropDescription, std::string("Datalogger"));
}

TDocLoggerChannel::~TDocLoggerChannel() {
    ClearValuesAtEnd();
}

// endNotified_ lets only the first call clear and announce, so an explicit call before destruction
// and the destructor's call do not both run ClearValues.
void TDocLoggerChannel::ClearValuesAtEnd() {
    if (endNotified_)
        return;
    endNotified_ = true;
    ClearValues();
}

// ---------------------------------------------------------------- properties

int TDocLoggerChannel::FindProperty(const std::string& name) const {
    // Five names are matched; any other name goes to TDocument.
    for (int i = 0; i < 5; ++i)
        if (name == propertyNames[i])
            return PropChannelName + i;
    return TDocument::FindProperty(name);
}

int TDocLoggerChannel::GetProperty(int number, TPropertyValue& value) const {
    // Numbers outside the channel's range go to TDocument without taking mutex_.
    if (number < PropChannelName || number > PropViewMode)
        return TDocument::GetProperty(number, value);
    std::lock_guard lock(mutex_);
    switch (number) {
    case PropChannelName:
        value = channelName_;
        return number;
    case PropChannelIndex:
        value = channelIndex_;
        return number;
    case PropSerialNumber:
        value = serialNumber_;
        return number;
    case PropChannelOnOff:
        value = channelOnOff_;
        return number;
    // Only PropViewMode can reach here after the range check above.
    default: // PropViewMode
        value = viewMode_;
        return number;
    }
}

// Each property takes only its own alternative of the variant; a value of another type returns
// false and changes nothing.
bool TDocLoggerChannel::SetProperty(int number, const TPropertyValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    const auto* integer = std::get_if<std::int32_t>(&value);
    const auto* flag = std::get_if<bool>(&value);
    switch (number) {
    case PropChannelName:
        if (!text)
            return false;
        {
            std::lock_guard lock(mutex_);
            channelName_ = *text;
        }
        return true;
    case PropChannelIndex:
        if (!integer)
            return false;
        {
            std::lock_guard lock(mutex_);
            channelIndex_ = *integer;
        }
        // Called after mutex_ is released; RenameLog takes logMutex_ itself. Index 2 moves the log
        // to namePrefix + "3.log".
        RenameLog(*integer);
        return true;
    case PropSerialNumber: {
        if (!text)
            return false;
        {
            std::lock_guard lock(mutex_);
            // The same serial number returns true without marking the document modified.
            if (serialNumber_ == *text)
                return true;
            serialNumber_ = *text;
        }
        SetModified(true);
        return true;
    }
    case PropChannelOnOff:
        if (!flag)
            return false;
        {
            std::lock_guard lock(mutex_);
            channelOnOff_ = *flag;
        }
        return true;
    case PropViewMode:
        if (!integer)
            return false;
        {
            std::lock_guard lock(mutex_);
            viewMode_ = *integer;
        }
        return true;
    default:
        return TDocument::SetProperty(number, value);
    }
}

std::string TDocLoggerChannel::GetSerialNumber() const {
    std::lock_guard lock(mutex_);
    return serialNumber_;
}

// Besides the property, a new serial number puts the channel back into sampling and drops every
// held sample; unlike ClearValues it keeps setpointGiven_ and sends no WM_DOC_UPDATE.
void TDocLoggerChannel::SetSerialNumber(const std::string& serialNumber) {
    SetProperty(PropSerialNumber, serialNumber);
    mode_ = kModeSampling;
    {
        std::lock_guard lock(mutex_);
        samples_.Clear();
    }
    SamplesCleared();
}

std::int32_t TDocLoggerChannel::GetChannelIndex() const {
    std::lock_guard lock(mutex_);
    return channelIndex_;
}

bool TDocLoggerChannel::GetChannelOnOff() const {
    // A failed channel reads as off whatever the user's flag says, and the flag itself is left
    // unchanged.
    if (HasFailed())
        return false;
    std::lock_guard lock(mutex_);
    return channelOnOff_;
}

// ---------------------------------------------------------------- project

IChannelProject* TDocLoggerChannel::Project() const {
    // Null when there is no parent or the parent is no IChannelProject, as for the channel built
    // with a null parent to read past a repeated serial number.
    return dynamic_cast<IChannelProject*>(const_cast<TDocLoggerChannel*>(this)->GetParent());
}

bool TDocLoggerChannel::ProjectHasWorker() const {
    const IChannelProject* project = Project();
    return project && project->HasWorker();
}

bool TDocLoggerChannel::SwitchOff() {
    // The user's ChannelOnOff stays as it is: the failure is the run's, held by the mode alone.
    const bool firstFailure = mode_.exchange(kModeFailed) != kModeFailed;
    if (TDocument* parent = GetParent())
        parent->UpdateAllViews(WM_DOC_UPDATE, true, this);
    // In a run the worker tells the failures of one pass together (CRunWorker), once per failure.
    const auto* run = dynamic_cast<const TDocRunProject*>(GetParent());
    // Set only for the first failure while the run's worker exists; outside a run the failure is
    // shown by SwitchOffAfterFailure instead.
    if (firstFailure && run && run->HasWorker())
        failureUntold_ = true;
    return firstFailure;
}

// Empty when the parent is no run project or the device has no port settings; this channel is left
// out, and so is any channel whose instrument is not listed or has no settings.
std::vector<TDocLoggerChannel*> TDocLoggerChannel::ChannelsOnTheLineOf(const CDeviceNew& device) const {
    std::vector<TDocLoggerChannel*> found;
    const auto* run = dynamic_cast<const TDocRunProject*>(const_cast<TDocLoggerChannel*>(this)->GetParent());
    const CInterfaceSettings* port = device.getInterfaceSettings();
    if (!run || !port)
        return found;
    // One path is one line: the ports of every instrument on it share it.
    const std::string path = port->getPortName();
    for (TDocLoggerChannel* channel : run->GetChannels()) {
        if (channel == this)
            continue;
        // Each other channel's device is looked up by its own serial number, so only listed
        // instruments are compared by port name.
        const std::shared_ptr<CDeviceNew> other = channel->ListedDevice();
        const CInterfaceSettings* otherPort = other ? other->getInterfaceSettings() : nullptr;
        if (otherPort && otherPort->getPortName() == path)
            found.push_back(channel);
    }
    return found;
}

void TDocLoggerChannel::SwitchOffAfterFailure(const CDeviceNew* lostLine) {
    // This channel is switched off whether or not it had failed before; the others below are named
    // only when this call is their first failure.
    SwitchOff();
    std::vector<const TDocLoggerChannel*> off = {this};
    if (lostLine) {
        for (TDocLoggerChannel* channel : ChannelsOnTheLineOf(*lostLine)) {
            if (!channel->SwitchOff())
                continue;
            off.push_back(channel);
            platform::trace(ClassNameOf(*channel) + ": " + channel->GetSerialNumber() +
                            " is off: the line of " + GetSerialNumber() + " has gone");
        }
    }
    const auto* run = dynamic_cast<const TDocRunProject*>(GetParent());
    // With a worker running, no box is shown here: the worker reports a pass's failures together.
    if (run && run->HasWorker())
        return;
    // Outside a run project the default texts are used, and the notice names this channel alone.
    const TDocRunProject::TRunTexts words;
    const TDocRunProject::TRunTexts& texts = run ? run->RunTexts() : words;
    std::vector<std::string> serials;
    // The serial numbers are gathered in the run's channel order, not in the order they were
    // switched off, so the notice lists them as the project does.
    if (run) {
        for (const TDocLoggerChannel* channel : run->GetChannels())
            if (std::find(off.begin(), off.end(), channel) != off.end())
                serials.push_back(channel->GetSerialNumber());
    } else {
        serials.push_back(GetSerialNumber());
    }
    const std::string text = TDocRunProject::FailureNotice(texts, serials, false);
    // An instrument read on every pass whatever the mode fails on every pass: the same notice still on
    // the screen is not shown again, but one naming other channels (its line went since) is.
    ShowUserMessage(text, GetText(texts.failureCaption));
}

std::shared_ptr<CDeviceNew> TDocLoggerChannel::ListedDevice() const {
    return CDeviceContainer::getInstance()->getDeviceByName(GetSerialNumber());
}

// Taken when the reads ran, or when there is no device and no signal to read; Missed for a line
// fault on a line still there, losing one sample while the channel stays on; every other case, a
// missing device with signals among them, switches the channel off.
TDocLoggerChannel::ESampleOutcome TDocLoggerChannel::SampleGuarded(const std::shared_ptr<CDeviceNew>& device,
                                                                   const std::function<void(CDeviceNew&)>& reads) {
    try {
        if (device) {
            reads(*device);
            return ESampleOutcome::Taken;
        }
        if (GetSignalCount() == 0)
            return ESampleOutcome::Taken;
    } catch (const CExceptions& e) {
        if (e.isLineFault() && !LineGone(device.get()))
            return ESampleOutcome::Missed;
    } catch (...) {
        // Any other failure is one of the instrument, or of its line.
    }
    // The device is passed as the lost line only when its line has gone, so that the channels
    // sharing its path go off too.
    SwitchOffAfterFailure(LineGone(device.get()) ? device.get() : nullptr);
    return ESampleOutcome::Failed;
}

// The set-point counts as given when the write confirms it or when a note added since `before`
// shows this order id went out (any outcome other than NotSent or Refused); a throwing write is
// noted the same way and then rethrown, and closeNotes runs on every path.
bool TDocLoggerChannel::GiveSetpoint(CDeviceNew& device, int orderId, float value,
                                     const std::function<bool()>& write) {
    device.openWriteNotes();
    const ScopeExit closeNotes([&device] { device.closeWriteNotes(); });
    const std::size_t before = device.writeNotes().size();
    const auto wentOut = [&] {
        const std::vector<TWriteNote> notes = device.writeNotes();
        for (std::size_t i = before; i < notes.size(); ++i)
            if (notes[i].orderId == orderId && notes[i].outcome != TWriteOutcome::NotSent &&
                notes[i].outcome != TWriteOutcome::Refused)
                return true;
        return false;
    };
    bool confirmed = false;
    try {
        confirmed = write();
    } catch (...) {
        if (wentOut())
            NoteSetpointGiven(orderId, value);
        throw;
    }
    if (confirmed || wentOut())
        NoteSetpointGiven(orderId, value);
    return confirmed;
}

// Replaces the earlier note; ClearValues resets it.
void TDocLoggerChannel::NoteSetpointGiven(int orderId, float value) {
    std::lock_guard lock(mutex_);
    setpointGiven_ = TSetpointGiven{orderId, value};
}

std::optional<TDocLoggerChannel::TSetpointGiven> TDocLoggerChannel::SetpointGiven() const {
    std::lock_guard lock(mutex_);
    return setpointGiven_;
}

// Only a failed channel resumes; a device container lookup that throws counts as not listed. The
// order is the Resumed hook, then sampling mode, then the views, which are updated only when the
// user has the channel switched on.
bool TDocLoggerChannel::ResumeWhenListed() {
    if (!HasFailed())
        return false;
    try {
        if (!CDeviceContainer::getInstance()->getDeviceByName(GetSerialNumber()))
            return false;
    } catch (...) {
        return false;
    }
    Resumed();
    SetSamplingMode(kModeSampling);
    SwitchOnAgainAfterFailure();
    platform::trace(ClassNameOf(*this) + ": instrument " + GetSerialNumber() +
                    " is listed again, the channel samples again");
    return true;
}

void TDocLoggerChannel::SwitchOnAgainAfterFailure() {
    // Shown again only where the user has it switched on.
    {
        std::lock_guard lock(mutex_);
        if (!channelOnOff_)
            return;
    }
    if (TDocument* parent = GetParent())
        parent->UpdateAllViews(WM_DOC_UPDATE, true, this);
}

// ---------------------------------------------------------------- samples

void TDocLoggerChannel::AddLoggedValue(TDataLogValue sample, bool logLine) {
    // LogLine takes mutex_ itself, so the line is built before the lock here. The sample goes into
    // the list before the file is touched; a failed log write is carried to AnnounceAppended,
    // which rethrows it after the views have heard of the sample, and the outer catch turns any
    // failure into the AddLoggedValue chain.
    try {
        std::string line;
        if (logLine)
            line = LogLine(sample);
        {
            std::lock_guard lock(mutex_);
            samples_.Append(sample);
        }
        // A line the file refused is reported after the sample has been announced: it is in the list
        // whatever became of its line.
        std::exception_ptr lost;
        if (logLine) {
            try {
                AppendLogLine(line);
            } catch (...) {
                lost = std::current_exception();
            }
        }
        AnnounceAppended(lost);
    } catch (...) {
        ThrowAppendChain();
    }
}

void TDocLoggerChannel::AnnounceAppended(const std::exception_ptr& lost) {
    // viewsQuiet_ is set while a CBulkAppend is active, so a rebuilt log does not redraw the views
    // per batch; the parent is marked modified either way.
    if (!viewsQuiet_.load())
        UpdateAllViews(WM_DOC_NEW_VALUES, true, this);
    if (TDocument* parent = GetParent())
        parent->SetModified(true);
    if (lost)
        std::rethrow_exception(lost);
}

void TDocLoggerChannel::ThrowAppendChain() const {
    const std::string className = ClassNameOf(*this);
    // Uses current_exception, so it must be called from inside a catch handler, as both callers
    // do.
    ThrowOnAsChain(std::current_exception(),
                   {"TDocDataLogger::AddLoggedValue", AddLoggedValueUnknownMessage(), className, className,
                    AddLoggedValueLine()});
}

// An empty batch does nothing. The whole batch becomes one text and one file write, and the
// samples go in under a single lock.
void TDocLoggerChannel::AddReadValues(const TDataLogValues& samples) {
    if (samples.empty())
        return;
    try {
        std::string lines;
        for (const TDataLogValue& sample : samples) {
            appendCp1252(lines, LogLine(sample));
            lines += logFormat_.lineEnd;
            // Room for the others at about the first one's length.
            if (&sample == &samples.front())
                lines.reserve((lines.size() + 8) * samples.size());
        }
        {
            std::lock_guard lock(mutex_);
            for (const TDataLogValue& sample : samples)
                samples_.Append(sample);
        }
        std::exception_ptr lost;
        try {
            AppendLogText(lines);
        } catch (...) {
            lost = std::current_exception();
        }
        AnnounceAppended(lost);
    } catch (...) {
        ThrowAppendChain();
    }
}

bool TDocLoggerChannel::RecordSample(TDataLogValue sample) {
    // An empty sample is dropped only when the channel has signals; a channel without signals
    // records it as a line with its time alone.
    if (sample.GetValues().empty() && GetSignalCount() > 0)
        return false;
    AddLoggedValue(std::move(sample), true);
    return true;
}

std::string TDocLoggerChannel::AddLoggedValueUnknownMessage() const {
    return "TDocDataLogger::AddLoggedValue" + GetText(481);
}

// Also forgets the set-point last given, so a cleared channel names none.
void TDocLoggerChannel::ClearValues() {
    {
        std::lock_guard lock(mutex_);
        samples_.Clear();
        setpointGiven_.reset();
    }
    SamplesCleared();
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

std::size_t TDocLoggerChannel::GetValueCount() const {
    std::lock_guard lock(mutex_);
    return samples_.Size();
}

TDataLogValues TDocLoggerChannel::GetValues() const {
    std::lock_guard lock(mutex_);
    // Returns a copy of every sample, taken under the lock.
    return samples_.From(0);
}

TDataLogValues TDocLoggerChannel::GetValuesAfter(std::size_t count) const {
    std::lock_guard lock(mutex_);
    // `count` is the number of samples already known to the caller; only later ones are copied.
    return samples_.From(count);
}

void TDocLoggerChannel::ReadNumbersAfter(std::size_t count, const std::vector<std::string>& names, char separator,
                                         CSampleStore::NumberRows& rows) const {
    std::lock_guard lock(mutex_);
    samples_.ReadNumbers(count, names, separator, rows);
}

void TDocLoggerChannel::EvaluateActions(TDataLogValue& sample) const {
    // Works on a copy of the actions, so mutex_ is not held while actions evaluate.
    const TSigActions actions = GetActions();
    for (std::size_t k = 1; k <= actions.size(); ++k) {
        const TSigAction& action = actions[k - 1];
        std::string value;
        // Actions are numbered from 1: the second writes "xActionNo2" as "1" or "0". A disabled
        // action, or one whose signal has no value in this sample, writes nothing, leaving that
        // log column empty.
        if (action.Enabled && sample.FindValue(action.SignalName, value))
            sample.SetY("xActionNo" + std::to_string(k), action.Evaluate(value) ? "1" : "0");
    }
}

// ---------------------------------------------------------------- log file

fs::path TDocLoggerChannel::LogFolder() const {
    const IChannelProject* project = Project();
    // Without a project the channel logs to the working folder.
    return project ? project->LogFolder() : platform::workingFolder();
}

std::string TDocLoggerChannel::LogName(std::int32_t index) const {
    // Widened before adding 1, so the largest int32 index cannot overflow; index 0 gives
    // namePrefix + "1.log".
    return logFormat_.namePrefix + std::to_string(static_cast<std::int64_t>(index) + 1) + ".log";
}

std::string TDocLoggerChannel::GetLogFileName() const {
    std::lock_guard lock(logMutex_);
    return logFileName_;
}

fs::path TDocLoggerChannel::GetLogFilePath() const {
    return LogFolder() / GetLogFileName();
}

std::string TDocLoggerChannel::LogLine(const TDataLogValue& sample) const {
    // The time comes first, then each signal and each action column in list order, each field
    // ended by TAB and a blank; a missing value keeps its separator. With signals A and B and only
    // A = 5, the line is "<time>\t5\t \t ".
    std::string line = FloatToStr(sample.GetX()) + "\t";
    const TDataLogMap& values = sample.GetValues();
    const auto append = [&](const std::string& name) {
        if (const auto found = values.find(name); found != values.end())
            line += found->second;
        line += "\t ";
    };
    std::lock_guard lock(mutex_);
    for (const TSignalSetup& signal : signals_)
        append(signal.SignalName);
    for (std::size_t k = 1; k <= actions_.size(); ++k)
        append("xActionNo" + std::to_string(k));
    return line;
}

std::string TDocLoggerChannel::LogHeader() const {
    // The k-th "Alarm" column holds the values written under the key "xActionNo<k>"; the columns
    // line up with LogLine field by field.
    std::string header = "DateTime\t";
    std::lock_guard lock(mutex_);
    for (const TSignalSetup& signal : signals_)
        header += signal.SignalName + "\t ";
    for (std::size_t k = 1; k <= actions_.size(); ++k)
        header += "Alarm" + std::to_string(k) + "\t ";
    return header;
}

bool TDocLoggerChannel::WriteLogHeader() {
    // Only std::exception is caught, traced and turned into false; anything else passes to the
    // caller.
    try {
        WriteLogHeaderOrThrow();
    } catch (const std::exception& e) {
        platform::trace(std::string("TDocDataLogger::WriteLogHeader: ") + e.what());
        return false;
    }
    return true;
}

void TDocLoggerChannel::WriteLogHeaderOrThrow() {
    const std::string header = LogHeader();
    const fs::path folder = LogFolder();
    std::lock_guard lock(logMutex_);
    // Any held stream is dropped before truncating, so later appends open the new file afresh.
    // logWritten_ lets RenameLog move this file along with the index.
    heldLog_.reset();
    writeLogFile(folder / logFileName_, header, logFormat_.lineEnd, std::ios::out | std::ios::trunc);
    logWritten_ = true;
}

void TDocLoggerChannel::AppendLogLine(const std::string& line) {
    std::string text;
    appendCp1252(text, line);
    text += logFormat_.lineEnd;
    AppendLogText(text);
}

void TDocLoggerChannel::AppendLogText(const std::string& text) {
    const fs::path folder = LogFolder();
    std::lock_guard lock(logMutex_);
    const fs::path path = folder / logFileName_;
    // The held stream is used only when it was opened for the current path; after a rename each
    // call opens the new path itself. Writes through the held stream are not flushed here, so a
    // failure may show only at ReleaseLogFile.
    if (heldLog_ && heldLogPath_ == path) {
        heldLog_->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!*heldLog_)
            throw std::runtime_error("cannot write " + path.string());
    } else {
        std::ofstream out(path, std::ios::out | std::ios::app | std::ios::binary);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    logWritten_ = true;
}

void TDocLoggerChannel::HoldLogFileOpen() {
    const fs::path folder = LogFolder();
    std::lock_guard lock(logMutex_);
    heldLogPath_ = folder / logFileName_;
    // A file that fails to open is not reported here; the first write or ReleaseLogFile throws for
    // it.
    heldLog_ = std::make_unique<std::ofstream>(heldLogPath_, std::ios::out | std::ios::app | std::ios::binary);
}

void TDocLoggerChannel::ReleaseLogFile() {
    std::lock_guard lock(logMutex_);
    if (!heldLog_)
        return;
    // The stream state is read after the flush and before the stream is closed; the throw comes
    // after the reset, so the file is closed either way.
    heldLog_->flush();
    const bool written = static_cast<bool>(*heldLog_);
    heldLog_.reset();
    if (!written)
        throw std::runtime_error("cannot write " + heldLogPath_.string());
}

// The log file stays open and the views quiet until Finish, which runs once whether called
// directly or from the destructor.
TDocLoggerChannel::CBulkAppend::CBulkAppend(TDocLoggerChannel& channel) : channel_(&channel) {
    channel.HoldLogFileOpen();
    channel.viewsQuiet_.store(true);
}

TDocLoggerChannel::CBulkAppend::~CBulkAppend() {
    if (!channel_)
        return;
    try {
        // An exception here is traced rather than thrown, as a destructor may be running during
        // the reader's own exception.
        Finish();
    } catch (const std::exception& e) {
        // Leaving by an exception already: the reader's failure is the one reported.
        platform::trace(std::string("TDocLoggerChannel::CBulkAppend: ") + e.what());
    }
}

void TDocLoggerChannel::CBulkAppend::Finish() {
    // exchange makes a second Finish, or the destructor after Finish, a no-op.
    TDocLoggerChannel* channel = std::exchange(channel_, nullptr);
    if (!channel)
        return;
    channel->viewsQuiet_.store(false);
    channel->ReleaseLogFile();
}

void TDocLoggerChannel::RenameLog(std::int32_t index) {
    const fs::path folder = LogFolder();
    std::lock_guard lock(logMutex_);
    heldLog_.reset();
    const std::string newName = LogName(index);
    const fs::path target = folder / newName;
    std::error_code error;
    // With a written log, a changed name moves the file; when the rename fails, the target is
    // removed and logWritten_ cleared, so the next header starts a fresh file under the new name.
    // Without a written log, a file already at the new name is removed unless the format keeps
    // found logs.
    if (logWritten_) {
        // The lines go along to the new number; one left there by a channel that is gone is replaced.
        if (newName != logFileName_) {
            fs::rename(folder / logFileName_, target, error);
            if (error) {
                fs::remove(target, error);
                logWritten_ = false;
            }
        }
    } else if (!logFormat_.keepFoundLog && fs::remove(target, error)) {
        platform::trace("File wurde gelöscht");
    }
    logFileName_ = newName;
}

// ---------------------------------------------------------------- signals

std::optional<TSignalSetup> TDocLoggerChannel::AddNewSignal(const std::string& name) {
    // The new signal carries the channel index as text and no color.
    const std::string channel = std::to_string(GetChannelIndex());
    return AddSignal(TSignalSetup(channel, name, "", kNoColor, false));
}

std::optional<TSignalSetup> TDocLoggerChannel::AddSignal(const TSignalSetup& setup) {
    // Signals do not change while the project's worker runs; the result is the stored copy after
    // sorting, the first one of that name.
    if (ProjectHasWorker())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    signals_.push_back(setup);
    sortSignals(signals_);
    return findIn(signals_, setup.SignalName);
}

bool TDocLoggerChannel::RemoveSignal(const std::string& name) {
    IChannelProject* project = Project();
    // False only while the worker runs; a name that is not there returns true with nothing
    // changed.
    if (project && project->HasWorker())
        return false;
    std::size_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        removed = std::erase_if(signals_, [&](const TSignalSetup& s) { return s.SignalName == name; });
    }
    // Each removed setup disables the actions on that name and lets the project refit its action
    // columns.
    for (std::size_t i = 0; i < removed; ++i) {
        DisableActionsOfSignal(name);
        if (project)
            project->FitActionColumns();
    }
    return true;
}

std::optional<TSignalSetup> TDocLoggerChannel::FindSignal(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return findIn(signals_, name);
}

TSignalSetup TDocLoggerChannel::GetSignal(std::size_t position) const {
    std::lock_guard lock(mutex_);
    return signals_.at(position);
}

bool TDocLoggerChannel::HasSignal(const std::string& name) const {
    return FindSignal(name).has_value();
}

std::size_t TDocLoggerChannel::GetSignalCount() const {
    std::lock_guard lock(mutex_);
    return signals_.size();
}

TSetupSignals TDocLoggerChannel::GetSignals() const {
    std::lock_guard lock(mutex_);
    return signals_;
}

bool TDocLoggerChannel::SetSignal(std::size_t position, const TSignalSetup& setup) {
    const bool worker = ProjectHasWorker();
    std::lock_guard lock(mutex_);
    if (position >= signals_.size())
        return false;
    // While the worker runs, a setup may change but not its name, since the log's columns follow
    // the names.
    if (worker && signals_[position].SignalName != setup.SignalName)
        return false;
    signals_[position] = setup;
    // A renamed signal moves to its place: the log's columns follow this list, and a reopened project
    // rebuilds them in name order.
    std::stable_sort(signals_.begin(), signals_.end());
    return true;
}

// ---------------------------------------------------------------- actions

void TDocLoggerChannel::AddAction(const TSigAction& action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(action);
}

void TDocLoggerChannel::RemoveLastAction() {
    std::lock_guard lock(mutex_);
    // An empty list is left as it is.
    if (!actions_.empty())
        actions_.pop_back();
}

void TDocLoggerChannel::DisableActionsOfSignal(const std::string& name) {
    std::lock_guard lock(mutex_);
    for (TSigAction& action : actions_)
        if (action.SignalName == name)
            action.Enabled = false;
}

std::size_t TDocLoggerChannel::GetActionCount() const {
    std::lock_guard lock(mutex_);
    return actions_.size();
}

TSigActions TDocLoggerChannel::GetActions() const {
    std::lock_guard lock(mutex_);
    return actions_;
}

TSigAction TDocLoggerChannel::GetAction(std::size_t position) const {
    std::lock_guard lock(mutex_);
    return actions_.at(position);
}

bool TDocLoggerChannel::SetAction(std::size_t position, const TSigAction& action) {
    std::lock_guard lock(mutex_);
    if (position >= actions_.size())
        return false;
    actions_[position] = action;
    return true;
}

// ---------------------------------------------------------------- script lines

std::vector<std::string> TDocLoggerChannel::GetScriptLines() const {
    std::lock_guard lock(mutex_);
    return scriptLines_;
}

void TDocLoggerChannel::SetScriptLines(std::vector<std::string> lines) {
    std::lock_guard lock(mutex_);
    scriptLines_ = std::move(lines);
}

// ---------------------------------------------------------------- project file

std::string TDocLoggerChannel::ScaleText(double value) const {
    // The exponent form, under the user's decimal separator, as the reader accepts either
    // separator.
    return FormatValue("%E", value);
}

void TDocLoggerChannel::Write(std::ostream& out) const {
    TSetupSignals signals;
    TSigActions actions;
    std::vector<std::string> script;
    std::int32_t index = 0;
    bool onOff = false;
    std::int32_t viewMode = 0;
    {
        // Everything is copied under the lock and written without holding it.
        std::lock_guard lock(mutex_);
        signals = signals_;
        actions = actions_;
        script = scriptLines_;
        index = channelIndex_;
        onOff = channelOnOff_;
        viewMode = viewMode_;
    }
    const auto flag = [](bool value) { return value ? "1" : "0"; };
    // Key lines are " Key\t:value"; Read takes the values in this exact order, so the two must
    // change together.
    out << " ChannelIndex\t:" << std::to_string(index) << '\n';
    out << " ChannelOnOff\t:" << flag(onOff) << '\n';
    out << " ChannelView\t\t:" << std::to_string(viewMode) << '\n';
    out << " SigCount\t:" << std::to_string(signals.size()) << '\n';
    for (const TSignalSetup& signal : signals) {
        out << " SignalName\t:" << signal.SignalName << '\n';
        out << "  Signal Farbe\t:" << std::to_string(signal.Color) << '\n';
        out << "  Sichtbar\t:" << flag(signal.ShowInView) << '\n';
        out << "  Bezeichner\t:" << signal.Description << '\n';
        out << "  ScaleYMin\t:" << ScaleText(signal.ScaleYMin) << '\n';
        out << "  ScaleYMax\t:" << ScaleText(signal.ScaleYMax) << '\n';
        out << "  ScaleYUnit\t:" << signal.ScaleYUnit << '\n';
    }
    // The number of action lines is not written here: the reader takes it from the project's
    // action column count.
    for (const TSigAction& action : actions)
        out << action;
    out << " ScriptWalkerCount\t:" << std::to_string(script.size()) << '\n';
    // Each script line is written after a TAB, which Read strips again.
    for (const std::string& line : script)
        out << '\t' << line << '\n';
}

void TDocLoggerChannel::Read(std::istream& in) {
    const IChannelProject* project = Project();
    // Without a project the channel reads as many action lines as it holds actions.
    Read(in, project ? project->GetSigActionColumn() : static_cast<int>(GetActionCount()));
}

void TDocLoggerChannel::Read(std::istream& in, int actionLines) {
    std::string line;
    const auto value = [&] {
        ReadFileLine(in, line);
        return KeyLineValue(line);
    };
    const auto count = [&] { return std::max<std::int32_t>(0, TextToInt(value())); };

    // The value is read and discarded, only to keep the line order.
    value(); // ChannelIndex: the project numbers its channels itself
    const bool onOff = TextToInt(value()) != 0;
    const std::int32_t viewMode = TextToInt(value());

    TSetupSignals signals;
    // Signal blocks stop at the end of the stream even when the count says more.
    for (std::int32_t n = count(); n > 0 && !AtStreamEnd(in); --n) {
        TSignalSetup signal;
        signal.SignalName = value();
        signal.Color = TextToInt(value());
        signal.ShowInView = TextToInt(value()) != 0;
        signal.Description = value();
        signal.ScaleYMin = TextToDoubleEitherSeparator(value());
        signal.ScaleYMax = TextToDoubleEitherSeparator(value());
        signal.ScaleYUnit = value();
        signals.push_back(std::move(signal));
    }
    // Stable, so setups with equal keys keep their order from the file.
    std::stable_sort(signals.begin(), signals.end());

    TSigActions actions;
    for (int k = 0; k < actionLines; ++k) {
        TSigAction action;
        // At the end of the stream a default action is still added, so the list has exactly
        // actionLines entries.
        if (!AtStreamEnd(in))
            in >> action;
        actions.push_back(std::move(action));
    }

    std::vector<std::string> script;
    // Empty lines are kept as they are; every other line loses its leading TAB.
    for (std::int32_t n = count(); n > 0 && ReadFileLine(in, line); --n)
        script.push_back(line.empty() ? line : line.substr(1));

    // All fields change together under one lock after the whole block is read; the channel index
    // is left to the project.
    std::lock_guard lock(mutex_);
    channelOnOff_ = onOff;
    viewMode_ = viewMode;
    signals_ = std::move(signals);
    actions_ = std::move(actions);
    scriptLines_ = std::move(script);
}

void TDocLoggerChannel::WriteLogCopy(std::ostream& out) const {
    // Without a log file the part ends as "Channel: <serial>\t", the TAB the project reader takes
    // for a channel with no log.
    out << "\nChannel: " << GetSerialNumber();
    const fs::path path = GetLogFilePath();
    {
        // Not while a line is being appended.
        std::lock_guard lock(logMutex_);
        std::ifstream log(path, std::ios::binary);
        std::string line;
        // Copies up to the first empty line or the end. A log with a header and one line gives
        // "\n\t<header>\n\t<line>\t\n", the closing TAB coming right after the last line.
        while (ReadFileLine(log, line) && !line.empty())
            out << "\n\t" << platform::cp1252ToUtf8(line);
    }
    out << "\t\n";
}

// ---------------------------------------------------------------- instrument texts

std::string TDocLoggerChannel::GetDeviceValueText(const std::string& name) const {
    try {
        // The name becomes an order id through IDTransformer; any failure gives "0".
        return GetDeviceParameterText(IDTransformer().GetOrderID(name));
    } catch (...) {
        return "0";
    }
}

std::string TDocLoggerChannel::GetDeviceParameterText(int orderId) const {
    try {
        // An unlisted instrument, or a failing lookup, gives "0".
        const auto device = CDeviceContainer::getInstance()->getDeviceByName(GetSerialNumber());
        if (!device)
            return "0";
        // An instrument that is off is sent nothing: the text the program knows of it stands.
        const std::string text = TextUnlessOff(*device, orderId);
        // An empty text for an instrument that is off also gives "0"; an empty text from an
        // instrument that is on stays empty.
        return text.empty() && InstrumentIsOff(device.get()) ? std::string("0") : text;
    } catch (...) {
        return "0";
    }
}

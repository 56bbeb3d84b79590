#include "logger/TDocDataLoggerProject.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CBlockLineReader.h"
#include "logger/ProjectFileLines.h"
#include "logger/TDocDataLogger.h"
#include "logger/TRunEngine.h"
#include "platform/Trace.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string_view>

namespace {

// SetTabsVisible's caller number of the data logger.
constexpr int kTabsOfDataLogger = 0;

// The line numbers the errors of the project file's two section lines carry.
constexpr int kSettingsSectionLine = 667;
constexpr int kChannelsSectionLine = 701;
constexpr int kTextSectionMissing = 597;

[[noreturn]] void throwSectionMissing(const char* section, int line) {
    throw CExceptions(GetText(kTextSectionMissing) + GetText(kTextSectionMissing) + section,
                      "TDocDataLoggerProject", "TDocDataLoggerProject", line, 0);
}

// The stream ended before a line the writer always writes: the file was cut short.
struct CutShort {};

std::string requiredLine(std::istream& in) {
    std::string line;
    if (!ReadFileLine(in, line))
        throw CutShort{};
    return line;
}

// Fields of a data part's line as the writer puts them: a TAB before each.
std::size_t fieldCount(std::string_view line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
}

// Whether a data part's header line (TAB first) ends as the writer ends a part without data lines:
// the log's header, each of whose fields ends in a TAB and a blank ("DateTime" alone ends in its
// TAB), then one more TAB. Cut after any TAB of its own, the line ends in a name and that TAB. The
// channel's block does not tell the header's fields: signals and action columns added after the
// recording are in the block, not in its log.
bool endsAsDataLessPart(std::string_view header) {
    return header.ends_with("\t \t") || header == "\tDateTime\t\t";
}

} // namespace

TDocDataLoggerProject::TDocDataLoggerProject(TDocument* parent)
    : TDocChannelProject(parent, EInstrumentHolder::DataLogger) {
    TDocument::SetProperty(PropFileExt, std::string("bprj"));
    TDocument::SetProperty(PropDefaultFileExt, std::string("bprj"));
    TDocument::SetProperty(PropDescription, std::string("Datalogger Project"));
}

TDocDataLoggerProject::~TDocDataLoggerProject() {
    try {
        // The worker samples through this object: it must be gone before any part of it is.
        StopWorker();
        if (HoldsInstruments())
            GiveInstrumentsBack(kTabsOfDataLogger);
    } catch (...) {
        platform::trace("TDocDataLoggerProject: the recording could not be stopped cleanly");
    }
}

// ---------------------------------------------------------------- document

bool TDocDataLoggerProject::Open(const std::string& path) {
    // A recording still running would go on with the state below.
    if (HasWorker())
        SetRunState(kRunStopped);
    StoreRunState(kRunNotReady);
    std::ifstream file;
    if (!path.empty())
        file.open(path, std::ios::binary);
    if (file.is_open()) {
        // A file without a single byte is a project file cut before its first line.
        const bool empty = file.peek() == std::ifstream::traits_type::eof();
        file.close();
        if (empty)
            return false;
        switch (ReadFile(path)) {
        case EFileRead::Read:
            return true;
        case EFileRead::Failed:
            return false;
        case EFileRead::NotRead:
            break;
        }
    }
    SetNewProjectDefaults();
    return true;
}

void TDocDataLoggerProject::Commit() {
    if (!IsModified())
        return;
    UpdateAllViews(WM_DOC_APPLY_EDITS, true, nullptr);
    if (!HasFileName()) {
        nameDeclined_ = false;
        UpdateAllViews(WM_DOC_SAVE_AS, false, this);
        if (!HasFileName()) {
            // A cancelled dialog is the user's choice not to save now, no failure to report.
            if (!nameDeclined_)
                Screen().messageBox(GetText(154), GetText(103), MsgButtons::Ok, MsgIcon::Warning);
            UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
            return;
        }
    }
    // An unwritable file keeps the old one and the modified flag.
    const std::string file = GetPropertyText("File");
    if (WriteFile(file))
        SetModified(false);
    else
        platform::trace("TDocDataLoggerProject::Commit: " + file + " was not written");
    UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
}

bool TDocDataLoggerProject::HasFileName() const {
    const std::string name = GetPropertyText("FileName");
    // "noname" is no file: a new project would be written to the working folder unasked.
    return !GetPropertyText("File").empty() && !name.empty() && name != GetDefaultDocumentName();
}

bool TDocDataLoggerProject::QuerySave(bool ask) {
    if (!IsModified())
        return true;
    if (!ask) {
        Commit();
        return !IsModified();
    }
    switch (AskToSave()) {
    case SaveAnswer::Saved:
    case SaveAnswer::Discard:
        // No keeps the mark: the samples go with the project once another replaces it.
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

TDocDataLoggerProject::SaveAnswer TDocDataLoggerProject::AskToSave() {
    if (!IsModified())
        return SaveAnswer::Saved;
    // Until the save after Yes has ended: its file dialog runs an event loop too.
    const CQuestionScope question(*this);
    // A project without a file name is asked as well: a save dialog out of the blue is easily
    // cancelled, and one answered by habit overwrites another project.
    const std::string text = GetText(146) + "\n" + GetPropertyText("FileNameExt");
    const std::string caption = "getTarvo, " + GetPropertyText("Description");
    switch (
        Screen().messageBox(text, caption, MsgButtons::YesNoCancel, MsgIcon::Warning, MsgResult::Cancel)) {
    case MsgResult::Yes:
        Commit();
        return IsModified() ? SaveAnswer::Cancel : SaveAnswer::Saved;
    case MsgResult::No:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

// ---------------------------------------------------------------- project file

void TDocDataLoggerProject::WriteData(std::ostream& out) {
    const std::int32_t columns = std::max(0, GetSigActionColumn());
    // The reader takes as many major-action lines as the count says, whatever the list held.
    TSigMajorActions majors = GetMajorActions();
    majors.resize(static_cast<std::size_t>(columns));

    WriteSettingsSection(
        out, [](double value) { return FormatValue("%E", value); }, columns);
    for (const TSigMajorAction& major : majors)
        out << major;
    WriteChannelSection(out);
    WriteDataSection(out);
}

struct TDocDataLoggerProject::SettingsSection {
    double startLogging = 0.0;
    double stopLogging = 0.0;
    bool neverEnding = false;
    double maxXAxis = 0.0;
    double sampleRate = 0.0;
    std::int32_t columns = 0;
    TSigMajorActions majors;
};

void TDocDataLoggerProject::ReadData(std::istream& in) {
    in.clear();
    in.seekg(0);
    try {
        ReadChannelSection(in, ReadSettingsSection(in));
        ReadDataSection(in);
    } catch (const CutShort&) {
        MarkReadCutShort();
    }
}

TDocDataLoggerProject::SettingsSection TDocDataLoggerProject::ReadSettingsSection(std::istream& in) {
    std::string line;
    for (int i = 0; i < 4; ++i)
        line = requiredLine(in);
    if (line != kSettingsSection) {
        // Cut inside the section line itself, the file says no more than that it is cut.
        if (AtStreamEnd(in))
            throw CutShort{};
        throwSectionMissing(kSettingsSection, kSettingsSectionLine);
    }

    SettingsSection settings;
    settings.startLogging = TextToDoubleEitherSeparator(KeyLineValue(requiredLine(in)));
    settings.stopLogging = TextToDoubleEitherSeparator(KeyLineValue(requiredLine(in)));
    settings.neverEnding = TextToInt(KeyLineValue(requiredLine(in))) != 0;
    settings.maxXAxis = TextToDoubleEitherSeparator(KeyLineValue(requiredLine(in)));
    settings.sampleRate = TextToDoubleEitherSeparator(KeyLineValue(requiredLine(in)));
    requiredLine(in); // ChannelCount: the blocks are counted by the channel section
    settings.columns = std::max<std::int32_t>(0, TextToInt(KeyLineValue(requiredLine(in))));
    // A count beyond the lines there is a file cut short (or one damaged past reading).
    for (std::int32_t k = 0; k < settings.columns; ++k) {
        if (AtStreamEnd(in))
            throw CutShort{};
        TSigMajorAction major;
        in >> major;
        settings.majors.push_back(std::move(major));
    }
    return settings;
}

void TDocDataLoggerProject::ReadChannelSection(std::istream& in, SettingsSection settings) {
    requiredLine(in);
    if (requiredLine(in) != kChannelsSection) {
        if (AtStreamEnd(in))
            throw CutShort{};
        throwSectionMissing(kChannelsSection, kChannelsSectionLine);
    }

    SetProperty(PropStartLogging, settings.startLogging);
    SetProperty(PropStopLogging, settings.stopLogging);
    SetProperty(PropNeverEnding, settings.neverEnding);
    SetProperty(PropMaxXAxis, settings.maxXAxis);
    SetProperty(PropSampleRate, settings.sampleRate);
    SetProperty(PropSigActionColumn, settings.columns);
    SetMajorActions(std::move(settings.majors));
    RemoveAllChannels();

    const std::int32_t count = TextToInt(KeyLineValue(requiredLine(in)));
    for (std::int32_t n = 0; n < count; ++n) {
        requiredLine(in);
        const std::string serial = KeyLineValue(requiredLine(in));
        if (TDocDataLogger* channel = AddChannel(serial)) {
            channel->Read(in);
        } else {
            // A serial number that has a channel already: the block is read into a channel that
            // belongs to no project, touches no log file and is dropped.
            TDocDataLogger(nullptr, serial).Read(in, GetSigActionColumn());
        }
        // A block cut short has been read up to the end of the stream: its closing line is missing.
        requiredLine(in); // " end---------"
    }
}

void TDocDataLoggerProject::ReadDataSection(std::istream& in) {
    // The empty line and "Data Section"; with channels, the empty line before the first data part.
    requiredLine(in);
    if (requiredLine(in) != "Data Section")
        throw CutShort{};
    if (GetChannelCount() > 0)
        requiredLine(in);
    // The data parts make up nearly all of a long recording's file: they are read in large blocks,
    // each line in place, and handed to the channel in batches.
    constexpr std::size_t kBatch = 512;
    CBlockLineReader lines(in);
    std::string_view part;
    std::set<std::string> read;
    // Whether the data section came whole: a part per channel, and the last part with its header (or
    // the TAB of a channel without a log file) and a last line with every field of that header, or
    // that header with the writer's ending when no data line follows. A cut between two whole data
    // lines of the last part, or after the last field of one, cannot be told from the end of the file.
    std::set<std::string> parts;
    bool tabEnded = true;
    std::string header;
    std::size_t headerFields = 0;
    std::size_t lastFields = 0;
    bool headed = false;
    bool data = false;
    while (lines.Next(part)) {
        if (part.find("Channel:") == std::string_view::npos) {
            // A data line of a part whose channel is not read.
            if (!part.empty()) {
                data = true;
                lastFields = fieldCount(part);
            }
            continue;
        }
        // The text after the first colon without the blank that follows it. A channel whose log file
        // was missing at saving has its TAB here, so no channel is found for it.
        const std::string serial(part.substr(std::min(part.size(), part.find(':') + 2)));
        tabEnded = !serial.empty() && serial.back() == '\t';
        parts.insert(tabEnded ? serial.substr(0, serial.size() - 1) : serial);
        // The copy of the log file's header names the fields: the file may hold the signals in
        // another order than the channel, which keeps them by name.
        headed = lines.Next(part) && !part.empty();
        headerFields = fieldCount(part);
        data = false;
        header = std::string(part);
        TDocDataLogger* channel = GetChannelBySerial(serial);
        if (!channel || !read.insert(serial).second)
            continue;
        lines.Next(part);
        channel->WriteLogHeader();
        const std::vector<std::string> keys =
            LogLineKeys(header.substr(std::min<std::size_t>(1, header.size())), channel->GetSignals(),
                        channel->GetActionCount());
        // The rebuilt log goes through one open file, not one open and close per line.
        TDocLoggerChannel::CBulkAppend bulk(*channel);
        TDataLogValues batch;
        batch.reserve(kBatch);
        while (!part.empty()) {
            data = true;
            lastFields = fieldCount(part);
            batch.push_back(ReadLogDataLine(part.substr(1), keys));
            if (batch.size() == kBatch) {
                channel->AddReadValues(batch);
                batch.clear();
            }
            lines.Next(part);
        }
        channel->AddReadValues(batch);
        bulk.Finish();
    }
    for (const TDocLoggerChannel* channel : GetChannels())
        if (channel && !parts.count(channel->GetSerialNumber()))
            throw CutShort{};
    const bool lastLineWhole = data ? lastFields >= headerFields : endsAsDataLessPart(header);
    if (!parts.empty() && (headed ? !lastLineWhole : !tabEnded))
        throw CutShort{};
}

// ---------------------------------------------------------------- channels

TDocLoggerChannel* TDocDataLoggerProject::CreateChannel(const std::string& serialNumber) {
    return new TDocDataLogger(this, serialNumber);
}

TDocDataLogger* TDocDataLoggerProject::AddChannel(const std::string& serialNumber) {
    return dynamic_cast<TDocDataLogger*>(TDocChannelProject::AddChannel(serialNumber));
}

TDocDataLogger* TDocDataLoggerProject::GetChannel(std::int32_t position) const {
    return dynamic_cast<TDocDataLogger*>(TDocChannelProject::GetChannel(position));
}

TDocDataLogger* TDocDataLoggerProject::GetChannelBySerial(const std::string& serialNumber) const {
    return dynamic_cast<TDocDataLogger*>(TDocChannelProject::GetChannelBySerial(serialNumber));
}

// ---------------------------------------------------------------- run control

void TDocDataLoggerProject::ApplyRunState(std::int32_t previous, std::int32_t next) {
    switch (next) {
    case kRunRecording:
        // Taken before the state is stored: a paused worker leaves its pause only on seeing it.
        TakeInstruments(kTabsOfDataLogger);
        StoreRunState(next);
        if (!HasWorker())
            StartWorker(std::make_unique<TRunEngine>(*this, Timing()), kStartPauseMs);
        break;
    case kRunPaused:
        PauseWorker();
        GiveInstrumentsBack(kTabsOfDataLogger);
        break;
    case kRunStopped:
        StoreRunState(next);
        StopWorker();
        // From -1 nothing was stopped, so nothing resumes.
        if (previous == kRunRecording || previous == kRunPaused)
            GiveInstrumentsBack(kTabsOfDataLogger);
        break;
    default:
        StoreRunState(next);
        break;
    }
}

// ---------------------------------------------------------------- hand-over

void TDocDataLoggerProject::QueueDeviceWrite(const std::string& serial, const std::string& value,
                                             int orderId) {
    pending_.Replace(serial, value, orderId);
}

TDocDataLoggerProject::TPendingWrite TDocDataLoggerProject::GetPendingWrite() const {
    return pending_.Get();
}

void TDocDataLoggerProject::ExecutePendingWrite(const TPendingWrite& write) {
    pending_.Execute(
        write, {FlowSoll, Press_Setpoint}, "TDocDataLoggerProject",
        [this](CDeviceNew& device, const TPendingWrite& pending, const std::function<bool()>& written) {
            // A set-point typed in the main window goes to the instrument through the run:
            // the instrument's channel keeps note of it as of one the run gave, so that a
            // line lost later names it and the grid shows it.
            for (TDocLoggerChannel* channel : GetChannels())
                if (channel->GetSerialNumber() == pending.serial)
                    return channel->GiveSetpoint(
                        device, pending.orderId,
                        static_cast<float>(TextToDoubleEitherSeparatorSilent(pending.value)), written);
            return written();
        });
}

// ---------------------------------------------------------------- sampling

void TDocDataLoggerProject::SampleAllChannels() {
    SampleChannels(
        [](TDocLoggerChannel& each) {
            auto* channel = dynamic_cast<TDocDataLogger*>(&each);
            if (!channel)
                return;
            TDataLogValue sample = channel->Sample();
            channel->EvaluateActions(sample);
            channel->RecordSample(std::move(sample));
        },
        "TDocDataLoggerProject::SampleAllChannels: channel ");
}

std::size_t TDocDataLoggerProject::PlanPasses() const {
    std::size_t plan = 0;
    for (const TDocLoggerChannel* each : GetChannels()) {
        const auto* channel = dynamic_cast<const TDocDataLogger*>(each);
        if (channel && channel->HasScript())
            plan = std::max(plan, channel->GetSetpointList().size());
    }
    return plan;
}

#include "mixer/TMixDocProject.h"

#include "comm/CInterface.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "mixer/TRunMixEngine.h"
#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "platform/Trace.h"
#include "shell/InstrumentOff.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>

namespace {

// The names of properties 19 to 21.
const char* const propertyNames[] = {"MixMode", "SollWertMix", "SumOfAllFlows"};

// SetTabsVisible's caller number of the gas mixer.
constexpr int kTabsOfMixer = 1;
// isFunctionAvailable's kind of a controller.
constexpr int kControllerFunction = 2;

// Above this a ".mix" file is no project of ours: it is refused before it is parsed.
constexpr std::uintmax_t kMaxProjectFileBytes = 4u * 1024u * 1024u;

// Only these signals are kept by the reader; the others are written for the record.
bool isKeptSignal(const std::string& name) {
    return name == "FlowSoll" || name == "FlowIst";
}

// Whether the text can be an element's name. Non-ASCII bytes count as letters (UTF-8 names).
bool isXmlName(const std::string& name) {
    if (name.empty())
        return false;
    const auto letter = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    };
    if (!letter(static_cast<unsigned char>(name[0])))
        return false;
    for (unsigned char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    return true;
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

// A date of three numbers with separators between them: the short-date form of this locale or of
// another. Whatever the order, the text is accepted; the date is taken in this locale's order when it
// makes one, else it stays 0 (nothing uses it).
bool readFileDate(const std::string& text, TDateTime& date) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end - at > 4)
            return false;
        numbers.push_back(std::stoi(text.substr(at, end - at)));
        if (end == text.size())
            break;
        const char separator = text[end];
        if (separator != '.' && separator != '/' && separator != '-')
            return false;
        at = end + 1;
        if (at == text.size())
            return false;
    }
    if (numbers.size() != 3)
        return false;
    // The locale's order of day, month and year.
    const std::string pattern = ShortDateFormat();
    std::vector<char> order;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && std::strchr("dmYy", pattern[i + 1]))
            order.push_back(pattern[i + 1]);
    date = 0.0;
    if (order.size() != 3)
        return true;
    TDateTimeParts parts{};
    for (std::size_t i = 0; i < 3; ++i) {
        switch (order[i]) {
        case 'd':
            parts.day = numbers[i];
            break;
        case 'm':
            parts.month = numbers[i];
            break;
        default:
            parts.year = order[i] == 'y' && numbers[i] < 100 ? 2000 + numbers[i] : numbers[i];
            break;
        }
    }
    static const int daysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > daysInMonth[parts.month - 1] ||
        parts.year < 1)
        return true;
    const bool leap = (parts.year % 4 == 0 && parts.year % 100 != 0) || parts.year % 400 == 0;
    if (parts.month == 2 && parts.day == 29 && !leap)
        return true;
    date = EncodeDateTime(parts);
    return true;
}

} // namespace

TMixDocProject::TMixDocProject(TDocument* parent)
    : TDocRunProject(parent, PropRunState, EInstrumentHolder::Mix, false) {
    TDocument::SetProperty(PropFileExt, std::string("mix"));
    TDocument::SetProperty(PropDefaultFileExt, std::string("mix"));
    TDocument::SetProperty(PropDescription, std::string("Mischer Project"));
}

TMixDocProject::~TMixDocProject() {
    try {
        // The worker mixes through this object: it must be gone before any part of it is.
        StopWorker();
        if (HoldsInstruments())
            GiveInstrumentsBack(kTabsOfMixer);
    } catch (...) {
        platform::trace("TMixDocProject: the mix could not be stopped cleanly");
    }
}

// ---------------------------------------------------------------- document

bool TMixDocProject::Open(const std::string& path) {
    // A mix still running would go on with the state below.
    if (HasWorker())
        SetRunState(kRunStopped);
    StoreRunState(kRunNotReady);
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error))
        return ReadXmlFile(path) == 0;
    SetRunDefaults();
    TDocument::SetProperty(PropFileName, GetDefaultDocumentName());
    return true;
}

void TMixDocProject::Commit() {
    if (!IsModified())
        return;
    UpdateAllViews(WM_DOC_APPLY_EDITS, true, nullptr);
    if (WriteXmlFile(GetPropertyText("File"), GetPropertyText("FileName")) == 0)
        SetModified(false);
    else
        // The flag stays: a project whose edits were not written must not look saved.
        Screen().messageBox(GetText(1041), GetText(103), MsgButtons::Ok, MsgIcon::Error);
    UpdateAllViews(WM_DOC_NAME_CHANGED, false, this);
}

bool TMixDocProject::QuerySave(bool ask) {
    if (!IsModified())
        return true;
    // The file dialog of a project without a name runs an event loop as the question does.
    const CQuestionScope question(*this);
    if (GetPropertyText("FileName") == GetDefaultDocumentName()) {
        Commit();
        return !IsModified();
    }
    return TDocument::QuerySave(ask);
}

// ---------------------------------------------------------------- properties

int TMixDocProject::FindProperty(const std::string& name) const {
    for (int i = 0; i < 3; ++i)
        if (name == propertyNames[i])
            return PropMixMode + i;
    return TDocRunProject::FindProperty(name);
}

int TMixDocProject::GetProperty(int number, TPropertyValue& value) const {
    switch (number) {
    case PropMixMode:
        value = mixMode_.load();
        return number;
    case PropSollWertMix:
        value = static_cast<double>(sollWertMix_.load());
        return number;
    case PropSumOfAllFlows:
        value = sumOfAllFlows_.load();
        return number;
    default:
        return TDocRunProject::GetProperty(number, value);
    }
}

bool TMixDocProject::SetProperty(int number, const TPropertyValue& value) {
    const auto* real = std::get_if<double>(&value);
    switch (number) {
    case PropMixMode:
        return StoreIf(mixMode_, std::get_if<std::int32_t>(&value));
    case PropSollWertMix:
        if (!real)
            return false;
        sollWertMix_ = static_cast<float>(*real);
        return true;
    case PropSumOfAllFlows:
        return StoreIf(sumOfAllFlows_, real);
    default:
        return TDocRunProject::SetProperty(number, value);
    }
}

// ---------------------------------------------------------------- channels

TDocLoggerChannel* TMixDocProject::CreateChannel(const std::string& serialNumber) {
    return new TDocGasLogger(this, serialNumber);
}

// Every channel of this project is a gas channel (CreateChannel).
TDocGasLogger* TMixDocProject::AddChannel(const std::string& serialNumber) {
    return static_cast<TDocGasLogger*>(TDocRunProject::AddChannel(serialNumber));
}

TDocGasLogger* TMixDocProject::GetChannelBySerial(const std::string& serialNumber) const {
    return static_cast<TDocGasLogger*>(TDocRunProject::GetChannelBySerial(serialNumber));
}

TDocGasLogger* TMixDocProject::GetChannel(std::int32_t position) const {
    return static_cast<TDocGasLogger*>(TDocRunProject::GetChannel(position));
}

TDocGasLoggers TMixDocProject::GetChannels() const {
    TDocGasLoggers channels;
    for (TDocLoggerChannel* channel : TDocRunProject::GetChannels())
        channels.push_back(static_cast<TDocGasLogger*>(channel));
    return channels;
}

std::vector<TMixDocProject::TKeptSetpoint> TMixDocProject::ZeroAllSetpoints() {
    std::vector<TKeptSetpoint> kept;
    for (TDocGasLogger* channel : GetChannels()) {
        const std::string serial = channel->GetSerialNumber();
        try {
            const std::shared_ptr<CDeviceNew> device = WithinReach(*channel);
            if (!device) {
                platform::trace("TMixDocProject::ZeroAllSetpoints: " + serial + " is out of reach");
                continue;
            }
            if (device->isFunctionAvailable(kControllerFunction) && !device->setValue(FlowSoll, "0", true))
                kept.push_back(KeptSetpointOf(*channel));
        } catch (const std::exception& error) {
            platform::trace("TMixDocProject::ZeroAllSetpoints: " + serial + ": " + error.what());
            kept.push_back(KeptSetpointOf(*channel));
        } catch (...) {
            platform::trace("TMixDocProject::ZeroAllSetpoints: " + serial + " kept its set-point");
            kept.push_back(KeptSetpointOf(*channel));
        }
    }
    return kept;
}

std::vector<TMixDocProject::TKeptSetpoint> TMixDocProject::SetpointsOutOfReach() const {
    std::vector<TKeptSetpoint> kept;
    for (const TDocGasLogger* channel : GetChannels()) {
        // A failed channel's set-point was told with its failure, in the run's notice.
        if (channel->HasFailed() || WithinReach(*channel))
            continue;
        if (channel->SetpointGiven() || channel->HasSignal("FlowSoll"))
            kept.push_back(KeptSetpointOf(*channel));
    }
    return kept;
}

// ---------------------------------------------------------------- run control

void TMixDocProject::ApplyRunState(std::int32_t, std::int32_t next) {
    switch (next) {
    case kRunMixing:
        // Taken before the state is stored: a paused worker leaves its pause only on seeing it.
        TakeInstruments(kTabsOfMixer);
        StoreRunState(next);
        if (!HasWorker())
            StartWorker(std::make_unique<TRunMixEngine>(*this, Timing()), kStartPauseMs);
        break;
    case kRunPaused:
        PauseWorker();
        GiveInstrumentsBack(kTabsOfMixer);
        break;
    case kRunStopped:
        StoreRunState(next);
        StopWorker();
        GiveInstrumentsBack(kTabsOfMixer);
        break;
    default:
        StoreRunState(next);
        break;
    }
}

// ---------------------------------------------------------------- file

bool TMixDocProject::IsDeviceInList(const std::string& serialNumber) {
    return CDeviceContainer::getInstance()->getDeviceByName(serialNumber) != nullptr;
}

std::string TMixDocProject::ReadAttributeText(const std::string& name, const pugi::xml_node& node) {
    if (!node)
        return {};
    return node.attribute(name.c_str()).value();
}

int TMixDocProject::WriteXmlFile(const std::string& path, const std::string& projectName) {
    try {
        pugi::xml_document document;
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        pugi::xml_node root = document.append_child("MixProject");
        root.append_attribute("ProjectName") = projectName.c_str();

        const TDocGasLoggers channels = GetChannels();
        pugi::xml_node configuration = root.append_child("ConfigurationNode");
        const auto set = [](pugi::xml_node& node, const char* name, const std::string& value) {
            node.append_attribute(name) = value.c_str();
        };
        set(configuration, "Date", DateToStr(Now()));
        const auto real = [this](int property) {
            TPropertyValue value;
            GetProperty(property, value);
            return FormatValue("%f", std::get<double>(value));
        };
        TPropertyValue neverEnding;
        GetProperty(PropNeverEnding, neverEnding);
        set(configuration, "StartLogging", real(PropStartLogging));
        set(configuration, "StopLogging", real(PropStopLogging));
        set(configuration, "NeverEnding", boolText(std::get<bool>(neverEnding)));
        set(configuration, "MaxXAxis", real(PropMaxXAxis));
        set(configuration, "SampleRate", real(PropSampleRate));
        set(configuration, "ChannelCount", std::to_string(channels.size()));
        set(configuration, "GasCount", std::to_string(channels.size()));
        set(configuration, "MixModus", std::to_string(mixMode_.load()));

        for (const TDocGasLogger* channel : channels) {
            pugi::xml_node gas = root.append_child("GasNode");
            TPropertyValue name;
            channel->GetProperty(TDocLoggerChannel::PropChannelName, name);
            set(gas, "ChannelName", std::get<std::string>(name));
            set(gas, "SerialNumber", channel->GetSerialNumber());
            const TGasMixSetups signals = channel->GetSignals();
            set(gas, "SignalCount", std::to_string(signals.size()));
            for (const TGasMixSetup& signal : signals) {
                // A name that is no element name would make a file no reader opens; the reader keeps
                // only "FlowSoll" and "FlowIst" in any case.
                if (!isXmlName(signal.SignalName))
                    continue;
                pugi::xml_node element = gas.append_child(signal.SignalName.c_str());
                set(element, "Name", signal.SignalName);
                set(element, "channelIndex", signal.channelIndex);
                set(element, "Description", signal.Description);
                set(element, "Color", std::to_string(signal.Color));
                set(element, "ShowInView", boolText(signal.ShowInView));
                set(element, "SignalName", signal.SignalName);
                set(element, "Percentage", FormatValue("%f", signal.Percentage));
                set(element, "SignalState", std::to_string(signal.SignalState));
            }
        }

        std::ostringstream text;
        document.save(text, "\t", pugi::format_indent, pugi::encoding_utf8);
        std::filesystem::path target(path);
        if (target.is_relative())
            target = platform::workingFolder() / target;
        platform::ReplacementFile file(target);
        if (!file.isOpen() || !file.write(text.str()) || !file.commit())
            return -10;
        return 0;
    } catch (...) {
        platform::trace("TMixDocProject::WriteXmlFile: " + path + " was not written");
        return -10;
    }
}

int TMixDocProject::ReadXmlFile(const std::string& path) {
    try {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error || size > kMaxProjectFileBytes)
            return -10;
        pugi::xml_document document;
        // Comments and processing instructions are nodes, so signals are counted over every child;
        // a document type declaration is kept only to be refused.
        const pugi::xml_parse_result parsed = document.load_file(
            path.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype);
        if (!parsed)
            return -11;
        pugi::xml_node root;
        int elements = 0;
        for (pugi::xml_node child : document.children()) {
            // No document type is processed: nothing is expanded or fetched.
            if (child.type() == pugi::node_doctype)
                return -10;
            if (child.type() == pugi::node_element) {
                root = child;
                ++elements;
            }
        }
        if (elements != 1)
            return -11;

        for (pugi::xml_node node : root.children()) {
            const std::string name = node.name();
            if (name == "ConfigurationNode") {
                if (!ReadConfiguration(node))
                    return -10;
            } else if (name == "GasNode") {
                if (!ReadGasNode(node))
                    return -10;
            }
        }
        return 0;
    } catch (...) {
        platform::trace("TMixDocProject::ReadXmlFile: " + path + " was not read");
        return -10;
    }
}

bool TMixDocProject::ReadConfiguration(const pugi::xml_node& node) {
    TDateTime date = 0.0;
    if (!readFileDate(ReadAttributeText("Date", node), date))
        return false;
    fileDate_ = date;
    const auto real = [&](int property, const char* name) {
        SetProperty(property, TextToDoubleEitherSeparator(ReadAttributeText(name, node)));
    };
    real(PropStartLogging, "StartLogging");
    real(PropStopLogging, "StopLogging");
    const std::string neverEnding = ReadAttributeText("NeverEnding", node);
    if (neverEnding.empty())
        return false;
    SetProperty(PropNeverEnding, StrToBool(neverEnding));
    real(PropMaxXAxis, "MaxXAxis");
    real(PropSampleRate, "SampleRate");
    ReadAttributeText("GasCount", node);
    mixMode_ = TextToInt(ReadAttributeText("MixModus", node));
    return true;
}

bool TMixDocProject::ReadGasNode(const pugi::xml_node& node) {
    const std::string serial = ReadAttributeText("SerialNumber", node);
    if (!IsDeviceInList(serial)) {
        const std::string text = FormatIntegers(GetText(1061), {static_cast<long long>(TextToInt(serial))});
        Screen().messageBox(text, GetText(91), MsgButtons::Ok, MsgIcon::Error);
        return true;
    }
    // Keyed by the serial number: the display name would let two nodes share one instrument.
    TDocGasLogger* channel = AddChannel(serial);
    if (!channel)
        return false;
    channel->SetProperty(TDocLoggerChannel::PropSerialNumber, serial);
    channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    int position = 0;
    for (pugi::xml_node child : node.children()) {
        const int j = position++;
        const std::string name = child.type() == pugi::node_element ? child.name() : "";
        if (!isKeptSignal(name))
            continue;
        const std::int32_t color = TextToInt(ReadAttributeText("Color", child));
        const std::string shown = ReadAttributeText("ShowInView", child);
        if (shown.empty())
            return false;
        const bool showInView = StrToBool(shown);
        const double percentage = TextToDoubleEitherSeparator(ReadAttributeText("Percentage", child));
        const std::int32_t state = TextToInt(ReadAttributeText("SignalState", child));
        channel->AddSignal(TGasMixSetup(std::to_string(j), name, name, color, showInView, percentage, state));
    }
    return true;
}

// ---------------------------------------------------------------- mixing

const TDocRunProject::TRunTexts& TMixDocProject::RunTexts() const {
    static const TRunTexts mixing = [] {
        TRunTexts texts;
        // Start refused: the mix's end at or before its start, the mix's end passed; as the mix's other
        // refusals (CMixContainerLogic) under "Error" without an icon.
        texts.endNotAfterStart = 1870;
        texts.endPassed = 1871;
        texts.refusalCaption = 103;
        texts.refusalIcon = MsgIcon::None;
        // "Mixing"; "While mixing, the instrument(s) " ... " failed."; the channel(s) switched off and
        // no longer part of the mix; "Every channel of the mix has failed. The mix has been stopped."
        texts.failureCaption = 1872;
        texts.oneFailedBefore = 1873;
        texts.oneChannelOff = 1874;
        texts.severalFailedBefore = 1875;
        texts.severalChannelsOff = 1876;
        texts.everyChannelFailed = 1681;
        return texts;
    }();
    return mixing;
}

std::optional<TDataLogValue> TMixDocProject::MixChannel(TDocGasLogger& channel, float total, float& base) {
    const std::int32_t mode = mixMode_.load();
    if (mode == kMixShares)
        return channel.Sample(total);
    if (mode != kMixChained)
        return std::nullopt;
    const std::shared_ptr<CDeviceNew> device = channel.ListedDevice();
    if (!device)
        return std::nullopt;
    bool controller = false;
    // A line fault is a missed pass; anything else (the port's limit of them, a line gone, an exception
    // reply) is a failure of the instrument, as in a sample.
    if (channel.SampleGuarded(device, [&](CDeviceNew& listed) {
            controller = listed.isFunctionAvailable(kControllerFunction);
        }) != TDocGasLogger::ESampleOutcome::Taken) {
        // Whether this is a measuring instrument is unknown: the controllers that follow keep their
        // set-points rather than take a total nobody measured.
        base = std::numeric_limits<float>::quiet_NaN();
        return std::nullopt;
    }
    controllers_[channel.GetSerialNumber()] = controller;
    if (controller)
        return channel.Sample(base);
    TDocGasLogger::ESampleOutcome outcome = TDocGasLogger::ESampleOutcome::Taken;
    TDataLogValue sample = channel.SampleReadOnly(device, &outcome);
    // A value lost on the line is no measurement of 0.
    base = outcome == TDocGasLogger::ESampleOutcome::Taken
               ? static_cast<float>(TextToDoubleSilent(sample.GetLastValue()))
               : std::numeric_limits<float>::quiet_NaN();
    return sample;
}

void TMixDocProject::MixAllChannels(float total) {
    float base = 0.0f;
    SampleChannels(
        [&](TDocLoggerChannel& each) {
            auto& channel = static_cast<TDocGasLogger&>(each);
            std::optional<TDataLogValue> sample;
            try {
                sample = MixChannel(channel, total, base);
            } catch (...) {
                platform::trace("TMixDocProject::MixAllChannels: channel " + channel.GetSerialNumber() +
                                " left out of this pass");
            }
            // Only what the log refuses is reported (once per channel and run).
            if (sample)
                channel.RecordSample(std::move(*sample));
        },
        "TMixDocProject::MixAllChannels: the log of ",
        [&](TDocLoggerChannel& each) {
            // A measuring instrument that failed measures no total for the controllers after it. Its
            // kind is the one it answered before it failed: a failed instrument is not asked.
            if (mixMode_.load() != kMixChained)
                return;
            const auto known = controllers_.find(each.GetSerialNumber());
            if (known == controllers_.end() || !known->second)
                base = std::numeric_limits<float>::quiet_NaN();
        });
}

bool TMixDocProject::LineGone(const CDeviceNew& device) {
    const CInterface* port = device.getInterface();
    return port && port->isLineGone();
}

std::shared_ptr<CDeviceNew> TMixDocProject::WithinReach(const TDocGasLogger& channel) {
    if (channel.HasFailed())
        return nullptr;
    std::shared_ptr<CDeviceNew> device = channel.ListedDevice();
    if (!device || InstrumentIsOff(device.get()) || LineGone(*device))
        return nullptr;
    return device;
}

bool TMixDocProject::AnyInstrumentWithinReach() const {
    const TDocGasLoggers channels = GetChannels();
    return std::any_of(channels.begin(), channels.end(),
                       [](const TDocGasLogger* channel) { return WithinReach(*channel) != nullptr; });
}

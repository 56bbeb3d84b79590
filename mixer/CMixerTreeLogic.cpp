#include "mixer/CMixerTreeLogic.h"

#include "comm/CInterface.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CChannelSetupLogic.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TSignalSetup.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"

#include <algorithm>

namespace {

// Where the rebuild's failures are reported from (the exceptions window's record).
constexpr const char* kTreeClass = "TMixerTreeView";
constexpr int kRebuildLine = 274;
// The port's words for a line that failed while sending, and their caption.
constexpr int kTextSendFailed = 528;
constexpr int kTextLineFailure = 679;

// The name before the instrument's words: "Kanal 2", or the measuring first channel of a chained mix.
std::string NamePrefix(const TDocGasLogger& channel, std::int32_t position, std::int32_t mixMode) {
    return mixMode == TMixDocProject::kMixChained && position == 0
               ? GetText(1037) + "-" + GetText(37)
               : GetText(37) + " " + std::to_string(channel.GetChannelIndex() + 1);
}

// Whether the instrument's line has gone (the adapter pulled out): nothing on it answers until the path
// is opened afresh.
bool LineGone(const CDeviceNew& device) {
    const CInterface* port = device.getInterface();
    return port && port->isLineGone();
}

// What became of the gas text's reads of a rebuild, told once every channel has its node.
struct NameReads {
    // The first failure that was no loss of the line.
    std::exception_ptr failure;
    // The port's words for a line that a read found gone and raised without a word (no instrument
    // listed on it is on, so the port names none), and its path: the user hears of it from the tree,
    // unless someone told the loss meanwhile.
    std::string lineGone;
    std::string lineGonePath;
};

// The channel's name: the prefix, the gas text read from the instrument and the serial number; the
// serial number alone for an instrument not listed. A gas text that cannot be read now (the line lost,
// the instrument refusing) is the one read before, and without one the name is the serial number
// alone; what failed goes to `reads`. The project lists its channels whatever the line does.
std::string ChannelName(TDocGasLogger& channel, std::int32_t position, std::int32_t mixMode,
                        NameReads& reads) {
    const std::string serial = channel.GetSerialNumber();
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName(serial);
    if (!device)
        return serial;
    const auto named = [&] {
        if (channel.GetGasText().empty())
            return serial;
        return NamePrefix(channel, position, mixMode) + " " + channel.GetGasText() + ": (" + serial + ")";
    };
    // An instrument that is off is named by the gas the program knows of it and sent nothing: the
    // gas text it last read of it, else the one the channel keeps.
    if (InstrumentIsOff(device.get())) {
        if (const std::string known = KnownText(*device, 34); !known.empty())
            channel.SetGasText(known);
        return named();
    }
    const bool goneBefore = LineGone(*device);
    try {
        channel.SetGasText(device->getValueAsString(34, true));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        platform::trace("CMixerTreeLogic: the gas of " + serial +
                        " could not be read; the name keeps what was read before");
        // A missed reply, the port's limit of them (the integer) or a line that has gone: the line is
        // lost, whatever the driver's records over the cause say. Polling and the recorders meet it
        // themselves; the name keeps what was read before.
        try {
            throw;
        } catch (const CExceptions& e) {
            if (LineGone(*device)) {
                // Found gone while receiving, the port has told it (a missed reply); while sending, it
                // has too where it could name an instrument on the line that is on, else it raised it
                // without a word for its caller to tell.
                if (!goneBefore && !e.isLineFault() && reads.lineGone.empty()) {
                    reads.lineGone = e.getFirst().getMessage();
                    if (const CInterfaceSettings* settings = device->getInterfaceSettings())
                        reads.lineGonePath = settings->getPortName();
                }
            } else if (!e.isLineFault() && !reads.failure) {
                reads.failure = failure;
            }
        } catch (int) {
        } catch (...) {
            if (!reads.failure)
                reads.failure = failure;
        }
    }
    return named();
}

// The rebuild's reads told, once every node is there: the line found gone in the port's words (as the
// port's own report: 528, the port and the reason, caption 679), any other failure as the rebuild
// shows its failures.
void TellNameReads(const NameReads& reads) {
    if (!reads.lineGone.empty() && CInterface::claimLineLossTelling(reads.lineGonePath)) {
        // As the port's own report: the box's event loop must not run polling ticks on the gone line.
        IMainWindowServices* window = MainWindow();
        const bool timerWasOn = window && window->isCommTimerEnabled();
        if (window)
            window->setCommTimerEnabled(false);
        Screen().messageBox(GetText(kTextSendFailed) + "\n" + reads.lineGone, GetText(kTextLineFailure),
                            MsgButtons::Ok, MsgIcon::Error);
        if (window && timerWasOn)
            window->setCommTimerEnabled(true);
    }
    if (reads.failure)
        ShowCaughtException(reads.failure, kTreeClass, kTreeClass, kRebuildLine);
}

// The level-1 position of the node under the root (the mode node 0); -1 when it is no level-1 node.
int PlaceUnderRoot(const CProjectTreeNodes& nodes, int index) {
    const std::vector<int> levelOne = nodes.LevelOne();
    const auto it = std::find(levelOne.begin(), levelOne.end(), index);
    return it == levelOne.end() ? -1 : static_cast<int>(it - levelOne.begin());
}

int SignalNodesOf(const CProjectTreeNodes& nodes, int channelIndex) {
    int count = 0;
    for (std::size_t i = static_cast<std::size_t>(channelIndex) + 1;
         i < nodes.Count() && nodes.At(i).level > 1; ++i)
        ++count;
    return count;
}

} // namespace

std::string CMixerTreeLogic::SignalText(const TGasMixSetup& signal) {
    const std::string label = IDTransformer().GetLabel(signal.SignalName);
    if (signal.Percentage > 0.0)
        return FormatDecimal("0.0##", signal.Percentage) + "%" + " " + label;
    return label;
}

void CMixerTreeLogic::NameChannels(TMixDocProject& project) {
    const std::int32_t mode = project.GetMixMode();
    const std::int32_t count = project.GetChannelCount();
    for (std::int32_t i = 0; i < count; ++i) {
        TDocGasLogger* channel = project.GetChannel(i);
        if (!channel)
            break;
        try {
            NameReads reads;
            channel->SetPropertyByName("ChannelName", ChannelName(*channel, i, mode, reads));
        } catch (...) {
            platform::trace("CMixerTreeLogic::NameChannels: " + channel->GetSerialNumber() +
                            " keeps its name");
        }
    }
}

void CMixerTreeLogic::Build(CProjectTreeNodes& nodes, TMixDocProject& project, std::string& modeCaption) {
    nodes.Clear();
    NameReads reads;
    try {
        nodes.Add({0, GetText(1006), &project, -1, CProjectTreeNodes::kProject});
        const std::int32_t mode = project.GetMixMode();
        if (mode == TMixDocProject::kMixChained)
            modeCaption = GetText(1023);
        else if (mode == TMixDocProject::kMixShares)
            modeCaption = GetText(1024);
        nodes.Add({1, modeCaption, nullptr, -1, CProjectTreeNodes::kNoPicture});
        const std::int32_t count = project.GetChannelCount();
        for (std::int32_t i = 0; i < count; ++i) {
            TDocGasLogger* channel = project.GetChannel(i);
            if (!channel)
                break;
            const std::string name = ChannelName(*channel, i, mode, reads);
            channel->SetPropertyByName("ChannelName", name);
            const bool on = channel->GetChannelOnOff();
            nodes.Add(
                {1, name, channel, -1, on ? CProjectTreeNodes::kEnabled : CProjectTreeNodes::kDisabled});
            const TGasMixSetups signals = channel->GetSignals();
            for (std::size_t j = 0; j < signals.size(); ++j)
                nodes.Add({2, SignalText(signals[j]), channel, static_cast<int>(j),
                           on && signals[j].ShowInView ? CProjectTreeNodes::kEnabled
                                                       : CProjectTreeNodes::kDisabled});
        }
    } catch (...) {
        ShowCaughtException(std::current_exception(), kTreeClass, kTreeClass, kRebuildLine);
    }
    const int last = nodes.LastChannelNode();
    nodes.Select(last >= 0 ? last : (nodes.Count() >= 2 ? 1 : -1));
    TellNameReads(reads);
}

double CMixerTreeLogic::SumOfShares(const CProjectTreeNodes& nodes) {
    double sum = 0.0;
    for (std::size_t i = 2; i < nodes.Count(); ++i) {
        const std::string& text = nodes.At(i).text;
        const std::size_t percent = text.find('%');
        if (nodes.At(i).level >= 1 && percent != std::string::npos)
            sum += TextToDoubleSilent(text.substr(0, percent));
    }
    return sum;
}

std::string CMixerTreeLogic::SumText(double sum) {
    return GetText(1008) + " " + FormatDecimal("0.0##", sum) + " %";
}

std::optional<bool> CMixerTreeLogic::SumPanelShown(std::int32_t mixMode) {
    if (mixMode == TMixDocProject::kMixShares)
        return true;
    if (mixMode == TMixDocProject::kMixChained)
        return false;
    return std::nullopt;
}

bool CMixerTreeLogic::CheckChannelCount(const CProjectTreeNodes& nodes, std::int32_t mixMode,
                                        bool controller) {
    // The channel's own place counts, not the number of channels: re-saving the first channel of a
    // longer chain must not be judged as the last one.
    const int place = PlaceUnderRoot(nodes, nodes.Selected());
    const int n = place >= 0 ? place + 1 : static_cast<int>(nodes.LevelOne().size());
    int refusal = 0;
    if (mixMode == TMixDocProject::kMixShares && !controller)
        refusal = 1017;
    else if (mixMode == TMixDocProject::kMixChained && n == 2 && controller)
        refusal = 1018;
    else if (mixMode == TMixDocProject::kMixChained && n == 3 && !controller)
        refusal = 1017;
    if (refusal == 0)
        return true;
    Screen().messageBox(GetText(refusal), GetText(103), MsgButtons::Ok, MsgIcon::None);
    return false;
}

std::optional<bool> CMixerTreeLogic::AddSignalEnabled(const CProjectTreeNodes& nodes, std::int32_t mixMode) {
    const int selected = nodes.Selected();
    const int k = selected >= 0 ? SignalNodesOf(nodes, selected) : 0;
    switch (mixMode) {
    case TMixDocProject::kMixShares:
        return k <= 1;
    case TMixDocProject::kMixChained:
        if (PlaceUnderRoot(nodes, selected) == 1 && k >= 1)
            return false;
        return k != 2;
    case 2:
        return k != 2;
    default:
        return std::nullopt;
    }
}

CMixerTreeLogic::NewChannelCaptions CMixerTreeLogic::NewChannelCaption(const CProjectTreeNodes& nodes,
                                                                       std::int32_t mixMode) {
    const std::string plain = GetText(1022);
    const std::string first = plain + " (" + GetText(1037) + ")";
    if (mixMode == TMixDocProject::kMixShares)
        return {{}, plain};
    const int selected = nodes.Selected();
    const std::size_t levelOne = nodes.LevelOne().size();
    if (selected == 0)
        return {levelOne <= 1 ? first : plain, {}};
    if (selected == 1)
        return {{}, nodes.Count() <= 2 ? first : plain};
    return {{}, plain};
}

std::int32_t CMixerTreeLogic::NextColor(const TGasMixSetups& signals) {
    static constexpr std::int32_t kPalette[] = {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF,
                                                0x000000, 0xC0C0C0, 0x800080, 0x00FF00};
    for (std::int32_t color : kPalette)
        if (std::none_of(signals.begin(), signals.end(),
                         [&](const TGasMixSetup& s) { return s.Color == color; }))
            return color;
    return kNoColor;
}

TDocGasLogger* CMixerTreeLogic::NewChannel(CProjectTreeNodes& nodes, TMixDocProject& project) {
    if (project.GetFreeDeviceCount() <= 0) {
        Screen().messageBox(GetText(1059), GetText(103), MsgButtons::Ok, MsgIcon::None);
        return nullptr;
    }
    TDocGasLogger* channel = project.AddChannel(CChannelSetupLogic::kNewChannel);
    if (!channel)
        return nullptr;
    channel->SetPropertyByName("ChannelOnOff", true);
    nodes.Select(nodes.Add({1, GetText(1022), channel, -1, CProjectTreeNodes::kEnabled}));
    return channel;
}

int CMixerTreeLogic::AddSignal(TDocGasLogger& channel) {
    if (IDTransformer().GetSignalNameCount() - 1 <= static_cast<int>(channel.GetSignalCount())) {
        Screen().messageBox(GetText(130), GetText(103), MsgButtons::Ok, MsgIcon::None);
        return -1;
    }
    const std::int32_t color = NextColor(channel.GetSignals());
    channel.AddNewSignal(CSignalSetupLogic::kNewSignal);
    const TGasMixSetups signals = channel.GetSignals();
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (signals[i].SignalName != CSignalSetupLogic::kNewSignal)
            continue;
        TGasMixSetup signal = signals[i];
        signal.ShowInView = true;
        signal.Color = color;
        channel.SetSignal(i, signal);
        return static_cast<int>(i);
    }
    return -1;
}

void CMixerTreeLogic::Notify(TMixDocProject& project) {
    project.UpdateAllViews(WM_DOC_SETUP_CHANGED, true, nullptr);
    project.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
}

void CMixerTreeLogic::DeleteChannel(TMixDocProject& project, const std::string& serial) {
    project.DeleteChannel(serial);
    Notify(project);
}

void CMixerTreeLogic::DeleteSignal(TMixDocProject& project, TDocGasLogger& channel, const std::string& name) {
    channel.DeleteSignal(name);
    Notify(project);
}

void CMixerTreeLogic::RemoveAllChannels(const CProjectTreeNodes& nodes, TMixDocProject& project) {
    std::vector<std::string> serials;
    for (int index : nodes.LevelOne())
        if (auto* channel = dynamic_cast<TDocGasLogger*>(nodes.At(static_cast<std::size_t>(index)).data))
            serials.push_back(channel->GetSerialNumber());
    for (const std::string& serial : serials)
        project.DeleteChannel(serial);
    Notify(project);
}

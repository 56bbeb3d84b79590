#include "mixer/CMixContainerLogic.h"

#include "comm/TypedNumber.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "mixer/MixMode.h"
#include "mixer/TMixDocProject.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

constexpr int kErrorCaption = 103;
constexpr int kEntryHeading = 23;
constexpr int kNoNumber = 96;
constexpr int kNegative = 615;
constexpr int kInformation = 164;
constexpr int kSharesNot100 = 1015;
constexpr int kOneChannel = 1016;
constexpr int kFirstIsController = 1018;
constexpr int kZeroQuestion = 1021;
constexpr int kChannelWithoutShare = 1029;
constexpr int kChainedWithoutShare = 1030;
constexpr int kAboveSum = 1067;
constexpr int kAboveSumHeading = 1068;
constexpr int kAttention = 104;

constexpr int kCommStopped = 8;
constexpr int kCommPolling = 3;
constexpr std::int32_t kMeasuredFlow = 2;

// Projects a Stop is under way for, from whichever container (user-interface thread only).
std::set<const TDocument*>& StoppingProjects() {
    static std::set<const TDocument*> projects;
    return projects;
}

std::shared_ptr<CDeviceNew> Instrument(const TDocGasLogger* channel) {
    if (!channel)
        return nullptr;
    return CDeviceContainer::getInstance()->getDeviceByName(channel->GetSerialNumber());
}

double ShareSum(const TDocGasLogger& channel) {
    double sum = 0.0;
    for (const TGasMixSetup& signal : channel.GetSignals())
        sum += signal.GetPercentage();
    return sum;
}

} // namespace

CMixContainerLogic::CMixContainerLogic() {
    BeforeStart = [this] {
        // The time rule of every recorder first, in the mix's words; then the mix's own checks.
        if (const TMixDocProject* project = MixProject(); project && !project->MayStartAt(Now()))
            return false;
        if (!CheckMix())
            return false;
        if (TDocument* project = Project())
            project->SetPropertyByName("SumOfAllFlows", SumOfFlows());
        return true;
    };
}

TMixDocProject* CMixContainerLogic::MixProject() const {
    return dynamic_cast<TMixDocProject*>(Project());
}

std::int32_t CMixContainerLogic::MixMode() const {
    return GetMixMode(this, Project());
}

// ---------------------------------------------------------------- start

int CMixContainerLogic::MixRefusal() const {
    const TMixDocProject* project = MixProject();
    if (!project)
        return 0;
    const TDocGasLoggers channels = project->GetChannels();
    if (channels.size() == 1)
        return kOneChannel;
    const std::int32_t mode = MixMode();
    if (mode == TMixDocProject::kMixShares) {
        double total = 0.0;
        for (const TDocGasLogger* channel : channels)
            total += ShareSum(*channel);
        if (std::fabs(total - 100.0) > 0.0001)
            return kSharesNot100;
        for (const TDocGasLogger* channel : channels)
            if (!(ShareSum(*channel) > 0.0))
                return kChannelWithoutShare;
    } else if (mode == TMixDocProject::kMixChained) {
        // The first instrument measures the total the controllers after it share.
        if (!channels.empty()) {
            const std::shared_ptr<CDeviceNew> first = Instrument(channels.front());
            try {
                if (first && first->isFunctionAvailable(CDeviceContainer::kControllerFunction))
                    return kFirstIsController;
            } catch (...) {
                // An instrument that does not answer is not refused here: the mix's first pass finds
                // it failed and says so.
                platform::trace("CMixContainerLogic::MixRefusal: the first instrument did not answer");
            }
        }
        for (std::size_t i = 0; i < channels.size(); ++i) {
            double sum = ShareSum(*channels[i]);
            if (i == 0) {
                const TGasMixSetups signals = channels[i]->GetSignals();
                if (signals.size() == 1 && signals.front().GetSignalState() == kMeasuredFlow)
                    sum += 1.0;
            }
            if (!(sum > 0.0))
                return kChainedWithoutShare;
        }
    }
    return 0;
}

bool CMixContainerLogic::CheckMix() {
    const int refusal = MixRefusal();
    if (refusal == 0)
        return true;
    Screen().messageBox(GetText(refusal), GetText(kErrorCaption), MsgButtons::Ok, MsgIcon::None);
    return false;
}

double CMixContainerLogic::SumOfFlows() const {
    const TMixDocProject* project = MixProject();
    if (!project || MixMode() != TMixDocProject::kMixShares)
        return 0.0;
    const TDocGasLoggers channels = project->GetChannels();
    // The largest total every controller can deliver its share of: the smallest range / share. The
    // sum of the ranges would hand a controller more than its range whenever the shares do not follow
    // the ranges.
    double bound = std::numeric_limits<double>::infinity();
    for (auto it = channels.rbegin(); it != channels.rend(); ++it) {
        const std::shared_ptr<CDeviceNew> device = Instrument(*it);
        if (!device) {
            Screen().beep();
            continue;
        }
        double range = 0.0;
        try {
            range = device->getValueAsFloat(FlowRange, false);
        } catch (const std::exception& error) {
            platform::trace(std::string("CMixContainerLogic::SumOfFlows: ") + error.what());
            continue;
        }
        for (const TGasMixSetup& signal : (*it)->GetSignals())
            if (signal.SignalName == "FlowSoll" && signal.GetPercentage() > 0.0)
                bound = std::min(bound, range * 100.0 / signal.GetPercentage());
    }
    if (!std::isfinite(bound) || bound < 0.0)
        return 0.0;
    // Down to the hundredth the balloon shows, so that the total it names is taken.
    return std::floor(bound * 100.0 + 1e-6) / 100.0;
}

void CMixContainerLogic::PrepareStart() {
    if (TMixDocProject* project = MixProject()) {
        project->ClearAllChannels();
        project->WriteLogHeaders();
    }
}

std::vector<TDocLoggerChannel*> CMixContainerLogic::Channels() const {
    std::vector<TDocLoggerChannel*> channels;
    if (const TMixDocProject* project = MixProject())
        for (TDocGasLogger* channel : project->GetChannels())
            channels.push_back(channel);
    return channels;
}

bool CMixContainerLogic::HasSignals(const TDocLoggerChannel& channel) const {
    const auto* gas = dynamic_cast<const TDocGasLogger*>(&channel);
    return gas && gas->GetSignalCount() > 0;
}

// ---------------------------------------------------------------- stop

bool CMixContainerLogic::IsStopping() const {
    return Project() && StoppingProjects().count(Project()) != 0;
}

void CMixContainerLogic::MixStop() {
    if (!Project())
        return;
    StopAndAsk();
}

void CMixContainerLogic::Finished() {
    if (!Project() || IsStopping())
        return;
    const std::int32_t state = GetRunState();
    if (state != TMixDocProject::kRunMixing && state != TMixDocProject::kRunPaused)
        return;
    StopAndAsk();
}

void CMixContainerLogic::StopAndAsk() {
    const TDocument* project = Project();
    // The guard lasts through the question: a queued 2039 handled while the box is open is no
    // second Stop.
    const bool outer = StoppingProjects().insert(project).second;
    struct Release {
        const TDocument* project;
        bool outer;
        ~Release() {
            if (outer)
                StoppingProjects().erase(project);
        }
    } release{project, outer};
    Stop();
    TMixDocProject* mix = MixProject();
    if (!mix)
        return;
    // The question is asked of the instruments a write can reach (on, answering, their line there);
    // every other controller keeps its set-point whatever the answer, and is named with it: by the
    // run's notice when its failure ended its part in the mix, else in the one box below.
    std::vector<TMixDocProject::TKeptSetpoint> kept = mix->SetpointsOutOfReach();
    if (mix->AnyInstrumentWithinReach() &&
        Screen().messageBox(GetText(kZeroQuestion), GetText(kInformation), MsgButtons::YesNo,
                            MsgIcon::Question) == MsgResult::Yes) {
        const std::vector<TMixDocProject::TKeptSetpoint> failed = ZeroSetpoints();
        kept.insert(kept.end(), failed.begin(), failed.end());
    }
    if (kept.empty())
        return;
    // In the mix's order, as the user set it up.
    std::vector<TMixDocProject::TKeptSetpoint> inOrder;
    for (const TDocGasLogger* channel : mix->GetChannels())
        for (const TMixDocProject::TKeptSetpoint& each : kept)
            if (each.serial == channel->GetSerialNumber())
                inOrder.push_back(each);
    // Gas may still flow: the user is told which instruments to see to, once for all of them. No error
    // chain: an exceptions window already open (the line's failure) does not hold this back.
    ShowUserMessage(TDocRunProject::KeptSetpointsText(inOrder), GetText(kAttention));
}

std::vector<TMixDocProject::TKeptSetpoint> CMixContainerLogic::ZeroSetpoints() {
    TMixDocProject* project = MixProject();
    if (!project)
        return {};
    // Polling has resumed after the Stop: the writes go out between its requests' owners.
    IMainWindowServices* window = MainWindow();
    std::vector<TMixDocProject::TKeptSetpoint> kept;
    {
        if (window)
            window->SetCommState(kCommStopped);
        Screen().setHourglass(true);
        struct Restore {
            IMainWindowServices* window;
            ~Restore() {
                Screen().setHourglass(false);
                if (window)
                    window->SetCommState(kCommPolling);
            }
        } restore{window};
        kept = project->ZeroAllSetpoints();
    }
    return kept;
}

// ---------------------------------------------------------------- set-point entry

std::optional<CMixContainerLogic::Balloon> CMixContainerLogic::ApplySetpoint(const std::string& entry,
                                                                             const std::string& unitText) {
    if (!IsFloat(entry))
        return Balloon{GetText(kErrorCaption), GetText(kNoNumber)};
    const float value = static_cast<float>(TextToDouble(entry));
    TMixDocProject* project = MixProject();
    const double sum = project ? project->GetSumOfAllFlows() : 0.0;
    // The set-point is kept and handed on as a single, and judged as one; the total as the float it is
    // kept as: the bound itself is taken.
    NumberRule limits = SingleNumberRule();
    limits.lowest = 0.0;
    limits.highest = static_cast<float>(sum);
    const NumberVerdict within = JudgeLimits(limits, value, value);
    if (within == NumberVerdict::Below)
        return Balloon{GetText(kEntryHeading) + entry, GetText(kNegative)};
    if (within == NumberVerdict::Above)
        // A translation decides the placeholders: one that does not match shows as it stands.
        return Balloon{GetText(kAboveSumHeading), FormatIntegers(GetText(kAboveSum), {sum, unitText})};
    if (project)
        project->SetPropertyByName("SollWertMix", static_cast<double>(value));
    return std::nullopt;
}

// ---------------------------------------------------------------- display

CMixContainerLogic::GroupLook CMixContainerLogic::SetpointGroup(std::int32_t mode) {
    if (mode == TMixDocProject::kMixShares)
        return GroupLook::Show;
    if (mode == TMixDocProject::kMixChained)
        return GroupLook::Hide;
    return GroupLook::Keep;
}

std::optional<std::string> CMixContainerLogic::FirstChannelUnit() const {
    const TMixDocProject* project = MixProject();
    if (!project)
        return std::nullopt;
    const std::shared_ptr<CDeviceNew> device = Instrument(project->GetChannel(0));
    if (!device)
        return std::nullopt;
    try {
        // Of an instrument that is off, the unit the program knows; none known leaves the label.
        if (InstrumentIsOff(device.get())) {
            const std::string unit = KnownText(*device, FlowEinheit);
            return unit.empty() ? std::nullopt : std::optional(unit);
        }
        return device->getValueAsString(FlowEinheit, false);
    } catch (const std::exception& error) {
        platform::trace(std::string("CMixContainerLogic::FirstChannelUnit: ") + error.what());
        return std::nullopt;
    }
}

int CMixContainerLogic::RowHeight(int boxHeight, int visibleCount) {
    if (visibleCount <= 0)
        return 0;
    if (boxHeight < kMinimumRowHeight * visibleCount)
        return kMinimumRowHeight;
    return boxHeight / visibleCount;
}

std::vector<CLoggerContainerLogic::ViewPlace>
CMixContainerLogic::MixLayout(const std::vector<bool>& switchedOn, int boxHeight) {
    std::vector<ViewPlace> places(switchedOn.size());
    int visible = 0;
    for (bool on : switchedOn)
        visible += on ? 1 : 0;
    const int height = RowHeight(boxHeight, visible);
    int k = 0;
    for (std::size_t j = 0; j < switchedOn.size(); ++j) {
        if (!switchedOn[j])
            continue;
        places[j].shown = true;
        places[j].top = k * height;
        places[j].height = height;
        ++k;
    }
    return places;
}

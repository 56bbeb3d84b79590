#include "params/CParamFilterLogic.h"

#include "comm/CInterface.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "platform/Trace.h"
#include "shell/InstrumentOff.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr std::array<double, 6> kMinimum{1, 1, 1, 0, 1, 1};
constexpr std::array<double, 6> kMaximum{2400, 2400, 100, 100, 100, 100};
constexpr int kTextNotConfirmed = 1340;
constexpr int kBandIndex = 3; // 122 is a number, the others are whole numbers

// What an instrument's text shows, for the track bars.
bool parse(const std::string& text, double& value) {
    return !text.empty() && TryTextToDoubleEitherSeparator(text, value);
}

// An expert edit as the pages' one number check takes it: a whole number within its range (122 a
// number), refused without a word.
CParamBaseOptionLogic::NumberField expertField(std::size_t index) {
    CParamBaseOptionLogic::NumberField field;
    field.whole = index != kBandIndex;
    field.lowest = kMinimum[index];
    field.highest = kMaximum[index];
    return field;
}

} // namespace

double& CParamFilterLogic::UnfilteredAverage() {
    static double average = 0.0;
    return average;
}

double& CParamFilterLogic::FilteredAverage() {
    static double average = 0.0;
    return average;
}

int CParamFilterLogic::Graph::Scale() const {
    const int largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    return std::max(kGradient, (largest + kGradient - 1) / kGradient * kGradient);
}

void CParamFilterLogic::Graph::Add(int value) {
    values.push_back(value);
    if (values.size() > kCapacity)
        values.pop_front();
}

CParamFilterLogic::CParamFilterLogic(IParamPageView& view) : CParamBaseOptionLogic(view) {}

CParamFilterLogic::~CParamFilterLogic() {
    if (polling_off_)
        SProjectManager::GetInstance()->SetCommState(CPollingPause::kPolling);
}

bool CParamFilterLogic::CheckRange(const std::string& text, double maximum, double minimum) {
    return JudgeNumber(rangeField(maximum, minimum), text).taken();
}

CParamBaseOptionLogic::NumberField CParamFilterLogic::rangeField(double maximum, double minimum) {
    NumberField field;
    field.whole = false;
    field.lowest = minimum;
    field.highest = maximum;
    return field;
}

void CParamFilterLogic::ShowPage() {
    SProjectManager::GetInstance()->SetCommState(CPollingPause::kIdle);
    polling_off_ = true;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    if (!device || device->getType() == 3) {
        PanelVisible = false;
        NoticeVisible = true;
        TimerOn = false;
        ShowView();
        return;
    }
    PanelVisible = true;
    NoticeVisible = false;
    CPageHourglass hourglass;
    for (std::size_t i = 0; i < kIds.size(); ++i)
        Edits[i] = device->getValueAsString(kIds[i], true);
    fullScale_ = device->getValueAsFloat(kFlowRangeId, true);
    GroupMessungVisible = device->isFunctionAvailable(2);
    // The set-point a step button replaces; leaving the page gives it back. This instrument holds its
    // own set-point now: no step button is down, and a click on either steps.
    stepped_ = false;
    SteppedLevel = 0;
    shownSetpoint_.reset();
    if (GroupMessungVisible)
        shownSetpoint_ = device->getValueAsFloat(kFlowSetpointId, true);
    // Looking at the page changes nothing: the edits keep what the instrument holds, each track bar
    // stands where that matches one of its positions (or at none), and only a value the user then
    // changes differs from what counts as written.
    TrackMesswertFilter = MesswertPositionOf(Edits[0]);
    TrackAnzeigefilter = AnzeigePositionOf(Edits);
    lastWritten_ = Edits;
    EditColours.fill(kWhite);
    TimerOn = true;
    if (TDocParamDump* cache = device->getParamDump())
        cache->writeUndoFile();
    ShowView();
}

void CParamFilterLogic::HidePage() {
    TimerOn = false;
    // Polling resumes also when the set-point cannot be given back.
    struct Resume {
        bool& off;
        ~Resume() {
            if (off) {
                off = false;
                SProjectManager::GetInstance()->SetCommState(CPollingPause::kPolling);
            }
        }
    } resume{polling_off_};
    // A step is a test of the filter, not a new set-point: the controller goes back to the one it
    // had when the page was shown.
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!std::exchange(stepped_, false) || !shownSetpoint_ || !device) {
        SteppedLevel = 0;
        return;
    }
    // An instrument switched off while the page showed is sent nothing: it keeps the step's set-point
    // until the user switches it on and sets one.
    if (InstrumentIsOff(device.get())) {
        platform::trace("CParamFilterLogic: " + device->getSerialNumber(false) +
                        " is off and keeps the step's set-point");
        SteppedLevel = 0;
        return;
    }
    if (!device->setValueAsFloat(kFlowSetpointId, *shownSetpoint_, true))
        throw CExceptions(GetText(kTextNotConfirmed) + std::to_string(kFlowSetpointId), "CParamFilterLogic",
                          EXC_WHERE, 0);
    // The step no longer holds: its button is up again.
    SteppedLevel = 0;
}

int CParamFilterLogic::MesswertPositionOf(const std::string& text) {
    double value = 0.0;
    if (!parse(text, value))
        return kNoPosition;
    for (int position = 0; position < 5; ++position)
        if (value == static_cast<double>(1 << position))
            return position;
    return kNoPosition;
}

int CParamFilterLogic::AnzeigePositionOf(const std::array<std::string, 6>& edits) {
    for (std::size_t r = 0; r < kDisplayRows.size(); ++r) {
        bool same = true;
        for (std::size_t i = 0; i < kDisplayRows[r].size() && same; ++i) {
            double value = 0.0;
            same = parse(edits[i + 1], value) && value == static_cast<double>(kDisplayRows[r][i]);
        }
        if (same)
            return static_cast<int>(r);
    }
    return kNoPosition;
}

void CParamFilterLogic::SetTrackMesswertFilter(int position) {
    position = std::clamp(position, 0, 4);
    if (position == TrackMesswertFilter)
        return;
    TrackMesswertFilter = position;
    OnChangeMesswertFilter();
}

void CParamFilterLogic::SetTrackAnzeigefilter(int position) {
    position = std::clamp(position, 0, 5);
    if (position == TrackAnzeigefilter)
        return;
    TrackAnzeigefilter = position;
    OnChangeAnzeigeFilter();
}

void CParamFilterLogic::OnChangeMesswertFilter() {
    Edits[0] = std::to_string(1 << TrackMesswertFilter);
}

void CParamFilterLogic::OnChangeAnzeigeFilter() {
    const auto& row = kDisplayRows[static_cast<std::size_t>(TrackAnzeigefilter)];
    for (std::size_t i = 0; i < row.size(); ++i)
        Edits[i + 1] = std::to_string(row[i]);
}

void CParamFilterLogic::CheckExpertClick(bool checked) {
    ExpertVisible = checked;
}

void CParamFilterLogic::OnTimer() {
    if (inTick_ || !TimerOn)
        return;
    inTick_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inTick_};
    // A lost line ends the ticks: one message says what reached the instrument, not one per tick.
    if (!RunWrites([this] {
            writeChanged();
            try {
                drawGraph(kUnfilteredFlowId, UnfilteredAverage(), PerformanceGraph1, EditSimulation);
                drawGraph(kFlowId, FilteredAverage(), PerformanceGraph2, EditFilter2);
            } catch (const CExceptions& e) {
                // A reading missed on a line that is still there is only that: the graphs wait for
                // the next tick, and nothing is shown.
                const std::shared_ptr<CDeviceNew> device = Device();
                const CInterface* port = device ? device->getInterface() : nullptr;
                if (!e.isLineFault() || (port && port->isLineGone()))
                    throw;
            }
        }))
        TimerOn = false;
    view_.ModelChanged();
}

void CParamFilterLogic::writeChanged() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    for (std::size_t i = 0; i < kIds.size(); ++i) {
        const std::string text = Edits[i];
        const NumberField field = expertField(i);
        const JudgedNumber judged = JudgeNumber(field, text);
        EditColours[i] = judged.taken() ? kWhite : kRed;
        if (text == lastWritten_[i] || !judged.taken())
            continue;
        // The number the check took, never another reading of the typed text.
        const bool written = device->setValue(kIds[i], TakenText(field, judged.value), true);
        // An unconfirmed write is tried again on the next tick.
        if (Noted(written, kIds[i]))
            lastWritten_[i] = text;
        else
            platform::trace("TParamFilter: write of " + std::to_string(kIds[i]) + " not confirmed");
    }
}

void CParamFilterLogic::drawGraph(int orderId, double& average, Graph& graph, std::string& edit) {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    double x = TextToDoubleSilent(device->getValueAsString(orderId, true));
    if (x < 0.0009)
        x = 0.0;
    average = std::max((x + average) * 0.5, 0.0001);
    const int digits = std::min(static_cast<int>(std::trunc(-std::log10(average))) + 5, 7);
    const long long y =
        static_cast<long long>(std::trunc(std::pow(10.0, digits) * 0.5 * (average - x))) + graph.Scale() / 2;
    if (y >= 0)
        graph.Add(static_cast<int>(std::min<long long>(y, 1000000000LL)));
    char text[64];
    std::snprintf(text, sizeof text, "%0.*f", std::max(digits, 0), x);
    edit = text;
}

void CParamFilterLogic::stepSetpoint(int button, const std::string& level) {
    const JudgedNumber percent = JudgeNumber(rangeField(100, 0), level);
    if (!percent.taken())
        return;
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || RefusedWhileOff())
        return;
    stepped_ = true;
    // Down only once the instrument confirmed the step: a write that was not confirmed may or may not
    // have reached it, and a click on either button then tries again.
    SteppedLevel = 0;
    if (!device->setValueAsFloat(kFlowSetpointId, fullScale_ * percent.value * 0.01, true))
        throw CExceptions(GetText(kTextNotConfirmed) + std::to_string(kFlowSetpointId), "CParamFilterLogic",
                          EXC_WHERE, 0);
    SteppedLevel = button;
}

void CParamFilterLogic::RadioLevel1Click() {
    stepSetpoint(1, EditLevel1);
}

void CParamFilterLogic::RadioLevel2Click() {
    stepSetpoint(2, EditLevel2);
}

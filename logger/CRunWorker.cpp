#include "logger/CRunWorker.h"

#include "comm/CInterface.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/TDocRunProject.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"
#include "shell/StoppedAnswering.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Without a stop time a run lasts this many days.
constexpr double kEndlessDays = 10000.0;
// "%s": the port whose line has gone.
constexpr int kTextLineGone = 2187;
// "%s": the instruments on that line outside the run, switched off with it; one or several.
constexpr int kTextOtherOff = 2381;
constexpr int kTextOthersOff = 2382;

// The ports of the failed instruments whose line has gone and whose loss nobody has told yet, each
// once, in the order of the failures; claimed, so that polling on the user-interface thread, meeting
// the same loss meanwhile, does not tell it too.
std::vector<std::string> UntoldGoneLines(const std::vector<std::string>& failed) {
    std::vector<std::string> paths;
    for (const std::string& serial : failed) {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName(serial);
        const CInterface* port = device ? device->getInterface() : nullptr;
        const CInterfaceSettings* settings = device ? device->getInterfaceSettings() : nullptr;
        if (!port || !settings || !port->isLineGone())
            continue;
        const std::string path = settings->getPortName();
        if (path.empty() || !CInterface::claimLineLossTelling(path))
            continue;
        paths.push_back(path);
    }
    return paths;
}

// The listed instruments on the gone line `path` that are on and none of the run's: the loss switches
// them off too, and the run's notice is the only word of it.
std::vector<std::string> OthersOnTheLine(const std::string& path, const TDocRunProject& project) {
    std::vector<std::string> run;
    for (const TDocLoggerChannel* channel : project.GetChannels())
        run.push_back(channel->GetSerialNumber());
    std::vector<std::string> others;
    for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList()) {
        if (!entry.device || !entry.device->getDeviceIsOn())
            continue;
        const CInterfaceSettings* settings = entry.device->getInterfaceSettings();
        if (!settings || settings->getPortName() != path)
            continue;
        if (std::find(run.begin(), run.end(), entry.name) == run.end())
            others.push_back(entry.name);
    }
    return others;
}

std::string Names(const std::vector<std::string>& serials) {
    std::string names;
    for (const std::string& serial : serials)
        names += (names.empty() ? "" : ", ") + serial;
    return names;
}

} // namespace

CRunWorker::CRunWorker(TDocRunProject& project, TWorkerTiming timing, std::string runName)
    : CWorkerThread(std::move(timing)), project_(project), runName_(std::move(runName)) {}

void CRunWorker::Execute() {
    // A line that goes while the run reads it is told by the run's notice, with what it ended.
    const CInterface::TLineLossToldByOwner toldHere;
    // A failure an earlier run could not tell any more belongs to that run.
    for (TDocLoggerChannel* channel : project_.GetChannels())
        channel->TakeUntoldFailure();
    try {
        Run();
    } catch (...) {
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        try {
            project_.NotifyFirstView(WM_DOC_FINISHED);
        } catch (...) {
            platform::trace(ClassNameOf(*this) + ": the end of the " + runName_ + " could not be reported");
        }
    }
}

void CRunWorker::ReadRunWindow() {
    const auto real = [this](int property) {
        TPropertyValue value = 0.0;
        project_.GetProperty(property, value);
        const auto* number = std::get_if<double>(&value);
        return number ? *number : 0.0;
    };
    start_ = real(TDocRunProject::PropStartLogging);
    stop_ = real(TDocRunProject::PropStopLogging);
    sampleInterval_ = real(TDocRunProject::PropSampleRate);
    TPropertyValue never = false;
    project_.GetProperty(TDocRunProject::PropNeverEnding, never);
    const bool neverEnding = std::holds_alternative<bool>(never) && std::get<bool>(never);

    if (neverEnding || start_ == 0.0)
        start_ = CurrentTime();
    if (stop_ == 0.0)
        stop_ = start_ + kEndlessDays;
    project_.SetProperty(TDocRunProject::PropTimeStart, start_);
    project_.SetProperty(TDocRunProject::PropTimeStop, stop_);
}

void CRunWorker::TickViews() {
    try {
        project_.UpdateAllViews(WM_DOC_TICK, true, nullptr);
    } catch (...) {
        platform::trace(ClassNameOf(*this) + ": a view failed on the tick");
    }
}

bool CRunWorker::EndAfterThePass(TDateTime now, bool planOver) {
    std::vector<std::string> failed;
    // Those the run gave a set-point keep it: gas may still be flowing, and the notice says so.
    std::vector<TDocRunProject::TKeptSetpoint> kept;
    for (TDocLoggerChannel* channel : project_.GetChannels())
        if (channel->TakeUntoldFailure()) {
            failed.push_back(channel->GetSerialNumber());
            if (channel->SetpointGiven())
                kept.push_back(TDocRunProject::KeptSetpointOf(*channel));
        }
    const bool everyChannelFailed = project_.EveryChannelFailed();
    if (!failed.empty() || everyChannelFailed) {
        std::string text;
        const std::vector<std::string> goneLines = UntoldGoneLines(failed);
        for (const std::string& path : goneLines) {
            text += FormatIntegers(GetText(kTextLineGone), {path}) + "\n";
            const std::vector<std::string> others = OthersOnTheLine(path, project_);
            if (!others.empty())
                text += FormatIntegers(GetText(others.size() == 1 ? kTextOtherOff : kTextOthersOff),
                                       {Names(others)}) +
                        "\n";
        }
        // Every instrument on a line the notice tells of goes off with its row, on the user-interface
        // thread and ahead of the notice, so the grid shows them off as it opens.
        if (!goneLines.empty())
            Screen().runOnUiThread([goneLines] {
                for (const std::string& path : goneLines)
                    SwitchOffToldLine(path, CDeviceContainer::getInstance()->getDeviceList(), MainWindow());
            });
        text += TDocRunProject::FailureNotice(project_.RunTexts(), failed, everyChannelFailed, kept);
        platform::trace(ClassNameOf(*this) + ": " + text);
        ShowUserMessage(text, GetText(project_.RunTexts().failureCaption));
    }
    // Compared only after a pass: the last pass is the first at or after the stop time.
    if (!everyChannelFailed && !planOver && now < StopTime())
        return false;
    RequestStop();
    if (everyChannelFailed)
        platform::trace(ClassNameOf(*this) + ": every channel has failed, the " + runName_ + " ends");
    project_.NotifyFirstView(WM_DOC_FINISHED);
    return true;
}

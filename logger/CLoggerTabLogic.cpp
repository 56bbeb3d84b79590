#include "logger/CLoggerTabLogic.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/TDocLoggerChannel.h"

namespace {

// The refusals of a timed run at Start: its end time has passed; it lies at or before its start time.
constexpr int kTextStopPassed = 1683;
constexpr int kTextStopNotAfterStart = 1743;

} // namespace

int CLoggerTabLogic::RunState(const TDocument* project) {
    if (!project)
        return 2;
    TPropertyValue value;
    const int number = project->FindProperty("RunState");
    if (number < 0 || project->GetProperty(number, value) < 0)
        return 2;
    const auto* state = std::get_if<std::int32_t>(&value);
    return state ? *state : 2;
}

bool CLoggerTabLogic::CanClose(TDocument* project) {
    if (!project)
        return true;
    const int state = RunState(project);
    if (state == 1 || state == 3) {
        Screen().messageBox(GetText(153), "getTarvo", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return project->QuerySave(project->IsModified());
}

bool CLoggerTabLogic::MayOpen(TDocument* project) {
    auto* logger = dynamic_cast<TDocDataLoggerProject*>(project);
    if (!logger)
        return CanClose(project);
    const int state = RunState(project);
    if (state == 1 || state == 3) {
        Screen().messageBox(GetText(153), "getTarvo", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return logger->AskToSave() != TDocDataLoggerProject::SaveAnswer::Cancel;
}

bool CLoggerTabLogic::MayLeave(TDocument* project) {
    return !project || project->QuerySave(project->IsModified());
}

bool CLoggerTabLogic::MayStart(TDocDataLoggerProject& project, TDateTime now) {
    // Without an end time (0) or with "never ending" the run has no end to lie in the past.
    TPropertyValue neverEnding = false;
    project.GetProperty(TDocRunProject::PropNeverEnding, neverEnding);
    const double start = project.GetPropertyDouble("StartLogging");
    const double stop = project.GetPropertyDouble("StopLogging");
    const bool* endless = std::get_if<bool>(&neverEnding);
    if (!(endless && *endless) && stop != 0.0) {
        // A run that would end before it begins: it would wait for its start and take one sample.
        if (start != 0.0 && stop <= start) {
            Screen().messageBox(GetText(kTextStopNotAfterStart), "getTarvo", MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        if (stop <= now) {
            Screen().messageBox(GetText(kTextStopPassed), "getTarvo", MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
    }
    if (!project.IsModified())
        return true;
    // Only samples are lost by a new recording: edited set-ups stay and are asked for on leaving.
    bool samples = false;
    for (const TDocLoggerChannel* channel : project.GetChannels())
        samples = samples || (channel && channel->GetValueCount() > 0);
    return !samples || project.AskToSave() != TDocDataLoggerProject::SaveAnswer::Cancel;
}

/*
 * Makes the logger tab's static close, open, leave and start decisions. Each reads the project's
 * "RunState" first and then hands over to the project's own save question.
 */
#include "logger/CLoggerTabLogic.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/TDocLoggerChannel.h"

int CLoggerTabLogic::RunState(const TDocument* project) {
    if (!project)
        return 2;
    TPropertyValue value;
    const int number = project->FindProperty("RunState");
    // A missing property, a failed read or a value that is not an integer all count as stopped
    // (2).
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
    return project->QuerySaveIfModified();
}

bool CLoggerTabLogic::MayOpen(TDocument* project) {
    // A project that is not a logger project falls back to CanClose and its QuerySaveIfModified.
    auto* logger = dynamic_cast<TDocDataLoggerProject*>(project);
    if (!logger)
        return CanClose(project);
    const int state = RunState(project);
    if (state == 1 || state == 3) {
        Screen().messageBox(GetText(153), "getTarvo", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // Only Cancel refuses; both Yes and No let the new project open.
    return logger->AskToSave() != TDocDataLoggerProject::SaveAnswer::Cancel;
}

bool CLoggerTabLogic::MayLeave(TDocument* project) {
    return !project || project->QuerySaveIfModified();
}

bool CLoggerTabLogic::MayStart(TDocDataLoggerProject& project, TDateTime now) {
    if (!project.MayStartAt(now))
        return false;
    if (!project.IsModified())
        return true;
    // Only samples are lost by a new recording: edited set-ups stay and are asked for on leaving.
    bool samples = false;
    for (const TDocLoggerChannel* channel : project.GetChannels())
        samples = samples || (channel && channel->GetValueCount() > 0);
    return !samples || project.AskToSave() != TDocDataLoggerProject::SaveAnswer::Cancel;
}

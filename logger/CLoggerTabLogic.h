#pragma once
// What the logger tab decides without a screen: whether it may close, whether a project may be opened
// in place of the current one and whether the user may leave the tab. Neither replaces nor closes a
// project whose recording runs or is paused (box 153, caption "getTarvo"); a stopped project first
// settles its unsaved changes, and a false answer of that question (Cancel, or a save that failed)
// stops all three. Only these ask: the tab hidden by the main window itself (after a device failure)
// asks nothing. Start, which clears every channel's samples and log file, asks the same question
// first while samples are there that are not saved.
//
// The frames run these through their CShownDocument, which refuses them while a question about the
// project stands or another of them is under way. The modified flag is read once for each question:
// the recording thread sets it at every sample.

#include "foundation/DateTimes.h"

class TDocDataLoggerProject;
class TDocument;

class CLoggerTabLogic {
public:
    // 2 without a project.
    static int RunState(const TDocument* project);
    static bool CanClose(TDocument* project);
    // No keeps the modified mark: it goes with the project once another file is opened, and stays
    // when the open dialog is cancelled or the file cannot be read.
    static bool MayOpen(TDocument* project);
    // The save question alone, in any run state (the tabs are hidden while a recording runs).
    static bool MayLeave(TDocument* project);
    // Before a recording starts. The time rule every recorder has (TDocRunProject::MayStartAt: boxes
    // 1743 and 1683) first. Then a modified project whose channels hold samples asks the save question: Yes
    // saves, No goes on (the new recording replaces the samples), and Cancel, or a save that did not happen,
    // starts nothing.
    static bool MayStart(TDocDataLoggerProject& project, TDateTime now);
};

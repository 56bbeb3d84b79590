#pragma once
// What the logger tab decides without a screen: whether it may close and whether a project may be
// opened in place of the current one. Neither replaces nor closes a project whose recording runs or
// is paused (box 153, caption "getTarvo"); a stopped project first settles its unsaved changes, and a
// false answer of that question (Cancel, or a save that failed) stops both.

class TDocument;

class CLoggerTabLogic {
public:
    // 2 without a project.
    static int RunState(const TDocument* project);
    static bool CanClose(TDocument* project);
    static bool MayOpen(TDocument* project);
};

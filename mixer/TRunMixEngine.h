#pragma once
// The mixing worker of a mix project. It waits for the start time, then runs one mixing pass each
// time the sample rate has passed; after each pass CRunWorker tells the channels that failed in it
// and ends the mix after the first pass at or after the stop time (2039 to the project's first view),
// or once every channel has failed. A cycle comes every 20 ms and tells the views (2036); while the
// project is paused a cycle comes every 300 ms, acknowledges the pause and does nothing else.
//
// A failure within a cycle costs that cycle. One that escapes the cycles ends the mix: it is reported
// (queued) and the first view gets 2039, as at the stop time, so the project stops and polling comes
// back.

#include "logger/CRunWorker.h"

class TMixDocProject;

class TRunMixEngine : public CRunWorker {
public:
    TRunMixEngine(TMixDocProject& project, TWorkerTiming timing = {});
    // Stops and joins (the project stops it first).
    ~TRunMixEngine() override;

protected:
    void Run() override;

private:
    void Cycle(bool& waiting, TDateTime& lastPass);

    TMixDocProject& project_;
};

#pragma once
// The progress bar a lookup-table write advances, as the core sees it. Called on the thread that
// writes the table; an implementation on the screen queues calls that come from a worker thread.

class ILutProgress {
public:
    virtual ~ILutProgress() = default;

    // Raises the position by one and shows it at once.
    virtual void StepIt() = 0;
};

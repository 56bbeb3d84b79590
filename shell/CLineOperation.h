#pragma once
// The one rule for work that holds a line on the user-interface thread while it lets events run (the
// firmware update's loader sequence): while it runs, nothing else may start line work or touch the
// device list, and no box opens inside it. The main window's command paths and the dialogs ask
// Running() before they act; a Scope set for the whole run holds every box, notice and exceptions
// window that core code asks for meanwhile and shows them, in order, once the run is over. A question
// asked meanwhile gets its default answer without a box (it is traced), as it would on a worker.
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>

class CLineOperation {
public:
    // Whether a line operation runs now.
    static bool Running();
    // What runs (for the trace of a refusal), empty when nothing does.
    static std::string What();
    // A command that touches a line or the device list: false (and traced) while an operation runs.
    static bool MayStart(const std::string& command);
    // Runs the call now when no operation runs, else after it with the boxes it holds, in order: for
    // what the screen shows on this thread without asking Screen() (a worker's queued box).
    static void AfterOperation(std::function<void()> call);

    class Scope {
    public:
        explicit Scope(std::string what);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // The screen that stands in while the scope lasts (defined in the source).
        class HoldingScreen;

    private:
        std::unique_ptr<HoldingScreen> holding_;
    };
};

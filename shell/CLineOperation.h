#pragma once
// The one rule for work that holds a line on the user-interface thread while it lets events run (the
// firmware update's loader sequence, the bus search, a parameter set read from or written into an
// instrument): while it runs, nothing else may start line work or touch the device list. The main
// window's command paths and the dialogs ask MayStart() before they act; an operation may let its own
// commands through (the search its stop button and the tick that copies what it found into the grid).
// The firmware update's Scope also holds every box, notice and exceptions window that core code asks
// for meanwhile and shows them, in order, once the run is over; a question asked meanwhile gets its
// default answer without a box (it is traced), as it would on a worker. The other operations ask
// their own questions and show their boxes as they go: a box is modal, so no click reaches the window
// while it is up.
// Every pass of events that line work lets run (LetEventsRun: a wait that keeps the window painting,
// a scan between its addresses) is part of an operation: outside one, the pass opens its own ("a
// wait on the line"), which lets polling's tick through. While an operation runs, the application
// takes no input (clicks, keys, shortcuts, a window's close) but for the widgets its scope names and the
// boxes opened inside it (TTarvoApplication asks InputAllowed), so a new button, shortcut or wait needs
// no entry anywhere.
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLineOperation {
public:
    // Whether a line operation runs now.
    static bool Running();
    // What runs (for the trace of a refusal), empty when nothing does.
    static std::string What();
    // A command that touches a line or the device list: false (and traced) while an operation runs
    // that does not let it through.
    static bool MayStart(const std::string& command);
    // The same without a trace, for what asks again and again (a timer's tick).
    static bool Allows(const std::string& command);
    // Runs the call now when no operation runs, else after it with the boxes it holds, in order: for
    // what the screen shows on this thread without asking Screen() (a worker's queued box).
    static void AfterOperation(std::function<void()> call);
    // Whether user input to a widget of that name may be delivered now: always outside an operation,
    // inside one only to what its scope lets through.
    static bool InputAllowed(const std::string& widgetName);
    // The name an operation lets through so that the user's close still reaches that window while it
    // runs (a window that answers its own close), and nothing else of its input.
    static std::string WindowCloses(const std::string& windowName);
    // Counts the operations begun, so that the application tells the windows opened inside the
    // current one (its boxes) from those that were up before it.
    static unsigned long Begun();

    // What becomes of a box asked for inside the operation.
    enum class Boxes { HeldUntilTheEnd, Shown };

    class Scope {
    public:
        // `letThrough`: the commands (MayStart's names) the operation itself still takes while it runs.
        explicit Scope(std::string what, Boxes boxes = Boxes::HeldUntilTheEnd,
                       std::vector<std::string> letThrough = {});
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // The screen that stands in while the scope lasts (defined in the source).
        class HoldingScreen;

    private:
        bool owns_ = false;
        std::unique_ptr<HoldingScreen> holding_;
    };
};

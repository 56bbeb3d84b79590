/*
 * Keeps the running operation's name and its let-through names in file-scope state that an owning
 * Scope sets when built and clears when destroyed; Running, Allows, MayStart and InputAllowed only
 * read it. A Scope built with Boxes::HeldUntilTheEnd installs a HoldingScreen over the current
 * screen. That screen queues the user-interface thread's boxes, notices and exceptions windows
 * together with AfterOperation's calls, and replays them in arrival order when the scope ends. A
 * rule installed at static initialisation wraps each event pass made outside an operation in a
 * Scope of its own.
 */
#include "shell/CLineOperation.h"

#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "platform/Trace.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Empty means no operation runs; Running() tests exactly that.
std::string running;
std::vector<std::string> letThrough;
// Counts owning scopes only; a Scope refused because another runs leaves it unchanged.
unsigned long begun = 0;
// Polling's tick, which an implicit wait lets through as it did before waits were operations.
constexpr const char* kPollingTick = "TimerCommunication";

// A pass of events outside an operation is one of its own.
const bool passRuleInstalled = [] {
    // Inside an operation the pass runs as it is; outside, it gets a Boxes::Shown scope, so its
    // boxes appear at once and only polling's tick passes MayStart.
    SetEventsPassRule([](const std::function<void()>& pass) {
        if (CLineOperation::Running()) {
            pass();
            return;
        }
        const CLineOperation::Scope wait("a wait on the line", CLineOperation::Boxes::Shown, {kPollingTick});
        pass();
    });
    return true;
}();

} // namespace

// Stands in for the screen while the operation runs: everything goes through to the screen under it
// except what would open a box, which waits for the end of the run.
class CLineOperation::Scope::HoldingScreen final : public IScreenServices {
public:
    explicit HoldingScreen(IScreenServices& under) : under_(under) {}

    // Shows what was held on the screen that was there before.
    void release() {
        // The queue is moved out before the replay, so the loop walks its own vector.
        std::vector<std::function<void()>> held = std::move(held_);
        // A moved-from vector is valid but unspecified; clear makes it surely empty.
        held_.clear();
        for (const auto& show : held)
            show();
    }

    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         MsgResult offThreadAnswer) override {
        // Calls from other threads pass straight through; only the user-interface thread's boxes
        // are held.
        if (!under_.isUiThread())
            return under_.messageBox(text, caption, buttons, icon, offThreadAnswer);
        // A question cannot wait for its answer: any buttons other than Ok return the caller's
        // offThreadAnswer at once, traced.
        if (buttons != MsgButtons::Ok) {
            platform::trace("question during " + running + " answered with its default: " + caption + ": " +
                            text);
            return offThreadAnswer;
        }
        platform::trace("box held until " + running + " has ended: " + caption + ": " + text);
        // The caller gets Ok before the user sees the box; the lambda captures this because it
        // runs in release, while the HoldingScreen still exists.
        held_.emplace_back([this, text, caption, icon] {
            under_.messageBox(text, caption, MsgButtons::Ok, icon, MsgResult::Ok);
        });
        return MsgResult::Ok;
    }
    void showNotice(const std::string& text, const std::string& caption, std::function<void()> closed) override {
        if (!under_.isUiThread()) {
            under_.showNotice(text, caption, std::move(closed));
            return;
        }
        // closed reaches the screen under it only at the replay, so it cannot fire before then.
        held_.emplace_back([this, text, caption, closed = std::move(closed)] {
            under_.showNotice(text, caption, closed);
        });
    }
    void showExceptionsWindow(const CExceptions& chain) override {
        if (!under_.isUiThread()) {
            under_.showExceptionsWindow(chain);
            return;
        }
        held_.emplace_back([this, chain] { under_.showExceptionsWindow(chain); });
    }
    void showExceptionsWindow(const std::string& exceptionMessage) override {
        if (!under_.isUiThread()) {
            under_.showExceptionsWindow(exceptionMessage);
            return;
        }
        held_.emplace_back([this, exceptionMessage] { under_.showExceptionsWindow(exceptionMessage); });
    }
    // A file dialog or a text question would be a box inside the run: nothing is asked.
    std::optional<std::string> saveFileDialog(const FileDialogOptions& options) override {
        // The dialog is refused on every thread, not just the user-interface thread, and the
        // caller sees nullopt.
        platform::trace("save dialog refused during " + running + ": " + options.fileName);
        return std::nullopt;
    }
    std::optional<std::string> openFileDialog(const FileDialogOptions& options) override {
        platform::trace("open dialog refused during " + running + ": " + options.fileName);
        return std::nullopt;
    }
    std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string&) override {
        platform::trace("question refused during " + running + ": " + caption + ": " + prompt);
        return std::nullopt;
    }

    void setStatusText(const std::string& text) override { under_.setStatusText(text); }
    void setHourglass(bool on) override { under_.setHourglass(on); }
    void processEvents() override { under_.processEvents(); }
    bool isUiThread() const override { return under_.isUiThread(); }
    MonitorGeometry screenClientArea() const override { return under_.screenClientArea(); }
    int createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                            std::size_t maxLines) override {
        return under_.createMonitorWindow(title, geometry, maxLines);
    }
    void setMonitorTitle(int window, const std::string& title) override { under_.setMonitorTitle(window, title); }
    void setMonitorVisible(int window, bool visible) override { under_.setMonitorVisible(window, visible); }
    void addMonitorLines(int window, std::vector<std::string> lines) override {
        under_.addMonitorLines(window, std::move(lines));
    }
    void destroyMonitorWindow(int window) override { under_.destroyMonitorWindow(window); }
    int openDocument(const std::string& path) override { return under_.openDocument(path); }
    void showBalloonHint(const std::string& anchor, BalloonIcon icon, const std::string& heading,
                         const std::string& text, int showMs, std::function<void()> closed) override {
        under_.showBalloonHint(anchor, icon, heading, text, showMs, std::move(closed));
    }
    std::string clipboardText() const override { return under_.clipboardText(); }
    void setClipboardText(const std::string& text) override { under_.setClipboardText(text); }
    void writeClipboardText(const std::function<void(IClipboardTextBuffer&)>& write) override {
        under_.writeClipboardText(write);
    }
    void beep(int kind) override { under_.beep(kind); }
    // Run here at once, a box it opens is held like any other; from a worker the screen under it
    // queues it, and it waits for the end of the run there (AfterOperation).
    void runOnUiThread(std::function<void()> call) override { under_.runOnUiThread(std::move(call)); }

    IScreenServices& under() { return under_; }
    // AfterOperation's queue entry, kept in the same order as the held boxes.
    void hold(std::function<void()> call) { held_.push_back(std::move(call)); }

private:
    IScreenServices& under_;
    std::vector<std::function<void()>> held_;
};

namespace {

// Set only while a scope that holds boxes runs; AfterOperation decides by it.
CLineOperation::Scope::HoldingScreen* holder = nullptr;

} // namespace

bool CLineOperation::Running() {
    return !running.empty();
}

std::string CLineOperation::What() {
    return running;
}

bool CLineOperation::Allows(const std::string& command) {
    // Outside an operation anything passes; inside, only a name that matches an entry of
    // letThrough exactly.
    return !Running() || std::find(letThrough.begin(), letThrough.end(), command) != letThrough.end();
}

bool CLineOperation::MayStart(const std::string& command) {
    if (Allows(command))
        return true;
    platform::trace(command + " refused: " + running + " runs");
    return false;
}

// Widget names share the let-through list with command names.
bool CLineOperation::InputAllowed(const std::string& widgetName) {
    return Allows(widgetName);
}

std::string CLineOperation::WindowCloses(const std::string& windowName) {
    return windowName + " closes";
}

unsigned long CLineOperation::Begun() {
    (void)passRuleInstalled;
    return begun;
}

void CLineOperation::AfterOperation(std::function<void()> call) {
    // With a holder the call joins the queue behind the boxes held so far; without one it runs
    // now, and an empty call is dropped.
    if (holder)
        holder->hold(std::move(call));
    else if (call)
        call();
}

// A Scope built while another runs owns nothing, so its destructor leaves the running operation's
// state alone.
CLineOperation::Scope::Scope(std::string what, Boxes boxes, std::vector<std::string> commands) {
    // Operations do not nest: the one that runs refuses every other start.
    if (Running())
        return;
    owns_ = true;
    ++begun;
    // An empty name would leave Running() false, so it is replaced.
    running = what.empty() ? std::string("line operation") : std::move(what);
    letThrough = std::move(commands);
    // Shown leaves the screen as it is; holding_ stays null and the destructor stops once the
    // state is cleared.
    if (boxes == Boxes::Shown)
        return;
    // Wraps whichever screen is installed now, and replays onto that one.
    holding_ = std::make_unique<HoldingScreen>(Screen());
    holder = holding_.get();
    // Without a screen nothing opens a box anyway.
    if (ScreenInstalled())
        InstallScreen(holding_.get());
}

CLineOperation::Scope::~Scope() {
    if (!owns_)
        return;
    running.clear();
    letThrough.clear();
    if (!holding_)
        return;
    // Puts the old screen back only while the HoldingScreen is still installed, so a screen
    // installed by other code during the run stays.
    if (&Screen() == holding_.get())
        InstallScreen(&holding_->under());
    // Cleared before the replay, so an AfterOperation call made while a held box shows runs at
    // once rather than joining a queue that is never replayed.
    holder = nullptr;
    // The replay comes after running is cleared, so the held boxes appear with input allowed
    // again.
    holding_->release();
}

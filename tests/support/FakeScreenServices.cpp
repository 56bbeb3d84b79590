/*
 * Screen services for tests that record every request under one mutex and answer questions from
 * per-kind scripts, each popped front first and falling back to a default or a cancel when empty.
 * Thread handling hinges on queued_: work a worker passes to runOnUiThread waits there until
 * deliverQueued runs it on the calling thread. queuedBehindWork puts a worker's Ok box, notice or
 * exceptions window behind that work, so the records come out in the order the real screen would
 * show them. Hooks and closed callbacks run only after the lock is released, so they may call back
 * into the fake. The constructor installs the fake, and the destructor uninstalls it before
 * closing the notices still open.
 */
#include "FakeScreenServices.h"

#include <algorithm>
#include <stdexcept>

// previous_ keeps the screen that was current before; InstallScreen(this) then installs the fake
// for its lifetime.
FakeScreenServices::FakeScreenServices() : previous_(&Screen()) { InstallScreen(this); }

FakeScreenServices::~FakeScreenServices() {
    InstallScreen(nullptr);
    // The screen goes and its notices with it: whoever waits for one to close hears so.
    closeNotices();
}

// Only worker threads are deferred; the UI thread records at once. A worker is deferred while
// queued_ holds work or deliverQueued is running an item. E.g. a worker calls runOnUiThread(A)
// then messageBox(Ok): the queue becomes [A, box] and boxes() stays empty; deliverQueued runs A,
// then replays the box on the UI thread, where it is recorded.
bool FakeScreenServices::queuedBehindWork(std::function<void()> record) {
    if (isUiThread())
        return false;
    std::lock_guard lock(mutex_);
    // While delivered work runs, what a worker asks for meanwhile comes after it too.
    if (queued_.empty() && !delivering_)
        return false;
    queued_.push_back(std::move(record));
    return true;
}

// A null call is dropped. On the UI thread the call runs inline; from a worker it is always
// queued, unlike queuedBehindWork, which queues only behind work already waiting.
void FakeScreenServices::runOnUiThread(std::function<void()> call) {
    if (!call)
        return;
    if (isUiThread()) {
        call();
        return;
    }
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(call));
}

// Pops one item per turn under the lock and runs it with the lock released, so the item may call
// runOnUiThread or show a box without deadlocking the non-recursive mutex; items queued meanwhile
// are run by the same loop. delivering_ stays true from popping an item until the loop finds the
// queue empty, which makes workers queue behind the running item.
void FakeScreenServices::deliverQueued() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            delivering_ = !queued_.empty();
            if (!delivering_)
                return;
            next = std::move(queued_.front());
            queued_.pop_front();
        }
        next();
    }
}

// Only Ok boxes are deferred, and they return offThreadAnswer at once; the replayed call records
// them later, pops a scripted answer if one is left and, being on the UI thread, fires
// onMessageBox. Boxes with other buttons are recorded at once on any thread and take the next
// scripted answer, or offThreadAnswer when the script is empty.
MsgResult FakeScreenServices::messageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                         MsgIcon icon, MsgResult offThreadAnswer) {
    if (buttons == MsgButtons::Ok &&
        queuedBehindWork([this, text, caption, icon] { messageBox(text, caption, MsgButtons::Ok, icon); }))
        return offThreadAnswer;
    MsgResult result = offThreadAnswer;
    {
        std::lock_guard lock(mutex_);
        boxes_.push_back({text, caption, buttons, icon});
        if (!answers_.empty()) {
            result = answers_.front();
            answers_.pop_front();
        }
    }
    // Runs after the lock is released and only on the UI thread, so the hook can call boxes() or
    // answer() as a modal loop's handlers would.
    if (onMessageBox && isUiThread())
        onMessageBox({text, caption, buttons, icon});
    return result;
}

void FakeScreenServices::setStatusText(const std::string& text) {
    std::lock_guard lock(mutex_);
    statusTexts_.push_back(text);
}

// hourglassOn_ counts every switch-on since the last clear(), hourglassShown_ follows the latest
// switch, and hourglassDepth_ tracks nesting without going below zero: on, on, off gives count 2,
// shown false, depth 1; two more offs give depth 0, not -1.
void FakeScreenServices::setHourglass(bool on) {
    std::lock_guard lock(mutex_);
    if (on)
        ++hourglassOn_;
    hourglassShown_ = on;
    if (on)
        ++hourglassDepth_;
    else if (hourglassDepth_ > 0)
        --hourglassDepth_;
}

int FakeScreenServices::hourglassDepth() const {
    std::lock_guard lock(mutex_);
    return hourglassDepth_;
}

bool FakeScreenServices::hourglassShown() const {
    std::lock_guard lock(mutex_);
    return hourglassShown_;
}

// Delivers queued work first, on the UI thread only, then counts the call from any thread; the
// hook runs last, only on the UI thread, so it sees what delivery recorded.
void FakeScreenServices::processEvents() {
    if (isUiThread())
        deliverQueued();
    {
        std::lock_guard lock(mutex_);
        ++processEvents_;
    }
    if (onProcessEvents && isUiThread())
        onProcessEvents();
}

// Each call consumes one scripted answer; with the script empty the options are still recorded and
// nullopt, a cancel, is returned.
std::optional<std::string> FakeScreenServices::saveFileDialog(const FileDialogOptions& options) {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(options);
    if (dialogAnswers_.empty())
        return std::nullopt;
    auto answer = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    return answer;
}

// Releases the lock before delegating, since saveFileDialog takes the same non-recursive mutex.
// The delegate also records the options in dialogs_ and consumes the shared dialog script, so an
// open dialog appears in both lists.
std::optional<std::string> FakeScreenServices::openFileDialog(const FileDialogOptions& options) {
    {
        std::lock_guard lock(mutex_);
        openDialogs_.push_back(options);
    }
    return saveFileDialog(options);
}

std::optional<std::string> FakeScreenServices::inputQuery(const std::string& caption, const std::string& prompt,
                                                          const std::string& initialValue) {
    std::lock_guard lock(mutex_);
    inputQueries_.push_back({caption, prompt, initialValue});
    if (inputAnswers_.empty())
        return std::nullopt;
    std::optional<std::string> text = inputAnswers_.front();
    inputAnswers_.pop_front();
    return text;
}

void FakeScreenServices::answerInput(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    inputAnswers_.push_back(std::move(text));
}

std::vector<FakeScreenServices::InputQuery> FakeScreenServices::inputQueries() const {
    std::lock_guard lock(mutex_);
    return inputQueries_;
}

std::vector<FileDialogOptions> FakeScreenServices::openDialogs() const {
    std::lock_guard lock(mutex_);
    return openDialogs_;
}

void FakeScreenServices::answerDialog(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    dialogAnswers_.push_back(std::move(path));
}

std::vector<FileDialogOptions> FakeScreenServices::dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

void FakeScreenServices::answer(MsgResult result) {
    std::lock_guard lock(mutex_);
    answers_.push_back(result);
}

std::vector<FakeScreenServices::Box> FakeScreenServices::boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::vector<std::string> FakeScreenServices::statusTexts() const {
    std::lock_guard lock(mutex_);
    return statusTexts_;
}

int FakeScreenServices::hourglassOnCount() const {
    std::lock_guard lock(mutex_);
    return hourglassOn_;
}

int FakeScreenServices::processEventsCount() const {
    std::lock_guard lock(mutex_);
    return processEvents_;
}

// Resets the recordings, the scripts and the switch-on and processEvents counters. Monitor
// windows, balloons, the clipboard, beeps, hourglass depth and shown flag, the screen area, queued
// work and open notices all remain.
void FakeScreenServices::clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    answers_.clear();
    statusTexts_.clear();
    dialogs_.clear();
    openDialogs_.clear();
    dialogAnswers_.clear();
    inputQueries_.clear();
    inputAnswers_.clear();
    exceptionsWindows_.clear();
    openedDocuments_.clear();
    hourglassOn_ = 0;
    processEvents_ = 0;
}

// Deferred behind queued work like an Ok box. The notice is recorded as an Ok box with no icon,
// and its callback, even an empty one, waits in openNotices_ until closeNotices.
void FakeScreenServices::showNotice(const std::string& text, const std::string& caption,
                                    std::function<void()> closed) {
    if (queuedBehindWork([this, text, caption, closed] { showNotice(text, caption, closed); }))
        return;
    std::lock_guard lock(mutex_);
    boxes_.push_back({text, caption, MsgButtons::Ok, MsgIcon::None});
    openNotices_.push_back(std::move(closed));
}

std::size_t FakeScreenServices::openNoticeCount() const {
    std::lock_guard lock(mutex_);
    return openNotices_.size();
}

// Swaps the list out under the lock and runs the callbacks with it released, so a callback may
// show a new notice; that notice lands in the fresh list and stays open.
void FakeScreenServices::closeNotices() {
    std::vector<std::function<void()>> closing;
    {
        std::lock_guard lock(mutex_);
        closing.swap(openNotices_);
    }
    for (const auto& closed : closing)
        if (closed)
            closed();
}

IScreenServices::MonitorGeometry FakeScreenServices::screenClientArea() const {
    std::lock_guard lock(mutex_);
    return screenArea_;
}

void FakeScreenServices::setScreenClientArea(int width, int height) {
    std::lock_guard lock(mutex_);
    screenArea_ = {0, 0, width, height};
}

// Ids are 1-based positions in monitors_, so the first window is 1. Destroyed windows stay in the
// list, so an id is never reused and always maps to index id-1. The initial title starts the
// titles history.
int FakeScreenServices::createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                                            std::size_t maxLines) {
    std::lock_guard lock(mutex_);
    MonitorWindow window;
    window.id = static_cast<int>(monitors_.size()) + 1;
    window.title = title;
    window.titles.push_back(title);
    window.geometry = geometry;
    window.maxLines = maxLines;
    monitors_.push_back(window);
    return window.id;
}

// Unknown ids (zero, negative or past the end) are ignored here and in the other monitor calls;
// only monitorWindow throws for them.
void FakeScreenServices::setMonitorTitle(int window, const std::string& title) {
    std::lock_guard lock(mutex_);
    if (window > 0 && window <= static_cast<int>(monitors_.size())) {
        monitors_[window - 1].title = title;
        monitors_[window - 1].titles.push_back(title);
    }
}

void FakeScreenServices::setMonitorVisible(int window, bool visible) {
    std::lock_guard lock(mutex_);
    if (window > 0 && window <= static_cast<int>(monitors_.size()))
        monitors_[window - 1].visible = visible;
}

// maxLines 0 means unbounded; otherwise, once the window is full, the oldest line is dropped
// before each new one. E.g. maxLines 2 holding [a, b] and adding [c, d] ends as [c, d].
void FakeScreenServices::addMonitorLines(int window, std::vector<std::string> lines) {
    std::lock_guard lock(mutex_);
    if (window <= 0 || window > static_cast<int>(monitors_.size()))
        return;
    MonitorWindow& m = monitors_[window - 1];
    for (std::string& line : lines) {
        if (m.maxLines > 0 && m.lines.size() >= m.maxLines)
            m.lines.erase(m.lines.begin());
        m.lines.push_back(std::move(line));
    }
}

void FakeScreenServices::destroyMonitorWindow(int window) {
    std::lock_guard lock(mutex_);
    if (window > 0 && window <= static_cast<int>(monitors_.size()))
        monitors_[window - 1].destroyed = true;
}

std::vector<FakeScreenServices::MonitorWindow> FakeScreenServices::monitorWindows() const {
    std::lock_guard lock(mutex_);
    return monitors_;
}

FakeScreenServices::MonitorWindow FakeScreenServices::monitorWindow(int id) const {
    std::lock_guard lock(mutex_);
    if (id <= 0 || id > static_cast<int>(monitors_.size()))
        throw std::out_of_range("no monitor window " + std::to_string(id));
    return monitors_[id - 1];
}

// Deferred behind queued work from a worker; otherwise recorded with its chain and an empty
// message. Unlike onMessageBox, the hook fires on any thread, after the lock is released.
void FakeScreenServices::showExceptionsWindow(const CExceptions& chain) {
    if (queuedBehindWork([this, chain] { showExceptionsWindow(chain); }))
        return;
    {
        std::lock_guard lock(mutex_);
        exceptionsWindows_.push_back({chain, {}});
    }
    if (onExceptionsWindow)
        onExceptionsWindow();
}

void FakeScreenServices::showExceptionsWindow(const std::string& exceptionMessage) {
    if (queuedBehindWork([this, exceptionMessage] { showExceptionsWindow(exceptionMessage); }))
        return;
    {
        std::lock_guard lock(mutex_);
        exceptionsWindows_.push_back({std::nullopt, exceptionMessage});
    }
    if (onExceptionsWindow)
        onExceptionsWindow();
}

int FakeScreenServices::openDocument(const std::string& path) {
    std::lock_guard lock(mutex_);
    openedDocuments_.push_back(path);
    return openDocumentResult;
}

std::vector<FakeScreenServices::ExceptionsWindow> FakeScreenServices::exceptionsWindows() const {
    std::lock_guard lock(mutex_);
    return exceptionsWindows_;
}

std::vector<std::string> FakeScreenServices::openedDocuments() const {
    std::lock_guard lock(mutex_);
    return openedDocuments_;
}

// Never deferred behind queued work; the closed callback runs at once on the calling thread,
// outside the lock.
void FakeScreenServices::showBalloonHint(const std::string& anchor, BalloonIcon icon,
                                         const std::string& heading, const std::string& text, int showMs,
                                         std::function<void()> closed) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        balloons_.push_back({anchor, heading, text, showMs, icon});
    }
    if (closed)
        closed();
}

std::vector<FakeScreenServices::Balloon> FakeScreenServices::balloons() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return balloons_;
}

// Holds the last text set; with nothing set it reads as an empty string.
std::string FakeScreenServices::clipboardText() const {
    std::lock_guard lock(mutex_);
    return clipboardTexts_.empty() ? std::string() : clipboardTexts_.back();
}

void FakeScreenServices::setClipboardText(const std::string& text) {
    std::lock_guard lock(mutex_);
    clipboardTexts_.push_back(text);
}

std::vector<std::string> FakeScreenServices::clipboardTexts() const {
    std::lock_guard lock(mutex_);
    return clipboardTexts_;
}

void FakeScreenServices::beep(int kind) {
    std::lock_guard lock(mutex_);
    ++beeps_;
    beepKinds_.push_back(kind);
}

int FakeScreenServices::beepCount() const {
    std::lock_guard lock(mutex_);
    return beeps_;
}

int FakeScreenServices::beepCount(int kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(beepKinds_.begin(), beepKinds_.end(), kind));
}

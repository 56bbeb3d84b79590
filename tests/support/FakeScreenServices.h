#pragma once
// Screen services for tests: records every box, status text and hourglass switch, and answers
// questions from a script (then with the caller's default). Monitor windows are records holding
// what the real window would show. Installs itself while it lives. The thread that creates it counts
// as the user-interface thread; every other thread is a worker. Work a worker hands to the
// user-interface thread (runOnUiThread) waits in a queue until the test delivers it there
// (deliverQueued, or processEvents on that thread); a box, notice or exceptions window a worker asks
// for while work waits is queued behind it, as the program's screen shows it after that work.

#include "foundation/IScreenServices.h"

#include <deque>
#include <functional>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeScreenServices : public IScreenServices {
public:
    struct Box {
        std::string text;
        std::string caption;
        MsgButtons buttons;
        MsgIcon icon;
    };

    struct MonitorWindow {
        int id = 0;
        std::string title;
        MonitorGeometry geometry;
        std::size_t maxLines = 0;
        bool visible = false;
        bool destroyed = false;
        std::vector<std::string> lines;
        std::vector<std::string> titles; // every title it had, in order
    };

    // One exceptions window asked for: the chain, or the library exception's message.
    struct ExceptionsWindow {
        std::optional<CExceptions> chain;
        std::string message;
    };

    FakeScreenServices();
    // Closes the notices still open (their closed callbacks run) once it is no longer installed.
    ~FakeScreenServices() override;

    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         MsgResult offThreadAnswer = MsgResult::Ok) override;
    void setStatusText(const std::string& text) override;
    void setHourglass(bool on) override;
    void processEvents() override;
    MonitorGeometry screenClientArea() const override;
    int createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                            std::size_t maxLines) override;
    void setMonitorTitle(int window, const std::string& title) override;
    void setMonitorVisible(int window, bool visible) override;
    void addMonitorLines(int window, std::vector<std::string> lines) override;
    void destroyMonitorWindow(int window) override;
    bool isUiThread() const override { return uiThread_ && std::this_thread::get_id() == uiThreadId_; }
    // Records the options and answers from the dialog script (then cancels).
    std::optional<std::string> saveFileDialog(const FileDialogOptions& options) override;
    // The same for opening: recorded among the dialogs (openDialogs() lists only these), answered from
    // the same script.
    std::optional<std::string> openFileDialog(const FileDialogOptions& options) override;
    void showExceptionsWindow(const CExceptions& chain) override;
    void showExceptionsWindow(const std::string& exceptionMessage) override;
    // Records the path and answers openDocumentResult.
    int openDocument(const std::string& path) override;
    // Records the balloon; its closed notice runs at once.
    void showBalloonHint(const std::string& anchor, BalloonIcon icon, const std::string& heading,
                         const std::string& text, int showMs, std::function<void()> closed = {}) override;
    struct Balloon {
        std::string anchor;
        std::string heading;
        std::string text;
        int showMs = 0;
        BalloonIcon icon = BalloonIcon::None;
    };
    std::vector<Balloon> balloons() const;
    // Records the notice among the boxes and keeps it open until the test closes it.
    void showNotice(const std::string& text, const std::string& caption,
                    std::function<void()> closed = {}) override;
    std::size_t openNoticeCount() const;
    // The user closes every open notice: their closed callbacks run here, oldest first.
    void closeNotices();
    // The clipboard is a text held here; every text set is also recorded.
    std::string clipboardText() const override;
    void setClipboardText(const std::string& text) override;
    std::vector<std::string> clipboardTexts() const;
    // Beeps are counted.
    void beep(int kind = 0) override;
    int beepCount() const;
    // Beeps of that kind (0 default, 0x30 exclamation).
    int beepCount(int kind) const;
    // Runs on every processEvents (a test's stand-in for the timer ticks an event loop would deliver).
    std::function<void()> onProcessEvents;
    // Runs while a box is "open" on the user-interface thread (what a modal box's event loop would
    // deliver meanwhile), after it was recorded.
    std::function<void(const Box&)> onMessageBox;
    // Runs while an exceptions window is "open", for tests of what happens meanwhile.
    std::function<void()> onExceptionsWindow;

    // Queued from a worker until delivered; run at once on the user-interface thread.
    void runOnUiThread(std::function<void()> call) override;
    // Runs on the calling thread, taken as the user-interface thread, what workers queued, in order
    // (also what is queued meanwhile).
    void deliverQueued();

    // Answers for the next questions, in order.
    void answer(MsgResult result);
    void setUiThread(bool uiThread) { uiThread_ = uiThread; }
    void setScreenClientArea(int width, int height);

    // Windows in creation order; monitorWindow(id) throws std::out_of_range for an unknown id.
    std::vector<MonitorWindow> monitorWindows() const;
    MonitorWindow monitorWindow(int id) const;
    // Answers for the next file dialogs, in order (nothing: cancelled).
    void answerDialog(std::optional<std::string> path);
    std::vector<FileDialogOptions> dialogs() const;
    std::vector<FileDialogOptions> openDialogs() const;
    // Text-input questions: recorded, answered from their own script (then cancelled).
    struct InputQuery {
        std::string caption;
        std::string prompt;
        std::string initialValue;
    };
    std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& initialValue) override;
    void answerInput(std::optional<std::string> text);
    std::vector<InputQuery> inputQueries() const;

    std::vector<ExceptionsWindow> exceptionsWindows() const;
    std::vector<std::string> openedDocuments() const;
    int openDocumentResult = 0;

    std::vector<Box> boxes() const;
    std::vector<std::string> statusTexts() const;
    int hourglassOnCount() const;
    // Whether the last switch of the hourglass turned it on.
    bool hourglassShown() const;
    // Switches on not yet switched off again (the real screen counts them and keeps the hourglass
    // while any is left).
    int hourglassDepth() const;
    int processEventsCount() const;
    void clear();

private:
    // Off the user-interface thread, while work waits in the queue: puts `record` behind it and is
    // true; else false and the caller records at once.
    bool queuedBehindWork(std::function<void()> record);

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queued_;
    bool delivering_ = false;
    std::vector<Box> boxes_;
    std::deque<MsgResult> answers_;
    std::vector<std::string> statusTexts_;
    int hourglassOn_ = 0;
    bool hourglassShown_ = false;
    int hourglassDepth_ = 0;
    int processEvents_ = 0;
    std::vector<FileDialogOptions> dialogs_;
    std::vector<FileDialogOptions> openDialogs_;
    std::deque<std::optional<std::string>> dialogAnswers_;
    std::vector<InputQuery> inputQueries_;
    std::deque<std::optional<std::string>> inputAnswers_;
    bool uiThread_ = true;
    MonitorGeometry screenArea_{0, 0, 1280, 1024};
    std::vector<MonitorWindow> monitors_;
    std::vector<ExceptionsWindow> exceptionsWindows_;
    std::vector<std::string> openedDocuments_;
    std::vector<Balloon> balloons_;
    std::vector<std::string> clipboardTexts_;
    int beeps_ = 0;
    std::vector<int> beepKinds_;
    std::vector<std::function<void()>> openNotices_; // kept by clear(): they are still on the screen
    std::thread::id uiThreadId_ = std::this_thread::get_id();
    IScreenServices* previous_ = nullptr;
};

#pragma once
// The screen services on Qt. Calls from the user-interface thread act at once; calls from a worker
// are queued to the user-interface thread and return without waiting for it, so a worker never
// blocks on the screen. A question asked from a worker is traced and answered with the caller's
// default.

#include "foundation/IScreenServices.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QFrame;
class QStatusBar;
class QWidget;
class TComMonitorWindow;
class TfrmExceptionsForm;

class QtScreenServices final : public IScreenServices {
public:
    QtScreenServices();
    ~QtScreenServices() override;

    // Boxes are owned by this window and status text goes to this status bar (both may be null).
    void setMainWidgets(QWidget* parent, QStatusBar* statusBar);

    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         MsgResult offThreadAnswer = MsgResult::Ok) override;
    void setStatusText(const std::string& text) override;
    void setHourglass(bool on) override;
    void processEvents() override;
    bool isUiThread() const override;
    std::optional<std::string> saveFileDialog(const FileDialogOptions& options) override;
    std::optional<std::string> openFileDialog(const FileDialogOptions& options) override;
    std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& initialValue) override;
    // The window is modal and destroyed however it is closed, so it stops counting at once.
    void showExceptionsWindow(const CExceptions& chain) override;
    void showExceptionsWindow(const std::string& exceptionMessage) override;
    int openDocument(const std::string& path) override;
    // A balloon under the named widget, looked up among the open top-level windows (the active one
    // first). It stays for its time whatever the user clicks (a tool tip would go with the click that
    // caused it), and clicks pass through it to the controls it covers; an error balloon at an edit
    // goes as soon as the user edits that field again; a new balloon takes the place of the one shown. A long
    // text wraps, and the balloon lies on the screen. A hidden widget is never the anchor;
    // of the visible ones, one in the active window wins (one on a page that is not shown is hidden).
    // The icon is the style's message-box picture ("BalloonIcon"), left of heading and text
    // ("BalloonText"); BalloonIcon::None shows the text alone.
    void showBalloonHint(const std::string& anchor, BalloonIcon icon, const std::string& heading,
                         const std::string& text, int showMs, std::function<void()> closed = {}) override;
    // The widget a balloon for that object name points at, or none.
    static QWidget* BalloonAnchor(const std::string& anchor);
    // The owner of a box, question or file dialog: the modal window, else the active window of the
    // program, else the main window.
    QWidget* BoxOwner() const;
    // A box of a window that stays on top stays on top as well.
    static void KeepAboveOwner(QWidget& dialog);
    // An OK box owned by the main window; from a worker it is queued like a notice of messageBox.
    void showNotice(const std::string& text, const std::string& caption,
                    std::function<void()> closed = {}) override;
    // The application's clipboard.
    std::string clipboardText() const override;
    void setClipboardText(const std::string& text) override;
    // The clipboard's own text of a UTF-8 text, as setClipboardText hands it over (a text of digits
    // and separators converts at memory speed).
    static QString ClipboardString(const std::string& text);
    // The text is written into the string the clipboard then keeps, which takes no more memory than
    // the text: a string grown to a length is allocated that long, not to the next power of two.
    void writeClipboardText(const std::function<void(IClipboardTextBuffer&)>& write) override;
    void beep(int kind = 0) override;
    // The last balloon shown (for the program's own tests).
    std::string lastBalloon() const { return lastBalloon_; }
    // From a worker queued with its boxes, notices and exceptions windows, in one line (queueFromWorker).
    void runOnUiThread(std::function<void()> call) override;

    MonitorGeometry screenClientArea() const override;
    int createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                            std::size_t maxLines) override;
    void setMonitorTitle(int window, const std::string& title) override;
    void setMonitorVisible(int window, bool visible) override;
    void addMonitorLines(int window, std::vector<std::string> lines) override;
    void destroyMonitorWindow(int window) override;

    // The monitor window of that id once its creation has run on the user-interface thread; tests.
    QWidget* monitorWindow(int window) const;

private:
    std::string lastBalloon_;
    QPointer<QFrame> balloon_;
    MsgResult showBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon);
    // Runs the call on the user-interface thread: now when already there, queued otherwise.
    void onUiThread(std::function<void()> call);
    // What a worker asks of the screen that opens something (a box, a notice, an exceptions window,
    // work for the user-interface thread): queued in one line and run there in the order asked, each
    // once the one before has returned, so that a box a worker asks for after another never opens
    // over it in the earlier one's event loop. A line operation on that thread holds them until its
    // end (CLineOperation::AfterOperation).
    void queueFromWorker(std::function<void()> call);
    void runWorkerCalls();
    std::mutex workerCallsMutex_;
    std::deque<std::function<void()>> workerCalls_;
    bool runningWorkerCalls_ = false; // user-interface thread only

    QPointer<QWidget> parent_;
    QPointer<QStatusBar> statusBar_;
    int hourglassDepth_ = 0;

    // Monitor calls are always queued, also on the user-interface thread, so that they run in the
    // order they were made whichever threads made them. Queued calls die with this context object.
    void queueMonitorCall(std::function<void()> call);
    void refreshScreenArea();
    // Runs the window now on the user-interface thread; queued from a worker, it asks the open count
    // again when its turn comes.
    void runExceptionsWindow(std::function<TfrmExceptionsForm*()> create);
    std::unique_ptr<QObject> monitorContext_;
    std::map<int, TComMonitorWindow*> monitors_; // user-interface thread only; owned
    std::atomic<int> nextMonitorId_{1};
    // Read from any thread; taken on the user-interface thread.
    std::atomic<int> screenWidth_{1280};
    std::atomic<int> screenHeight_{1024};
    std::atomic<int> screenX_{0};
    std::atomic<int> screenY_{0};
};

/*
 * Supplies the screen services used when no implementation is installed: a null screen that traces
 * each box, dialog, window and notice and answers with defaults. Screen loads the installed
 * pointer atomically on every call, so InstallScreen may switch implementations at any time, and
 * nullptr falls back to the null object. The base runOnUiThread runs work only when the screen
 * reports the user-interface thread, which the null screen never does.
 */
#include "foundation/IScreenServices.h"

#include "platform/Trace.h"

#include <atomic>
#include <cerrno>

namespace {

class NullScreen final : public IScreenServices {
public:
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons, MsgIcon,
                         MsgResult offThreadAnswer) override {
        platform::trace("message box without a screen: " + caption + ": " + text);
        // Answers with the caller's own default, as a real screen does off the user-interface
        // thread.
        return offThreadAnswer;
    }
    void setStatusText(const std::string&) override {}
    void setHourglass(bool) override {}
    void processEvents() override {}
    // Every thread counts as a worker here, so the base runOnUiThread drops all work and
    // LetEventsRun goes straight to processEvents.
    bool isUiThread() const override { return false; }
    MonitorGeometry screenClientArea() const override { return {0, 0, 1280, 1024}; }
    // Id 0 means no window; the other monitor calls are given 0 and ignore it.
    int createMonitorWindow(const std::string&, const MonitorGeometry&, std::size_t) override { return 0; }
    void setMonitorTitle(int, const std::string&) override {}
    void setMonitorVisible(int, bool) override {}
    void addMonitorLines(int, std::vector<std::string>) override {}
    void destroyMonitorWindow(int) override {}
    std::optional<std::string> saveFileDialog(const FileDialogOptions& options) override {
        platform::trace("save dialog without a screen: " + options.fileName);
        return std::nullopt;
    }
    std::optional<std::string> openFileDialog(const FileDialogOptions& options) override {
        platform::trace("open dialog without a screen: " + options.fileName);
        return std::nullopt;
    }
    void showExceptionsWindow(const CExceptions& chain) override {
        platform::trace("exceptions window without a screen: " +
                        (chain.empty() ? std::string() : chain.back().getMessage()));
    }
    void showExceptionsWindow(const std::string& exceptionMessage) override {
        platform::trace("exceptions window without a screen: " + exceptionMessage);
    }
    int openDocument(const std::string& path) override {
        platform::trace("document not opened without a screen: " + path);
        return ENOSYS;
    }
    void showBalloonHint(const std::string& anchor, BalloonIcon, const std::string& heading,
                         const std::string& text, int, std::function<void()> closed) override {
        platform::trace("balloon without a screen at " + anchor + ": " + heading + ": " + text);
        // closed runs at once, so a caller waiting for the balloon or notice to go is never left
        // waiting.
        if (closed)
            closed();
    }
    void showNotice(const std::string& text, const std::string& caption,
                    std::function<void()> closed) override {
        platform::trace("notice without a screen: " + caption + ": " + text);
        if (closed)
            closed();
    }
    std::string clipboardText() const override { return {}; }
    void setClipboardText(const std::string&) override { platform::trace("clipboard text without a screen"); }
};

NullScreen nullScreen;
std::atomic<IScreenServices*> installed{nullptr};

} // namespace

void IScreenServices::runOnUiThread(std::function<void()> call) {
    if (isUiThread()) {
        if (call)
            call();
        return;
    }
    platform::trace("work for the user-interface thread dropped: this screen has none");
}

IScreenServices& Screen() {
    IScreenServices* s = installed.load();
    return s ? *s : nullScreen;
}

void InstallScreen(IScreenServices* screen) { installed.store(screen); }

bool ScreenInstalled() { return installed.load() != nullptr; }

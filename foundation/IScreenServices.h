#pragma once
// The one way core code reaches the screen: message boxes, status text, the hourglass, letting
// pending events run, the file dialogs and the communication monitor windows. The Qt program installs
// its implementation; tests install a fake that records what was shown and answers from a script.
// With nothing installed, boxes are traced and answered with the caller's default, and no monitor
// window is made.

#include "foundation/CExceptions.h"

#include <cstddef>

#include <functional>

#include <optional>
#include <string>
#include <vector>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Cancel, Yes, No };
// The picture a balloon hint shows beside its heading and text.
enum class BalloonIcon { None, Information, Warning, Error };

// The clipboard's text (UTF-16 code units) lent to a writer that fills it where it lies.
class IClipboardTextBuffer {
public:
    // The text made `units` long: the units before the old length are kept, those after it are
    // undefined until written. Gives the first unit; the text may move, so pointers given before are
    // void.
    virtual char16_t* resize(std::size_t units) = 0;

protected:
    ~IClipboardTextBuffer() = default;
};

// A clipboard text held in a string of its own, for screens without a buffer of their own.
class CClipboardTextString final : public IClipboardTextBuffer {
public:
    char16_t* resize(std::size_t units) override {
        text_.resize(units);
        return text_.data();
    }
    const std::u16string& Text() const { return text_; }
    // The text as UTF-8 (a lone surrogate as U+FFFD).
    std::string Utf8() const {
        std::string utf8;
        utf8.reserve(text_.size());
        for (std::size_t i = 0; i < text_.size(); ++i) {
            char32_t c = text_[i];
            if (c >= 0xD800 && c <= 0xDFFF) {
                const bool paired = c <= 0xDBFF && i + 1 < text_.size() && text_[i + 1] >= 0xDC00 &&
                                    text_[i + 1] <= 0xDFFF;
                c = paired ? 0x10000 + ((c - 0xD800) << 10) + (text_[++i] - 0xDC00) : 0xFFFD;
            }
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else if (c < 0x800) {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                utf8 += static_cast<char>(0xF0 | (c >> 18));
                utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return utf8;
    }

private:
    std::u16string text_;
};

// What a file dialog offers: a frame keeps one per dialog and adjusts it before asking.
struct FileDialogOptions {
    std::string title;
    std::string initialDir;
    std::string fileName;   // proposed name (with or without folder)
    std::string filter;     // "description|pattern|description|pattern", patterns separated by ";"
    std::string defaultExt; // appended to a chosen name that has none
    bool overwritePrompt = false;
};

class IScreenServices {
public:
    virtual ~IScreenServices() = default;

    // Shows a box and returns the button pressed. Called off the user-interface thread it only
    // queues a notice (a plain message) or traces the question, and returns offThreadAnswer at once.
    virtual MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                 MsgIcon icon, MsgResult offThreadAnswer = MsgResult::Ok) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    virtual void setHourglass(bool on) = 0;
    // Lets pending user-interface events run; does nothing off the user-interface thread.
    virtual void processEvents() = 0;
    virtual bool isUiThread() const = 0;

    // ---- Communication monitor windows: hidden tool windows listing lines in a fixed-pitch font.
    // Every call is accepted from any thread and returns at once; the work is queued to the
    // user-interface thread in call order, so a transfer never waits for a window.
    struct MonitorGeometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // The full-screen client area (the work area of the primary screen).
    virtual MonitorGeometry screenClientArea() const = 0;
    // Makes a hidden window and returns its id (0: no window can be made, the other calls ignore 0).
    virtual int createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                                    std::size_t maxLines) = 0;
    virtual void setMonitorTitle(int window, const std::string& title) = 0;
    virtual void setMonitorVisible(int window, bool visible) = 0;
    // Appends the lines (the window drops its oldest lines beyond maxLines) and scrolls to the last.
    virtual void addMonitorLines(int window, std::vector<std::string> lines) = 0;
    virtual void destroyMonitorWindow(int window) = 0;
    // Asks where to save: the chosen path, or nothing when the user cancels. Off the user-interface
    // thread nothing is asked and nothing is returned.
    virtual std::optional<std::string> saveFileDialog(const FileDialogOptions& options) = 0;
    // Asks which existing file to open (title, initialDir, fileName and filter as for saving): the
    // chosen path, or nothing when the user cancels. Off the user-interface thread, and without a
    // screen, nothing is asked and nothing is returned.
    virtual std::optional<std::string> openFileDialog(const FileDialogOptions& options) {
        (void)options;
        return std::nullopt;
    }

    // ---- A text-input question (caption, prompt, initial value): the text entered with OK, or nothing
    // on Cancel. Off the user-interface thread, and without a screen, nothing is asked and nothing is
    // returned.
    virtual std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                                  const std::string& initialValue) {
        (void)caption;
        (void)prompt;
        (void)initialValue;
        return std::nullopt;
    }

    // ---- The exceptions window, modal over the main window, for the program's chain or for a
    // library exception's message. Callers ask the open count first (see shell/CatchPattern.h). Off
    // the user-interface thread the window is queued and the call returns at once.
    virtual void showExceptionsWindow(const CExceptions& chain) = 0;
    virtual void showExceptionsWindow(const std::string& exceptionMessage) = 0;
    // Has the desktop open a document with the application it associates with it. 0 when it
    // accepted, otherwise an errno value for SystemErrorText.
    virtual int openDocument(const std::string& path) = 0;

    // ---- Balloon hints: an input error or a hint shown at the control of that object name (the main
    // window's or an open dialog's) for showMs milliseconds, the icon beside the heading above the
    // text. closed runs on the user-interface thread once the balloon has gone (an edit under check
    // turns white again then).
    virtual void showBalloonHint(const std::string& anchor, BalloonIcon icon, const std::string& heading,
                                 const std::string& text, int showMs, std::function<void()> closed = {}) = 0;

    // ---- A notice: an OK box without an icon that never holds its caller. From a worker it is queued
    // and the call returns at once; on the user-interface thread it is shown there and then. closed
    // runs on the user-interface thread once the user has closed the box, so a caller that wants no
    // second box of its kind on the screen knows when it may show one again.
    virtual void showNotice(const std::string& text, const std::string& caption,
                            std::function<void()> closed = {}) = 0;

    // ---- The clipboard's text (a table copied as text, text pasted into a list). Set from a worker,
    // the text goes to the clipboard later on the user-interface thread; read from a worker, it is
    // empty.
    virtual std::string clipboardText() const = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    // The clipboard's text written by `write` straight into the buffer the clipboard keeps (UTF-16),
    // which it lends: a table of millions of rows is then made once, in its final form, and never
    // converted or copied. The text goes to the clipboard once `write` returns (from a worker, later
    // on the user-interface thread); nothing goes when `write` throws. Without a buffer of its own a
    // screen takes the text as UTF-8 through setClipboardText.
    virtual void writeClipboardText(const std::function<void(IClipboardTextBuffer&)>& write) {
        CClipboardTextString text;
        write(text);
        setClipboardText(text.Utf8());
    }

    // ---- The system beep, from any thread (queued to the user-interface thread). Silent by default.
    // kind: 0 the default sound, 0x30 the exclamation.
    virtual void beep(int /*kind*/ = 0) {}

    // ---- Work that belongs to the user-interface thread (the device list, the grid, a box) asked for
    // from any thread. On that thread it runs there and then. From a worker it is queued and the call
    // returns at once; it runs later on the user-interface thread, before any box, notice or
    // exceptions window the worker asks for after it, and a box it opens is closed before the next
    // of them opens. By default (no user-interface thread) it is traced and dropped.
    virtual void runOnUiThread(std::function<void()> call);
};

// The installed screen services (a tracing null object when none is installed).
IScreenServices& Screen();
// Installs the implementation (not owned); nullptr goes back to the null object.
void InstallScreen(IScreenServices* screen);
// Whether an implementation is installed (the null object answers every thread as a worker).
bool ScreenInstalled();

// The hourglass for as long as the scope lasts, also when an exception leaves it.
class HourglassScope {
public:
    HourglassScope() { Screen().setHourglass(true); }
    ~HourglassScope() { Screen().setHourglass(false); }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;
};

#pragma once
// The one way core code reaches the screen: message boxes, status text, the hourglass, letting
// pending events run and the save dialog. The Qt program installs its implementation; tests install
// a fake that records what was shown and answers from a script. With nothing installed, boxes are
// traced and answered with the caller's default.

#include <optional>
#include <string>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Cancel, Yes, No };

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
    // Asks where to save: the chosen path, or nothing when the user cancels. Off the user-interface
    // thread nothing is asked and nothing is returned.
    virtual std::optional<std::string> saveFileDialog(const FileDialogOptions& options) = 0;
};

// The installed screen services (a tracing null object when none is installed).
IScreenServices& Screen();
// Installs the implementation (not owned); nullptr goes back to the null object.
void InstallScreen(IScreenServices* screen);

#pragma once
// The screen services on Qt. Calls from the user-interface thread act at once; calls from a worker
// are queued to the user-interface thread and return without waiting for it, so a worker never
// blocks on the screen. A question asked from a worker is traced and answered with the caller's
// default.

#include "foundation/IScreenServices.h"

#include <QPointer>

class QStatusBar;
class QWidget;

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

private:
    MsgResult showBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon);
    // Runs the call on the user-interface thread: now when already there, queued otherwise.
    void onUiThread(std::function<void()> call);

    QPointer<QWidget> parent_;
    QPointer<QStatusBar> statusBar_;
    int hourglassDepth_ = 0;
};

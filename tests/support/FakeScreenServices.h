#pragma once
// Screen services for tests: records every box, status text and hourglass switch, and answers
// questions from a script (then with the caller's default). Installs itself while it lives.

#include "foundation/IScreenServices.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class FakeScreenServices : public IScreenServices {
public:
    struct Box {
        std::string text;
        std::string caption;
        MsgButtons buttons;
        MsgIcon icon;
    };

    FakeScreenServices();
    ~FakeScreenServices() override;

    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         MsgResult offThreadAnswer = MsgResult::Ok) override;
    void setStatusText(const std::string& text) override;
    void setHourglass(bool on) override;
    void processEvents() override;
    bool isUiThread() const override { return uiThread_; }

    // Answers for the next questions, in order.
    void answer(MsgResult result);
    void setUiThread(bool uiThread) { uiThread_ = uiThread; }

    std::vector<Box> boxes() const;
    std::vector<std::string> statusTexts() const;
    int hourglassOnCount() const;
    int processEventsCount() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
    std::deque<MsgResult> answers_;
    std::vector<std::string> statusTexts_;
    int hourglassOn_ = 0;
    int processEvents_ = 0;
    bool uiThread_ = true;
    IScreenServices* previous_ = nullptr;
};

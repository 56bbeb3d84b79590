#include "FakeScreenServices.h"

FakeScreenServices::FakeScreenServices() : previous_(&Screen()) { InstallScreen(this); }

FakeScreenServices::~FakeScreenServices() { InstallScreen(nullptr); }

MsgResult FakeScreenServices::messageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                         MsgIcon icon, MsgResult offThreadAnswer) {
    std::lock_guard lock(mutex_);
    boxes_.push_back({text, caption, buttons, icon});
    if (!answers_.empty()) {
        MsgResult r = answers_.front();
        answers_.pop_front();
        return r;
    }
    return offThreadAnswer;
}

void FakeScreenServices::setStatusText(const std::string& text) {
    std::lock_guard lock(mutex_);
    statusTexts_.push_back(text);
}

void FakeScreenServices::setHourglass(bool on) {
    std::lock_guard lock(mutex_);
    if (on)
        ++hourglassOn_;
}

void FakeScreenServices::processEvents() {
    std::lock_guard lock(mutex_);
    ++processEvents_;
}

std::optional<std::string> FakeScreenServices::saveFileDialog(const FileDialogOptions& options) {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(options);
    if (dialogAnswers_.empty())
        return std::nullopt;
    auto answer = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    return answer;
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

void FakeScreenServices::clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    answers_.clear();
    statusTexts_.clear();
    dialogs_.clear();
    dialogAnswers_.clear();
    hourglassOn_ = 0;
    processEvents_ = 0;
}

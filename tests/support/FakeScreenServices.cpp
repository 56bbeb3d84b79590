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
    hourglassOn_ = 0;
    processEvents_ = 0;
}

#pragma once
// What the firmware update's tests share: the dialog's view as a record, the sequence's waits on a
// counting clock, a scripted line that outlives the port's handle, and a bootloader played on it.

#include "params/IFirmwareUpdateView.h"
#include "support/FakeSerialLine.h"
#include "support/ForwardingSerialLine.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <utility>

// The dialog's widgets as far as the sequence touches them.
class RecordingFirmwareView : public IFirmwareUpdateView {
public:
    void ClearStatusLines() override { lines.clear(); }
    void AddStatusLine(const std::string& line) override {
        lines.push_back(line);
        if (onLine)
            onLine(line);
    }
    void SetProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void SetProgressPosition(int position) override { progress.push_back(position); }
    void RepaintProgress() override { progressRepaints.push_back(progress.empty() ? 0 : progress.back()); }
    void SetExpressButtonEnabled(bool enabled) override { expressEnabled = enabled; }
    void SetExpertButtonEnabled(bool enabled) override { expertEnabled = enabled; }
    void BringToView() override {}
    void Repaint() override {}
    void ShowInstrument(const std::string& address, const std::string& serialNumber,
                        const std::string& firmwareVersion) override {
        shownInstruments.push_back(address + "/" + serialNumber + "/" + firmwareVersion);
    }
    void ShowConnectionTab() override { ++connectionTabShown; }
    void ShowUpdateRunning(const std::string& text, const std::string& caption) override {
        updateRunningBoxes.push_back({text, caption});
    }

    std::vector<std::string> lines;
    std::function<void(const std::string&)> onLine;
    int progressMaximum = 0;
    std::vector<int> progress;
    std::vector<int> progressRepaints; // the position at each repaint
    bool expressEnabled = true;
    bool expertEnabled = true;
    int connectionTabShown = 0;
    std::vector<std::string> shownInstruments; // "address/serial/version" each time the header changed
    std::vector<std::pair<std::string, std::string>> updateRunningBoxes; // text, caption
};

// The sequence's pauses, counted instead of slept.
struct CountingWaits {
    std::vector<unsigned> waits;
    std::function<void(unsigned)> hook;
    std::function<void(unsigned)> wait() {
        return [this](unsigned ms) {
            waits.push_back(ms);
            if (hook)
                hook(ms);
        };
    }
    unsigned total() const {
        unsigned sum = 0;
        for (unsigned w : waits)
            sum += w;
        return sum;
    }
};

// A port handle over the test's scripted line: the handle goes when the port is closed, the script
// and its record stay with the test.
class ForwardingLine : public testsupport::ForwardingSerialLine {
public:
    ForwardingLine(FakeSerialLine& target, std::vector<std::string>* openedPaths = nullptr)
        : ForwardingSerialLine(target), openedPaths_(openedPaths) {}
    bool open(const std::string& path) override {
        if (openedPaths_)
            openedPaths_->push_back(path);
        return ForwardingSerialLine::open(path);
    }

private:
    std::vector<std::string>* openedPaths_;
};

// A bootloader that answers on the scripted line as the writes come.
class ScriptedLoader {
public:
    explicit ScriptedLoader(FakeSerialLine& line) : line_(line) {
        line_.onWrite([this](const FakeSerialLine::Bytes& bytes) { onWrite(bytes); });
    }

    // The answers to the "QAX" writes in turn; the last one repeats. Empty: silence.
    std::vector<std::string> wakeAnswers{"BOOTLOADER V1.2.3\r\n"};
    // The answers to the "UPDATE\n" commands in turn; the last one repeats. Empty: silence.
    std::vector<std::string> commandAnswers{"ERASING DONE\r\nSET XON/XOFF\r\nSEND FILE\r\n"};
    // Sent once the image is in; empty: silence.
    std::string confirmation = "UPDATE OK\r\n";
    std::string runAnswer = "RUN\r\n";
    std::size_t imageSize = 0;
    // Runs after the loader has taken each write (an image packet as "<image>"), for faults that follow
    // a given write.
    std::function<void(const std::string&)> afterWrite;

    // Forgets where the last update got to; the answers stay as set.
    void reset() {
        inImage_ = false;
        received_ = commands_ = wakes_ = 0;
    }

    // Every write, as text.
    std::vector<std::string> writes() const {
        std::vector<std::string> texts;
        for (const auto& w : line_.writes())
            texts.emplace_back(w.begin(), w.end());
        return texts;
    }

private:
    static std::string next(const std::vector<std::string>& answers, std::size_t& count) {
        const std::size_t at = count++;
        return answers.empty() ? std::string() : answers[std::min(at, answers.size() - 1)];
    }
    void queue(const std::string& answer) {
        if (!answer.empty())
            line_.queueReply(answer);
    }
    void onWrite(const FakeSerialLine::Bytes& bytes) {
        const bool image = inImage_;
        take(bytes);
        if (afterWrite)
            afterWrite(image ? std::string("<image>") : std::string(bytes.begin(), bytes.end()));
    }
    void take(const FakeSerialLine::Bytes& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        if (inImage_) {
            received_ += bytes.size();
            if (received_ >= imageSize) {
                inImage_ = false;
                queue(confirmation);
            }
            return;
        }
        if (text == "QAX") {
            queue(next(wakeAnswers, wakes_));
        } else if (text == "UPDATE\n") {
            const std::string answer = next(commandAnswers, commands_);
            queue(answer);
            // The request may come in pieces ("SEND", then " FILE"): its first word starts the image.
            if (answer.find("SEND") != std::string::npos) {
                inImage_ = true;
                received_ = 0;
            }
        } else if (text == "RUN\n") {
            queue(runAnswer);
        }
    }

    FakeSerialLine& line_;
    bool inImage_ = false;
    std::size_t received_ = 0;
    std::size_t commands_ = 0;
    std::size_t wakes_ = 0;
};

// Makes a listed image unreadable. Root reads any file whatever its mode; a proc file without read
// permission stays unreadable even to root, and is a plain file all the same.
inline void makeUnreadable(const std::filesystem::path& path) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(path, std::filesystem::perms::none);
        return;
    }
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/proc/sys/vm/drop_caches", path);
}

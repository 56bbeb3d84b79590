#pragma once
// A serial line that hands every call to another one: the base of the test lines that change one or
// two calls of a real or scripted line (hold a write, give a reply up early, note an open).
// The target is either owned or borrowed; a borrowed one must outlive this line.

#include "platform/SerialLine.h"

#include <memory>
#include <string>
#include <utility>

namespace testsupport {

class ForwardingSerialLine : public platform::SerialLine {
public:
    explicit ForwardingSerialLine(platform::SerialLine& target) : target_(&target) {}
    explicit ForwardingSerialLine(std::unique_ptr<platform::SerialLine> owned)
        : owned_(std::move(owned)), target_(owned_.get()) {}

    bool open(const std::string& path) override { return target_->open(path); }
    bool isOpen() const override { return target_->isOpen(); }
    void close() override { target_->close(); }
    const std::string& path() const override { return target_->path(); }
    bool configure(const platform::LineSettings& settings) override { return target_->configure(settings); }
    platform::LineSettings settings() const override { return target_->settings(); }
    bool setTimeouts(const platform::Timeouts& timeouts) override { return target_->setTimeouts(timeouts); }
    platform::Timeouts timeouts() const override { return target_->timeouts(); }
    bool setModemLines(bool dtr, bool rts) override { return target_->setModemLines(dtr, rts); }
    long write(const std::uint8_t* data, std::size_t count) override { return target_->write(data, count); }
    long read(std::uint8_t* data, std::size_t count) override { return target_->read(data, count); }
    bool purge(bool input, bool output) override { return target_->purge(input, output); }
    int lastError() const override { return target_->lastError(); }
    std::string lastErrorText() const override { return target_->lastErrorText(); }

protected:
    platform::SerialLine& target() { return *target_; }

private:
    std::unique_ptr<platform::SerialLine> owned_;
    platform::SerialLine* target_;
};

} // namespace testsupport

#pragma once
// The write of a set-point typed into a set-point field (the overview's controller group, the
// pressure controller's page) and the one way its failure is told, whichever field it came from.
// The field's apply (its reads of the limits, its checks, its write) runs inside Run:
// - a line lost on the way (LineWasLost) is told once, after the line-gone box the port has shown:
//   one box naming the instrument and saying that the set-point was not written, since the
//   instrument did not confirm it (the write is the apply's last request); polling stays off while
//   it is up, so that its boxes come after it. The field then shows the set-point the instrument
//   last reported, not the one typed;
// - any other failure gives the box "the operation failed, check the connection".
// User-interface thread.

#include <functional>
#include <memory>
#include <string>

class CDeviceNew;

class CSetpointWrite {
public:
    // `setCommState` is the field's way to stop polling (8) and hand the line back to it (3).
    CSetpointWrite(std::shared_ptr<CDeviceNew> device, int orderId, std::function<void(int)> setCommState);

    // A lost line is thrown on instead of told: an operation around the field tells it itself.
    bool PassLineLost = false;

    // Writes the set-point. One the instrument does not confirm throws: a line fault when its reply
    // never came, a plain failure when the instrument refused it.
    void Write(float value);
    // Runs the field's apply. Returns true when it went through; false after a failure was told.
    // `typed` is the entry as applied (a copy: `showHeld` may change the field it came from);
    // `showHeld` gets the text the field shows after a lost line.
    bool Run(std::string typed, const std::function<void()>& apply,
             const std::function<void(const std::string&)>& showHeld);

    static constexpr int kTextNotWritten = 1906;

private:
    std::shared_ptr<CDeviceNew> device_;
    int orderId_;
    std::function<void(int)> setCommState_;
};

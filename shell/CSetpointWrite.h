#pragma once
// The write of a set-point typed into a set-point field (the overview's controller group, the
// pressure controller's page) and the one way its failure is told, whichever field it came from.
// The field's apply (its reads of the limits, its checks, its write) runs inside Run:
// - a line lost on the way (LineWasLost) is told once, after the line-gone box the port has shown:
//   one box naming the instrument and saying what became of the set-point, as the device's write
//   notes have it. Its write never went out: not written, and the field shows the set-point the
//   instrument last reported. It went out and no valid reply came: not confirmed, the instrument
//   may hold it, and the field keeps the typed set-point, marked as not confirmed until the
//   instrument's set-point is read again (the cache forgets the one it held). Polling stays off
//   while the box is up, so that its boxes come after it;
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
    // `typed` is the entry as applied (a copy: `show` may change the field it came from); `show`
    // gets the text the field shows after a lost line, and whether that is a set-point sent without
    // confirmation (the field marks it so) rather than one the instrument reported.
    bool Run(std::string typed, const std::function<void()>& apply,
             const std::function<void(const std::string& text, bool unconfirmed)>& show);

    static constexpr int kTextNotWritten = 1906;
    static constexpr int kTextSentNotConfirmed = 2002;
    // The mark of a field holding a set-point sent without confirmation.
    static constexpr int kTextUnconfirmedMark = 2003;

private:
    std::shared_ptr<CDeviceNew> device_;
    int orderId_;
    std::function<void(int)> setCommState_;
};

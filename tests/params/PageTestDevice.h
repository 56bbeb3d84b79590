#pragma once
// A scripted instrument for the parameter pages' tests: device type, function bits of 45 and the
// firmware version text of the test's choice; every call recorded (ScriptedDevice).

#include "support/ScriptedDevice.h"

#include <string>

class PageTestDevice : public ScriptedDevice {
public:
    PageTestDevice(const std::string& serial, int type, int functions, std::string version)
        : ScriptedDevice(serial, 1, type), functions_(functions), version_(std::move(version)) {
        setDeviceIsOn(true);
    }

    // The bits of 45 the drivers test for each function kind.
    bool isFunctionAvailable(int kind) override {
        ScriptedDevice::isFunctionAvailable(kind);
        switch (kind) {
        case 2:
            return (functions_ & 0x01) != 0;
        case 3:
            return (functions_ & 0x10) != 0;
        case 4:
            return (functions_ & 0x20) != 0;
        case 8:
            return (functions_ & 0x40) != 0;
        default:
            return false;
        }
    }
    // Any text, also ones no version word gives ("4.2.99").
    std::string formatVersion(int) override { return version_; }

private:
    int functions_;
    std::string version_;
};

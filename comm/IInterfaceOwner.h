#pragma once
// What a first-series port needs of the device that owns it: an instrument that refuses a register
// with exception 128 wants its access code again, and only the device knows it. The device base
// implements this; tests use a fake.

class IInterfaceOwner {
public:
    virtual ~IInterfaceOwner() = default;

    // Writes the access code to the instrument through the owner's own port; true on success.
    virtual bool unlock() = 0;
};

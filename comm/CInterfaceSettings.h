#pragma once
// One serial interface: its port (a device path, also the name of its section in the settings
// file), line parameters, instrument protocol and whether requests and replies move in blocks.
// A value type: every port keeps its own copy.

#include <cstdint>
#include <string>

class CInterfaceSettings {
public:
    // An empty name takes the port chosen in the main window's port box. Every field is set on return.
    explicit CInterfaceSettings(const std::string& portName);
    CInterfaceSettings(const CInterfaceSettings&) = default;
    CInterfaceSettings& operator=(const CInterfaceSettings&) = default;
    ~CInterfaceSettings() = default;

    void setPortName(const std::string& portName) { portName_ = portName; }
    std::string getPortName() const { return portName_; }

    // Reads the section of that name from the main window's settings store. Without the section,
    // useDefaults sets 9600 baud, 8 data bits, no parity, two stop bits, protocol 1 and block transfer
    // both ways; otherwise nothing changes. Numbers that are no numbers read 0 after the conversion
    // box; interfaceType and the block flags throw EConvertError instead. Returns true.
    bool readFromIni(const std::string& section, bool useDefaults);

private:
    std::string portName_;

public:
    std::int32_t interfaceType = 0; // 0 serial line, the only kind in use
    std::int32_t baudRate = 9600;
    std::uint8_t parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 2; // 0 one, 1 one and a half, 2 two
    std::uint8_t byteSize = 8;
    std::int32_t protocol = 1; // 0 second series (ASCII commands), any other first series (Modbus RTU)
    bool sendBlock = true;     // one write call per request, else byte by byte
    bool receiveBlock = true;  // one read call per reply, else byte by byte with an inter-byte time-out
};

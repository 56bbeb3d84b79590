#pragma once
// One Modbus request and its reply on a first-series instrument's port, as every first-series driver
// exchanges them: the request built by the device's protocol into the port's send buffer, the fixed
// wait the instrument needs before its reply is complete, the reply judged by the port, and the pause
// after it. The port's transaction lock is held from the request to the last wait, so no other
// thread's frames fall between them. Only a usable reply is decoded: a silent, short or corrupt one
// is a line fault (raised with throwOnError, else reported as no value), an exception reply that the
// port let pass is a refusal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CInterface;
class CProtocol;

namespace drivers {

class TModbusExchange {
public:
    // The driver's port and protocol (either may be null: every exchange then fails), the slave
    // address the requests go to, and the class and source names that its error records carry.
    TModbusExchange(CInterface* port, CProtocol* protocol, int slaveAddress, std::string className,
                    std::string file);

    struct TRead {
        std::uint16_t address = 0;
        int count = 0;
        int castType = 0;
        unsigned waitBefore = 0; // between the request and its reply; 0 = none
        unsigned waitAfter = 0;  // after the reply; 0 = none
        bool throwOnError = true;
    };
    // Function 3: the value texts of a usable reply, or nothing when the reply was unusable and
    // throwOnError was false.
    std::optional<std::vector<std::string>> read(const TRead& request) const;

    struct TWrite {
        int functionCode = 16; // 6 writes one register with the first value, 16 a block
        std::uint16_t address = 0;
        int count = 0;
        int castType = 0;
        std::string value;
        // The list forms (ctFloatList, ctInt16List): one text per item, sent instead of `value`.
        std::vector<std::string> values;
        unsigned waitBefore = 0;
        unsigned waitAfter = 0;
        bool sendThrows = true;
        bool receiveThrows = true;
        // The frames carry the access code: masked in the monitor.
        bool secret = false;
    };
    // Function 6 or 16 and the check of the echo, which must repeat the address and, for 16 the
    // count, for 6 the register's new contents as sent. An unusable echo is false unless raised.
    bool write(const TWrite& request) const;

    // The failure of the last reception when it was unusable: a code-2 line fault, or a code-2
    // refusal for an exception reply that the port has no text for.
    [[noreturn]] void raiseUnusable() const;

private:
    CInterface& port() const;

    CInterface* port_;
    CProtocol* protocol_;
    int slaveAddress_;
    std::string className_;
    std::string file_;
};

} // namespace drivers

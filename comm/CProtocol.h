#pragma once
// The protocol interface every driver talks through: build a request frame, judge and decode a
// reply, convert between value texts and a parameter's raw bytes by cast type. CModbus speaks the
// first series' Modbus RTU; CProtocolTrelvan only converts the second series' EEPROM bytes.

#include <cstdint>
#include <string>
#include <vector>

class CProtocol {
public:
    // Drivers delete their protocol object through this base.
    virtual ~CProtocol() = default;

    // Builds a request into frame and returns its length.
    virtual int buildRequest(std::uint8_t* frame, int slaveAddress, int functionCode, int startRegister, int count,
                             std::vector<std::string> values, int castType) = 0;
    virtual std::vector<std::string> readValues(const std::uint8_t* reply, int castType) = 0;
    virtual bool checkEcho(const std::uint8_t* reply, int startRegister, int second) = 0;
    virtual std::string readValue(std::uint8_t* bytes, int castType, int byteCount) = 0;
    virtual void writeValue(const std::string& text, std::uint8_t* bytes, int castType, int byteCount) = 0;
    virtual void calcCRC(unsigned count, const std::uint8_t* data) = 0;
};

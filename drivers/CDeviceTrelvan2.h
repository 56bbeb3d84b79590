#pragma once
// The driver of the second instrument series. Its instruments keep their parameters as bytes of an
// EEPROM image: the driver reads them one byte per command line, writes them the same way, reads the
// live flow as a tick count and scales it itself, and keeps what it reads or writes in the device's
// parameter cache. Every exchange goes through its command layer (CTrelvanCommands).
//
// Threads: none of its own; callers keep two threads from working one device at once. The port's
// transaction lock keeps their lines apart.

#include "devices/CDeviceNew.h"
#include "drivers/CTrelvanCommands.h"
#include "drivers/TTrelvanMem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProtocolTrelvan;

class CDeviceTrelvan2 : public CDeviceNew {
public:
    static constexpr const char* kDefaultVersion = "2.05.5";
    static constexpr int kDeviceType = 2;
    static constexpr const char* kNotImplemented = "Not yet implemented!";
    static constexpr const char* kNotForTrelvan = "Funktion nicht benutzen bei Trelvan!";

    // Talks to the instrument at once (interface line, mode 1, the scaling values, the serial number,
    // the whole image). An instrument that does not echo the interface line, or answers without a
    // serial number or scaling, leaves a device with an empty or "0" serial number; the container does
    // not list it. The bool is not used.
    CDeviceTrelvan2(int slaveAddress, const CInterfaceSettings& settings, bool unused = false);
    // Switches the instrument to mode 2 (with its box) when the constructor switched it on.
    ~CDeviceTrelvan2() override;

    // ---- slots of the device base
    int setModbusAddress(int address) override;     // throws kNotImplemented
    bool changeModbusAddress(int address) override; // throws kNotImplemented
    // False when the instrument did not take the value; the cache then keeps its earlier text.
    bool setValue(int orderId, const std::string& value, bool throwOnError) override;
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                           bool throwOnError) override; // does nothing, false
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override;
    void showMultiSample() override;                 // throws kNotImplemented
    bool isFunctionAvailable(int function) override; // false
    int getValueAsInt(int orderId, bool throwOnError) override;
    double getValueAsFloat(int orderId, bool throwOnError) override;
    // From the instrument (not stored) or the stored text.
    std::string getSerialNumber(bool fromDevice) override;
    std::string getValueAsString(int orderId, bool throwOnError) override;
    // getValueAsString with the entry emptied first: the instrument is asked and the entry refilled.
    std::string getValueFromDevice(int orderId) override;
    std::string getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) override; // ""
    std::vector<std::string> getValueList(int orderId, bool throwOnError) override;                 // empty
    // The port's section, then section "Device" + serial number, then the file.
    void saveSettings() override;
    // 55: the fixed tick axis; 56 reads table 231, 57 table 235, other tables by their own ID. Tag 2.
    TLutRecord readLUT(int tableOrderId, int tableIndex) override;
    bool writeValue(int orderId, const std::string& value, bool throwOnError) override; // does nothing, false
    bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                       bool throwOnError) override; // does nothing, false
    void receiveLUT(int tableOrderId, const TLutRecord& record,
                    int tableIndex) override; // throws kNotForTrelvan
    void receiveLUTFromText(int tableOrderId, const std::string& values,
                            int tableIndex) override; // throws kNotForTrelvan
    bool softReset() override;                        // throws kNotImplemented
    int getDeviceType() override { return kDeviceType; }

    // ---- slots the driver adds
    virtual bool reservedOperation(); // does nothing, false
    // setValue of the decimal text, and its result.
    virtual bool setValueAsInt(int orderId, int value, bool throwOnError);
    // Erases section "Device" + serial number when there is one.
    virtual void deleteSettings();
    virtual void unimplementedOperation(); // throws kNotImplemented
    // The bulk read of the image up to the last address (hexadecimal text); see CTrelvanCommands.
    virtual bool readEeprom(std::uint8_t* image, const std::string& lastAddress);
    // The image's bytes 0 to the last address (hexadecimal text) as one raw stream; see CTrelvanCommands.
    virtual bool writeEeprom(std::uint8_t* image, const std::string& lastAddress);

    // Replaces points 0 to 254 of the eight tables (229 to 236, records in layout 2, table 0 first) in
    // the instrument's image and stores the image's new checksum. Point 255 keeps what the instrument
    // holds. A value that would not fit two bytes refuses the whole write before anything is sent.
    void writeLookupTables(const std::array<const TLutRecord*, 8>& tables);
    // 1 + the sum of image bytes 0 to 0x1043, modulo 65536.
    static std::uint16_t imageChecksum(const std::uint8_t* image);

    // 1 while the program works with the instrument, 2 when it is switched off; true when the echo
    // started right.
    bool setMode(int mode);

    const std::vector<TTrelvanMem>& getMemoryMap() const { return m_memoryMap; }
    bool isModeOn() const { return m_modeOn; }
    // The instrument stays in the mode it is in when this driver goes: the driver was let go of without
    // the user ending the work with it (a failed search emptied the list), and nothing is sent to it.
    void keepModeWhenGone() { m_modeOn = false; }
    int getTicksFailCount() const { return m_commands.ticksFailCount(); }
    // The 29 entries of the second series' image, in the order they are decoded.
    static std::vector<TTrelvanMem> defaultMemoryMap();
    // The unit of flow-unit code 0 to 9; "keine" for any other.
    static std::string flowUnitText(int code);
    // The flow in the number format: 3 decimals, thousands separated.
    static std::string formatFlow(float flow);

private:
    // What one parameter reads on the instrument; nothing for an unusable reply that was not raised.
    std::optional<std::string> readFromDevice(int orderId, bool throwOnError);
    // The flow from the instrument's tick count; a failed tick read is raised (or no value without
    // throwOnError), the tick-count limit's integer always.
    std::optional<std::string> flowFromTicks(bool throwOnError);
    void loadMemoryMap();
    std::string getFlowUnitText() const { return flowUnitText(m_flowUnitCode); }
    TRegisterSetMb registerOf(int orderId) const;
    std::string cachedValue(int orderId) const;
    // Empties the cached values of image bytes 0 to the last address (hexadecimal text): an image
    // write that was cut leaves them unknown, and the next showing asks the instrument.
    void forgetImageValues(const std::string& lastAddress);
    std::string deviceSection() const;

    std::int16_t m_flowExponent = 0;
    std::int16_t m_flowUnitCode = 0;
    std::int16_t m_flowDivisor = 0;
    std::vector<TTrelvanMem> m_memoryMap;
    bool m_modeOn = false;
    std::unique_ptr<CProtocolTrelvan> m_trelvanProtocol; // what m_protocol points at
    CTrelvanCommands m_commands;
};

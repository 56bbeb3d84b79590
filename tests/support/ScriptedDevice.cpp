/*
 * Implements the recording test driver: each overridden instrument call first appends a text line
 * to a mutex-guarded call list through record, then passes it to the optional hook, and only then
 * answers from the values table or from writeResult. Since the hook runs after the call is stored,
 * a call the hook fails by throwing still shows in calls(). Readers copy the list under the same
 * lock, so tests can read it while other threads keep calling.
 */
#include "ScriptedDevice.h"

#include "comm/enumOrderID.h"

#include <cstdio>

namespace {

// Builds the port settings the base constructor needs, naming /dev/null rather than an instrument
// line.
CInterfaceSettings noPort() {
    CInterfaceSettings settings("/dev/null");
    settings.interfaceType = 1;
    return settings;
}

// %g drops trailing zeros, so 1.0 is recorded as "1" and 0.25 as "0.25", giving the "setf 52 1"
// form; it keeps six significant digits, so 7.123456 becomes "7.12346".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

ScriptedDevice::ScriptedDevice(const std::string& serial, int address, int type)
    : CDeviceNew(address, noPort()) {
    // Sets serial, address and type directly, and seeds SerialNumber in values so a get of that ID
    // answers the serial until a test replaces the entry.
    m_serialNumber = serial;
    m_slaveAddress = address;
    m_deviceType = type;
    values[SerialNumber] = serial;
}

ScriptedDevice::~ScriptedDevice() {
    if (onDestroy)
        onDestroy();
}

// The lock covers only the append; the hook runs after it is released, so a hook may call calls()
// or clearCalls without deadlocking.
void ScriptedDevice::record(const std::string& call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    if (hook)
        hook(call);
}

std::vector<std::string> ScriptedDevice::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> ScriptedDevice::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> selected;
    // rfind from position 0 matches only at the start, so the prefix "set" selects both "set 25 0"
    // and "setf 52 1".
    for (const std::string& call : calls())
        if (call.rfind(prefix, 0) == 0)
            selected.push_back(call);
    return selected;
}

void ScriptedDevice::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool ScriptedDevice::changeModbusAddress(int address) {
    record("address " + std::to_string(address));
    m_slaveAddress = address;
    return true;
}

bool ScriptedDevice::setValue(int orderId, const std::string& value, bool) {
    record("set " + std::to_string(orderId) + " " + value);
    return writeResult;
}

bool ScriptedDevice::setValueAsFloat(int orderId, double value, bool) {
    record("setf " + std::to_string(orderId) + " " + number(value));
    return writeResult;
}

bool ScriptedDevice::isFunctionAvailable(int function) {
    record("function " + std::to_string(function));
    // True only for function 2 with controller set or function 4 with pressureController set;
    // every other number answers false.
    return (controller && function == 2) || (pressureController && function == 4);
}

int ScriptedDevice::getValueAsInt(int orderId, bool) {
    record("getInt " + std::to_string(orderId));
    auto it = values.find(orderId);
    return it == values.end() ? 0 : std::stoi(it->second);
}

double ScriptedDevice::getValueAsFloat(int orderId, bool) {
    record("getFloat " + std::to_string(orderId));
    auto it = values.find(orderId);
    return it == values.end() ? 0.0 : std::stod(it->second);
}

std::string ScriptedDevice::getValueAsString(int orderId, bool) {
    record("get " + std::to_string(orderId));
    auto it = values.find(orderId);
    return it == values.end() ? std::string() : it->second;
}

TLutRecord ScriptedDevice::readLUT(int tableOrderId, int tableIndex) {
    record("lut " + std::to_string(tableOrderId) + " " + std::to_string(tableIndex));
    TLutRecord record;
    // Only the first value is filled, with the index, so a test can tell which row was read.
    record.values[0] = static_cast<float>(tableIndex);
    return record;
}

bool ScriptedDevice::writeValue(int orderId, const std::string& value, bool) {
    record("write " + std::to_string(orderId) + " " + value);
    return writeResult;
}

void ScriptedDevice::receiveLUTFromText(int tableOrderId, const std::string&, int tableIndex) {
    record("lutText " + std::to_string(tableOrderId) + " " + std::to_string(tableIndex));
}

void ScriptedDevice::saveSettings() {
    record("save");
}

int ScriptedDevice::getDeviceType() {
    record("type");
    return m_deviceType;
}

bool ScriptedDevice::unlock() {
    record("unlock");
    return true;
}

// The parameter dump file (TDocParamDumpFile, ".bprm", through the document base's file decoding and
// CParamDumpSection's profile rules) for a selected instrument of generation 4 (first byte even) or
// 3 (odd) with a small register set of every kind. Besides not crashing: what was read is written
// again and reads back as the same entries, with the values as the profile rules leave them (one
// pair of quotes dropped, blanks around them trimmed, line breaks written as blanks).

#include "FuzzProgramFolder.h"
#include "devices/CDeviceContainer.h"
#include "params/TDocParamBackupCompare.h"
#include "params/TDocParamDumpFile.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

FuzzProgramFolder* folder = nullptr;

TRegisterSetMb reg(int id, const std::string& name, bool compareRelevant) {
    TRegisterSetMb r;
    r.orderId = enumOrderID{id};
    r.registerName = name;
    r.registerAddress = static_cast<std::uint16_t>(100 + id);
    r.registerCount = 2;
    r.castType = ctFloat;
    r.compareRelevant = compareRelevant;
    return r;
}

void addDevice(const std::string& name, int type) {
    auto device = std::make_unique<ScriptedDevice>(name, 1, type);
    for (const TRegisterSetMb& r :
         {reg(58, "LUT_Count", true), reg(16, "ModbusAddress", true), reg(35, "Gas", false),
          reg(61, "#RefTemp", true), reg(200, "#", true), reg(80, "##Kp", true)})
        device->addRegister(r);
    CDeviceContainer::getInstance()->appendDevice(name, 1, type, std::move(device));
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What the value reads back as once written.
std::string afterRoundTrip(std::string value) {
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    value = trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeScreenServices screen;
    folder = &programFolder;
    addDevice("400001", 4);
    addDevice("300001", 3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    CDeviceContainer::getInstance()->setSelectedDevice(data[0] % 2 ? "300001" : "400001");
    folder->writeBytes("in.bprm", data + 1, size - 1);
    const std::string in = (folder->folder() / "in.bprm").string();
    const std::string out = (folder->folder() / "out.bprm").string();

    TDocParamBackupCompare parent;
    TDocParamDumpFile* first = parent.AddFileDump(in, "400001", true);
    const std::vector<TDevParam> read = first->getParams();
    if (read.empty())
        return 0;
    first->SetPropertyByName("Path", out);
    first->SetPropertyByName("File", out);
    first->SetModified(true);
    first->Commit();
    if (first->IsModified())
        std::abort();

    TDocParamDumpFile* again = parent.AddFileDump(out, "400001", true);
    const std::vector<TDevParam> reread = again->getParams();
    if (reread.size() != read.size())
        std::abort();
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (reread[i].name != read[i].name || reread[i].index != read[i].index ||
            reread[i].subIndex != read[i].subIndex)
            std::abort();
        // A key written twice (the generation-3 count) holds the later value.
        if (read[i].orderId == LutCount)
            continue;
        if (reread[i].value != afterRoundTrip(read[i].value))
            std::abort();
    }
    return 0;
}

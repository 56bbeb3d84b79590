// The reference-device list (TDocRefDeviceList): "References.RefInstr" beside the program, read
// through the document base's file decoding. A count that is no number is an EConvertError. What
// it writes must read back as the same devices, a TAB or line break inside a text as a blank.

#include "FuzzProgramFolder.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/TDocRefDeviceList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
FuzzProgramFolder* folder = nullptr;

std::string blanked(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

bool sameDevices(std::vector<TRefDevice>& a, std::vector<TRefDevice>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (blanked(a[i].Tag) != b[i].Tag || blanked(a[i].SerialNo) != b[i].SerialNo ||
            blanked(a[i].Description) != b[i].Description || a[i].ExternDevice != b[i].ExternDevice)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    folder = &programFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    folder->writeBytes("References.RefInstr", data, size);
    TDocRefDeviceList list;
    try {
        if (!list.OpenFile((folder->folder() / "References.RefInstr").string()))
            return 0;
    } catch (const EConvertError&) {
        return 0;
    }
    list.FindDevice("");
    std::ostringstream written;
    list.WriteData(written);
    TDocRefDeviceList again;
    std::istringstream in(written.str());
    again.ReadData(in);
    if (!sameDevices(list.GetDevices(), again.GetDevices()))
        std::abort();
    return 0;
}

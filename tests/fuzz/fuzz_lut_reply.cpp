// A lookup table read from an instrument (LUT::getLUT) of device type 2 to 6, on the texts the
// instrument answers: the range (29), ident (53), info word (54) and kn_sccm (63) are the ones the
// table turns into numbers; every table arrives in the layout the input names. Texts that are no
// numbers are boxes (recorded, then forgotten) and 0; a failure is a CExceptions of class LUT.
//
// Input: device type (2 + byte mod 5), the tables' layout tag, four bytes of a float that scales
// the tables' points, then the texts of 29, 53, 54 and 63 in turn, each ended by a NUL (the last
// one by the end of the input).

#include "FuzzProgramFolder.h"

#include "Justierung/LUT.h"
#include "foundation/CExceptions.h"
#include "support/FakeDevice.h"
#include "support/FakeScreenServices.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace {
FakeScreenServices* screen = nullptr;

constexpr std::size_t kHeader = 6;
constexpr int kTextIds[] = {29, 53, 54, 63};

// An instrument that answers the input's texts and tables, "" for any other parameter.
class ReplyingInstrument : public FakeDevice {
public:
    std::string getValueAsString(int orderId, bool) override {
        const auto it = texts.find(orderId);
        return it == texts.end() ? std::string() : it->second;
    }
    TLutRecord readLUT(int table, int) override {
        TLutRecord record = lut;
        record.values[0] = static_cast<float>(table);
        return record;
    }
    std::map<int, std::string> texts;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeScreenServices fakeScreen;
    screen = &fakeScreen;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader)
        return 0;
    ReplyingInstrument instrument;
    instrument.setType(2 + data[0] % 5);
    instrument.lut.layout = static_cast<std::int8_t>(data[1]);
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + 2, sizeof bits);
    const float scale = std::bit_cast<float>(bits);
    for (int i = 0; i < TLutRecord::kValueCount; ++i)
        instrument.lut.values[static_cast<std::size_t>(i)] = scale * static_cast<float>(i - 127);

    const std::string_view rest(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    std::size_t start = 0;
    for (int id : kTextIds) {
        if (start > rest.size())
            break;
        std::size_t end = rest.find('\0', start);
        if (end == std::string_view::npos)
            end = rest.size();
        instrument.texts[id] = std::string(rest.substr(start, end - start));
        start = end + 1;
    }

    LUT table;
    try {
        table.getLUT(instrument, 1);
    } catch (const CExceptions&) {
    }
    // The read cells as the lists of the files hold them: rounded and held within full scale.
    for (int id : {56, 57, 229, 230, 231, 232, 233, 234, 235, 236})
        table.getCurveText(id);

    screen->clear();
    return 0;
}

#include "devices/TLutRecord.h"

namespace {

bool isLayout4(int type) {
    return type >= 4 && type <= 6;
}

// Products are formed in extended precision and only the result rounded to single precision.
float scaled(float value, long double factor) {
    return static_cast<float>(static_cast<long double>(value) * factor);
}

} // namespace

void ConvertLutToDeviceType(TLutRecord& record, int targetType) {
    const std::array<float, TLutRecord::kValueCount> old = record.values;
    constexpr long double fullScale = TLutRecord::kFullScale;

    if (targetType == 2) {
        if (!isLayout4(record.layout))
            return;
        for (int i = 0; i < 256; ++i)
            record.values[i] = old[255 - i];
        record.layout = 2;
    } else if (targetType == 3) {
        if (!isLayout4(record.layout))
            return;
        record.values.fill(0.0f);
        for (int k = 0; k < 128; ++k)
            record.values[k] = scaled(old[128 + k], 1.0L / fullScale);
        // A generation-3 instrument takes entries 0 to 128: the last one holds full scale, and the
        // rest stays 0 rather than carrying unscaled layout-4 values into a fraction table.
        record.values[128] = record.values[127];
        record.layout = 3;
    } else if (isLayout4(targetType)) {
        if (record.layout == 2) {
            for (int i = 0; i < 256; ++i)
                record.values[i] = old[255 - i];
            record.layout = 4;
        } else if (record.layout == 3) {
            for (int i = 0; i <= 126; ++i)
                record.values[i] = scaled(old[126 - i], -fullScale);
            record.values[127] = 0.0f;
            for (int i = 128; i <= 254; ++i)
                record.values[i] = scaled(old[i - 128], fullScale);
            record.values[255] = TLutRecord::kFullScale;
            record.layout = 4;
        }
    }
}

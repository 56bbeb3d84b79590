// A channel's compact sample store gives back every sample exactly as it was appended: every text
// byte for byte (plain decimals kept as numbers, anything else pooled), the names, the time, and the
// last value also where it differs from the text kept under its name.

#include "logger/CSampleStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void ExpectSame(const TDataLogValue& read, const TDataLogValue& written) {
    EXPECT_EQ(read.GetX(), written.GetX());
    EXPECT_EQ(read.GetValues(), written.GetValues());
    EXPECT_EQ(read.GetLastValue(), written.GetLastValue());
}

// Appends the samples and reads each back as it was written.
void StoreAndReadBack(CSampleStore& store, const std::vector<TDataLogValue>& written) {
    for (const TDataLogValue& sample : written)
        store.Append(sample);
    ASSERT_EQ(store.Size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSame(store.At(i), written[i]);
    }
}

} // namespace

TEST(CSampleStore, EveryTextReadsBackByteForByte) {
    // Numbers in every form sampling and the set-point texts give, and texts that only look like them.
    const std::vector<std::string> texts = {
        "0", "-0", "7", "-12", "50.000000", "0.05", "-0.0", "12,50", "0,000125", "9999999999999999",
        "1234567.891234567", "0.0000000000000000000000000000001", "57.3456789012345", "",
        "00", "01.5", "+1", "1.", ".5", "-", "1.5E-7", "1e5", "12.5 ", " 3", "1.2.3", "1,2.3",
        "99999999999999999", "0.00000000000000000000000000000001", "NaN", "-INF", "abc", "\xC3\xA4", "1,"};
    CSampleStore store;
    for (const std::string& text : texts)
        EXPECT_EQ(store.Decode(store.Encode(text)), text) << "\"" << text << "\"";
    // A text pooled twice is one entry.
    EXPECT_EQ(store.Encode("1.5E-7"), store.Encode(std::string("1.5E-7")));
    EXPECT_NE(store.Encode("1.5E-7"), store.Encode("1.5e-7"));
}

TEST(CSampleStore, SamplesComeBackWithTheirNamesTimesAndLastValues) {
    std::vector<TDataLogValue> written(3 * 4096 + 5);
    for (std::size_t i = 0; i < written.size(); ++i) {
        TDataLogValue& sample = written[i];
        sample.SetX(45000.5 + static_cast<double>(i) / 86400.0);
        switch (i % 5) {
        case 0: // the set-point written, then its read-back: the first stays, the last value differs
            sample.SetY("FlowSoll", "10.000000");
            sample.SetY("FlowSoll", std::to_string(i) + ".98");
            sample.SetY("xActionNo1", "0");
            break;
        case 1: // the last value is the text of an earlier name
            sample.SetY("FlowIst", "1.5E-7");
            sample.SetY("Temperatur", "21,5");
            sample.SetY("FlowIst", "21,5");
            break;
        case 2: // nothing but the time
            break;
        case 3: // an empty last value
            sample.SetY("FlowIst", std::to_string(i));
            sample.SetY("FlowIst", "");
            break;
        default: // another set of names
            for (const char* name : {"xActionNo2", "Temperatur", "xActionNo10", "FlowSoll", "FlowIst"})
                sample.SetY(name, name);
        }
    }
    CSampleStore store;
    ASSERT_NO_FATAL_FAILURE(StoreAndReadBack(store, written));
    const TDataLogValues tail = store.From(written.size() - 7);
    ASSERT_EQ(tail.size(), 7u);
    for (std::size_t i = 0; i < tail.size(); ++i)
        ExpectSame(tail[i], written[written.size() - 7 + i]);
    EXPECT_TRUE(store.From(written.size()).empty());
    EXPECT_THROW(store.At(written.size()), std::out_of_range);

    store.Clear();
    EXPECT_EQ(store.Size(), 0u);
    store.Append(written[1]);
    ExpectSame(store.At(0), written[1]);
}

TEST(CSampleStore, RunsOfOneShapeReadBackWhereverTheNamesChange) {
    // A recording keeps its names for long runs: a whole block of one shape, a change right after a
    // block's first sample and one inside it, a run of samples whose last value needs a cell of its
    // own, and a block that starts with another shape than the one before.
    struct Run {
        std::size_t end;
        int shape;
    };
    const std::vector<Run> runs = {{4096, 0}, {4097, 0},  {6000, 1},  {8000, 0},
                                   {8192, 2}, {12288, 2}, {12300, 1}, {13000, 0}};
    std::vector<TDataLogValue> written;
    for (const Run& run : runs)
        while (written.size() < run.end) {
            const std::size_t i = written.size();
            TDataLogValue sample;
            sample.SetX(45000.5 + static_cast<double>(i) / 86400.0);
            sample.SetY("FlowIst", std::to_string(i % 97) + "." + std::to_string(i % 10));
            if (run.shape >= 1)
                sample.SetY("Temperatur", std::to_string(i) + ",25");
            if (run.shape == 2)
                sample.SetY("FlowIst", "-" + std::to_string(i));
            written.push_back(sample);
        }
    CSampleStore store;
    ASSERT_NO_FATAL_FAILURE(StoreAndReadBack(store, written));
    // A view's refill reads the same numbers from the cells, and the texts of the absent names.
    constexpr std::size_t kFirst = 4000;
    CSampleStore::NumberRows rows;
    store.ReadNumbers(kFirst, {"FlowIst", "Temperatur"}, ',', rows);
    ASSERT_EQ(rows.times.size(), written.size() - kFirst);
    std::size_t absent = 0;
    for (const CSampleStore::NumberRows::Text& text : rows.texts) {
        EXPECT_EQ(text.column, 1u);
        EXPECT_TRUE(text.text.empty());
        std::string value;
        EXPECT_FALSE(written[kFirst + text.row].FindValue("Temperatur", value)) << text.row;
        ++absent;
    }
    for (std::size_t row = 0; row < rows.times.size(); ++row) {
        const TDataLogValue& sample = written[kFirst + row];
        SCOPED_TRACE(kFirst + row);
        EXPECT_EQ(rows.times[row], sample.GetX());
        std::string value;
        ASSERT_TRUE(sample.FindValue("FlowIst", value));
        EXPECT_EQ(rows.columns[0][row], std::stod(value));
        if (sample.FindValue("Temperatur", value))
            EXPECT_EQ(rows.columns[1][row], std::stod(value.replace(value.find(','), 1, ".")));
        else
            --absent;
    }
    EXPECT_EQ(absent, 0u);
}

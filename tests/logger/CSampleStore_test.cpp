// A channel's compact sample store gives back every sample exactly as it was appended: every text
// byte for byte (decimal and exponent numbers kept as numbers, anything else pooled), the names, the
// time, and the last value also where it differs from the text kept under its name.

#include "logger/CSampleStore.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace logger_CSampleStore_test {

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
    // Only a text that is no number (or has more digits than a cell holds) takes a place in the pool.
    struct Row {
        std::string text;
        bool pooled;
    };
    const std::vector<Row> rows = {
        {"0", false}, {"-0", false}, {"7", false}, {"-12", false}, {"50.000000", false}, {"0.05", false},
        {"-0.0", false}, {"12,50", false}, {"0,000125", false}, {"9999999999999999", false},
        {"1234567.891234567", false}, {"0.0000000000000000000000000000001", false},
        {"57.3456789012345", false},
        // Exponent forms: the first series' floats past 10^7 and below 10^-5, and their kin.
        {"2.000005E007", false}, {"6.999995E007", false}, {"7.798556E-007", false}, {"-1.5E-006", false},
        {"1,5E-006", false}, {"1.5E-7", false}, {"1e5", false}, {"1E+000", false}, {"-0.0E-0", false},
        {"9.99999999999E1023", false}, {"1.23456789012e-308", false}, {"0,5E0010", false},
        // No number, or more digits than a cell holds.
        {"", true}, {"INF", true}, {"-INF", true}, {"NaN", true}, {"+2", true}, {" 7", true}, {"00", true},
        {"01.5", true}, {"+1", true}, {"1.", true}, {".5", true}, {"-", true}, {"12.5 ", true},
        {"1.2.3", true}, {"1,2.3", true}, {"1,", true}, {"99999999999999999", true},
        {"0.00000000000000000000000000000001", true}, {"abc", true}, {"\xC3\xA4", true}, {"E5", true},
        {"1E", true}, {"1E-", true}, {"1.E5", true}, {"1E5.0", true}, {"1E1024", true}, {"1E00001", true},
        {"1.234567890123E5", true}, {"1E+-5", true}, {"01E5", true}, {"1E5 ", true}, {"1e5e5", true}};
    for (const Row& row : rows) {
        CSampleStore store;
        EXPECT_EQ(store.Decode(store.Encode(row.text)), row.text) << "\"" << row.text << "\"";
        EXPECT_EQ(store.PoolSize(), row.pooled ? 1u : 0u) << "\"" << row.text << "\"";
    }
    // A text pooled twice is one entry; the letter's case tells two exponent texts apart.
    CSampleStore store;
    EXPECT_EQ(store.Encode("abc"), store.Encode(std::string("abc")));
    EXPECT_EQ(store.PoolSize(), 1u);
    EXPECT_NE(store.Encode("1.5E-7"), store.Encode("1.5e-7"));
}

TEST(CSampleStore, ExponentCellsReadAsTheNumbersOfTheirTexts) {
    // A view's refill takes an exponent text's number from its cell, as the text reads, or leaves the
    // text to the reader: one with "," under the "." separator, one whose power of ten is no exact
    // double.
    const std::vector<std::string> texts = {"6.999995E007",  "7.798556E-007", "-1.5E-006", "1,5E-006",
                                            "2.000005E007",  "1e5",           "-0E0",      "3.4E-030",
                                            "1.7976931E308", "4.9406564E-324"};
    CSampleStore store;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TDataLogValue sample;
        sample.SetX(static_cast<double>(i));
        sample.SetY("Flow", texts[i]);
        store.Append(sample);
    }
    EXPECT_EQ(store.PoolSize(), 0u);
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        CSampleStore::NumberRows rows;
        store.ReadNumbers(0, {"Flow"}, separator, rows);
        ASSERT_EQ(rows.columns.at(0).size(), texts.size());
        std::vector<bool> asText(texts.size(), false);
        for (const CSampleStore::NumberRows::Text& text : rows.texts) {
            EXPECT_EQ(text.text, texts.at(text.row));
            asText[text.row] = true;
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i]);
            const bool comma = texts[i].find(',') != std::string::npos;
            const bool far = texts[i] == "3.4E-030" || texts[i] == "1.7976931E308" || texts[i] == "4.9406564E-324";
            EXPECT_EQ(asText[i], (comma && separator == '.') || far);
            if (asText[i])
                continue;
            std::string plain = texts[i];
            if (comma)
                plain.replace(plain.find(','), 1, ".");
            EXPECT_EQ(rows.columns[0][i], std::stod(plain));
            EXPECT_EQ(std::signbit(rows.columns[0][i]), plain[0] == '-');
        }
    }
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

} // namespace logger_CSampleStore_test

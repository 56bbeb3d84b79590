// A measurement point's texts follow its document's ShowRangeAs and Range, its Error follows DUT and
// Reference, and its point line comes back as it was written, under either decimal separator.

#include "Justierung/TListElement.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TDocument.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>

namespace Justierung_TListElement_test {

namespace {

// A lookup document as far as its points see it: ShowRangeAs (int) and Range (carried as double).
class RangeDocument : public TDocument {
public:
    RangeDocument(std::int32_t showRangeAs, double range) : showRangeAs_(showRangeAs), range_(range) {}

    // Both overrides agree on 16 for ShowRangeAs and 12 for Range. Any other name or number goes
    // to TDocument, and GetProperty returns the number it answered.
    int FindProperty(const std::string& name) const override {
        if (name == "ShowRangeAs")
            return 16;
        if (name == "Range")
            return 12;
        return TDocument::FindProperty(name);
    }
    int GetProperty(int number, TPropertyValue& value) const override {
        if (number == 16)
            value = showRangeAs_;
        else if (number == 12)
            value = range_;
        else
            return TDocument::GetProperty(number, value);
        return number;
    }

private:
    std::int32_t showRangeAs_;
    double range_;
};

class TListElementTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    // Several tests switch to ','. Restoring '.' here keeps that from reaching the next test.
    void TearDown() override { SetDecimalSeparator('.'); }

    FakeScreenServices screen;
};

// A point written by the document writer: its index, a TAB, the point line, the line end.
std::string documentLine(const TListElement& point, const char* index = "3") {
    std::ostringstream out;
    out << index << '\t';
    // WriteLine gives only the fields, while ReadLine takes the framed line and skips its leading
    // index: "7\t5\t6" reads as Nominal 5, DUT 6.
    point.WriteLine(out);
    out << "\r\n";
    return out.str();
}

} // namespace

TEST_F(TListElementTest, ErrorIsReferenceOverDutInPercentAndZeroWithoutDut) {
    struct Case {
        const char* dut;
        const char* reference;
        const char* errorText;
        float error;
    };
    // Columns 2, 3 and 4 are DUT, Reference and Error, with Error = (Reference − DUT) / DUT × 100.
    // So 50 and 51 give 2.000, and 80 and 60 give −20 / 80 × 100 = −25.000. A DUT of 0 or an empty
    // text gives "0", replacing the 9 set before, with no box.
    const Case cases[] = {{"0", "51", "0", 0.0f},
                          {"", "-3", "0", 0.0f},
                          {"50", "51", "2.000", 2.0f},
                          {"80", "60", "-25.000", -25.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dut) + " " + c.reference);
        TListElement point;
        point.SetError(9.0f);
        ASSERT_TRUE(point.SetValueFromString(2, c.dut));
        ASSERT_TRUE(point.SetValueFromString(3, c.reference));
        EXPECT_EQ(point.GetValue(4), c.error);
        EXPECT_EQ(point.ComputeError(), c.errorText);
    }
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(TListElementTest, NominalIsShownAndEnteredAsTheDocumentSays) {
    // Nominal is held in percent. Shown absolute with Range 200, 50 reads 100.000, and typing 100
    // stores 100 / 200 × 100 = 50. In percent, 12.6 shows without decimals as "13" and typed text
    // is stored as it is. ShowRangeAs 2 shows nothing, and an absolute entry under Range 0 stores
    // 0.
    RangeDocument absolute(0, 200.0);
    TListElement point(&absolute, 50.0f);
    EXPECT_EQ(point.GetValueAsString(1), "100.000");
    ASSERT_TRUE(point.SetValueFromString(1, "100"));
    EXPECT_EQ(point.GetNominal(), 50.0f);

    RangeDocument percent(1, 200.0);
    EXPECT_EQ(TListElement(&percent, 12.6f).GetValueAsString(1), "13");
    EXPECT_EQ(TListElement(nullptr, 12.6f).GetValueAsString(1), "13") << "no document counts as percent";
    TListElement typed(&percent, 0.0f);
    typed.SetValueFromString(1, "12.5");
    EXPECT_EQ(typed.GetNominal(), 12.5f);

    RangeDocument other(2, 200.0);
    EXPECT_EQ(TListElement(&other, 50.0f).GetValueAsString(1), "");

    RangeDocument noRange(0, 0.0);
    TListElement zero(&noRange, 7.0f);
    ASSERT_TRUE(zero.SetValueFromString(1, "100"));
    EXPECT_EQ(zero.GetNominal(), 0.0f) << "an absolute Nominal without a range is stored as 0";
}

TEST_F(TListElementTest, EachColumnHasItsDecimalsAndOtherColumnsNone) {
    // Arguments run RefInstr, Note, Nominal, Reference, DUT, the three pressures, Temperature,
    // Humidity, document. Columns run Nominal, DUT, Reference, Error, pressures, Temperature,
    // Humidity, RefInstr, Note. Nominal shows no decimals, DUT and Reference three, Error one
    // (−1.25 as −1.3), and the rest two.
    TListElement point("123456", "first", 10.0f, 1.23456f, 2.5f, 1.013f, 0.5f, 0.98765f, 23.456f, 45.0f,
                       nullptr);
    point.SetError(-1.25f);
    const char* expected[] = {"",     "10",    "2.500", "1.235",  "-1.3",  "1.01",          "0.50",
                              "0.99", "23.46", "45.00", "123456", "first", "no value found"};
    for (int column = 1; column <= 12; ++column)
        EXPECT_EQ(point.GetValueAsString(column), expected[column]) << column;
    EXPECT_EQ(point.GetValueAsString(0), "no value found");
    EXPECT_EQ(point.GetValue(10), 0.0f);

    SetDecimalSeparator(',');
    EXPECT_EQ(point.GetValueAsString(2), "2,500");
}

TEST_F(TListElementTest, ColumnsOutside1To11AreRefusedAndLeaveThePointAsItWas) {
    // Columns 0 and 12 return false and leave the written line exactly as before, while 10 and 11
    // take any text.
    TListElement point("R", "N", 1, 2, 3, 4, 5, 6, 7, 8, nullptr);
    const std::string before = documentLine(point);
    EXPECT_FALSE(point.SetValueFromString(0, "5"));
    EXPECT_FALSE(point.SetValueFromString(12, "5"));
    EXPECT_EQ(documentLine(point), before);

    EXPECT_TRUE(point.SetValueFromString(10, "Bench"));
    EXPECT_TRUE(point.SetValueFromString(11, "a note"));
    EXPECT_EQ(point.GetRefInstr(), "Bench");
    EXPECT_EQ(point.GetNote(), "a note");
}

TEST_F(TListElementTest, ColumnNamesAreMatchedExactly) {
    const char* names[] = {"Nominal",     "DUT",         "Reference", "Error",    "Pressure", "PressureOut",
                           "PressureAmb", "Temperature", "Humidity",  "RefInstr", "Note"};
    // Names map to 1 to 11 in column order and are matched case-sensitively. Any other name, the
    // empty one included, gives -1.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(TListElement::GetColumnIndex(names[i]), i + 1) << names[i];
    EXPECT_EQ(TListElement::GetColumnIndex("nominal"), -1);
    EXPECT_EQ(TListElement::GetColumnIndex(""), -1);
}

TEST_F(TListElementTest, APointLineComesBackWithItsStoredError) {
    RangeDocument document(0, 200.0);
    TListElement written("Bench 1", "dry\tair", 33.3f, 0.1f, 1234.5678f, 1.013f, -0.25f, 0.987f, 23.4f, 1e-7f,
                         &document);
    // The value 42 is far from (0.1 − 1234.5678) / 1234.5678 × 100, so reading it back shows the
    // stored Error is written and read, not recomputed.
    written.SetError(42.0f); // not what DUT and Reference give
    const std::string line = documentLine(written);
    // Numbers are written with 15 significant digits of the float's exact value (33.3f as
    // 33.2999992370605), whole ones without decimals and small ones with an upper-case E. The
    // note's TAB is written as a space, so the fields stay split, and a TAB follows the note
    // before CRLF.
    EXPECT_EQ(line, "3\t33.2999992370605\t1234.56774902344\t0.100000001490116\t42\t1.01300001144409\t-0.25\t"
                    "0.986999988555908\t23.3999996185303\t1.0000000116861E-7\tBench 1\tdry air\t\r\n");

    // Under either separator the same line gives the same values. ReadLine consumes exactly one
    // line with its CRLF.
    for (char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        std::istringstream in(line + "next line\n");
        TListElement read(&document, 0.0f);
        read.ReadLine(in);
        EXPECT_EQ(read.GetNominal(), 33.3f);
        EXPECT_EQ(read.GetDUT(), 1234.5678f);
        EXPECT_EQ(read.GetReference(), 0.1f);
        EXPECT_EQ(read.GetValue(4), 42.0f);
        EXPECT_EQ(read.GetPressure(), 1.013f);
        EXPECT_EQ(read.GetPressureOut(), -0.25f);
        EXPECT_EQ(read.GetPressureAmb(), 0.987f);
        EXPECT_EQ(read.GetTemperature(), 23.4f);
        EXPECT_EQ(read.GetHumidity(), 1e-7f);
        EXPECT_EQ(read.GetRefInstr(), "Bench 1");
        EXPECT_EQ(read.GetNote(), "dry air");
        std::string rest;
        std::getline(in, rest);
        EXPECT_EQ(rest, "next line") << "one line read, its end included";
    }
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(TListElementTest, APointLineWrittenUnderACommaReadsUnderAPoint) {
    SetDecimalSeparator(',');
    const std::string line =
        documentLine(TListElement("", "", 12.5f, 0.75f, 1.5e-6f, 0, 0, 0, 0, 0, nullptr));
    // Written under ',' the line carries "12,5", yet read under '.' it still gives 12.5, 0.75 and
    // 1.5e-6.
    ASSERT_NE(line.find("12,5"), std::string::npos);

    SetDecimalSeparator('.');
    std::istringstream in(line);
    TListElement read;
    read.ReadLine(in);
    EXPECT_EQ(read.GetNominal(), 12.5f);
    EXPECT_EQ(read.GetReference(), 0.75f);
    EXPECT_EQ(read.GetDUT(), 1.5e-6f);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(TListElementTest, AShortLineGivesEmptyTextsAndZerosWithTheirBoxes) {
    // After index 7, Nominal 5 and DUT 6 there is nothing. Each of the seven missing numbers
    // becomes 0 with a box, while the two texts become empty without one, replacing "old".
    std::istringstream in("7\t5\t6\n");
    TListElement read("old", "old", 1, 1, 1, 1, 1, 1, 1, 1, nullptr);
    read.ReadLine(in);
    EXPECT_EQ(read.GetNominal(), 5.0f);
    EXPECT_EQ(read.GetDUT(), 6.0f);
    EXPECT_EQ(read.GetReference(), 0.0f);
    EXPECT_EQ(read.GetHumidity(), 0.0f);
    EXPECT_EQ(read.GetRefInstr(), "");
    EXPECT_EQ(read.GetNote(), "");
    EXPECT_EQ(screen.boxes().size(), 7u) << "one per missing number";
}

// A number the point cannot hold in single precision, or one that would leave it without a finite
// deviation, is refused as a text that is no number: one box naming it, and 0. A line holding such a
// number ("INF" as a file written before may) reads it the same way.
TEST_F(TListElementTest, ANumberThePointCannotHoldIsRefusedAndCountsAsZero) {
    struct Case {
        const char* what;
        std::int32_t showRangeAs;
        double range;
        int column;
        const char* text;
        float dut;
    };
    // Each point starts from Nominal 50, Reference 100 and the case's DUT. An absolute 3e38 under
    // Range 0.5 would be 6e40 percent, and "3.4028236e38" rounds past FLT_MAX to infinity.
    // Reference −3e38 against DUT 0.5 gives about −6e40 percent Error, and DUT 1e-38 against
    // Reference 100 about 1e42.
    const Case cases[] = {
        {"nominal beyond single", 1, 200.0, 1, "1e40", 1.0f},
        {"absolute nominal beyond single in percent", 0, 0.5, 1, "3e38", 1.0f},
        {"DUT beyond single", 1, 200.0, 2, "1e40", 1.0f},
        {"DUT rounding to infinity in single", 1, 200.0, 2, "3.4028236e38", 1.0f},
        {"reference beyond single", 1, 200.0, 3, "-3e39", 1.0f},
        {"reference leaving the deviation infinite", 1, 200.0, 3, "-3e38", 0.5f},
        {"DUT leaving the deviation infinite", 1, 200.0, 2, "1e-38", 1.0f},
        {"pressure beyond single", 1, 200.0, 5, "1e39", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.clear();
        RangeDocument document(c.showRangeAs, c.range);
        TListElement point(&document, 50.0, 100.0f, c.dut);
        point.ComputeError();
        ASSERT_TRUE(point.SetValueFromString(c.column, c.text));
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_NE(screen.boxes()[0].text.find(std::string("'") + c.text + "'"), std::string::npos);
        EXPECT_EQ(point.GetValue(c.column), 0.0f);
        for (int column = 1; column <= 9; ++column)
            EXPECT_TRUE(std::isfinite(point.GetValue(column))) << column;
    }

    // The largest numbers it holds stay as typed, and their line reads back to them without a box.
    screen.clear();
    RangeDocument document(1, 200.0);
    TListElement point(&document, 50.0, 1.0f, 1.0f);
    // DUT 3e38 and Reference −3e38 give (−3e38 − 3e38) / 3e38 × 100 = −200, a finite deviation, so
    // both stay as typed and their line reads back with the same Error.
    ASSERT_TRUE(point.SetValueFromString(2, "3e38"));
    ASSERT_TRUE(point.SetValueFromString(3, "-3e38"));
    EXPECT_EQ(point.GetDUT(), 3e38f);
    EXPECT_EQ(point.GetReference(), -3e38f);
    EXPECT_TRUE(screen.boxes().empty());
    std::istringstream in(documentLine(point));
    TListElement read;
    read.ReadLine(in);
    EXPECT_EQ(read.GetDUT(), 3e38f);
    EXPECT_EQ(read.GetReference(), -3e38f);
    EXPECT_EQ(read.GetValue(4), point.GetValue(4));
    EXPECT_TRUE(screen.boxes().empty());

    // After index 1 and Nominal 50, the fields INF, −INF and the Pressure 1e39 are three numbers
    // no float holds. Each reads as 0 with a box, while the Error −100 reads as written.
    std::istringstream infinite("1\t50\tINF\t-INF\t-100\t1e39\t0\t0\t0\t0\t\t\t\r\n");
    read.ReadLine(infinite);
    EXPECT_EQ(read.GetDUT(), 0.0f);
    EXPECT_EQ(read.GetReference(), 0.0f);
    EXPECT_EQ(read.GetPressure(), 0.0f);
    EXPECT_EQ(screen.boxes().size(), 3u) << "one per number no point holds";
}

// The largest numbers single precision holds, and their neighbours toward 0, typed in any of their
// texts (the line's own 15 digits of the largest lie above it): held without a box, and the line
// written for them reads back to them without one.
TEST_F(TListElementTest, TheLargestNumbersComeBackFromTheirLine) {
    // The value below is the float next to FLT_MAX toward 0. The shortest helper gives the
    // shortest to_chars text that reads back to exactly the given float.
    const float below = std::nextafter(FLT_MAX, 0.0f);
    const auto shortest = [](float value) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    };
    struct Case {
        std::string text;
        float held;
    };
    // Both "3.4028235e38" and the 15-digit "3.40282346638529E38" round to FLT_MAX.
    const Case cases[] = {
        {"3.4028234e38", FLT_MAX},        {"-3.4028234e38", -FLT_MAX}, {"3.4028235e38", FLT_MAX},
        {"3.40282346638529E38", FLT_MAX}, {shortest(below), below},    {shortest(-below), -below},
    };
    RangeDocument document(1, 200.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        screen.clear();
        TListElement point(&document, 50.0);
        // Every numeric column except the computed Error 4 gets the same value. Equal DUT and
        // Reference give a deviation of 0, so HasDeviation holds even at FLT_MAX.
        for (int column : {1, 2, 3, 5, 6, 7, 8, 9})
            ASSERT_TRUE(point.SetValueFromString(column, c.text));
        for (int column : {1, 2, 3, 5, 6, 7, 8, 9})
            EXPECT_EQ(point.GetValue(column), c.held) << column;
        ASSERT_TRUE(point.HasDeviation());
        EXPECT_TRUE(screen.boxes().empty());

        std::istringstream in(documentLine(point));
        TListElement read(&document, 0.0);
        read.ReadLine(in);
        for (int column = 1; column <= 9; ++column)
            EXPECT_EQ(read.GetValue(column), point.GetValue(column)) << column;
        EXPECT_TRUE(screen.boxes().empty());
    }
}

// A measured point takes what was measured; a deviation single precision cannot hold leaves it without
// one, as a point without a DUT is: no Error shown or written, and its line reads back without a box.
// A measured flow single precision cannot hold is held as 0, as a typed one is.
TEST_F(TListElementTest, AMeasuredPointsLineReadsBackWithoutABox) {
    struct Case {
        const char* what;
        float dut;
        float reference;
        float heldDut;
        bool deviation;
    };
    // Against Reference 1, the smallest DUT 1.4e-45 gives an Error of about 7e46. Reference
    // FLT_MAX against DUT 1 gives about 3.4e40, so neither point has a deviation. An infinite DUT
    // is held as 0, while 40 and 41 give 2.5.
    const Case cases[] = {
        {"smallest DUT", 1.4e-45f, 1.0f, 1.4e-45f, false},
        {"largest reference", 1.0f, FLT_MAX, 1.0f, false},
        {"infinite DUT", INFINITY, 1.0f, 0.0f, false},
        {"ordinary", 40.0f, 41.0f, 40.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.clear();
        TListElement point(nullptr, 50.0);
        point.SetReference(c.reference);
        point.SetDUT(c.dut);
        point.ComputeError();
        EXPECT_EQ(point.GetDUT(), c.heldDut);
        EXPECT_EQ(point.HasDeviation(), c.deviation);
        const std::string line = documentLine(point);
        EXPECT_EQ(line.find("INF"), std::string::npos) << line;

        std::istringstream in(line);
        TListElement read;
        read.ReadLine(in);
        EXPECT_TRUE(screen.boxes().empty()) << line;
        EXPECT_EQ(read.GetDUT(), c.heldDut);
        EXPECT_EQ(read.GetReference(), c.reference);
        EXPECT_EQ(read.HasDeviation(), c.deviation);
        if (c.deviation) {
            EXPECT_EQ(read.GetValue(4), point.GetValue(4));
        }
        EXPECT_EQ(documentLine(read), line) << "written again as it was";
    }
}

} // namespace Justierung_TListElement_test

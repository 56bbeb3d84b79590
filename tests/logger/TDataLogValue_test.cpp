// The logger's value types: samples keep the first text stored under a name, order names byte-wise,
// and signal set-ups order by name alone.

#include "logger/TDataLogValue.h"
#include "logger/TSignalSetup.h"

#include "foundation/CExceptions.h"
#include "logger/ChainedFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace logger_TDataLogValue_test {

namespace {

// Checks the logger's value containers by building a sample or a signal set-up directly and
// reading it back through its getters, with no instrument involved. keys() turns a sample's map
// into its names in the map's own order, and the ordering test compares that list. The last test
// throws three kinds of failure inside a nested try, lets ThrowOnAsChain rethrow each one, and has
// the lambda return the chain it produced so its records can be inspected.
std::vector<std::string> keys(const TDataLogValue& sample) {
    std::vector<std::string> result;
    for (const auto& [name, value] : sample.GetValues())
        result.push_back(name);
    return result;
}

TEST(TDataLogValue, TheFirstTextUnderANameStaysWhileTheLastValueFollowsEveryStore) {
    TDataLogValue sample;
    // The second store under FlowSoll leaves the first text, "10", in place, yet "9.98" still
    // becomes the last value.
    sample.SetY("FlowSoll", "10");
    sample.SetY("FlowSoll", "9.98");
    std::string text;
    ASSERT_TRUE(sample.FindValue("FlowSoll", text));
    EXPECT_EQ(text, "10");
    EXPECT_EQ(sample.GetLastValue(), "9.98");
}

TEST(TDataLogValue, AskingForAnAbsentNameAddsItEmptyWhichThenReadsAsZero) {
    TDataLogValue sample;
    std::string text = "untouched";
    // FindValue on an absent name returns false and leaves the output string as it was.
    EXPECT_FALSE(sample.FindValue("Temperatur", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(sample.GetValueOrZero("Temperatur"), "0");
    // Both look-ups so far leave the map empty, so the absent name is not stored by FindValue or
    // GetValueOrZero.
    EXPECT_TRUE(sample.GetValues().empty()) << "neither look-up adds";

    // GetValueAsString is the look-up that adds the name, with empty text. After it FindValue
    // succeeds with "", and GetValueOrZero still answers "0" because the stored text is empty.
    EXPECT_EQ(sample.GetValueAsString("Temperatur"), "");
    EXPECT_TRUE(sample.FindValue("Temperatur", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(sample.GetValueOrZero("Temperatur"), "0");

    sample.SetY("FlowIst", "1.5");
    // A name with real text gets that text back from GetValueOrZero.
    EXPECT_EQ(sample.GetValueOrZero("FlowIst"), "1.5");
}

TEST(TDataLogValue, NamesOrderByteWise) {
    TDataLogValue sample;
    // Byte-wise, uppercase sorts before lowercase, and "xActionNo10" comes before "xActionNo2"
    // because '1' is less than '2' at the first byte where they differ.
    for (const char* name : {"xActionNo2", "Temperatur", "xActionNo10", "FlowSoll", "FlowIst"})
        sample.SetY(name, "1");
    EXPECT_EQ(keys(sample),
              (std::vector<std::string>{"FlowIst", "FlowSoll", "Temperatur", "xActionNo10", "xActionNo2"}));
}

TEST(TSignalSetup, DefaultsAndTheValueConstructor) {
    const TSignalSetup fresh;
    EXPECT_EQ(fresh.channelIndex, "0");
    EXPECT_EQ(fresh.SignalName, "Default");
    EXPECT_EQ(fresh.Description, "Default");
    EXPECT_EQ(fresh.Color, 0);
    EXPECT_FALSE(fresh.ShowInView);
    EXPECT_EQ(fresh.GetScaleYMin(), 0.0);
    EXPECT_EQ(fresh.GetScaleYMax(), 0.0);
    EXPECT_EQ(fresh.GetScaleYUnit(), "None");

    // The arguments are, in order, channel index, signal name, description, colour and
    // shown-in-view; the scale is left at its defaults.
    const TSignalSetup made("2", "FlowIst", "Fluss", 255, true);
    EXPECT_EQ(made.channelIndex, "2");
    EXPECT_EQ(made.SignalName, "FlowIst");
    EXPECT_EQ(made.Description, "Fluss");
    EXPECT_EQ(made.Color, 255);
    EXPECT_TRUE(made.ShowInView);
    EXPECT_EQ(made.GetScaleYUnit(), "None");
}

TEST(TSignalSetup, OnlyTheNameDecidesTheOrder) {
    TSignalSetup a("0", "FlowIst", "one label", 1, true);
    TSignalSetup b("3", "FlowIst", "another label", 2, false);
    b.SetScaleYMax(100);
    // a and b differ in index, description, colour, visibility and scale maximum, yet neither is
    // less than the other, so the name alone decides.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a < TSignalSetup("0", "FlowSoll", "", 0, false));
    // Byte-wise order again: uppercase 'T' comes before lowercase 'f', so Temperatur sorts before
    // flow.
    EXPECT_TRUE(TSignalSetup("0", "Temperatur", "", 0, false) < TSignalSetup("0", "flow", "", 0, false));
}

// What each kind of caught failure becomes when an operation throws it on.
TEST(ThrowOnAsChain, AChainGetsARecordAndAnythingElseBecomesOne) {
    // The record passed to every rethrow: its first text, the text for an unknown failure, class,
    // file and line.
    const TFailureRecord record{"Op", "Op unknown", "TClass", "TFile", 481};
    auto caught = [&](auto thrown) {
        try {
            try {
                // Throwing from inside the outer try puts an exception of the argument's own type
                // in flight, and catch (...) hands it to ThrowOnAsChain.
                throw thrown;
            } catch (...) {
                ThrowOnAsChain(std::current_exception(), record);
            }
        } catch (const CExceptions& chain) {
            return chain;
        }
        // This is reached only if ThrowOnAsChain returns instead of throwing; the one-record
        // sentinel then fails the size checks below.
        return CExceptions("not thrown", "", "", 0, 0);
    };

    // A caught chain keeps its cause at index 0 and gains the record after it, with the record's
    // message, class, file and line and a code of 0.
    const CExceptions fromChain = caught(CExceptions("cause", "CSerial", "CSerial", 7, 2));
    ASSERT_EQ(fromChain.size(), 2u);
    EXPECT_EQ(fromChain[0].getMessage(), "cause");
    EXPECT_EQ(fromChain[1].getMessage(), "Op");
    EXPECT_EQ(fromChain[1].getClassName(), "TClass");
    EXPECT_EQ(fromChain[1].getFile(), "TFile");
    EXPECT_EQ(fromChain[1].getLine(), 481);
    EXPECT_EQ(fromChain[1].getCode(), 0);

    // A standard exception becomes a one-record chain whose message is the record's first text, a
    // space, and what().
    const CExceptions fromLibrary = caught(std::runtime_error("disk full"));
    ASSERT_EQ(fromLibrary.size(), 1u);
    EXPECT_EQ(fromLibrary[0].getMessage(), "Op disk full");
    EXPECT_EQ(fromLibrary[0].getLine(), 481);

    // A thrown int carries no text, so the record's unknown-failure text becomes the message.
    const CExceptions fromOther = caught(10000);
    ASSERT_EQ(fromOther.size(), 1u);
    EXPECT_EQ(fromOther[0].getMessage(), "Op unknown");
    EXPECT_EQ(fromOther[0].getClassName(), "TClass");
}

} // namespace

} // namespace logger_TDataLogValue_test

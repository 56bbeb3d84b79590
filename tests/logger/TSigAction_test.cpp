// Actions compare a sample's value with their reference; action and major-action lines are written
// and read as the project file keeps them.

#include "logger/TSigAction.h"
#include "logger/TSigMajorAction.h"

#include "foundation/NumberRoutines.h"
#include "support/FakeScreenServices.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace logger_TSigAction_test {

namespace {

// One row: the operator and reference as stored in an action, the sample value, and the result
// Evaluate must give.
struct EvaluateCase {
    const char* comparison;
    const char* reference;
    const char* value;
    bool expected;
};

class EvaluateTable : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluateTable, ComparesAsNumbers) {
    FakeScreenServices screen;
    const EvaluateCase& c = GetParam();
    // Each case runs under both separators, so values written with '.' must compare the same while
    // ',' is set; the separator is put back to '.' after the loop.
    for (char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        TSigAction action;
        action.Comparison = c.comparison;
        action.Reference = c.reference;
        EXPECT_EQ(action.Evaluate(c.value), c.expected)
            << c.value << " " << c.comparison << " " << c.reference << " with '" << separator << "'";
    }
    SetDecimalSeparator('.');
    // FakeScreenServices records every box; none may appear, even for values that do not parse,
    // such as "abc".
    EXPECT_TRUE(screen.boxes().empty()) << "the recording worker shows no conversion box";
}

INSTANTIATE_TEST_SUITE_P(
    Actions, EvaluateTable,
    ::testing::Values(EvaluateCase{">", "1", "1.5", true}, EvaluateCase{">", "1", "1", false},
                      EvaluateCase{"=", "1", "1.0", true}, EvaluateCase{"!=", "2", "2", false},
                      EvaluateCase{"!=", "3", "2", true}, EvaluateCase{"<", "", "0", false},
                      EvaluateCase{"=", "", "", false}, EvaluateCase{"", "1", "1", false},
                      EvaluateCase{"", "1", "5", false}, EvaluateCase{"<=", "1", "0", false},
                      EvaluateCase{"<", "1", "NaN", true}, EvaluateCase{"=", "0", "abc", true},
                      EvaluateCase{"<", "1", "abc", true}),
    [](const ::testing::TestParamInfo<EvaluateCase>& info) {
        const std::string comparison = info.param.comparison;
        // Maps each operator to a word because test names allow only letters, digits and
        // underscores; CaseName makes the final name from the joined parts.
        const std::string word = comparison == ">"    ? "Above"
                                 : comparison == "<"  ? "Below"
                                 : comparison == "="  ? "Equal"
                                 : comparison == "!=" ? "Unequal"
                                 : comparison == "<=" ? "AtMost"
                                 : comparison == ">=" ? "AtLeast"
                                                      : "None";
        return testsupport::CaseName(word + "_" + info.param.reference + "_" + info.param.value);
    });

TEST(ActionLines, DefaultsAreWrittenAsTheProjectFileKeepsThem) {
    std::ostringstream out;
    // A default action and a default major action written back to back: each line is a keyword, a
    // TAB, then ':'-separated fields ending in '\n'.
    out << TSigAction() << TSigMajorAction();
    EXPECT_EQ(out.str(), " Action  \t::::1:0:0:\n MajorAction \t::::0:0:\n");
}

TEST(ActionLines, AnActionComesBackAsItWasWritten) {
    // Made whole at once: assigning the texts one by one to a default-made action makes GCC 12 (-O3)
    // see the string's overlap path read bytes it never wrote, which it cannot take here.
    const TSigAction action{.SignalName = "FlowIst",
                            .Comparison = "!=",
                            .Action = "Alarm",
                            .Reference = "12,5",
                            .Enabled = true,
                            .State = true};
    std::stringstream file;
    file << action;
    EXPECT_EQ(file.str(), " Action  \t:FlowIst:!=:Alarm:12,5:1:1:\n");

    // Reading parses the same ':'-separated fields back into the action, including both flags.
    TSigAction read;
    file >> read;
    EXPECT_EQ(read.SignalName, "FlowIst");
    EXPECT_EQ(read.Comparison, "!=");
    EXPECT_EQ(read.Action, "Alarm");
    EXPECT_EQ(read.Reference, "12,5");
    EXPECT_TRUE(read.Enabled);
    EXPECT_TRUE(read.State);

    // A CRLF line end is accepted; the empty fields give an empty Action and Reference, and the
    // flags come from 0 and 1.
    std::istringstream crlf(" Action  \t:Temperatur:<:::0:1:\r\n");
    crlf >> read;
    EXPECT_EQ(read.SignalName, "Temperatur");
    EXPECT_EQ(read.Reference, "");
    EXPECT_FALSE(read.Enabled);
    EXPECT_TRUE(read.State);
}

TEST(ActionLines, AMajorActionOpensWithoutAlarmWhateverTheLineHolds) {
    // Sounded is set first, so the check below shows that reading leaves it alone.
    TSigMajorAction major;
    major.Sounded = true;
    std::istringstream line(" MajorAction \t:one:two:three:1:1:\n");
    line >> major;
    EXPECT_EQ(major.Text1, "one");
    EXPECT_EQ(major.Text2, "two");
    EXPECT_EQ(major.Text3, "three");
    EXPECT_FALSE(major.Muted);
    EXPECT_FALSE(major.Alarm);
    EXPECT_TRUE(major.Sounded) << "not in the line, so left as it was";

    // After reading, Muted and Alarm are both false whatever the line held; setting Muted makes
    // the written line carry 1 and then 0 in those two fields.
    major.Muted = true;
    std::ostringstream out;
    out << major;
    EXPECT_EQ(out.str(), " MajorAction \t:one:two:three:1:0:\n");
}

} // namespace

} // namespace logger_TSigAction_test

// The set-point script interpreter: its commands and expressions with their quirks, the current
// value carried from line to line, and the lines it refuses. Every case runs under both decimal
// separators: the interpreter reads and writes "." whatever the user's is.

#include "logger/TCommandInterpreter.h"

#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace logger_TCommandInterpreter_test {

namespace {

constexpr float kInterval = 1.0f;
constexpr float kHundredPercent = 200.0f;

class CommandInterpreterTest : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator(GetParam());
    }
    void TearDown() override {
        SetDecimalSeparator('.');
        program.leave();
    }

    std::string run(const std::string& line, float interval = kInterval, float xParam = 0.0f) {
        return interpreter.InterpretLine(line, interval, kHundredPercent, xParam, 0.0f);
    }

    // The result of a line that must be refused, with the interpreter as it was.
    void expectRefused(const std::string& line, float interval) {
        const float before = interpreter.GetCurrentValue();
        try {
            run(line, interval);
            ADD_FAILURE() << "'" << line << "' with interval " << interval << " was not refused";
        } catch (const CExceptions& e) {
            ASSERT_EQ(e.size(), 1u) << line;
            EXPECT_EQ(e.getFirst().getCode(), 0) << line;
            EXPECT_EQ(e.getFirst().getClassName(), "TCommandInterpreter");
            EXPECT_NE(e.getFirst().getMessage().find(line), std::string::npos) << "the record names the line";
        }
        EXPECT_EQ(interpreter.GetCurrentValue(), before) << line;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    TCommandInterpreter interpreter;
};

std::string separatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == ',' ? "Comma" : "Point";
}

std::string lines(const std::vector<const char*>& values) {
    std::string text;
    for (const char* value : values)
        text += std::string(value) + "\n";
    return text;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Separators, CommandInterpreterTest, ::testing::Values(',', '.'), separatorName);

// The worked script: the current value links the lines.
TEST_P(CommandInterpreterTest, StepWaitAndRampCarryTheCurrentValueFromLineToLine) {
    EXPECT_EQ(run("step 50%"), "1.000000000E+2");
    EXPECT_EQ(run("WAIT 3"), lines({"1.000000000E+2", "1.000000000E+2"}));
    EXPECT_EQ(run("RAMP 10, 5"),
              lines({"1.020000000E+2", "1.040000000E+2", "1.060000000E+2", "1.080000000E+2"}));
    EXPECT_EQ(run("RAMP -10%, 2"), lines({"9.800000000E+1"}));
    EXPECT_EQ(interpreter.GetCurrentValue(), 98.0f);
}

TEST_P(CommandInterpreterTest, EachLineGivesItsValueOrComesBackUnchanged) {
    struct Case {
        const char* line;
        const char* result;
    } cases[] = {
        {"STEP 50", "5.000000000E+1"},
        {"STEP 50 %", "1.000000000E+2"},
        {"50 STEP", "5.000000000E+1"},
        // STEP decides; the rest reads 0 as it starts with a letter.
        {"WAIT 5 STEP 10", "0.000000000E+0"},
        {"STEP 5#", "5.000000000E+0"},
        {"STEP # 2 * 3", "6.000000000E+0"},
        {"STEP # XPARAM", "0.000000000E+0"},
        {"# P10 2", " 1.000000000E+2 "},
        {"# (8 / 2) * 2", " 8.000000000E+0 "},
        // Products before quotients.
        {"# 8 / 2 * 2", " 2.000000000E+0 "},
        {"# 1 + 2 * 3", " 7.000000000E+0 "},
        // No signed exponents in expressions: 1E SUB 3.
        {"# 1E-3", " -2.000000000E+0 "},
        {"# -5", " -5.000000000E+0 "},
        {"# 5 / 0", " 5.000000000E+0 "},
        // A minus is always SUB: the product's right word is SUB, which reads 0.
        {"# 2 * -3", " 0.000000000E+0 3 "},
        {"# L10 0", " -9.999999994E+0 "},
        {"# 10 - (2 - (3 + 1))", " 1.200000000E+1 "},
        {"# (2 + 3", " 5.000000000E+0 "},
        {"LOOP 3", "LOOP 3"},
        {"12.5", "12.5"},
        {"", ""},
        {"WAIT 1", ""},
        {"WAIT 1.5", "0.000000000E+0\n"},
    };
    for (const Case& c : cases) {
        TCommandInterpreter fresh;
        EXPECT_EQ(fresh.InterpretLine(c.line, kInterval, kHundredPercent, 0.0f, 0.0f), c.result) << c.line;
    }
    EXPECT_EQ(run("STEP # XPARAM * 2", kInterval, 1.5f), "3.000000000E+0");
}

TEST_P(CommandInterpreterTest, RampsAreSinglePrecisionAndWithoutCommaTheAmountIsTheTime) {
    EXPECT_EQ(run("RAMP 10"),
              lines({"1.000000000E+0", "2.000000000E+0", "3.000000000E+0", "4.000000000E+0", "5.000000000E+0",
                     "6.000000000E+0", "7.000000000E+0", "8.000000000E+0", "9.000000000E+0"}));
    // A script run again without a leading STEP goes on from where the first run ended.
    EXPECT_EQ(run("ramp 1, 2"), lines({"9.500000000E+0"}));
    EXPECT_EQ(run("STEP 0"), "0.000000000E+0");
    // 1/3 in single precision, summed in single precision.
    EXPECT_EQ(run("RAMP 1, 3"), lines({"3.333333433E-1", "6.666666865E-1"}));
}

TEST_P(CommandInterpreterTest, AnOperatorEndingTheExpressionIsOutOfRange) {
    run("STEP 7");
    EXPECT_THROW(run("# 1 +"), std::out_of_range);
    EXPECT_THROW(run("STEP # (2 *)"), std::out_of_range);
    EXPECT_EQ(interpreter.GetCurrentValue(), 7.0f);
}

TEST_P(CommandInterpreterTest, LinesThatCouldNeverEndOrWouldMakeTooManyValuesAreRefused) {
    run("STEP 40");
    expectRefused("WAIT 5", 0.0f);
    expectRefused("RAMP 10, 5", -1.0f);
    expectRefused("WAIT 1E30", kInterval);
    // Single precision stops counting up before 3E7 seconds in steps of one.
    expectRefused("WAIT 3E7", kInterval);

    EXPECT_EQ(run("RAMP 10, 0"), "");
    EXPECT_EQ(run("RAMP 10, -3"), "");
    EXPECT_EQ(interpreter.GetCurrentValue(), 40.0f);
    // Without a command the interval does not matter.
    EXPECT_EQ(run("STEP 3", 0.0f), "3.000000000E+0");
}

TEST_P(CommandInterpreterTest, TheValueBoundCountsTheValuesOfOneLine) {
    TCommandInterpreter bounded(5);
    EXPECT_EQ(
        bounded.InterpretLine("WAIT 6", kInterval, kHundredPercent, 0.0f, 0.0f),
        lines({"0.000000000E+0", "0.000000000E+0", "0.000000000E+0", "0.000000000E+0", "0.000000000E+0"}));
    EXPECT_THROW(bounded.InterpretLine("RAMP 7, 7", kInterval, kHundredPercent, 0.0f, 0.0f), CExceptions);
    EXPECT_EQ(bounded.GetCurrentValue(), 0.0f);
}

} // namespace logger_TCommandInterpreter_test

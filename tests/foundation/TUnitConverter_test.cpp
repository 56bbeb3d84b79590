/*
 * Tests TUnitConverter's unit table and factors against values written out from their definitions.
 * Each factor relates a unit to the base unit, and sccm and mln/min have factor 1. Normal units
 * refer to 0 °C, standard units scale by 273.15 / (273.15 + T) with the reference temperature T,
 * and mass units divide by the density. The tests also check lookups by name and index, and the
 * fallback to an empty unit with factor 1 for unknown names. They check the density limits as
 * well, and that ToBaseUnit and FromBaseUnit undo each other.
 */
#include "foundation/TUnitConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace foundation_TUnitConverter_test {

namespace {

// Reference temperature and density used for every table row; kRelative is the relative tolerance
// for comparing factors.
constexpr double kT = 20.0;
constexpr double kRho = 1.25;
constexpr double kRelative = 1e-12;

struct UnitCase {
    int index;
    const char* name;
    const char* temperatureText;
    long double factor; // at T = 20 °C and density 1.25
};

// The factors written out from their definitions, independent of the converter's own order of
// operations.
constexpr long double kStd = 273.15L / (273.15L + kT);
// Rows are listed by the converter's own index. The SCFM and SCFH rows report 20 as their
// temperature, yet their factors hold no kStd term.
const UnitCase kUnitCases[] = {
    {0, "sccm", "0", 1.0L},
    {1, "mln/min", "0", 1.0L},
    {2, "ln/min", "0", 1000.0L},
    {3, "ln/h", "0", 1000.0L / 60.0L},
    {4, "mls/min", "20", kStd},
    {5, "ls/min", "20", 1000.0L * kStd},
    {6, "ls/h", "20", 1000.0L * kStd / 60.0L},
    {7, "m\xC2\xB3n/h", "0", 1000000.0L / 60.0L},
    {8, "m\xC2\xB3s/h", "20", 1000000.0L / 60.0L * kStd},
    {9, "kg/min", "0", 1000000.0L / kRho},
    {10, "kg/h", "0", 1000000.0L / kRho / 60.0L},
    {11, "g/min", "0", 1000.0L / kRho},
    {12, "g/h", "0", 1000.0L / kRho / 60.0L},
    {13, "mln/h", "0", 1.0L / 60.0L},
    {14, "mls/h", "20", kStd / 60.0L},
    {15, "NLPM", "0", 1000.0L},
    {16, "SLPM", "20", 1000.0L * kStd},
    {17, "NLPH", "0", 1000.0L / 60.0L},
    {18, "SLPH", "20", 1000.0L * kStd / 60.0L},
    {19, "SCFM", "20", 28.317L * 1000.0L},
    {20, "SCFH", "20", 28.317L * 1000.0L / 60.0L},
    {21, "lb/min", "0", 453.59237L * 1000.0L / kRho},
    {22, "lb/h", "0", 453.59237L * 1000.0L / kRho / 60.0L},
};

// Units whose factor includes the density; the density test expects only these factors to change.
bool IsMassUnit(const std::string& name) {
    return name == "kg/min" || name == "kg/h" || name == "g/min" || name == "g/h" || name == "lb/min" ||
           name == "lb/h";
}

} // namespace

TEST(TUnitConverter, EveryUnitHasItsFactorAndTableTexts) {
    for (const auto& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        const TUnitConverter converter(c.name, kT, 1013.25, kRho);
        EXPECT_EQ(converter.GetUnit(), c.name);
        const double expected = static_cast<double>(c.factor);
        // The tolerance scales with the factor, since the factors range from about 0.016 to
        // 800000.
        EXPECT_NEAR(converter.GetFactor(), expected, std::fabs(expected) * kRelative);

        EXPECT_EQ(TUnitConverter::IndexOfUnit(c.name), c.index);
        EXPECT_EQ(TUnitConverter::GetUnitName(c.index), c.name);
        EXPECT_EQ(TUnitConverter::GetReferenceTemperatureText(c.index), c.temperatureText);
        EXPECT_EQ(TUnitConverter::GetReferencePressureText(c.index), "1013.25");
    }
}

// At 0 °C the standard scale is exactly 1, so standard factors must equal their normal twins bit
// for bit.
TEST(TUnitConverter, StandardUnitsAtZeroDegreesEqualTheirNormalTwinsExactly) {
    EXPECT_EQ(TUnitConverter("ls/min", 0.0, 1013.0, 1.0).GetFactor(), 1000.0);
    EXPECT_EQ(TUnitConverter("SLPM", 0.0, 1013.0, 1.0).GetFactor(), 1000.0);
    EXPECT_EQ(TUnitConverter("mls/min", 0.0, 1013.0, 1.0).GetFactor(), 1.0);
}

// Defaults are 20 °C, 1013 and density 1. The pressure does not enter the factor: 1000 * 273.15 /
// 293.15 = 931.7755415316391.
TEST(TUnitConverter, DefaultsToTwentyDegreesAndUnitDensity) {
    const TUnitConverter converter("ls/min");
    EXPECT_EQ(converter.GetReferenceTemperature(), 20.0);
    EXPECT_EQ(converter.GetReferencePressure(), 1013.0);
    EXPECT_EQ(converter.GetDensity(), 1.0);
    EXPECT_NEAR(converter.GetFactor(), 931.7755415316391, 1e-9);
    EXPECT_DOUBLE_EQ(TUnitConverter("kg/h").GetFactor(), 1000000.0 / 60.0);
}

TEST(TUnitConverter, KilogramsPerHourAtDensityOnePointTwoFive) {
    // 1000000 / 1.25 / 60 = 13333.33…, with the default density replaced by 1.25.
    EXPECT_NEAR(TUnitConverter("kg/h", 20.0, 1013.0, 1.25).GetFactor(), 13333.333333333333, 1e-8);
}

TEST(TUnitConverter, BaseUnitsLeaveValuesUnchangedBothWays) {
    for (const char* name : {"sccm", "mln/min"}) {
        SCOPED_TRACE(name);
        const TUnitConverter converter(name);
        for (const double value : {0.0, -3.5, 123.456, 1e9}) {
            EXPECT_EQ(converter.ToBaseUnit(value), value);
            EXPECT_EQ(converter.FromBaseUnit(value), value);
        }
    }
}

TEST(TUnitConverter, AnUnknownUnitLeavesTheEmptyUnitWithFactorOne) {
    TUnitConverter converter("kg/h", 20.0, 1013.0, 1.25);
    // Each name misses a table entry narrowly: case, a trailing space, a plain 3 instead of the
    // escaped spelling, or empty. Resetting to kg/h first shows that an unknown name clears a unit
    // that was valid before.
    for (const char* name : {"SCCM", "kg/h ", "m3n/h", ""}) {
        SCOPED_TRACE(name);
        converter.SetUnit("kg/h");
        converter.SetUnit(name);
        EXPECT_EQ(converter.GetUnit(), "");
        EXPECT_EQ(converter.GetFactor(), 1.0);
        EXPECT_EQ(converter.ToBaseUnit(7.5), 7.5);
    }
}

TEST(TUnitConverter, IndexOfUnitComparesExactly) {
    EXPECT_EQ(TUnitConverter::IndexOfUnit("lb/h"), 22);
    EXPECT_EQ(TUnitConverter::IndexOfUnit("LB/H"), -1);
    EXPECT_EQ(TUnitConverter::IndexOfUnit("m\xC2\xB3n/h"), 7);
    // The table's empty end entry is not a unit.
    EXPECT_EQ(TUnitConverter::IndexOfUnit(""), -1);
}

TEST(TUnitConverter, TextsOfAnIndexOutsideTheTableAreEmpty) {
    // 23 is one past the last index, 22; negative and far indexes give empty texts as well.
    for (const int index : {-1, 23, 24, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(TUnitConverter::GetUnitName(index), "");
        EXPECT_EQ(TUnitConverter::GetReferenceTemperatureText(index), "");
        EXPECT_EQ(TUnitConverter::GetReferencePressureText(index), "");
    }
}

TEST(TUnitConverter, ADensityChangeMovesTheMassUnitsOnly) {
    // Doubling the density from 1.25 to 2.5 halves each mass factor and leaves all the others bit
    // for bit.
    for (const auto& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        TUnitConverter converter(c.name, kT, 1013.25, kRho);
        const double before = converter.GetFactor();
        ASSERT_TRUE(converter.SetDensity(2.5));
        EXPECT_EQ(converter.GetDensity(), 2.5);
        if (IsMassUnit(c.name))
            EXPECT_NEAR(converter.GetFactor(), before / 2.0, before * kRelative);
        else
            EXPECT_EQ(converter.GetFactor(), before);
    }
}

TEST(TUnitConverter, ADensityThatIsNotAFiniteValueAboveZeroIsRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative zero, negative values, infinities and NaN are refused: SetDensity returns
    // false and keeps the density and factor, while the constructor falls back to density 1.
    for (const double density : {0.0, -0.0, -1.25, inf, -inf, nan}) {
        SCOPED_TRACE(density);
        TUnitConverter converter("kg/h", 20.0, 1013.0, 1.25);
        const double factor = converter.GetFactor();
        EXPECT_FALSE(converter.SetDensity(density));
        EXPECT_EQ(converter.GetDensity(), 1.25);
        EXPECT_EQ(converter.GetFactor(), factor);

        const TUnitConverter built("kg/h", 20.0, 1013.0, density);
        EXPECT_EQ(built.GetDensity(), 1.0);
        EXPECT_DOUBLE_EQ(built.GetFactor(), 1000000.0 / 60.0);
    }
}

TEST(TUnitConverter, ConvertingToTheBaseUnitAndBackGivesTheValue) {
    // A round trip through the base unit must come back within a relative 1e-12 for every unit,
    // negative and small values included.
    for (const auto& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        const TUnitConverter converter(c.name, kT, 1013.25, kRho);
        for (const double value : {1.0, -42.5, 0.001, 12345.678}) {
            const double back = converter.FromBaseUnit(converter.ToBaseUnit(value));
            EXPECT_NEAR(back, value, std::fabs(value) * 1e-12);
        }
    }
}

} // namespace foundation_TUnitConverter_test

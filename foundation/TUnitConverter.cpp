/*
 * Looks flow units up in a fixed name table and reduces the chosen unit to one factor to mln/min,
 * which ToBaseUnit and FromBaseUnit apply. ComputeFactor reads the reference temperature and
 * density, so the constructors set those before calling SetUnit. SetDensity recomputes the factor
 * for the unit already set. The reference temperature has no setter here, so it stays as
 * constructed.
 */
#include "foundation/TUnitConverter.h"

#include <cmath>

namespace {

struct UnitEntry {
    const char* name;
    const char* referenceTemperature;
    const char* referencePressure;
};

// Fixed index order, since callers keep the indexes IndexOfUnit gives; the empty entry ends it.
constexpr UnitEntry kUnits[] = {
    {"sccm", "0", "1013.25"},   {"mln/min", "0", "1013.25"},    {"ln/min", "0", "1013.25"},
    {"ln/h", "0", "1013.25"},   {"mls/min", "20", "1013.25"},   {"ls/min", "20", "1013.25"},
    {"ls/h", "20", "1013.25"},  {"m\u00B3n/h", "0", "1013.25"}, {"m\u00B3s/h", "20", "1013.25"},
    {"kg/min", "0", "1013.25"}, {"kg/h", "0", "1013.25"},       {"g/min", "0", "1013.25"},
    {"g/h", "0", "1013.25"},    {"mln/h", "0", "1013.25"},      {"mls/h", "20", "1013.25"},
    {"NLPM", "0", "1013.25"},   {"SLPM", "20", "1013.25"},      {"NLPH", "0", "1013.25"},
    {"SLPH", "20", "1013.25"},  {"SCFM", "20", "1013.25"},      {"SCFH", "20", "1013.25"},
    {"lb/min", "0", "1013.25"}, {"lb/h", "0", "1013.25"},       {"", "", ""},
};
// Counts every entry but the empty terminator: 24 entries give 23 units, indexes 0 to 22.
constexpr int kUnitCount = static_cast<int>(sizeof kUnits / sizeof kUnits[0]) - 1;

// The factors have always used this rounded value of 1/60, not a division by 60.
constexpr long double kOneSixtieth = 0.016666666666666666L;
constexpr long double kLitresPerCubicFoot = 28.317L;
constexpr long double kGramsPerPound = 453.59237L;

// Rejects NaN, both infinities, zero and negatives, for the constructor and SetDensity alike.
bool IsUsableDensity(double density) {
    return std::isfinite(density) && density > 0.0;
}

} // namespace

TUnitConverter::TUnitConverter(const std::string& unit) {
    SetUnit(unit);
}

TUnitConverter::TUnitConverter(const std::string& unit, double referenceTemperature, double referencePressure,
                               double density)
    : m_referencePressure(referencePressure), m_referenceTemperature(referenceTemperature) {
    // A rejected density leaves the default 1.0 without any report.
    if (IsUsableDensity(density))
        m_density = density;
    SetUnit(unit);
}

void TUnitConverter::SetUnit(const std::string& name) {
    const int index = IndexOfUnit(name);
    // An unknown name stores the empty unit, which no branch of ComputeFactor matches, so the
    // factor is 1.
    m_unit = index < 0 ? std::string() : std::string(kUnits[index].name);
    m_factor = ComputeFactor(m_unit);
}

bool TUnitConverter::SetDensity(double density) {
    // A zero or negative density would turn every mass-unit factor into a division by zero or a
    // negative flow.
    if (!IsUsableDensity(density))
        return false;
    m_density = density;
    // Volume units ignore density, so only the six mass units change their factor here.
    m_factor = ComputeFactor(m_unit);
    return true;
}

int TUnitConverter::IndexOfUnit(const std::string& name) {
    // The loop stops at the empty terminator before comparing it, so an empty name also yields -1.
    for (int i = 0; kUnits[i].name[0] != '\0'; ++i) {
        if (name == kUnits[i].name)
            return i;
    }
    return -1;
}

std::string TUnitConverter::GetUnitName(int index) {
    return index >= 0 && index < kUnitCount ? kUnits[index].name : "";
}

std::string TUnitConverter::GetReferenceTemperatureText(int index) {
    return index >= 0 && index < kUnitCount ? kUnits[index].referenceTemperature : "";
}

std::string TUnitConverter::GetReferencePressureText(int index) {
    return index >= 0 && index < kUnitCount ? kUnits[index].referencePressure : "";
}

double TUnitConverter::ComputeFactor(const std::string& name) const {
    // The factor is worked out in long double and rounded to double once, at the return. With the
    // default 20 °C, standard is 273.15 / 293.15 ≈ 0.93178, so 1 ls/min is about 931.78 mln/min.
    const long double zero = m_zeroPoint;
    // The ratio comes first so that a reference temperature of 0 gives exactly 1 and the
    // standard-condition units then equal their normal-condition twins.
    const long double standard = zero / (zero + static_cast<long double>(m_referenceTemperature));
    // Density in kg/m³ equals g/l, so 1000 / density is the millilitres per gram: at 1.25, one
    // g/min gives 800 mln/min.
    const long double density = m_density;

    // This is also the factor of the empty unit, since no branch matches it.
    long double factor = 1.0L;
    // Hour units multiply by kOneSixtieth, so 1 ln/h ≈ 16.667 mln/min; SCFM and SCFH take neither
    // standard nor density, so 1 SCFM = 28.317 × 1000 = 28317 mln/min.
    if (name == "sccm")
        factor = 1.0L;
    else if (name == "ln/min" || name == "NLPM")
        factor = 1000.0L;
    else if (name == "mln/min")
        factor = 1.0L;
    else if (name == "ln/h" || name == "NLPH")
        factor = 1000.0L * kOneSixtieth;
    else if (name == "ls/min" || name == "SLPM")
        factor = 1000.0L * standard;
    else if (name == "m\u00B3n/h")
        factor = 1000000.0L * kOneSixtieth;
    else if (name == "m\u00B3s/h")
        factor = 1000000.0L * kOneSixtieth * standard;
    else if (name == "kg/h")
        factor = 1000000.0L / density * kOneSixtieth;
    else if (name == "g/min")
        factor = 1000.0L / density;
    else if (name == "kg/min")
        factor = 1000000.0L / density;
    else if (name == "g/h")
        factor = 1000.0L / density * kOneSixtieth;
    else if (name == "ls/h" || name == "SLPH")
        factor = 1000.0L * standard * kOneSixtieth;
    else if (name == "mls/min")
        factor = standard;
    else if (name == "mls/h")
        factor = standard * kOneSixtieth;
    else if (name == "mln/h")
        factor = kOneSixtieth;
    else if (name == "SCFM")
        factor = kLitresPerCubicFoot * 1000.0L;
    else if (name == "SCFH")
        factor = kLitresPerCubicFoot * 1000.0L * kOneSixtieth;
    else if (name == "lb/min")
        factor = kGramsPerPound * 1000.0L / density;
    else if (name == "lb/h")
        factor = kGramsPerPound * 1000.0L / density * kOneSixtieth;
    return static_cast<double>(factor);
}

#pragma once
// Converts flow values between the 23 flow units an instrument can be set to and the base unit
// mln/min (millilitres per minute at 0 °C). Standard-condition units are corrected with the
// reference temperature, mass units with the gas density. The static unit table also gives the
// reference temperature and pressure texts shown beside a unit.

#include <string>

class TUnitConverter {
public:
    // Reference pressure 1013.0 mbar, reference temperature 20.0 °C, density 1.0 kg/m³.
    explicit TUnitConverter(const std::string& unit);
    // A density that is not a finite value above 0 is not taken; the converter keeps 1.0.
    TUnitConverter(const std::string& unit, double referenceTemperature, double referencePressure,
                   double density);

    // Takes the name only when the table holds it exactly (case matters); any other name leaves
    // the empty unit with factor 1.
    void SetUnit(const std::string& name);
    // False, with density and factor unchanged, for a density that is not a finite value above 0.
    bool SetDensity(double density);

    double ToBaseUnit(double value) const { return value * m_factor; }
    double FromBaseUnit(double value) const { return value / m_factor; }

    const std::string& GetUnit() const { return m_unit; }
    // Value in mln/min = value in the unit x factor.
    double GetFactor() const { return m_factor; }
    double GetReferencePressure() const { return m_referencePressure; }
    double GetReferenceTemperature() const { return m_referenceTemperature; }
    double GetDensity() const { return m_density; }

    // Table index 0..22 of the name, -1 when the table lacks it.
    static int IndexOfUnit(const std::string& name);
    // The table's texts; an index outside 0..22 answers the empty text.
    static std::string GetUnitName(int index);
    static std::string GetReferenceTemperatureText(int index);
    static std::string GetReferencePressureText(int index);

private:
    double ComputeFactor(const std::string& name) const;

    std::string m_unit;
    double m_factor = 1.0;
    // Kept for the caller; no conversion uses it.
    double m_referencePressure = 1013.0;
    double m_referenceTemperature = 20.0;
    double m_density = 1.0;
    double m_zeroPoint = 273.15;
};

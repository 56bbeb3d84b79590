#include "Justierung/TListElement.h"

#include "Justierung/LookupLines.h"
#include "foundation/ConversionMessage.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/TextConversions.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

namespace {

constexpr std::array<const char*, 11> kColumnNames = {"Nominal",  "DUT",         "Reference",   "Error",
                                                      "Pressure", "PressureOut", "PressureAmb", "Temperature",
                                                      "Humidity", "RefInstr",    "Note"};

enum Column {
    kNominal = 1,
    kDUT,
    kReference,
    kError,
    kPressure,
    kPressureOut,
    kPressureAmb,
    kTemperature,
    kHumidity,
    kRefInstr,
    kNote,
};

// Fixed-point with the given decimals, at most 10 significant digits, the user's separator.
std::string fixed(double value, int decimals) {
    return FloatToStrF(value, TFloatFormat::Fixed, 10, decimals);
}

// A number property of the document; false when the document does not know it or it is no number.
bool numberProperty(const TDocument* document, const char* name, double& value) {
    if (!document)
        return false;
    const int number = document->FindProperty(name);
    TPropertyValue property;
    if (number < 0 || document->GetProperty(number, property) < 0)
        return false;
    if (const auto* i = std::get_if<std::int32_t>(&property))
        value = *i;
    else if (const auto* d = std::get_if<double>(&property))
        value = *d;
    else
        return false;
    return true;
}

// A point keeps its numbers in single precision, as its line is written: a number it holds is one
// that rounds to a finite single. The line's 15 digits of the largest single lie just above it and
// round back to it; from half a unit in the last place above it on, a number rounds to infinity.
bool fitsSingle(double value) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
    static_assert(kRoundsToInfinity > FLT_MAX);
    return std::fabs(value) < kRoundsToInfinity;
}

// The deviation the point would have (ComputeError's formula).
float deviation(float dut, float reference) {
    return dut == 0 ? 0.0f : (100.0f - (100.0f / dut) * reference) * (-1.0f);
}

// A number the point cannot hold is refused as a text that is no number is: the conversion box, and 0.
double refuseNumber(const std::string& text) {
    std::string caption;
    try {
        caption = GetText(981);
    } catch (...) {
        // The box still says what went wrong when the table is missing.
    }
    CHeldConversionNotices::ShowOrHold(
        ConversionMessage(EConvertError("'" + text + "' is not a valid floating point value")), caption);
    return 0.0;
}

// A number of a saved line: a value beyond single precision ("INF" among them) is no number the
// point could have been written with; it reads as 0 after the same box.
float singleOrRefused(const std::string& text) {
    const double number = TextToDoubleEitherSeparator(text);
    return static_cast<float>(fitsSingle(number) ? number : refuseNumber(text));
}

} // namespace

TListElement::TListElement(TDocument* document, double nominal) : document(document), Nominal(nominal) {}

TListElement::TListElement(TDocument* document, double nominal, float reference, float dut)
    : document(document), Nominal(nominal), Reference(reference), DUT(dut) {}

TListElement::TListElement(std::string refInstr, std::string note, double nominal, float reference, float dut,
                           float pressure, float pressureOut, float pressureAmb, float temperature,
                           float humidity, TDocument* document)
    : document(document), Nominal(nominal), Pressure(pressure), PressureOut(pressureOut),
      PressureAmb(pressureAmb), Temperature(temperature), Humidity(humidity), RefInstr(std::move(refInstr)),
      Note(std::move(note)), Reference(reference), DUT(dut) {}

int TListElement::GetColumnIndex(const std::string& name) {
    for (std::size_t i = 0; i < kColumnNames.size(); ++i)
        if (name == kColumnNames[i])
            return static_cast<int>(i) + 1;
    return -1;
}

int TListElement::showRangeAs() const {
    double value = 1;
    numberProperty(document, "ShowRangeAs", value);
    return static_cast<int>(value);
}

double TListElement::range() const {
    double value = 0;
    numberProperty(document, "Range", value);
    return value;
}

float TListElement::GetValue(int column) const {
    switch (column) {
    case kNominal:
        return static_cast<float>(Nominal);
    case kDUT:
        return DUT;
    case kReference:
        return Reference;
    case kError:
        return Error;
    case kPressure:
        return Pressure;
    case kPressureOut:
        return PressureOut;
    case kPressureAmb:
        return PressureAmb;
    case kTemperature:
        return Temperature;
    case kHumidity:
        return Humidity;
    default:
        return 0;
    }
}

std::string TListElement::GetValueAsString(int column) const {
    switch (column) {
    case kNominal:
        switch (showRangeAs()) {
        case 1:
            return fixed(Nominal, 0);
        case 0:
            return fixed(static_cast<double>(Nominal) * range() * 0.01, 3);
        default:
            return {};
        }
    case kDUT:
    case kReference:
        return fixed(GetValue(column), 3);
    case kError:
        return fixed(Error, 1);
    case kPressure:
    case kPressureOut:
    case kPressureAmb:
    case kTemperature:
    case kHumidity:
        return fixed(GetValue(column), 2);
    case kRefInstr:
        return RefInstr;
    case kNote:
        return Note;
    default:
        return NoValueFound;
    }
}

bool TListElement::SetValueFromString(int column, const std::string& text) {
    if (column < kNominal || column > kNote)
        return false;
    if (column == kRefInstr) {
        RefInstr = text;
        return true;
    }
    if (column == kNote) {
        Note = text;
        return true;
    }
    double number = TextToDouble(text.empty() ? std::string("0") : text);
    if (!fitsSingle(number))
        number = refuseNumber(text);
    auto value = static_cast<float>(number);
    switch (column) {
    case kNominal: {
        double nominal = number;
        if (document && showRangeAs() != 1) {
            // An absolute flow, kept in percent of the range; without a range there is no percent.
            const double fullScale = range();
            nominal = fullScale == 0 ? 0.0 : number * (100.0 / fullScale);
        }
        Nominal = fitsSingle(nominal) ? nominal : refuseNumber(text);
        break;
    }
    case kDUT:
        if (!std::isfinite(deviation(value, Reference)))
            value = static_cast<float>(refuseNumber(text));
        DUT = value;
        ComputeError();
        break;
    case kReference:
        if (!std::isfinite(deviation(DUT, value)))
            value = static_cast<float>(refuseNumber(text));
        Reference = value;
        ComputeError();
        break;
    case kError:
        Error = value;
        break;
    case kPressure:
        Pressure = value;
        break;
    case kPressureOut:
        PressureOut = value;
        break;
    case kPressureAmb:
        PressureAmb = value;
        break;
    case kTemperature:
        Temperature = value;
        break;
    case kHumidity:
        Humidity = value;
        break;
    }
    return true;
}

void TListElement::SetReference(float value) {
    Reference = std::isfinite(value) ? value : 0.0f;
}

void TListElement::SetDUT(float value) {
    DUT = std::isfinite(value) ? value : 0.0f;
}

std::string TListElement::ComputeError() {
    if (DUT == 0) {
        Error = 0;
        return "0";
    }
    Error = deviation(DUT, Reference);
    return fixed(Error, 3);
}

void TListElement::WriteLine(std::ostream& out) const {
    for (int column = kNominal; column <= kHumidity; ++column) {
        if (column != kError || HasDeviation())
            out << FormatValue("%f", GetValue(column));
        out << '\t';
    }
    out << justierung::FieldText(RefInstr) << '\t' << justierung::FieldText(Note) << '\t';
}

void TListElement::ReadLine(std::istream& in) {
    const std::vector<std::string> fields = justierung::SplitAtTabs(justierung::ReadWholeLine(in));
    // Field 0 is the document's index of the point.
    std::size_t next = 1;
    const auto field = [&]() { return next < fields.size() ? fields[next++] : std::string(); };
    // Saved under either decimal separator.
    const auto number = [&]() { return singleOrRefused(field()); };
    // The line holds the single-precision value the point was written with.
    Nominal = number();
    DUT = number();
    Reference = number();
    // An empty field is a point without a deviation: one without DUT or reference, or one whose
    // deviation single precision cannot hold, which it keeps as it was. A field missing from a short
    // line is no number.
    if (next < fields.size() && fields[next].empty()) {
        ++next;
        const float unheld = deviation(DUT, Reference);
        Error = std::isfinite(unheld) ? 0.0f : unheld;
    } else {
        Error = number();
    }
    Pressure = number();
    PressureOut = number();
    PressureAmb = number();
    Temperature = number();
    Humidity = number();
    RefInstr = field();
    Note = field();
}

#include "correction/CStoredTableFit.h"

#include "Justierung/TDocLookupVonHand.h"
#include "Justierung/TListRowElement.h"
#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kTableNoLongerFits = 1726;
constexpr int kTableNotKept = 1764;
constexpr int kTableOfOtherRange = 1881;
// A by-hand file cut short: kept under another name ("%s", "%s"), or not ("%s").
constexpr int kTableCutKept = 2201;
constexpr int kTableCutNotKept = 2202;
constexpr int kCaptionNote = 194;
constexpr int kCaptionError = 91;
// Enough for every change of range a user makes; beyond it the table is left as it is.
constexpr int kMostKeptCopies = 999;

struct TStored {
    std::string unit;
    double range = 0;
    // The units the flow columns were headed with.
    std::vector<std::string> columnUnits;
};

// What a by-hand table read from its file says it was made for.
TStored storedOf(TDocLookupVonHand& read) {
    TStored result{read.GetPropertyText("Unit"), read.GetPropertyDouble("Range"), {}};
    for (const char* name : {"DUT", "Reference"})
        if (const TListRowElement* column = read.GetColumnByName(name))
            result.columnUnits.push_back(column->GetUnit());
    return result;
}

bool fitsInstrument(const TStored& stored, const std::string& unit, double range) {
    bool fits = CStoredTableFit::Fits(stored.unit, stored.range, unit, range);
    for (const std::string& columnUnit : stored.columnUnits)
        fits = fits && columnUnit == unit;
    return fits;
}

// The unit comes from the instrument: in a file name only its letters and digits, anything else as
// one dash ("ln/min" -> "ln-min").
std::string unitForName(const std::string& unit) {
    std::string name;
    for (const char c : unit) {
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            name += c;
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return name;
}

// The stored file copied to the first free kept name; nothing when no copy could be made. The copy
// never replaces a file: a name taken meanwhile only moves on to the next number.
std::optional<std::string> keepStored(const std::string& file, double range, const std::string& unit) {
    for (int number = 1; number <= kMostKeptCopies; ++number) {
        const std::string kept = CStoredTableFit::KeptName(file, range, unit, number);
        std::error_code error;
        if (std::filesystem::exists(kept, error) || error)
            continue;
        if (std::filesystem::copy_file(file, kept, std::filesystem::copy_options::none, error))
            return kept;
        if (!std::filesystem::exists(kept, error))
            return std::nullopt;
    }
    return std::nullopt;
}

// The range as it travels through a file (a float), in the general format of six significant digits,
// or as many as the float needs when it needs more: a range of seven digits is not rounded into
// another one's name. The same in every locale.
std::string rangeForName(double range) {
    const float value = static_cast<float>(range);
    char shortest[32];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    int digits = 0;
    for (const char* c = shortest; c != written.ptr && *c != 'e'; ++c)
        if (std::isdigit(static_cast<unsigned char>(*c)))
            ++digits;
    char text[64];
    const auto general = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                       std::chars_format::general, std::max(6, digits));
    return std::string(text, general.ptr);
}

} // namespace

std::string CStoredTableFit::KeptName(const std::string& file, double range, const std::string& unit,
                                      int number) {
    const std::filesystem::path path(file);
    std::string serial = path.stem().string();
    constexpr std::string_view last = "_last";
    if (serial.size() > last.size() && serial.compare(serial.size() - last.size(), last.size(), last) == 0)
        serial.erase(serial.size() - last.size());
    std::string name = serial + "_" + rangeForName(range);
    if (const std::string unitName = unitForName(unit); !unitName.empty())
        name += "_" + unitName;
    if (number > 1)
        name += "_" + std::to_string(number);
    return (path.parent_path() / (name + path.extension().string())).string();
}

bool CStoredTableFit::Fits(const std::string& storedUnit, double storedRange, const std::string& unit,
                           double range) {
    // The range travels through a file as a float's text: equal when equal as floats.
    return storedUnit == unit && static_cast<float>(storedRange) == static_cast<float>(range);
}

namespace {

enum class EReading { Whole, Missing, Malformed, CutShort };

EReading readOnce(TDocLookupVonHand& read, const std::string& file) {
    CHeldConversionNotices notices;
    EReading reading = EReading::Whole;
    try {
        if (!read.Open(file)) {
            std::error_code error;
            reading = std::filesystem::exists(file, error) ? EReading::CutShort : EReading::Missing;
        }
    } catch (...) {
        reading = EReading::Malformed;
    }
    if (reading != EReading::Whole) {
        notices.Drop();
        platform::trace("CStoredTableFit: " + file + " could not be read whole");
        return reading;
    }
    notices.Show();
    return reading;
}

} // namespace

bool CStoredTableFit::ReadWhole(TDocLookupVonHand& read, const std::string& file) {
    return readOnce(read, file) == EReading::Whole;
}

bool CStoredTableFit::MayOpenByHand(const TDocLookup& document, TDocLookupVonHand& read,
                                    const std::string& file) {
    if (!dynamic_cast<const TDocLookupVonHand*>(&document))
        return true;
    const std::string unit = document.GetPropertyText("Unit");
    const double range = document.GetPropertyDouble("Range");
    if (unit.empty())
        return true;
    const TStored stored = storedOf(read);
    if (fitsInstrument(stored, unit, range))
        return true;
    Screen().messageBox(
        FormatIntegers(GetText(kTableOfOtherRange), {std::filesystem::path(file).filename().string(),
                                                     stored.unit, stored.range, unit, range}),
        GetText(kCaptionError), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

bool CStoredTableFit::OpenFile(TDocLookup& document, const std::string& file) {
    auto* byHand = dynamic_cast<TDocLookupVonHand*>(&document);
    if (!byHand)
        return document.OpenFile(file);
    TDocLookupVonHand read;
    // A file that is missing or malformed is the document's own OpenFile's to judge (a fresh table, or
    // the malformed file's exception).
    switch (readOnce(read, file)) {
    case EReading::Whole:
        break;
    case EReading::CutShort: {
        // Its fresh table would be saved over it at once: the points it still holds are the user's
        // measurements, so the file is kept as it is under a name of its own first, and the one message
        // names both. Where no copy can be made, the fresh table is not saved over it.
        const std::optional<std::string> kept =
            keepStored(file, read.GetPropertyDouble("Range"), read.GetPropertyText("Unit"));
        Screen().messageBox(kept ? FormatIntegers(GetText(kTableCutKept), {file, *kept})
                                 : FormatIntegers(GetText(kTableCutNotKept), {file}),
                            GetText(kCaptionError), MsgButtons::Ok, MsgIcon::Warning);
        if (!kept) {
            document.OpenFile(std::string());
            return false;
        }
        return document.OpenFile(file);
    }
    case EReading::Missing:
    case EReading::Malformed:
        return document.OpenFile(file);
    }
    const TStored stored = storedOf(read);
    byHand->OpenFileRead(read, file);
    const std::string unit = document.GetPropertyText("Unit");
    const double range = document.GetPropertyDouble("Range");
    if (fitsInstrument(stored, unit, range))
        return true;

    const std::optional<std::string> kept = keepStored(file, stored.range, stored.unit);
    if (!kept) {
        Screen().messageBox(
            FormatIntegers(GetText(kTableNotKept), {stored.unit, stored.range, unit, range,
                                                    KeptName(file, stored.range, stored.unit, 1)}),
            GetText(kCaptionError), MsgButtons::Ok, MsgIcon::Error);
        return true;
    }
    Screen().messageBox(
        FormatIntegers(GetText(kTableNoLongerFits), {stored.unit, stored.range, unit, range, *kept}),
        GetText(kCaptionNote), MsgButtons::Ok, MsgIcon::Information);
    byHand->ClearTable();
    byHand->SetPropertyByName("OperatorsName", std::string(TDocLookup::NoOperatorName));
    byHand->SetPropertyByName("CreationDate", DateToStr(Now()));
    byHand->BuildColumnsByHand();
    byHand->SetModified(true);
    byHand->Commit();
    byHand->UpdateAllViews(WM_DOC_UPDATE, true, byHand);
    return false;
}

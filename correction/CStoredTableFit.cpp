#include "correction/CStoredTableFit.h"

#include "Justierung/TDocLookupVonHand.h"
#include "Justierung/TListRowElement.h"
#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kTableNoLongerFits = 1726;
constexpr int kCaptionNote = 194;

struct TStored {
    std::string unit;
    double range = 0;
    // The units the flow columns were headed with.
    std::vector<std::string> columnUnits;
};

// What the file says it was made for, read without touching the document; nothing when the file is
// missing or unreadable (the document's own OpenFile then decides).
std::optional<TStored> readStored(const std::string& file) {
    TDocLookupVonHand stored;
    try {
        if (!stored.Open(file))
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    TStored result{stored.GetPropertyText("Unit"), stored.GetPropertyDouble("Range"), {}};
    for (const char* name : {"DUT", "Reference"})
        if (const TListRowElement* column = stored.GetColumnByName(name))
            result.columnUnits.push_back(column->GetUnit());
    return result;
}

} // namespace

bool CStoredTableFit::Fits(const std::string& storedUnit, double storedRange, const std::string& unit,
                           double range) {
    // The range travels through a file as a float's text: equal when equal as floats.
    return storedUnit == unit && static_cast<float>(storedRange) == static_cast<float>(range);
}

bool CStoredTableFit::OpenFile(TDocLookup& document, const std::string& file) {
    auto* byHand = dynamic_cast<TDocLookupVonHand*>(&document);
    const std::optional<TStored> stored = byHand ? readStored(file) : std::nullopt;
    const bool read = document.OpenFile(file);
    if (!read || !stored)
        return read;
    const std::string unit = document.GetPropertyText("Unit");
    const double range = document.GetPropertyDouble("Range");
    bool fits = Fits(stored->unit, stored->range, unit, range);
    for (const std::string& columnUnit : stored->columnUnits)
        fits = fits && columnUnit == unit;
    if (fits)
        return true;

    Screen().messageBox(FormatIntegers(GetText(kTableNoLongerFits),
                                       {stored->unit, stored->range, unit, range}),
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

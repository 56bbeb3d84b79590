#include "params/TDocParamBackupCompare.h"

#include <variant>

TDocParamBackupCompare::TDocParamBackupCompare(TDocument* parent) : TDocument(parent) {
    SetPropertyByName("Description", std::string("TDocParamBackupCompare"));
}

// The page destroys its sets together with their grid views before it destroys this document.
TDocParamBackupCompare::~TDocParamBackupCompare() = default;

int TDocParamBackupCompare::FindProperty(const std::string& name) const {
    if (name == "Progress")
        return PropProgress;
    if (name == "ViewMaster")
        return PropViewMaster;
    if (name == "ActiveDump")
        return PropActiveDump;
    return TDocument::FindProperty(name);
}

int TDocParamBackupCompare::GetProperty(int number, TPropertyValue& value) const {
    switch (number) {
    case PropProgress:
        value = progress_.load();
        return number;
    case PropViewMaster:
        value = viewMaster_.load();
        return number;
    case PropActiveDump:
        value = activeDump_.load();
        return number;
    default:
        return TDocument::GetProperty(number, value);
    }
}

bool TDocParamBackupCompare::SetProperty(int number, const TPropertyValue& value) {
    std::atomic<std::int32_t>* field = nullptr;
    switch (number) {
    case PropProgress:
        field = &progress_;
        break;
    case PropViewMaster:
        field = &viewMaster_;
        break;
    case PropActiveDump:
        field = &activeDump_;
        break;
    default:
        return TDocument::SetProperty(number, value);
    }
    const auto* integer = std::get_if<std::int32_t>(&value);
    if (!integer)
        return false;
    field->store(*integer);
    return true;
}

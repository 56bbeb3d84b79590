#include "logger/TDataLogValue.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "logger/ChainedFailure.h"

namespace {

// The records name the operation and carry the line numbers the exceptions window has always shown
// for them.
[[noreturn]] void throwOn(const char* operation, int line) {
    const std::string message = std::string(operation) + GetText(516);
    ThrowOnAsChain(std::current_exception(),
                   {message, message, "TDataLogValue", SourceFileName(__FILE__), line});
}

} // namespace

void TDataLogValue::SetX(TDateTime x) {
    try {
        x_ = x;
    } catch (...) {
        throwOn("TDataLogValue::SetX ", 134);
    }
}

void TDataLogValue::SetY(const std::string& name, const std::string& value) {
    try {
        values_.try_emplace(name, value);
        lastValue_ = value;
    } catch (...) {
        throwOn("TDataLogValue::SetY ", 145);
    }
}

void TDataLogValue::SetY(const std::string& name, std::string&& value) {
    try {
        // The text moves into the sample when the name is new; it is left as it was otherwise.
        const auto [entry, added] = values_.try_emplace(name, std::move(value));
        lastValue_ = added ? entry->second : value;
    } catch (...) {
        throwOn("TDataLogValue::SetY ", 145);
    }
}

std::string TDataLogValue::GetValueAsString(const std::string& name) {
    try {
        return values_[name];
    } catch (...) {
        throwOn("TDataLogValue::GetValueAsString ", 48);
    }
}

bool TDataLogValue::FindValue(const std::string& name, std::string& value) const {
    const auto it = values_.find(name);
    if (it == values_.end())
        return false;
    value = it->second;
    return true;
}

std::string TDataLogValue::GetValueOrZero(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() || it->second.empty() ? std::string("0") : it->second;
}

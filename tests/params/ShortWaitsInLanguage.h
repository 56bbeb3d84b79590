#pragma once
// For as long as it lives: the texts in a case's language, and the waits of the drivers, the
// adjustment's table documents and the pages cut short, sleeps instant. Afterwards all as before.

#include "Justierung/JustierungWait.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "params/PageWait.h"
#include "platform/Clock.h"

#include <string>

class ShortWaitsInLanguage {
public:
    explicit ShortWaitsInLanguage(const std::string& language) : before_(SLanguageManager::GetLanguage()) {
        SetLanguage(language);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        params::SetPageWaitForTesting([](unsigned) {});
        platform::setInstantSleepForTesting(true);
    }
    ~ShortWaitsInLanguage() {
        platform::setInstantSleepForTesting(false);
        params::SetPageWaitForTesting(nullptr);
        justierung::SetJustierungWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        SetLanguage(before_.empty() ? "DE" : before_);
    }
    ShortWaitsInLanguage(const ShortWaitsInLanguage&) = delete;
    ShortWaitsInLanguage& operator=(const ShortWaitsInLanguage&) = delete;

private:
    std::string before_;
};

#pragma once
// The numbered text table: every user-visible text is fetched by number in the language the user
// chose, from Resources/Languages/Translation.xml beside the executable. One instance per process,
// created by the first lookup and kept until the process ends.
//
// Safe from any thread: lookups share the table, inserts and loads take it alone.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "foundation/CExceptions.h"

class SLanguageManager {
public:
    virtual ~SLanguageManager() = default;

    // The text with that number; "" for a number the table lacks.
    static std::string GetText(int number);
    // Switches the language and reloads the table; the same code reads nothing.
    static void SetLanguage(const std::string& code);
    // Whether the last change request switched to another language.
    static bool IsLanguageChanged();
    // The current language code; "" when no text has been looked up yet (does not create the table).
    static std::string GetLanguage();
    // Column index -> language code, as the table's first row lists them.
    static std::map<std::uint16_t, std::string> GetLanguageList();
    static SLanguageManager* GetInstance();

    // Forgets the instance so the next lookup reads settings and table again. Tests only: no other
    // thread may use the table meanwhile.
    static void DeleteInstance();

    void LoadLanguage(const std::string& code, bool force);
    std::string LookupText(int number);

private:
    SLanguageManager();
    // Text 367 when the table holds it, else a fixed English text: the table may be what failed.
    std::string loadFailureText() const;

    mutable std::shared_mutex tableMutex_; // texts_, languages_, changed_, language_
    std::mutex loadMutex_;                 // one load at a time
    std::map<std::uint16_t, std::string> texts_;
    std::map<std::uint16_t, std::string> languages_;
    bool changed_ = false;
    std::string language_;
    std::optional<CExceptions> firstLoadFailure_;
};

inline std::string GetText(int number) {
    return SLanguageManager::GetText(number);
}
inline void SetLanguage(const std::string& code) {
    SLanguageManager::SetLanguage(code);
}
inline std::map<std::uint16_t, std::string> GetLanguageList() {
    return SLanguageManager::GetLanguageList();
}

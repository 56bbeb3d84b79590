/*
 * Loads one language's texts from the resources' Translation.xml and answers numbered text lookups
 * through a single instance created on first use. That instance loads the language kept in the
 * settings file, and the static accessors all go through it. LoadLanguage runs one load at a time:
 * it parses into local maps and only then merges them into texts_ and languages_ under
 * tableMutex_. Failures surface as CExceptions carrying text 367, or the built-in fallback when
 * that text is not loaded.
 */
#include "foundation/SLanguageManager.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Trace.h"

#include <atomic>
#include <mutex>
#include <pugixml.hpp>

namespace {

constexpr int kLoadFailedText = 367;
const char* const kClass = "SLanguageManager";
// Used when the table that should say it in the user's language is the one that failed.
const char* const kLoadFailedFallback = "The language table could not be loaded";

std::atomic<SLanguageManager*> instance{nullptr};
std::mutex instanceMutex;

// Text numbers count from 1 and row indices from 0, so text 367 is the row at index 366 under the
// root.
std::uint16_t keyOf(int number) {
    return static_cast<std::uint16_t>(number - 1);
}

std::string_view localName(const char* name) {
    std::string_view n(name);
    if (auto colon = n.find(':'); colon != std::string_view::npos)
        n.remove_prefix(colon + 1);
    return n;
}

CExceptions staticFailure(const std::string& message, int line) {
    return CExceptions(message, kClass, kClass, line, 0);
}

} // namespace

SLanguageManager::SLanguageManager() {
    platform::IniFile settings(platform::settingsFilePath());
    language_ = settings.readString("LanguageSelected", "Language", "DE");
    try {
        // force loads even though the code already equals language_, which the non-forced path
        // would skip.
        LoadLanguage(language_, true);
    } catch (...) {
        // Raised by GetInstance once this object is registered, so that looking up the failure's
        // own text cannot start a second construction.
        firstLoadFailure_.emplace(loadFailureText(), kClass, kClass, __LINE__, 0);
    }
}

SLanguageManager* SLanguageManager::GetInstance() {
    // The acquire load pairs with the release store below, so a pointer seen without the lock
    // points at a fully built object.
    if (SLanguageManager* p = instance.load(std::memory_order_acquire))
        return p;
    std::lock_guard lock(instanceMutex);
    if (SLanguageManager* p = instance.load())
        return p;
    auto* created = new SLanguageManager();
    // Registered before the failure is thrown, so only the first caller sees it; later calls
    // return the instance without throwing.
    instance.store(created, std::memory_order_release);
    if (created->firstLoadFailure_) {
        CExceptions failure = std::move(*created->firstLoadFailure_);
        created->firstLoadFailure_.reset();
        throw failure;
    }
    return created;
}

void SLanguageManager::DeleteInstance() {
    std::lock_guard lock(instanceMutex);
    delete instance.exchange(nullptr);
}

std::string SLanguageManager::loadFailureText() const {
    {
        std::shared_lock lock(tableMutex_);
        auto it = texts_.find(keyOf(kLoadFailedText));
        if (it != texts_.end() && !it->second.empty())
            return it->second;
    }
    return kLoadFailedFallback;
}

void SLanguageManager::LoadLanguage(const std::string& code, bool force) {
    std::lock_guard loadLock(loadMutex_);
    std::string selected;
    std::string previous;
    bool previousChanged = false;
    {
        std::unique_lock lock(tableMutex_);
        previous = language_;
        previousChanged = changed_;
        if (!force) {
            // Choosing the current language again reloads nothing and makes IsLanguageChanged
            // report false.
            if (code == language_) {
                changed_ = false;
                return;
            }
            language_ = code;
            changed_ = true;
        }
        selected = language_;
    }

    std::filesystem::path path = platform::resourcesFolder() / "Languages" / "Translation.xml";
    std::map<std::uint16_t, std::string> texts;
    std::map<std::uint16_t, std::string> languages;
    try {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed =
            doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi);
        if (!parsed)
            throw std::runtime_error(path.string() + ": " + parsed.description());
        pugi::xml_node root = doc.document_element();
        if (!root)
            throw std::runtime_error(path.string() + ": no document element");
        // Every node counts as a row (comments and processing instructions too), so the row index,
        // not the row's name, is the text number.
        int i = 0;
        // i advances for every child, including skipped ones, so each row keeps its number
        // whatever the rows before it hold.
        for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling(), ++i) {
            // A childless row adds no entry, so its number keeps any text from an earlier load, or
            // reads as empty.
            if (!row.first_child())
                continue;
            // Only a first row named ROW is the header; its children after the first name the
            // languages by position, e.g. children A, DE, EN give 1→DE and 2→EN.
            if (i == 0 && row.type() == pugi::node_element && localName(row.name()) == "ROW") {
                int j = 0;
                for (pugi::xml_node column = row.first_child(); column; column = column.next_sibling(), ++j)
                    if (j > 0)
                        languages[static_cast<std::uint16_t>(j)] = column.name();
            }
            pugi::xml_node text;
            for (pugi::xml_node child = row.first_child(); child; child = child.next_sibling())
                if (selected == child.name()) {
                    text = child;
                    break;
                }
            // A row with no child named like the selected code gets a marker naming its index
            // instead of an empty text.
            texts[static_cast<std::uint16_t>(i)] =
                text ? std::string(text.text().get()) : "String not found line: " + std::to_string(i);
        }
    } catch (const std::exception& e) {
        platform::trace(std::string("SLanguageManager::LoadLanguage failed: ") + e.what());
        {
            // The texts are still those of the previous language: so is the code the settings keep.
            std::unique_lock lock(tableMutex_);
            language_ = previous;
            changed_ = previousChanged;
        }
        // loadFailureText runs after the unique lock is released, since it takes a shared lock on
        // the same mutex.
        throw CExceptions(loadFailureText(), kClass, kClass, __LINE__, 0);
    }

    // Rows the new table does not reach keep their old text.
    std::unique_lock lock(tableMutex_);
    // One unique lock covers the whole merge, so readers see the table entirely before or entirely
    // after it.
    for (auto& [key, text] : texts)
        texts_[key] = std::move(text);
    for (auto& [key, name] : languages)
        languages_[key] = std::move(name);
}

std::string SLanguageManager::LookupText(int number) {
    std::uint16_t key = keyOf(number);
    {
        std::shared_lock lock(tableMutex_);
        if (auto it = texts_.find(key); it != texts_.end())
            return it->second;
    }
    // On a miss an empty text is stored; try_emplace keeps any text another thread added between
    // the two locks.
    std::unique_lock lock(tableMutex_);
    return texts_.try_emplace(key).first->second;
}

// Every failure, including the first-load failure from GetInstance, is rethrown with the failure
// text; with no instance at all, the fallback is used.
std::string SLanguageManager::GetText(int number) {
    try {
        return GetInstance()->LookupText(number);
    } catch (...) {
        SLanguageManager* p = instance.load();
        throw staticFailure(p ? p->loadFailureText() : kLoadFailedFallback, __LINE__);
    }
}

void SLanguageManager::SetLanguage(const std::string& code) {
    try {
        GetInstance()->LoadLanguage(code, false);
    } catch (...) {
        SLanguageManager* p = instance.load();
        throw staticFailure(p ? p->loadFailureText() : kLoadFailedFallback, __LINE__);
    }
}

bool SLanguageManager::IsLanguageChanged() {
    SLanguageManager* p = GetInstance();
    std::shared_lock lock(p->tableMutex_);
    return p->changed_;
}

// This accessor does not create the instance; before the instance exists it returns an empty code.
std::string SLanguageManager::GetLanguage() {
    SLanguageManager* p = instance.load();
    if (!p)
        return {};
    std::shared_lock lock(p->tableMutex_);
    return p->language_;
}

std::map<std::uint16_t, std::string> SLanguageManager::GetLanguageList() {
    SLanguageManager* p = GetInstance();
    std::shared_lock lock(p->tableMutex_);
    return p->languages_;
}

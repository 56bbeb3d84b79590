#pragma once
// What a document tells the views attached to it: a message number and a copy of what the message
// reports, so a view handling it later (queued from a worker) never reads the document's memory.

#include <cstdint>
#include <string>
#include <variant>

inline constexpr int WM_DOC_UPDATE = 2024;           // the content changed or was read
inline constexpr int WM_DOC_DEFAULT_TAKEN = 2025;    // the property frame took a column's default
inline constexpr int WM_DOC_NEW = 2026;              // a new lookup table is requested
inline constexpr int WM_DOC_OPEN = 2027;             // opening a lookup table is requested
inline constexpr int WM_DOC_SAVE_AS = 2028;          // saving needs a file name
inline constexpr int WM_DOC_PATH_CHANGED = 2029;     // FilePath changed
inline constexpr int WM_DOC_NAME_CHANGED = 2030;     // FileName changed; payload: the FileName text
inline constexpr int WM_DOC_COLUMN_TOGGLED = 2031;   // a column definition's grid flag was toggled
inline constexpr int WM_DOC_VERIFY_CHANGED = 2032;   // the correction frame's verification choice
inline constexpr int WM_DOC_MODIFIED = 2033;         // the modified flag changed
inline constexpr int WM_DOC_DUMP_RELOADED = 2034;    // a parameter set was read again
inline constexpr int WM_DOC_NEW_VALUES = 2035;       // a channel has new recorded values
inline constexpr int WM_DOC_TICK = 2036;             // a recording tick
inline constexpr int WM_DOC_START = 2037;            // Start pressed
inline constexpr int WM_DOC_STOP = 2038;             // Stop pressed
inline constexpr int WM_DOC_FINISHED = 2039;         // a recording finished (to the first view only)
inline constexpr int WM_DOC_LOCK_FILE_MENU = 2042;   // lock the recording frames' file menus
inline constexpr int WM_DOC_UNLOCK_FILE_MENU = 2043; // a recording stopped; unlock them
inline constexpr int WM_DOC_SETUP_CHANGED = 2044;    // channel or signal set-up changed
inline constexpr int WM_DOC_PROGRESS = 2045;         // "Progress" changed; payload: the percentage
inline constexpr int WM_DOC_APPLY_EDITS = 2046;      // about to commit; take over pending edits

// What a property row sends with WM_DOC_DEFAULT_TAKEN, by address, valid while the message is handled:
// the column's key name, the value taken, and mode 0 (set it in every point) or 1 (only in points
// whose text in that column is empty).
struct TMsgLookupProperty {
    std::string key;
    std::string value;
    std::int32_t mode = 0;
};

// Nothing, a text (2030) or a 32-bit integer (2045).
using TDocPayload = std::variant<std::monostate, std::string, std::int32_t>;

struct TDocNotification {
    int message = 0;
    TDocPayload payload;

    // The payload's text, "" when it carries none.
    std::string Text() const {
        const auto* text = std::get_if<std::string>(&payload);
        return text ? *text : std::string();
    }
    // The payload's integer, 0 when it carries none.
    std::int32_t Value() const {
        const auto* value = std::get_if<std::int32_t>(&payload);
        return value ? *value : 0;
    }
};

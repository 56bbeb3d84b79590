#pragma once
// Pairs a field's key releases with their presses, so that a number field's checks (which run on key
// release) judge a key by how it went down. Under X the keys of a shortcut are often released in
// another order than pressed (xdotool's "ctrl+a" and many users release Ctrl before the "a"), so the
// "a" comes up without the Ctrl modifier; and a key pressed in a message box may come up over the field
// once the box has gone. Neither is typing in the field.

#include <QtGlobal>

#include <map>
#include <set>

class QEvent;
class QKeyEvent;
class QObject;

class TKeyPressPairing {
public:
    // What an event the field received means for its input checks.
    enum class Kind {
        Other,   // no key event, an auto-repeat, a key of a shortcut, or a release without its press
        Press,   // a key went down in the field with neither Ctrl, Alt nor Meta held
        Release, // the release of such a press
    };
    // Feed every event of the field (an event filter's events): presses are remembered until their
    // release, and losing the focus forgets them (their releases go to another widget).
    Kind classify(const QEvent& event);

private:
    static quint32 identity(const QKeyEvent& event);
    std::set<quint32> typed_;
};

// The pairings of every field one event filter watches. Every filter that acts on a key release asks
// here, so that one rule decides for all fields which releases are input.
class TFieldKeyPairings {
public:
    // Feed every event the filter sees for a field; each field keeps its own presses.
    TKeyPressPairing::Kind classify(const QObject* field, const QEvent& event);
    // Whether the event is the release of a key typed in that field.
    bool isTypedRelease(const QObject* field, const QEvent& event) {
        return classify(field, event) == TKeyPressPairing::Kind::Release;
    }

private:
    std::map<const QObject*, TKeyPressPairing> fields_;
};

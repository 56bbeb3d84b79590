#pragma once
// The document a frame shows, as far as replacing it, closing its frame or leaving it goes: the
// logger and mixer tabs, the tuning window and the lookup editor each hold one, and every Open, close
// and leave of theirs runs through it.
//
// Each of these asks first (the save question, the file dialog its Yes or an Open leads to), and each
// question runs an event loop of its own, in which a queued call or a key the box did not take can
// start a second command. While a question about the shown document stands, or one of these commands
// is under way, every other one is refused without a word: the document the question is about must
// still be there when it is answered, and the first command goes on then.
//
// The shown document's modified mark goes only with the document itself: a No to its save question,
// a cancelled file dialog, a refused or unreadable file leave it shown as it was, mark and all, so
// the next Open, leave or close asks again. Only once another document has taken its place is it
// gone, and the mark with it.
//
// User-interface thread.

#include <functional>
#include <optional>
#include <string>

class TDocument;

class CShownDocument {
public:
    // An Open's steps; the first that says no ends it with the shown document as it was.
    struct TOpenSteps {
        // Whether the shown document may go: its run state, then its save question.
        std::function<bool()> mayGo;
        // The file to open; none when the user cancelled the dialog.
        std::function<std::optional<std::string>()> chooseFile;
        // Reads the file and shows it in place of the shown document; false when it was refused or
        // could not be read whole (the step says so itself), and the shown document stays.
        std::function<bool(const std::string&)> take;
    };

    // Whether the shown document may be replaced, closed or left now (traced when not).
    bool Free(const TDocument* shown) const;
    // An Open through its steps; whether another file is shown now.
    bool Open(const TDocument* shown, const TOpenSteps& steps);
    // A close or a leave: `settle` (the save question, the close itself) runs unless refused; its
    // answer, false when refused.
    bool Settle(const TDocument* shown, const std::function<bool()>& settle);
    // An Open, a close or a leave is under way.
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

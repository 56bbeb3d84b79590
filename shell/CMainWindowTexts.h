#pragma once
// The main window's language texts as data, in the order they are written: which component (by
// object name) gets which numbered text, and as what. The window walks the list; a component the
// window lacks on the start page is skipped, since that page is never shown.

#include <string>
#include <vector>

enum class TTextTarget {
    TabCaption, // the page's tab caption
    Caption,    // a label's, button's, group's or menu entry's text
    Hint,       // tool tip and status-bar hint
    MemoLines,  // the memo's lines cleared, one text added (see MemoText)
    GridHeader, // the device grid's header row, columns 0.. in order
    StatusPanel // the status bar's first panel
};

struct TMainWindowText {
    std::string component;
    TTextTarget target;
    std::vector<int> texts;
    int sheet; // the tab sheet the component lives on; -1 the window itself
};

class CMainWindowTexts {
public:
    static constexpr int kStartSheet = 0;
    static const std::vector<TMainWindowText>& Entries();
    // The one text a memo entry adds: its texts joined by CR LF, the overview's last one after an
    // empty line.
    static std::string MemoText(const TMainWindowText& entry);
    // The entry's single text (captions and hints).
    static std::string Text(const TMainWindowText& entry);
};

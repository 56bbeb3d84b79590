#pragma once
// What the page routine and the grid's commands use of the main window's page control, overview page
// and graph controls. TfrmMain implements it; tests use a fake. The tab row itself (which sheets show)
// goes through the main-window seam's SetTabSheetVisible.

struct TOverviewValue;

class IPageRoutineView {
public:
    virtual ~IPageRoutineView() = default;
    // The page control's active page index.
    virtual int ActivePage() const = 0;
    // Makes the page active as the program does: no page change runs for it.
    virtual void SetActivePage(int page) = 0;
    // Whether the page's tab is in the tab row now.
    virtual bool IsPageShown(int page) const = 0;
    virtual void RepaintWindow() = 0;
    // Fills the overview page (tsDevice) and the controller group from the value.
    virtual void ShowOverview(const TOverviewValue& value) = 0;
    // ButtonGraphModus on the overview and the Extras menu's MenuItemGraph.
    virtual void SetGraphButtonEnabled(bool enabled) = 0;
    virtual void SetGraphMenuEnabled(bool enabled) = 0;
    // The main menu's MenuItemFirmwareUpdate.
    virtual void SetFirmwareMenuVisible(bool visible) = 0;
};

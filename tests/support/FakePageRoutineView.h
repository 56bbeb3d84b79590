#pragma once
// The main window's page control, overview and graph controls as the page routine and the grid's
// commands see them: the active page, every overview shown and the graph and firmware flags, with
// the page changes the program made recorded in order.

#include "shell/COverviewPanel.h"
#include "shell/IPageRoutineView.h"

#include <optional>
#include <set>
#include <vector>

class FakePageRoutineView : public IPageRoutineView {
public:
    int ActivePage() const override { return activePage; }
    void SetActivePage(int page) override;
    bool IsPageShown(int page) const override { return hiddenPages.count(page) == 0; }
    void RepaintWindow() override { ++repaints; }
    void ShowOverview(const TOverviewValue& value) override { overviews.push_back(value); }
    void SetGraphButtonEnabled(bool enabled) override { graphButton = enabled; }
    void SetGraphMenuEnabled(bool enabled) override { graphMenu = enabled; }
    void SetFirmwareMenuVisible(bool visible) override { firmwareMenu = visible; }

    int activePage = 1;
    std::set<int> hiddenPages;
    std::vector<int> pageChanges;
    int repaints = 0;
    std::vector<TOverviewValue> overviews;
    std::optional<bool> graphButton;
    std::optional<bool> graphMenu;
    std::optional<bool> firmwareMenu;
};

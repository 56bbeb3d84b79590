#pragma once
// The window of one communication monitor: a hidden tool window listing the monitor's lines in a
// fixed-pitch font, scrolled to the newest. Lives on the user-interface thread; the screen services
// create it and hand it the lines that the monitor queued.

#include <QListWidget>

#include <cstddef>
#include <string>
#include <vector>

class TComMonitorWindow : public QListWidget {
    Q_OBJECT
public:
    TComMonitorWindow(const QString& title, const QRect& geometry, std::size_t maxLines);

    // Appends the lines, dropping the oldest beyond maxLines, and selects the last one.
    void appendLines(const std::vector<std::string>& lines);

protected:
    // Once the desktop has framed the window: the frame, not only the list, on the available area.
    void showEvent(QShowEvent* event) override;

private:
    std::size_t maxLines_;
};

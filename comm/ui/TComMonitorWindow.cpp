#include "comm/ui/TComMonitorWindow.h"

#include <QFontDatabase>

TComMonitorWindow::TComMonitorWindow(const QString& title, const QRect& geometry, std::size_t maxLines)
    : QListWidget(nullptr), maxLines_(maxLines) {
    setWindowFlag(Qt::Tool);
    setWindowTitle(title);
    setGeometry(geometry);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TComMonitorWindow::appendLines(const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    for (const std::string& line : lines) {
        if (maxLines_ > 0 && static_cast<std::size_t>(count()) >= maxLines_)
            delete takeItem(0);
        addItem(QString::fromStdString(line));
    }
    setCurrentRow(count() - 1);
    scrollToBottom();
}

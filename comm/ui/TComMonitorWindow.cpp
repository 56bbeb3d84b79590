#include "comm/ui/TComMonitorWindow.h"

#include <QFontDatabase>

TComMonitorWindow::TComMonitorWindow(const QString& title, const QRect& geometry, std::size_t maxLines)
    : QListWidget(nullptr), maxLines_(maxLines) {
    setWindowFlag(Qt::Tool);
    setWindowTitle(title);
    setGeometry(geometry);
    // Byte columns line up only in a fixed-pitch font. A platform without a configured fixed font
    // answers the system font here, so the request says fixed pitch itself.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setFont(font);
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

#include "comm/ui/TComMonitorWindow.h"

#include <QFontDatabase>
#include <QScreen>
#include <QTimer>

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

void TComMonitorWindow::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    // The place was reckoned for the list; a window manager adds its frame around it, which at the
    // screen's right or bottom edge would lie beyond it. Moved in by the frame's width once known.
    QTimer::singleShot(0, this, [this] {
        const QScreen* shown = screen();
        if (!shown || !isVisible())
            return;
        const QRect area = shown->availableGeometry();
        const QRect frame = frameGeometry();
        QPoint shift(std::min(0, area.right() - frame.right()), std::min(0, area.bottom() - frame.bottom()));
        shift.rx() += std::max(0, area.left() - (frame.left() + shift.x()));
        shift.ry() += std::max(0, area.top() - (frame.top() + shift.y()));
        if (!shift.isNull())
            move(pos() + shift);
    });
}

#pragma once
// A column of labels as wide as its widest text needs: the fields right of it move over by what the
// column grew, and the last widget of each row gives that width back, so that the box keeps its size.
// The column never gets narrower than it was built.

#include <QLabel>

#include <algorithm>
#include <initializer_list>

inline void FitLabelColumn(std::initializer_list<QLabel*> labels, std::initializer_list<QWidget*> moved,
                           std::initializer_list<QWidget*> narrowed) {
    if (labels.size() == 0)
        return;
    const int built = (*labels.begin())->width();
    int widest = built;
    for (const QLabel* label : labels)
        widest = std::max(widest, label->sizeHint().width());
    const int grow = widest - built;
    if (grow <= 0)
        return;
    for (QLabel* label : labels)
        label->resize(widest, label->height());
    for (QWidget* widget : moved)
        widget->move(widget->x() + grow, widget->y());
    for (QWidget* widget : narrowed)
        widget->resize(widget->width() - grow, widget->height());
}

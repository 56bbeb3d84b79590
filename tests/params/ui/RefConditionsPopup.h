#pragma once
// The reference-conditions popup of the range page, acted on by a test while it is open (modal).

#include "correction/ui/TFormRefConditions.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// Acts on the reference-conditions popup as soon as it is open (modal), once.
inline void whenThePopupOpens(const std::function<void(TFormRefConditions&)>& act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* popup = qobject_cast<TFormRefConditions*>(QApplication::activeModalWidget());
        if (!popup)
            return;
        timer->stop();
        timer->deleteLater();
        act(*popup);
    });
    timer->start();
}

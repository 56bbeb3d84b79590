#include "foundation/ui/TKeyPressPairing.h"

#include <QEvent>
#include <QKeyEvent>

quint32 TKeyPressPairing::identity(const QKeyEvent& event) {
    // The physical key where the platform tells it: a shifted digit keeps its scan code when Shift is
    // released first, while its Qt key changes. Platforms without scan codes give the Qt key both ways.
    return event.nativeScanCode() != 0 ? event.nativeScanCode() : static_cast<quint32>(event.key());
}

TKeyPressPairing::Kind TKeyPressPairing::classify(const QEvent& event) {
    switch (event.type()) {
    case QEvent::FocusOut:
        typed_.clear();
        return Kind::Other;
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.isAutoRepeat())
            return Kind::Other;
        // Ctrl, Alt and Meta and every key pressed while one is held make shortcuts; Shift and the
        // keypad flag belong to typing.
        constexpr Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        const bool modifierKey =
            key.key() == Qt::Key_Control || key.key() == Qt::Key_Alt || key.key() == Qt::Key_Meta;
        if (modifierKey || (key.modifiers() & shortcut)) {
            typed_.erase(identity(key));
            return Kind::Other;
        }
        typed_.insert(identity(key));
        return Kind::Press;
    }
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.isAutoRepeat())
            return Kind::Other;
        return typed_.erase(identity(key)) > 0 ? Kind::Release : Kind::Other;
    }
    default:
        return Kind::Other;
    }
}

TKeyPressPairing::Kind TFieldKeyPairings::classify(const QObject* field, const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusOut:
        return fields_[field].classify(event);
    default:
        return TKeyPressPairing::Kind::Other;
    }
}

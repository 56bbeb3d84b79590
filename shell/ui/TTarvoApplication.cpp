#include "shell/ui/TTarvoApplication.h"

#include "foundation/CExceptions.h"
#include "platform/Trace.h"
#include "shell/CLineOperation.h"
#include "shell/CatchPattern.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

#include <optional>
#include <stdexcept>

TTarvoApplication::TTarvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TTarvoApplication::~TTarvoApplication() = default;

TTarvoApplication* TTarvoApplication::Instance() {
    return qobject_cast<TTarvoApplication*>(QCoreApplication::instance());
}

TTarvoApplication::ExceptionHandler TTarvoApplication::SetExceptionHandler(ExceptionHandler handler) {
    ExceptionHandler previous = std::move(handler_);
    handler_ = std::move(handler);
    return previous;
}

namespace {

// The operation a window was shown in (CLineOperation::Begun), 0 for one shown outside any.
constexpr const char* kShownInOperation = "tarvoShownInOperation";

// The user's input: clicks, keys, shortcuts and a close from the window system (its close box, its
// key). The program's own close() is no input: a window the program closes meanwhile still closes.
bool IsInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
        return true;
    case QEvent::Close:
        return event.spontaneous();
    default:
        return false;
    }
}

// The widget a shortcut belongs to when it goes to a QAction or a QShortcut: the first widget that
// shows the action (its menu, its tool bar), else the parent.
QWidget* ShortcutOwner(QObject* receiver) {
    if (auto* action = qobject_cast<QAction*>(receiver))
        for (QObject* shownIn : action->associatedObjects())
            if (auto* widget = qobject_cast<QWidget*>(shownIn))
                return widget;
    return qobject_cast<QWidget*>(receiver->parent());
}

bool Traced(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::Shortcut ||
           type == QEvent::Close;
}

} // namespace

bool TTarvoApplication::InputMayPass(QObject* receiver, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget && event->type() == QEvent::Show && widget->isWindow()) {
        widget->setProperty(kShownInOperation, QVariant::fromValue<qulonglong>(
                                                   CLineOperation::Running() ? CLineOperation::Begun() : 0));
        return true;
    }
    if (!IsInput(*event) || !CLineOperation::Running())
        return true;
    if (!widget) {
        // A window hands its clicks and keys on to its widgets, which are asked then. A shortcut goes
        // to its QAction or QShortcut and is input to the widget that holds it.
        if (event->type() != QEvent::Shortcut)
            return true;
        widget = ShortcutOwner(receiver);
    }
    if (widget) {
        // A box the operation shows takes its answer.
        const QVariant shownIn = widget->window()->property(kShownInOperation);
        if (shownIn.isValid() && shownIn.toULongLong() == CLineOperation::Begun())
            return true;
        if (event->type() == QEvent::Close &&
            CLineOperation::InputAllowed(CLineOperation::WindowCloses(widget->objectName().toStdString())))
            return true;
    }
    if (!receiver->objectName().isEmpty() &&
        CLineOperation::InputAllowed(receiver->objectName().toStdString()))
        return true;
    for (QWidget* named = widget; named; named = named->parentWidget())
        if (!named->objectName().isEmpty() && CLineOperation::InputAllowed(named->objectName().toStdString()))
            return true;
    // A close left accepted would still close the window.
    if (event->type() == QEvent::Close)
        event->ignore();
    if (Traced(event->type()))
        platform::trace("input to " + receiver->objectName().toStdString() +
                        " refused: " + CLineOperation::What() + " runs");
    return false;
}

bool TTarvoApplication::notify(QObject* receiver, QEvent* event) {
    if (!InputMayPass(receiver, event))
        return false;
    std::exception_ptr caught;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        caught = std::current_exception();
    }
    // Sorted out first and shown afterwards: the window's event loop must not run inside a catch
    // block. The exception object lives as long as `caught`.
    const CExceptions* chain = nullptr;
    const std::exception* libraryException = nullptr;
    try {
        std::rethrow_exception(caught);
    } catch (const CExceptions& e) {
        chain = &e;
    } catch (const std::exception& e) {
        libraryException = &e;
    } catch (...) {
    }
    if (chain && !chain->empty() && chain->getFirst().getCode() == 3) {
        // A line that has gone was announced where it was found (the port's line-gone box, then the
        // operation's own message and polling's boxes): its records in the exceptions window would only
        // repeat it, in the words of the driver. A missed reply nobody announced still goes there: an
        // operation cut by it would otherwise end without a word.
        platform::trace("a lost line left an event handler: " + chain->getFirst().getMessage());
    } else if (chain) {
        ShowInExceptionsWindow(*chain);
    } else if (libraryException && handler_) {
        try {
            handler_(receiver, *libraryException);
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TTarvoApplication", EXC_WHERE);
        }
    } else {
        ShowCaughtException(caught, "TTarvoApplication", EXC_WHERE);
    }
    return false;
}

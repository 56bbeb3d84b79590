#include "shell/ui/TTarvoApplication.h"

#include "foundation/CExceptions.h"
#include "platform/Trace.h"
#include "shell/CLineOperation.h"
#include "shell/CatchPattern.h"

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

bool IsInput(QEvent::Type type) {
    switch (type) {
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
    default:
        return false;
    }
}

} // namespace

bool TTarvoApplication::InputMayPass(QObject* receiver, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return true;
    if (event->type() == QEvent::Show && widget->isWindow()) {
        widget->setProperty(kShownInOperation, QVariant::fromValue<qulonglong>(
                                                   CLineOperation::Running() ? CLineOperation::Begun() : 0));
        return true;
    }
    if (!IsInput(event->type()) || !CLineOperation::Running())
        return true;
    // A box the operation shows takes its answer.
    const QVariant shownIn = widget->window()->property(kShownInOperation);
    if (shownIn.isValid() && shownIn.toULongLong() == CLineOperation::Begun())
        return true;
    for (QWidget* named = widget; named; named = named->parentWidget())
        if (!named->objectName().isEmpty() && CLineOperation::InputAllowed(named->objectName().toStdString()))
            return true;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        platform::trace("input to " + widget->objectName().toStdString() +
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

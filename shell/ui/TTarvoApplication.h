#pragma once
// The application object. No exception may cross Qt's event loop, so every delivery is guarded: a
// CExceptions shows its chain, a library exception goes to the installed handler (the main window's
// AppException, with the receiver as sender), anything else becomes one record of text 481. All of it
// honours the exceptions window's open count.
// While a line operation runs (CLineOperation: a search, a restore, a parameter set, a wait that lets
// events run), clicks, keys, shortcuts and the window system's close reach only the widgets the
// operation lets through and the windows opened inside it (its boxes); the rest is refused (traced).
// Repaints, timers, queued calls and the program's own closes go on.

#include <QApplication>

#include <exception>
#include <functional>

class TTarvoApplication : public QApplication {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;

    TTarvoApplication(int& argc, char** argv);
    ~TTarvoApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Installs the handler for library exceptions and returns the one installed before.
    ExceptionHandler SetExceptionHandler(ExceptionHandler handler);
    // The running application object when it is one of ours, else nullptr.
    static TTarvoApplication* Instance();

    // Whether this input event may reach its receiver now (the rule above).
    static bool InputMayPass(QObject* receiver, QEvent* event);

private:
    ExceptionHandler handler_;
};

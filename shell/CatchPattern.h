#pragma once
// How a user-facing handler shows what it caught: in the exceptions window, and only while no such
// window exists, so that a failure repeating under a timer does not stack modal windows. What is not
// shown goes to the trace sink. A core catch site reads:
//
//     try { ... } catch (...) { ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
//     }
//
// The error is not thrown on; the handler goes on after its protected block.

#include "foundation/CExceptions.h"

#include <exception>
#include <string>

// The number of exceptions windows that exist, shown or hidden. The window counts itself in its
// constructor and destructor.
int ExceptionsWindowOpenCount();
void ExceptionsWindowCreated();
void ExceptionsWindowDestroyed();

// Opens the window for the chain, or for a library exception's message, when none exists yet.
// Returns whether it was asked for.
bool ShowInExceptionsWindow(const CExceptions& chain);
bool ShowInExceptionsWindow(const std::string& exceptionMessage);

// A message of the program's own that tells the user what happened (to an instrument, to a recording)
// or what to do. It is no error chain, so the rule above does not hold it back: it is its own box, a
// notice (OK, no icon, never holds its caller, queued from a worker), shown whether an exceptions
// window is open or not. Only the same caption and text still on the screen (shown or queued, not yet
// closed) is not shown again, so that a failure repeating on every pass does not stack boxes; any
// other message is shown. Returns whether it was asked for.
bool ShowUserMessage(const std::string& text, const std::string& caption);

// A CExceptions shows its chain; a std::exception (the libraries' and our platform's) its what();
// anything else one record: text 481, the handler's class, file and line, code 0. Never throws.
void ShowCaughtException(std::exception_ptr caught, const std::string& handlerClass, const std::string& file,
                         int line);

// The text the application-wide handler makes of an exception that left an event handler: the class
// and message of the exception, an empty stack trace and the sender's class (nothing without one).
std::string AppExceptionText(const std::string& exceptionClass, const std::string& message,
                             const std::string& senderClass);

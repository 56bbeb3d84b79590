#pragma once
// The parameter forms' event handlers run through here: what a handler throws (an instrument that
// refuses, a snapshot that cannot be written) is shown in the exceptions window as the application
// shows a failure that leaves a handler, but without unwinding through Qt's widget code, which is not
// built to pass exceptions on.

#include "foundation/ErrorOrigin.h"
#include "shell/CatchPattern.h"

#include <exception>
#include <string>

template <class Handler> void RunHandler(const std::string& handlerClass, Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowCaughtException(std::current_exception(), handlerClass, EXC_WHERE);
    }
}

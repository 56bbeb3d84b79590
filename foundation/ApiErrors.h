#pragma once
// Reports of failed system calls (the serial ports' open, configure, read, write and close).
// Boxes go through the screen seam: called on a worker they are queued or answered at once, never
// waited for.

#include <string>

// The system's text for an errno value, cut at its first line end; "" when it has none.
std::string SystemErrorText(int errorCode);
// Switches the main window's communication timer off, shows the error ("Application Error"), and
// switches the timer back on when it was on before. Safe from any thread.
void ReportApiError(const std::string& operation, int errorCode);
// Returns ok. When false, asks "Continue execution?" with the current errno and its text: No ends the
// program with exit code 1, Yes returns false. Off the user-interface thread it asks nothing: the
// failure is traced and answered Yes.
bool CheckApiResult(bool ok, const std::string& operation);

#pragma once
// Whether the program is shutting down: its window has closed and its devices go. What the devices
// still do on the line then is traced rather than shown, since no one is left to read a box. Safe from
// any thread.

void SetProgramClosing(bool closing);
bool ProgramClosing();

#pragma once
// Opens the shell's dialogs from anywhere in the program.

// The program settings dialog over the main window, modal; destroyed when closed.
void ShowProgramSettings();

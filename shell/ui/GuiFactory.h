#pragma once
// Opens the shell's dialogs from anywhere in the program.

#include <string>

// The program settings dialog over the main window, modal; destroyed when closed.
void ShowProgramSettings();
// The register tool for the device of that serial number, modal; the grid is refreshed after it.
// A serial number that names no device opens nothing.
void ShowRegisterTool(const std::string& serial);
// The about box over the main window, modal; destroyed when closed.
void ShowAboutBox();
// Installs the slave address and tag name dialogs behind SProjectManager's hooks.
void InstallShellDialogs();

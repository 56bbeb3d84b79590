// Program entry: the command line, the text table in its language, the parameter dictionary, then
// the forms in their fixed order, then the event loop. Whatever escapes shows in a plain box; the
// process returns 0. The program takes no options beyond --help and --version (and Qt's own, which
// QApplication takes out of the arguments first); anything else ends it with exit code 2.

#include "devices/TIDTransformer.h"
#include "drivers/TInstMainForm.h"
#include "drivers/ui/TInstStandInForm.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Version.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TTarvoApplication.h"
#include "shell/ui/TfrmMain.h"

#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

void showCritical(const std::string& text) {
    QMessageBox::critical(nullptr, "get Tarvo 5", QString::fromStdString(text));
}

constexpr int kBadArgumentsExit = 2;
constexpr int kUnexpectedArgumentText = 1199;

// The program's own words for an argument nobody takes; the text table may be what is missing.
std::string unexpectedArgumentText() {
    try {
        return GetText(kUnexpectedArgumentText);
    } catch (...) {
        return "Unexpected argument:";
    }
}

// The exit code when the command line ends the program before any window: help and version on
// standard output (0), an argument neither Qt nor we take on standard error with the usage (2).
std::optional<int> handleCommandLine(const QApplication& app) {
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    std::string error;
    if (!parser.parse(app.arguments()))
        error = parser.errorText().toStdString();
    else if (!parser.positionalArguments().isEmpty())
        error = unexpectedArgumentText() + " '" + parser.positionalArguments().front().toStdString() + "'";
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), parser.helpText().toStdString().c_str());
        return kBadArgumentsExit;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toStdString().c_str(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", QApplication::applicationName().toStdString().c_str(), platform::kVersionText);
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    TTarvoApplication app(argc, argv);
    QApplication::setApplicationName("get Tarvo 5");
    QApplication::setApplicationVersion(platform::kVersionText);
    if (const std::optional<int> exitCode = handleCommandLine(app))
        return *exitCode;
    try {
        // The dictionary's labels come from the text table, so the table needs its language first.
        SLanguageManager::GetInstance();
        CreateIDTransformer();
        // The external instrument's window is our own stand-in.
        InstallInstMainFormFactory([](const std::string& language, const std::string& referenceFile) {
            return std::make_unique<TInstStandInForm>(language, referenceFile);
        });
        {
            QtScreenServices screen;
            // Order of the forms: the main window first; the window goes before the screen services,
            // so nothing reaches a dead window afterwards.
            TfrmMain mainWindow;
            screen.setMainWidgets(&mainWindow, mainWindow.statusBar());
            TFormPressureControllerForm pressureControllerForm(&mainWindow);
            mainWindow.show();
            app.exec();
        }
        InstallInstMainFormFactory(nullptr);
        DestroyIDTransformer();
    } catch (const CExceptions& e) {
        showCritical(e.empty() ? std::string() : e.back().getMessage());
    } catch (const std::exception& e) {
        showCritical(e.what());
    } catch (...) {
        showCritical("");
    }
    return 0;
}

// Program entry: builds the screen services and the main window, then runs the event loop.

#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TfrmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtScreenServices screen;
    TfrmMain mainWindow;
    screen.setMainWidgets(&mainWindow, mainWindow.statusBar());
    mainWindow.show();
    int rc = app.exec();
    // The window goes before the screen services, so nothing reaches a dead window afterwards.
    return rc;
}

// Program entry: the text table in its language, the parameter dictionary, then the forms in their
// fixed order, then the event loop. Whatever escapes shows in a plain box; the process returns 0.

#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TTarvoApplication.h"
#include "shell/ui/TfrmMain.h"

#include <QMessageBox>

#include <exception>
#include <memory>
#include <string>

namespace {

void showCritical(const std::string& text) {
    QMessageBox::critical(nullptr, "get Tarvo 5", QString::fromStdString(text));
}

} // namespace

int main(int argc, char** argv) {
    TTarvoApplication app(argc, argv);
    QApplication::setApplicationName("get Tarvo 5");
    try {
        // The dictionary's labels come from the text table, so the table needs its language first.
        SLanguageManager::GetInstance();
        CreateIDTransformer();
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

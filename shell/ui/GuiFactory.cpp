#include "shell/ui/GuiFactory.h"

#include "shell/ui/TFormProgrammSettings.h"
#include "shell/ui/TfrmMain.h"

#include <QApplication>

void ShowProgramSettings() {
    TfrmMain* owner = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmMain*>(widget))
            owner = window;
    if (!owner)
        return;
    TFormProgrammSettings dialog(owner);
    dialog.exec();
}

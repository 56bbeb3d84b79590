/*
 * Opens the shell's modal dialogs over the main window and installs two of them behind the project
 * manager's hooks. The main window is looked up among Qt's top-level widgets each time, and each
 * dialog lives on the stack until its exec returns.
 */
#include "shell/ui/GuiFactory.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "shell/SProjectManager.h"
#include "shell/ui/TAboutBox.h"
#include "shell/ui/TDeviceOverview.h"
#include "shell/ui/TFormChangeTagName.h"
#include "shell/ui/TFormProgrammSettings.h"
#include "shell/ui/TInputValidatorBox.h"
#include "shell/ui/TfRegisterTool.h"
#include "shell/ui/TfrmMain.h"

#include <QApplication>
#include <QLabel>

namespace {

// Returns the last TfrmMain among the top-level widgets, or null if there is none; most callers
// then open nothing.
TfrmMain* mainWindow() {
    TfrmMain* owner = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmMain*>(widget))
            owner = window;
    return owner;
}

} // namespace

void ShowProgramSettings() {
    TfrmMain* owner = mainWindow();
    if (!owner)
        return;
    TFormProgrammSettings dialog(owner);
    dialog.exec();
}

void ShowRegisterTool(const std::string& serial) {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName(serial);
    if (!device)
        return;
    TfrmMain* owner = mainWindow();
    {
        TfRegisterTool tool(owner, device.get());
        tool.exec();
    }
    if (owner)
        owner->RefreshDeviceGrid();
}

void ShowAboutBox() {
    TAboutBox box(mainWindow());
    box.exec();
}

void InstallShellDialogs() {
    SProjectManager* manager = SProjectManager::GetInstance();
    manager->ModbusAddressDialogHook = [] {
        TfrmMain* owner = mainWindow();
        if (!owner)
            return;
        TInputValidatorBox dialog(owner);
        dialog.exec();
    };
    manager->TagNameDialogHook = [] {
        TfrmMain* owner = mainWindow();
        if (!owner)
            return;
        // The callback writes the chosen tag into the overview's tag field, if the main window has
        // an overview.
        TFormChangeTagName dialog(owner, [owner](const std::string& tag) {
            if (TDeviceOverview* overview = owner->Overview())
                overview->txtTagName->setText(QString::fromStdString(tag));
        });
        dialog.exec();
    };
}

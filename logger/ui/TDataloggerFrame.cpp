#include "logger/ui/TDataloggerFrame.h"

#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/CLoggerTabLogic.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TProjectTreeView.h"
#include "logger/ui/TViewLoggerContainer.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include <memory>

namespace {

constexpr const char* kFilter = "Brastell Projekt (*.bprj)|*.bprj";
// A project file that could not be read whole; the shown project stays.
constexpr int kTextNotReadWhole = 1851;

} // namespace

TDataloggerFrame::TDataloggerFrame(QWidget* owner) : TBaseFrame(owner) {
    setObjectName("DataloggerFrame");
    platform::trace("TDataloggerFrame Konstruktor: Erstelle DocDataLoggeRProject");
    Image1->setPixmap(QPixmap(QString::fromStdString(
        (platform::resourcesFolder() / "Images" / "application_scheme_datalogger.bmp").string())));
    for (FileDialogOptions* dialog : {&SaveDialog1, &OpenDialog1}) {
        dialog->defaultExt = "bprj";
        dialog->filter = kFilter;
    }
    SaveDialog1.initialDir = platform::executableFolder().string();
    project_ = new TDocDataLoggerProject(nullptr);
    document_ = project_;
    project_->Open("");
    CreateViews();
    hide();
}

TDataloggerFrame::~TDataloggerFrame() {
    if (menuMerged_)
        if (IMainWindowServices* window = MainWindow())
            window->RemoveFrameMenu(kMenuOwner);
    DeleteViewsAndProject();
}

void TDataloggerFrame::DeleteViewsAndProject() {
    // The views leave the project before it goes; the project stops a recording it still has.
    delete tree_;
    tree_ = nullptr;
    delete container_;
    container_ = nullptr;
    if (project_)
        project_->DetachView(this);
    delete project_;
    project_ = nullptr;
    document_ = nullptr;
}

std::string TDataloggerFrame::GetTitle() {
    return {};
}

void TDataloggerFrame::CreateViews() {
    platform::trace("TDataloggerFrame Konstruktor: Erstelle LoggerContainer");
    container_ = new TViewLoggerContainer(this);
    container_->setGeometry(205, 85, container_->width(), 280);
    platform::trace("TDataloggerFrame Konstruktor: LoggerContainer->SetDocu");
    container_->SetDocument(project_);
    project_->AddView(container_);
    // A run whose end time has passed does not start, and samples not yet saved are asked for before
    // Start clears them. A reopened project keeps its script, not the list computed from it: Start
    // computes it first.
    TDocDataLoggerProject* project = project_;
    container_->Logic().BeforeStart = [project] {
        return CLoggerTabLogic::MayStart(*project, Now()) && CSignalSetupLogic::PrepareScripts(*project);
    };
    // The run controls' captions come from the texts, also for a project opened from a file.
    container_->UpdateLanguage();
    container_->show();
    UpdateCaption();

    platform::trace("TDataloggerFrame Konstruktor: Erstelle TreeView");
    tree_ = new TProjectTreeView(this);
    const QRect box = GroupBox1a->geometry();
    tree_->setGeometry(box.left() + 1, box.top() + 23, box.width() - 2, box.height() - 26);
    tree_->CreateSetupViews();
    tree_->SaveAs = [this] { SaveDocumentAs(); };
    platform::trace("TDataloggerFrame Konstruktor: TreeView->SetDocu");
    tree_->SetDocument(project_);
    project_->AddView(tree_);
    project_->AddView(this);
    tree_->UpdateLanguage();
    tree_->UpdateView();
}

int TDataloggerFrame::GetRunState() const {
    return container_ ? container_->GetRunState() : 2;
}

void TDataloggerFrame::QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) {
    if (container_)
        container_->QueueDeviceWrite(serial, value, orderId);
}

bool TDataloggerFrame::CanClose() {
    return shown_.Settle(project_, [this] { return CLoggerTabLogic::CanClose(project_); });
}

void TDataloggerFrame::OpenFileClicked() {
    shown_.Open(project_, {[this] { return CLoggerTabLogic::MayOpen(project_); },
                           [this] { return Screen().openFileDialog(OpenDialog1); },
                           [this](const std::string& path) { return TakeFile(path); }});
}

bool TDataloggerFrame::OpenFile(const std::string& path) {
    return shown_.Open(project_, {nullptr, [&path] { return std::optional<std::string>(path); },
                                  [this](const std::string& file) { return TakeFile(file); }});
}

bool TDataloggerFrame::TakeFile(const std::string& path) {
    // The file is read into a project of its own, its log files beside the shown project's: the shown
    // project, its views and its log files stay as they are until the file has been read whole.
    auto opened = std::make_unique<TDocDataLoggerProject>(nullptr);
    opened->SetFile(path);
    opened->StageLogFiles();
    bool read = false;
    try {
        read = opened->Open(path);
    } catch (...) {
        opened->DropStagedLogFiles();
        throw;
    }
    if (!read) {
        opened->DropStagedLogFiles();
        Screen().messageBox(GetText(kTextNotReadWhole) + "\n" + path, GetText(103), MsgButtons::Ok,
                            MsgIcon::Warning);
        return false;
    }
    hide();
    DeleteViewsAndProject();
    project_ = opened.release();
    document_ = project_;
    project_->KeepStagedLogFiles();
    CreateViews();
    // The channels' views take the samples read once: the container builds them at this 2024, after
    // the channels took their share of it.
    project_->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    UpdateCaption();
    show();
    return true;
}

FrameMenu TDataloggerFrame::MnuLUT() const {
    FrameMenu menu;
    menu.name = "Datei1";
    menu.caption = GetText(459);
    menu.groupIndex = 4;
    auto* self = const_cast<TDataloggerFrame*>(this);
    menu.items = {{"mnuOpen", GetText(46), [self] { self->OpenFileClicked(); }, true},
                  {"Speichern1", GetText(47), [self] { self->SaveFileClicked(); }, !fileMenuLocked_},
                  {"Speichernunter1", GetText(48), [self] { self->SaveAsFileClicked(); }, !fileMenuLocked_}};
    return menu;
}

void TDataloggerFrame::LockFileMenu() {
    fileMenuLocked_ = true;
    if (IMainWindowServices* window = MainWindow(); window && menuMerged_) {
        window->EnableFrameMenuItem(kMenuOwner, 1, false);
        window->EnableFrameMenuItem(kMenuOwner, 2, false);
    }
}

void TDataloggerFrame::UnlockFileMenu() {
    fileMenuLocked_ = false;
    if (IMainWindowServices* window = MainWindow(); window && menuMerged_) {
        window->EnableFrameMenuItem(kMenuOwner, 1, true);
        window->EnableFrameMenuItem(kMenuOwner, 2, true);
    }
}

void TDataloggerFrame::ShowFrame() {
    Screen().setHourglass(true);
    if (!SProjectManager::GetInstance()->IsSelectedDeviceOff()) {
        TBaseFrame::ShowFrame();
        if (IMainWindowServices* window = MainWindow()) {
            window->MergeFrameMenu(kMenuOwner, MnuLUT());
            menuMerged_ = true;
        }
    }
    Screen().setHourglass(false);
}

bool TDataloggerFrame::MayLeave() {
    return shown_.Settle(project_, [this] { return CLoggerTabLogic::MayLeave(project_); });
}

void TDataloggerFrame::HideFrame() {
    // The main window hides the tab also by itself (after a device failure): the save question
    // belongs to the user's leaving (MayLeave), never to that.
    TBaseFrame::HideFrame();
    if (IMainWindowServices* window = MainWindow(); window && menuMerged_)
        window->RemoveFrameMenu(kMenuOwner);
    menuMerged_ = false;
}

void TDataloggerFrame::UpdateLanguage() {
    // The dictionary first: the tree labels its signals by it.
    try {
        IDTransformer().UpdateLabels();
    } catch (const std::logic_error&) {
        // No dictionary yet: nothing to relabel.
    }
    if (IMainWindowServices* window = MainWindow(); window && menuMerged_)
        window->MergeFrameMenu(kMenuOwner, MnuLUT());
    if (tree_)
        tree_->UpdateLanguage();
    if (container_)
        container_->UpdateLanguage();
}

void TDataloggerFrame::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_SAVE_AS:
        SaveDocumentAs();
        // Still without a name: the user cancelled the dialog.
        if (project_ && !project_->HasFileName())
            project_->DeclineFileName();
        break;
    case WM_DOC_LOCK_FILE_MENU:
        LockFileMenu();
        break;
    case WM_DOC_UNLOCK_FILE_MENU:
        UnlockFileMenu();
        break;
    default:
        TBaseFrame::Dispatch(notification);
        break;
    }
}

#include "mixer/ui/TMixFrame.h"

#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/CLoggerTabLogic.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixerTreeView.h"
#include "mixer/ui/TViewGasLoggerContainer.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include <memory>

namespace {

constexpr const char* kSaveFilter = "Brastell Projekt (*.mix)|*.mix";
constexpr const char* kOpenFilter = "Brastell Projekt Mixtures (*.mix)|*.mix";
// A project file that could not be read whole; the shown project stays.
constexpr int kTextNotReadWhole = 1851;

} // namespace

TMixFrame::TMixFrame(QWidget* owner) : TBaseFrame(owner) {
    setObjectName("MixFrame");
    Image1->setGeometry(199, Image1->y(), 582, Image1->height());
    Image1->setPixmap(QPixmap(QString::fromStdString(
        (platform::resourcesFolder() / "Images" / "application_scheme_mixer.bmp").string())));
    GroupBox1a->move(3, 10);
    SaveDialog1.defaultExt = "mix";
    SaveDialog1.filter = kSaveFilter;
    SaveDialog1.initialDir = platform::executableFolder().string();
    OpenDialog1.defaultExt = "mix";
    OpenDialog1.filter = kOpenFilter;

    mnuLUT_.name = "Datei1";
    mnuLUT_.groupIndex = 4;
    mnuLUT_.items = {
        {"mnuOpen", {}, {}, true}, {"Speichern1", {}, {}, true}, {"Speichernunter1", {}, {}, true}};

    project_ = new TMixDocProject(nullptr);
    document_ = project_;
    project_->Open("");
    CreateViews();
    container_->RebuildChannelViews();
    hide();
}

TMixFrame::~TMixFrame() {
    DeleteViewsAndProject();
}

void TMixFrame::DeleteViewsAndProject() {
    // The views leave the project before it goes; the project stops a mix it still has.
    delete container_;
    container_ = nullptr;
    delete tree_;
    tree_ = nullptr;
    treeControl_ = nullptr;
    if (project_)
        project_->DetachView(this);
    delete project_;
    project_ = nullptr;
    document_ = nullptr;
}

std::string TMixFrame::GetTitle() {
    return {};
}

void TMixFrame::CreateViews() {
    // First of the project's views: the mixing thread's 2039 goes to it, and its Stop ends the run.
    platform::trace("TMixFrame: Erstelle GasLoggerContainer");
    container_ = new TViewGasLoggerContainer(this);
    container_->setGeometry(198, 85, container_->width(), 280);
    // Its texts before its project: with one, a language change builds the channel views anew, which
    // the project's 2024 does (once) when the views are all there.
    container_->UpdateLanguage();
    container_->SetDocument(project_);
    project_->AddView(container_);
    container_->show();
    UpdateCaption();

    platform::trace("TMixFrame: Erstelle TreeView");
    tree_ = new TMixerTreeView(this);
    const QRect box = GroupBox1a->geometry();
    tree_->setGeometry(box.left() + 1, box.top() + 23, box.width() - 2, box.height() - 26);
    tree_->CreateSetupViews();
    tree_->SaveAs = [this] { SaveDocumentAs(); };
    tree_->OpenFile = [this] { OpenFileClicked(); };
    tree_->SetDocument(project_);
    project_->AddView(tree_);
    treeControl_ = tree_->TreeView1;
    project_->AddView(this);
    tree_->UpdateLanguage();
    tree_->UpdateView();
}

bool TMixFrame::CanClose() {
    return shown_.Settle(project_, [this] { return CLoggerTabLogic::CanClose(project_); });
}

bool TMixFrame::MayReplaceProject() {
    // Replacing a project deletes it: never under its mixing thread, and never with changes the
    // user wanted to keep but that could not be saved.
    return CLoggerTabLogic::MayOpen(project_);
}

bool TMixFrame::ReplaceProject(const std::string& path) {
    // The file is read into a project of its own: the shown project and its views stay until the file
    // has been read whole.
    auto opened = std::make_unique<TMixDocProject>(nullptr);
    opened->SetFile(path);
    if (!opened->Open(path)) {
        Screen().messageBox(GetText(kTextNotReadWhole) + "\n" + path, GetText(103), MsgButtons::Ok,
                            MsgIcon::Warning);
        return false;
    }
    hide();
    DeleteViewsAndProject();
    project_ = opened.release();
    document_ = project_;
    CreateViews();
    show();
    // The container builds its channel views at this 2024, after the channels took their share of it
    // (no views yet): each view reads its samples once.
    project_->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    return true;
}

void TMixFrame::OpenFileClicked() {
    shown_.Open(project_, {[this] { return MayReplaceProject(); },
                           [this] { return Screen().openFileDialog(OpenDialog1); },
                           [this](const std::string& path) { return ReplaceProject(path); }});
}

void TMixFrame::LockFileMenu() {
    mnuLUT_.items[1].enabled = false;
    mnuLUT_.items[2].enabled = false;
}

void TMixFrame::UnlockFileMenu() {
    mnuLUT_.items[1].enabled = true;
    mnuLUT_.items[2].enabled = true;
}

void TMixFrame::ShowFrame() {
    Screen().setHourglass(true);
    if (!SProjectManager::GetInstance()->IsSelectedDeviceOff())
        TBaseFrame::ShowFrame();
    Screen().setHourglass(false);
}

bool TMixFrame::MayLeave() {
    return shown_.Settle(project_, [this] { return CLoggerTabLogic::MayLeave(project_); });
}

void TMixFrame::HideFrame() {
    // The save question belongs to the user's leaving (MayLeave, asked while the tab still shows),
    // not to hiding, which the main window also does by itself.
    TBaseFrame::HideFrame();
}

void TMixFrame::UpdateLanguage() {
    mnuLUT_.caption = GetText(459);
    mnuLUT_.items[0].caption = GetText(46);
    mnuLUT_.items[1].caption = GetText(47);
    mnuLUT_.items[2].caption = GetText(48);
    if (tree_)
        tree_->UpdateLanguage();
    if (container_)
        container_->UpdateLanguage();
}

void TMixFrame::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_SAVE_AS:
        HandleSaveRequest();
        break;
    case WM_DOC_NAME_CHANGED:
        UpdateCaption();
        break;
    case WM_DOC_LOCK_FILE_MENU:
        HandleLockFileMenu();
        break;
    case WM_DOC_UNLOCK_FILE_MENU:
        HandleUnlockFileMenu();
        break;
    default:
        TBaseFrame::Dispatch(notification);
        break;
    }
}

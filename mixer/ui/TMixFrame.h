#pragma once
// The gas mixer tab: it owns the one mix project, the mixer tree on its left and the mix container
// with the channel charts and Start, Pause and Stop on its right. Projects are opened and saved
// through the tree's Open and Save buttons; its own file menu is built but not merged into the main
// window's menu bar. It refuses to close, and to open another project, while a mix runs or is paused,
// and opens nothing when the current project's save question is cancelled or its save fails. While a
// question about the project stands, or an Open is under way, closing, leaving and opening are
// refused (CShownDocument).

#include "foundation/IMainWindowServices.h"
#include "foundation/ui/TBaseFrame.h"

class TMixDocProject;
class TMixerTreeView;
class TViewGasLoggerContainer;
class QTreeWidget;
class QWidget;

class TMixFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TMixFrame(QWidget* owner = nullptr);
    ~TMixFrame() override;

    std::string GetTitle() override;
    void CreateViews() override;
    bool CanClose() override;
    // Asked before the user leaves the mixer tab: the save question of a modified project; false
    // (Cancel, or a save that failed) keeps the tab.
    bool MayLeave();
    void HideFrame() override;
    void ShowFrame() override;
    void UpdateLanguage() override;

    void HandleSaveRequest() { SaveDocumentAs(); }
    void HandleLockFileMenu() { LockFileMenu(); }
    void HandleUnlockFileMenu() { UnlockFileMenu(); }
    void LockFileMenu();
    void UnlockFileMenu();

    // The tree's Open and the menu's are one: the chosen file becomes the project's file.
    void OpenFileClicked();
    void SaveAsFileClicked() { SaveDocumentAs(); }
    void SaveFileClicked() { SaveDocument(); }
    void mnuOpenClick() { OpenFileClicked(); }

    TMixDocProject* Project() const { return project_; }
    TMixerTreeView* Tree() const { return tree_; }
    TViewGasLoggerContainer* Container() const { return container_; }
    // The frame's file menu as built (no item is bound to a handler).
    const FrameMenu& MnuLUT() const { return mnuLUT_; }

protected:
    void Dispatch(const TDocNotification& notification) override;

private:
    // Whether the current project may be replaced: not while it mixes or is paused (box 153), and
    // only after its unsaved changes are settled.
    bool MayReplaceProject();
    // Replaces the project by the one in the file, with new views; a file that cannot be read whole
    // leaves the shown project as it was, and box 1851 says so. Whether the file is shown now.
    bool ReplaceProject(const std::string& path);
    void DeleteViewsAndProject();

    TMixDocProject* project_ = nullptr;
    TViewGasLoggerContainer* container_ = nullptr;
    QTreeWidget* treeControl_ = nullptr;
    TMixerTreeView* tree_ = nullptr;
    FrameMenu mnuLUT_;
};

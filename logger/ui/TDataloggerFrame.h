#pragma once
// The data-logger tab: it owns the one logger project, the project tree on its left and the container
// with the channel charts and Start, Pause and Stop on its right, and adds its file menu (Open, Save,
// Save As) to the main window's menu bar while it is shown. It opens a project file into a fresh
// project, refuses to close or to open another project while a recording runs or is paused, and hands
// the main window's set-point writes to its current container. Unsaved changes are asked about when
// the user leaves the tab, opens another project or closes the program, not when the main window
// hides the tab by itself.

#include "foundation/IMainWindowServices.h"
#include "foundation/ui/TBaseFrame.h"
#include "shell/CSetpointEntry.h"

class TDocDataLoggerProject;
class TProjectTreeView;
class TViewLoggerContainer;

class TDataloggerFrame : public TBaseFrame, public ISetpointHandOver {
    Q_OBJECT
public:
    // The owner text of the frame's menu in the main window's menu bar.
    static constexpr const char* kMenuOwner = "DataloggerFrame";

    explicit TDataloggerFrame(QWidget* owner = nullptr);
    ~TDataloggerFrame() override;

    std::string GetTitle() override;
    void CreateViews() override;
    bool CanClose() override;
    // Asked before the user leaves the tab: the save question; false (Cancel) keeps the tab. While a
    // question about the project stands, or an Open is under way, closing, leaving and opening are
    // refused (CShownDocument).
    bool MayLeave();
    void HideFrame() override;
    void ShowFrame() override;
    void UpdateLanguage() override;

    // 1 recording, 2 stopped, 3 paused, -1 opened and not yet ready; 2 without a container.
    int GetRunState() const override;
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) override;

    void OpenFileClicked();
    // Replaces the project by the one in the file, with new views (what Open does once the file is
    // chosen), without the save question. A file that cannot be read whole leaves the shown project,
    // its views, its log files and its modified mark as they were, and box 1851 says so; a damaged
    // section's exception leaves them too. Whether the file is shown now.
    bool OpenFile(const std::string& path);
    void SaveFileClicked() { SaveDocument(); }
    void SaveAsFileClicked() { SaveDocumentAs(); }
    void LockFileMenu();
    void UnlockFileMenu();

    TDocDataLoggerProject* Project() const { return project_; }
    TProjectTreeView* Tree() const { return tree_; }
    TViewLoggerContainer* Container() const { return container_; }
    // The menu as it is merged (tests read it).
    FrameMenu MnuLUT() const;

protected:
    void Dispatch(const TDocNotification& notification) override;

private:
    void DeleteViewsAndProject();
    // OpenFile's reading and replacing, inside an Open.
    bool TakeFile(const std::string& path);

    TDocDataLoggerProject* project_ = nullptr;
    TProjectTreeView* tree_ = nullptr;
    TViewLoggerContainer* container_ = nullptr;
    bool fileMenuLocked_ = false;
    bool menuMerged_ = false;
};

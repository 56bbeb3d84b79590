#pragma once
// The main window: tabs, device grid, port box, status bar and menu, and the main-window seam the
// core reaches it through. What it decides (settings keys, window position, tab sets, close query,
// grid texts) lives in the shell's core classes; the window shows and forwards.

#include "foundation/IMainWindowServices.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CDeviceGridCommands.h"
#include "shell/CDeviceGridModel.h"
#include "shell/CMainMenuCommands.h"
#include "shell/CMainTabs.h"
#include "shell/CPageRoutine.h"
#include "shell/CProgramSettings.h"
#include "shell/IPageRoutineView.h"
#include "shell/ui/TDeviceGridView.h"

#include <QMainWindow>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTabWidget;
class QTimer;
class TDataloggerFrame;
class TDeviceGridTableModel;
class TDocRefDeviceList;
class TLUTBaseFrame;
class TMixFrame;
class TfConnection;
class TParameterFrame;
class CPollScheduler;
class CSetpointEntry;
class TDeviceOverview;

class TfrmMain : public QMainWindow, public IMainWindowServices, public IPageRoutineView {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    // The application-wide handler for a library exception that left an event handler: one record
    // naming the exception's class, its message and the sender's class, in the exceptions window.
    void AppException(QObject* sender, const std::exception& e);

    void LoadSettings();
    void SaveSettings() override;
    void ApplyLanguageTexts();
    std::string GetUpdateLocation();
    void ClearDeviceGrid();

    int GetHysteresis() const { return settings_.Hysteresis; }
    int GetDiagrammBorderWidth() const override { return settings_.DiagrammBorderWidth; }
    int GetMixerLegendSize() const override { return settings_.MixerLegendSize; }
    int GetGraphLegendSize() const override { return settings_.GraphLegendSize; }
    // A frame's menu joins the menu bar before the Extras menu, ordered by group index among the
    // frames' menus; merging again replaces it.
    void MergeFrameMenu(const std::string& owner, const FrameMenu& menu) override;
    void RemoveFrameMenu(const std::string& owner) override;
    void EnableFrameMenuItem(const std::string& owner, int item, bool enabled) override;
    // The window's own component of that name, not one of a document view in its tabs.
    QObject* OwnComponent(const QString& name) const;
    int GetFlowStabilizationTime() const override { return settings_.FlowStabilizationTime; }
    int GetAdjustmentSamplePointFaktorExternalDevice() const override {
        return settings_.AdjustmentSamplePointFaktorExternalDevice;
    }
    void SetHysteresis(int value) { settings_.Hysteresis = value; }
    void SetDiagrammBorderWidth(int value) { settings_.DiagrammBorderWidth = value; }
    void SetMixerLegendSize(int value) { settings_.MixerLegendSize = value; }
    void SetGraphLegendSize(int value) { settings_.GraphLegendSize = value; }
    void SetFlowStabilizationTime(int value) { settings_.FlowStabilizationTime = value; }
    void SetAdjustmentSamplePointFaktorExternalDevice(int value) {
        settings_.AdjustmentSamplePointFaktorExternalDevice = value;
    }
    int GetFilterMode() const { return settings_.FilterMode; }

    // ---- IMainWindowServices
    platform::IniFile& settingsStore() override { return StaticIniFile; }
    std::string comPortText() const override;
    int findComPort(const std::string& portName) const override;
    void selectComPort(int index) override;
    void setComPortText(const std::string& portName) override;
    bool isCommTimerEnabled() const override;
    void setCommTimerEnabled(bool enabled) override;
    int commTimerInterval() const override;
    void setCommTimerInterval(int milliseconds) override;
    void setSetpointFieldText(const std::string& serial, const std::string& text) override;
    void setDeviceGridRowCount(int rows) override;
    void setDeviceGridCell(int column, int row, const std::string& text) override;
    void repaintDeviceGrid() override;
    void RefreshDeviceGrid() override;
    void setDeviceGridEnabled(bool enabled) override;
    void EnableGraphMenu(bool enabled) override;
    void SetStatusText(int panel, const std::string& text) override;
    void EnableSearchControls(bool idle) override;
    void btnSearchEndClick() override;
    bool CheckSerialNumberReadback(int address, const std::string& expectedSerial,
                                   CDeviceNew* device) override;
    void LoadDeviceGrid() override { CommStates().LoadDeviceGrid(); }
    std::string GetExternalReferenceFile() const override { return settings_.ExternalReferenceFile; }
    void SetExternalReferenceFile(const std::string& fileName) override {
        settings_.ExternalReferenceFile = fileName;
    }
    int SetCommState(int state) override { return comm_->SetCommState(state); }
    int GetCommState() const override { return comm_->GetCommState(); }
    std::string deviceGridCell(int column, int row) const override { return grid_.Cell(column, row); }
    int deviceGridCurrentRow() const override { return grid_.CurrentRow(); }
    void setDeviceGridCurrentRow(int row) override { grid_.SetCurrentRow(row); }
    void SetTabSheetVisible(int sheet, bool visible) override;
    bool isSerialMonitorChecked() const override;
    void setSerialMonitorChecked(bool checked) override;
    TDocRefDeviceList* referenceDeviceList() override { return docRefDeviceList_; }
    void ShowReferenceDeviceListWindow() override;

    void TimerCommunicationTimer() { comm_->TimerCommunicationTimer(); }
    void FillDeviceGrid() { comm_->FillDeviceGrid(); }
    void RemoveDevice(const std::string& serial) override { comm_->RemoveDevice(serial); }
    void btnSearchStartClick() { comm_->btnSearchStartClick(); }
    void btnConfigComClick();
    // The page routine of a tab change.
    void ActivatePage(int page) { pageRoutine_->ActivatePage(page); }
    void ShowTabSet() { pageRoutine_->ShowTabSet(); }
    void UpdateGraphControls() { pageRoutine_->UpdateGraphControls(); }
    void OpenGraphWindow();
    void RemoveFailedDevice(const std::string& serial) { gridCommands_->RemoveFailedDevice(serial); }
    // The hysteresis colour of the overview's flow (Timer1, every 500 ms).
    void Timer1Timer();
    CCommStateMachine& CommStates() { return *comm_; }
    CPageRoutine& PageRoutine() { return *pageRoutine_; }
    CDeviceGridCommands& GridCommands() { return *gridCommands_; }

    // ---- IPageRoutineView
    int ActivePage() const override;
    void SetActivePage(int page) override;
    bool IsPageShown(int page) const override;
    void RepaintWindow() override;
    void ShowOverview(const TOverviewValue& value) override;
    void SetGraphButtonEnabled(bool enabled) override;
    void SetGraphMenuEnabled(bool enabled) override;
    void SetFirmwareMenuVisible(bool visible) override;
    CPollScheduler* PollScheduler() { return poll_.get(); }
    CSetpointEntry* SetpointEntry() { return setpoints_.get(); }
    TDeviceOverview* Overview() { return overview_; }

    // Parts the tests look at.
    QPushButton* btnSearchStart = nullptr;
    QPushButton* btnSearchEnd = nullptr;
    QPushButton* btnConfigCom = nullptr;
    QProgressBar* Animate1 = nullptr;
    TfConnection* fConnection = nullptr;
    CDeviceGridModel& DeviceGrid() { return grid_; }
    QTabWidget* pcCtrl = nullptr;
    QComboBox* cboComPort = nullptr;
    TDeviceGridView* StringGridDeviceConnections = nullptr;
    QLabel* LogoBmp = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QTimer* TimerCommunication = nullptr;
    QAction* MenuItemDatei_Beenden = nullptr;
    QAction* MenuItemExtras_ShowSerialMonitor = nullptr;
    QAction* MenuItemExtras_ReferenceDeviceList = nullptr;
    // The grid's context menu and the overview flow's filter menu.
    QMenu* pmStringGridDevice = nullptr;
    QAction* popupMnuRegisterTool = nullptr;
    QAction* MnuDeviceEnabled = nullptr;
    QAction* popupMnuRemoveDevice = nullptr;
    QAction* popupMnuChangeModbusAddress = nullptr;
    QAction* popupMnuAddToReferenceList = nullptr;
    QAction* mnuTagNameChange = nullptr;
    QMenu* pmFilter = nullptr;
    QAction* popupMnuFilterOff = nullptr;
    QAction* popupMnuFilterMedium = nullptr;
    QAction* popupMnuFilterSlow = nullptr;
    QTimer* Timer1 = nullptr;
    // Entries of the main menu and of the search button's menu that the grid and the tabs switch;
    // none until the menus that hold them are built.
    QAction* MenuItemGraph = nullptr;
    QAction* MenuItemFirmwareUpdate = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItemExtras_RegisterTool = nullptr;
    QAction* MenuItemHelpHandbuch = nullptr;
    QAction* MenuItemHelp_Info = nullptr;
    QAction* mnuProgrammSettings = nullptr;
    QAction* MenuItemExtras_UserFeedback = nullptr;
    QAction* MenuItemExtras_Errorreporting = nullptr;
    QMenu* MenuItemDatei = nullptr;
    QMenu* MenuItemExtras = nullptr;
    QMenu* MenuItemHelp = nullptr;
    // The search button's menu.
    QMenu* pmStringGridConnection = nullptr;
    QLabel* lblSearchDeviceOnCom = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* ImgHint = nullptr;
    // Hooks: the about box (GuiFactory's unless a test sets another), the firmware dialog (the real one
    // when empty), the sleeps of the firmware sequence and the port enumeration of ImgHint.
    std::function<void()> ShowAboutBox;
    std::function<int()> FirmwareDialog;
    std::function<void(unsigned)> SleepMs;
    std::function<std::vector<std::string>()> EnumeratePorts;
    CMainMenuCommands& MenuCommands() { return *menuCommands_; }
    void ImgHintClick();
    bool FormCanResize(int newWidth, int newHeight) const;
    TLUTBaseFrame* JustierFrame = nullptr;
    TDataloggerFrame* DataloggerFrame = nullptr;
    TParameterFrame* ParameterFrame = nullptr;
    TMixFrame* MixerFrame = nullptr;
    // Asked by the close query besides the frames' own CanClose (tests make a frame refuse).
    std::function<bool()> adjustFrameCanClose;
    std::function<bool()> loggerFrameCanClose;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MergedMenu {
        QMenu* menu = nullptr;
        int groupIndex = 0;
    };
    std::map<std::string, MergedMenu> frameMenus_;

    void buildForm();
    // A mouse button released over the grid: the row under it becomes current, the click runs, and
    // the right button opens the grid's menu.
    void StringGridDeviceConnectionsMouseUp(const QModelIndex& index, Qt::MouseButton button,
                                            const QPoint& gridPoint, const QPoint& global);
    // A row reached by arrow key is chosen as Enter chooses it.
    void GridRowMovedByKey(const QModelIndex& index);
    void buildGridMenus();
    void buildMainMenu();
    void addOverviewTextComponents();
    QWidget* deviceSheetContent();
    void pmStringGridDevicePopup();
    void setFilterMode(int mode);
    // Runs a menu command; what it throws is shown in the exceptions window.
    void runCommand(const std::function<void()>& command);
    void myFormCreate();
    void FormShow();
    void FormDestroy();
    void ShowTabs(const TTabSheetSet& set);
    std::vector<std::string> portBoxItems() const;

    platform::IniFile StaticIniFile;
    CProgramSettings settings_;
    CMainTabs tabs_;
    CDeviceGridModel grid_;
    TDeviceGridTableModel* gridModel_ = nullptr;
    QWidget* sheets_[CMainTabs::kSheetCount] = {};
    std::unique_ptr<CMainMenuCommands> menuCommands_;
    TDocRefDeviceList* docRefDeviceList_ = nullptr;
    std::exception_ptr startUpFailure_;
    std::function<void(QObject*, const std::exception&)> previousHandler_;
    CContainerCommDevices commDevices_;
    std::unique_ptr<CCommStateMachine> comm_;
    TDeviceOverview* overview_ = nullptr;
    std::unique_ptr<CPollScheduler> poll_;
    std::unique_ptr<CSetpointEntry> setpoints_;
    std::unique_ptr<CPageRoutine> pageRoutine_;
    std::unique_ptr<CDeviceGridCommands> gridCommands_;
    TGridMenuState gridMenu_;
    int PolledRow = 1;
    bool shownOnce_ = false;
    bool destroyed_ = false;
    std::atomic<bool> timerEnabled_{false};
};

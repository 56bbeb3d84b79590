/*
 * Builds the main window's menus, tab sheets, connection page, device grid and timers in code, and
 * wires them to helper objects that hold the logic: the communication state machine, the page
 * routine, the grid commands, the poll scheduler, the set-point entry and the menu commands. These
 * reach back through the window's service interfaces and through hook lambdas set here. The
 * constructor builds the state machine, then the routine and grid commands that depend on it,
 * builds the form, installs the exception handler, loads the settings file, installs the window as
 * main window and runs myFormCreate, which adds the frames, overview and poller. User commands
 * pass CLineOperation::MayStart, mostly through runCommand, and calls from other threads are
 * queued onto the window's thread. The destructor takes things down in a fixed order.
 */
#include "shell/ui/TfrmMain.h"

#include "devices/CDeviceContainer.h"

#include "correction/ui/TLUTBaseFrame.h"
#include "correction/ui/TRefDeviceList.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/IShellDeviceList.h"
#include "foundation/LetEventsRun.h"
#include "foundation/ProgramClosing.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/ui/TView.h"
#include "logger/ui/TDataloggerFrame.h"
#include "mixer/ui/TMixFrame.h"
#include "params/ui/TFormFirmwareUpdate.h"
#include "params/ui/TParameterFrame.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/SerialLine.h"
#include "platform/Trace.h"
#include "pressure/ui/TFormPressureGraph.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CLineOperation.h"
#include "shell/CMainWindowTexts.h"
#include "shell/COverviewPanel.h"
#include "shell/CPollScheduler.h"
#include "shell/CSetpointEntry.h"
#include "shell/CatchPattern.h"
#include "shell/CloseQuery.h"
#include "shell/SProjectManager.h"
#include "shell/ui/GuiFactory.h"
#include "shell/ui/QtTranslations.h"
#include "shell/ui/TDeviceGridDelegate.h"
#include "shell/ui/TDeviceGridTableModel.h"
#include "shell/ui/TDeviceGridView.h"
#include "shell/ui/TDeviceOverview.h"
#include "shell/ui/TFormZoom.h"
#include "shell/ui/TTarvoApplication.h"
#include "shell/ui/TfConnection.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <typeinfo>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TfrmMain::TfrmMain(QWidget* owner)
    : QMainWindow(owner),
      comm_(std::make_unique<CCommStateMachine>(*this, commDevices_, CInstrumentOwners::Instance())) {
    // The page routine and grid commands take the state machine by reference, so they are made
    // after comm_ exists.
    pageRoutine_ = std::make_unique<CPageRoutine>(*this, commDevices_, *comm_, *this);
    gridCommands_ = std::make_unique<CDeviceGridCommands>(*this, commDevices_, *comm_, *pageRoutine_, *this);
    comm_->hooks.ShowTabSet = [this](const TTabSheetSet& set, int page) {
        pageRoutine_->CurrentTabSet = &set;
        pageRoutine_->PageToActivate = page;
        pageRoutine_->ShowTabSet();
    };
    // poll_ is made only in myFormCreate, so the hooks set here check it for null.
    comm_->hooks.PollStep = [this] {
        if (poll_)
            poll_->doStatePolling();
        pageRoutine_->LeavePageOfAnInstrumentThatIsOff();
    };
    comm_->hooks.ClearValueFilter = [this] {
        if (poll_)
            poll_->ClearValueFilter();
    };
    comm_->hooks.RefreshDeviceGrid = [this] { gridCommands_->RefreshDeviceGrid(); };
    comm_->hooks.GridMouseUp = [this](int x, int y) {
        gridCommands_->StringGridDeviceConnectionsMouseUp(x, y);
    };
    buildForm();
    // The handler in place before is kept so the destructor can put it back.
    if (TTarvoApplication* app = TTarvoApplication::Instance())
        previousHandler_ = app->SetExceptionHandler(
            [this](QObject* sender, const std::exception& e) { AppException(sender, e); });
    platform::trace("Main Window Konstruktor");
    setWindowTitle("get Tarvo");
    // The store reads the settings file before the program state is made from it, so the program
    // folders come from the file beside the executable.
    StaticIniFile.setFileName(platform::settingsFilePath());
    StaticIniFile.load();
    // The window is installed as main window before myFormCreate runs, and the connection dialog,
    // which reads the port through MainWindow(), is made last.
    InstallMainWindow(this);
    SProjectManager::GetInstance()->GetGuiState()->setState(0);
    myFormCreate();
    fConnection = new TfConnection(this);
}

TfrmMain::~TfrmMain() {
    // The pressure graph's hook captures this window, so it is cleared first.
    TFormPressureGraph::InstrumentLeftOff() = nullptr;
    // The frames go below; tab changes while the window comes apart must not reach them.
    if (pcCtrl) {
        disconnect(pcCtrl, nullptr, this, nullptr);
        pcCtrl->tabBar()->removeEventFilter(this);
        pcCtrl->removeEventFilter(this);
        for (QWidget* sheet : sheets_)
            if (sheet)
                sheet->removeEventFilter(this);
    }
    // Timer1Timer reads the overview, so its timer stops before the frames and overview go.
    if (Timer1)
        Timer1->stop();
    // FormDestroy runs once: a close that already ran it set destroyed_.
    if (!destroyed_)
        FormDestroy();
    // The overview outlives this body (a child of its sheet); its entry does not.
    if (overview_)
        overview_->SetSetpointEntry(nullptr);
    // previousHandler_ is moved back, so an empty handler from before stays empty.
    if (TTarvoApplication* app = TTarvoApplication::Instance())
        app->SetExceptionHandler(std::move(previousHandler_));
    delete JustierFrame;
    JustierFrame = nullptr;
    platform::trace("Destructor JustierFrame ok");
    // HandOver points at the logger frame (set in myFormCreate), so it is cleared before that
    // frame is deleted.
    if (setpoints_)
        setpoints_->HandOver = nullptr;
    // The frame menus are deleted directly here, not through RemoveFrameMenu's deferred delete.
    for (auto& [owner, merged] : frameMenus_)
        delete merged.menu;
    frameMenus_.clear();
    delete DataloggerFrame;
    DataloggerFrame = nullptr;
    platform::trace("Destructor DataloggerFrame ok");
    delete ParameterFrame;
    ParameterFrame = nullptr;
    platform::trace("Destructor ParameterFrame ok");
    // A failure while the reference list goes is shown in a box (texts 102 and 103) and teardown
    // goes on; the pointer is cleared in both cases.
    if (docRefDeviceList_) {
        try {
            delete docRefDeviceList_;
            platform::trace("Destructor docRefDeviceList ok");
        } catch (...) {
            Screen().messageBox(GetText(102) + "\n", GetText(103), MsgButtons::Ok, MsgIcon::None);
        }
        docRefDeviceList_ = nullptr;
    }
    // The store flushes once more as it goes: device sections saved at the close reach the file.
    try {
        StaticIniFile.flush();
    } catch (const std::exception& e) {
        platform::trace(std::string("settings file not written: ") + e.what());
    }
    // The window uninstalls itself only if it is still the installed one.
    if (MainWindow() == this)
        InstallMainWindow(nullptr);
    // The grid's view and model read the core grid, a member that goes before the base class takes the
    // child widgets down: they go now.
    delete takeCentralWidget();
    // The model is parented to this window and would outlive the view until the base class removes
    // children; the view goes first with the central widget, then the model, so nothing reads the
    // core grid after this.
    delete gridModel_;
    gridModel_ = nullptr;
}

void TfrmMain::buildForm() {
    setObjectName("frmMain");
    move(100, 100);
    resize(1024, 700);
    // The width is fixed; the height grows freely and shrinks down to 595. No maximise button.
    setFixedWidth(1024);
    // The minimum height comes from CMainMenuCommands::kMinHeight.
    setMinimumHeight(CMainMenuCommands::kMinHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    buildMainMenu();

    auto* central = new QSplitter(Qt::Vertical, this);
    pcCtrl = new QTabWidget(central);
    pcCtrl->setObjectName("pcCtrl");
    pcCtrl->setMinimumHeight(409);
    pcCtrl->hide();
    // The names are in sheet-number order, so a tab's index equals its sheet number;
    // SetTabSheetVisible, IsPageShown and ApplyLanguageTexts rely on that.
    static const char* const names[CMainTabs::kSheetCount] = {
        "tsStartUp", "tsConnection", "tsDevice",     "tsDeviceTrelvan", "tsS4_LookupSheet",
        "tsMixer",   "tsJustieren",  "tsDataLogger", "tsParameter"};
    for (int i = 0; i < CMainTabs::kSheetCount; ++i) {
        // The sheets have no parent here; addTab takes them into the tab widget, and each gets the
        // vertical layout the later code adds to.
        sheets_[i] = new QWidget;
        sheets_[i]->setObjectName(names[i]);
        new QVBoxLayout(sheets_[i]);
        // The object name is the tab's text only until ApplyLanguageTexts sets the caption.
        pcCtrl->addTab(sheets_[i], names[i]);
    }

    QWidget* connection = sheets_[tsConnection];
    auto* portRow = new QHBoxLayout;
    cboComPort = new QComboBox(connection);
    cboComPort->setObjectName("cboComPort");
    // The system's ports are offered; a port it does not list (a pty, a by-path name) can be typed.
    cboComPort->setEditable(true);
    // A typed name is not added as an item; setComPortText and LoadSettings add names themselves.
    cboComPort->setInsertPolicy(QComboBox::NoInsert);
    cboComPort->setMinimumWidth(260);
    portRow->addWidget(cboComPort);
    btnConfigCom = new QPushButton(connection);
    btnConfigCom->setObjectName("btnConfigCom");
    btnSearchStart = new QPushButton(connection);
    btnSearchStart->setObjectName("btnSearchStart");
    btnSearchEnd = new QPushButton(connection);
    btnSearchEnd->setObjectName("btnSearchEnd");
    btnSearchEnd->setEnabled(false);
    Animate1 = new QProgressBar(connection);
    Animate1->setObjectName("Animate1");
    // A range of 0 to 0 makes the bar a busy indicator; EnableSearchControls shows it while a
    // search runs.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->hide();
    portRow->addWidget(btnConfigCom);
    portRow->addWidget(btnSearchStart);
    portRow->addWidget(btnSearchEnd);
    portRow->addWidget(Animate1);
    portRow->addStretch();
    // The search and the port's settings touch the line and the device list: none of them while a
    // line operation runs; the stop only while that operation is a search.
    connect(btnSearchStart, &QPushButton::clicked, this, [this] {
        if (CLineOperation::MayStart("btnSearchStart"))
            btnSearchStartClick();
    });
    connect(btnSearchEnd, &QPushButton::clicked, this, [this] {
        // The stop asks under the state machine's stop command name, the one a running search lets
        // through.
        if (CLineOperation::MayStart(CCommStateMachine::kStopSearchCommand))
            btnSearchEndClick();
    });
    connect(btnConfigCom, &QPushButton::clicked, this, [this] {
        if (CLineOperation::MayStart("btnConfigCom"))
            btnConfigComClick();
    });

    // The port box's picture: this system has no device manager, so it lists the serial ports found.
    ImgHint = new QToolButton(connection);
    ImgHint->setObjectName("ImgHint");
    ImgHint->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ImgHint->setAutoRaise(true);
    // Index 1 puts the hint button right after the port box.
    portRow->insertWidget(1, ImgHint);
    connect(ImgHint, &QToolButton::clicked, this, [this] { ImgHintClick(); });
    pmStringGridConnection = new QMenu(this);
    pmStringGridConnection->setObjectName("pmStringGridConnection");
    MenuItem1 = pmStringGridConnection->addAction(QString());
    MenuItem1->setObjectName("MenuItem1");
    // The register tool entry stays hidden until the device menu's popup makes it visible.
    MenuItem1->setVisible(false);
    connect(MenuItem1, &QAction::triggered, this,
            [this] { runCommand([this] { gridCommands_->MenuItemDatei_RegisterToolClick(); }); });
    // A right click on the search button opens the connection menu at the click.
    btnSearchStart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnSearchStart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmStringGridConnection->popup(btnSearchStart->mapToGlobal(at)); });

    lblSearchDeviceOnCom = new QLabel(connection);
    lblSearchDeviceOnCom->setObjectName("lblSearchDeviceOnCom");
    Label2 = new QLabel(connection);
    Label2->setObjectName("Label2");
    Memo1 = new QPlainTextEdit(connection);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(80);
    LogoBmp = new QLabel(connection);
    LogoBmp->setObjectName("LogoBmp");
    // The sheet's layout is the QVBoxLayout made for it in the sheet loop.
    auto* connectionLayout = static_cast<QVBoxLayout*>(connection->layout());
    connectionLayout->addWidget(lblSearchDeviceOnCom);
    connectionLayout->addWidget(Memo1);
    connectionLayout->addWidget(Label2);
    connectionLayout->addLayout(portRow);
    connectionLayout->addStretch();
    connectionLayout->addWidget(LogoBmp, 0, Qt::AlignRight | Qt::AlignBottom);

    StringGridDeviceConnections = new TDeviceGridView(central);
    StringGridDeviceConnections->setObjectName("StringGridDeviceConnections");
    // The model reads the core grid grid_, which is why the destructor deletes it before members
    // go.
    gridModel_ = new TDeviceGridTableModel(grid_, this);
    StringGridDeviceConnections->setModel(gridModel_);
    StringGridDeviceConnections->setItemDelegate(
        new TDeviceGridDelegate(*gridCommands_, StringGridDeviceConnections));
    // The grid's own colour is the system's button-highlight colour.
    QPalette gridPalette = StringGridDeviceConnections->palette();
    // Base is set to the palette's Light colour.
    gridPalette.setColor(QPalette::Base, gridPalette.color(QPalette::Light));
    StringGridDeviceConnections->setPalette(gridPalette);
    StringGridDeviceConnections->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridDeviceConnections->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridDeviceConnections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridDeviceConnections->verticalHeader()->hide();
    StringGridDeviceConnections->verticalHeader()->setDefaultSectionSize(19);
    // The design widths, wider where a header text in the current language needs more.
    StringGridDeviceConnections->FitColumns();
    // When header texts change, as after a language switch, the columns are fitted again.
    connect(gridModel_, &QAbstractItemModel::headerDataChanged, StringGridDeviceConnections,
            &TDeviceGridView::FitColumns);
    // A click's x finds its column by these widths, as the zoom cell's hot spot needs.
    StringGridDeviceConnections->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGridDeviceConnections->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header is 4 pixels taller than the view's header row height.
    StringGridDeviceConnections->horizontalHeader()->setFixedHeight(TDeviceGridView::kHeaderRowHeight + 4);
    StringGridDeviceConnections->setFrameShape(QFrame::NoFrame);
    StringGridDeviceConnections->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(central);

    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName("StatusPanel1");
    statusBar()->addPermanentWidget(StatusPanel1);

    // The communication timer ticks every 50 ms once enabled (FormShow enables it), and a tick
    // runs only when the running line operation allows the tick command.
    TimerCommunication = new QTimer(this);
    TimerCommunication->setObjectName("TimerCommunication");
    TimerCommunication->setInterval(50);
    connect(TimerCommunication, &QTimer::timeout, this, [this] {
        if (CLineOperation::Allows(CCommStateMachine::kTickCommand))
            TimerCommunicationTimer();
    });
    // Timer1 runs every 500 ms from here on; Timer1Timer returns until the overview exists.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    connect(StringGridDeviceConnections, &TDeviceGridView::GridMouseUp, this,
            &TfrmMain::StringGridDeviceConnectionsMouseUp);
    connect(StringGridDeviceConnections, &TDeviceGridView::EnterReleased, this,
            [this] { runCommand([this] { gridCommands_->StringGridDeviceConnectionsKeyUp(13); }); });
    connect(StringGridDeviceConnections, &TDeviceGridView::CurrentRowMovedByKey, this,
            &TfrmMain::GridRowMovedByKey);
    buildGridMenus();
    // The view marks the row the grid holds as current, also one the program chose.
    connect(gridModel_, &TDeviceGridTableModel::GridCurrentRowChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid() && StringGridDeviceConnections->currentIndex().row() != index.row())
                    StringGridDeviceConnections->setCurrentIndex(index);
            });
}

// Refused inside a line operation. A row number below 1 leaves the current row as it is. The grid
// command runs before the right-click popup, so the menu's aboutToShow sees the row the click made
// current.
void TfrmMain::StringGridDeviceConnectionsMouseUp(const QModelIndex& index, Qt::MouseButton button,
                                                  const QPoint& gridPoint, const QPoint& global) {
    if (!CLineOperation::MayStart("StringGridDeviceConnections"))
        return;
    const int row = TDeviceGridTableModel::GridRow(index);
    if (row >= 1)
        grid_.SetCurrentRow(row);
    // The reference capture holds because runCommand calls the lambda before returning.
    runCommand([&] { gridCommands_->StringGridDeviceConnectionsMouseUp(gridPoint.x(), gridPoint.y()); });
    if (button == Qt::RightButton)
        pmStringGridDevice->popup(global);
}

// A row moved by key is handled as an Enter press on the new row; a row below 1 is ignored.
void TfrmMain::GridRowMovedByKey(const QModelIndex& index) {
    if (!CLineOperation::MayStart("StringGridDeviceConnections"))
        return;
    const int row = TDeviceGridTableModel::GridRow(index);
    if (row < 1)
        return;
    grid_.SetCurrentRow(row);
    runCommand([this] { gridCommands_->StringGridDeviceConnectionsKeyUp(13); });
}

// An exception from a command is shown with this window's class name and goes no further.
void TfrmMain::runCommand(const std::function<void()>& command) {
    // The window's commands (the grid's, the menus') touch a line, the device list or open windows
    // that do: none runs inside a line operation.
    if (!CLineOperation::MayStart("main window command"))
        return;
    try {
        command();
    } catch (...) {
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
    }
}

void TfrmMain::buildGridMenus() {
    pmStringGridDevice = new QMenu(this);
    pmStringGridDevice->setObjectName("pmStringGridDevice");
    // Each entry copies its command into the connection and runs it through runCommand, so menu
    // commands follow the same line-operation rule.
    auto entry = [this](QMenu* menu, const char* name, std::function<void()> command) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        return action;
    };
    popupMnuRegisterTool = entry(pmStringGridDevice, "popupMnuRegisterTool",
                                 [this] { gridCommands_->MenuItemDatei_RegisterToolClick(); });
    MnuDeviceEnabled =
        entry(pmStringGridDevice, "MnuDeviceEnabled", [this] { gridCommands_->MnuDeviceEnabledClick(); });
    popupMnuRemoveDevice = entry(pmStringGridDevice, "popupMnuRemoveDevice",
                                 [this] { gridCommands_->popupMnuRemoveDeviceClick(); });
    popupMnuChangeModbusAddress = entry(pmStringGridDevice, "popupMnuChangeModbusAddress",
                                        [this] { gridCommands_->popupMnuChangeModbusAddressClick(); });
    popupMnuAddToReferenceList = entry(pmStringGridDevice, "popupMnuAddToReferenceList",
                                       [this] { gridCommands_->popupMnuAddToReferenceListClick(); });
    mnuTagNameChange =
        entry(pmStringGridDevice, "mnuTagNameChange", [this] { gridCommands_->mnuTagNameChangeClick(); });
    connect(pmStringGridDevice, &QMenu::aboutToShow, this, &TfrmMain::pmStringGridDevicePopup);

    pmFilter = new QMenu(this);
    pmFilter->setObjectName("pmFilter");
    // The group keeps exactly one filter entry checked; setFilterMode picks which.
    auto* filters = new QActionGroup(pmFilter);
    filters->setExclusive(true);
    popupMnuFilterOff =
        entry(pmFilter, "popupMnuFilterOff", [this] { gridCommands_->popupMnuFilterOffClick(); });
    popupMnuFilterMedium =
        entry(pmFilter, "popupMnuFilterMedium", [this] { gridCommands_->popupMnuFilterMediumClick(); });
    popupMnuFilterSlow =
        entry(pmFilter, "popupMnuFilterSlow", [this] { gridCommands_->popupMnuFilterSlowClick(); });
    for (QAction* action : {popupMnuFilterOff, popupMnuFilterMedium, popupMnuFilterSlow}) {
        action->setCheckable(true);
        filters->addAction(action);
    }
    popupMnuFilterOff->setChecked(true);
}

void TfrmMain::pmStringGridDevicePopup() {
    // The grid commands fill gridMenu_ and the items follow it; when runCommand refuses, the items
    // take the values from the previous popup.
    runCommand([this] { gridCommands_->pmStringGridDevicePopup(gridMenu_); });
    popupMnuRegisterTool->setEnabled(gridMenu_.registerToolEnabled);
    popupMnuRegisterTool->setVisible(gridMenu_.registerToolVisible);
    if (MenuItem1)
        MenuItem1->setVisible(gridMenu_.registerToolVisible);
    MnuDeviceEnabled->setText(qs(GetText(gridMenu_.deviceEnabledCaption)));
    popupMnuChangeModbusAddress->setEnabled(gridMenu_.changeAddressEnabled);
    popupMnuChangeModbusAddress->setVisible(gridMenu_.changeAddressVisible);
    popupMnuAddToReferenceList->setEnabled(gridMenu_.addToReferenceEnabled);
    popupMnuAddToReferenceList->setVisible(gridMenu_.addToReferenceVisible);
    mnuTagNameChange->setEnabled(gridMenu_.tagNameEnabled);
    mnuTagNameChange->setVisible(gridMenu_.tagNameVisible);
}

// Mode 1 checks Medium, 2 Slow, any other value Off; a mode of 5 checks Off while FilterMode keeps
// 5.
void TfrmMain::setFilterMode(int mode) {
    settings_.FilterMode = mode;
    if (poll_)
        poll_->Precision().FilterMode = mode;
    QAction* checked = mode == 1 ? popupMnuFilterMedium : mode == 2 ? popupMnuFilterSlow : popupMnuFilterOff;
    checked->setChecked(true);
}

void TfrmMain::myFormCreate() {
    platform::trace("Reload Settings aufrufen");
    // poll_ does not exist yet, so LoadSettings skips the filter mode, which is applied further
    // down once the poller exists; the port box is empty now and is refilled below, so FormShow's
    // LoadSettings selects the port again.
    LoadSettings();

    platform::trace("Referenz Liste Open aufrufen");
    // The reference list is made without a parent; the destructor deletes it.
    if (!docRefDeviceList_)
        docRefDeviceList_ = new TDocRefDeviceList(nullptr);
    const std::string file = docRefDeviceList_->GetPropertyText("File");
    platform::trace(file);
    try {
        docRefDeviceList_->OpenFile(file);
    } catch (...) {
        // A list that can't be read must not keep the program from starting: it starts empty, and
        // the failure is shown once the window is up.
        docRefDeviceList_->GetDevices().clear();
        startUpFailure_ = std::current_exception();
    }
    platform::trace("Referenz Liste myFormCreate fertig");
    platform::trace("myForm Create (device Control)");

    // Each frame fills its sheet's layout and starts hidden; the page routine shows it through the
    // Frames list set further down.
    auto placeFrame = [this](TBaseFrame* frame, TabSheet sheet) {
        sheets_[sheet]->layout()->addWidget(frame);
        // A frame's side bar is as tall as the sheet at the window's design height: no margin to spare.
        sheets_[sheet]->layout()->setContentsMargins(0, 0, 0, 0);
        frame->move(0, 0);
        frame->hide();
    };
    platform::trace("Erstelle JustierFrame");
    JustierFrame = new TLUTBaseFrame(sheets_[tsJustieren]);
    placeFrame(JustierFrame, tsJustieren);
    platform::trace("Erstelle DataloggerFrame");
    DataloggerFrame = new TDataloggerFrame(sheets_[tsDataLogger]);
    placeFrame(DataloggerFrame, tsDataLogger);
    platform::trace("Erstelle ParameterFrame");
    ParameterFrame = new TParameterFrame(sheets_[tsParameter]);
    placeFrame(ParameterFrame, tsParameter);
    overview_ = new TDeviceOverview(deviceSheetContent(), sheets_[tsDeviceTrelvan], pcCtrl, ParameterFrame);
    // Runs after the overview is built so that it finds the components the overview made.
    addOverviewTextComponents();
    // The poller needs the overview, so it is made after it; from here setFilterMode reaches
    // poll_.
    poll_ = std::make_unique<CPollScheduler>(*comm_, *this, commDevices_, *overview_);
    setFilterMode(settings_.FilterMode);
    overview_->txtDeviceInformationFlow->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        overview_->txtDeviceInformationFlow, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pmFilter->popup(overview_->txtDeviceInformationFlow->mapToGlobal(at)); });
    connect(overview_->ButtonGraphModus, &QPushButton::clicked, this,
            [this] { runCommand([this] { OpenGraphWindow(); }); });
    setpoints_ =
        std::make_unique<CSetpointEntry>(*this, commDevices_, CInstrumentOwners::Instance(), *overview_);
    // The set-point entry refreshes the grid through the state machine's hook, the same way as
    // RefreshDeviceGrid.
    setpoints_->RefreshDeviceGrid = [this] {
        if (comm_->hooks.RefreshDeviceGrid)
            comm_->hooks.RefreshDeviceGrid();
    };
    overview_->SetSetpointEntry(setpoints_.get());
    // A set-point entered while a logger recording runs goes to the recording.
    setpoints_->HandOver = DataloggerFrame;
    platform::trace("Erstelle MixerFrame");
    MixerFrame = new TMixFrame(sheets_[tsMixer]);
    placeFrame(MixerFrame, tsMixer);

    // Every sheet is hidden, then the start-up set is shown.
    for (TabSheet sheet : tabs_.TabSheetTable())
        SetTabSheetVisible(sheet, false);
    ShowTabs(tabs_.TabSetStartUp);

    cboComPort->clear();
    for (const std::string& port : platform::enumerateSerialPorts())
        cboComPort->addItem(qs(port));
    // No port is selected until FormShow's LoadSettings picks one from the settings.
    cboComPort->setCurrentIndex(-1);

    ClearDeviceGrid();
    SetStatusText(0, "");
    PolledRow = 1;
    pcCtrl->show();

    const QPixmap logo(qs((platform::resourcesFolder() / "Images" / "Logo.bmp").string()));
    // A missing or unreadable logo leaves the label empty.
    if (!logo.isNull())
        LogoBmp->setPixmap(logo);
    MenuItemExtras_ReferenceDeviceList->setVisible(true);
    MenuItemExtras_ShowSerialMonitor->setVisible(true);

    // Each frame is handed to the page routine as three lambdas: whether it is showing, show it,
    // hide it.
    auto frameOf = [](TBaseFrame* frame) {
        return CPageRoutine::Frame{[frame] { return !frame->isHidden(); }, [frame] { frame->ShowFrame(); },
                                   [frame] { frame->HideFrame(); }};
    };
    pageRoutine_->Frames = {frameOf(JustierFrame), frameOf(DataloggerFrame), frameOf(ParameterFrame),
                            frameOf(MixerFrame)};
    pageRoutine_->LoggerRunState = [this] { return DataloggerFrame ? DataloggerFrame->GetRunState() : 2; };
    pageRoutine_->LoggerMayLeave = [this] { return !DataloggerFrame || DataloggerFrame->MayLeave(); };
    pageRoutine_->MixerMayLeave = [this] { return !MixerFrame || MixerFrame->MayLeave(); };
    pageRoutine_->Setpoints = setpoints_.get();
    pageRoutine_->Poll = poll_.get();
    pageRoutine_->OpenTuningWindow = [this] { TFormPressureGraph::OpenModal(this); };
    // The hook captures this window; the destructor clears it first.
    TFormPressureGraph::InstrumentLeftOff() = [this] { pageRoutine_->ShowInstrumentOff(); };

    gridCommands_->hooks.ClearValueFilter = [this] {
        if (poll_)
            poll_->ClearValueFilter();
    };
    gridCommands_->hooks.OpenAlarmPage = [this] {
        if (!ParameterFrame)
            return;
        ParameterFrame->ShowFrame();
        ParameterFrame->RadioGroupOptionsClick(ParameterFrame->BtnAlarm);
    };
    gridCommands_->hooks.SetFilterMode = [this](int mode) { setFilterMode(mode); };
    gridCommands_->hooks.ShowZoomWindow = [this](const std::string& serial, const std::string& unit,
                                                 const std::string& tag, bool controller) {
        (new TFormZoom(this, grid_, controller, unit, serial, tag))->show();
    };
    gridCommands_->hooks.ShowRegisterTool = [](const std::string& serial) { ::ShowRegisterTool(serial); };
    gridCommands_->hooks.ShowModbusAddressDialog = [] {
        SProjectManager::GetInstance()->ShowModbusAddressDialog();
    };
    gridCommands_->hooks.ShowTagNameDialog = [] { SProjectManager::GetInstance()->ShowTagNameDialog(); };
    InstallShellDialogs();
    // An about box set before is kept; the default is installed only when none is.
    if (!ShowAboutBox)
        ShowAboutBox = [] { ::ShowAboutBox(); };

    // Qt's tab widget has no veto: its tab bar asks the page routine before a user's change, and a
    // change that got through runs the page routine.
    connect(pcCtrl, &QTabWidget::currentChanged, this, [this](int) { pageRoutine_->pcCtrlTabChange(); });
    pcCtrl->tabBar()->installEventFilter(this);
    pcCtrl->installEventFilter(this);
    // The filter watches these two sheets for their Show event.
    sheets_[tsParameter]->installEventFilter(this);
    sheets_[tsDataLogger]->installEventFilter(this);
}

// The filter does nothing until the tab widget and page routine exist. The two watched sheets
// report their showing to the page routine. A left press on another tab goes to the routine and is
// swallowed; a press on the current tab or on no tab passes. Keys that turn pages (arrows, Home
// and End on the bar, Ctrl with Tab, Backtab, PageUp or PageDown) are dropped unless the routine
// reports a change in progress.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (!pcCtrl || !pageRoutine_)
        return QMainWindow::eventFilter(watched, event);
    if (watched == sheets_[tsParameter] || watched == sheets_[tsDataLogger]) {
        if (event->type() == QEvent::Show)
            pageRoutine_->PageShown(watched == sheets_[tsParameter] ? tsParameter : tsDataLogger);
        return QMainWindow::eventFilter(watched, event);
    }
    QTabBar* bar = pcCtrl->tabBar();
    if (watched == bar && event->type() == QEvent::Wheel)
        return true; // the original tab row does not turn pages with the wheel
    if (watched == bar && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int tab = bar->tabAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && tab >= 0 && tab != bar->currentIndex()) {
            // The routine takes the click by the tab's identity: the bar would take the tab under the
            // press after the question, which may have let a recording end and the tab row change.
            pageRoutine_->TabClicked(tab);
            return true;
        }
    }
    if ((watched == bar || watched == pcCtrl) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool turnsPage =
            (watched == bar && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) ||
            (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                      key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown));
        if (turnsPage && !pageRoutine_->pcCtrlChanging())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// FormShow runs on the first showing only; later showings, as after a restore, skip it.
void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    // The info entry is enabled only when an about box was installed.
    MenuItemHelp_Info->setEnabled(static_cast<bool>(ShowAboutBox));
    // This second LoadSettings runs with the port box filled, so the saved port can be selected.
    LoadSettings();
    ApplyLanguageTexts();
    // The request can be refused while the instruments are claimed; see setCommTimerEnabled.
    setCommTimerEnabled(true);
    if (startUpFailure_) {
        // Once the window shows, not from inside its show event.
        QTimer::singleShot(0, this, [this] {
            // std::exchange clears the stored failure, so it is shown once.
            ShowCaughtException(std::exchange(startUpFailure_, nullptr), ClassNameOf(*this), EXC_WHERE);
        });
    }
    platform::trace("Hauptfenster gezeigt");
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closing would take the instruments and their lines from under the operation.
    if (!CLineOperation::MayStart("closing the program")) {
        event->ignore();
        return;
    }
    // Each frame with something to lose adds a named check; a check set from outside replaces the
    // frame's own CanClose for the adjust and logger tabs.
    std::vector<TCloseFrame> frames;
    if (JustierFrame)
        frames.push_back({"the adjust tab", adjustFrameCanClose ? adjustFrameCanClose
                                                                : [this] { return JustierFrame->CanClose(); }});
    if (DataloggerFrame)
        frames.push_back({"the data-logger tab", loggerFrameCanClose
                                                     ? loggerFrameCanClose
                                                     : [this] { return DataloggerFrame->CanClose(); }});
    // A mix that runs or is paused would lose its project under its thread.
    if (MixerFrame)
        frames.push_back({"the mixer tab", [this] { return MixerFrame->CanClose(); }});
    // A refused close leaves the window and settings as they are.
    if (!QueryClose(*this, frames)) {
        event->ignore();
        return;
    }
    // Saved at the accepted close; FormDestroy saves once more when the window is destroyed.
    SaveSettings();
    event->accept();
}

void TfrmMain::FormDestroy() {
    // The flag is set first so the destructor does not run this again.
    destroyed_ = true;
    if (docRefDeviceList_)
        docRefDeviceList_->DeleteAllViews();
    try {
        // A failed save is traced and teardown goes on.
        SaveSettings();
    } catch (const std::exception& e) {
        platform::trace(std::string("settings not saved: ") + e.what());
    }
    // The project manager goes before the device list.
    SProjectManager::DeleteInstance();
    // The device list goes after the settings were saved, since its devices write their own
    // sections there; its drivers close their ports (and switch instruments off without a box).
    SetProgramClosing(true);
    CDeviceContainer::deleteInstance();
    SetProgramClosing(false);
}

void TfrmMain::AppException(QObject* sender, const std::exception& e) {
    // A null sender gives an empty class name.
    const std::string senderClass = sender ? sender->metaObject()->className() : "";
    const CExceptions chain(AppExceptionText(DemangledTypeName(typeid(e)), e.what(), senderClass), "TfrmMain",
                            EXC_WHERE, 0);
    ShowInExceptionsWindow(chain);
}

void TfrmMain::LoadSettings() {
    // The current position is the default for a settings file that has none.
    settings_.Top = y();
    settings_.Left = x();
    settings_.Load(StaticIniFile);
    if (poll_)
        setFilterMode(settings_.FilterMode);
    // Without a primary screen a 1280 by 1024 area is assumed.
    QRect screen(0, 0, 1280, 1024);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry();
    const TWindowPlacement place = CProgramSettings::PlaceWindow(settings_.Left, settings_.Top, width(),
                                                                 height(), screen.width(), screen.height());
    // A centred placement is relative to the available area, so it is offset by the area's origin:
    // with the area starting at y 40 and a centred top of 100, the window goes to y 140.
    move(place.centred ? screen.x() + place.left : place.left,
         place.centred ? screen.y() + place.top : place.top);

    std::vector<std::string> ports = portBoxItems();
    // Any entries the vector holds beyond the box's items after SelectPort are added, so that the
    // chosen index exists in the box.
    const int index = CProgramSettings::SelectPort(ports, settings_.interfaceIndex, settings_.interfacePort);
    for (int i = cboComPort->count(); i < static_cast<int>(ports.size()); ++i)
        cboComPort->addItem(qs(ports[static_cast<std::size_t>(i)]));
    cboComPort->setCurrentIndex(index);
    MenuItemExtras_ShowSerialMonitor->setChecked(settings_.Monitor != 0);
}

void TfrmMain::SaveSettings() {
    settings_.Top = y();
    settings_.Left = x();
    // Both the index and the text are saved, since a typed port has no index of its own in a later
    // port list.
    settings_.interfaceIndex = cboComPort->currentIndex();
    settings_.interfacePort = cboComPort->currentText().toStdString();
    settings_.Monitor = MenuItemExtras_ShowSerialMonitor->isChecked() ? 1 : 0;
    settings_.WriteSettingsFile(StaticIniFile);
}

std::string TfrmMain::GetUpdateLocation() {
    return settings_.GetUpdateLocation(StaticIniFile);
}

void TfrmMain::ApplyLanguageTexts() {
    // Qt's own translations are loaded first, so the language notices sent at the end find them.
    LoadQtTranslations(SLanguageManager::GetLanguage());
    // Each text entry is routed by target. Tab captions go to the tab whose sheet has the entry's
    // name, grid headers are renewed from the grid, and the status text goes to the permanent
    // panel. Any other entry finds its component by name through OwnComponent and sets a hint,
    // memo lines or caption by the component's type; the type checks go from the specific to the
    // general, since a menu and a button are also widgets.
    for (const TMainWindowText& entry : CMainWindowTexts::Entries()) {
        const QString text = qs(CMainWindowTexts::Text(entry));
        switch (entry.target) {
        case TTextTarget::TabCaption:
            for (int i = 0; i < CMainTabs::kSheetCount; ++i)
                if (sheets_[i]->objectName() == qs(entry.component))
                    pcCtrl->setTabText(i, text);
            continue;
        case TTextTarget::GridHeader:
            // The grid takes its header texts itself; the entry's text is not used.
            grid_.UpdateHeaderTexts();
            continue;
        case TTextTarget::StatusPanel:
            StatusPanel1->setText(text);
            continue;
        default:
            break;
        }
        QObject* component = OwnComponent(qs(entry.component));
        if (!component)
            continue; // the start page's: that page is never shown
        if (entry.target == TTextTarget::Hint) {
            if (auto* action = qobject_cast<QAction*>(component)) {
                action->setStatusTip(text);
                action->setToolTip(text);
            } else if (auto* menu = qobject_cast<QMenu*>(component)) {
                menu->menuAction()->setStatusTip(text);
                menu->setToolTip(text);
            } else if (auto* widget = qobject_cast<QWidget*>(component)) {
                widget->setToolTip(text);
            }
        } else if (entry.target == TTextTarget::MemoLines) {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(component)) {
                memo->clear();
                memo->appendPlainText(qs(CMainWindowTexts::MemoText(entry)));
            }
        } else if (auto* action = qobject_cast<QAction*>(component)) {
            action->setText(text);
        } else if (auto* menu = qobject_cast<QMenu*>(component)) {
            menu->setTitle(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(component)) {
            label->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
            group->setTitle(text);
        }
    }
    // The firmware entry is not in the window's text list; it has a number of its own.
    MenuItemFirmwareUpdate->setText(qs(GetText(1410)));
    // The overview's unit and control mode belong to the instrument shown, not to the design.
    if (overview_)
        overview_->UpdateLanguage();
    // The connection dialog exists from the constructor's end, so its texts are renewed with every
    // switch.
    fConnection->UpdateLanguage();
    for (TBaseFrame* frame :
         std::initializer_list<TBaseFrame*>{JustierFrame, DataloggerFrame, ParameterFrame, MixerFrame})
        if (frame)
            frame->UpdateLanguage();
    // Windows the main window does not own (the external reference's stand-in belongs to its driver)
    // renew their texts on Qt's language notice. Qt posts one only where a Qt translation was
    // installed or removed, so it is sent here, at once, for every switch.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this) {
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(window, &change);
        }
}

void TfrmMain::ClearDeviceGrid() {
    grid_.ClearDeviceGrid();
}

void TfrmMain::ShowTabs(const TTabSheetSet& set) {
    for (TabSheet sheet : set.Sheets())
        SetTabSheetVisible(sheet, true);
}

std::vector<std::string> TfrmMain::portBoxItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < cboComPort->count(); ++i)
        items.push_back(cboComPort->itemText(i).toStdString());
    return items;
}

// ---- IMainWindowServices

std::string TfrmMain::comPortText() const {
    // For the editable box this is the text shown, a typed port included.
    return cboComPort->currentText().toStdString();
}

int TfrmMain::findComPort(const std::string& portName) const {
    // -1 when no item has that name.
    return cboComPort->findText(qs(portName));
}

void TfrmMain::selectComPort(int index) {
    cboComPort->setCurrentIndex(index);
}

bool TfrmMain::isCommTimerEnabled() const {
    return timerEnabled_.load();
}

// timerEnabled_ changes at once on any thread, so isCommTimerEnabled reports the request before a
// queued start or stop has run; the QTimer itself is started and stopped only on the window's
// thread.
void TfrmMain::setCommTimerEnabled(bool enabled) {
    // A recording or table processing holds the instruments: whoever asks for the timer now (a
    // correction frame's countdown, a page) must not poll beside it.
    if (enabled && CInstrumentOwners::Instance().IsClaimed())
        enabled = false;
    timerEnabled_ = enabled;
    auto apply = [this, enabled] {
        if (enabled)
            TimerCommunication->start();
        else
            TimerCommunication->stop();
    };
    if (QThread::currentThread() == thread())
        apply();
    else
        QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
}

int TfrmMain::commTimerInterval() const {
    return TimerCommunication->interval();
}

void TfrmMain::setCommTimerInterval(int milliseconds) {
    TimerCommunication->setInterval(milliseconds);
}

void TfrmMain::setSetpointFieldText(const std::string& serial, const std::string& text) {
    // The overview's field lives on this thread; a recording worker's text waits for its turn, and the
    // selection is judged then, when the field is written.
    auto apply = [this, serial, text] {
        if (setpoints_)
            setpoints_->RecordedSetpoint(serial, text);
    };
    if (QThread::currentThread() == thread())
        apply();
    else
        QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
}

void TfrmMain::setDeviceGridRowCount(int rows) {
    grid_.SetRowCount(rows);
}

void TfrmMain::setDeviceGridCell(int column, int row, const std::string& text) {
    grid_.SetCell(column, row, text);
}

void TfrmMain::repaintDeviceGrid() {
    grid_.Repaint();
}

// From another thread the refresh is queued and runs through runCommand, so it waits for any line
// operation and a failure is shown; on the window's thread it runs directly.
void TfrmMain::RefreshDeviceGrid() {
    // A worker that wrote to an instrument must not wait for the grid: its refresh runs in turn.
    // The state machine's hook is the one way in (it runs the grid commands' refresh).
    auto apply = [this] {
        if (comm_->hooks.RefreshDeviceGrid)
            comm_->hooks.RefreshDeviceGrid();
    };
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, apply] { runCommand(apply); }, Qt::QueuedConnection);
        return;
    }
    apply();
}

void TfrmMain::setDeviceGridEnabled(bool enabled) {
    StringGridDeviceConnections->setEnabled(enabled);
}

void TfrmMain::EnableGraphMenu(bool enabled) {
    if (pageRoutine_)
        pageRoutine_->EnableGraphMenu(enabled);
}

void TfrmMain::OpenGraphWindow() {
    pageRoutine_->OpenGraphWindow();
}

void TfrmMain::Timer1Timer() {
    if (!overview_)
        return;
    // The colour is judged from the set-point button's state, the timer state, both overview texts
    // and the hysteresis; Unchanged leaves the colour as it is.
    const COverviewPanel::EFlowColour colour = COverviewPanel::FlowColour(
        overview_->ButtonSollOk->isEnabled(), isCommTimerEnabled(),
        overview_->txtDeviceInformationFlow->text().toStdString(),
        overview_->txtDeviceInformationSetpoint->text().toStdString(), settings_.Hysteresis);
    if (colour != COverviewPanel::EFlowColour::Unchanged)
        overview_->SetFlowRed(colour == COverviewPanel::EFlowColour::Red);
}

// ---- IPageRoutineView

int TfrmMain::ActivePage() const {
    return pcCtrl->currentIndex();
}

void TfrmMain::SetActivePage(int page) {
    // Signals are blocked so the routine's own change does not come back to it through
    // currentChanged.
    const QSignalBlocker quiet(pcCtrl);
    pcCtrl->setCurrentIndex(page);
}

bool TfrmMain::IsPageShown(int page) const {
    // Out-of-range page numbers count as not shown.
    return page >= 0 && page < pcCtrl->count() && pcCtrl->isTabVisible(page);
}

void TfrmMain::RepaintWindow() {
    update();
}

void TfrmMain::ShowOverview(const TOverviewValue& value) {
    overview_->ShowOverview(value);
}

void TfrmMain::SetGraphButtonEnabled(bool enabled) {
    overview_->ButtonGraphModus->setEnabled(enabled);
}

void TfrmMain::SetGraphMenuEnabled(bool enabled) {
    if (MenuItemGraph)
        MenuItemGraph->setEnabled(enabled);
}

void TfrmMain::SetFirmwareMenuVisible(bool visible) {
    if (MenuItemFirmwareUpdate)
        MenuItemFirmwareUpdate->setVisible(visible);
}

// Panel 0 is the status bar's message area; any other panel number writes the permanent panel with
// text 76 in front, so panel 1 with "COM3" shows text 76 followed by "COM3".
void TfrmMain::SetStatusText(int panel, const std::string& text) {
    if (panel == 0)
        statusBar()->showMessage(qs(text));
    else
        StatusPanel1->setText(qs(GetText(76) + text));
}

void TfrmMain::setComPortText(const std::string& portName) {
    // A name not in the list is appended and selected, so the box always shows the given port.
    int index = cboComPort->findText(qs(portName));
    if (index < 0) {
        cboComPort->addItem(qs(portName));
        index = cboComPort->count() - 1;
    }
    cboComPort->setCurrentIndex(index);
}

// Idle enables the start, settings and port controls and disables the stop; during a search it is
// the other way round and the busy bar shows.
void TfrmMain::EnableSearchControls(bool idle) {
    btnSearchStart->setEnabled(idle);
    btnConfigCom->setEnabled(idle);
    cboComPort->setEnabled(idle);
    btnSearchEnd->setEnabled(!idle);
    Animate1->setVisible(!idle);
}

void TfrmMain::btnSearchEndClick() {
    comm_->btnSearchEndClick();
}

bool TfrmMain::CheckSerialNumberReadback(int address, const std::string& expectedSerial, CDeviceNew* device) {
    return comm_->CheckSerialNumberReadback(address, expectedSerial, device);
}

void TfrmMain::btnConfigComClick() {
    // The state machine gets a function that runs the dialog modally and hands back its settings,
    // none after Cancel.
    comm_->btnConfigComClick([this]() -> std::unique_ptr<CInterfaceSettings> {
        fConnection->exec();
        return fConnection->GetSettings();
    });
}

void TfrmMain::SetTabSheetVisible(int sheet, bool visible) {
    // The program's own tab changes are no page changes of the user's.
    const QSignalBlocker quiet(pcCtrl);
    // Sheet numbers outside the tab count are ignored.
    if (sheet >= 0 && sheet < CMainTabs::kSheetCount)
        pcCtrl->setTabVisible(sheet, visible);
}

bool TfrmMain::isSerialMonitorChecked() const {
    return MenuItemExtras_ShowSerialMonitor->isChecked();
}

void TfrmMain::setSerialMonitorChecked(bool checked) {
    MenuItemExtras_ShowSerialMonitor->setChecked(checked);
}

// The frame is deleted on both paths, and an exception goes on to the caller after it.
void TfrmMain::ShowReferenceDeviceListWindow() {
    auto* frame = new TRefDeviceList(nullptr);
    try {
        frame->SetCaptions();
        frame->SetDocument(docRefDeviceList_);
        QDialog* host = frame->GetHostWindow();
        host->move(width() / 2, height() / 2);
        host->setModal(true);
        host->exec();
    } catch (...) {
        delete frame;
        throw;
    }
    delete frame;
}

void TfrmMain::buildMainMenu() {
    // Entries and submenus carry object names, which ApplyLanguageTexts uses to find them; a
    // submenu's own action is named with "Action" added.
    auto entry = [this](QMenu* menu, const char* name, const char* shortcut, bool shown) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QString::fromUtf8(name));
        if (shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        action->setVisible(shown);
        return action;
    };
    auto submenu = [this](const char* name, bool shown) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QString::fromUtf8(name));
        menu->menuAction()->setObjectName(QString::fromUtf8(name) + "Action");
        menu->menuAction()->setVisible(shown);
        return menu;
    };
    MenuItemDatei = submenu("MenuItemDatei", true);
    entry(MenuItemDatei, "MenuItemDatei_Neu", "Ctrl+N", false);
    // Hidden and disabled, these entries still exist under their names for the text list.
    for (const char* name :
         {"MenuItemDatei_Öffnen", "MenuItemDatei_Speichern", "MenuItemDatei_SpeichernUnter",
          "MenuItemDatei_Drucken", "MenuItemDatei_Druckereinrichtung"})
        entry(MenuItemDatei, name, nullptr, false)->setEnabled(false);
    entry(MenuItemDatei, "MenuItemDatei_Geräte", "Ctrl+D", false);
    MenuItemDatei_Beenden = entry(MenuItemDatei, "MenuItemDatei_Beenden", "Alt+F4", true);
    // The exit entry goes through close(), so closeEvent's rules apply to it.
    connect(MenuItemDatei_Beenden, &QAction::triggered, this, &QWidget::close);
    submenu("ConnectionsItem", false)->setTitle(QStringLiteral("Connections"));
    submenu("MenuItem_System", false);

    MenuItemExtras = submenu("MenuItemExtras", true);
    // menuCommands_ is made at the end of this method, before any menu can be opened.
    connect(MenuItemExtras, &QMenu::aboutToShow, this, [this] { menuCommands_->MenuItemExtrasClick(); });
    MenuItemExtras_RegisterTool = entry(MenuItemExtras, "MenuItemExtras_RegisterTool", "Ctrl+T", false);
    connect(MenuItemExtras_RegisterTool, &QAction::triggered, this,
            [this] { runCommand([this] { gridCommands_->MenuItemDatei_RegisterToolClick(); }); });
    MenuItemExtras_ShowSerialMonitor =
        entry(MenuItemExtras, "MenuItemExtras_ShowSerialMonitor", "Ctrl+M", true);
    MenuItemExtras_ShowSerialMonitor->setCheckable(true);
    // The entry's check mark follows the monitors, so the facade sets it, not the click.
    connect(MenuItemExtras_ShowSerialMonitor, &QAction::triggered, this, [this](bool) {
        // Triggering a checkable action has already flipped the check, so it is flipped back here
        // and stays as it was until the monitors set it.
        MenuItemExtras_ShowSerialMonitor->setChecked(!MenuItemExtras_ShowSerialMonitor->isChecked());
        SProjectManager::GetInstance()->ToggleSerialMonitor();
    });
    MenuItemExtras_ReferenceDeviceList =
        entry(MenuItemExtras, "MenuItemExtras_ReferenceDeviceList", "Ctrl+R", true);
    connect(MenuItemExtras_ReferenceDeviceList, &QAction::triggered, this,
            [this] { runCommand([] { SProjectManager::GetInstance()->ShowReferenceDeviceList(); }); });
    MenuItemGraph = entry(MenuItemExtras, "MenuItemGraph", "Ctrl+G", true);
    MenuItemGraph->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    connect(MenuItemGraph, &QAction::triggered, this, [this] { runCommand([this] { OpenGraphWindow(); }); });
    MenuItemFirmwareUpdate = entry(MenuItemExtras, "MenuItemFirmwareUpdate", nullptr, true);
    connect(MenuItemFirmwareUpdate, &QAction::triggered, this,
            [this] { runCommand([this] { menuCommands_->MenuItemFirmwareUpdateClick(); }); });

    MenuItemHelp = submenu("MenuItemHelp", true);
    MenuItemHelpHandbuch = entry(MenuItemHelp, "MenuItemHelpHandbuch", nullptr, true);
    connect(MenuItemHelpHandbuch, &QAction::triggered, this,
            [] { SProjectManager::GetInstance()->OpenManual(); });
    entry(MenuItemHelp, "MenuItemHelpKontakt", nullptr, false);
    MenuItemHelp->addSeparator();
    MenuItemHelp_Info = entry(MenuItemHelp, "MenuItemHelp_Info", nullptr, true);
    connect(MenuItemHelp_Info, &QAction::triggered, this, [this] {
        if (ShowAboutBox)
            runCommand(ShowAboutBox);
    });
    mnuProgrammSettings = entry(MenuItemHelp, "mnuProgrammSettings", nullptr, true);
    mnuProgrammSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(mnuProgrammSettings, &QAction::triggered, this,
            [this] { runCommand([] { ShowProgramSettings(); }); });
    MenuItemHelp->addSeparator();
    MenuItemExtras_UserFeedback = entry(MenuItemHelp, "MenuItemExtras_UserFeedback", nullptr, true);
    MenuItemExtras_UserFeedback->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    connect(MenuItemExtras_UserFeedback, &QAction::triggered, this,
            [this] { menuCommands_->OpenWebForm(TWebForm::UserFeedback, StaticIniFile); });
    MenuItemExtras_Errorreporting = entry(MenuItemHelp, "MenuItemExtras_Errorreporting", nullptr, true);
    MenuItemExtras_Errorreporting->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    connect(MenuItemExtras_Errorreporting, &QAction::triggered, this,
            [this] { menuCommands_->OpenWebForm(TWebForm::ErrorReport, StaticIniFile); });

    // Key preview: F1 anywhere in the window opens the manual.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName("F1");
    // The shortcut works while any widget of this window has focus.
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { menuCommands_->FormKeyUp(CMainMenuCommands::kKeyF1); });

    TMainMenuHost host;
    host.setCommTimerEnabled = [this](bool on) { setCommTimerEnabled(on); };
    // A dialog set in FirmwareDialog replaces the update dialog; otherwise the dialog runs with
    // the update location and can switch to page 1, and the ports it returns go back with its
    // result.
    host.showFirmwareDialog = [this]() -> TFirmwareDialogResult {
        if (FirmwareDialog)
            return FirmwareDialog();
        std::vector<CInterfaceSettings> searchPorts;
        const int result = ShowFirmwareUpdateDialog(
            this, GetUpdateLocation(), [this] { ActivatePage(1); }, &searchPorts);
        return {result, std::move(searchPorts)};
    };
    // A sleep set in SleepMs replaces the platform's sleep.
    host.sleepMs = [this](unsigned ms) {
        if (SleepMs)
            SleepMs(ms);
        else
            platform::sleepMs(ms);
    };
    host.activatePage = [this](int page) { ActivatePage(page); };
    host.processEvents = [] { LetEventsRun(); };
    host.searchStart = [this] { btnSearchStartClick(); };
    host.searchPorts = [this](const std::vector<CInterfaceSettings>& ports) { comm_->SearchPorts(ports); };
    // Setting the current communication state again restores the timer to match it.
    host.restoreCommTimer = [this] { comm_->SetCommState(comm_->GetCommState()); };
    host.setRegisterToolEnabled = [this](bool on) { MenuItemExtras_RegisterTool->setEnabled(on); };
    host.setFirmwareEntryEnabled = [this](bool on) { MenuItemFirmwareUpdate->setEnabled(on); };
    host.updateGraphControls = [this] { UpdateGraphControls(); };
    host.openManual = [] { SProjectManager::GetInstance()->OpenManual(); };
    host.openDocument = [](const std::string& address) { return Screen().openDocument(address); };
    menuCommands_ = std::make_unique<CMainMenuCommands>(std::move(host));
}

void TfrmMain::ImgHintClick() {
    // EnumeratePorts, when set, replaces the system's port list.
    const std::vector<std::string> ports =
        EnumeratePorts ? EnumeratePorts() : platform::enumerateSerialPorts();
    // No ports gives text 1362 alone; two ports give text 1361 followed by the two names on lines
    // of their own.
    std::string text = GetText(ports.empty() ? 1362 : 1361);
    for (const std::string& port : ports)
        text += "\n" + port;
    Screen().showNotice(text, GetText(1360));
}

// The scroll content is made on the first call; later calls find it by its object name.
QWidget* TfrmMain::deviceSheetContent() {
    // The device page holds more than the smallest window shows: it scrolls instead of overlapping.
    if (auto* content = sheets_[tsDevice]->findChild<QWidget*>("tsDeviceContent"))
        return content;
    auto* scroll = new QScrollArea(sheets_[tsDevice]);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("tsDeviceContent");
    new QVBoxLayout(content);
    content->layout()->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    sheets_[tsDevice]->layout()->addWidget(scroll);
    return content;
}

// Entries of the two device sheets whose component does not exist get a label, or a read-only memo
// for memo lines. Each sheet gets one host, made on first need: the second series reuses the
// overview's information box when it exists, and the device sheet's host goes beside its
// information box when that box is in the page's column.
void TfrmMain::addOverviewTextComponents() {
    // Components the text list names that the overview pages have not built: they are placed under
    // the pages' own panels, so that every text of the list has its place.
    std::map<int, QWidget*> hosts;
    for (const TMainWindowText& entry : CMainWindowTexts::Entries()) {
        if (entry.sheet != tsDevice && entry.sheet != tsDeviceTrelvan)
            continue;
        if (OwnComponent(qs(entry.component)))
            continue;
        QWidget*& host = hosts[entry.sheet];
        // The second series' information box the overview built takes the rest of its texts.
        if (!host && entry.sheet == tsDeviceTrelvan)
            host = sheets_[entry.sheet]->findChild<QWidget*>("GroupBoxDeviceInformation");
        if (!host) {
            QWidget* sheet = entry.sheet == tsDevice ? deviceSheetContent() : sheets_[entry.sheet];
            host = entry.sheet == tsDeviceTrelvan ? static_cast<QWidget*>(new QGroupBox(sheet))
                                                  : new QWidget(sheet);
            if (entry.sheet == tsDeviceTrelvan)
                host->setObjectName("GroupBoxDeviceInformation");
            new QVBoxLayout(host);
            auto* column = qobject_cast<QBoxLayout*>(sheet->layout());
            QWidget* box =
                entry.sheet == tsDevice ? sheet->findChild<QWidget*>("gboDeviceInformation") : nullptr;
            if (column && box && column->indexOf(box) >= 0) {
                // Beside the information box, in the width its controls leave free: below it the page
                // would be taller than the window shows.
                const int at = column->indexOf(box);
                // takeAt returns the layout item holding the box; deleting it frees the item, not
                // the box, which goes into the new row.
                delete column->takeAt(at);
                auto* row = new QHBoxLayout;
                row->addWidget(box);
                row->addWidget(host, 1);
                column->insertLayout(at, row);
            } else {
                sheet->layout()->addWidget(host);
            }
            if (OwnComponent(qs(entry.component)))
                continue;
        }
        QWidget* made = nullptr;
        if (entry.target == TTextTarget::MemoLines) {
            auto* memo = new QPlainTextEdit(host);
            memo->setReadOnly(true);
            // Beside the information box the memo has the box's height.
            if (entry.sheet != tsDevice)
                memo->setMaximumHeight(90);
            made = memo;
        } else {
            made = new QLabel(host);
        }
        made->setObjectName(qs(entry.component));
        // In the second series' information box each takes a row of its own below the values.
        if (auto* grid = qobject_cast<QGridLayout*>(host->layout()))
            grid->addWidget(made, grid->rowCount(), 0, 1, 2);
        else
            host->layout()->addWidget(made);
    }
}

bool TfrmMain::FormCanResize(int newWidth, int newHeight) const {
    return CMainMenuCommands::FormCanResize(width(), height(), newWidth, newHeight);
}

void TfrmMain::MergeFrameMenu(const std::string& owner, const FrameMenu& frameMenu) {
    // A menu the owner merged before is removed first, so each owner has at most one.
    RemoveFrameMenu(owner);
    auto* menu = new QMenu(QString::fromStdString(frameMenu.caption), this);
    menu->setObjectName(QString::fromStdString(frameMenu.name));
    menu->menuAction()->setObjectName(QString::fromStdString(frameMenu.name) + "Action");
    for (const FrameMenuItem& item : frameMenu.items) {
        QAction* action = menu->addAction(QString::fromStdString(item.caption));
        action->setObjectName(QString::fromStdString(item.name));
        action->setEnabled(item.enabled);
        if (item.command)
            connect(action, &QAction::triggered, this, [command = item.command] {
                // A frame command is refused inside a line operation, as runCommand would refuse
                // it.
                if (CLineOperation::MayStart("frame menu"))
                    command();
            });
    }
    // Before the first frame menu of a higher group index, else before Extras.
    QAction* before = MenuItemExtras ? MenuItemExtras->menuAction() : nullptr;
    int beforeGroup = 1 << 30;
    for (const auto& [other, merged] : frameMenus_)
        if (merged.groupIndex > frameMenu.groupIndex && merged.groupIndex < beforeGroup) {
            beforeGroup = merged.groupIndex;
            before = merged.menu->menuAction();
        }
    menuBar()->insertMenu(before, menu);
    frameMenus_[owner] = {menu, frameMenu.groupIndex};
}

void TfrmMain::RemoveFrameMenu(const std::string& owner) {
    auto found = frameMenus_.find(owner);
    if (found == frameMenus_.end())
        return;
    menuBar()->removeAction(found->second.menu->menuAction());
    // The menu is deleted once control returns to the event loop, not at once.
    found->second.menu->deleteLater();
    frameMenus_.erase(found);
}

void TfrmMain::EnableFrameMenuItem(const std::string& owner, int item, bool enabled) {
    auto found = frameMenus_.find(owner);
    if (found == frameMenus_.end())
        return;
    const QList<QAction*> actions = found->second.menu->actions();
    // Item numbers outside the menu's actions are ignored.
    if (item >= 0 && item < actions.size())
        actions[item]->setEnabled(enabled);
}

QObject* TfrmMain::OwnComponent(const QString& name) const {
    // The document views and frames in the tabs reuse some of the window's names (a "Label2" in the
    // logger tab's container and in each correction frame): those are not the window's.
    for (QObject* candidate : findChildren<QObject*>(name)) {
        bool inView = false;
        for (QObject* up = candidate->parent(); up && !inView; up = up->parent())
            inView = qobject_cast<TDocFrame*>(up) != nullptr;
        if (!inView)
            return candidate;
    }
    return nullptr;
}

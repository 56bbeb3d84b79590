/*
 * One correction frame: a header with the operator's name, date and file name, the lookup table
 * editor, four action buttons, and a balloon with deviation text over the grid. SetDocument
 * registers the frame as a view of its document, and Dispatch routes the document's update and
 * name messages to the header fields. ShowFrame locates and reopens the file, refreshes the views
 * and merges the menu; HideFrame stops a measurement, commits the table and removes the menu. Each
 * action runs through RunAction: the logic checks it, a TFormProcess window runs modally, and the
 * logic's AfterAction sets the new button bits. measuringLocked_ gates the buttons, menu commands,
 * operator writes and balloons.
 */
#include "correction/ui/TLutKorrektur.h"

#include "Justierung/TDocLookup.h"
#include "correction/CStoredTableFit.h"
#include "correction/ui/TFormProcess.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/DocumentMessages.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/BalloonFit.h"
#include "foundation/ui/LanguageDates.h"
#include "shell/CatchPattern.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// The time after which balloonTimer_ closes a balloon, in milliseconds: five seconds.
constexpr int kBalloonMs = 5000;
// "Ihr Name": the label of the operator field, and what the field shows while nobody is named.
constexpr int kOperatorPlaceholderText = 287;

} // namespace

TLutKorrektur::TLutKorrektur(QWidget* owner) : TDocFrame(owner) {
    setObjectName("LutKorrektur");
    resize(760, 400);

    GroupBox1 = new QGroupBox("Kalibrationsliste", this);
    GroupBox1->setObjectName("GroupBox1");
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(GroupBox1);

    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName("Label1");
    // The field starts with the placeholder text; ShowOperatorName and EnteredOperatorName
    // translate between it and TDocLookup::NoOperatorName.
    OpName = new QLineEdit(QString::fromStdString(GetText(kOperatorPlaceholderText)), GroupBox1);
    OpName->setObjectName("OpName");
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName("Label2");
    OpDate = new QLineEdit(GroupBox1);
    OpDate->setObjectName("OpDate");
    OpDate->setMaximumWidth(110);
    LabelFilename = new QLabel(GroupBox1);
    LabelFilename->setObjectName("LabelFilename");
    FileName = new QLabel(GroupBox1);
    FileName->setObjectName("FileName");
    FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // editingFinished comes on Return or on losing focus; OpNameExit then writes both the name and
    // the date fields, unless a measurement holds the lock.
    connect(OpName, &QLineEdit::editingFinished, this, &TLutKorrektur::OpNameExit);

    auto* header = new QHBoxLayout;
    header->addWidget(Label1);
    header->addWidget(OpName, 1);
    header->addSpacing(8);
    header->addWidget(Label2);
    header->addWidget(OpDate);
    header->addSpacing(8);
    header->addWidget(LabelFilename);
    header->addWidget(FileName, 2);
    headerLayout_ = header;

    TViewLookupEditor1 = new TViewLookupEditor(GroupBox1);
    TViewLookupEditor1->setObjectName("TViewLookupEditor1");
    // Both editor buttons are hidden, though SetMeasuringLock still enables or disables BInsert.
    TViewLookupEditor1->BInsert->hide();
    TViewLookupEditor1->BDel->hide();

    BtnPreview = new QPushButton("Vorschau", GroupBox1);
    BtnPreview->setObjectName("BtnPreview");
    BtnProcess = new QPushButton("Justieren", GroupBox1);
    BtnProcess->setObjectName("BtnProcess");
    BtnUndo = new QPushButton(QString::fromUtf8("Rückgängig"), GroupBox1);
    BtnUndo->setObjectName("BtnUndo");
    btnReturnToBackup = new QPushButton("Default", GroupBox1);
    btnReturnToBackup->setObjectName("btnReturnToBackup");
    Label3 = new QLabel(GroupBox1);
    Label3->setObjectName("Label3");
    Label3->setWordWrap(true);
    connect(BtnPreview, &QPushButton::clicked, this, &TLutKorrektur::BtnPreviewClick);
    connect(BtnProcess, &QPushButton::clicked, this, &TLutKorrektur::BtnProcessClick);
    connect(BtnUndo, &QPushButton::clicked, this, &TLutKorrektur::BtnUndoClick);
    connect(btnReturnToBackup, &QPushButton::clicked, this, &TLutKorrektur::btnReturnToBackupClick);

    auto* side = new QVBoxLayout;
    // Close together: the frames with the most buttons still leave the note below them its lines.
    side->setSpacing(4);
    for (QPushButton* button : {BtnPreview, BtnProcess, BtnUndo, btnReturnToBackup}) {
        button->setMinimumWidth(150);
        side->addWidget(button);
    }
    side->addWidget(Label3);
    side->addStretch(1);
    sideLayout_ = side;

    auto* body = new QHBoxLayout;
    body->addWidget(TViewLookupEditor1, 1);
    body->addLayout(side);
    auto* boxLayout = new QVBoxLayout(GroupBox1);
    boxLayout->addLayout(header);
    boxLayout->addLayout(body, 1);
    boxLayout_ = boxLayout;

    // The balloon's anchor follows the mouse over the grid.
    PanelHintPos = new QWidget(this);
    PanelHintPos->setObjectName("PanelHintPos");
    // A small hidden marker: only its position is used, as the balloon's anchor and for the
    // logic's MarkerMoved check.
    PanelHintPos->setGeometry(0, 0, 10, 5);
    PanelHintPos->setStyleSheet("background: red");
    PanelHintPos->hide();
    // A tool-tip window floats above other widgets instead of being clipped by the frame.
    JvBalloonHint1 = new QLabel(this, Qt::ToolTip);
    JvBalloonHint1->setObjectName("JvBalloonHint1");
    JvBalloonHint1->setWordWrap(true);
    JvBalloonHint1->setStyleSheet(
        "QLabel { background: #ffffe1; border: 1px solid #767676; border-radius: 6px; padding: 4px; }");
    JvBalloonHint1->hide();
    balloonTimer_ = new QTimer(this);
    // Single-shot: a balloon closes once after kBalloonMs, and a new balloon restarts the count.
    balloonTimer_->setSingleShot(true);
    connect(balloonTimer_, &QTimer::timeout, this, &TLutKorrektur::JvBalloonHint1Close);
    QTableWidget* grid = TViewLookupEditor1->StringGrid1;
    grid->setMouseTracking(true);
    grid->viewport()->setMouseTracking(true);
    // Tracking on both the grid and its viewport delivers mouse moves without a pressed button;
    // eventFilter passes them on to the anchor.
    grid->viewport()->installEventFilter(this);
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // The grid reports -1 when no cell is current, and such changes show no balloon; the
        // handler takes the column first.
        if (row >= 0 && column >= 0)
            TViewLookupEditor1StringGrid1SelectCell(column, row);
    });

    // The buttons start from the logic's state bits.
    EnableButtons(logic_.ButtonState());
    // Created hidden: the adjust tab shows one frame at a time with ShowFrame.
    hide();
}

TLutKorrektur::~TLutKorrektur() {
    // The children outlive this destructor (QWidget deletes them later) and may still signal, a line
    // edit losing its focus above all: nothing of theirs reaches the half-destroyed frame.
    TViewLookupEditor1->StringGrid1->viewport()->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The menu's commands point at this frame; then the views leave the document before it goes.
    RemoveMenu();
    DetachFromDocuments();
    // The editor goes before the document it shows, so it never holds a deleted document.
    delete TViewLookupEditor1;
    TViewLookupEditor1 = nullptr;
    // The frame deletes its document last; DocumentDestroyed will have set the pointer to null if
    // the document went first, and then this delete does nothing.
    delete document_;
    document_ = nullptr;
}

// Null is allowed: the frame then has no document, and the handlers that check document_ do
// nothing.
void TLutKorrektur::SetDocument(TDocLookup* document) {
    document_ = document;
    if (!document_)
        return;
    // The frame is registered as a view so that Dispatch receives the document's notifications;
    // the editor then gets the same document.
    document_->AddView(this);
    TViewLookupEditor1->SetDocument(document_);
}

// Clearing the pointer keeps the handlers from using a deleted document and the destructor from
// deleting it again.
void TLutKorrektur::DocumentDestroyed(TDocument& document) {
    if (&document == document_)
        document_ = nullptr;
}

void TLutKorrektur::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate();
        break;
    case WM_DOC_NAME_CHANGED:
        HandleFileName(notification);
        break;
    default:
        DefaultHandler(notification);
        break;
    }
}

// ---------------------------------------------------------------- buttons and state

void TLutKorrektur::EnableButtons(int state) {
    const bool idle = !measuringLocked_;
    BtnPreview->setEnabled(idle && (state & CLutKorrekturLogic::BitPreview) != 0);
    BtnProcess->setEnabled(idle && (state & CLutKorrekturLogic::BitProcess) != 0);
    BtnUndo->setEnabled(idle && (state & CLutKorrekturLogic::BitUndo) != 0);
    btnReturnToBackup->setEnabled(idle && (state & CLutKorrekturLogic::BitBackup) != 0);
}

// The bits are stored in the logic first, so later refreshes from the lock or the actions show
// them too.
void TLutKorrektur::SetButtonState(int state) {
    logic_.SetButtonState(state);
    EnableButtons(state);
}

// While measuring, the buttons, table editing, the insert button and the three menu commands are
// off, the commands only if the menu is merged; ending the measurement restores the buttons from
// the logic's stored bits.
void TLutKorrektur::SetMeasuringLock(bool measuring) {
    measuringLocked_ = measuring;
    EnableButtons(logic_.ButtonState());
    TViewLookupEditor1->SetEditingLocked(measuring);
    TViewLookupEditor1->BInsert->setEnabled(!measuring);
    if (IMainWindowServices* window = MainWindow(); window && menuMerged_)
        for (int item = 0; item < 3; ++item)
            window->EnableFrameMenuItem(MenuOwner(), item, !measuring);
}

// No document, a negative result from the read, or a value that is not a 32-bit integer all give
// 0.
int TLutKorrektur::CalibrationMode() const {
    if (!document_)
        return 0;
    TPropertyValue mode;
    if (document_->GetProperty(TDocLookup::PropCalibrationMode, mode) < 0)
        return 0;
    const auto* value = std::get_if<std::int32_t>(&mode);
    return value ? *value : 0;
}

// Copies the editor's table as texts indexed [row][column], while Cell takes the column first; a
// negative row count gives an empty grid.
std::vector<std::vector<std::string>> TLutKorrektur::GridTexts() const {
    const CLookupEditorLogic& table = TViewLookupEditor1->Logic();
    std::vector<std::vector<std::string>> grid(static_cast<std::size_t>(std::max(0, table.RowCount())));
    for (int row = 0; row < table.RowCount(); ++row)
        for (int column = 0; column < table.ColCount(); ++column)
            grid[static_cast<std::size_t>(row)].push_back(table.Cell(column, row));
    return grid;
}

// Running the chosen display mode's handler again redraws the table in that mode.
void TLutKorrektur::ReapplyDisplayMode() {
    if (TViewLookupEditor1->Aspercentage1->isChecked())
        TViewLookupEditor1->Aspercentage1Click();
    else
        TViewLookupEditor1->AsAbsoluteValue1Click();
}

// True when the language differs from the one stored at the previous call, and always when it is
// empty; each call stores the current language.
bool TLutKorrektur::LanguageChangedSinceShown() {
    const std::string language = SLanguageManager::GetLanguage();
    const bool changed = language != shownLanguage_ || language.empty();
    shownLanguage_ = language;
    return changed;
}

// ---------------------------------------------------------------- document messages

bool TLutKorrektur::CanClose() {
    // A running measurement blocks the close.
    if (IsMeasuring())
        return false;
    if (!document_)
        return true;
    // Its question from the editor's New or Open may stand: the close waits for its answer.
    if (document_->QuestionOpen())
        return false;
    // If the document has unsaved changes, it asks whether to save them, and its answer decides
    // the close.
    return document_->QuerySaveIfModified();
}

void TLutKorrektur::HandleFileName(const TDocNotification& notification) {
    if (!document_)
        return;
    // The notification carries the new file name; the document is handed to the editor again
    // afterwards.
    FileName->setText(QString::fromStdString(notification.Text()));
    TViewLookupEditor1->SetDocument(document_);
}

void TLutKorrektur::HandleUpdate() {
    if (!document_)
        return;
    ShowOperatorName();
    // The date is kept in the file's form and shown in the language's form by ShowDate.
    ShowDate(document_->GetPropertyText("CreationDate"));
}

void TLutKorrektur::ShowDate(const std::string& fileText) {
    // Keeping the file text lets ApplyOperatorFields tell an untouched date from an edited one.
    shownDate_ = fileText;
    OpDate->setText(LanguageDateOfFileDate(fileText));
}

// Each field is refreshed only when it lacks focus, so text the user is typing is not overwritten.
void TLutKorrektur::ShowOperatorFieldsAgain() {
    if (!OpName->hasFocus())
        ShowOperatorName();
    if (!OpDate->hasFocus())
        ShowDate(shownDate_);
}

void TLutKorrektur::ApplyFileButtons() {
    // Needs a document: whether a last file and a backup file exist sets the logic's file bits,
    // and the buttons then show them.
    Logic().ApplyFileBits(document_->HasLastFile(), document_->HasBackupFile());
    EnableButtons(ButtonState());
}

void TLutKorrektur::ApplyOperatorFields() {
    if (!document_)
        return;
    // Only a change is written, so leaving the field does not make an unchanged table ask to be saved.
    const std::string name = EnteredOperatorName();
    // A date left as shown keeps its text; one the user changed is written in the files' form.
    const QString shown = OpDate->text();
    // The comparison is made with the shown date converted again, not with the raw file text, so
    // an untouched field never goes through a conversion from the language form.
    const std::string date =
        shown == LanguageDateOfFileDate(shownDate_) ? shownDate_ : FileDateOfLanguageDate(shown);
    if (document_->GetPropertyText("OperatorsName") != name)
        document_->SetPropertyByName("OperatorsName", name);
    if (document_->GetPropertyText("CreationDate") != date)
        document_->SetPropertyByName("CreationDate", date);
}

void TLutKorrektur::ShowOperatorName() {
    if (!document_)
        return;
    const std::string stored = document_->GetPropertyText("OperatorsName");
    // The stored marker for "no operator" is shown as the placeholder text.
    OpName->setText(QString::fromStdString(stored == TDocLookup::NoOperatorName ? GetText(kOperatorPlaceholderText)
                                                                                 : stored));
}

std::string TLutKorrektur::EnteredOperatorName() const {
    const std::string entered = OpName->text().toStdString();
    // The reverse of ShowOperatorName: the placeholder text is stored as the no-operator marker.
    return entered == GetText(kOperatorPlaceholderText) ? std::string(TDocLookup::NoOperatorName) : entered;
}

void TLutKorrektur::OpNameExit() {
    // During a measurement the fields are not written.
    if (!measuringLocked_)
        ApplyOperatorFields();
}

// ---------------------------------------------------------------- showing and hiding

void TLutKorrektur::ShowFrame() {
    // The frame is shown and retranslated if the language changed since its last showing. With an
    // instrument selected, the document then locates its file and reopens it, and a failed open or
    // a different file counts as a replaced table.
    const HourglassScope hourglass;
    show();
    if (LanguageChangedSinceShown())
        UpdateLanguage();
    TViewLookupEditor1->show();
    if (!document_)
        return;
    // Without an instrument there is no file to locate: the table stays as it was, and no default
    // table is made that would have to ask for a file name.
    if (CDeviceContainer::getInstance()->getSelectedDevice()) {
        const std::string before = document_->GetPropertyText("File");
        document_->LocateFile();
        const std::string file = document_->GetPropertyText("File");
        // For example, reopening the same file keeps the button state, while a new file, or one
        // that fails to open, resets it through TableReplaced.
        if (!CStoredTableFit::OpenFile(*document_, file) || file != before)
            TableReplaced();
    }
    // Sent even without an instrument, so all views show the document's current name and header
    // fields.
    document_->UpdateAllViews(WM_DOC_NAME_CHANGED, true, nullptr);
    document_->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    MergeMenu();
}

void TLutKorrektur::HideFrame() {
    // A measurement never outlives the frame's showing: it ends as its Stop ends it.
    if (IsMeasuring())
        StopMeasurement();
    // The balloon and its timer go with the frame, the table is committed to the document, and the
    // menu is removed.
    JvBalloonHint1Close();
    hide();
    TViewLookupEditor1->HideView();
    if (document_)
        document_->Commit();
    RemoveMenu();
}

// ---------------------------------------------------------------- menu

std::string TLutKorrektur::MenuOwner() const {
    // The object name is the key for merging, enabling and removing this frame's menu in the main
    // window.
    return objectName().toStdString();
}

// Built anew for each merge, so the items' enabled flags follow the lock at that moment; the three
// items run new1Click, open1Click and save1Click, matching indexes 0 to 2 in SetMeasuringLock.
FrameMenu TLutKorrektur::MnuLUT() const {
    FrameMenu menu;
    menu.name = "Justieren";
    menu.caption = GetText(menuText_);
    menu.groupIndex = 4;
    // const_cast lets the lambdas call the non-const handlers later, when a command is chosen.
    auto* self = const_cast<TLutKorrektur*>(this);
    const bool enabled = !measuringLocked_;
    menu.items = {{"Neu1", GetText(455), [self] { self->new1Click(); }, enabled},
                  {"Oeffnen1", GetText(456), [self] { self->open1Click(); }, enabled},
                  {"Speichernunter1", GetText(457), [self] { self->save1Click(); }, enabled}};
    return menu;
}

void TLutKorrektur::MergeMenu() {
    // menuMerged_ is set only when a main window exists, so RemoveMenu and SetMeasuringLock touch
    // the menu only after a merge.
    if (IMainWindowServices* window = MainWindow()) {
        window->MergeFrameMenu(MenuOwner(), MnuLUT());
        menuMerged_ = true;
    }
}

void TLutKorrektur::RemoveMenu() {
    if (!menuMerged_)
        return;
    if (IMainWindowServices* window = MainWindow())
        window->RemoveFrameMenu(MenuOwner());
    // The flag is cleared even when no main window is found, so the next ShowFrame merges the menu
    // again.
    menuMerged_ = false;
}

void TLutKorrektur::TableReplaced() {
    // A new table resets the logic's button state, and the buttons follow.
    logic_.TableReplaced();
    EnableButtons(logic_.ButtonState());
}

void TLutKorrektur::new1Click() {
    // Checked here as well as by the disabled menu item; the editor's New replaces the table.
    if (measuringLocked_)
        return;
    TViewLookupEditor1->Notify({WM_DOC_NEW, {}});
    TableReplaced();
}

void TLutKorrektur::open1Click() {
    if (measuringLocked_)
        return;
    const std::string before = document_ ? document_->GetPropertyText("File") : std::string();
    TViewLookupEditor1->Notify({WM_DOC_OPEN, {}});
    // Only a changed file name counts as a replaced table; an open that leaves the name as it was
    // keeps the state.
    if (document_ && document_->GetPropertyText("File") != before)
        TableReplaced();
}

void TLutKorrektur::save1Click() {
    if (measuringLocked_)
        return;
    // The header fields are written first, so Save as stores what the header shows.
    ApplyOperatorFields();
    TViewLookupEditor1->Notify({WM_DOC_SAVE_AS, {}});
}

// ---------------------------------------------------------------- editor forwarders

void TLutKorrektur::TViewLookupEditor1Button1Click() {
    TViewLookupEditor1->Button1Click();
}

void TLutKorrektur::TViewLookupEditor1Button2Click() {
    TViewLookupEditor1->Button2Click();
}

void TLutKorrektur::TViewLookupEditor1mnuExportAsDatfileClick() {
    TViewLookupEditor1->mnuExportAsDatfileClick();
}

void TLutKorrektur::TViewLookupEditor1mnuExportToClipboardClick() {
    TViewLookupEditor1->mnuExportToClipboardClick();
}

// ---------------------------------------------------------------- the four actions

void TLutKorrektur::BtnPreviewClick() {
    RunAction(CLutKorrekturLogic::EAction::Preview);
}

void TLutKorrektur::BtnProcessClick() {
    try {
        // Only Process catches and shows failures here; the other actions let exceptions pass to
        // their caller.
        RunAction(CLutKorrekturLogic::EAction::Process);
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TLUTKorrektur", EXC_WHERE);
    }
}

void TLutKorrektur::BtnUndoClick() {
    RunAction(CLutKorrekturLogic::EAction::Undo);
}

void TLutKorrektur::btnReturnToBackupClick() {
    RunAction(CLutKorrekturLogic::EAction::ReturnToBackup);
}

int TLutKorrektur::ShowProcessWindow(TFormProcess& window) {
    // Returns the result of exec, which RunAction does not use.
    return window.exec();
}

// Checks the lock and the document, has the logic check the grid, the mode and the instrument, and
// then runs one TFormProcess window for the action. It then reports the outcome to the logic and
// refreshes the buttons and the views.
void TLutKorrektur::RunAction(CLutKorrekturLogic::EAction action) {
    using EAction = CLutKorrekturLogic::EAction;
    if (measuringLocked_ || !document_)
        return;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!CLutKorrekturLogic::PrepareAction(action, GridTexts(), CalibrationMode(), device))
        return;

    // Undo and the return to the backup get a small window with the hourglass held for their whole
    // run; Preview and Process cover the group box.
    const bool small = action == EAction::Undo || action == EAction::ReturnToBackup;
    std::unique_ptr<HourglassScope> hourglass;
    if (small)
        hourglass = std::make_unique<HourglassScope>();
    bool succeeded = true;
    {
        // The inner scope closes the window before the logic is told the outcome.
        TFormProcess window(nullptr);
        window.SetDocument(document_);
        switch (action) {
        case EAction::Preview:
            window.StartPreview();
            break;
        case EAction::Process:
            window.StartProcess();
            break;
        case EAction::Undo:
            window.StartUndo();
            break;
        case EAction::ReturnToBackup:
            window.StartReturnToBackup();
            break;
        }
        const QPoint box = GroupBox1->mapToGlobal(QPoint(0, 0));
        const QPoint frame = mapToGlobal(QPoint(0, 0));
        // For example, with a group box 600 wide, a small window is 450 by 50, placed 20 right of
        // the box and 80 below the frame's top; a large one is 600 wide and as high as the frame.
        if (small)
            window.setGeometry(box.x() + 20, frame.y() + 80, GroupBox1->width() * 3 / 4, 50);
        else
            window.setGeometry(box.x() - 1, frame.y() - 2, GroupBox1->width(), height());
        window.setWindowTitle(QString::fromStdString(GetText(CLutKorrekturLogic::ProcessCaption(action))));
        if (action != EAction::Preview) {
            // No close box: the operation decides when the window goes.
            window.setWindowFlags((window.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                                  ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
        }
        if (action == EAction::Undo)
            window.Panel1->hide();
        ShowProcessWindow(window);
        // Only Preview can fail here, and the window reports it; the other actions count as
        // succeeded once their window closes.
        succeeded = action != EAction::Preview || window.PreviewSucceeded();
    }
    hourglass.reset();
    logic_.AfterAction(action, succeeded);
    EnableButtons(logic_.ButtonState());
    // Checked again, since DocumentDestroyed can clear the pointer while the window runs.
    if (document_)
        document_->UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
}

bool TLutKorrektur::CheckTable() {
    return CLutKorrekturLogic::CheckTable(GridTexts());
}

bool TLutKorrektur::CheckDeviceType() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    // The selected instrument may be none, and then a null pointer is passed.
    return CLutKorrekturLogic::CheckDeviceType(CalibrationMode(), device.get());
}

// ---------------------------------------------------------------- deviation balloon

void TLutKorrektur::TViewLookupEditor1StringGrid1SelectCell(int column, int row) {
    // The grid row follows a running measurement: no balloons then.
    if (measuringLocked_)
        return;
    const std::string text = CLutKorrekturLogic::DeviationText(
        column, row, GridTexts(), CDeviceContainer::getInstance()->getSelectedDevice());
    // An empty text means there is nothing to show for that cell.
    if (text.empty())
        return;
    // The logic records the anchor's position, and MarkerMoved later compares new positions with
    // it.
    logic_.BalloonShown(PanelHintPos->x(), PanelHintPos->y());
    const QString shown = QString::fromStdString(text);
    JvBalloonHint1->setText(shown);
    // A long text wraps at a readable width; the balloon stays on the screen.
    const QRect screen = BalloonFit::ScreenArea(*PanelHintPos);
    const QMargins frame = JvBalloonHint1->contentsMargins();
    const int padding =
        2 * JvBalloonHint1->margin() + 2 * JvBalloonHint1->indent() + 10; // the style's padding
    // BalloonFit's text width for that screen, plus margins and padding, fixes the width; the
    // height then follows from word wrap at that width.
    JvBalloonHint1->setFixedWidth(BalloonFit::TextWidth(shown, JvBalloonHint1->font(), screen) +
                                  frame.left() + frame.right() + padding);
    JvBalloonHint1->setFixedHeight(JvBalloonHint1->heightForWidth(JvBalloonHint1->width()));
    // Right-up of the anchor.
    const QPoint anchor = PanelHintPos->mapToGlobal(QPoint(PanelHintPos->width(), 0));
    // The wanted top-left sits just above the anchor's top-right corner, and Place moves it within
    // the screen area.
    JvBalloonHint1->move(BalloonFit::Place(*PanelHintPos,
                                           QPoint(anchor.x(), anchor.y() - JvBalloonHint1->height()),
                                           JvBalloonHint1->size(), screen));
    JvBalloonHint1->show();
    // A balloon already showing has its timer started again.
    balloonTimer_->start(kBalloonMs);
}

void TLutKorrektur::TViewLookupEditor1StringGrid1MouseMove(int x, int y) {
    // The anchor sits a little right of and below the pointer, in the frame's coordinates.
    const QPoint inFrame = TViewLookupEditor1->StringGrid1->viewport()->mapTo(this, QPoint(x, y));
    PanelHintPos->move(inFrame.x() + 18, inFrame.y() + 8);
    // If the logic reports that the marker moved away from where the balloon opened, the balloon
    // closes.
    if (logic_.MarkerMoved(PanelHintPos->x(), PanelHintPos->y()))
        JvBalloonHint1Close();
}

void TLutKorrektur::JvBalloonHint1Close() {
    // The timer is stopped so a pending timeout cannot close a later balloon.
    balloonTimer_->stop();
    JvBalloonHint1->hide();
    logic_.BalloonClosed();
}

QString TLutKorrektur::BalloonText() const {
    // Empty while no balloon is shown, whatever text the label still holds.
    return logic_.IsBalloonShown() ? JvBalloonHint1->text() : QString();
}

bool TLutKorrektur::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse moves over the grid's viewport are used, and none is consumed: every event still
    // goes to the base filter.
    if (TViewLookupEditor1 && watched == TViewLookupEditor1->StringGrid1->viewport() &&
        event->type() == QEvent::MouseMove) {
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        TViewLookupEditor1StringGrid1MouseMove(position.x(), position.y());
    }
    return TDocFrame::eventFilter(watched, event);
}

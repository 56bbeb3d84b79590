/*
 * Paints a CLookupEditorLogic table into a QTableWidget and forwards the events of the grid,
 * buttons and menus to that logic. Document notifications arrive through Dispatch, and the column
 * property dialog's arrive through PropertyMessage; updates end in UpdateView, which rebuilds the
 * logic, repaints every cell and refreshes the property rows. Committed cell edits come back from
 * TCellDelegate as queued calls to OnSetEditText. The painting_ flag keeps the grid's own
 * current-cell moves out of the logic's current row, and locked_ makes the editing entry points
 * return at once.
 */
#include "correction/ui/TViewLookupEditor.h"

#include "Justierung/TDocLookup.h"
#include "correction/TExportData.h"
#include "correction/ui/TRefDeviceList.h"
#include "correction/ui/TViewLookupEditProperty.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/TextConversions.h"
#include "shell/ui/TEditInputForm.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Default height of every grid row, set on the vertical header.
constexpr int kRowHeight = 20;

// Looks up a language-table text by number and converts it for Qt.
QString text(int number) {
    return QString::fromStdString(GetText(number));
}

// The grid's cell editor hands its text over when the edit is committed (Enter, another cell, focus
// lost), never while keys are typed: a half-typed number such as "-" or "1," is judged by no one. The
// text is judged after the editor has closed, so that a conversion box never runs inside the editor's
// own event handling.
class TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(TViewLookupEditor* editor) : QStyledItemDelegate(editor), editor_(editor) {}

    // Every cell is edited in a plain QLineEdit, whatever its column.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        (void)option;
        (void)index;
        return new QLineEdit(parent);
    }

    // Writes nothing into the model: a cell's text comes only from the logic, and ShowCell
    // repaints it after OnSetEditText.
    void setModelData(QWidget* widget, QAbstractItemModel* model, const QModelIndex& index) const override {
        (void)model;
        auto* line = qobject_cast<QLineEdit*>(widget);
        if (!line || !index.isValid())
            return;
        const int column = index.column();
        const int row = index.row();
        const QString typed = line->text();
        // A guarded pointer, because the queued call may run after the editor is destroyed, and is
        // then skipped; column, row and text are captured by value, so the call does not depend on
        // the line edit.
        QPointer<TViewLookupEditor> editor = editor_;
        QMetaObject::invokeMethod(
            editor_,
            [editor, column, row, typed] {
                if (editor)
                    editor->OnSetEditText(column, row, typed);
            },
            Qt::QueuedConnection);
    }

private:
    TViewLookupEditor* editor_;
};

} // namespace

TViewLookupEditor::TViewLookupEditor(QWidget* owner) : TDocFrame(owner) {
    setObjectName("ViewLookupEditor");
    // Starts at one cell; PaintGrid sets the real column and row counts from the logic.
    StringGrid1 = new QTableWidget(1, 1, this);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->verticalHeader()->setHighlightSections(false);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key typed in a cell starts an edit, as a double click or the platform's edit key does;
    // SetEditingLocked switches these triggers off.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    StringGrid1->setItemDelegate(new TCellDelegate(this));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the grid's key events, so releases of Delete and Insert reach
    // StringGrid1KeyUp.
    StringGrid1->installEventFilter(this);
    connect(StringGrid1, &QTableWidget::customContextMenuRequested, this, &TViewLookupEditor::ShowPopupAt);
    // Ignored while painting_ is set, so cell moves made by PaintGrid or a popup do not overwrite
    // the logic's current row; a row below 0, meaning no current cell, is ignored too.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!painting_ && row >= 0)
            logic_.SetCurrentRow(row);
    });

    Button1 = new QPushButton("more..", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Reset", this);
    Button2->setObjectName("Button2");
    BInsert = new QPushButton(this);
    BInsert->setObjectName("BInsert");
    BDel = new QPushButton(this);
    BDel->setObjectName("BDel");
    connect(Button1, &QPushButton::clicked, this, &TViewLookupEditor::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TViewLookupEditor::Button2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BInsert);
    buttons->addWidget(BDel);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Menu texts start empty and are filled in by UpdateLanguage at the end of the constructor.
    Aspercentage1 = PopupMenu1->addAction(QString());
    Aspercentage1->setObjectName("Aspercentage1");
    Aspercentage1->setCheckable(true);
    AsAbsoluteValue1 = PopupMenu1->addAction(QString());
    AsAbsoluteValue1->setObjectName("AsAbsoluteValue1");
    AsAbsoluteValue1->setCheckable(true);
    newline1 = PopupMenu1->addAction(QString());
    newline1->setObjectName("newline1");
    deleteline1 = PopupMenu1->addAction(QString());
    deleteline1->setObjectName("deleteline1");
    connect(Aspercentage1, &QAction::triggered, this, &TViewLookupEditor::Aspercentage1Click);
    connect(AsAbsoluteValue1, &QAction::triggered, this, &TViewLookupEditor::AsAbsoluteValue1Click);
    connect(newline1, &QAction::triggered, this, &TViewLookupEditor::newline1Click);
    connect(deleteline1, &QAction::triggered, this, &TViewLookupEditor::deleteline1Click);

    pmRefDevice = new QMenu(this);
    pmRefDevice->setObjectName("pmRefDevice");

    pmExport = new QMenu(this);
    pmExport->setObjectName("pmExport");
    mnuExportAsTextFile = pmExport->addAction(QString());
    mnuExportAsTextFile->setObjectName("mnuExportAsTextFile");
    mnuExportToClipboard = pmExport->addAction(QString());
    mnuExportToClipboard->setObjectName("mnuExportToClipboard");
    mnuExportAsDatfile = pmExport->addAction(QString());
    mnuExportAsDatfile->setObjectName("mnuExportAsDatfile");
    // Hidden until OnContextPopup shows it for a popup whose choice allows a dat file.
    mnuExportAsDatfile->setVisible(false);
    ImportRow1 = pmExport->addAction(QString());
    ImportRow1->setObjectName("ImportRow1");
    // Queued: a failure of an export (an instrument request) goes on to the application's handler, and
    // it must not unwind through the menu's own code on its way there.
    connect(mnuExportAsTextFile, &QAction::triggered, this, &TViewLookupEditor::mnuExportAsTextFileClick,
            Qt::QueuedConnection);
    connect(mnuExportToClipboard, &QAction::triggered, this, &TViewLookupEditor::mnuExportToClipboardClick,
            Qt::QueuedConnection);
    connect(mnuExportAsDatfile, &QAction::triggered, this, &TViewLookupEditor::mnuExportAsDatfileClick,
            Qt::QueuedConnection);
    connect(ImportRow1, &QAction::triggered, this, &TViewLookupEditor::ImportRow1Click, Qt::QueuedConnection);

    // Parented to the editor, so it is destroyed with it; its messages are relayed to
    // PropertyMessage.
    propertyView_ = new TViewLookupEditProperty(this);
    propertyView_->setObjectName("ViewLookupEditProperty");
    connect(propertyView_, &TViewLookupEditProperty::WindowMessage, this,
            &TViewLookupEditor::PropertyMessage);
    export_ = std::make_unique<TExportData>();

    UpdateLanguage();
}

TViewLookupEditor::~TViewLookupEditor() {
    // Detaches from the documents first, then deletes the reference-list frame, which has no Qt
    // parent to delete it.
    DetachFromDocuments();
    delete refList_;
}

void TViewLookupEditor::SetDocument(TDocLookup* document) {
    // The logic takes the document even when it is null, so a null call clears the editor's
    // document; the property view, export data and view registration are set only for a real
    // document.
    logic_.SetDocument(document);
    if (!document)
        return;
    propertyView_->SetColumns(&document->GetColumns());
    export_->SetDocument(document);
    document->AddView(this);
}

void TViewLookupEditor::SetEditingLocked(bool locked) {
    locked_ = locked;
    // Locking removes every edit trigger, so no cell can be opened for typing; unlocking restores
    // the constructor's triggers.
    StringGrid1->setEditTriggers(locked
                                     ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
    for (QWidget* button : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
        button->setEnabled(!locked);
    // The percent and absolute display items are not in this list and stay enabled while locked.
    for (QAction* item :
         {newline1, deleteline1, mnuExportAsTextFile, mnuExportToClipboard, mnuExportAsDatfile, ImportRow1})
        item->setEnabled(!locked);
    // Disabling the whole menu also covers the reference-device items that OnContextPopup adds
    // afresh each time.
    pmRefDevice->setEnabled(!locked);
}

void TViewLookupEditor::HideView() {
    hide();
    propertyView_->hide();
}

void TViewLookupEditor::PropertyMessage(int message, int wparam, const TMsgLookupProperty* record) {
    switch (message) {
    case WM_DOC_UPDATE:
        HandleUpdate();
        break;
    case WM_DOC_DEFAULT_TAKEN:
        // The record lives only while the signal is being handled: the logic copies it first.
        if (record)
            HandleDefaultTaken(*record);
        break;
    case WM_DOC_COLUMN_TOGGLED:
        HandleColumnToggled(wparam);
        break;
    default:
        break;
    }
}

void TViewLookupEditor::DocumentDestroyed(TDocument& document) {
    // Only the editor's own document clears it; news about any other document is ignored.
    if (&document == logic_.GetDocument())
        logic_.SetDocument(nullptr);
}

// ---------------------------------------------------------------- messages

void TViewLookupEditor::Dispatch(const TDocNotification& notification) {
    // Messages not handled here go on to TDocFrame's DefaultHandler.
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate();
        break;
    case WM_DOC_NEW:
        HandleNew();
        break;
    case WM_DOC_OPEN:
        HandleOpen();
        break;
    case WM_DOC_SAVE_AS:
        HandleSaveAs();
        break;
    case WM_DOC_NAME_CHANGED:
        HandleFileName(notification);
        break;
    case WM_DOC_COLUMN_TOGGLED:
        HandleColumnToggled(notification.Value());
        break;
    default:
        DefaultHandler(notification);
        break;
    }
}

void TViewLookupEditor::HandleUpdate() {
    UpdateView();
}

void TViewLookupEditor::HandleFileName(const TDocNotification& notification) {
    // The correction frame holds the group box that holds the editor.
    QWidget* parent = parentWidget();
    // Without a parent or grandparent, or when the grandparent is not a TDocFrame, the name change
    // is dropped.
    QWidget* frame = parent ? parent->parentWidget() : nullptr;
    if (auto* listener = dynamic_cast<TDocFrame*>(frame))
        listener->Notify(notification);
}

void TViewLookupEditor::HandleNew() {
    // New, open and save as are refused quietly while a measurement locks the editor.
    if (locked_)
        return;
    logic_.HandleNew();
}

void TViewLookupEditor::HandleOpen() {
    if (locked_)
        return;
    logic_.HandleOpen();
}

void TViewLookupEditor::HandleSaveAs() {
    if (locked_)
        return;
    logic_.HandleSaveAs();
}

void TViewLookupEditor::HandleDefaultTaken(const TMsgLookupProperty& message) {
    logic_.DefaultTaken(message);
}

void TViewLookupEditor::HandleColumnToggled(int wparam) {
    logic_.ColumnToggled(wparam);
}

// ---------------------------------------------------------------- texts and grid

void TViewLookupEditor::UpdateLanguage() {
    Button1->setText(text(291));
    Button1->setToolTip(text(784));
    Button2->setText(text(293));
    Button2->setToolTip(text(786));
    BInsert->setToolTip(text(789));
    BDel->setToolTip(text(790));
    mnuExportAsTextFile->setText(text(446));
    mnuExportToClipboard->setText(text(447));
    mnuExportAsDatfile->setText(text(448));
    ImportRow1->setText(text(449));
    // 450 carries the main menu's printer entry in the table: the percent item has a text of its own.
    Aspercentage1->setText(text(1490));
    AsAbsoluteValue1->setText(text(451));
    newline1->setText(text(452));
    deleteline1->setText(text(453));
    // The logic rewrites its header row, and then only row 0 is repainted, limited to columns the
    // grid already has, so a language change needs no full rebuild.
    logic_.RewriteHeader();
    for (int column = 0; column < logic_.ColCount() && column < StringGrid1->columnCount(); ++column)
        ShowCell(column, 0);
}

void TViewLookupEditor::UpdateView() {
    logic_.Rebuild();
    ShowChecks(); // the rebuild follows the document's "ShowRangeAs"
    PaintGrid();
}

void TViewLookupEditor::ShowCell(int column, int row) {
    QTableWidgetItem* item = StringGrid1->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(logic_.Cell(column, row)));
    // Rows above FixedRows and columns left of FixedCols are headers: enabled but neither
    // selectable nor editable, and painted in the button colour.
    const bool fixed = row < logic_.FixedRows() || column < logic_.FixedCols();
    item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    item->setBackground(fixed ? QApplication::palette().button() : QApplication::palette().base());
}

void TViewLookupEditor::PaintGrid() {
    // Set while the grid is resized and its current cell moved, so the currentCellChanged handler
    // does not feed these moves back into the logic.
    painting_ = true;
    StringGrid1->setColumnCount(logic_.ColCount());
    StringGrid1->setRowCount(logic_.RowCount());
    const QFontMetrics metrics(StringGrid1->font());
    for (int column = 0; column < logic_.ColCount(); ++column) {
        // Each column gets its widest text plus 10 pixels, with at least 20: texts 35 and 52
        // pixels wide give 52 + 10 = 62.
        int width = 10;
        for (int row = 0; row < logic_.RowCount(); ++row) {
            ShowCell(column, row);
            width =
                std::max(width, metrics.horizontalAdvance(QString::fromStdString(logic_.Cell(column, row))));
        }
        StringGrid1->setColumnWidth(column, width + 10);
    }
    // The logic's current row is restored only when it is a data row; the column stays the grid's
    // current one but never falls into the fixed columns, and no current column (-1) becomes
    // FixedCols.
    const int row = logic_.CurrentRow();
    if (row >= logic_.FixedRows() && row < logic_.RowCount())
        StringGrid1->setCurrentCell(row, std::max(StringGrid1->currentColumn(), logic_.FixedCols()));
    painting_ = false;
    // The check marks and the property rows follow the table that was just repainted.
    ShowChecks();
    propertyView_->UpdateRows();
}

void TViewLookupEditor::ShowChecks() {
    Aspercentage1->setChecked(logic_.IsPercent());
    AsAbsoluteValue1->setChecked(logic_.IsAbsolute());
}

void TViewLookupEditor::OnSetEditText(int column, int row, const QString& typed) {
    if (locked_)
        return;
    // SetEditText may report a second column whose cell in the same row it also changed; that cell
    // is repainted as well.
    const std::optional<int> errorColumn = logic_.SetEditText(column, row, typed.toStdString());
    // The cell shows what was stored (0 for a text that is no number).
    if (row >= 0 && row < StringGrid1->rowCount() && column >= 0 && column < StringGrid1->columnCount())
        ShowCell(column, row);
    if (errorColumn)
        ShowCell(*errorColumn, row);
}

// ---------------------------------------------------------------- display and lines

void TViewLookupEditor::Aspercentage1Click() {
    // The logic switches the display mode, and the check marks are then set from the logic rather
    // than left as the click toggled them.
    logic_.Aspercentage1Click();
    ShowChecks();
}

void TViewLookupEditor::AsAbsoluteValue1Click() {
    logic_.AsAbsoluteValue1Click();
    ShowChecks();
}

void TViewLookupEditor::Button1Click() {
    if (locked_)
        return;
    // Beside the main window's right edge, below its title.
    const QRect main = window()->frameGeometry();
    // 500 pixels left of the main window's right edge and 30 below its top; exec makes the dialog
    // modal here, unlike ShowView.
    propertyView_->move(main.left() + main.width() - 500, main.top() + 30);
    propertyView_->exec();
}

void TViewLookupEditor::Button2Click() {
    if (locked_)
        return;
    logic_.Reset();
}

void TViewLookupEditor::newline1Click() {
    if (locked_)
        return;
    // The nominal value is asked for in a modal form placed near the grid's corner and labelled
    // with the nominal unit; only an accepted form inserts a point.
    TEditInputForm form(this);
    form.move(StringGrid1->mapToGlobal(QPoint(10, 10)));
    form.Label1->setText(QString::fromStdString(logic_.NominalUnit()));
    if (form.exec() == QDialog::Accepted)
        InsertPoint(TextToFloat(form.Edit1->text().toStdString()));
}

void TViewLookupEditor::InsertPoint(double nominal) {
    if (locked_)
        return;
    logic_.InsertPoint(nominal);
}

void TViewLookupEditor::deleteline1Click() {
    if (locked_)
        return;
    logic_.DeleteLine();
}

void TViewLookupEditor::StringGrid1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // Qt key codes become the numbers the logic's KeyUp takes: Delete gives 46, Insert 45, any
    // other key 0.
    const int code = key == Qt::Key_Delete ? 46 : key == Qt::Key_Insert ? 45 : 0;
    // Only Shift is passed on; from the key and Shift the logic decides which line action follows,
    // if any.
    switch (CLookupEditorLogic::KeyUp(code, modifiers.testFlag(Qt::ShiftModifier))) {
    case CLookupEditorLogic::EKeyAction::DeleteLine:
        deleteline1Click();
        break;
    case CLookupEditorLogic::EKeyAction::NewLine:
        newline1Click();
        break;
    case CLookupEditorLogic::EKeyAction::None:
        break;
    }
}

bool TViewLookupEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && gridKeys_.classify(*event) == TKeyPressPairing::Kind::Release) {
        auto* key = static_cast<QKeyEvent*>(event);
        StringGrid1KeyUp(key->key(), key->modifiers());
    }
    // The event goes on to TDocFrame's filter in every case, so the grid still receives it.
    return TDocFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- popups

void TViewLookupEditor::ShowPopupAt(const QPoint& position) {
    const QModelIndex index = StringGrid1->indexAt(position);
    // A click outside the cells passes -1 for both column and row.
    QMenu* menu = OnContextPopup(index.isValid() ? index.column() : -1, index.isValid() ? index.row() : -1);
    if (menu)
        menu->popup(StringGrid1->viewport()->mapToGlobal(position));
}

QMenu* TViewLookupEditor::OnContextPopup(int column, int row) {
    // The logic picks one of three menus and whether the dat-file and import items appear; when it
    // gives no import value, that item keeps its current visibility.
    const CLookupEditorLogic::TPopupChoice choice =
        logic_.ChoosePopup(column, row, CLookupEditorLogic::DeviceDatPath());
    mnuExportAsDatfile->setVisible(choice.datFileVisible);
    if (choice.importVisible)
        ImportRow1->setVisible(*choice.importVisible);
    switch (choice.popup) {
    case CLookupEditorLogic::EPopup::Row:
        // The clicked cell becomes current while painting_ is set, so this selection does not
        // change the logic's current row.
        painting_ = true;
        StringGrid1->setCurrentCell(row, column);
        painting_ = false;
        return PopupMenu1;
    case CLookupEditorLogic::EPopup::RefDevice: {
        // Rebuilt at every popup from the current reference captions; entries the logic does not
        // handle are disabled, and the status tip holds the hint that RefDevicePopupClick hands
        // back to the logic.
        pmRefDevice->clear();
        for (const CLookupEditorLogic::TMenuItem& entry : logic_.RefDeviceMenu(ReferenceCaptions())) {
            QAction* item = pmRefDevice->addAction(QString::fromStdString(entry.caption));
            item->setToolTip(QString::fromStdString(entry.hint));
            item->setStatusTip(QString::fromStdString(entry.hint));
            if (entry.handled)
                connect(item, &QAction::triggered, this, [this, item] { RefDevicePopupClick(item); });
            else
                item->setEnabled(false);
        }
        return pmRefDevice;
    }
    // The export menu is also what is returned after the switch.
    case CLookupEditorLogic::EPopup::Export:
        break;
    }
    return pmExport;
}

std::vector<std::string> TViewLookupEditor::ReferenceCaptions() {
    std::vector<std::string> captions;
    IMainWindowServices* window = MainWindow();
    TDocRefDeviceList* list = window ? window->referenceDeviceList() : nullptr;
    if (!list)
        return captions;
    // One frame for the editor's life, rebuilt from the list at every click.
    if (!refList_) {
        // First use makes and attaches the frame, a different list re-attaches it, and the same
        // list only refreshes its view; in each case the captions are then read from its popup.
        refList_ = new TRefDeviceList;
        refList_->SetDocument(list);
    } else if (refList_->GetDocument() != list) {
        refList_->SetDocument(list);
    } else {
        refList_->UpdateView();
    }
    // Separators name no device and are skipped.
    for (QAction* item : refList_->GetPopupMenu()->actions())
        if (!item->isSeparator())
            captions.push_back(item->text().toStdString());
    return captions;
}

void TViewLookupEditor::RefDevicePopupClick(QAction* item) {
    if (!item || locked_)
        return;
    // The logic returns the cell it changed, or nothing; only that one cell is repainted.
    const auto cell = logic_.RefDeviceChosen(item->text().toStdString(), item->statusTip().toStdString());
    if (!cell)
        return;
    ShowCell(cell->first, cell->second);
}

// ---------------------------------------------------------------- exports

void TViewLookupEditor::mnuExportAsTextFileClick() {
    if (locked_)
        return;
    // The text-file and dat-file exports also hand the logic a cancel check; the clipboard export
    // has none.
    logic_.RunExport(
        CLookupEditorLogic::EExport::TextFile, [this] { return export_->ExportToTextFile(); },
        [this] { return export_->WasCancelled(); });
}

void TViewLookupEditor::mnuExportToClipboardClick() {
    if (locked_)
        return;
    logic_.RunExport(CLookupEditorLogic::EExport::Clipboard, [this] { return export_->ExportToClipboard(); });
}

void TViewLookupEditor::mnuExportAsDatfileClick() {
    if (locked_)
        return;
    logic_.RunExport(
        CLookupEditorLogic::EExport::DatFile, [this] { return export_->ExportToDatFile(); },
        [this] { return export_->WasCancelled(); });
}

void TViewLookupEditor::ImportRow1Click() {
    if (locked_)
        return;
    const int column = logic_.ClickedColumn();
    // The text in row 0 of the clicked column is handed to the import together with the column
    // number.
    const bool imported = export_->ImportColumn(logic_.Cell(column, 0), column);
    // A refusal that said why in its own box needs no second one.
    if (imported || !export_->ImportExplained())
        logic_.ReportImport(imported);
}

#include "correction/ui/TRefDeviceList.h"

#include "correction/ui/TFormRefListInput.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

// The list window's grid. An edit is ended by Enter, Tab, Shift+Tab, a click on another cell or
// elsewhere, or the window closing: each of them puts the editor's text into its cell, and the row then
// goes to the list as Enter's does, after the editor has gone, so that the list's answer (a refused
// serial number's message, the rebuilt grid) never meets an open editor. Escape puts nothing into the
// cell and hands nothing over.
class TRefDeviceGrid : public QTableWidget {
public:
    TRefDeviceGrid(QWidget* parent, std::function<void(int)> rowEdited)
        : QTableWidget(2, 3, parent), rowEdited_(std::move(rowEdited)) {}

    // The editor's text went into a cell of this row.
    void CellCommitted(int row) { committedRow_ = row; }

    // Ends an open edit as a click elsewhere does.
    void EndEdit() {
        QWidget* editor = indexWidget(currentIndex());
        if (state() != EditingState || !editor)
            return;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        const std::optional<int> row = std::exchange(committedRow_, std::nullopt);
        if (!row) {
            QTableWidget::closeEditor(editor, hint);
            return;
        }
        // Tab and Shift+Tab go on to the next cell only once the row has been handed over.
        QModelIndex next;
        if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
            next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                              Qt::NoModifier);
            hint = QAbstractItemDelegate::NoHint;
        }
        const int nextRow = next.row();
        const int nextColumn = next.column();
        QTableWidget::closeEditor(editor, hint);
        rowEdited_(*row);
        if (nextRow >= 0 && nextRow < rowCount() && nextColumn >= 0 && nextColumn < columnCount()) {
            setCurrentCell(nextRow, nextColumn);
            edit(currentIndex());
        }
    }

private:
    std::function<void(int)> rowEdited_;
    std::optional<int> committedRow_;
};

// Keeps TAB and line breaks out of the editor: they would split the list file's fields. Tells the grid
// which row an editor's text went into.
class TRefDeviceListEditDelegate : public QStyledItemDelegate {
public:
    TRefDeviceListEditDelegate(TRefDeviceGrid* grid, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setValidator(TFormRefListInput::NewStorableTextValidator(edit));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QStyledItemDelegate::setModelData(editor, model, index);
        grid_->CellCommitted(index.row());
    }

private:
    TRefDeviceGrid* grid_;
};

TRefDeviceList::TRefDeviceList(QWidget* owner) : TView(owner) {
    setObjectName("RefDeviceList");
    auto* grid = new TRefDeviceGrid(this, [this](int row) { HandOverRow(row); });
    strRefDeviceList = grid;
    strRefDeviceList->horizontalHeader()->setHighlightSections(false);
    strRefDeviceList->verticalHeader()->setHighlightSections(false);
    strRefDeviceList->setObjectName("strRefDeviceList");
    strRefDeviceList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
    strRefDeviceList->setSelectionMode(QAbstractItemView::ContiguousSelection);
    strRefDeviceList->verticalHeader()->hide();
    strRefDeviceList->setColumnWidth(0, 45);
    strRefDeviceList->setColumnWidth(1, 138);
    strRefDeviceList->setColumnWidth(2, 146);
    strRefDeviceList->horizontalHeader()->setStretchLastSection(true);
    strRefDeviceList->setItemDelegate(new TRefDeviceListEditDelegate(grid, this));
    strRefDeviceList->installEventFilter(this);

    btnAdd = new QPushButton(this);
    btnAdd->setObjectName("btnAdd");
    btnDelete = new QPushButton(this);
    btnDelete->setObjectName("btnDelete");
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    pmnRefDeviceList = new QMenu(this);
    pmnRefDeviceList->setObjectName("pmnRefDeviceList");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strRefDeviceList);
    layout->addLayout(buttons);

    // Parentless so that it stays on top of whichever window opened it; deleted with the frame.
    host_ = new QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    host_->setObjectName("RefDeviceListHost");
    host_->resize(356, 179);
    auto* hostLayout = new QVBoxLayout(host_);
    hostLayout->addWidget(this);
    // Closing the window ends an open edit as a click elsewhere does.
    host_->installEventFilter(this);
}

TRefDeviceList::~TRefDeviceList() {
    // The frame sits in its host: take it out first, then let the host go.
    QDialog* host = host_;
    host_ = nullptr;
    if (host) {
        host->removeEventFilter(this);
        host->close();
    }
    setParent(nullptr);
    delete host;
}

TDocRefDeviceList* TRefDeviceList::list() const {
    return dynamic_cast<TDocRefDeviceList*>(const_cast<TRefDeviceList*>(this)->GetDocument());
}

QDialog* TRefDeviceList::GetHostWindow(QWidget* parent) {
    if (parent && host_)
        host_->setParent(parent, host_->windowFlags());
    return host_;
}

void TRefDeviceList::SetCaptions() {
    if (host_)
        host_->setWindowTitle(QString::fromStdString(GetText(58)).remove('&'));
    strRefDeviceList->setHorizontalHeaderLabels({QString::fromStdString(GetText(444)),
                                                 QString::fromStdString(GetText(25)),
                                                 QString::fromStdString(GetText(156))});
    // The tag column is narrow; its heading stays readable in every language.
    const int tagHeading = strRefDeviceList->horizontalHeader()->fontMetrics().horizontalAdvance(
                               strRefDeviceList->horizontalHeaderItem(0)->text()) +
                           12;
    const int tagWidth = std::max(45, tagHeading);
    strRefDeviceList->setColumnWidth(0, tagWidth);
    if (host_)
        host_->resize(std::max(host_->width(), 356 + tagWidth - 45), host_->height());
    btnAdd->setText(QString::fromStdString(GetText(773)));
    btnDelete->setText(QString::fromStdString(GetText(445)));
}

void TRefDeviceList::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    logic_.SetList(list());
    if (document)
        document->AddView(this);
    UpdateView();
}

void TRefDeviceList::Dispatch(const TDocNotification& notification) {
    if (notification.message == WM_DOC_UPDATE)
        HandleUpdate(notification);
    else
        DefaultHandler(notification);
}

void TRefDeviceList::HandleFileName(const TDocNotification& notification) {
    QWidget* holder = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (auto* view = dynamic_cast<TView*>(holder))
        view->HandleFileName(notification);
}

void TRefDeviceList::UpdateView() {
    const std::vector<CRefDeviceListLogic::TRow> rows = logic_.Rows();
    const QSignalBlocker block(strRefDeviceList);
    strRefDeviceList->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            strRefDeviceList->setItem(r, c,
                                      new QTableWidgetItem(QString::fromStdString(
                                          rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    strRefDeviceList->setHorizontalHeaderLabels({QString::fromStdString(GetText(444)),
                                                 QString::fromStdString(GetText(25)),
                                                 QString::fromStdString(GetText(156))});
    // The rows stay the same rows while one is handed over: the cell the user moved to stays current.
    if (!handingOver_)
        strRefDeviceList->setCurrentCell(-1, -1);
    pmnRefDeviceList->clear();
    for (const std::string& caption : logic_.PopupItems())
        pmnRefDeviceList->addAction(QString::fromStdString(caption));
    strRefDeviceList->viewport()->update();
}

void TRefDeviceList::AddDevice(const std::string& serial) {
    if (TDocRefDeviceList* doc = list())
        doc->AddDevice(serial);
}

int TRefDeviceList::RunInputDialog(std::string& serial, std::string& description, bool& externDevice) {
    TFormRefListInput dialog(this);
    return dialog.ShowOwnModal(serial, description, externDevice);
}

void TRefDeviceList::btnAddClick() {
    std::string serial;
    std::string description;
    bool externDevice = false;
    const int result = RunInputDialog(serial, description, externDevice);
    logic_.AddFromInput(result, serial, description, externDevice);
}

void TRefDeviceList::btnDeleteClick() {
    // The grid's rows count from the header, as the list window always has.
    const int row = strRefDeviceList->currentRow();
    logic_.DeleteRow(row < 0 ? 0 : row + 1);
    update();
}

void TRefDeviceList::strRefDeviceListKeyPress() {
    HandOverRow(strRefDeviceList->currentRow());
}

void TRefDeviceList::HandOverRow(int row) {
    if (row < 0 || row >= strRefDeviceList->rowCount())
        return;
    CRefDeviceListLogic::TRow texts;
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* item = strRefDeviceList->item(row, c);
        texts[static_cast<std::size_t>(c)] = item ? item->text().toStdString() : std::string();
    }
    const bool wasHandingOver = std::exchange(handingOver_, true);
    // The grid's rows count from the header, as the list window always has. A row the list did not
    // take shows the device's texts again.
    if (!logic_.EditRow(row + 1, texts))
        UpdateView();
    handingOver_ = wasHandingOver;
}

bool TRefDeviceList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Close)
        static_cast<TRefDeviceGrid*>(strRefDeviceList)->EndEdit();
    // Enter on a cell that is not being edited hands the row over as well. An editor's Enter passes
    // through here too, before the editor's text is in the cell: the grid hands that row over.
    if (watched == strRefDeviceList && event->type() == QEvent::KeyPress &&
        !strRefDeviceList->indexWidget(strRefDeviceList->currentIndex())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            strRefDeviceListKeyPress();
            return true;
        }
    }
    return TView::eventFilter(watched, event);
}

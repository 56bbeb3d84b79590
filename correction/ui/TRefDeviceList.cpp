#include "correction/ui/TRefDeviceList.h"

#include "correction/ui/TFormRefListInput.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"

#include <algorithm>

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
#include <QTimer>
#include <QVBoxLayout>

// Keeps TAB and line breaks out of the editor: they would split the list file's fields.
class TRefDeviceListEditDelegate : public QStyledItemDelegate {
public:
    explicit TRefDeviceListEditDelegate(TRefDeviceList* frame) : QStyledItemDelegate(frame) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setValidator(TFormRefListInput::NewStorableTextValidator(edit));
        return editor;
    }
};

TRefDeviceList::TRefDeviceList(QWidget* owner) : TView(owner) {
    setObjectName("RefDeviceList");
    strRefDeviceList = new QTableWidget(2, 3, this);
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
    strRefDeviceList->setItemDelegate(new TRefDeviceListEditDelegate(this));
    strRefDeviceList->installEventFilter(this);
    // Enter commits the editor first; the row then holds the edited text.
    connect(strRefDeviceList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    strRefDeviceListKeyPress();
            });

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
}

TRefDeviceList::~TRefDeviceList() {
    // The frame sits in its host: take it out first, then let the host go.
    QDialog* host = host_;
    host_ = nullptr;
    if (host)
        host->close();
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
    const int row = strRefDeviceList->currentRow();
    if (row < 0)
        return;
    CRefDeviceListLogic::TRow texts;
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* item = strRefDeviceList->item(row, c);
        texts[static_cast<std::size_t>(c)] = item ? item->text().toStdString() : std::string();
    }
    // The grid's rows count from the header, as the list window always has. A refused row shows the
    // device's texts again.
    // (after the editor has gone).
    if (!logic_.EditRow(row + 1, texts))
        QTimer::singleShot(0, this, [this] { UpdateView(); });
}

bool TRefDeviceList::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a cell that is not being edited hands the row over as well. An editor's Enter passes
    // through here too, before the editor's text is in the cell: the editor's close handles that.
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

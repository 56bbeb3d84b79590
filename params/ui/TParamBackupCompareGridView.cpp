/*
 * Builds the view of one parameter dump: a tree with a root row and one row per parameter group,
 * beside a two-column key and value table. An update notification rebuilds the tree through
 * LoadDump, and the dump-reloaded message empties only the table. A click on a group row fills the
 * table from ParamDumpGroupRows. Clicks on the root or deeper rows only expand them.
 */
#include "params/ui/TParamBackupCompareGridView.h"

#include "devices/TDocParamDump.h"
#include "foundation/SLanguageManager.h"
#include "params/ParamDumpRows.h"
#include "params/ui/RunHandler.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

void expandAll(QTreeWidgetItem* item) {
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        expandAll(item->child(i));
}

} // namespace

TParamBackupCompareGridView::TParamBackupCompareGridView(QWidget* owner) : TView(owner) {
    setObjectName("ParamBackupCompareGrid");
    // Zero margins let the splitter fill the whole view, so the geometry the page gives the view
    // is the room the tree and table share.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    layout->addWidget(Splitter1);

    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        RunHandler(ClassNameOf(*this), [this, item] { TreeView1Click(item); });
    });

    vleValues = new QTableWidget(0, 2, Splitter1);
    vleValues->horizontalHeader()->setHighlightSections(false);
    vleValues->verticalHeader()->setHighlightSections(false);
    vleValues->setObjectName("vleValues");
    vleValues->verticalHeader()->hide();
    vleValues->setColumnWidth(0, 96);
    vleValues->horizontalHeader()->setStretchLastSection(true);
    // These are starting widths only: 121 pixels for the tree and 197 for the table. The user can
    // move the splitter later.
    Splitter1->setSizes({121, 197});
    hide();
}

TParamBackupCompareGridView::~TParamBackupCompareGridView() {
    // Leaves the documents while the tree and table still exist, so no notification can reach a
    // half-destroyed view.
    DetachFromDocuments();
}

void TParamBackupCompareGridView::UpdateLanguage() {
    vleValues->setHorizontalHeaderLabels({qs(GetText(1072)), qs(GetText(1073))});
}

void TParamBackupCompareGridView::HandleUpdate(const TDocNotification&) {
    LoadDump();
}

void TParamBackupCompareGridView::DefaultHandler(const TDocNotification& notification) {
    // A reloaded dump empties only the value rows; the tree stays until the next update rebuilds
    // it. Every other message goes to TView's default handling.
    if (notification.message == WM_DOC_DUMP_RELOADED)
        Reset();
    else
        TView::DefaultHandler(notification);
}

void TParamBackupCompareGridView::LoadDump() {
    // A document that is not a TDocParamDump leaves both the tree and the table unchanged.
    auto* dump = dynamic_cast<TDocParamDump*>(GetDocument());
    if (!dump)
        return;
    // The values are cleared together with the tree, so no rows from the group clicked before
    // outlive the rebuild.
    ClearValues();
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {qs(ParamDumpRootText(*dump))});
    for (const std::string& group : ParamDumpGroups(*dump))
        new QTreeWidgetItem(root, {qs(group)});
    expandAll(root);
}

void TParamBackupCompareGridView::ShowView() {
    TView::ShowView();
    raise();
}

void TParamBackupCompareGridView::ClearValues() {
    vleValues->setRowCount(0);
}

void TParamBackupCompareGridView::Reset() {
    ClearValues();
}

void TParamBackupCompareGridView::TreeView1Click(QTreeWidgetItem* item) {
    if (!item)
        return;
    expandAll(item);
    auto* dump = dynamic_cast<TDocParamDump*>(GetDocument());
    // Only a level-1 row fills the table: its parent is the root, which has no parent itself. The
    // root has no parent, and a row two levels down has a grandparent, so both stop after
    // expanding. If the clicked row is the group "A" under the root, the table fills with that
    // group's rows.
    if (!item->parent() || item->parent()->parent() || !dump)
        return;
    ClearValues();
    const std::vector<ParamDumpRow> rows = ParamDumpGroupRows(*dump, item->text(0).toStdString());
    // The row count is set before the items are placed, because setItem needs the row to exist;
    // the table then owns each new item.
    vleValues->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        vleValues->setItem(row, 0, new QTableWidgetItem(qs(rows[static_cast<std::size_t>(row)].key)));
        vleValues->setItem(row, 1, new QTableWidgetItem(qs(rows[static_cast<std::size_t>(row)].value)));
    }
}

#pragma once
// The view of one parameter set on the backup page: a tree of the set's serial number and parameter
// groups beside a key-and-value list of the clicked group. Both a TView (the set notifies it) and the
// core's TParamBackupCompareGrid (the set rebuilds and shows it). The rows come from
// params/ParamDumpRows; edited cells go nowhere.

#include "devices/TParamBackupCompareGrid.h"
#include "foundation/ui/TView.h"

class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TParamBackupCompareGridView : public TView, public TParamBackupCompareGrid {
    Q_OBJECT
public:
    explicit TParamBackupCompareGridView(QWidget* owner = nullptr);
    ~TParamBackupCompareGridView() override;

    // Column titles 1072 and 1073.
    void UpdateLanguage() override;
    void HandleUpdate(const TDocNotification& notification) override;
    void LoadDump() override;
    // Shows the view on top of the views shown before.
    void ShowView() override;
    void ClearValues();
    void Reset();
    // Expands the node; a group node (level 1) fills the value list.
    void TreeView1Click(QTreeWidgetItem* item);

    QTreeWidget* TreeView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTableWidget* vleValues = nullptr;

protected:
    void DefaultHandler(const TDocNotification& notification) override;
};

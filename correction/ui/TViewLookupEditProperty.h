#pragma once
// The column property window of the lookup editor: one TPropertyFrame row per column definition that
// is a property (CLookupPropertyRows chooses and places them). The rows edit their definitions
// themselves; the window passes what they report on to its owner through WindowMessage, with the
// same parameters and at once, so the 2025 record is still valid while the owner handles it.

#include "foundation/DocumentMessages.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <vector>

class TListRowElement;
class TPropertyFrame;

class TViewLookupEditProperty : public QDialog {
    Q_OBJECT
public:
    explicit TViewLookupEditProperty(QWidget* owner = nullptr);
    ~TViewLookupEditProperty() override;

    // Keeps the map (not owned; the rows point into it), rebuilds the rows and sets the caption.
    void SetColumns(std::map<std::int32_t, TListRowElement>* columns);
    void SetCaption();
    // Every row shows its definition's current state. Definitions the document made afresh (a data set
    // read, the columns rebuilt) get new rows first: the old rows point at definitions that are gone.
    virtual void UpdateRows();
    // Shows the window (not modally) with its caption and current rows.
    virtual void ShowView();

    const std::vector<TPropertyFrame*>& Rows() const { return rows_; }

signals:
    // 2024 (0), 2025 (0, the row's record, valid during the emission only) or 2031 (1).
    void WindowMessage(int message, int wparam, const TMsgLookupProperty* record);

protected:
    virtual void HandleUpdate();
    virtual void HandleDefaultTaken(int wparam, const TMsgLookupProperty* record);
    virtual void HandleColumnToggled(int wparam);

private:
    // The rows' messages by number.
    void Dispatch(int message, int wparam, const TMsgLookupProperty* record);
    void BuildRows();
    // The window and its rows as wide as the widest row needs.
    void FitRows();

    std::map<std::int32_t, TListRowElement>* columns_ = nullptr;
    std::vector<TPropertyFrame*> rows_;
    // The definitions the rows were built for.
    std::vector<TListRowElement*> shown_;
};

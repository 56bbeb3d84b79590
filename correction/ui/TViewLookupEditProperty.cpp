/*
 * Builds and sizes the lookup editor's column property dialog. SetColumns keeps the column map and
 * builds one TPropertyFrame for each definition that CLookupPropertyRows::Choose picks, stacked at
 * RowTop positions. FitRows then widens the rows and the window to the widest row's need.
 * UpdateRows rebuilds only when the chosen definitions differ from shown_, then refreshes every
 * row. Each row's WindowMessage goes through Dispatch to a Handle method, which re-emits it from
 * the dialog's own signal with the same parameters.
 */
#include "correction/ui/TViewLookupEditProperty.h"

#include "Justierung/TListRowElement.h"
#include "correction/CLookupPropertyRows.h"
#include "correction/ui/TPropertyFrame.h"
#include "foundation/SLanguageManager.h"

#include <QLabel>

#include <algorithm>

namespace {

// Text number of the window caption in the language table, read through GetText.
constexpr int kCaption = 617;
// Fixed starting width of the window; FitRows also uses it, less both margins, as the narrowest a
// row may be.
constexpr int kWidth = 439;

} // namespace

TViewLookupEditProperty::TViewLookupEditProperty(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("ViewLookupEditProperty");
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(cream);
    // Provisional height only; FitRows sets the real size from the row count once rows exist.
    resize(kWidth, 228);
}

TViewLookupEditProperty::~TViewLookupEditProperty() = default;

void TViewLookupEditProperty::SetColumns(std::map<std::int32_t, TListRowElement>* columns) {
    columns_ = columns;
    BuildRows();
    SetCaption();
}

void TViewLookupEditProperty::SetCaption() {
    setWindowTitle(QString::fromStdString(GetText(kCaption)));
}

void TViewLookupEditProperty::BuildRows() {
    // The old rows go before shown_ is chosen anew, because they point at definitions that may no
    // longer exist.
    for (TPropertyFrame* row : rows_)
        delete row;
    rows_.clear();
    // Without a column map no rows are built, and shown_ becomes empty, so a later UpdateRows has
    // nothing to compare against.
    shown_ = columns_ ? CLookupPropertyRows::Choose(*columns_) : std::vector<TListRowElement*>{};
    for (TListRowElement* definition : shown_) {
        auto* row = new TPropertyFrame(nullptr, definition, definition->GetName());
        row->setParent(this);
        // Placed by index: rows_ holds the n rows already built, so the new row goes to RowTop(n).
        row->move(CLookupPropertyRows::Left, CLookupPropertyRows::RowTop(static_cast<int>(rows_.size())));
        // Direct: the 2025 record lives only while the row emits.
        connect(
            row, &TPropertyFrame::WindowMessage, this,
            [this](int message, int wparam, const TMsgLookupProperty* record) {
                Dispatch(message, wparam, record);
            },
            Qt::DirectConnection);
        row->show();
        rows_.push_back(row);
    }
    FitRows();
}

void TViewLookupEditProperty::FitRows() {
    // As wide as the widest row needs (name, check box, value, unit and mark), the rows as wide as the
    // window inside its margins.
    // The units in a column of the widest unit's width, so that the fields line up.
    int unit = 0;
    // Two passes are needed: the widest unit label must be known before any row's unit minimum is
    // set, and each row's sizeHint depends on that width.
    for (TPropertyFrame* row : rows_)
        unit = std::max(unit, row->PropUnit->sizeHint().width());
    int need = kWidth - 2 * CLookupPropertyRows::Left;
    for (TPropertyFrame* row : rows_) {
        row->PropUnit->setMinimumWidth(unit);
        need = std::max(need, row->sizeHint().width());
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setGeometry(CLookupPropertyRows::Left, CLookupPropertyRows::RowTop(static_cast<int>(i)),
                              need, CLookupPropertyRows::RowHeight);
    resize(need + 2 * CLookupPropertyRows::Left,
           CLookupPropertyRows::WindowHeight(static_cast<int>(rows_.size())));
}

void TViewLookupEditProperty::UpdateRows() {
    // Choose is rerun on every update; an equal pointer list means the rows still point at live
    // definitions and only need refreshing.
    if (columns_ && CLookupPropertyRows::Choose(*columns_) != shown_)
        BuildRows();
    for (TPropertyFrame* row : rows_)
        row->UpdateControls();
    FitRows();
}

void TViewLookupEditProperty::ShowView() {
    show();
    SetCaption();
    UpdateRows();
}

void TViewLookupEditProperty::Dispatch(int message, int wparam, const TMsgLookupProperty* record) {
    switch (message) {
    // Message numbers not listed here are dropped and never reach the owner.
    case WM_DOC_UPDATE:
        HandleUpdate();
        break;
    case WM_DOC_DEFAULT_TAKEN:
        HandleDefaultTaken(wparam, record);
        break;
    case WM_DOC_COLUMN_TOGGLED:
        HandleColumnToggled(wparam);
        break;
    default:
        break;
    }
}

void TViewLookupEditProperty::HandleUpdate() {
    emit WindowMessage(WM_DOC_UPDATE, 0, nullptr);
}

void TViewLookupEditProperty::HandleDefaultTaken(int wparam, const TMsgLookupProperty* record) {
    emit WindowMessage(WM_DOC_DEFAULT_TAKEN, wparam, record);
}

void TViewLookupEditProperty::HandleColumnToggled(int wparam) {
    emit WindowMessage(WM_DOC_COLUMN_TOGGLED, wparam, nullptr);
}

#pragma once
// One property row of a lookup column definition: name, grid-column check box, default control
// (hidden check box and check picture), value as edit box or drop-down list, unit. The logic is
// CPropertyRow; the frame shows its state and forwards the controls' events to it.
//
// The row reports to its parent window through WindowMessage: 2024 (0) then 2031 (1) when the
// grid-column box is clicked, 2025 (0, the record) when a default is taken, both handled before the
// handler returns; 2024 (0) after a choice, queued. The parent connects to it.

#include "correction/CPropertyRow.h"
#include "correction/IPropertyRowFrame.h"

#include <QFrame>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TListRowElement;

class TPropertyFrame : public QFrame, private IPropertyRowFrame {
    Q_OBJECT
public:
    // The definition is not owned and must outlive the frame.
    TPropertyFrame(QWidget* owner, TListRowElement* definition, const std::string& key);
    ~TPropertyFrame() override;

    virtual void UpdateControls();

    const CPropertyRow& Row() const { return *row_; }

    QLabel* PropName = nullptr;
    QCheckBox* PropEingabe = nullptr;
    QCheckBox* PropVorgabe = nullptr;
    QLineEdit* PropEdit1 = nullptr;
    QComboBox* PropComboBox = nullptr;
    QLabel* PropUnit = nullptr;
    QLabel* PropCheck = nullptr;

signals:
    // record: the 2025 record, valid during the emission only; nullptr for the other messages.
    void WindowMessage(int message, int wparam, const TMsgLookupProperty* record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowControls(const CPropertyRow& row) override;
    void SendToParent(int message, int wparam, const TMsgLookupProperty* record) override;
    void PostToParent(int message, int wparam) override;

    std::unique_ptr<CPropertyRow> row_;
};

#pragma once
// The correction frame of the adjust tab's modes "gas controller" and "gas meter": each point names its
// reference instrument (a device-list instrument by serial number, else the external one) and is
// measured against it, one point with "* Spot" or every point from the selected row on with "Alle
// Messen"; Stop ends a run at once with the current point as it was. The measurement is
// CReferenceMeasurement, stepped by the frame's timer so that no event loop is nested.

#include "correction/CReferenceMeasurement.h"
#include "correction/IMeasurementPanel.h"
#include "correction/ui/TLutKorrektur.h"

#include <memory>

class CDeviceNew;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDocLookupVonHand;
class TMeasurementPanel;
class TSetpointGroup;

class TLutKorrekturReference : public TLutKorrektur, public IMeasurementPanel {
    Q_OBJECT
public:
    explicit TLutKorrekturReference(QWidget* owner = nullptr);
    ~TLutKorrekturReference() override;

    // The base's, then Undo and Default follow the document's last and backup files.
    void HandleUpdate() override;
    void ShowFrame() override;
    void HideFrame() override;
    void UpdateLanguage() override;
    bool IsMeasuring() const override;
    void StopMeasurement() override;

    void BtnAlleMessenClick();
    // "* Spot" and Stop.
    void TViewLookupEditor1BInsertClick();
    void TViewLookupEditor1BDelClick();
    // One step of a run (Timer1's tick).
    void onTimer();
    // The controls of a run: only Stop stays enabled.
    void SetMeasuring(bool on);
    void OnSetEditText(int column, const QString& text, int row);
    void CheckBoxSollwertvorgabeClick();

    CReferenceMeasurement& Measurement() { return *measurement_; }
    // The instrument under test, taken when the frame was shown or "Alle Messen" started.
    const std::shared_ptr<CDeviceNew>& DeviceUnderTest() const { return deviceUnderTest_; }

    // ---- IMeasurementPanel
    void setPanelVisible(bool visible) override;
    void setPanelCaption(const std::string& caption) override;
    std::string sampleLabel() const override;
    void setSampleLabel(const std::string& text) override;
    void pointMeasured(int index) override;
    void setBusy(bool busy) override;

    QPushButton* BtnAlleMessen = nullptr;
    QTimer* Timer1 = nullptr;
    TMeasurementPanel* Panel1 = nullptr;
    QLabel* Label4 = nullptr;
    TSetpointGroup* GroupBoxSollwertVorgbeTrelvan = nullptr;
    QCheckBox* CheckBoxSollwertvorgabe = nullptr;
    QLineEdit* EditSNSollwertvorgabe = nullptr;

private:
    void StartRun(bool measureAll);

    TDocLookupVonHand* referenceDocument_ = nullptr;
    std::unique_ptr<CReferenceMeasurement> measurement_;
    std::shared_ptr<CDeviceNew> deviceUnderTest_;
};

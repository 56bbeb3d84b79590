#pragma once
// The set-point device group of the two measuring frames: a meter under test gets its flow from a
// controller named by its serial number. The check box also changes the adjust tab's scheme picture.

#include <QGroupBox>

#include <string>

class IAdjustSchemePicture;
class QCheckBox;
class QLabel;
class QLineEdit;

class TSetpointGroup : public QGroupBox {
    Q_OBJECT
public:
    // againstReference: whether the frame measures against a reference device (another picture).
    TSetpointGroup(QWidget* parent, bool againstReference);

    // Unchecked, with the serial number's edit disabled (a frame being shown starts so).
    void Reset();
    void UpdateLanguage();
    // The serial number typed while the group is shown and checked; empty otherwise.
    std::string Serial() const;
    void CheckBoxClick(IAdjustSchemePicture* picture);

    QCheckBox* CheckBoxSollwertvorgabe = nullptr;
    QLabel* LabelSollwertVorgabe = nullptr;
    QLineEdit* EditSNSollwertvorgabe = nullptr;

private:
    bool againstReference_;
};

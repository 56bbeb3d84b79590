#pragma once
// The small modal dialog in which a new reference device is entered: an external-device check box,
// the serial number (or, for an external device, its designation) and a description. A TAB or line
// break cannot be typed into either text.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;

class TFormRefListInput : public QDialog {
    Q_OBJECT
public:
    explicit TFormRefListInput(QWidget* owner = nullptr);

    // Shows the dialog modally with empty fields; afterwards the three arguments hold what was
    // entered, whatever the result: 1 after Add, 2 after Close or the close box.
    int ShowOwnModal(std::string& serial, std::string& description, bool& externDevice);
    void SetTexts();
    // The serial label: 1108 while the box is checked, 374 otherwise.
    void UpdateSerialLabel();

    // A validator that refuses TAB, CR and LF (owned by parent).
    static QValidator* NewStorableTextValidator(QObject* parent);

    QCheckBox* CheckBoxExternDevice = nullptr;
    QLabel* LabelSerialNo = nullptr;
    QLineEdit* LabeledEditSerialNo = nullptr;
    QLabel* LabelBeschreibung = nullptr;
    QLineEdit* LabeledEditBeschreibung = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

#pragma once
// The one-line number entry the lookup editor places over its table. The caller positions it, sets
// Label1, shows it modally and, on OK, reads Edit1 and converts the text itself. OK is given only
// to a text that is a number in the user's decimal separator; anything else is answered by a
// balloon at the field and the entry stays open.

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

class TEditInputForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditInputForm(QWidget* owner);

    // The OK picture's click, also Enter in the field.
    void Image1Click();

    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* Image1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Edit1KeyUp(int key);
    void showHint(int body);
};

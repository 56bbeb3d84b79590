#pragma once
// The program settings dialog: the language (switched at once) and the six numeric settings the
// main window holds. What it decides lives in CProgramSettingsDialogLogic.

#include "shell/CProgramSettingsDialogLogic.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TfrmMain;

class TFormProgrammSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgrammSettings(TfrmMain* owner);
    ~TFormProgrammSettings() override;

    CProgramSettingsDialogLogic& Logic() { return *logic_; }
    void PageSwitch(int page);
    void ListBoxLanguagesClick(int row);
    void Spin(TSettingField field, int direction);
    void ButtonOkClick();
    void ButtonApplyClick();
    void ButtonCancelClick();

    QLabel* Header = nullptr;
    QStackedWidget* PageControllSettings = nullptr;
    QListWidget* ListBoxLanguages = nullptr;
    QButtonGroup* pageButtons = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonApply = nullptr;
    QLabel* StaticText1 = nullptr;
    std::array<QLineEdit*, sfCount> fields{};

    // Cancel: a changed language is taken back.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<std::string, sfCount> fieldTexts() const;
    void LanguageTexts();
    void setText(const char* name, int number);

    TfrmMain* owner_;
    std::unique_ptr<CProgramSettingsDialogLogic> logic_;
    bool shown_ = false;
};

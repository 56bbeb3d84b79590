#pragma once
// The program's own window in the place of the external instrument: a small tool window that shows
// the reference file and a value the user types in, or "no value" (how it starts). It only stands in
// for an external reference; it talks to no instrument.

#include "drivers/TInstMainForm.h"

#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

class TInstStandInForm : public QWidget, public TInstMainForm {
    Q_OBJECT
public:
    // What the getters throw while there is no value.
    static constexpr int kNoValue = 1;

    // The texts come from the text table, which already speaks the language given. The reference file
    // is looked for in the program folder.
    TInstStandInForm(const std::string& language, const std::string& referenceFile);

    void Show() override;
    // The entered number ("." as separator); throws kNoValue in the "no value" state or
    // while the field holds no number.
    std::string getInstrumentMeasureValueStr() override;
    std::string getInstrumentMeasureValueStrForMLOne() override;
    std::string getOpenFileName() override;
    // Flashes the frame `count` times, `interval` ms on and as long off.
    void blinkFrame(int interval, int count) override;

    // What the user does, also for tests: typing a value leaves the "no value" state.
    void setValueText(const QString& text);
    void setNoValue(bool noValue);
    bool isNoValue() const;
    // Flashes completed since the window was made.
    int flashesShown() const { return flashesShown_; }
    // The texts in the program's language now.
    void UpdateLanguage();

protected:
    // A language switch reaches the window as Qt's language notice: the program's windows do not own
    // it (the external-reference driver does).
    void changeEvent(QEvent* event) override;

private:
    std::string valueText() const;
    void toggleFrame();
    // Beside the program's main window, on its screen, so that neither covers the other's controls.
    void placeBesideMainWindow();

    std::filesystem::path referencePath_;
    QFrame* frame_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* fileCaption_ = nullptr;
    QLabel* valueCaption_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLineEdit* valueEdit_ = nullptr;
    QCheckBox* noValueBox_ = nullptr;
    QTimer blinkTimer_;
    int togglesLeft_ = 0;
    bool frameLit_ = false;
    int flashesShown_ = 0;
};

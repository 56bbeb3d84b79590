#pragma once
// The error window: a one-line summary and the whole chain, newest record first, with a button that
// copies the chain. Every window counts itself while it exists (GetOpenCount), so that catch sites
// open no second one. Its creator shows it modally and destroys it afterwards, however it was closed.

#include "foundation/CExceptions.h"
#include "shell/CExceptionsFormText.h"

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmExceptionsForm : public QDialog {
    Q_OBJECT
public:
    // For the program's chain; the window keeps no reference to it.
    TfrmExceptionsForm(const CExceptions& chain, QWidget* owner);
    // For a library exception's message.
    TfrmExceptionsForm(const std::string& exceptionMessage, QWidget* owner);
    ~TfrmExceptionsForm() override;

    static int GetOpenCount();

    QLabel* m_imgError = nullptr;
    QLabel* LabelFehlermeldung = nullptr;
    QPlainTextEdit* m_txtMessage = nullptr;
    QPlainTextEdit* m_txtDetails = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnToClipboard = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit TfrmExceptionsForm(QWidget* owner);
    void FormCreate(const CExceptionsFormText& text);
    void m_btnToClipboardClick();

    CExceptionsFormText text_;
};

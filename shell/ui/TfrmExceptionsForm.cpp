/*
 * Builds the error window in code. The private constructor makes the widgets and registers the
 * window with the open count, and the two public constructors add the text that
 * CExceptionsFormText makes from a chain or from a library message. FormCreate keeps that text,
 * fills the summary box and joins the detail lines; showEvent sets the language texts on each
 * showing. The clipboard button copies the kept text, confirms with a box and closes the window.
 * The destructor lowers the open count again.
 */
#include "shell/ui/TfrmExceptionsForm.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

TfrmExceptionsForm::TfrmExceptionsForm(QWidget* owner) : QDialog(owner) {
    // The count rises first thing in the body and falls in the destructor, so GetOpenCount
    // includes every window that exists, shown or not.
    ExceptionsWindowCreated();
    setObjectName("frmExceptionsForm");
    setWindowFlag(Qt::Tool);
    resize(784, 380);

    m_imgError = new QLabel(this);
    m_imgError->setFixedSize(61, 49);
    m_imgError->setScaledContents(true);
    m_imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(61, 49));
    LabelFehlermeldung = new QLabel(this);
    QFont bold = LabelFehlermeldung->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    LabelFehlermeldung->setFont(bold);
    m_txtMessage = new QPlainTextEdit(this);
    m_txtMessage->setObjectName("m_txtMessage");
    m_txtMessage->setMinimumSize(257, 201);
    m_txtDetails = new QPlainTextEdit(this);
    m_txtDetails->setObjectName("m_txtDetails");
    m_txtDetails->setReadOnly(true);
    m_txtDetails->setMinimumSize(393, 288);
    m_btnOk = new QPushButton("Ok", this);
    m_btnOk->setObjectName("m_btnOk");
    m_btnOk->setDefault(true);
    m_btnToClipboard = new QPushButton(this);
    m_btnToClipboard->setObjectName("m_btnToClipboard");

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_imgError, 0, 0, Qt::AlignLeft);
    layout->addWidget(LabelFehlermeldung, 0, 1);
    layout->addWidget(m_txtMessage, 1, 0, Qt::AlignTop);
    layout->addWidget(m_txtDetails, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnToClipboard);
    buttons->addWidget(m_btnOk);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnToClipboard, &QPushButton::clicked, this, [this] { m_btnToClipboardClick(); });
}

// The delegating constructor builds the widgets before FormCreate writes into them.
TfrmExceptionsForm::TfrmExceptionsForm(const CExceptions& chain, QWidget* owner) : TfrmExceptionsForm(owner) {
    FormCreate(CExceptionsFormText::ForChain(chain));
}

TfrmExceptionsForm::TfrmExceptionsForm(const std::string& exceptionMessage, QWidget* owner)
    : TfrmExceptionsForm(owner) {
    FormCreate(CExceptionsFormText::ForMessage(exceptionMessage));
}

TfrmExceptionsForm::~TfrmExceptionsForm() {
    ExceptionsWindowDestroyed();
}

int TfrmExceptionsForm::GetOpenCount() {
    return ExceptionsWindowOpenCount();
}

void TfrmExceptionsForm::FormCreate(const CExceptionsFormText& text) {
    // The text is kept whole because the clipboard button copies it later, after the boxes are
    // shown.
    text_ = text;
    m_txtMessage->setPlainText(QString::fromStdString(text.summary));
    QStringList lines;
    for (const std::string& line : text.detailLines)
        lines << QString::fromStdString(line);
    // The detail lines are joined with a newline, one record per line.
    m_txtDetails->setPlainText(lines.join('\n'));
}

void TfrmExceptionsForm::showEvent(QShowEvent* event) {
    // The heading and button texts are set before the base show, so the window never appears with
    // empty texts.
    const QString heading = QString::fromStdString(GetText(125));
    LabelFehlermeldung->setText(heading);
    setWindowTitle("get Tarvo " + heading);
    m_btnToClipboard->setText(QString::fromStdString(GetText(425)));
    QDialog::showEvent(event);
}

void TfrmExceptionsForm::m_btnToClipboardClick() {
    try {
        QApplication::clipboard()->setText(QString::fromStdString(text_.ClipboardText()));
        Screen().messageBox(GetText(163), GetText(164), MsgButtons::Ok, MsgIcon::Information);
    } catch (...) {
        // This window counts itself, so the pattern only traces the failure.
        ShowCaughtException(std::current_exception(), "TfrmExceptionsForm", EXC_WHERE);
    }
    // The window closes after the copy, also when the copy or its box failed.
    accept();
}

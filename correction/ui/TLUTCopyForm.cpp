/*
 * Builds the copy dialog and keeps it in step with CLUTCopyFormLogic. Prepare has the logic fill
 * its items and index, copies them into the list, then sync writes the logic's Label1 text and the
 * captions. A row change goes to the logic's OnClick and then back through sync. OK ends the
 * dialog with the logic's OnBtnOk result, which becomes the return value of exec in ShowModal.
 */
#include "correction/ui/TLUTCopyForm.h"

#include "foundation/SLanguageManager.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// "Kopieren", the caption of the page's copy button.
constexpr int kTextShortCaption = 882;

} // namespace

TLUTCopyForm::TLUTCopyForm(QWidget* owner) : QDialog(owner) {
    setObjectName("LUTCopyForm");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(125, 216);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setFrameShape(QFrame::NoFrame);
    auto* listMargins = new QVBoxLayout;
    listMargins->setContentsMargins(20, 1, 20, 4);
    listMargins->addWidget(ListBox1);
    layout->addLayout(listMargins, 1);
    // currentRowChanged fires for changes made by code as well as by the user, which is why
    // Prepare blocks the list while it refills it.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { OnClick(); });

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(Label1);

    BtnOk = new QPushButton("OK", this);
    BtnOk->setObjectName("BtnOk");
    layout->addWidget(BtnOk);
    connect(BtnOk, &QPushButton::clicked, this, [this] { OnBtnOk(); });
}

TLUTCopyForm::~TLUTCopyForm() = default;

void TLUTCopyForm::Prepare() {
    logic_.Prepare();
    // Clearing and refilling move the current row, for example to -1 on clear, so the block keeps
    // those passing rows from reaching the logic's OnClick before its own ItemIndex is set.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const std::string& item : logic_.Items)
        ListBox1->addItem(QString::fromStdString(item));
    ListBox1->setCurrentRow(logic_.ItemIndex);
    sync();
}

int TLUTCopyForm::ShowModal() {
    Prepare();
    return exec();
}

void TLUTCopyForm::UpdateLanguage() {
    logic_.UpdateLanguage();
    showCaption();
}

void TLUTCopyForm::showCaption() {
    // The narrow dialog's title bar cuts "Copy table" to "…" in every language: it shows the copy
    // button's own word, and the whole caption as the dialog's tool tip.
    setWindowTitle(QString::fromStdString(GetText(kTextShortCaption)));
    setToolTip(QString::fromStdString(logic_.Caption));
}

void TLUTCopyForm::OnClick() {
    logic_.OnClick(ListBox1->currentRow());
    sync();
}

void TLUTCopyForm::OnBtnOk() {
    // done ends exec in ShowModal, and the logic's result becomes its return value.
    done(logic_.OnBtnOk());
}

void TLUTCopyForm::sync() {
    Label1->setText(QString::fromStdString(logic_.Label1));
    showCaption();
}

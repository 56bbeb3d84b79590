/*
 * Wraps CChangeTagNameLogic in a small modal dialog. On its first show it sets the texts, lets the
 * logic read the selected instrument, then fills and enables the edit from the logic's tagText and
 * editEnabled. Apply hands the typed text to the logic and closes only when the logic returns
 * true; Close and Escape reject without writing.
 */
#include "shell/ui/TFormChangeTagName.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TFormChangeTagName::TFormChangeTagName(QWidget* owner,
                                       std::function<void(const std::string&)> setOverviewTagName)
    : QDialog(owner, Qt::Tool) {
    setObjectName("FormChangeTagName");
    setModal(true);
    resize(338, 88);
    // The logic calls this callback to show the tag read back after a write.
    logic_.SetOverviewTagName = std::move(setOverviewTagName);
    auto* layout = new QVBoxLayout(this);
    lblMessstellenbezeichnung = new QLabel(this);
    lblMessstellenbezeichnung->setObjectName("lblMessstellenbezeichnung");
    txtMessstellenbezeichnung = new QLineEdit(this);
    txtMessstellenbezeichnung->setObjectName("txtMessstellenbezeichnung");
    // The edit refuses input beyond the logic's length limit, so the logic never receives a longer
    // text from here.
    txtMessstellenbezeichnung->setMaxLength(CChangeTagNameLogic::kMaxLength);
    layout->addWidget(lblMessstellenbezeichnung);
    layout->addWidget(txtMessstellenbezeichnung);
    auto* buttons = new QHBoxLayout;
    BtnApply = new QPushButton(this);
    BtnApply->setObjectName("BtnApply");
    // As the default button, Apply is what Enter triggers anywhere in the dialog.
    BtnApply->setDefault(true);
    ButtonClose = new QPushButton(this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BtnApply);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    // Enter anywhere applies (the default button); Escape closes without writing (QDialog's own).
    connect(BtnApply, &QPushButton::clicked, this, &TFormChangeTagName::BtnApplyClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormChangeTagName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setup runs only on the first show; showing the same dialog again reuses what that first
    // read found.
    if (shown_)
        return;
    shown_ = true;
    lblMessstellenbezeichnung->setText(qs(GetText(737)));
    BtnApply->setText(qs(GetText(29)));
    ButtonClose->setText(qs(GetText(299)));
    setWindowTitle(qs(GetText(920)));
    // An exception from reading the instrument is reported, and the edit is still filled from
    // whatever the logic holds afterwards.
    try {
        logic_.FormShow(CDeviceContainer::getInstance()->getSelectedDevice().get());
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TFormChangeTagName", EXC_WHERE);
    }
    txtMessstellenbezeichnung->setText(qs(logic_.tagText));
    txtMessstellenbezeichnung->setEnabled(logic_.editEnabled);
}

void TFormChangeTagName::BtnApplyClick() {
    // When the logic returns false, the dialog stays open with the typed text.
    if (logic_.BtnApplyClick(txtMessstellenbezeichnung->text().toStdString()))
        accept();
}

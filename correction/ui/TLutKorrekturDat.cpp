#include "correction/ui/TLutKorrekturDat.h"

#include "Justierung/TDocLookupVonDat.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/LanguageDates.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TLutKorrekturDat::TLutKorrekturDat(QWidget* owner) : TLutKorrektur(owner), verify_(*this) {
    setObjectName("LutKorrekturDat");
    GroupBox1->setBackgroundRole(QPalette::Base);
    GroupBox1->setAutoFillBackground(true);
    Label3->hide();
    // The frame sets the date: today for a new verification, the set's own date otherwise.
    OpDate->setEnabled(false);

    Label4 = new QLabel("Bitte Orginallookup (Lookup gerechnet aus Kalibrierdatens\u00e4tze)", GroupBox1);
    Label4->setObjectName("Label4");
    Label5 = new QLabel("ausmessen", GroupBox1);
    Label5->setObjectName("Label5");
    for (QLabel* label : {Label4, Label5}) {
        label->setWordWrap(true);
        label->setMaximumWidth(220);
        label->setStyleSheet("color: red");
    }
    cboVerifyChoice = new QComboBox(GroupBox1);
    cboVerifyChoice->setObjectName("cboVerifyChoice");
    cboVerifyChoice->setMinimumWidth(220);
    btnSaveVerify = new QPushButton("speichern", GroupBox1);
    btnSaveVerify->setObjectName("btnSaveVerify");
    btnSaveVerify->hide();
    // Above the four actions: the instruction, the choice, and its save button.
    int at = 0;
    for (QWidget* widget : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5),
                            static_cast<QWidget*>(cboVerifyChoice), static_cast<QWidget*>(btnSaveVerify)})
        SideLayout()->insertWidget(at++, widget);
    SideLayout()->insertSpacing(at, 12);

    connect(cboVerifyChoice, &QComboBox::currentIndexChanged, this, [this] { cboVerifyChoiceChange(); });
    connect(btnSaveVerify, &QPushButton::clicked, this, &TLutKorrekturDat::btnSaveVerifyClick);

    datDocument_ = new TDocLookupVonDat(nullptr);
    SetDocument(datDocument_);
    verify_.SetDocument(datDocument_);
}

TLutKorrekturDat::~TLutKorrekturDat() {
    verify_.SetDocument(nullptr);
}

void TLutKorrekturDat::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_VERIFY_CHANGED:
        VerifyChoiceChanged();
        break;
    case WM_DOC_MODIFIED:
        ModifiedChanged();
        break;
    default:
        TLutKorrektur::Dispatch(notification);
        break;
    }
}

void TLutKorrekturDat::ShowFrame() {
    if (!isHidden())
        return;
    // The base applies the texts (the editor's first) when the language changed since the last showing.
    TLutKorrektur::ShowFrame();
    ReapplyDisplayMode();
    if (!GetDocument())
        return;
    // Without an instrument no file was located: the box shows that there is no data set.
    if (CDeviceContainer::getInstance()->getSelectedDevice())
        verify_.FileOpened();
    else
        verify_.FillVerifyChoice(0);
    MergeMenu();
}

void TLutKorrekturDat::HideFrame() {
    if (isHidden())
        return;
    // The base removes the menu as well.
    TLutKorrektur::HideFrame();
}

void TLutKorrekturDat::UpdateLanguage() {
    TViewLookupEditor1->UpdateLanguage();
    GroupBox1->setTitle(qs(GetText(279)));
    BtnPreview->setText(qs(GetText(285)));
    BtnProcess->setText(qs(GetText(5)));
    btnReturnToBackup->setText(qs(GetText(280)));
    btnSaveVerify->setText(qs(GetText(330)));
    BtnUndo->setText(qs(GetText(133)));
    Label1->setText(qs(GetText(287)));
    // The fields follow the language: the placeholder name and the date (an edit is applied on leaving
    // it).
    ShowOperatorFieldsAgain();
    Label2->setText(qs(GetText(288)));
    Label3->setText(qs(GetText(289)));
    Label4->setText(qs(GetText(368)));
    Label5->setText(qs(GetText(369)));
    LabelFilename->setText(qs(GetText(290)));
    SetMenuText(255);
    if (IsMenuMerged())
        MergeMenu();
    // The box's texts are the file's, but for its first entry and its empty state.
    if (!cboVerifyChoice->count() || !cboVerifyChoice->isEnabled())
        cboVerifyChoice->setPlaceholderText(qs(GetText(CVerifyChoiceLogic::kTextNoDataSet)));
    else
        cboVerifyChoice->setItemText(0, qs(GetText(CVerifyChoiceLogic::kTextNewVerification)));
    // The data sets' dates in the language's form.
    const std::vector<std::string> items = verify_.Items();
    for (int i = 1; i < cboVerifyChoice->count() && i < static_cast<int>(items.size()); ++i)
        cboVerifyChoice->setItemText(i, ShownItem(items[static_cast<std::size_t>(i)]));
}

// A data set's entry ("name  date  gas ln/min") with its date, in the files' form there, shown in the
// language's short form.
QString TLutKorrekturDat::ShownItem(const std::string& item) {
    const std::size_t from = item.find("  ");
    const std::size_t to = from == std::string::npos ? std::string::npos : item.find("  ", from + 2);
    if (to == std::string::npos)
        return qs(item);
    return qs(item.substr(0, from + 2)) + LanguageDateOfFileDate(item.substr(from + 2, to - from - 2)) +
           qs(item.substr(to));
}

void TLutKorrekturDat::VerifyChoiceChanged() {
    verify_.VerifyChoiceChanged();
}

void TLutKorrekturDat::ModifiedChanged() {
    verify_.ModifiedChanged();
}

void TLutKorrekturDat::cboVerifyChoiceChange() {
    verify_.cboVerifyChoiceChange(cboVerifyChoice->currentIndex());
}

void TLutKorrekturDat::btnSaveVerifyClick() {
    verify_.btnSaveVerifyClick();
}

// ---------------------------------------------------------------- IVerifyChoiceView

void TLutKorrekturDat::ChoiceChanged() {
    // The box shows the model; only the user's choices signal.
    const QSignalBlocker blocker(cboVerifyChoice);
    cboVerifyChoice->clear();
    for (const std::string& item : verify_.Items())
        cboVerifyChoice->addItem(ShownItem(item));
    cboVerifyChoice->setPlaceholderText(qs(verify_.ChoiceText()));
    cboVerifyChoice->setCurrentIndex(verify_.ItemIndex());
    cboVerifyChoice->setEnabled(verify_.ChoiceEnabled());
}

void TLutKorrekturDat::SetDate(const std::string& text) {
    ShowDate(text);
}

std::string TLutKorrekturDat::OperatorName() const {
    return EnteredOperatorName();
}

void TLutKorrekturDat::ApplyButtonState(int state) {
    SetButtonState(state);
}

void TLutKorrekturDat::SetSaveVisible(bool visible) {
    btnSaveVerify->setVisible(visible);
}

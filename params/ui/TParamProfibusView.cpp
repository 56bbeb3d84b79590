/*
 * Builds the Profibus page's widgets in code and binds them to CParamProfibusViewLogic. Typing in
 * an edit writes the text straight into a string member of the logic. The indexed-access,
 * keep-last-value and expert boxes and the save button call logic members and then call
 * SyncFromModel. SyncFromModel writes the logic's texts, checks, address colour, visibility and
 * enable flags back into the widgets. Blocked check-box signals, and text written only through
 * showText, keep that write-back from running the handlers again.
 */
#include "params/ui/TParamProfibusView.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Unpacks a form colour value: red from the low byte, green from the next, blue from the third.
// For example, 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor formColour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Writes only a changed text, because setText moves the cursor to the end and clears the undo
// history even when the text is the same.
void showText(QLineEdit* field, const std::string& text) {
    if (field->text().toStdString() != text)
        field->setText(qs(text));
}

} // namespace

TParamProfibusView::TParamProfibusView(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamProfibusViewLogic>(view); }) {
    setObjectName("ParamProfibusView");
    BtnApply->hide();
    BtnUndo->hide();

    // Labels are 22 pixels high like the edits; those made without text get it later from
    // UpdateLanguage.
    auto label = [](const char* name, QWidget* parent, int x, int y, int w, const QString& text = {}) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 22);
        return l;
    };
    // textEdited is emitted only for user input, so the user's typing lands in the given logic
    // member while SyncFromModel's setText calls never write back. The max length caps the
    // characters, for example 3 for the address.
    auto edit = [this](const char* name, QWidget* parent, int x, int y, int w, int length,
                       std::string CParamProfibusViewLogic::*member) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setGeometry(x, y, w, 22);
        e->setMaxLength(length);
        e->setAutoFillBackground(true);
        connect(e, &QLineEdit::textEdited, this,
                [this, member](const QString& text) { logic().*member = text.toStdString(); });
        return e;
    };

    gpbProfibus = new QGroupBox(PageArea);
    gpbProfibus->setObjectName("gpbProfibus");
    gpbProfibus->setGeometry(6, 2, 200, 80);
    lblProfibusAdr = label("lblProfibusAdr", gpbProfibus, 8, 20, 120);
    txtProfibusAdr = edit(CParamProfibusViewLogic::kAddressName, gpbProfibus, 130, 20, 50, 3,
                          &CParamProfibusViewLogic::txtProfibusAdr);
    // Digits only, at most three through the max length; the pattern also accepts the empty text,
    // so the field can be cleared while typing.
    txtProfibusAdr->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), txtProfibusAdr));
    chkChangeDisable = new QCheckBox(gpbProfibus);
    chkChangeDisable->setObjectName("chkChangeDisable");
    chkChangeDisable->setGeometry(8, 50, 186, 22);
    // Only the flag is stored, with no resync; the signal blocker in SyncFromModel keeps the
    // model's own value from coming back through here.
    connect(chkChangeDisable, &QCheckBox::toggled, this, [this](bool on) { logic().chkChangeDisable = on; });

    gpbAzCom = new QGroupBox(PageArea);
    gpbAzCom->setObjectName("gpbAzCom");
    gpbAzCom->setGeometry(212, 2, 252, 110);
    chkIndexedAccess = new QCheckBox(gpbAzCom);
    chkIndexedAccess->setObjectName("chkIndexedAccess");
    chkIndexedAccess->setGeometry(8, 18, 236, 22);
    // Indexed access goes through RunHandler followed by a resync, which brings in whatever slot
    // and index visibility the logic then holds.
    connect(chkIndexedAccess, &QCheckBox::toggled, this, [this](bool on) {
        RunHandler(ClassNameOf(*this), [this, on] { logic().SetIndexedAccess(on); });
        SyncFromModel();
    });
    // The boxes take hex digits; the save checks there are one or two of them.
    auto hexBox = [&](const char* name, int x, int y, std::string CParamProfibusViewLogic::*member) {
        // 34 pixels wide, two characters at most.
        QLineEdit* e = edit(name, gpbAzCom, x, y, 34, 2, member);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), e));
        return e;
    };
    lblAddress = label("lblAddress", gpbAzCom, 8, 46, 60);
    lblAddressSlot = label("lblAddressSlot", gpbAzCom, 70, 46, 34);
    auto* lbl0x0 = label("lbl0x0", gpbAzCom, 104, 46, 16, "0x");
    txtAddressSlot = hexBox("txtAddressSlot", 120, 46, &CParamProfibusViewLogic::txtAddressSlot);
    lblAddressIndex = label("lblAddressIndex", gpbAzCom, 158, 46, 38);
    auto* lbl0x2 = label("lbl0x2", gpbAzCom, 196, 46, 16, "0x");
    txtAddressIndex = hexBox("txtAddressIndex", 212, 46, &CParamProfibusViewLogic::txtAddressIndex);
    lblData = label("lblData", gpbAzCom, 8, 76, 60);
    lblDataSlot = label("lblDataSlot", gpbAzCom, 70, 76, 34);
    auto* lbl0x1 = label("lbl0x1", gpbAzCom, 104, 76, 16, "0x");
    txtDataSlot = hexBox("txtDataSlot", 120, 76, &CParamProfibusViewLogic::txtDataSlot);
    lblDataIndex = label("lblDataIndex", gpbAzCom, 158, 76, 38);
    auto* lbl0x3 = label("lbl0x3", gpbAzCom, 196, 76, 16, "0x");
    txtDataIndex = hexBox("txtDataIndex", 212, 76, &CParamProfibusViewLogic::txtDataIndex);
    // Gathers both rows' labels, 0x prefixes and edits, so that SyncFromModel can show or hide
    // them together by IndexControlsVisible; the group box and the indexed-access box stay outside
    // this list.
    indexControls_ = {lblAddress,     lblData,         lblAddressSlot, lblDataSlot, lblAddressIndex,
                      lblDataIndex,   lbl0x0,          lbl0x1,         lbl0x2,      lbl0x3,
                      txtAddressSlot, txtAddressIndex, txtDataSlot,    txtDataIndex};

    GroupBox1 = new QGroupBox(PageArea);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(6, 116, 458, 70);
    CheckBoxProfiKeepLastValue = new QCheckBox(GroupBox1);
    CheckBoxProfiKeepLastValue->setObjectName("CheckBoxProfiKeepLastValue");
    CheckBoxProfiKeepLastValue->setGeometry(8, 12, 300, 22);
    // Not wrapped in RunHandler; the resync applies LossValueEnabled to the default edit and its
    // two labels.
    connect(CheckBoxProfiKeepLastValue, &QCheckBox::toggled, this, [this](bool on) {
        logic().SetKeepLastValue(on);
        SyncFromModel();
    });
    Label1 = label("Label1", GroupBox1, 8, 40, 240);
    EditProfiSetDefault =
        edit("EditProfiSetDefault", GroupBox1, 250, 40, 60, 3, &CParamProfibusViewLogic::EditProfiSetDefault);
    EditProfiSetDefault->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), EditProfiSetDefault));
    Label2 = label("Label2", GroupBox1, 314, 40, 20, "%");
    // Hidden at first; SyncFromModel sets it from GroupBox1Visible from then on.
    GroupBox1->hide();

    lblProfibusNotActive = new QLabel(PageArea);
    lblProfibusNotActive->setObjectName("lblProfibusNotActive");
    // The notice lies over the upper page area and overlaps both group boxes; SyncFromModel raises
    // it above them when it shows.
    lblProfibusNotActive->setGeometry(6, 40, 458, 80);
    lblProfibusNotActive->setWordWrap(true);
    lblProfibusNotActive->setAlignment(Qt::AlignCenter);
    QFont large = lblProfibusNotActive->font();
    large.setPointSize(large.pointSize() + 6);
    large.setBold(true);
    lblProfibusNotActive->setFont(large);
    lblProfibusNotActive->setStyleSheet("color: rgb(255, 0, 0);");
    lblProfibusNotActive->hide();

    btnProfibusSave = new QPushButton(GroupBox3);
    btnProfibusSave->setObjectName("btnProfibusSave");
    // Placed 120 pixels from GroupBox3's right edge as the box is sized at this moment; nothing
    // moves it if the box is resized later.
    btnProfibusSave->setGeometry(GroupBox3->width() - 120, 16, 110, 28);
    connect(btnProfibusSave, &QPushButton::clicked, this, [this] {
        RunHandler(ClassNameOf(*this), [this] { logic().btnProfibusSaveClick(); });
        SyncFromModel();
    });
    // The base's expert box drives the logic's expert mode here; the resync then brings in the
    // visibility and enable flags the logic holds afterwards.
    connect(CheckExpert, &QCheckBox::toggled, this, [this](bool on) {
        RunHandler(ClassNameOf(*this), [this, on] { logic().SetExpert(on); });
        SyncFromModel();
    });

    // Texts first, then the model's state, once every widget exists.
    UpdateLanguage();
    SyncFromModel();
}

TParamProfibusView::~TParamProfibusView() = default;

void TParamProfibusView::ShowPage() {
    logic().ShowPage();
}

// Each text is looked up by number through GetText; the slot labels of both rows share one text,
// and so do the index labels.
void TParamProfibusView::UpdateLanguage() {
    // The base's texts stay off this page: the expert box keeps "Expert".
    LabelDescription->setText(qs(GetText(839)));
    LabelHeaderLine->setText(qs(GetText(838)));
    lblProfibusAdr->setText(qs(GetText(840)));
    chkChangeDisable->setText(qs(GetText(842)));
    gpbAzCom->setTitle(qs(GetText(841)));
    chkIndexedAccess->setText(qs(GetText(843)));
    lblAddress->setText(qs(GetText(844)));
    lblData->setText(qs(GetText(845)));
    gpbProfibus->setTitle(qs(GetText(846)));
    lblAddressSlot->setText(qs(GetText(848)));
    lblDataSlot->setText(qs(GetText(848)));
    lblAddressIndex->setText(qs(GetText(849)));
    lblDataIndex->setText(qs(GetText(849)));
    btnProfibusSave->setText(qs(GetText(29)));
    lblProfibusNotActive->setText(qs(GetText(847)));
    CheckBoxProfiKeepLastValue->setText(qs(GetText(856)));
    Label1->setText(qs(GetText(855)));
    BtnApply->setText(qs(GetText(320)));
}

void TParamProfibusView::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamProfibusViewLogic& model = logic();
    // Each check box is set with its signals blocked, so toggled does not reach the handlers
    // above, which would call the logic and SyncFromModel again.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {chkChangeDisable, model.chkChangeDisable},
        {chkIndexedAccess, model.chkIndexedAccess},
        {CheckBoxProfiKeepLastValue, model.CheckBoxProfiKeepLastValue},
        {CheckExpert, model.CheckExpert}};
    for (const auto& [check, checked] : boxes) {
        const QSignalBlocker quiet(check);
        check->setChecked(checked);
    }
    showText(txtProfibusAdr, model.txtProfibusAdr);
    showText(txtDataSlot, model.txtDataSlot);
    showText(txtDataIndex, model.txtDataIndex);
    showText(txtAddressSlot, model.txtAddressSlot);
    showText(txtAddressIndex, model.txtAddressIndex);
    showText(EditProfiSetDefault, model.EditProfiSetDefault);
    // The address field's base colour comes from AddressColour, unpacked by formColour.
    QPalette palette = txtProfibusAdr->palette();
    palette.setColor(QPalette::Base, formColour(model.AddressColour));
    txtProfibusAdr->setPalette(palette);
    gpbProfibus->setVisible(model.gpbProfibusVisible);
    gpbAzCom->setVisible(model.gpbAzComVisible);
    // All fourteen slot and index controls follow the one flag.
    for (QWidget* control : indexControls_)
        control->setVisible(model.IndexControlsVisible);
    GroupBox1->setVisible(model.GroupBox1Visible);
    for (QWidget* control : {static_cast<QWidget*>(EditProfiSetDefault), static_cast<QWidget*>(Label1),
                             static_cast<QWidget*>(Label2)})
        control->setEnabled(model.LossValueEnabled);
    CheckExpert->setVisible(model.CheckExpertVisible);
    btnProfibusSave->setVisible(model.btnProfibusSaveVisible);
    btnProfibusSave->setEnabled(model.btnProfibusSaveEnabled);
    lblProfibusNotActive->setVisible(model.lblProfibusNotActiveVisible);
    // Raised so that it draws over the group boxes it overlaps.
    if (model.lblProfibusNotActiveVisible)
        lblProfibusNotActive->raise();
}

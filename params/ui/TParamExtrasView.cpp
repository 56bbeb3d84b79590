/*
 * Builds the extras page's controls and binds them to CParamExtrasViewLogic. The two name fields
 * copy each user edit into the logic and mark the page dirty. The function check boxes call the
 * logic's setters and then resync, so whatever a setter changed shows at once. SyncFromModel
 * pushes each box's state with signals blocked, then visibility, enabled state, texts and colours.
 * The event filter gives the name fields select-all on click and passes typed key releases to
 * SetDirtyFlag.
 */
#include "params/ui/TParamExtrasView.h"

#include "foundation/SLanguageManager.h"
#include "params/ui/ParamFormParts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

using paramform::NewGroupBox;
using paramform::NewLabel;
using paramform::qs;
using paramform::ShowField;

TParamExtrasView::TParamExtrasView(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamExtrasViewLogic>(view); }) {
    setObjectName("ParamExtrasView");
    BtnUndo->hide();
    CheckExpert->hide();

    gpbLongNames = NewGroupBox(PageArea, "gpbLongNames", 6, 2, 458, 72);
    lblLongGas = NewLabel(gpbLongNames, "lblLongGas", 8, 19, 160);
    lblMessstellenbezeichnung = NewLabel(gpbLongNames, "lblMessstellenbezeichnung", 8, 45, 160);
    // Builds one name field bound to a string member of the logic. textEdited fires only for user
    // edits, so text set from the model never marks the page dirty.
    auto name = [this](const char* objectName, int y, std::string CParamExtrasViewLogic::*member) {
        auto* field = new QLineEdit(gpbLongNames);
        field->setObjectName(objectName);
        field->setGeometry(170, y, 280, 22);
        // Limited to the logic's field length, so the field cannot hold more characters than the
        // logic takes.
        field->setMaxLength(static_cast<int>(CParamExtrasViewLogic::kFieldLength));
        field->setAutoFillBackground(true);
        // Watched for the click that selects the whole name and for typed key releases.
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            logic().*member = text.toStdString();
            SetDirty();
        });
        return field;
    };
    txtLongGas = name(CParamExtrasViewLogic::kLongGasName, 17, &CParamExtrasViewLogic::txtLongGas);
    txtMessstellenbezeichnung =
        name(CParamExtrasViewLogic::kTagName, 43, &CParamExtrasViewLogic::txtMessstellenbezeichnung);

    gpbFunctions = NewGroupBox(PageArea, "gpbFunctions", 6, 76, 262, 138);
    // Row k sits at y = 18 + 16*k, so row 6, the display box, is at 114. A null setter leaves the
    // box without a handler.
    auto box = [this](const char* objectName, int row, void (CParamExtrasViewLogic::*set)(bool)) {
        auto* check = new QCheckBox(gpbFunctions);
        check->setObjectName(objectName);
        check->setGeometry(8, 18 + row * 16, 248, 16);
        if (set)
            connect(check, &QCheckBox::toggled, this, [this, set](bool checked) {
                (logic().*set)(checked);
                SyncFromModel();
            });
        return check;
    };
    chkFRegler = box("chkFRegler", 0, &CParamExtrasViewLogic::SetFRegler);
    chkFTot = box("chkFTot", 1, &CParamExtrasViewLogic::SetFTot);
    chkFNegDet = box(CParamExtrasViewLogic::kNegDetName, 2, &CParamExtrasViewLogic::SetFNegDet);
    chkFNegFlow = box(CParamExtrasViewLogic::kNegFlowName, 3, &CParamExtrasViewLogic::SetFNegFlow);
    chkFProfibus = box("chkFProfibus", 4, &CParamExtrasViewLogic::SetFProfibus);
    chkFPControl = box("chkFPControl", 5, &CParamExtrasViewLogic::SetFPControl);
    CheckBoxDisplay = box("CheckBoxDisplay", 6, nullptr);
    // Shown, not changed: the display function is a matter of the instrument's hardware.
    CheckBoxDisplay->setAttribute(Qt::WA_TransparentForMouseEvents);
    CheckBoxDisplay->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until SyncFromModel shows it from DisplayVisible.
    CheckBoxDisplay->hide();

    gpbTotalisator = NewGroupBox(PageArea, "gpbTotalisator", 274, 76, 190, 138);
    lbl2ndTot = NewLabel(gpbTotalisator, "lbl2ndTot", 8, 18, 174);
    txt2ndTot = new QLineEdit(gpbTotalisator);
    txt2ndTot->setObjectName("txt2ndTot");
    // Read-only: the second totaliser is only shown.
    txt2ndTot->setReadOnly(true);
    txt2ndTot->setGeometry(8, 40, 110, 22);
    LabelUnit = NewLabel(gpbTotalisator, "LabelUnit", 124, 41, 60);
    CheckBoxTotalisatorRueckstellbar = new QCheckBox(gpbTotalisator);
    CheckBoxTotalisatorRueckstellbar->setObjectName("CheckBoxTotalisatorRueckstellbar");
    CheckBoxTotalisatorRueckstellbar->setGeometry(8, 72, 178, 20);
    connect(CheckBoxTotalisatorRueckstellbar, &QCheckBox::toggled, this, [this](bool checked) {
        logic().SetTotalisatorRueckstellbar(checked);
        SyncFromModel();
    });

    // Texts first, then values, so the page starts with translated captions and the logic's state.
    UpdateLanguage();
    SyncFromModel();
}

TParamExtrasView::~TParamExtrasView() = default;

void TParamExtrasView::ShowPage() {
    logic().ShowPage();
}

void TParamExtrasView::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    LabelHeaderLine->setText(qs(GetText(645)));
    LabelDescription->setText(qs(GetText(778)));
    gpbLongNames->setTitle(qs(GetText(385)));
    gpbFunctions->setTitle(qs(GetText(734)));
    gpbTotalisator->setTitle(qs(GetText(735)));
    lblLongGas->setText(qs(GetText(736)));
    lblMessstellenbezeichnung->setText(qs(GetText(737)));
    lbl2ndTot->setText(qs(GetText(738)));
    chkFRegler->setText(qs(GetText(19)));
    chkFTot->setText(qs(GetText(765)));
    chkFNegDet->setText(qs(GetText(766)));
    chkFNegFlow->setText(qs(GetText(767)));
    // The bus name stays the same in every language.
    chkFProfibus->setText("Profibus");
    chkFPControl->setText(qs(GetText(646)));
    CheckBoxTotalisatorRueckstellbar->setText(qs(GetText(929)));
    CheckBoxDisplay->setText(qs(GetText(1086)));
    BtnApply->setText(qs(GetText(29)));
    auto hint = [](QCheckBox* check, int text) { check->setToolTip(qs(GetText(text))); };
    hint(chkFNegFlow, 731);
    hint(chkFNegDet, 732);
    hint(chkFProfibus, 733);
    // The pressure-control box shares the Profibus box's hint text.
    hint(chkFPControl, 733);
}

void TParamExtrasView::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamExtrasViewLogic& model = logic();
    // Each box paired with its model flag, so one loop sets them all.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {chkFRegler, model.chkFRegler},
        {chkFTot, model.chkFTot},
        {chkFNegDet, model.chkFNegDet},
        {chkFNegFlow, model.chkFNegFlow},
        {chkFProfibus, model.chkFProfibus},
        {chkFPControl, model.chkFPControl},
        {CheckBoxDisplay, model.CheckBoxDisplay},
        {CheckBoxTotalisatorRueckstellbar, model.CheckBoxTotalisatorRueckstellbar}};
    for (const auto& [check, checked] : boxes) {
        const QSignalBlocker quiet(check);
        check->setChecked(checked);
    }
    // Visibility comes after the states, so a hidden box still holds its model state when shown
    // again.
    chkFProfibus->setVisible(model.ProfibusVisible);
    chkFPControl->setVisible(model.PControlVisible);
    CheckBoxDisplay->setVisible(model.DisplayVisible);
    txtLongGas->setEnabled(model.NamesEnabled);
    txtMessstellenbezeichnung->setEnabled(model.NamesEnabled);
    // Each name field shows the logic's text together with its own colour.
    ShowField(txtLongGas, model.txtLongGas, model.LongGasColour);
    ShowField(txtMessstellenbezeichnung, model.txtMessstellenbezeichnung, model.TagNameColour);
    txt2ndTot->setText(qs(model.txt2ndTot));
    LabelUnit->setText(qs(model.LabelUnit));
}

bool TParamExtrasView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtLongGas || watched == txtMessstellenbezeichnung) {
        // The cast holds because watched is one of the two line edits.
        auto* field = static_cast<QLineEdit*>(watched);
        // Keys typed right behind the click (queued while the page read its values) come after the
        // click's selection, never before it, so they type over the whole name as the click meant.
        if (event->type() == QEvent::KeyPress && pendingSelection_ == field)
            takeWholeName();
        // Only releases typed in this field count; their key code, Enter as 13, goes to
        // SetDirtyFlag.
        if (TypedKeyReleased(watched, event))
            SetDirtyFlag(KeyCode(static_cast<QKeyEvent&>(*event)));
        // A click takes the whole name, ready to be typed over (after Qt placed the cursor).
        if (event->type() == QEvent::MouseButtonRelease) {
            // The zero-delay timer runs after Qt's own release handling has placed the cursor. The
            // timer is tied to the field, so it does not fire once the field is gone.
            pendingSelection_ = field;
            QTimer::singleShot(0, field, [this] { takeWholeName(); });
        }
    }
    // Passed on so the base page's key pairing sees every event of the field.
    return TParamBaseOption::eventFilter(watched, event);
}

void TParamExtrasView::takeWholeName() {
    // exchange clears the pending field before selecting, so each click selects at most once,
    // whether the key press or the timer comes first.
    if (QLineEdit* field = std::exchange(pendingSelection_, nullptr))
        field->selectAll();
}

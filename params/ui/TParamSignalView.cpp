/*
 * Builds the signal page's widgets over CParamSignalViewLogic and mirrors the logic's state onto
 * them. User input flows one way. Radio toggles, the mode list and the power-up box call a logic
 * setter and then SyncFromModel. Typed text is copied into a logic string member and marks the
 * page dirty. SyncFromModel is the only way back: it rebuilds the radio groups and the mode list
 * only when their texts differ, sets check states with signals blocked so the refresh does not
 * call the setters again, and applies visibility, enablement, units and field colours from the
 * logic.
 */
#include "params/ui/TParamSignalView.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "params/ui/ParamFormParts.h"
#include "params/ui/RunHandler.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

using paramform::NewGroupBox;
using paramform::NewLabel;
using paramform::qs;
using paramform::ShowField;

namespace {

// Vertical pitch of one radio entry: entry i sits at y = 18 + i * 19, so the third entry (i = 2)
// starts at 56.
constexpr int kEntryHeight = 19;

} // namespace

TParamSignalView::TParamSignalView(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamSignalViewLogic>(view); }) {
    setObjectName("ParamSignalView");
    // Apply is the page's only command.
    BtnUndo->hide();
    CheckExpert->hide();
    LabelDescription->hide();

    // Makes a 22 px high line edit at the given place inside the given parent.
    auto edit = [this](const char* name, QWidget* parent, int x, int y, int w) {
        auto* field = new QLineEdit(parent);
        field->setObjectName(name);
        field->setGeometry(x, y, w, 22);
        field->setAutoFillBackground(true);
        return field;
    };

    Sollwertvorgabe = NewGroupBox(PageArea, "Sollwertvorgabe", 6, 2, 144, 150);
    SollwertButtons = new QButtonGroup(this);
    Messwertausgabe = NewGroupBox(PageArea, "Messwertausgabe", 154, 2, 150, 176);
    MesswertButtons = new QButtonGroup(this);
    // idToggled fires for the button that lets go and for the one that takes over; only the
    // checked one acts, so the setter runs once per choice.
    connect(SollwertButtons, &QButtonGroup::idToggled, this, [this](int entry, bool checked) {
        if (!checked)
            return;
        RunHandler(ClassNameOf(*this), [this, entry] { logic().SetSollwertvorgabe(entry); });
        // The setter may change the items, the chosen entry or which groups show, so the whole
        // page is redrawn from the logic.
        SyncFromModel();
    });
    connect(MesswertButtons, &QButtonGroup::idToggled, this, [this](int entry, bool checked) {
        if (!checked)
            return;
        // The user-defined entries read their range from the instrument.
        RunHandler(ClassNameOf(*this), [this, entry] { logic().SetMesswertausgabe(entry); });
        SyncFromModel();
    });

    ModusGroup = NewGroupBox(PageArea, CParamSignalViewLogic::kModusGroupName, 308, 2, 158, 50);
    ModusBox = new QComboBox(ModusGroup);
    ModusBox->setObjectName(CParamSignalViewLogic::kModusBoxName);
    ModusBox->setGeometry(8, 18, 142, 24);
    ModusBox->setMaxVisibleItems(10);
    // The rows are longer than the box: the open list shows them whole.
    ModusBox->view()->setMinimumWidth(240);
    // Lets eventFilter tell the logic about a press before the list opens.
    ModusBox->installEventFilter(this);
    // activated fires only on a user choice, not on the setCurrentIndex in fillModes, so a refresh
    // does not select again.
    connect(ModusBox, &QComboBox::activated, this, [this](int row) {
        logic().ModusBoxSelect(row);
        SyncFromModel();
    });

    Aufstartwert = NewGroupBox(PageArea, "Aufstartwert", 308, 56, 158, 72);
    PowerUpSet = new QCheckBox(Aufstartwert);
    PowerUpSet->setObjectName("PowerUpSet");
    PowerUpSet->setGeometry(8, 16, 144, 20);
    // SyncFromModel sets this box with its signals blocked, so only a user click reaches
    // SetPowerUpSet.
    connect(PowerUpSet, &QCheckBox::toggled, this, [this](bool checked) {
        logic().SetPowerUpSet(checked);
        SyncFromModel();
    });
    PowerUpLabel = NewLabel(Aufstartwert, "PowerUpLabel", 8, 44, 44);
    PowerUpVal = edit("PowerUpVal", Aufstartwert, 54, 42, 52);
    SUpLabel = NewLabel(Aufstartwert, "SUpLabel", 110, 44, 46);
    // Starts hidden; SyncFromModel shows it when the logic's AufstartwertVisible is set.
    Aufstartwert->hide();

    Schleichmenge = NewGroupBox(PageArea, "Schleichmenge", 308, 132, 158, 50);
    CutOff = edit("CutOff", Schleichmenge, 8, 20, 80);
    CutLabel = NewLabel(Schleichmenge, "CutLabel", 94, 21, 60);

    // Beside the heading on the strip: the description is not shown on this page.
    GroupBoxUserDefined = NewGroupBox(Shape2, "GroupBoxUserDefined", 6, 40, Shape2->width() - 12, 80);
    LabelMinFlow = NewLabel(GroupBoxUserDefined, "LabelMinFlow", 8, 20, 110);
    EditSetPointMin = edit(CParamSignalViewLogic::kMinName, GroupBoxUserDefined, 122, 18, 80);
    LabelMaxFlow = NewLabel(GroupBoxUserDefined, "LabelMaxFlow", 8, 48, 110);
    EditSetPointMax = edit(CParamSignalViewLogic::kMaxName, GroupBoxUserDefined, 122, 46, 80);
    GroupBoxUserDefined->hide();
    // Digits only, the empty text included; one validator owned by the page serves both range
    // fields.
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    EditSetPointMin->setValidator(digits);
    EditSetPointMax->setValidator(digits);

    // Binds a field to a string member of the logic: every edit stores the whole text and marks
    // the page dirty. No sync follows, so the field keeps what was typed.
    auto bind = [this](QLineEdit* field, std::string CParamSignalViewLogic::*member) {
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            logic().*member = text.toStdString();
            SetDirty();
        });
    };
    bind(PowerUpVal, &CParamSignalViewLogic::PowerUpVal);
    bind(CutOff, &CParamSignalViewLogic::CutOff);
    bind(EditSetPointMin, &CParamSignalViewLogic::EditSetPointMin);
    bind(EditSetPointMax, &CParamSignalViewLogic::EditSetPointMax);
    // The key releases in these fields reach eventFilter.
    for (QLineEdit* field : {EditSetPointMin, EditSetPointMax})
        field->installEventFilter(this);

    // UpdateLanguage comes first because it fills the mode list with translated rows;
    // SyncFromModel then sets the rest.
    UpdateLanguage();
    SyncFromModel();
}

TParamSignalView::~TParamSignalView() = default;

void TParamSignalView::ShowPage() {
    logic().ShowPage();
}

void TParamSignalView::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    LabelHeaderLine->setText(qs(GetText(662)));
    Schleichmenge->setTitle(qs(GetText(667)));
    ModusGroup->setTitle(qs(GetText(668)));
    Aufstartwert->setTitle(qs(GetText(669)));
    GroupBoxUserDefined->setTitle(qs(GetText(670)));
    Messwertausgabe->setTitle(qs(GetText(671)));
    Sollwertvorgabe->setTitle(qs(GetText(672)));
    LabelMaxFlow->setText(qs(GetText(674)));
    LabelMinFlow->setText(qs(GetText(673)));
    PowerUpLabel->setText(qs(GetText(677)));
    PowerUpSet->setText(qs(GetText(676)));
    BtnUndo->setText(qs(GetText(29)));
    BtnApply->setText(qs(GetText(320)));
    // Mode rows hold text numbers, so after a language change their texts differ and fillModes
    // rebuilds the list.
    fillModes();
}

std::vector<QRadioButton*> TParamSignalView::Entries(QButtonGroup* group) const {
    std::vector<QRadioButton*> entries;
    // Stops at the first id without a button, which relies on fillGroup numbering its buttons 0,
    // 1, 2 without gaps.
    for (int id = 0; QAbstractButton* button = group->button(id); ++id)
        entries.push_back(static_cast<QRadioButton*>(button));
    return entries;
}

void TParamSignalView::fillGroup(QGroupBox* box, QButtonGroup* group, const std::vector<std::string>& items,
                                 int selected) {
    // Keeps idToggled quiet while entries are replaced or rechecked, so a refresh never calls the
    // logic's setters.
    const QSignalBlocker quiet(group);
    std::vector<QRadioButton*> entries = Entries(group);
    // Rebuilds only if the count or any caption differs; with the same three captions the buttons
    // stay and only the check changes.
    bool same = entries.size() == items.size();
    for (std::size_t i = 0; same && i < items.size(); ++i)
        same = entries[i]->text() == qs(items[i]);
    if (!same) {
        for (QRadioButton* button : entries) {
            group->removeButton(button);
            delete button;
        }
        entries.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(qs(items[i]), box);
            // Names the entry after its box and index, e.g. "Sollwertvorgabe0".
            button->setObjectName(box->objectName() + QString::number(i));
            button->setGeometry(8, 18 + static_cast<int>(i) * kEntryHeight, box->width() - 12, kEntryHeight);
            // Children added to a parent that is already shown stay hidden until shown.
            button->show();
            group->addButton(button, static_cast<int>(i));
            entries.push_back(button);
        }
    }
    // No entry: the exclusive group would keep the last one checked.
    group->setExclusive(false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QSignalBlocker quietButton(entries[i]);
        // A selected index outside the entries, such as -1, leaves every entry unchecked.
        entries[i]->setChecked(static_cast<int>(i) == selected);
    }
    group->setExclusive(true);
}

void TParamSignalView::fillModes() {
    const QSignalBlocker quiet(ModusBox);
    const std::vector<CParamSignalViewLogic::ModeRow>& rows = logic().ModusRows;
    // Compares the translated texts, so a new language or a new row set rebuilds the list.
    bool same = ModusBox->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < ModusBox->count(); ++i)
        same = ModusBox->itemText(i) == qs(GetText(rows[static_cast<std::size_t>(i)].text));
    if (!same) {
        ModusBox->clear();
        for (const CParamSignalViewLogic::ModeRow& row : rows)
            ModusBox->addItem(qs(GetText(row.text)));
    }
    // The tooltip carries the chosen row's full text, which the narrow box cuts off; an index of
    // -1 leaves no row and an empty tooltip.
    ModusBox->setCurrentIndex(logic().ModusIndex);
    ModusBox->setToolTip(ModusBox->currentText());
}

void TParamSignalView::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamSignalViewLogic& model = logic();
    fillGroup(Sollwertvorgabe, SollwertButtons, model.SollwertItems, model.SollwertIndex);
    fillGroup(Messwertausgabe, MesswertButtons, model.MesswertItems, model.MesswertIndex);
    fillModes();
    ModusGroup->setVisible(model.ModusGroupVisible);
    Aufstartwert->setVisible(model.AufstartwertVisible);
    Sollwertvorgabe->setVisible(model.SollwertvorgabeVisible);
    GroupBoxUserDefined->setVisible(model.UserDefinedVisible);
    GroupBoxUserDefined->setEnabled(model.UserDefinedEnabled);
    {
        // Blocked so that setting the box does not run SetPowerUpSet and a nested SyncFromModel.
        const QSignalBlocker quiet(PowerUpSet);
        PowerUpSet->setChecked(model.PowerUpSet);
    }
    PowerUpVal->setEnabled(model.PowerUpValEnabled);
    CutLabel->setText(qs(model.FlowUnit));
    SUpLabel->setText(qs(model.FlowUnit));
    ShowField(PowerUpVal, model.PowerUpVal, model.PowerUpValColour);
    // The cut-off field is always shown on white; the other fields take their colour from the
    // logic.
    ShowField(CutOff, model.CutOff, CParamSignalViewLogic::kWhite);
    ShowField(EditSetPointMin, model.EditSetPointMin, model.EditSetPointMinColour);
    ShowField(EditSetPointMax, model.EditSetPointMax, model.EditSetPointMaxColour);
}

bool TParamSignalView::eventFilter(QObject* watched, QEvent* event) {
    // The logic hears of the press first; the event still goes on, so the list opens as usual.
    if (watched == ModusBox && event->type() == QEvent::MouseButtonPress)
        logic().ModusBoxDropDown();
    // This page passes 0 to SetDirtyFlag, while the alarm page passes the key's code.
    if ((watched == EditSetPointMin || watched == EditSetPointMax) && TypedKeyReleased(watched, event))
        SetDirtyFlag(0);
    // Nothing is swallowed here: every event goes on to the base.
    return TParamBaseOption::eventFilter(watched, event);
}

/*
 * Builds the range page on TParamBaseOption's PageArea, with CParamAdjustRangeLogic as its model,
 * and keeps the two in step. Typed text goes straight into the logic's Field through fieldOf.
 * Combo choices, key releases and focus changes of the watched edits call the logic's handlers,
 * then SyncFromModel. SyncFromModel copies the model back: the combo lists and choices with
 * signals blocked, each field's text, enabled state and red background, the visibility of fields
 * and condition rows, the unit labels and the Enter hint.
 */
#include "params/ui/TParamAdjustRange.h"

#include "correction/ui/TFormRefConditions.h"
#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Our own text: the conditions group's caption until a unit gives it one of its own.
constexpr int kTextConditionsCaption = 1540;

} // namespace

// The base builds the logic through the factory, with this page as its view. Undo never shows
// here, and the expert box stays hidden until ShowPage shows it.
TParamAdjustRange::TParamAdjustRange(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamAdjustRangeLogic>(view); }) {
    setObjectName("ParamAdjustRange");
    BtnUndo->hide();
    CheckExpert->hide();
    expertKeysMarkDirty_ = false;

    Label2 = new QLabel("Gas Name", PageArea);
    Label2->setGeometry(10, 8, 120, 20);
    ComboGasart = new QComboBox(PageArea);
    ComboGasart->setObjectName("ComboGasart");
    ComboGasart->setGeometry(10, 28, 200, 24);
    // Both signals come for one choice; the second finds the table already accessed.
    auto lutChange = [this](int index) {
        // SyncFromModel runs even when the handler threw, so after a choice the form shows the
        // model's state.
        RunHandler(ClassNameOf(*this), [this, index] { logic().OnLutChange(index); });
        SyncFromModel();
    };
    connect(ComboGasart, &QComboBox::currentIndexChanged, this, lutChange);
    // activated comes only from the user, even for the entry already chosen. currentIndexChanged
    // also comes from code, but SyncFromModel blocks it.
    connect(ComboGasart, &QComboBox::activated, this, lutChange);

    Label1 = new QLabel("Einheit", PageArea);
    Label1->setGeometry(220, 8, 100, 20);
    cbEinheit = new QComboBox(PageArea);
    cbEinheit->setObjectName("cbEinheit");
    cbEinheit->setGeometry(220, 28, 100, 24);
    connect(cbEinheit, &QComboBox::currentIndexChanged, this, [this](int index) {
        RunHandler(ClassNameOf(*this), [this, index] { logic().OnUnitChange(index); });
        SyncFromModel();
    });

    // labelledEdit puts the caption at (x, y) and the edit 20 below. Bereich's edit at (10, 80) is
    // 105 wide and ends at 115, just left of LblUnit at (120, 80).
    LEditBereich = labelledEdit("LEditBereich", "Bereich", 10, 60);
    LblUnit = new QLabel("..", PageArea);
    LblUnit->setGeometry(120, 80, 54, 24);
    LEditDynamic = labelledEdit("LEditDynamic", "Dynamik", 10, 108);
    LEditDynamic->setMaxLength(4);
    LEditMin = labelledEdit("LEditMin", "Minimum", 10, 156);
    // The user cannot type into it, yet SyncFromModel still writes its text.
    LEditMin->setReadOnly(true);
    LblUnit1 = new QLabel("..", PageArea);
    LblUnit1->setGeometry(120, 176, 54, 24);
    LEditkn_sccm = labelledEdit("LEditkn_sccm", "kn_sccm", 340, 0);
    LEditkn_sccm->setReadOnly(true);
    LEditkn_scale = labelledEdit("LEditkn_scale", "kn_scale", 340, 44);
    LEditkn_unit = labelledEdit("LEditkn_unit", "kn_unit", 340, 88);
    LEditDensity = labelledEdit("LEditDensity", "Density", 340, 132);
    LabeledEditCaliMaxRange = labelledEdit("LabeledEditCaliMaxRange", "calibibration Range", 340, 176);

    GroupBoxStandardConditions = new QGroupBox(PageArea);
    GroupBoxStandardConditions->setObjectName("GroupBoxStandardConditions");
    // The caption ("Einheit bezogen auf 1013 mbar und 20 °C") is longer than a title of the box's width
    // can be: it wraps on the box's first lines. Each condition's caption sits on a line of its own above
    // its field and unit; hidden rows leave no gap. The box reaches down to the buttons' panel.
    GroupBoxStandardConditions->setGeometry(175, 60, 165, PageArea->height() - 62);
    auto* conditions = new QVBoxLayout(GroupBoxStandardConditions);
    conditions->setContentsMargins(6, 4, 6, 4);
    conditions->setSpacing(1);
    LabelConditions = new QLabel(QString::fromUtf8("Einheit bezogen auf"), GroupBoxStandardConditions);
    LabelConditions->setObjectName("LabelConditions");
    LabelConditions->setWordWrap(true);
    QFont bold = LabelConditions->font();
    bold.setBold(true);
    LabelConditions->setFont(bold);
    conditions->addWidget(LabelConditions);
    // Condition rows wire their edits the way labelledEdit does but stay out of labelled_. Their
    // visibility therefore comes from TemperatureRowVisible, PressureRowVisible and
    // DensityRowVisible, not from Field::visible.
    auto row = [this, conditions](QLabel*& label, QLineEdit*& edit, QLabel*& unit, const char* name,
                                  const QString& text, const QString& unitText) {
        label = new QLabel(text, GroupBoxStandardConditions);
        edit = new QLineEdit(GroupBoxStandardConditions);
        edit->setObjectName(name);
        edit->setFixedWidth(60);
        edit->setAutoFillBackground(true);
        edit->installEventFilter(this);
        // textEdited comes from typing only, never from setText, so the writes in syncField do not
        // feed back into the model.
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& t) {
            if (CParamAdjustRangeLogic::Field* field = fieldOf(edit))
                field->text = t.toStdString();
        });
        unit = new QLabel(unitText, GroupBoxStandardConditions);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(edit);
        line->addWidget(unit, 1);
        conditions->addWidget(label);
        conditions->addLayout(line);
    };
    row(LabelTemp, EditTemp, Label3, "EditTemp", "Temperatur", QString::fromUtf8("C°"));
    row(LabelDruck, EditDruck, Label4, "EditDruck", "Druck", "mbar a");
    row(LabelDichte, EditDichte, LabelDichteUnit, "EditDichte", "Dichte", "g/l");
    // The stretch keeps the shown rows packed at the top of the box.
    conditions->addStretch(1);

    // The hint to confirm with Enter shows while an entry waits for it: at the foot of the page's help
    // strip, above the Apply button, wrapped at the strip's width.
    LabelEnter =
        new QLabel(QString::fromUtf8("Bitte bestätigen Sie Ihre Eingabe mit der Enter-Taste"), Shape2);
    LabelEnter->setObjectName("LabelEnter");
    LabelEnter->setWordWrap(true);
    LabelEnter->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    LabelEnter->setFont(bold);
    LabelEnter->setStyleSheet("color: rgb(128, 0, 0);");
    // The hint stays hidden until the model's LabelEnterVisible asks for it; placing it now still
    // gives the description its full height.
    LabelEnter->hide();
    placeEnterHint();

    connect(CheckExpert, &QCheckBox::clicked, this, [this](bool ticked) {
        logic().CheckExpertClick(ticked);
        SyncFromModel();
    });

    logic().AskReferenceConditions = [this](const std::shared_ptr<CDeviceNew>& device, const std::string& t,
                                            const std::string& p)
        -> std::optional<CParamAdjustRangeLogic::ReferenceConditions> {
        // exec result 1 is QDialog::Accepted; cancel or close gives no conditions. The values are
        // copied out before the popup is destroyed on return.
        TFormRefConditions popup(device, t, p, this);
        if (popup.exec() != 1)
            return std::nullopt;
        return CParamAdjustRangeLogic::ReferenceConditions{popup.logic().Temperature(),
                                                           popup.logic().Pressure()};
    };
    // This runs last, once every widget that SyncFromModel touches exists.
    SyncFromModel();
}

TParamAdjustRange::~TParamAdjustRange() = default;

QLineEdit* TParamAdjustRange::labelledEdit(const char* name, const QString& label, int x, int y,
                                           QLabel** labelOut) {
    auto* caption = new QLabel(label, PageArea);
    caption->setGeometry(x, y, 150, 20);
    auto* edit = new QLineEdit(PageArea);
    edit->setObjectName(name);
    edit->setGeometry(x, y + 20, 105, 24);
    edit->setAutoFillBackground(true);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& t) {
        if (CParamAdjustRangeLogic::Field* field = fieldOf(edit))
            field->text = t.toStdString();
    });
    // The pair lets UpdateLanguage find the caption and lets SyncFromModel hide it together with
    // its edit.
    labelled_.emplace_back(edit, caption);
    if (labelOut)
        *labelOut = caption;
    return edit;
}

CParamAdjustRangeLogic::Field* TParamAdjustRange::fieldOf(QObject* edit) {
    CParamAdjustRangeLogic& m = logic();
    // The table is rebuilt on each call from the current pointers. The search is linear over the
    // eleven edits and gives nullptr for any other object.
    const std::pair<QObject*, CParamAdjustRangeLogic::Field*> map[] = {
        {LEditBereich, &m.Bereich},  {LEditDynamic, &m.Dynamic},
        {LEditMin, &m.Min},          {LEditkn_sccm, &m.KnSccm},
        {LEditkn_scale, &m.KnScale}, {LEditkn_unit, &m.KnUnit},
        {LEditDensity, &m.Density},  {LabeledEditCaliMaxRange, &m.CaliMax},
        {EditTemp, &m.Temp},         {EditDruck, &m.Druck},
        {EditDichte, &m.Dichte},
    };
    for (const auto& [widget, field] : map)
        if (widget == edit)
            return field;
    return nullptr;
}

void TParamAdjustRange::ShowPage() {
    // The expert box shows first, and the logic prepares its state before SyncFromModel shows it.
    CheckExpert->show();
    logic().ShowPage();
    SyncFromModel();
}

void TParamAdjustRange::HidePage() {
    // HideView runs only while the page is visible; the logic's HidePage runs in either case.
    if (!isHidden())
        HideView();
    logic().HidePage();
}

void TParamAdjustRange::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    Label1->setText(qs(GetText(40)));
    LabelDescription->setText(qs(GetText(324)));
    LabelHeaderLine->setText(qs(GetText(325)));
    GroupBox3->setTitle({});
    Label2->setText(qs(GetText(775)));
    LabelTemp->setText(qs(GetText(544)));
    LabelDruck->setText(qs(GetText(939)));
    LabelDichte->setText(qs(GetText(940)));
    LabelEnter->setText(qs(GetText(974)));
    // The hint's height depends on its text, so it is placed again after the text changes.
    placeEnterHint();
    showConditionsCaption();
    // Only three labelled captions get language texts; the others keep the fixed captions given in
    // the constructor.
    for (const auto& [edit, label] : labelled_) {
        if (edit == LEditBereich)
            label->setText(qs(GetText(339)));
        else if (edit == LEditDynamic)
            label->setText(qs(GetText(340)));
        else if (edit == LEditMin)
            label->setText(qs(GetText(341)));
    }
}

void TParamAdjustRange::showConditionsCaption() {
    const int caption = logic().ConditionsCaption;
    // A ConditionsCaption of 0 means no unit set one, so the page's own text 1540 shows.
    LabelConditions->setText(qs(GetText(caption != 0 ? caption : kTextConditionsCaption)));
}

void TParamAdjustRange::placeEnterHint() {
    // The description above keeps the rest of the strip.
    const int width = Shape2->width() - 20;
    // Example: Shape2 at 200 by 400 gives width 180. With the hint 40 high its top is 352, and a
    // description starting at y 30 gets height 318 while the hint shows and 360 while it is
    // hidden.
    const int height = LabelEnter->heightForWidth(width);
    const int top = Shape2->height() - 8 - height;
    LabelEnter->setGeometry(10, top, width, height);
    const QRect description = LabelDescription->geometry();
    LabelDescription->setGeometry(description.x(), description.y(), description.width(),
                                  (LabelEnter->isHidden() ? Shape2->height() - 10 : top - 4) -
                                      description.y());
}

void TParamAdjustRange::syncField(QLineEdit* edit, const CParamAdjustRangeLogic::Field& field) {
    // The text changes only when it differs, so the cursor of a field being typed in keeps its
    // place. The enabled state and the red or white background are set every time.
    if (edit->text().toStdString() != field.text)
        edit->setText(qs(field.text));
    edit->setEnabled(field.enabled);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, field.red ? QColor(255, 0, 0) : QColor(255, 255, 255));
    edit->setPalette(palette);
    edit->update();
}

void TParamAdjustRange::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamAdjustRangeLogic& m = logic();
    {
        // Filled by code: no change may reach the instrument.
        const QSignalBlocker quietGas(ComboGasart);
        const QSignalBlocker quietUnit(cbEinheit);
        QStringList gases;
        for (const std::string& entry : m.GasEntries)
            gases << qs(entry);
        QStringList shown;
        for (int i = 0; i < ComboGasart->count(); ++i)
            shown << ComboGasart->itemText(i);
        // The gas list is rebuilt only when its texts differ, the unit list only when its count
        // differs; the current index is set either way.
        if (gases != shown) {
            ComboGasart->clear();
            ComboGasart->addItems(gases);
        }
        ComboGasart->setCurrentIndex(m.GasIndex);
        if (cbEinheit->count() != static_cast<int>(m.Units.size())) {
            cbEinheit->clear();
            for (const std::string& unit : m.Units)
                cbEinheit->addItem(qs(unit));
        }
        cbEinheit->setCurrentIndex(m.UnitIndex);
    }
    for (QLineEdit* edit : {LEditBereich, LEditDynamic, LEditMin, LEditkn_sccm, LEditkn_scale, LEditkn_unit,
                            LEditDensity, LabeledEditCaliMaxRange, EditTemp, EditDruck, EditDichte})
        if (CParamAdjustRangeLogic::Field* field = fieldOf(edit))
            syncField(edit, *field);
    // An edit with no field in the model stays visible; otherwise the edit and its caption follow
    // Field::visible together.
    for (const auto& [edit, label] : labelled_) {
        const CParamAdjustRangeLogic::Field* field = fieldOf(edit);
        const bool visible = field ? field->visible : true;
        edit->setVisible(visible);
        label->setVisible(visible);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{LabelTemp, EditTemp, Label3})
        w->setVisible(m.TemperatureRowVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelDruck, EditDruck, Label4})
        w->setVisible(m.PressureRowVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelDichte, EditDichte, LabelDichteUnit})
        w->setVisible(m.DensityRowVisible);
    showConditionsCaption();
    BtnApply->setVisible(m.ApplyVisible);
    LblUnit->setText(qs(m.UnitLabel));
    LblUnit1->setText(qs(m.UnitLabel));
    // This acts only on a mismatch, such as hidden while the model wants it shown (true == true).
    // Then the hint and the description are placed again.
    if (LabelEnter->isHidden() == m.LabelEnterVisible) {
        LabelEnter->setVisible(m.LabelEnterVisible);
        placeEnterHint();
    }
}

bool TParamAdjustRange::eventFilter(QObject* watched, QEvent* event) {
    CParamAdjustRangeLogic& m = logic();
    // The four entry edits wait for Enter. kn_scale also takes key releases but has its own
    // focus-in handling and none on focus-out.
    const bool entryEdit =
        watched == LEditBereich || watched == LEditDynamic || watched == EditTemp || watched == EditDruck;
    const bool keyField = entryEdit || watched == LEditkn_scale;
    // Each release that TypedKeyReleased accepts goes to its edit's handler, and the form is
    // synced even when that handler threw.
    if (keyField && TypedKeyReleased(watched, event)) {
        const int key = KeyCode(static_cast<QKeyEvent&>(*event));
        RunHandler(ClassNameOf(*this), [&] {
            if (watched == LEditBereich)
                m.OnBereichEnter(key);
            else if (watched == LEditDynamic)
                m.OnDynamicEnter(key);
            else if (watched == EditTemp)
                m.EditTempKeyUp(key);
            else if (watched == EditDruck)
                m.EditDruckKeyUp(key);
            else if (watched == LEditkn_scale)
                m.OnKnScaleEnter(key);
        });
        SyncFromModel();
    } else if (event->type() == QEvent::FocusIn) {
        // All four entry edits share LEditBereichEnter on focus-in, and the hint follows the
        // model's flag at once.
        if (entryEdit)
            m.LEditBereichEnter();
        else if (watched == LEditkn_scale)
            m.LEditkn_scaleEnter();
        LabelEnter->setVisible(m.LabelEnterVisible);
        placeEnterHint();
    } else if (event->type() == QEvent::FocusOut && entryEdit) {
        m.LEditBereichExit();
        LabelEnter->setVisible(m.LabelEnterVisible);
        placeEnterHint();
    }
    // The event always goes on to the base filter, and its answer decides whether the event stops
    // here.
    return TParamBaseOption::eventFilter(watched, event);
}

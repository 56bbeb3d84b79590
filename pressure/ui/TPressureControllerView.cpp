/*
 * Builds the pressure controller parameter page as a thin form over CPressureControllerViewLogic.
 * The constructor lays out fixed-geometry widgets, wires edits and clicks into the logic, and
 * hands the logic callbacks for its timer, set-point focus, hiding and the set-up and tuning
 * windows. Each click, set-point key release and Timer2 tick goes through run: the logic handler
 * runs inside RunHandler, then SyncFromModel copies the logic's fields back into the widgets.
 * Typed text bypasses run and is written straight into the logic's string fields. The destructor
 * clears every callback that captures the form.
 */
#include "pressure/ui/TPressureControllerView.h"

#include "foundation/SLanguageManager.h"
#include "foundation/ui/QtKeyCodes.h"
#include "params/ui/RunHandler.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "pressure/ui/TFormPressureGraph.h"
#include "shell/CSetpointWrite.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

// Class name passed to RunHandler with each handler that run executes.
constexpr const char* kClass = "TPressureControllerView";
// Text of our own: the tuning window's button.
constexpr int kTextGraphButton = 1500;

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Every label gets the same 22 px row height; only position and width vary. The parent owns the
// label.
QLabel* label(QWidget* parent, const char* name, int x, int y, int w, const char* text = "") {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 22);
    return l;
}

// Same fixed 22 px row height as the labels, so a caption and its field line up when they are
// given the same y.
QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 22);
    return e;
}

} // namespace

// The base builds the logic through this factory, which is what lets logic() cast Logic() to
// CPressureControllerViewLogic.
TPressureControllerView::TPressureControllerView(QWidget* owner)
    : TParamBaseOption(
          owner, [](IParamPageView& view) { return std::make_unique<CPressureControllerViewLogic>(view); }) {
    setObjectName("PressureControllerView");
    Panel2->setVisible(true);
    // Saving goes through btnSavePress and ApplyChanges is empty, so the base's Apply, Undo and
    // expert controls have no role here.
    BtnApply->hide();
    BtnUndo->hide();
    CheckExpert->hide();
    // The page's own live-value cycle replaces the base's handler.
    disconnect(Timer2, &QTimer::timeout, this, nullptr);
    // The timer is left stopped; it starts only when the logic calls SwitchTimer2(true), and then
    // ticks at the logic's kTimerMs.
    Timer2->stop();
    Timer2->setInterval(CPressureControllerViewLogic::kTimerMs);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    // Sized once from PageArea with a 4 px margin on each side and 2 px at top and bottom, so
    // PageArea must already have its final size here. For a 500×300 area the box is 492×296 at
    // (4,2).
    GroupBox1 = new QGroupBox(PageArea);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(4, 2, PageArea->width() - 8, PageArea->height() - 4);
    QWidget* g = GroupBox1;

    lblMessstellenbezeichnung = label(g, "lblMessstellenbezeichnung", 8, 20, 112);
    txtPControlPTagName = edit(g, "txtPControlPTagName", 122, 20, 122);
    txtPControlPTagName->setMaxLength(50);
    Label2 = label(g, "Label2", 8, 48, 112);
    // The field's object name comes from the logic's constant. The event filter routes its key
    // events to eventFilter, which forwards paired releases to the logic.
    EditSollWert = edit(g, CPressureControllerViewLogic::kSetpointField, 122, 48, 70);
    EditSollWert->installEventFilter(this);
    // The spin holder sits just right of the set-point field (122 + 70 = 192, so x 193). Its two
    // 16×11 buttons are stacked to fill the 22 px row.
    CSpinButtonSollwert = new QWidget(g);
    CSpinButtonSollwert->setObjectName("CSpinButtonSollwert");
    CSpinButtonSollwert->setGeometry(193, 48, 16, 22);
    SpinUp = new QToolButton(CSpinButtonSollwert);
    SpinUp->setObjectName("CSpinButtonSollwertUp");
    SpinUp->setArrowType(Qt::UpArrow);
    SpinUp->setGeometry(0, 0, 16, 11);
    SpinDown = new QToolButton(CSpinButtonSollwert);
    SpinDown->setObjectName("CSpinButtonSollwertDown");
    SpinDown->setArrowType(Qt::DownArrow);
    SpinDown->setGeometry(0, 11, 16, 11);
    lblPControlSUnit = label(g, "lblPControlSUnit", 212, 48, 36);
    Button1 = new QPushButton(g);
    Button1->setObjectName("Button1");
    Button1->setGeometry(122, 74, 122, 26);

    lblPControlPLabel = label(g, "lblPControlPLabel", 8, 108, 112);
    EditPressure = edit(g, "EditPressure", 122, 108, 76);
    lblPressureUnit = label(g, "lblPressureUnit", 202, 108, 46);
    lblPControlFLabel = label(g, "lblPControlFLabel", 8, 134, 112);
    EditFlow = edit(g, "EditFlow", 122, 134, 76);
    lblFlowUnit = label(g, "lblFlowUnit", 202, 134, 46);
    lblPControlVLabel = label(g, "lblPControlVLabel", 8, 160, 112);
    EditValveUtil = edit(g, "EditValveUtil", 122, 160, 76);
    lblValveLoadUnit = label(g, "lblValveLoadUnit", 202, 160, 46, "%");
    // The live values are display only; they change solely through SyncFromModel.
    for (QLineEdit* live : {EditPressure, EditFlow, EditValveUtil}) {
        live->setReadOnly(true);
        live->setEnabled(false);
    }

    // The right column starts past the left one, whose widest field ends at 122 + 122 = 244.
    // Inside it, each caption is 84 px wide, its field starts at right + 86 and ends at right +
    // 150, and the unit label starts at right + 154.
    const int right = 252;
    chkPControlFLimit = new QCheckBox(g);
    chkPControlFLimit->setObjectName("chkPControlFLimit");
    chkPControlFLimit->setGeometry(right, 18, 204, 22);
    LabelWertDurchflussbegrenzung = label(g, "LabelWertDurchflussbegrenzung", right, 42, 84);
    txtPControlFLimit = edit(g, CPressureControllerViewLogic::kFlowLimitField, right + 86, 42, 64);
    lblPControlFLimit = label(g, "lblPControlFLimit", right + 154, 42, 50);
    CheckBoxDruckAufstartSollwertAktiv = new QCheckBox(g);
    CheckBoxDruckAufstartSollwertAktiv->setObjectName("CheckBoxDruckAufstartSollwertAktiv");
    CheckBoxDruckAufstartSollwertAktiv->setGeometry(right, 68, 204, 22);
    LabelDruckAufstartSollwert = label(g, "LabelDruckAufstartSollwert", right, 92, 84);
    EditDruckaufstartSollwertWert = edit(g, CPressureControllerViewLogic::kStartupField, right + 86, 92, 64);
    LabelDruckAufstartSollwertEinheit = label(g, "LabelDruckAufstartSollwertEinheit", right + 154, 92, 50);

    RadioGroupReglerVerhalten = new QGroupBox(g);
    RadioGroupReglerVerhalten->setObjectName("RadioGroupReglerVerhalten");
    RadioGroupReglerVerhalten->setGeometry(right, 116, 204, 60);
    // Button ids 0 and 1 are what idClicked hands to RadioGroupReglerVerhaltenClick. SyncFromModel
    // compares them with RadioIndex.
    RadioItems = new QButtonGroup(RadioGroupReglerVerhalten);
    for (int item = 0; item < 2; ++item) {
        auto* button = new QRadioButton(RadioGroupReglerVerhalten);
        button->setObjectName(QString("RadioGroupReglerVerhaltenItem%1").arg(item));
        button->setGeometry(8, 18 + 20 * item, 190, 20);
        RadioItems->addButton(button, item);
    }

    btnPressSettings = new QPushButton(g);
    btnPressSettings->setObjectName("btnPressSettings");
    btnPressSettings->setGeometry(right, 180, 100, 26);
    ButtonGraphTool = new QPushButton(g);
    ButtonGraphTool->setObjectName("ButtonGraphTool");
    ButtonGraphTool->setGeometry(right + 104, 180, 100, 26);

    // Placed in the base's GroupBox3, 120 px in from its right edge, so that box must have its
    // width by now.
    btnSavePress = new QPushButton(GroupBox3);
    btnSavePress->setObjectName("btnSavePress");
    btnSavePress->setGeometry(GroupBox3->width() - 120, 16, 110, 28);

    // What the user types goes to the model as it is typed.
    const std::pair<QLineEdit*, std::string CPressureControllerViewLogic::*> typed[] = {
        {txtPControlPTagName, &CPressureControllerViewLogic::TagName},
        {EditSollWert, &CPressureControllerViewLogic::SetpointText},
        {txtPControlFLimit, &CPressureControllerViewLogic::FlowLimitText},
        {EditDruckaufstartSollwertWert, &CPressureControllerViewLogic::StartupText},
    };
    // Each pointer-to-member sends one field's text into its logic string. textEdited fires only
    // on user edits, not on setText, so SyncFromModel writing a field does not echo back. No run
    // follows, so the field is not re-synced while the user types.
    for (const auto& [field, member] : typed)
        connect(field, &QLineEdit::textEdited, this,
                [this, member](const QString& text) { logic().*member = text.toStdString(); });

    // clicked is emitted only by user action, never by setChecked, so SyncFromModel setting the
    // box does not call the logic again.
    connect(chkPControlFLimit, &QCheckBox::clicked, this,
            [this](bool checked) { run([this, checked] { logic().chkPControlFLimitClick(checked); }); });
    connect(CheckBoxDruckAufstartSollwertAktiv, &QCheckBox::clicked, this, [this](bool checked) {
        run([this, checked] { logic().CheckBoxDruckAufstartSollwertAktivClick(checked); });
    });
    // Unlike the other controls, the radio choice calls the logic directly: no RunHandler wraps it
    // and no SyncFromModel follows.
    connect(RadioItems, &QButtonGroup::idClicked, this,
            [this](int id) { logic().RadioGroupReglerVerhaltenClick(id); });
    connect(SpinUp, &QToolButton::clicked, this,
            [this] { run([this] { logic().CSpinButtonSollwertUpClick(); }); });
    connect(SpinDown, &QToolButton::clicked, this,
            [this] { run([this] { logic().CSpinButtonSollwertDownClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { run([this] { logic().Button1Click(); }); });
    connect(btnSavePress, &QPushButton::clicked, this,
            [this] { run([this] { logic().btnSavePressClick(); }); });
    connect(btnPressSettings, &QPushButton::clicked, this,
            [this] { run([this] { logic().btnPressSettingsClick(); }); });
    connect(ButtonGraphTool, &QPushButton::clicked, this,
            [this] { run([this] { logic().ButtonGraphToolClick(); }); });

    // These callbacks are the logic's only way to reach the widgets. Each captures this, which is
    // why the destructor clears them.
    CPressureControllerViewLogic& model = logic();
    model.SwitchTimer2 = [this](bool on) {
        if (on)
            Timer2->start();
        else
            Timer2->stop();
    };
    model.FocusSetpoint = [this] {
        EditSollWert->setFocus();
        EditSollWert->selectAll();
    };
    model.HideView = [this] { HideView(); };
    // Modal: exec blocks until the set-up window closes, and it is deleted right after. The device
    // pointer is moved into the window.
    model.OpenSetupWindow = [this](std::shared_ptr<CDeviceNew> device) {
        auto* window = new TFormPressureControllerForm(this, std::move(device));
        window->exec();
        delete window;
    };
    // The opener is a static callback that may be unset; it is called only when set, and always
    // with a null argument.
    model.OpenTuningWindow = [this] {
        if (TFormPressureControllerForm::TuningWindowOpener())
            TFormPressureControllerForm::TuningWindowOpener()(nullptr);
    };
    // Same pattern: the static callback is called only if one is installed.
    model.InstrumentOffAfterTheWindow = [] {
        if (TFormPressureGraph::InstrumentLeftOff())
            TFormPressureGraph::InstrumentLeftOff()();
    };
    // Fills the widgets from the logic's initial state, since no handler has run yet.
    SyncFromModel();
}

// Each callback captures this; clearing them leaves none pointing at the destroyed form.
TPressureControllerView::~TPressureControllerView() {
    CPressureControllerViewLogic& model = logic();
    model.SwitchTimer2 = nullptr;
    model.FocusSetpoint = nullptr;
    model.HideView = nullptr;
    model.OpenSetupWindow = nullptr;
    model.OpenTuningWindow = nullptr;
    model.InstrumentOffAfterTheWindow = nullptr;
}

// Every handler is followed by a full SyncFromModel once RunHandler returns, so the widgets
// reflect whatever the handler changed.
template <class Handler> void TPressureControllerView::run(Handler&& handler) {
    RunHandler(kClass, std::forward<Handler>(handler));
    SyncFromModel();
}

// Both page events go straight to the logic without a sync; any widget update waits for the next
// run.
void TPressureControllerView::ShowPage() {
    logic().ShowPage();
}

void TPressureControllerView::HidePage() {
    logic().HidePage();
}

// Goes through run so each tick's live values reach the widgets in the following SyncFromModel.
void TPressureControllerView::Timer2Timer() {
    run([this] { logic().Timer2Timer(); });
}

// The base's texts come first; this page then sets its own, including the graph button's own text
// and an empty description.
void TPressureControllerView::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    lblMessstellenbezeichnung->setText(qs(GetText(813)));
    GroupBox1->setTitle(qs(GetText(646)));
    Label2->setText(qs(GetText(39)));
    Button1->setText(qs(GetText(814)));
    lblPControlPLabel->setText(qs(GetText(948)));
    lblPControlFLabel->setText(qs(GetText(815)));
    lblPControlVLabel->setText(qs(GetText(607)));
    chkPControlFLimit->setText(qs(GetText(816)));
    LabelWertDurchflussbegrenzung->setText(qs(GetText(817)));
    LabelHeaderLine->setText(qs(GetText(818)));
    btnSavePress->setText(qs(GetText(29)));
    btnPressSettings->setText(qs(GetText(819)));
    ButtonGraphTool->setText(qs(GetText(kTextGraphButton)));
    LabelDescription->setText(QString());
    CheckBoxDruckAufstartSollwertAktiv->setText(qs(GetText(1150)));
    LabelDruckAufstartSollwert->setText(qs(GetText(1151)));
    // The items are rebuilt with their texts; the selection stays.
    RadioGroupReglerVerhalten->setTitle(qs(GetText(1154)));
    // setText leaves each radio button's checked state alone.
    RadioItems->button(0)->setText(qs(GetText(1155)));
    RadioItems->button(1)->setText(qs(GetText(1156)));
}

// The base syncs first; then every field, unit, check box, visibility flag and the radio choice is
// copied from the logic.
void TPressureControllerView::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CPressureControllerViewLogic& model = logic();
    // setText moves the cursor to the end and clears undo. Writing only when the text differs
    // keeps a field being typed in from being disturbed by each tick.
    auto show = [](QLineEdit* field, const std::string& text) {
        if (field->text().toStdString() != text)
            field->setText(qs(text));
    };
    show(txtPControlPTagName, model.TagName);
    show(EditSollWert, model.SetpointText);
    {
        // A set-point sent without the instrument's confirmation, until the page reads it again.
        QFont font = EditSollWert->font();
        font.setItalic(model.SetpointUnconfirmed);
        EditSollWert->setFont(font);
        EditSollWert->setToolTip(model.SetpointUnconfirmed ? qs(GetText(CSetpointWrite::kTextUnconfirmedMark))
                                                           : QString());
    }
    show(EditPressure, model.PressureText);
    show(EditFlow, model.FlowText);
    show(EditValveUtil, model.ValveText);
    show(txtPControlFLimit, model.FlowLimitText);
    show(EditDruckaufstartSollwertWert, model.StartupText);
    // One pressure unit feeds three labels and one flow unit feeds two.
    for (QLabel* unit : {lblPControlSUnit, lblPressureUnit, LabelDruckAufstartSollwertEinheit})
        unit->setText(qs(model.PressureUnit));
    for (QLabel* unit : {lblFlowUnit, lblPControlFLimit})
        unit->setText(qs(model.FlowUnit));
    {
        // The blockers silence all of both boxes' signals while their state is set from the model,
        // and release them at the end of the block.
        const QSignalBlocker quietLimit(chkPControlFLimit);
        const QSignalBlocker quietStartup(CheckBoxDruckAufstartSollwertAktiv);
        chkPControlFLimit->setChecked(model.FlowLimitChecked);
        CheckBoxDruckAufstartSollwertAktiv->setChecked(model.StartupChecked);
    }
    // The flow-limit value, field and unit show or hide together.
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabelWertDurchflussbegrenzung, txtPControlFLimit, lblPControlFLimit})
        w->setVisible(model.FlowLimitVisible);
    CheckBoxDruckAufstartSollwertAktiv->setVisible(model.StartupGroupVisible);
    // The start-up fields need both flags: a hidden start-up group hides them even when
    // StartupFieldsVisible is true.
    for (QWidget* w : std::initializer_list<QWidget*>{
             LabelDruckAufstartSollwert, EditDruckaufstartSollwertWert, LabelDruckAufstartSollwertEinheit})
        w->setVisible(model.StartupGroupVisible && model.StartupFieldsVisible);
    RadioGroupReglerVerhalten->setVisible(model.RadioVisible);
    // An exclusive group will not uncheck its checked button. Turning exclusivity off lets a
    // RadioIndex matching neither id, such as -1, leave both buttons unchecked.
    RadioItems->setExclusive(false);
    for (int item = 0; item < 2; ++item)
        RadioItems->button(item)->setChecked(item == model.RadioIndex);
    RadioItems->setExclusive(true);
    btnSavePress->setEnabled(model.SaveEnabled);
    btnPressSettings->setEnabled(model.SettingsEnabled);
}

// Short-circuiting means only the set-point field's events reach the pairing. The event is always
// passed on to the base, so nothing is consumed here.
bool TPressureControllerView::eventFilter(QObject* watched, QEvent* event) {
    // Only a key typed in the field counts: a shortcut's keys (Ctrl+A, in whichever order they come up)
    // and a release whose press went elsewhere are no input.
    if (watched == EditSollWert && setpointKeys_.classify(*event) == TKeyPressPairing::Kind::Release) {
        // The cast relies on classify returning Release only for key events.
        const std::uint16_t key = keyCode(static_cast<QKeyEvent&>(*event));
        run([this, key] { logic().EditSollWertKeyUp(key); });
    }
    return TParamBaseOption::eventFilter(watched, event);
}

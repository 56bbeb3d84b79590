/*
 * Builds the pressure controller's set-up dialog from fixed geometry in build(), binds each widget
 * to a member of CPressureControllerFormLogic and copies the logic's state back in SyncFromModel,
 * which the logic calls through Changed. The one-argument constructor creates neither logic_ nor
 * widgets, and showEvent does nothing for such a form. The device form loads on its first show:
 * texts, label columns and combo lists come first, then LoadValues, and a failure there closes the
 * window. The set panels are built by rebuildSets whenever the logic's panel list changes, and
 * only the selected panel is visible.
 */
#include "pressure/ui/TFormPressureControllerForm.h"

#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"
#include "pressure/ui/LabelColumn.h"
#include "pressure/ui/TFormAnalogNullpunktVerschiebung.h"
#include "pressure/ui/TFormPressureGraph.h"
#include "pressure/ui/TPressContSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr const char* kClass = "TFormPressureControllerForm";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* label(QWidget* parent, const char* name, int x, int y, int w) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 22);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 22);
    e->setAutoFillBackground(true);
    return e;
}

// The main window, on which the tuning window is centred (none in tests without one).
QWidget* mainWindow() {
    // The first visible top-level widget named "frmMain" wins; a hidden one is skipped, and with
    // none the caller falls back to other placement.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmMain" && top->isVisible())
            return top;
    return nullptr;
}

} // namespace

std::function<void(QWidget*)>& TFormPressureControllerForm::TuningWindowOpener() {
    // A function-local static: it is made on the first call and shared by every caller, so a
    // replacement stays in force for all later openings, and an empty one makes
    // ButtonShowPressureGraphClick open nothing.
    static std::function<void(QWidget*)> opener = [](QWidget*) {
        TFormPressureGraph::OpenModal(mainWindow());
    };
    return opener;
}

// No logic_ and no widgets: every widget pointer stays null, and the destructor and showEvent
// check logic_ before touching anything.
TFormPressureControllerForm::TFormPressureControllerForm(QWidget* owner) : QDialog(owner) {
    setObjectName("FormPressureControllerForm");
    hide();
}

TFormPressureControllerForm::TFormPressureControllerForm(QWidget* owner, std::shared_ptr<CDeviceNew> device)
    : QDialog(owner, Qt::Tool), logic_(std::make_unique<CPressureControllerFormLogic>(std::move(device))) {
    setObjectName("FormPressureControllerForm");
    build();
    // The callbacks are set after build(), so the logic can call SyncFromModel, start Timer1 or
    // close the window only once the widgets exist.
    logic_->Changed = [this] { SyncFromModel(); };
    logic_->Repaint = [this] { repaint(); };
    logic_->StartTimer1 = [this] { Timer1->start(); };
    logic_->CloseWindow = [this] { close(); };
}

TFormPressureControllerForm::~TFormPressureControllerForm() {
    // logic_ is null for the start-up instance.
    if (logic_) {
        logic_->Changed = nullptr;
        logic_->Repaint = nullptr;
        logic_->StartTimer1 = nullptr;
        logic_->CloseWindow = nullptr;
    }
}

void TFormPressureControllerForm::build() {
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);

    gbxPControlPMRange = new QGroupBox(this);
    gbxPControlPMRange->setObjectName("gbxPControlPMRange");
    gbxPControlPMRange->setGeometry(6, 4, 270, 198);
    QWidget* g = gbxPControlPMRange;
    lblPControlMiScale = label(g, "lblPControlMiScale", 8, 22, 120);
    txtPControlScaleMin = edit(g, CPressureControllerFormLogic::kScaleMinField, 130, 22, 80);
    LabelUnitNullpunkt = label(g, "LabelUnitNullpunkt", 214, 22, 50);
    lblPControlMaScale = label(g, "lblPControlMaScale", 8, 50, 120);
    txtPControlScaleMax = edit(g, CPressureControllerFormLogic::kScaleMaxField, 130, 50, 80);
    LabelUnitEndwert = label(g, "LabelUnitEndwert", 214, 50, 50);
    lblPControlPUnit = label(g, "lblPControlPUnit", 8, 78, 120);
    txtPControlPUnit = edit(g, CPressureControllerFormLogic::kUnitField, 130, 78, 80);
    Label3 = label(g, "Label3", 8, 106, 120);
    cmbControlMode = new QComboBox(g);
    cmbControlMode->setObjectName(CPressureControllerFormLogic::kModeAnchor);
    cmbControlMode->setGeometry(130, 106, 134, 24);
    cmbControlMode->setProperty("tag", CPressureControllerFormLogic::kModeTag);
    Label5 = label(g, "Label5", 8, 136, 120);
    chkPControlFInvert = new QCheckBox(g);
    chkPControlFInvert->setObjectName("chkPControlFInvert");
    chkPControlFInvert->setGeometry(130, 136, 134, 22);
    Label6 = label(g, "Label6", 8, 166, 120);
    EditAnalogFilterIn = edit(g, CPressureControllerFormLogic::kFilterField, 130, 166, 50);
    // The pattern [0-9]* accepts digits only, and the empty text as well, so the logic may still
    // see an empty filter width.
    EditAnalogFilterIn->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), EditAnalogFilterIn));
    Label1 = label(g, "Label1", 184, 166, 80);

    GroupBox5 = new QGroupBox(this);
    GroupBox5->setObjectName("GroupBox5");
    GroupBox5->setGeometry(6, 206, 270, 94);
    lblk0Pressure = label(GroupBox5, "lblk0Pressure", 8, 26, 160);
    txtk0Pressure = edit(GroupBox5, CPressureControllerFormLogic::kK0Field, 170, 26, 90);
    lblk1Pressure = label(GroupBox5, "lblk1Pressure", 8, 58, 160);
    txtk1Pressure = edit(GroupBox5, CPressureControllerFormLogic::kK1Field, 170, 58, 90);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(282, 4, 268, 236);
    Label9 = label(GroupBox2, "Label9", 8, 22, 100);
    ComboBoxReglerPara = new QComboBox(GroupBox2);
    ComboBoxReglerPara->setObjectName("ComboBoxReglerPara");
    ComboBoxReglerPara->setGeometry(110, 22, 150, 24);
    GroupBoxControllerSets = new QGroupBox(GroupBox2);
    GroupBoxControllerSets->setObjectName("GroupBoxControllerSets");
    GroupBoxControllerSets->setGeometry(8, 50, 252, 118);
    LabelGraph = label(GroupBox2, "LabelGraph", 8, 174, 150);
    ButtonShowPressureGraph = new QPushButton("...", GroupBox2);
    ButtonShowPressureGraph->setObjectName("ButtonShowPressureGraph");
    ButtonShowPressureGraph->setGeometry(186, 172, 74, 26);
    LabelAnalogEingangKalib = label(GroupBox2, "LabelAnalogEingangKalib", 8, 204, 168);
    ButtonNullpunktVerschiebung = new QPushButton(GroupBox2);
    ButtonNullpunktVerschiebung->setObjectName("ButtonNullpunktVerschiebung");
    ButtonNullpunktVerschiebung->setGeometry(176, 202, 84, 26);

    gbxPControlPFunctions = new QGroupBox(this);
    gbxPControlPFunctions->setObjectName("gbxPControlPFunctions");
    gbxPControlPFunctions->setGeometry(282, 242, 268, 58);
    btnSave = new QPushButton(gbxPControlPFunctions);
    btnSave->setObjectName("btnSave");
    btnSave->setGeometry(148, 20, 110, 30);

    // With autoDefault off, Enter in a field does not press one of these buttons.
    for (QPushButton* button : {ButtonShowPressureGraph, ButtonNullpunktVerschiebung, btnSave})
        button->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // One shot of 1000 ms; it starts only when the logic calls StartTimer1, and its timeout hands
    // control back to Timer1Timer.
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { logic_->Timer1Timer(); });

    // What the user types goes to the model; the model's own changes come back through SyncFromModel.
    const std::pair<QLineEdit*, std::string CPressureControllerFormLogic::*> fields[] = {
        {txtPControlScaleMin, &CPressureControllerFormLogic::ScaleMin},
        {txtPControlScaleMax, &CPressureControllerFormLogic::ScaleMax},
        {txtPControlPUnit, &CPressureControllerFormLogic::PressUnit},
        {EditAnalogFilterIn, &CPressureControllerFormLogic::FilterText},
        {txtk0Pressure, &CPressureControllerFormLogic::K0},
        {txtk1Pressure, &CPressureControllerFormLogic::K1},
    };
    // Each field writes its own string member through a member pointer. textEdited fires only for
    // typing, so SyncFromModel's setText does not write back.
    for (const auto& [field, member] : fields)
        connect(field, &QLineEdit::textEdited, this,
                [this, member](const QString& text) { (*logic_).*member = text.toStdString(); });
    // toggled and currentIndexChanged also fire on programmatic changes; FormShow and
    // SyncFromModel block these widgets while they set them, so only the user's choices reach the
    // logic.
    connect(chkPControlFInvert, &QCheckBox::toggled, this,
            [this](bool checked) { logic_->Invert = checked; });
    connect(cmbControlMode, &QComboBox::currentIndexChanged, this,
            [this](int index) { logic_->ModeIndex = index; });
    // Picking a set goes through SelectSet, which may build new panels; the logic's Changed
    // callback then resyncs the form.
    connect(ComboBoxReglerPara, &QComboBox::currentIndexChanged, this,
            [this](int index) { RunHandler(kClass, [this, index] { logic_->SelectSet(index); }); });
    connect(btnSave, &QPushButton::clicked, this,
            [this] { RunHandler(kClass, [this] { logic_->btnSaveClick(); }); });
    connect(ButtonShowPressureGraph, &QPushButton::clicked, this,
            [this] { RunHandler(kClass, [this] { ButtonShowPressureGraphClick(); }); });
    connect(ButtonNullpunktVerschiebung, &QPushButton::clicked, this,
            [this] { RunHandler(kClass, [this] { ButtonNullpunktVerschiebungClick(); }); });
}

void TFormPressureControllerForm::centreOnMainWindow() {
    QWidget* main = mainWindow();
    // The main window's frame comes first, then the screen's free area; if neither gives a valid
    // rectangle, the window stays where it is. Example: a frame of 1200 x 800 at 0,0 centres at
    // 599,399, so the 556 x 306 window moves to 321,246.
    const QRect area = main ? main->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void TFormPressureControllerForm::showEvent(QShowEvent* event) {
    // The base handler runs first, so the window is already shown while it loads.
    QDialog::showEvent(event);
    // Qt also sends a show event when a minimised window comes back; the window loads once per opening.
    if (!logic_ || shown_)
        return;
    // shown_ is never reset in this file, so each instance loads at most once.
    shown_ = true;
    // The window is centred before loading, on its size from build().
    centreOnMainWindow();
    FormShow();
}

void TFormPressureControllerForm::FormShow() {
    setWindowTitle(qs(GetText(918)));
    gbxPControlPMRange->setTitle(qs(GetText(1680)));
    lblPControlMiScale->setText(qs(GetText(820)));
    lblPControlMaScale->setText(qs(GetText(821)));
    lblPControlPUnit->setText(qs(GetText(40)));
    Label3->setText(qs(GetText(668)));
    Label5->setText(qs(GetText(823)));
    chkPControlFInvert->setText(qs(GetText(824)));
    Label6->setText(qs(GetText(825)));
    Label1->setText(qs(GetText(826)));
    btnSave->setText(qs(GetText(29)));
    GroupBox5->setTitle(qs(GetText(828)));
    // Both labels share text 829 and differ only in the K0 or K1 suffix.
    lblk0Pressure->setText(qs(GetText(829) + " K0"));
    lblk1Pressure->setText(qs(GetText(829) + " K1"));
    GroupBox2->setTitle(qs(GetText(830)));
    Label9->setText(qs(GetText(831)));
    GroupBoxControllerSets->setTitle(qs(GetText(832)));
    LabelGraph->setText(qs(GetText(833)));
    ButtonNullpunktVerschiebung->setText(qs(GetText(999)));
    LabelAnalogEingangKalib->setText(qs(GetText(998)));
    // Example: a built width of 120 and a widest hint of 150 give grow 30. The edits and the combo
    // move from 130 to 160, and the unit labels move from 214 to 244 while shrinking from 50 to
    // 20.
    FitLabelColumn({lblPControlMiScale, lblPControlMaScale, lblPControlPUnit, Label3, Label5, Label6},
                   {txtPControlScaleMin, LabelUnitNullpunkt, txtPControlScaleMax, LabelUnitEndwert,
                    txtPControlPUnit, cmbControlMode, chkPControlFInvert, EditAnalogFilterIn, Label1},
                   {LabelUnitNullpunkt, LabelUnitEndwert, cmbControlMode, chkPControlFInvert, Label1});
    FitLabelColumn({lblk0Pressure, lblk1Pressure}, {txtk0Pressure, txtk1Pressure},
                   {txtk0Pressure, txtk1Pressure});
    {
        // Blocked so that clearing and refilling the lists sends no index changes: otherwise the
        // first addItem would set ModeIndex and call SelectSet before the values are loaded.
        const QSignalBlocker quietSets(ComboBoxReglerPara);
        const QSignalBlocker quietModes(cmbControlMode);
        ComboBoxReglerPara->clear();
        // The set names are consecutive texts from 808 on, one for each of kSetCount sets.
        for (int set = 0; set < CPressureControllerFormLogic::kSetCount; ++set)
            ComboBoxReglerPara->addItem(qs(GetText(808 + set)));
        cmbControlMode->clear();
        cmbControlMode->addItem(qs(GetText(797)));
        cmbControlMode->addItem(qs(GetText(798)));
    }
    // LoadValues runs last, after the lists it selects from have been filled.
    try {
        logic_->LoadValues();
    } catch (...) {
        // A window half loaded would save what it never read: the failure is shown once and the
        // window closes.
        ShowCaughtException(std::current_exception(), kClass, EXC_WHERE);
        // The close is queued to the event loop rather than called from inside the show event.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TFormPressureControllerForm::rebuildSets() {
    const auto& panels = logic_->Panels();
    // The panels are kept only if the count matches and each panel holds the very logic object at
    // the same index; new objects from the logic force a rebuild even when the count is the same.
    bool same = Sets.size() == panels.size();
    for (std::size_t i = 0; same && i < Sets.size(); ++i)
        same = &Sets[i]->logic() == panels[i].get();
    if (same)
        return;
    // The panels go with their holders; the logic has made new ones.
    for (TPressContSetup* set : Sets)
        delete set->parentWidget();
    Sets.clear();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto* holder = new QWidget(GroupBoxControllerSets);
        // Names and tags count from 1, so set index 0 is "PanelSet1" with tag 1.
        holder->setObjectName(QString("PanelSet%1").arg(i + 1));
        holder->setProperty("tag", static_cast<int>(i + 1));
        // The holder fills the group box less 4 px on each side and 18 px for the title at the
        // top. Example: 252 x 118 gives a 244 x 96 holder at 4,18.
        holder->setGeometry(4, 18, GroupBoxControllerSets->width() - 8,
                            GroupBoxControllerSets->height() - 22);
        auto* set = new TPressContSetup(holder, *panels[i]);
        set->move(0, 0);
        // Every panel starts hidden; SyncFromModel shows the selected one.
        holder->hide();
        Sets.push_back(set);
    }
}

void TFormPressureControllerForm::SyncFromModel() {
    CPressureControllerFormLogic& model = *logic_;
    // Runs first so that Sets matches the logic's panels before any panel is synced or painted.
    rebuildSets();
    for (std::size_t i = 0; i < Sets.size(); ++i) {
        Sets[i]->SyncFromModel();
        // Only the panel whose index equals SetIndex is visible; an index outside the list shows
        // none.
        Sets[i]->parentWidget()->setVisible(static_cast<int>(i) == model.SetIndex);
    }
    const std::pair<QLineEdit*, const std::string*> fields[] = {
        {txtPControlScaleMin, &model.ScaleMin},
        {txtPControlScaleMax, &model.ScaleMax},
        {txtPControlPUnit, &model.PressUnit},
        {EditAnalogFilterIn, &model.FilterText},
        {txtk0Pressure, &model.K0},
        {txtk1Pressure, &model.K1},
    };
    for (const auto& [field, text] : fields)
        if (field->text().toStdString() != *text)
            field->setText(qs(*text));
    // Both unit labels next to the scale fields follow PressUnit.
    LabelUnitNullpunkt->setText(qs(model.PressUnit));
    LabelUnitEndwert->setText(qs(model.PressUnit));
    {
        // Blocked so that setting the check box and the two combos here writes nothing back into
        // the logic and does not call SelectSet.
        const QSignalBlocker quietInvert(chkPControlFInvert);
        const QSignalBlocker quietModes(cmbControlMode);
        const QSignalBlocker quietSets(ComboBoxReglerPara);
        chkPControlFInvert->setChecked(model.Invert);
        QStringList modes;
        for (const std::string& text : model.ModeTexts)
            modes.push_back(qs(text));
        QStringList shown;
        for (int i = 0; i < cmbControlMode->count(); ++i)
            shown.push_back(cmbControlMode->itemText(i));
        // The list is replaced only when the logic supplies a non-empty list that differs from the
        // one shown; an empty ModeTexts keeps the two entries FormShow added.
        if (!modes.isEmpty() && modes != shown) {
            cmbControlMode->clear();
            cmbControlMode->addItems(modes);
        }
        cmbControlMode->setCurrentIndex(model.ModeIndex);
        ComboBoxReglerPara->setCurrentIndex(model.SetIndex);
    }
    auto paint = [&model](QLineEdit* field) {
        QPalette palette = field->palette();
        // A field turns red when its object name is in RedFields; the top fields carry the logic's
        // k*Field names, so the logic marks them by those names.
        palette.setColor(QPalette::Base, model.RedFields.count(field->objectName().toStdString())
                                             ? QColor(Qt::red)
                                             : QColor(Qt::white));
        field->setPalette(palette);
    };
    for (const auto& [field, text] : fields)
        paint(field);
    // The gain fields of every panel are painted, hidden ones included, so switching sets shows
    // their marks at once.
    for (TPressContSetup* set : Sets)
        for (QLineEdit* gain : {set->EditKp, set->EditKi, set->EditKd})
            paint(gain);
}

void TFormPressureControllerForm::ButtonShowPressureGraphClick() {
    // An empty opener is skipped; the call returns once the modal tuning window closes.
    if (TuningWindowOpener())
        TuningWindowOpener()(this);
    // Once the tuning window is gone, the set-up window closes too if the logic returns false.
    if (!logic_->InstrumentOnAfterTheTuningWindow())
        close();
}

void TFormPressureControllerForm::ButtonNullpunktVerschiebungClick() {
    // The dialog shares the logic's device, runs modally with this window as parent and is deleted
    // as soon as exec returns.
    auto* window = new TFormAnalogNullpunktVerschiebung(this, logic_->Device());
    window->exec();
    delete window;
}

/*
 * Builds the filter page. It has two vertical track bars, one for the measured-value filter and
 * one for the display filter, each with level captions and with a performance graph over a
 * readout. An expert panel of six editable values takes the graphs' room, and a group with two
 * radio levels and percentage edits sits on the strip. Every handler calls CParamFilterLogic and
 * then SyncFromModel, which pushes positions, values, layout and visibility back with signals
 * blocked. ShowPage starts the 50 ms timer only when the logic asks for it, and HidePage stops it
 * before the logic's own hiding.
 */
#include "params/ui/TParamFilter.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/SLanguageManager.h"
#include "params/ui/ParamFormParts.h"
#include "params/ui/RunHandler.h"
#include "params/ui/TPerformanceGraph.h"
#include "platform/Trace.h"
#include "shell/InstrumentTimerTick.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Caption texts of the five measured-value levels and the six display levels; the two lists share
// their first three texts and their last one.
constexpr std::array<int, 5> kMesswertTexts{347, 348, 349, 350, 351};
constexpr std::array<int, 6> kAnzeigeTexts{347, 348, 349, 352, 776, 351};
// Object names of the six expert edits, in row order.
constexpr std::array<const char*, 6> kEditNames{"EditMesswertfilter1", "EditFilterFaktor",
                                                "EditFilterSamples",   "EditFilterRange",
                                                "EditSamplesDelta",    "EditFaktorDelta"};

} // namespace

TParamFilter::TParamFilter(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamFilterLogic>(view); }) {
    setObjectName("ParamFilter");
    // The timer writes every change at once: no Apply, no Undo.
    BtnApply->hide();
    BtnUndo->hide();

    auto slider = [this](const char* name, int x, int maximum) {
        auto* track = new QSlider(Qt::Vertical, PageArea);
        track->setObjectName(name);
        // Positions 0 to maximum: 0 to 4 gives five positions and 0 to 5 gives six, one per
        // caption.
        track->setRange(0, maximum);
        // Position 0 at the top.
        track->setInvertedAppearance(true);
        track->setInvertedControls(true);
        // A click on the groove moves one level at a time.
        track->setPageStep(1);
        track->setTickPosition(QSlider::TicksRight);
        track->setGeometry(x, 28, 24, 150);
        return track;
    };
    Label4 = new QLabel(PageArea);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Maximum 4: five levels, matching the five measured-value captions.
    TrackMesswertFilter = slider("TrackMesswertFilter", 8, 4);
    for (std::size_t i = 0; i < MesswertLabels.size(); ++i) {
        MesswertLabels[i] = new QLabel(PageArea);
        // Centred on its tick; a long level name takes a second line.
        MesswertLabels[i]->setGeometry(34, 26 + static_cast<int>(i) * 36 - 8, 90, 34);
        MesswertLabels[i]->setWordWrap(true);
    }
    // The graph is built on the logic's own graph data, so the update() calls in SyncFromModel
    // redraw what the logic holds.
    PerformanceGraph1 = new TPerformanceGraph(logic().PerformanceGraph1, PageArea);
    PerformanceGraph1->setObjectName("PerformanceGraph1");
    PerformanceGraph1->setGeometry(126, 28, 100, 120);
    EditSimulation = new QLineEdit(PageArea);
    EditSimulation->setObjectName("EditSimulation");
    EditSimulation->setReadOnly(true);
    EditSimulation->setGeometry(126, 152, 100, 22);

    Label7 = new QLabel(PageArea);
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Maximum 5: six levels. The captions get their geometry in placeControls, since they move
    // with the expert layout.
    TrackAnzeigefilter = slider("TrackAnzeigefilter", 236, 5);
    for (std::size_t i = 0; i < AnzeigeLabels.size(); ++i) {
        AnzeigeLabels[i] = new QLabel(PageArea);
        AnzeigeLabels[i]->setWordWrap(true);
    }
    PerformanceGraph2 = new TPerformanceGraph(logic().PerformanceGraph2, PageArea);
    PerformanceGraph2->setObjectName("PerformanceGraph2");
    PerformanceGraph2->setGeometry(362, 28, 100, 120);
    EditFilter2 = new QLineEdit(PageArea);
    EditFilter2->setObjectName("EditFilter2");
    EditFilter2->setReadOnly(true);
    EditFilter2->setGeometry(362, 152, 100, 22);

    // A track bar standing at none takes the position the user leaves its hidden handle at, also
    // where it already was.
    auto follow = [this](QSlider* track, void (CParamFilterLogic::*set)(int)) {
        auto choose = [this, set](int position) {
            (logic().*set)(position);
            SyncFromModel();
        };
        connect(track, &QSlider::valueChanged, this, choose);
        // valueChanged misses a release at the value the slider already holds, e.g. a bar at none
        // rests at 0 and the user leaves the handle at 0; sliderReleased still passes that
        // position to the logic.
        connect(track, &QSlider::sliderReleased, this, [track, choose] { choose(track->value()); });
    };
    follow(TrackMesswertFilter, &CParamFilterLogic::SetTrackMesswertFilter);
    follow(TrackAnzeigefilter, &CParamFilterLogic::SetTrackAnzeigefilter);

    // In expert mode the six values take the graphs' room: a caption (wrapped when long) beside each
    // edit, in the page area's right part.
    ExpertPanel = new QWidget(PageArea);
    ExpertPanel->setObjectName("ExpertPanel");
    auto* grid = new QGridLayout(ExpertPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (std::size_t i = 0; i < ExpertEdits.size(); ++i) {
        const int row = static_cast<int>(i);
        ExpertLabels[i] = new QLabel(ExpertPanel);
        ExpertLabels[i]->setWordWrap(true);
        ExpertEdits[i] = new QLineEdit(ExpertPanel);
        ExpertEdits[i]->setObjectName(kEditNames[i]);
        // Edits keep a fixed width while the caption column takes the stretch, so long captions
        // wrap rather than squeezing the edits.
        ExpertEdits[i]->setFixedWidth(kExpertEditWidth);
        grid->addWidget(ExpertLabels[i], row, 0);
        grid->addWidget(ExpertEdits[i], row, 1, Qt::AlignVCenter);
        // Equal row stretch shares the panel's height among the six rows.
        grid->setRowStretch(row, 1);
        // An expert edit only stores its text in the logic's Edits; it neither marks the page
        // dirty nor resyncs.
        connect(ExpertEdits[i], &QLineEdit::textEdited, this,
                [this, i](const QString& text) { logic().Edits[i] = text.toStdString(); });
    }
    grid->setColumnStretch(0, 1);
    ExpertPanel->hide();

    GroupMessung = new QGroupBox(Shape2);
    GroupMessung->setObjectName("GroupMessung");
    // The levels group sits on the strip, 6 pixels in from each side and 150 from its top.
    GroupMessung->setGeometry(6, 150, Shape2->width() - 12, 118);
    Label1 = new QLabel(GroupMessung);
    Label1->setWordWrap(true);
    Label1->setGeometry(8, 16, GroupMessung->width() - 16, 44);
    // Accepts up to three digits or nothing, e.g. 100 but not 1000 or -5. The one validator is
    // shared by both level edits.
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
    auto level = [this, digits](QRadioButton*& radio, QLineEdit*& edit, const char* radioName,
                                const char* editName, int y, std::string& model) {
        radio = new QRadioButton(GroupMessung);
        radio->setObjectName(radioName);
        radio->setGeometry(8, y, 100, 22);
        edit = new QLineEdit(GroupMessung);
        edit->setObjectName(editName);
        edit->setValidator(digits);
        edit->setGeometry(112, y, 50, 22);
        auto* unit = new QLabel("%", GroupMessung);
        unit->setGeometry(166, y, 20, 22);
        connect(edit, &QLineEdit::textEdited, this,
                [&model](const QString& text) { model = text.toStdString(); });
    };
    level(RadioLevel1, EditLevel1, "RadioLevel1", "EditLevel1", 62, logic().EditLevel1);
    level(RadioLevel2, EditLevel2, "RadioLevel2", "EditLevel2", 90, logic().EditLevel2);
    // Each button then shows whether its step holds (a refused level leaves them as they were).
    connect(RadioLevel1, &QRadioButton::toggled, this, [this](bool on) {
        // Only the button being switched on acts; the other button's toggled(false) is ignored.
        if (on) {
            // A failure in the logic is handled under the page's class name; SyncFromModel then
            // sets both buttons from SteppedLevel.
            RunHandler(ClassNameOf(*this), [this] { logic().RadioLevel1Click(); });
            SyncFromModel();
        }
    });
    connect(RadioLevel2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            RunHandler(ClassNameOf(*this), [this] { logic().RadioLevel2Click(); });
            SyncFromModel();
        }
    });
    GroupMessung->hide();

    connect(CheckExpert, &QCheckBox::toggled, this, [this](bool on) {
        // The logic decides the expert state; the sync then applies it through placeControls.
        logic().CheckExpertClick(on);
        SyncFromModel();
    });

    PanelFilterNotSupportedByDravo3 = new QLabel(Panel2);
    PanelFilterNotSupportedByDravo3->setObjectName("PanelFilterNotSupportedByDravo3");
    PanelFilterNotSupportedByDravo3->setAlignment(Qt::AlignCenter);
    PanelFilterNotSupportedByDravo3->setWordWrap(true);
    PanelFilterNotSupportedByDravo3->setAutoFillBackground(true);
    // The notice covers the whole page over Panel2 and is raised on each sync so it stays on top
    // while shown.
    PanelFilterNotSupportedByDravo3->setGeometry(0, 0, kWidth, kHeight);
    PanelFilterNotSupportedByDravo3->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    // Every 50 ms the logic's OnTimer runs through RunInstrumentTick with the device and the
    // page's class name.
    connect(Timer1, &QTimer::timeout, this, [this] {
        RunInstrumentTick(logic().Device(), ClassNameOf(*this), [this] { logic().OnTimer(); });
    });

    // Starts in the normal layout; SyncFromModel then applies the logic's expert state.
    placeControls(false);
    UpdateLanguage();
    SyncFromModel();
    platform::trace("Konstruktor TParamFilter ok");
}

TParamFilter::~TParamFilter() {
    // Stopped first, so no tick reaches the logic while the page is being destroyed.
    Timer1->stop();
    platform::trace("Destructor TParamFilter::~TParamFilter() ok");
}

void TParamFilter::ShowPage() {
    logic().ShowPage();
    // The timer runs only when the logic's TimerOn asks for it.
    if (logic().TimerOn)
        Timer1->start();
}

void TParamFilter::HidePage() {
    // Stopped before the logic hides the page, so no tick runs during or after it; the sync then
    // shows what HidePage left.
    Timer1->stop();
    RunHandler(ClassNameOf(*this), [this] { logic().HidePage(); });
    SyncFromModel();
    if (!isHidden())
        HideView();
}

void TParamFilter::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    LabelHeaderLine->setText(qs(GetText(342)));
    LabelDescription->setText(qs(GetText(343)));
    Label4->setText(qs(GetText(359)));
    Label7->setText(qs(GetText(278)));
    for (std::size_t i = 0; i < MesswertLabels.size(); ++i)
        MesswertLabels[i]->setText(qs(GetText(kMesswertTexts[i])));
    for (std::size_t i = 0; i < AnzeigeLabels.size(); ++i)
        AnzeigeLabels[i]->setText(qs(GetText(kAnzeigeTexts[i])));
    for (std::size_t i = 0; i < ExpertLabels.size(); ++i)
        ExpertLabels[i]->setText(qs(GetText(353 + static_cast<int>(i))));
    GroupMessung->setTitle(qs(GetText(344)));
    GroupMessung->setToolTip(qs(GetText(345)));
    Label1->setText(qs(GetText(346)));
    // Both buttons share one text, with " 1" or " 2" appended.
    RadioLevel1->setText(qs(GetText(39) + " 1"));
    RadioLevel2->setText(qs(GetText(39) + " 2"));
    PanelFilterNotSupportedByDravo3->setText(qs(GetText(756)));
}

void TParamFilter::showPosition(QSlider* track, int position) {
    // At none the handle is not drawn: the instrument holds values of no position. It rests at the
    // first position, so any position the user moves to is a change.
    const bool none = position == CParamFilterLogic::kNoPosition;
    // A transparent, borderless handle hides it; an empty sheet gives back the default look.
    track->setStyleSheet(none ? QStringLiteral("QSlider::handle { background: transparent; border: none; }")
                              : QString());
    // kNoPosition gives value 0 with no handle drawn; position 3 gives value 3 with the handle
    // drawn.
    track->setValue(none ? 0 : position);
}

void TParamFilter::placeControls(bool expert) {
    // Normal: each track bar with its graph beside it. Expert: both track bars side by side, the
    // values' panel in place of the graphs.
    const int displayLeft = expert ? 130 : 236;
    Label4->setGeometry(8, 0, expert ? 118 : 220, 28);
    Label7->setGeometry(displayLeft, 0, expert ? 126 : 220, 28);
    TrackAnzeigefilter->move(displayLeft, 28);
    for (std::size_t i = 0; i < AnzeigeLabels.size(); ++i)
        AnzeigeLabels[i]->setGeometry(displayLeft + 26, 26 + static_cast<int>(i) * 29 - 5, 100, 28);
    for (QWidget* graph :
         std::initializer_list<QWidget*>{PerformanceGraph1, PerformanceGraph2, EditSimulation, EditFilter2})
        graph->setVisible(!expert);
    // The panel runs from x 262 to 4 pixels short of the page area's right edge, with the page
    // area's height less 4.
    ExpertPanel->setGeometry(262, 2, PageArea->width() - 262 - 4, PageArea->height() - 4);
    ExpertPanel->setVisible(expert);
}

void TParamFilter::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamFilterLogic& model = logic();
    {
        // Blocked so that setting the positions does not call the logic's setters, which would
        // resync again.
        const QSignalBlocker quiet1(TrackMesswertFilter);
        const QSignalBlocker quiet2(TrackAnzeigefilter);
        showPosition(TrackMesswertFilter, model.TrackMesswertFilter);
        showPosition(TrackAnzeigefilter, model.TrackAnzeigefilter);
    }
    // Each expert edit shows the logic's text with its own colour.
    for (std::size_t i = 0; i < ExpertEdits.size(); ++i)
        paramform::ShowField(ExpertEdits[i], model.Edits[i], model.EditColours[i]);
    // The layout follows the expert state on every sync.
    placeControls(model.ExpertVisible);
    for (QRadioButton* radio : {RadioLevel1, RadioLevel2}) {
        // A button is down only when SteppedLevel is its number; any value other than 1 or 2
        // leaves both up.
        const bool down = model.SteppedLevel == (radio == RadioLevel1 ? 1 : 2);
        // An unchanged button is left alone.
        if (radio->isChecked() == down)
            continue;
        // Up without the other one down: the exclusive pair lets go only while it is not exclusive.
        const QSignalBlocker quiet(radio);
        // The blocked signals keep this from counting as a click on the level.
        radio->setAutoExclusive(false);
        radio->setChecked(down);
        radio->setAutoExclusive(true);
    }
    // The text is set only when it differs, so a sync does not reset the text being typed or move
    // its cursor.
    if (EditLevel1->text().toStdString() != model.EditLevel1)
        EditLevel1->setText(qs(model.EditLevel1));
    if (EditLevel2->text().toStdString() != model.EditLevel2)
        EditLevel2->setText(qs(model.EditLevel2));
    GroupMessung->setVisible(model.GroupMessungVisible);
    PanelFilterNotSupportedByDravo3->setVisible(model.NoticeVisible);
    // Kept above the strip's group and the page's controls.
    PanelFilterNotSupportedByDravo3->raise();
    EditSimulation->setText(qs(model.EditSimulation));
    EditFilter2->setText(qs(model.EditFilter2));
    // The graphs redraw from the logic's current data.
    PerformanceGraph1->update();
    PerformanceGraph2->update();
}

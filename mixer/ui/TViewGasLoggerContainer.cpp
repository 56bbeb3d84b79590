/*
 * Builds and drives the mix container: one TViewGasChannel per project channel, stacked in a
 * scroll box, over a bottom bar with the set-point group on the left and Stop, Pause and Start on
 * the right. CreateComponents builds the widgets once, and PlaceBottomBar fits the two halves of
 * the bar into its width. RebuildChannelViews retires the old views and makes new ones, sets the
 * time axes of the shown charts, lays them out, then calls UpdateView and TickRefresh. Resizes of
 * the scroll box come back through eventFilter and re-run LayoutChannelViews. CMixContainerLogic
 * (logic_) takes every decision on run state, set-point, layout and widths, and this class copies
 * its results into the widgets.
 */
#include "mixer/ui/TViewGasLoggerContainer.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewGasChannel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Language text ids that NameOwnControls reads for the set-point label and the Apply button.
constexpr int kEntryLabel = 23;
constexpr int kApply = 29;

// Qt reads the bytes of the std::string as UTF-8.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// logic_ goes to the base container here; every widget is built in CreateComponents.
TViewGasLoggerContainer::TViewGasLoggerContainer(QWidget* owner) : TChannelContainerView(owner, logic_) {
    CreateComponents();
}

TViewGasLoggerContainer::~TViewGasLoggerContainer() {
    // The channel views go with the scroll box; none may hear its channel meanwhile.
    DetachFromDocuments();
}

void TViewGasLoggerContainer::CreateComponents() {
    resize(579, 282);
    QVBoxLayout* column = CreateHeadings();

    // The channel views live in a plain stack widget inside this scroll area.
    ScrollBoxViewContainer = new QScrollArea(this);
    ScrollBoxViewContainer->setObjectName("ScrollBoxViewContainer");
    ScrollBoxViewContainer->setFrameShape(QFrame::NoFrame);
    ScrollBoxViewContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stack is sized by hand in LayoutChannelViews and RebuildChannelViews, so the area must
    // not stretch it; the stack's height alone sets the vertical scroll range.
    ScrollBoxViewContainer->setWidgetResizable(false);
    auto* stack = new QWidget;
    stack->setObjectName("ViewStack");
    // The stack is created without a parent; QScrollArea::setWidget makes it a child of the area,
    // which then deletes it.
    ScrollBoxViewContainer->setWidget(stack);
    // eventFilter sees the area's resize events and lays the views out again for the new height.
    ScrollBoxViewContainer->installEventFilter(this);
    // A stretch of 1 gives the scroll box all the height the headings and the bottom bar leave.
    column->addWidget(ScrollBoxViewContainer, 1);

    CreateBottomBar(column);

    LabelSollwert = new QLabel(QStringLiteral("Sollwert:"), GroupBox1);
    LabelSollwert->setObjectName("LabelSollwert");
    EditSollwert = new QLineEdit(QStringLiteral("0"), GroupBox1);
    EditSollwert->setObjectName("EditSollwert");
    ButtonSollOk = new QPushButton(QString::fromUtf8("Übernehmen"), GroupBox1);
    ButtonSollOk->setObjectName("ButtonSollOk");
    // As default button, Apply also answers Enter; the entry's returnPressed is wired to the same
    // handler as well.
    ButtonSollOk->setDefault(true);
    QPalette red = ButtonSollOk->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    ButtonSollOk->setPalette(red);
    LabelUnit = new QLabel(QStringLiteral("ln/min"), GroupBox1);
    LabelUnit->setObjectName("LabelUnit");
    // The unit stays hidden until RebuildChannelViews has a first channel's unit to show.
    LabelUnit->hide();
    connect(ButtonSollOk, &QPushButton::clicked, this, [this] { ButtonSollOkClick(); });
    connect(EditSollwert, &QLineEdit::returnPressed, this, [this] { ButtonSollOkClick(); });

    CreateRunControls();
    // Placement needs the set-point group and the run buttons both created, so it comes last.
    PlaceBottomBar();
}

// Places the group left to right with 4-pixel gaps. Example: a label 50 wide at x 4 puts the entry
// at 58, Apply (70 wide) at 122 and the unit at 196. The controls are placed even while hidden, so
// showing them later puts them in the right spot.
int TViewGasLoggerContainer::PlaceSetpointGroup(int editWidth, int applyWidth) {
    LabelSollwert->adjustSize();
    LabelSollwert->move(4, 10);
    int left = LabelSollwert->x() + LabelSollwert->width() + 4;
    EditSollwert->setGeometry(left, 7, editWidth, 22);
    left += editWidth + 4;
    ButtonSollOk->setGeometry(left, 5, applyWidth, 26);
    left += applyWidth + 4;
    LabelUnit->adjustSize();
    LabelUnit->move(left, 10);
    // A hidden group claims no room, so the run buttons may reach the left edge.
    if (EditSollwert->isHidden())
        return 0;
    // QRect::right() is x + width - 1. In the example, a hidden unit gives 191 + 8 = 199.
    return (LabelUnit->isHidden() ? ButtonSollOk->geometry().right() : LabelUnit->geometry().right()) + 8;
}

void TViewGasLoggerContainer::PlaceBottomBar() {
    constexpr int kEditWidth = 60;
    constexpr int kSmallestEditWidth = 40;
    // Apply is at least 70 pixels wide, or wider if its size hint asks for more.
    int leftEnd = PlaceSetpointGroup(kEditWidth, std::max(70, ButtonSollOk->sizeHint().width()));

    // As used here, PlaceRunControls returns the right limit; the three run buttons are laid out
    // leftwards from 8 pixels short of it.
    int right = PlaceRunControls() - 8;
    // The run buttons take their usual width unless the set-point group would be covered: then
    // they shrink to their captions.
    const std::array<QPushButton*, 3> buttons{BtnStop, BtnPause, BtnStart};
    std::array<int, 3> widths{};
    // The two 4-pixel gaps between the three buttons.
    int needed = 2 * 4;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        needed += widths[i] = std::max(60, buttons[i]->sizeHint().width());
    // The buttons would start left of the set-point group's end. Example: right 500 and needed 200
    // put the first button at 300, and a group end of 320 overlaps by 20.
    if (right - needed < leftEnd) {
        needed = 2 * 4;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            needed += widths[i] = buttons[i]->fontMetrics().horizontalAdvance(buttons[i]->text()) + 16;
    }
    // Where the captions of a language are long even so, the group gives up its spare room (Apply as
    // wide as its caption, a narrower entry field), so that the unit beside Apply stays whole.
    if (right - needed < leftEnd) {
        const int applyWidth = ButtonSollOk->fontMetrics().horizontalAdvance(ButtonSollOk->text()) + 16;
        // The overlap left once Apply shrinks from its present width to its caption. Example: an
        // overlap of 20 with Apply going from 80 to 76 leaves 16, so the entry becomes 60 - 16 =
        // 44 wide.
        const int overflow = leftEnd - (right - needed) - (ButtonSollOk->width() - applyWidth);
        // The entry never goes below 40 pixels. The min below keeps it at most 60 when the
        // overflow is negative, that is, when shrinking Apply alone was enough.
        const int editWidth = std::max(kSmallestEditWidth, kEditWidth - overflow);
        leftEnd = PlaceSetpointGroup(std::min(kEditWidth, editWidth), applyWidth);
    }
    // Stop is placed rightmost, then Pause, then Start, each 4 pixels left of the one before.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        right -= widths[i];
        buttons[i]->setGeometry(right, 5, widths[i], 26);
        right -= 4;
    }
}

QWidget* TViewGasLoggerContainer::Stack() const {
    return ScrollBoxViewContainer->widget();
}

// Runs again after a language change, because the captions change and both placements read widget
// widths.
void TViewGasLoggerContainer::NameOwnControls() {
    LabelSollwert->setText(qs(GetText(kEntryLabel)));
    ButtonSollOk->setText(qs(GetText(kApply)));
    // These inherited labels are fitted to their new text before the heading is placed again.
    for (QLabel* label : {Label2, Label5, Label4})
        label->adjustSize();
    PlaceFunctionHeading();
    PlaceBottomBar();
    // The charts' captions and legends are the channels' names and the signals' labels: made anew.
    if (logic_.MixProject())
        RebuildChannelViews();
}

// ---------------------------------------------------------------- run control

void TViewGasLoggerContainer::BtnStopClick() {
    // Stop is entirely up to the logic; the buttons follow on the next TickRefresh.
    logic_.MixStop();
}

void TViewGasLoggerContainer::ButtonSollOkClick() {
    // Without a document the entry is ignored.
    if (!GetDocument())
        return;
    // The logic parses the trimmed text together with the unit label's text, whether that label is
    // shown or not, and returns a balloon only when it refuses the entry.
    const auto balloon =
        logic_.ApplySetpoint(EditSollwert->text().trimmed().toStdString(), LabelUnit->text().toStdString());
    if (balloon)
        Screen().showBalloonHint(EditSollwert->objectName().toStdString(), BalloonIcon::Error,
                                 balloon->heading, balloon->text, CMixContainerLogic::kBalloonMs);
}

void TViewGasLoggerContainer::ApplyButtons() {
    const CLoggerContainerLogic::Buttons& buttons = logic_.CurrentButtons();
    BtnStart->setEnabled(buttons.start);
    BtnPause->setEnabled(buttons.pause);
    BtnStop->setEnabled(buttons.stop);
    // Every channel view's Panel2 follows the logic's lampPanels flag.
    for (TViewGasChannel* view : channelViews_)
        view->Panel2->setEnabled(buttons.lampPanels);
}

void TViewGasLoggerContainer::TickRefresh() {
    // Tick runs first, so the buttons, time text and progress below reflect this tick.
    logic_.Tick();
    ApplyButtons();
    LabeledEdit1->setText(qs(logic_.TimeText()));
    ProgressBar1->setValue(logic_.Progress());
}

// ---------------------------------------------------------------- views

bool TViewGasLoggerContainer::IsSetpointGroupShown() const {
    // The entry stands for the group. isHidden reports an explicit hide even before the window is
    // shown, which isVisible would not.
    return !EditSollwert->isHidden();
}

void TViewGasLoggerContainer::ShowSetpointGroup() {
    const CMixContainerLogic::GroupLook look = CMixContainerLogic::SetpointGroup(logic_.MixMode());
    // Keep leaves the group exactly as it is.
    if (look == CMixContainerLogic::GroupLook::Keep)
        return;
    const bool show = look == CMixContainerLogic::GroupLook::Show;
    // The unit label can differ from the rest, as it is hidden from construction until the first
    // build. Either difference changes the group's right end, so only then is the bar placed
    // again.
    const bool changed = IsSetpointGroupShown() != show || LabelUnit->isHidden() == show;
    LabelSollwert->setVisible(show);
    EditSollwert->setVisible(show);
    ButtonSollOk->setVisible(show);
    LabelUnit->setVisible(show);
    if (changed)
        PlaceBottomBar();
}

void TViewGasLoggerContainer::UpdateView() {
    if (!GetDocument())
        return;
    // The group is settled before the stack is rebuilt or refilled.
    ShowSetpointGroup();
    if (RebuildOrRefillStack())
        return; // the rebuild ends with this refill
}

void TViewGasLoggerContainer::RebuildChannelViews() {
    // The entry's unit is the first instrument's from the first build on: the design text would
    // name a unit the instruments may not use (a freshly opened project would show it).
    if (const auto unit = logic_.FirstChannelUnit()) {
        LabelUnit->setText(qs(*unit));
        LabelUnit->show();
        PlaceBottomBar();
    }
    // RetireViews takes the old views and returns their held rows; AddChannelView receives them,
    // so the new views can take them up.
    std::vector<TChannelChartView::THeldRows> held = RetireViews(StackedViews());
    channelViews_.clear();
    // Restarts at zero; the check after the build reads it as the number of shown views.
    visibleCount_ = 0;
    TMixDocProject* project = logic_.MixProject();
    if (!project)
        return;

    const int width = CMixContainerLogic::ViewWidth(ScrollBoxViewContainer->width());
    for (std::int32_t i = 0; i < project->GetChannelCount(); ++i) {
        // Each view is created without a parent; Stack() is passed to AddChannelView along with
        // it.
        auto* view = new TViewGasChannel(nullptr);
        AddChannelView(*view, project->GetChannel(i), i, Stack(), width, held);
        channelViews_.push_back(view);
    }
    // ApplyButtons walks channelViews_, so it must come after every new view has been pushed.
    logic_.ShowRunState();
    ApplyButtons();
    // No view is shown: the held zoom windows are filled, and the stack collapses to height 0,
    // leaving nothing to scroll.
    if (visibleCount_ == 0) {
        FillHeldZoomWindows();
        Stack()->resize(ScrollBoxViewContainer->width(), 0);
        return;
    }

    // One increment from the logic's MaxXAxis, so every shown chart gets the same time scale.
    const double increment = CLoggerContainerLogic::AxisIncrement(logic_.MaxXAxis());
    for (TViewGasChannel* view : channelViews_) {
        if (!view->IsChannelOn())
            continue;
        CChartAxis& bottom = view->Chart2->bottomAxis();
        bottom.setLabelsVisible(true);
        bottom.setVisible(true);
        bottom.setLineColor(Qt::black);
        bottom.setLabelColor(Qt::black);
        bottom.setLabelFontSize(8);
        bottom.setIncrement(increment);
        OpenEmptyTimeWindow(*view, bottom);
    }
    // After layout, the views are refilled through UpdateView, and TickRefresh brings the buttons,
    // time and progress up to date.
    LayoutChannelViews(ScrollBoxViewContainer->height());
    UpdateView();
    TickRefresh();
}

void TViewGasLoggerContainer::LayoutChannelViews(int boxHeight) {
    TMixDocProject* project = logic_.MixProject();
    // While the views do not match the project's channels one to one, nothing is placed.
    if (!project || static_cast<std::int32_t>(channelViews_.size()) != project->GetChannelCount())
        return;
    std::vector<bool> on;
    for (TViewGasChannel* view : channelViews_)
        on.push_back(view->IsChannelOn());
    // MixLayout returns a shown flag, top and height for each view.
    const auto places = CMixContainerLogic::MixLayout(on, boxHeight);
    const int width = CMixContainerLogic::ViewWidth(ScrollBoxViewContainer->width());
    int bottom = 0;
    for (std::size_t j = 0; j < channelViews_.size(); ++j) {
        TViewGasChannel* view = channelViews_[j];
        if (!places[j].shown) {
            view->hide();
            continue;
        }
        view->setGeometry(0, places[j].top, width, places[j].height);
        bottom = std::max(bottom, places[j].top + places[j].height);
    }
    // The stack is as tall as the lowest shown view. Example: views at top 0 and 120, each 120
    // high, give 240; in a box 200 high the scroll bar covers the last 40 pixels. Negative widths
    // become 0.
    Stack()->resize(std::max(width, 0), bottom);
}

bool TViewGasLoggerContainer::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the scroll box matter, and only with a document and at least one shown view.
    // The event's new height is used.
    if (event->type() == QEvent::Resize && watched == ScrollBoxViewContainer && GetDocument() &&
        visibleCount_ != 0)
        LayoutChannelViews(static_cast<QResizeEvent*>(event)->size().height());
    // The event is always passed on, never consumed.
    return TChannelContainerView::eventFilter(watched, event);
}

std::vector<TViewChannel*> TViewGasLoggerContainer::StackedViews() const {
    // The same views, as base-class pointers, for the base container.
    return {channelViews_.begin(), channelViews_.end()};
}

// ---------------------------------------------------------------- zoom

TChannelContainerView* TViewGasLoggerContainer::MakeZoomContainer(QWidget* window) {
    // The zoom window holds a second container of this class, owned by that window.
    return new TViewGasLoggerContainer(window);
}

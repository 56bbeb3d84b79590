/*
 * Builds the controls both tuning views share and carries out their logic's IPidSetView calls. The
 * constructor gives the view its own empty recorder project and the selected instrument. A derived
 * view then calls CreatePanels, CreateSetList, CreateSpinButtons and CreatePidControls to lay out
 * its controls, AttachChart once its chart exists, and BeginLoad at the start of each load. The
 * Show and Set methods at the end write what the logic computed into the widgets with their
 * signals blocked, so the logic is not called back by its own changes.
 */
#include "pressure/ui/TPidTuningViewBase.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"
#include "pressure/TDocDataPresureLogger.h"
#include "pressure/ui/TTuningChartFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TPidTuningViewBase::TPidTuningViewBase(QWidget* owner)
    : TView(owner), project_(std::make_unique<TDocDataPresureLogger>()) {
    // Opened with an empty name, the project starts with no file behind it.
    project_->Open("");
    SetDocument(project_.get());
    // This may be null. BeginLoad then throws, so the view can be built without an instrument but
    // not loaded.
    device_ = CDeviceContainer::getInstance()->getSelectedDevice();
}

TPidTuningViewBase::~TPidTuningViewBase() = default;

void TPidTuningViewBase::ReleaseChartAndProject() {
    // The view leaves its documents first. The chart, built over this project, is deleted before
    // the project it points at.
    DetachFromDocuments();
    delete chart_;
    chart_ = nullptr;
    project_.reset();
}

QVBoxLayout* TPidTuningViewBase::CreatePanels() {
    // The derived view fills Panel1 and adds it to the returned layout itself.
    resize(800, 500);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setMinimumHeight(160);
    auto* chartLayout = new QVBoxLayout(Panel2);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel2, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    return outer;
}

void TPidTuningViewBase::CreateSetList(QWidget* box, int minimumWidth) {
    SetList = new QListWidget(box);
    SetList->setObjectName("SetList");
    QFont listFont("Tahoma");
    listFont.setBold(true);
    listFont.setPointSize(8);
    SetList->setFont(listFont);
    SetList->setMinimumWidth(minimumWidth);
    SetList->setMaximumHeight(150);
}

QVBoxLayout* TPidTuningViewBase::CreateSpinButtons(QWidget* box, const QString& name, QToolButton*& up,
                                                   QToolButton*& down) {
    auto* spin = new QVBoxLayout;
    // With no spacing, the two 12-pixel buttons stack into a 24-pixel column beside the field.
    spin->setSpacing(0);
    up = new QToolButton(box);
    up->setObjectName(name + "Up");
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(box);
    down->setObjectName(name + "Down");
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        button->setFixedSize(18, 12);
        spin->addWidget(button);
    }
    return spin;
}

void TPidTuningViewBase::CreatePidControls(QGridLayout* grid, QWidget* box, const QString& pattern,
                                           QLabel*& caption, QPushButton*& apply, const QString& applyName) {
    const char* names[] = {"P", "I", "D", "N"};
    for (int f = 0; f < 4; ++f) {
        // These captions, limits and the 0 to 100 range are placeholders until the logic calls
        // ShowBarRanges.
        PidLabel[f] = new QLabel(names[f], box);
        PidMinText[f] = new QLabel("0", box);
        PidMaxText[f] = new QLabel("255", box);
        TrackBar[f] = new QSlider(Qt::Horizontal, box);
        TrackBar[f]->setObjectName(QString("TrackBar") + names[f]);
        TrackBar[f]->setRange(0, 100);
        TrackBar[f]->setTickInterval(10);
        TrackBar[f]->setTickPosition(QSlider::TicksBothSides);
        TrackBar[f]->setMinimumWidth(160);
        PidEdit[f] = new QLineEdit(box);
        PidEdit[f]->setObjectName(kPidFieldNames[f]);
        // Room for the largest gain the instrument takes (five digits) and a decimal part, whatever
        // the layout would squeeze it to.
        const int digits = PidEdit[f]->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12;
        PidEdit[f]->setMinimumWidth(digits);
        // Narrow digits let the field grow: if the seven digits plus 12 come to 58 pixels, the
        // width runs from 58 to 70. Wider than 70, the minimum and maximum meet and the width is
        // fixed.
        PidEdit[f]->setMaximumWidth(std::max(70, digits));
        // The validator is parented to its field, so it is deleted with it.
        PidEdit[f]->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), PidEdit[f]));
        grid->addWidget(PidLabel[f], f, 0);
        grid->addWidget(PidMinText[f], f, 1);
        grid->addWidget(TrackBar[f], f, 2);
        grid->addWidget(PidMaxText[f], f, 3);
        grid->addWidget(PidEdit[f], f, 4);
    }
    caption = new QLabel(box);
    PIDBox = new QComboBox(box);
    PIDBox->setObjectName("PIDBox");
    apply = new QPushButton(box);
    apply->setObjectName(applyName);
    grid->addWidget(caption, 4, 0, 1, 2);
    grid->addWidget(PIDBox, 4, 2);
    grid->addWidget(apply, 4, 3, 1, 2);
}

void TPidTuningViewBase::FillPidBox() {
    // Clearing and refilling would report index changes, so signals are blocked. The choice is
    // read before and restored after, so 2 stays 2 while its text changes language.
    const QSignalBlocker blocker(PIDBox);
    const int index = PIDBox->currentIndex();
    PIDBox->clear();
    for (int text = 808; text <= 812; ++text)
        PIDBox->addItem(qs(GetText(text)));
    PIDBox->setCurrentIndex(index);
}

void TPidTuningViewBase::AttachChart(TTuningChartFrame* chart) {
    chart_ = chart;
    // This needs CreatePanels first, because Panel2's layout is made there.
    Panel2->layout()->addWidget(chart_);
    project_->AddView(chart_);
    project_->AddView(this);
}

void TPidTuningViewBase::BeginLoad() {
    // The lists get their entries before the logic sets their indexes; SetPidBoxIndex on an empty
    // PIDBox would give -1.
    UpdateLanguage();
    ShowView();
    project_->RemoveAllChannels();
    // When this throws, the view is already shown and its project emptied.
    if (!device_)
        throw std::runtime_error("no instrument selected");
}

void TPidTuningViewBase::CloseView() {
    // Either may be null, after ReleaseChartAndProject or before the chart is built, so each step
    // is skipped on its own.
    if (project_)
        project_->QuerySaveIfModified();
    if (chart_)
        chart_->CloseChart();
    HideView();
}

// ---------------------------------------------------------------- IPidSetView

void TPidTuningViewBase::ShowStepRows(const std::vector<std::string>& rows) {
    SetList->clear();
    for (const std::string& row : rows)
        SetList->addItem(qs(row));
}

void TPidTuningViewBase::ShowBarRanges(const TPidBarRanges& ranges) {
    for (int f = 0; f < 4; ++f) {
        const TPidBar& bar = ranges.bars[f];
        // setRange clamps the value into the new range and would emit valueChanged; with the
        // signal blocked, the logic does not take it as a move.
        const QSignalBlocker blocker(TrackBar[f]);
        TrackBar[f]->setRange(bar.min, bar.max);
        TrackBar[f]->setTickInterval(bar.frequency);
        PidLabel[f]->setText(qs(bar.label));
        PidMinText[f]->setText(qs(bar.minText));
        PidMaxText[f]->setText(qs(bar.maxText));
    }
}

void TPidTuningViewBase::ShowPidText(int field, const std::string& text) {
    // setText does not emit textEdited, which the logic listens to; the blocker also silences
    // textChanged.
    const QSignalBlocker blocker(PidEdit[field]);
    PidEdit[field]->setText(qs(text));
}

void TPidTuningViewBase::ShowPidBars(int p, int i, int d, int n) {
    const int values[] = {p, i, d, n};
    for (int f = 0; f < 4; ++f) {
        const QSignalBlocker blocker(TrackBar[f]);
        TrackBar[f]->setValue(values[f]);
    }
}

int TPidTuningViewBase::PidBoxIndex() const {
    return PIDBox->currentIndex();
}

void TPidTuningViewBase::SetPidBoxIndex(int index) {
    const QSignalBlocker blocker(PIDBox);
    // An index outside the entries clears the choice: with five entries, 5 or -2 gives -1.
    PIDBox->setCurrentIndex(index >= 0 && index < PIDBox->count() ? index : -1);
}

/*
 * Edits one signal of one channel: its name chosen from the entries CSignalSetupLogic offers, its
 * description, colour and visibility, and for some signals a script whose set-points fill a value
 * list and a stair chart. SetSignal binds project, channel and position, watches the channel and
 * refills the controls; ChannelDestroyed drops that binding when the watched channel goes.
 * Button1Click runs the script through the interpreter and stores lines and set-points on the
 * channel. Save hands the edits to CSignalSetupLogic::ApplyLogger, and Cancel removes an unsaved
 * new signal. offeredNames_ runs parallel to the combo's entries and maps a chosen entry back to
 * its signal name.
 */
#include "logger/ui/TViewSetupSignal.h"

#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/ChartShownSize.h"
#include "logger/CChannelChartModel.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/IProjectTree.h"
#include "logger/TCommandInterpreter.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocLoggerChannel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <iterator>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The standard colours, as 0x00BBGGRR, each named by the text of its number (black 1603 to white
// 1618); a colour of none of them is named by text 1619.
constexpr int kColors[] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
constexpr int kFirstColorName = 1603;
constexpr int kOtherColorName = 1619;

// Item indexes below the table's size map to consecutive texts, item 3 to text 1606; every later
// item, a colour added by SelectColor, gets text 1619.
QString ColorName(int item) {
    const int standard = static_cast<int>(std::size(kColors));
    return qs(GetText(item < standard ? kFirstColorName + item : kOtherColorName));
}

QColor ToQColor(int bgr) {
    // The low byte is red, the next green and the third blue: 0x123456 gives red 0x56, green 0x34,
    // blue 0x12.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The script panel at its design size: the editor and the value list side by side.
constexpr int kFrameWidth = 577;
// The script panel's width as built; FitValueList keeps this total unless the value list needs
// more room.
constexpr int kScriptPanelWidth = 245;
constexpr int kScriptGap = 5;
constexpr int kValueListWidth = 120;
constexpr int kLeastScriptWidth = 90;

} // namespace

TViewSetupSignal::TViewSetupSignal(QWidget* owner) : TView(owner) {
    setObjectName("ViewSetupSignal");
    resize(577, 280);
    // The frame covers the container it sits over.
    setAutoFillBackground(true);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(0, 0, 577, 280);
    lblChannelName = new QLabel(GroupBox1);
    lblChannelName->setObjectName("lblChannelName");
    lblChannelName->setGeometry(10, 18, 200, 18);
    lblChannelName->hide();
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName("Label2");
    Label2->setGeometry(10, 24, 110, 22);
    cboSignals = new QComboBox(GroupBox1);
    cboSignals->setObjectName("cboSignals");
    cboSignals->setGeometry(120, 24, 190, 22);
    Label4 = new QLabel(GroupBox1);
    Label4->setObjectName("Label4");
    Label4->setGeometry(10, 54, 110, 22);
    txtDescription = new QLineEdit(GroupBox1);
    txtDescription->setObjectName("txtDescription");
    txtDescription->setGeometry(120, 54, 190, 22);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 84, 110, 22);
    clbColor = new QComboBox(GroupBox1);
    clbColor->setObjectName("clbColor");
    clbColor->setGeometry(120, 84, 190, 22);
    for (int color : kColors) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(color));
        // Each entry carries its colour value as item data, which SelectedColor reads and
        // SelectColor searches.
        clbColor->addItem(QIcon(swatch), ColorName(clbColor->count()), color);
    }
    chkVisibleInView = new QCheckBox(GroupBox1);
    chkVisibleInView->setObjectName("chkVisibleInView");
    chkVisibleInView->setGeometry(10, 114, 200, 22);
    chkVisibleInView->setLayoutDirection(Qt::RightToLeft);
    LabelWarning = new QLabel(GroupBox1);
    LabelWarning->setObjectName("LabelWarning");
    LabelWarning->setGeometry(10, 200, 300, 36);
    LabelWarning->setWordWrap(true);
    LabelWarning->setStyleSheet("color: red;");
    LabelWarning->hide();
    btnCancel = new QPushButton(GroupBox1);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(120, 246, 90, 26);
    btnSave = new QPushButton(GroupBox1);
    btnSave->setObjectName("btnSave");
    btnSave->setGeometry(220, 246, 90, 26);

    SkriptWalkerPanel = new QWidget(GroupBox1);
    SkriptWalkerPanel->setObjectName("SkriptWalkerPanel");
    SkriptWalkerPanel->setGeometry(325, 16, 245, 235);
    SkriptWalkerPanel->hide();
    Label3 = new QLabel(SkriptWalkerPanel);
    Label3->setObjectName("Label3");
    Label3->setGeometry(0, 0, 120, 16);
    MemoScriptWalker = new QPlainTextEdit(SkriptWalkerPanel);
    MemoScriptWalker->setObjectName("MemoScriptWalker");
    MemoScriptWalker->setGeometry(0, 18, 120, 90);
    MemoScriptWalker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1 = new QListWidget(SkriptWalkerPanel);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(125, 18, 120, 90);
    Button1 = new QPushButton(SkriptWalkerPanel);
    Button1->setObjectName("Button1");
    Button1->setGeometry(0, 110, 245, 22);
    Chart1 = new CChart(SkriptWalkerPanel);
    Chart1->setObjectName("Chart1");
    Chart1->setGeometry(0, 134, 245, 70);
    Chart1->legend().setVisible(false);
    // The set-points by their number in the list; the values on an axis of their own (ScalePreview).
    Chart1->bottomAxis().setDateTime(false);
    Chart1->bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
    // The preview is low: labels only as close as they stay readable.
    Chart1->bottomAxis().setLabelsSeparation(CChannelChartModel::kLabelsSeparation);
    // The preview's label steps depend on the plot's height, so ScalePreview is handed to
    // LayOutAtShownSize as well as called after each fill.
    LayOutAtShownSize(*Chart1, [this] { ScalePreview(); });
    series_ = &Chart1->addSeries(QString(), QColor(0, 0, 255));
    series_->setFilledStairs(true);
    series_->setShowInLegend(false);
    Label5 = new QLabel(SkriptWalkerPanel);
    Label5->setObjectName("Label5");
    Label5->setGeometry(0, 205, 245, 30);
    Label5->setWordWrap(true);

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // activated fires on a user's choice, not on setCurrentIndex, so UpdateView calls
    // cboSignalsChange itself where it picks an entry.
    connect(cboSignals, &QComboBox::activated, this, [this] { cboSignalsChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TViewSetupSignal::~TViewSetupSignal() = default;

void TViewSetupSignal::SetSignal(TDocument* project, TDocLoggerChannel* channel, int position) {
    TView::SetDocument(project);
    // Repeated calls for the same channel leave the watch as it is.
    if (channel_ != channel) {
        channelWatch_.Unwatch(channel_);
        channelWatch_.Watch(channel);
    }
    channel_ = channel;
    position_ = position;
    UpdateView();
}

void TViewSetupSignal::ChannelDestroyed(TDocument& channel) {
    // Notices about any other channel are ignored.
    if (&channel != channel_)
        return;
    channel_ = nullptr;
    position_ = -1;
    // Emptied so that UpdateLanguage has nothing to relabel while no channel is bound.
    offeredNames_.clear();
    cboSignals->clear();
    lblChannelName->clear();
    // Not Hide(): the tree may be gone already when the project goes.
    HideView();
}

void TViewSetupSignal::Show() {
    ShowView();
    raise();
    // Cancel is shown only while the signal still bears the new-signal name, the one DropNewSignal
    // removes.
    btnCancel->setVisible(SignalFields().name == CSignalSetupLogic::kNewSignal);
}

void TViewSetupSignal::Hide() {
    HideView();
    if (tree_)
        tree_->SetTreeEnabled(true);
}

void TViewSetupSignal::UpdateLanguage() {
    GroupBox1->setTitle(qs(GetText(381)));
    Label2->setText(qs(GetText(383)));
    Label4->setText(qs(GetText(385)));
    Label1->setText(qs(GetText(384)));
    chkVisibleInView->setText(qs(GetText(382)));
    LabelWarning->setText(qs(GetText(980)));
    btnCancel->setText(qs(GetText(172)));
    btnSave->setText(qs(GetText(320)));
    Label3->setText(qs(GetText(388)));
    Button1->setText(qs(GetText(387)));
    Label5->setText(qs(GetText(389)));
    FitScriptHelp();
    for (int item = 0; item < clbColor->count(); ++item)
        clbColor->setItemText(item, ColorName(item));
    // The offered signals by their labels in the language of now; the choice stays as it is.
    if (channel_ && !offeredNames_.empty()) {
        const CSignalSetupLogic::Offer offer = CSignalSetupLogic::OfferedEntries(
            UsedNames(), SignalFields().name, channel_->GetSerialNumber(), IsGas());
        // The entries are relabelled only when the recomputed names match offeredNames_ in order,
        // so each index still means the same signal; otherwise the old labels stay.
        const int count = std::min(cboSignals->count(), static_cast<int>(offer.labels.size()));
        if (offer.names == offeredNames_)
            for (int item = 0; item < count; ++item)
                cboSignals->setItemText(item, qs(offer.labels[static_cast<std::size_t>(item)]));
    }
}

TViewSetupSignal::Fields TViewSetupSignal::SignalFields() const {
    Fields fields;
    // No channel, or a position outside the channel's signals, gives default Fields.
    if (!channel_ || position_ < 0 || static_cast<std::size_t>(position_) >= channel_->GetSignalCount())
        return fields;
    const TSignalSetup signal = channel_->GetSignal(static_cast<std::size_t>(position_));
    return {signal.SignalName, signal.Description, signal.Color, signal.ShowInView, 0.0, 0};
}

std::vector<std::string> TViewSetupSignal::UsedNames() const {
    std::vector<std::string> names;
    if (channel_)
        for (const TSignalSetup& signal : channel_->GetSignals())
            names.push_back(signal.SignalName);
    return names;
}

void TViewSetupSignal::StoreSetpoints(std::vector<float> setpoints) {
    auto* logger = dynamic_cast<TDocDataLogger*>(channel_);
    // Only TDocDataLogger channels keep set-points; the interval passed with them is derived from
    // the project's "SampleRate".
    if (!logger || !GetDocument())
        return;
    logger->SetSetpointList(std::move(setpoints), CSignalSetupLogic::IntervalSeconds(
                                                      GetDocument()->GetPropertyDouble("SampleRate")));
}

std::vector<float> TViewSetupSignal::StoredSetpoints() const {
    const auto* logger = dynamic_cast<const TDocDataLogger*>(channel_);
    return logger ? logger->GetSetpointList() : std::vector<float>();
}

void TViewSetupSignal::DropNewSignal() {
    if (channel_ && channel_->HasSignal(CSignalSetupLogic::kNewSignal))
        channel_->RemoveSignal(CSignalSetupLogic::kNewSignal);
}

int TViewSetupSignal::SelectedColor() const {
    return clbColor->currentData().toInt();
}

void TViewSetupSignal::SelectColor(int color) {
    const int index = clbColor->findData(color);
    // A colour already in the list is simply selected.
    if (index >= 0) {
        clbColor->setCurrentIndex(index);
        return;
    }
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(color));
    // An unknown colour is appended with text 1619 and selected; a later call with the same colour
    // finds this entry instead of adding another.
    clbColor->addItem(QIcon(swatch), ColorName(clbColor->count()), color);
    clbColor->setCurrentIndex(clbColor->count() - 1);
}

std::vector<std::string> TViewSetupSignal::EditorLines() const {
    std::vector<std::string> lines;
    const QString text = MemoScriptWalker->toPlainText();
    // An empty editor yields no lines, where splitting would give one empty line.
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

std::string TViewSetupSignal::SelectedSignalName() const {
    const int index = cboSignals->currentIndex();
    // An index with no matching offered name, such as -1 for no entry, gives an empty name.
    return index >= 0 && static_cast<std::size_t>(index) < offeredNames_.size()
               ? offeredNames_[static_cast<std::size_t>(index)]
               : std::string();
}

void TViewSetupSignal::ShowScriptControls() {
    const bool shown = CSignalSetupLogic::ShowsScript(SelectedSignalName(), IsGas());
    SkriptWalkerPanel->setVisible(shown);
    // The script panel and the warning are shown and hidden together.
    LabelWarning->setVisible(shown);
}

void TViewSetupSignal::UpdateView() {
    if (!GetDocument() || !channel_)
        return;
    const std::string serial = channel_->GetSerialNumber();
    lblChannelName->setText(qs("Kanal: " + serial));
    const Fields fields = SignalFields();
    const CSignalSetupLogic::Offer offer =
        CSignalSetupLogic::OfferedEntries(UsedNames(), fields.name, serial, IsGas());
    offeredNames_ = offer.names;
    cboSignals->clear();
    for (const std::string& label : offer.labels)
        cboSignals->addItem(qs(label));
    cboSignals->setCurrentIndex(offer.selected);
    SelectColor(fields.color);
    chkVisibleInView->setChecked(fields.visible);
    txtDescription->setText(qs(fields.description));
    // When the offer selects nothing but has entries, the first is taken and cboSignalsChange
    // runs, which overwrites the description just set with that entry's text.
    if (cboSignals->currentIndex() < 0 && cboSignals->count() > 0) {
        cboSignals->setCurrentIndex(0);
        cboSignalsChange();
    }
    // The editor, the value list and the preview belong to the edited channel: a frame that showed
    // another channel's script keeps nothing of it.
    QStringList lines;
    for (const std::string& line : channel_->GetScriptLines())
        lines << qs(line);
    MemoScriptWalker->setPlainText(lines.join('\n'));
    const std::vector<float> setpoints = StoredSetpoints();
    std::vector<std::string> texts;
    for (float setpoint : setpoints)
        texts.push_back(TCommandInterpreter::WriteNumber(setpoint));
    ShowSetpoints(texts, setpoints);
    ShowScriptControls();
}

void TViewSetupSignal::cboSignalsChange() {
    // The description follows the chosen entry's text; with no entry it keeps its text.
    if (cboSignals->count() > 0 && cboSignals->currentIndex() >= 0)
        txtDescription->setText(cboSignals->currentText());
    ShowScriptControls();
}

bool TViewSetupSignal::Button1Click() {
    if (!channel_ || !GetDocument())
        return false;
    const std::vector<std::string> lines = EditorLines();
    const double interval =
        CSignalSetupLogic::IntervalSeconds(GetDocument()->GetPropertyDouble("SampleRate"));
    const double hundred =
        CSignalSetupLogic::HundredPercent(SelectedSignalName(), *channel_, IsGas());
    const CSignalSetupLogic::Script script =
        CSignalSetupLogic::Calculate(interpreter_, lines, interval, hundred);
    // On a failed line only the error is shown: the channel's script and set-points, the value
    // list and the preview keep what they had.
    if (!script.ok) {
        CSignalSetupLogic::ShowScriptError(script.failedLine);
        return false;
    }
    // The lines reach the channel only after the script calculated without error.
    channel_->SetScriptLines(lines);
    ShowSetpoints(script.valueTexts, script.setpoints);
    StoreSetpoints(script.setpoints);
    return true;
}

void TViewSetupSignal::ShowSetpoints(const std::vector<std::string>& texts,
                                     const std::vector<float>& setpoints) {
    ListBox1->clear();
    std::vector<CChartPoint> points;
    // Texts and values are taken pairwise up to the shorter list, with the index as x: set-points
    // {10, 20} become points (0, 10) and (1, 20).
    for (std::size_t i = 0; i < texts.size() && i < setpoints.size(); ++i) {
        ListBox1->addItem(qs(texts[i]));
        points.push_back({static_cast<double>(i), static_cast<double>(setpoints[i])});
    }
    FitValueList();
    series_->setPoints(points);
    // Scaled after setPoints, because the axis range is taken from the series' minimum and
    // maximum.
    ScalePreview();
    Chart1->requestReplot();
}

void TViewSetupSignal::ScalePreview() {
    // As many label steps as the plot's height holds, each label readable and apart from the next.
    const int labelRoom = std::max(CChannelChartModel::kLabelsSeparation,
                                   QFontMetrics(Chart1->font()).height() + kPreviewLabelGap);
    // A 70-high plot with 20 pixels of room per label gives 3 steps; a plot lower than one label's
    // room still gets 1.
    const int steps = std::max(1, Chart1->plotRect().height() / labelRoom);
    const CSignalSetupLogic::PreviewAxis axis =
        CSignalSetupLogic::PreviewValueAxis(series_->minimumValue(), series_->maximumValue(), steps);
    Chart1->leftAxis().setRange(axis.minimum, axis.maximum);
    Chart1->leftAxis().setIncrement(axis.increment);
}

void TViewSetupSignal::FitValueList() {
    int widest = 0;
    const QFontMetrics metrics(ListBox1->font());
    for (int i = 0; i < ListBox1->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(ListBox1->item(i)->text()));
    const QStyle* style = ListBox1->style();
    // The widest text plus both frame edges, a vertical scroll bar and a focus margin with 2 more
    // pixels on each side.
    const int need = widest + 2 * ListBox1->frameWidth() +
                     style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListBox1) +
                     2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBox1) + 2);
    const int list = std::max(kValueListWidth, need);
    // A need of 100 keeps the design (list 120, editor 120, panel 245); a need of 200 gives list
    // 200, editor 90 and panel 295.
    const int memo = std::max(kLeastScriptWidth, kScriptPanelWidth - kScriptGap - list);
    const int panel = memo + kScriptGap + list;
    MemoScriptWalker->resize(memo, MemoScriptWalker->height());
    ListBox1->setGeometry(memo + kScriptGap, ListBox1->y(), list, ListBox1->height());
    SkriptWalkerPanel->resize(panel, SkriptWalkerPanel->height());
    for (QWidget* row :
         {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Chart1), static_cast<QWidget*>(Label5)})
        row->resize(panel, row->height());
    // The frame grows only when the panel reaches past it: at x 325 a 295-wide panel needs 325 +
    // 295 + 5 = 625, wider than 577.
    const int frame = std::max(kFrameWidth, SkriptWalkerPanel->x() + panel + kScriptGap);
    GroupBox1->resize(frame, GroupBox1->height());
    resize(frame, height());
    // The help label's width changed, so its wrapped height and the chart below are fitted again.
    FitScriptHelp();
}

void TViewSetupSignal::FitScriptHelp() {
    // The script's help takes as many lines as its text wraps to at the panel's width, at the panel's
    // foot; the chart above it keeps the rest.
    const int help = Label5->heightForWidth(Label5->width());
    const int top = SkriptWalkerPanel->height() - help;
    Label5->setGeometry(Label5->x(), top, Label5->width(), help);
    // At the panel's height of 235, help 30 high starts at 205 and leaves the chart at 134 a
    // height of 70; the chart never gets less than 40.
    Chart1->resize(Chart1->width(), std::max(40, top - 1 - Chart1->y()));
}

void TViewSetupSignal::ApplyChanges() {
    SaveLoggerSignal();
}

bool TViewSetupSignal::SaveLoggerSignal() {
    auto* logger = dynamic_cast<TDocDataLogger*>(channel_);
    // Without a project or a data-logger channel there is nothing to write, and the frame may
    // close.
    if (!GetDocument() || !logger)
        return true;
    CSignalSetupLogic::Edits edits;
    // The entry's shown text is passed as the label, not the name from offeredNames_.
    edits.label = cboSignals->currentText().toStdString();
    edits.description = txtDescription->text().toStdString();
    edits.color = SelectedColor();
    edits.visible = chkVisibleInView->isChecked();
    edits.scriptLines = EditorLines();
    return CSignalSetupLogic::ApplyLogger(*GetDocument(), *logger, position_, edits);
}

void TViewSetupSignal::btnSaveClick() {
    // With no entry chosen, nothing is saved and the frame stays open after the message.
    if (cboSignals->currentIndex() < 0) {
        Screen().messageBox(GetText(141), GetText(103), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // Kept open when the user keeps the samples of the old name.
    if (!SaveLoggerSignal())
        return;
    Hide();
}

void TViewSetupSignal::btnCancelClick() {
    DropNewSignal();
    // Every view of the project is told to update, so none keeps showing a removed new signal.
    if (GetDocument())
        GetDocument()->UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
    Hide();
}

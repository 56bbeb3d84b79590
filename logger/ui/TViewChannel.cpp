#include "logger/ui/TViewChannel.h"

#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColorLine.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/TImageSwitch.h"
#include "logger/CChannelTable.h"
#include "logger/IChannelProject.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TDlgBoolSigAction.h"
#include "platform/Folders.h"
#include "platform/Trace.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kErrorCaption = 103;
constexpr int kOperationFailed = 136;
constexpr int kHintZoom = 411;
constexpr int kHintDiagram = 412;
constexpr int kHintList = 413;
constexpr int kHintTable = 415;
constexpr int kCopyData = 623;
constexpr int kExportPicture = 624;
constexpr int kSaveDialogTitle = 836;
constexpr int kCopyPicture = 945;
constexpr int kHintAllValues = 946;
constexpr int kHintTimeWindow = 947;
constexpr int kHintZoomShown = 977;
constexpr int kHintLegendHidden = 982;

constexpr double kDesignIncrement = 0.000115740740740741;
constexpr double kFirstWindowWidth = 0.001;
constexpr int kButtonPanelWidth = 25;
constexpr int kNumberPanelWidth = 32;
constexpr int kZoomWindowWidth = 800;
constexpr int kZoomWindowHeight = 600;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Hidden at once and deleted later, on the window's own thread: the channel may go while a handler
// of the window is still on the stack.
void CloseWindow(QWidget* window) {
    if (!window)
        return;
    QMetaObject::invokeMethod(window, [window] {
        window->hide();
        window->deleteLater();
    });
}

// Colours as the signals keep them: 0x00BBGGRR; "none" and system colours draw black.
QColor ChartColour(std::int32_t colour) {
    if (colour == kNoColor || (static_cast<std::uint32_t>(colour) & 0xFF000000u) != 0)
        return Qt::black;
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QIcon Picture(const char* name) {
    const std::filesystem::path path = platform::resourcesFolder() / "Images" / name;
    return QIcon(qs(path.string()));
}

int LineWidth() {
    IMainWindowServices* window = MainWindow();
    return window ? window->GetDiagrammBorderWidth() : 1;
}

int LegendSize() {
    IMainWindowServices* window = MainWindow();
    return window ? window->GetGraphLegendSize() : 8;
}

} // namespace

double TViewChannel::windowWidth_ = 0.0001;

TViewChannel::TViewChannel(QWidget* owner)
    : TView(owner), model_(CChannelChartModel::ChannelViewOptions()), ownerless_(owner == nullptr) {
    windowWidth_ = kFirstWindowWidth;
    CreateComponents();
}

TViewChannel::TViewChannel(QWidget* owner, const CChannelChartModel::Options& options)
    : TView(owner), model_(options), ownerless_(owner == nullptr) {
    CreateComponents();
}

TSetupSignals TViewChannel::ChartSignals(TDocLoggerChannel& channel) {
    return channel.GetSignals();
}

CChannelChartModel::ChartPlan TViewChannel::BuildPlan(TDocLoggerChannel& channel, int lineWidth) {
    return model_.Build(channel, lineWidth, Chart2->leftAxis().title().toStdString(),
                        Chart2->rightAxis().title().toStdString());
}

void TViewChannel::PlaceLegend() {
    CChartLegend& legend = Chart2->legend();
    legend.setPosition(QPoint(Chart2->width() / 2, 0));
    legend.setFontSize(LegendSize());
}

TViewChannel* TViewChannel::MakeZoomView(QWidget* window) {
    return new TViewChannel(window);
}

TViewChannel::~TViewChannel() {
    DetachFromDocuments();
}

void TViewChannel::CreateComponents() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setMinimumHeight(52);
    GroupBox2->setAutoFillBackground(true);
    QPalette white = GroupBox2->palette();
    white.setColor(QPalette::Window, Qt::white);
    GroupBox2->setPalette(white);
    outer->addWidget(GroupBox2);

    auto* inner = new QHBoxLayout(GroupBox2);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setSpacing(0);

    Panel1 = new QLabel(GroupBox2);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(kNumberPanelWidth);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setAutoFillBackground(true);
    QPalette number = Panel1->palette();
    number.setColor(QPalette::Window, palette().color(QPalette::Light));
    number.setColor(QPalette::WindowText, Qt::gray);
    Panel1->setPalette(number);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(27);
    Panel1->setFont(font);
    inner->addWidget(Panel1);

    Panel2 = new QWidget(GroupBox2);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedWidth(0);
    Panel2->setAutoFillBackground(true);
    Panel2->setPalette(number);
    inner->addWidget(Panel2);

    Chart2 = new CChart(GroupBox2);
    Chart2->setObjectName("Chart2");
    Chart2->setCursor(Qt::CrossCursor);
    Chart2->setMargins(0, 5, 0, 5);
    Chart2->setTitle({});
    CChartLegend& legend = Chart2->legend();
    legend.setVisible(false);
    legend.setCheckBoxes(true);
    legend.setSeriesColoredFont(true);
    legend.setTextColor(Qt::gray);
    legend.setFontSize(7);
    legend.setStyle(CChartLegend::Style::Series);
    legend.setTransparency(30);
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setLineColor(Qt::white);
    bottom.setLabelColor(Qt::white);
    bottom.setLabelFontSize(1);
    bottom.setIncrement(kDesignIncrement);
    CChartAxis& left = Chart2->leftAxis();
    left.setGrid(true, QColor(192, 192, 192));
    left.setTitle(CChannelChartModel::kLeftDesignTitle);
    CChartAxis& right = Chart2->rightAxis();
    right.setRange(0, 100);
    right.setTitle(CChannelChartModel::kRightDesignTitle);
    inner->addWidget(Chart2, 1);
    Chart2->installEventFilter(this);

    LabelShowSeriesData = new QLabel(Chart2);
    LabelShowSeriesData->setObjectName("LabelShowSeriesData");
    LabelShowSeriesData->setWordWrap(true);
    LabelShowSeriesData->setAttribute(Qt::WA_TransparentForMouseEvents);
    LabelShowSeriesData->move(224, 0);
    LabelShowSeriesData->resize(200, 16);

    FlowPanel2 = new QWidget(GroupBox2);
    FlowPanel2->setObjectName("FlowPanel2");
    FlowPanel2->setFixedWidth(kButtonPanelWidth);
    auto* buttons = new QVBoxLayout(FlowPanel2);
    buttons->setContentsMargins(1, 0, 1, 0);
    buttons->setSpacing(1);
    auto makeButton = [&](const char* name) {
        auto* button = new QToolButton(FlowPanel2);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setFixedSize(21, 20);
        button->setIconSize(QSize(18, 18));
        buttons->addWidget(button);
        return button;
    };
    SpeedZoom = makeButton("SpeedZoom");
    SpeedZoom->setIcon(Picture("buttonZoom_inactive.bmp"));
    SpeedDiagram = makeButton("SpeedDiagram");
    SpeedDiagram->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedDiagram->setCheckable(true);
    SpeedDiagram->setAutoExclusive(true);
    SpeedListe = makeButton("SpeedListe");
    SpeedListe->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedListe->setCheckable(true);
    SpeedListe->setAutoExclusive(true);
    SpeedButtonShowLegend = makeButton("SpeedButtonShowLegend");
    SpeedButtonShowLegend->setIcon(Picture("Legend1.bmp"));
    SpeedButtonOldVisioMode = makeButton("SpeedButtonOldVisioMode");
    SpeedButtonOldVisioMode->setIcon(Picture("diagrammMode.bmp"));
    buttons->addStretch(1);
    inner->addWidget(FlowPanel2);
    connect(SpeedZoom, &QToolButton::clicked, this, [this] { SpeedZoomClick(); });
    connect(SpeedDiagram, &QToolButton::clicked, this, [this] { SpeedDiagramClick(); });
    connect(SpeedListe, &QToolButton::clicked, this, [this] { SpeedListeClick(); });
    connect(SpeedButtonShowLegend, &QToolButton::clicked, this, [this] { SpeedButtonShowLegendClick(); });
    connect(SpeedButtonOldVisioMode, &QToolButton::clicked, this, [this] { SpeedButtonOldVisioModeClick(); });

    tableModel_ = new TChannelTableModel(this);
    StringGrid1 = new QTableView(GroupBox2);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(130);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    StringGrid1->setContextMenuPolicy(Qt::NoContextMenu); // the view's menu comes instead
    StringGrid1->hide();
    tableModel_->Reset({});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    MessdatenindieZwischenablagespeichern1 =
        PopupMenu1->addAction("Messdaten in die Zwischenablage speichern", this,
                              [this] { MessdatenindieZwischenablagespeichern1Click(); });
    MessdatenindieZwischenablagespeichern1->setObjectName("MessdatenindieZwischenablagespeichern1");
    DiagramminBildexportieren1 = PopupMenu1->addAction("Diagramm in Bild exportieren", this,
                                                       [this] { DiagramminBildexportieren1Click(); });
    DiagramminBildexportieren1->setObjectName("DiagramminBildexportieren1");
    mnuCopyDiagrammToClipboard = PopupMenu1->addAction("Graph als Bild in die Zwischenablage kopieren", this,
                                                       [this] { mnuCopyDiagrammToClipboardClick(); });
    mnuCopyDiagrammToClipboard->setObjectName("mnuCopyDiagrammToClipboard");

    connect(Chart2, &CChart::seriesMouseEnter, this,
            [this](CChartSeries* series, std::size_t index) { Series1MouseEnter(series, index); });
    connect(Chart2, &CChart::seriesMouseLeave, this,
            [this](CChartSeries* series) { Series1MouseLeave(series); });
}

void TViewChannel::SetDocument(TDocument* document) {
    TView::SetDocument(document);
}

TDocument* TViewChannel::GetDocument() {
    return TView::GetDocument();
}

TDocLoggerChannel* TViewChannel::Channel() {
    return dynamic_cast<TDocLoggerChannel*>(GetDocument());
}

void TViewChannel::UpdateLanguage() {
    SpeedZoom->setToolTip(qs(GetText(kHintZoom)));
    SpeedDiagram->setToolTip(qs(GetText(kHintDiagram)));
    SpeedListe->setToolTip(qs(GetText(kHintList)));
    SpeedButtonOldVisioMode->setToolTip(qs(GetText(kHintTimeWindow)));
    SpeedButtonShowLegend->setToolTip(qs(GetText(kHintLegendHidden)));
    StringGrid1->setToolTip(qs(GetText(kHintTable)));
    MessdatenindieZwischenablagespeichern1->setText(qs(GetText(kCopyData)));
    DiagramminBildexportieren1->setText(qs(GetText(kExportPicture)));
    mnuCopyDiagrammToClipboard->setText(qs(GetText(kCopyPicture)));
    for (QAction* item : PopupMenu1->actions())
        item->setVisible(true);
}

void TViewChannel::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        UpdateView();
        break;
    case WM_DOC_NEW_VALUES:
        OnNewValues();
        break;
    case WM_DOC_PROGRESS: // 2045 to a channel view: the next legend step
        CycleLegend();
        break;
    case WM_DOC_APPLY_EDITS:
        ApplyChanges();
        break;
    default:
        DefaultHandler(notification);
        break;
    }
}

void TViewChannel::BuildChart() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    Panel1->setText(QString::number(channel->GetChannelIndex() + 1));
    channelOn_ = channel->GetChannelOnOff();

    Chart2->removeAllSeries();
    for (CChartAxis* axis : {&Chart2->leftAxis(), &Chart2->rightAxis()}) {
        axis->setScaling(CChartAxis::Scaling::Automatic);
        axis->setVisible(false);
    }
    CChartLegend& legend = Chart2->legend();
    legend.setPosition(std::nullopt);
    legend.setSeriesColoredFont(false);
    Chart2->setMargins(CChannelChartModel::kMarginLeft, Chart2->marginTop(), CChannelChartModel::kMarginLeft,
                       Chart2->marginBottom());

    plan_ = BuildPlan(*channel, LineWidth());
    GroupBox2->setTitle(qs(plan_.caption));
    signalNames_.clear();
    for (const TSignalSetup& signal : ChartSignals(*channel))
        signalNames_.push_back(signal.SignalName);
    signalNames_.resize(plan_.series.size());
    tableModel_->Reset(plan_.headers);
    StringGrid1->hide();
    ApplyPlan();
    if (std::any_of(plan_.series.begin(), plan_.series.end(), [](const auto& s) { return s.active; })) {
        legend.setSeriesColoredFont(true);
        PlaceLegend();
    }

    RemoveAllActionLamps();
    for (std::size_t k = 0; k < channel->GetActionCount(); ++k)
        AddActionLamp();

    const std::int32_t mode = CChannelChartModel::GetViewMode(*channel);
    if (mode == 0) {
        SpeedDiagramClick();
        SpeedDiagram->setChecked(true);
    } else if (mode == 1) {
        SpeedListeClick();
        SpeedListe->setChecked(true);
    }
    channel->AddView(this);
}

void TViewChannel::ApplyPlan() {
    axes_ = {&Chart2->leftAxis(), &Chart2->rightAxis()};
    // A second build reuses the custom axes the first one made.
    for (std::size_t k = 2; k < plan_.axes.size(); ++k)
        axes_.push_back(static_cast<int>(k - 2) < Chart2->customAxisCount()
                            ? &Chart2->customAxis(static_cast<int>(k - 2))
                            : &Chart2->addCustomLeftAxis());
    for (std::size_t a = 0; a < plan_.axes.size(); ++a) {
        const CChannelChartModel::AxisPlan& p = plan_.axes[a];
        CChartAxis& axis = *axes_[a];
        axis.setTitle(qs(p.title));
        switch (p.scaling) {
        case CChannelChartModel::Scaling::Fixed:
            axis.setRange(p.minimum, p.maximum);
            break;
        case CChannelChartModel::Scaling::AutomaticMaximum:
            axis.setMinimum(p.minimum);
            axis.setScaling(CChartAxis::Scaling::AutomaticMaximum);
            break;
        case CChannelChartModel::Scaling::Automatic:
            axis.setScaling(CChartAxis::Scaling::Automatic);
            break;
        }
        axis.setLabelsSeparation(CChannelChartModel::kLabelsSeparation);
        axis.setMinimumOffset(CChannelChartModel::kMinimumOffset);
        axis.setLabelsSize(CChannelChartModel::kLabelsSize);
        axis.setVisible(p.visible);
    }
    for (const CChannelChartModel::SeriesPlan& p : plan_.series) {
        CChartSeries& series = Chart2->addSeries(qs(p.title), ChartColour(p.colour));
        series.setWidth(p.width);
        series.setActive(p.active);
        series.setValueAxis(*axes_[static_cast<std::size_t>(p.axis)]);
    }
}

// ---------------------------------------------------------------- lamps

CChartAxis* TViewChannel::AxisOfSignal(const std::string& name) {
    const auto axis = CActionLamps::AxisOfSignal(plan_, name);
    if (!axis || static_cast<std::size_t>(*axis) >= axes_.size())
        return nullptr;
    return axes_[static_cast<std::size_t>(*axis)];
}

std::int32_t TViewChannel::ColourOfSignal(const std::string& name) const {
    return CActionLamps::ColourOfSignal(plan_, name);
}

void TViewChannel::AddActionLamp() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    const std::size_t k = lampModel_.Count();
    const TSigActions actions = channel->GetActions();
    if (k >= actions.size())
        return;
    lampModel_.Add(actions[k], plan_);
    auto* lamp = new TImageSwitch(Panel2);
    lamp->setObjectName(QStringLiteral("Lamp%1").arg(k + 1));
    connect(lamp, &TImageSwitch::OnSwitchClick, this, [this, lamp](QObject*) { ButtonClick(lamp); });
    CChartColorLine& line = Chart2->addColorLine();
    line.setDraggable(false);
    line.setPenStyle(Qt::DashDotLine);
    lamps_.push_back(lamp);
    lines_.push_back(&line);
    Panel2->setFixedWidth(lampModel_.PanelWidth());
    PlaceLamp(k);
    ShowLamp(k);
    if (!Panel2->isHidden())
        lamp->show();
}

void TViewChannel::PlaceLamp(std::size_t index) {
    const CActionLamps::Lamp& lamp = lampModel_.At(index);
    lamps_[index]->setCaption(qs(lamp.caption));
    lamps_[index]->setGeometry(lamp.left, 2, CActionLamps::kLampWidth, CActionLamps::kLampWidth);
}

void TViewChannel::ShowLamp(std::size_t index) {
    const CActionLamps::Lamp& lamp = lampModel_.At(index);
    lamps_[index]->setFlat(lamp.flat ? 1 : 0);
    lamps_[index]->setState(lamp.state);
    CChartColorLine& line = *lines_[index];
    line.setValue(lamp.line.value);
    line.setAxis(lamp.line.axis ? axes_[static_cast<std::size_t>(*lamp.line.axis)] : nullptr);
    line.setColor(ChartColour(lamp.line.colour));
    line.setActive(lamp.line.active);
}

void TViewChannel::RemoveLastActionLamp() {
    if (lamps_.empty())
        return;
    lampModel_.RemoveLast();
    delete lamps_.back();
    lamps_.pop_back();
    Chart2->removeColorLine(*lines_.back());
    lines_.pop_back();
    Panel2->setFixedWidth(lampModel_.PanelWidth());
}

void TViewChannel::RemoveAllActionLamps() {
    while (!lamps_.empty())
        RemoveLastActionLamp();
}

void TViewChannel::ButtonClick(TImageSwitch* lamp) {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    const int n = TextToInt(lamp->caption().toStdString());
    {
        TDlgBoolSigAction dialog(this);
        dialog.SetAction(channel, n);
        dialog.Fill();
        if (dialog.exec() == QDialog::Accepted && dialog.Take())
            if (TDocument* project = channel->GetParent())
                project->SetModified(true);
    }
    const std::size_t index = static_cast<std::size_t>(n - 1);
    if (n >= 1 && index < lamps_.size() && index < channel->GetActionCount()) {
        lampModel_.Refresh(index, channel->GetAction(index));
        ShowLamp(index);
    }
    // The container rebuilds on this, after the click has returned.
    if (TDocument* project = channel->GetParent())
        project->UpdateAllViews(WM_DOC_SETUP_CHANGED, true, nullptr);
}

std::vector<bool> TViewChannel::ActionsEnabled() {
    std::vector<bool> enabled;
    if (TDocLoggerChannel* channel = Channel())
        for (const TSigAction& action : channel->GetActions())
            enabled.push_back(action.Enabled);
    // The table has the columns of the build.
    enabled.resize(plan_.headers.size() - 1 - plan_.series.size());
    return enabled;
}

// ---------------------------------------------------------------- refill and new samples

void TViewChannel::UpdateView() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    tableModel_->Reset(tableModel_->Table().Headers());
    if (const auto width = CChannelChartModel::WindowWidth(channel->GetParent()))
        SharedWindowWidth() = *width;
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setDateTimeFormat(CChartAxis::LongTimeFormat());
    bottom.setScaling(CChartAxis::Scaling::Automatic);

    const TSetupSignals setups = ChartSignals(*channel);
    const bool hasSamples = channel->GetValueCount() > 0;
    const int seriesCount = Chart2->seriesCount();
    if (hasSamples)
        for (int i = 0; i < seriesCount && static_cast<std::size_t>(i) < setups.size(); ++i) {
            CChartSeries& series = Chart2->series(i);
            if (!series.isActive())
                continue;
            const TSignalSetup& setup = setups[static_cast<std::size_t>(i)];
            if (!CChannelChartModel::HasStoredScale(setup))
                continue;
            series.valueAxis().setRange(setup.ScaleYMin, setup.ScaleYMax);
            series.valueAxis().setTitle(qs(setup.ScaleYUnit));
        }

    platform::trace("Begin Werte einfüllen");
    const std::vector<bool> enabled = ActionsEnabled();
    {
        CChannelChartModel::Batch batch(model_);
        for (;;) {
            const std::uint64_t epoch = epoch_;
            CChannelTable table;
            table.Reset(tableModel_->Table().Headers());
            const std::size_t read =
                model_.AppendChannelActionSamples(*channel, 0, signalNames_, enabled, true, table, false);
            if (epoch != epoch_)
                continue;
            std::vector<CChartPoint> points;
            points.reserve(table.SampleCount());
            for (int i = 0; i < seriesCount; ++i) {
                const std::vector<double>& values = table.Values(static_cast<std::size_t>(i));
                points.clear();
                for (std::size_t r = 0; r < values.size(); ++r)
                    if (!CChannelTable::IsBlank(values[r]))
                        points.push_back({table.Time(r), values[r]});
                Chart2->series(i).clear();
                Chart2->series(i).setPoints(points);
            }
            tableModel_->Replace(std::move(table));
            drawn_ = read;
            ++epoch_;
            break;
        }
    }

    // One lamp more or less per refill, until they match the project's columns.
    if (auto* project = dynamic_cast<IChannelProject*>(channel->GetParent())) {
        const int before = static_cast<int>(lamps_.size());
        const int columns = project->GetSigActionColumn();
        if (columns < before)
            RemoveLastActionLamp();
        else if (columns > before)
            AddActionLamp();
        project->FitActionColumns();
    }
}

void TViewChannel::OnNewValues() {
    TDocLoggerChannel* channel = Channel();
    if (!channel || CChannelChartModel::IgnoresNewValues(channel->GetParent(), ownerless_))
        return;
    DrawNewSamples();
}

void TViewChannel::DrawNewSamples() {
    TDocLoggerChannel* channel = Channel();
    const std::vector<bool> enabled = ActionsEnabled();
    CChannelChartModel::Batch batch(model_);
    for (;;) {
        const std::uint64_t epoch = epoch_;
        const std::size_t base = drawn_;
        const TDataLogValues samples = channel->GetValuesAfter(base);
        if (samples.empty())
            return;
        CChannelTable rows;
        rows.Reset(tableModel_->Table().Headers());
        model_.AppendActionSamples(samples, signalNames_, enabled, false, rows, true);
        if (epoch != epoch_)
            continue;

        const bool holdsFirstSample = base == 0 && samples.front().GetX() != 0.0;
        CChartAxis& bottom = Chart2->bottomAxis();
        const int seriesCount = Chart2->seriesCount();
        for (std::size_t r = 0; r < rows.SampleCount(); ++r) {
            const double x = rows.Time(r);
            const CChannelChartModel::TimeWindow before{bottom.minimum(), bottom.maximum(),
                                                        bottom.scaling() == CChartAxis::Scaling::Automatic};
            bottom.setScaling(CChartAxis::Scaling::Fixed);
            for (int i = 0; i < seriesCount; ++i) {
                const double v = rows.Value(static_cast<std::size_t>(i), r);
                if (CChannelTable::IsBlank(v))
                    continue;
                CChartSeries& series = Chart2->series(i);
                series.append(x, v);
                // An invisible signal sits on an axis that belongs to another signal's range.
                if (!series.isActive() || static_cast<std::size_t>(i) >= plan_.ranges.size())
                    continue;
                CChartAxis& axis = series.valueAxis();
                if (axis.scaling() != CChartAxis::Scaling::Fixed)
                    continue;
                const CChannelChartModel::AxisRange was{axis.minimum(), axis.maximum()};
                const auto now =
                    CChannelChartModel::WidenAxis(plan_.ranges[static_cast<std::size_t>(i)], was, v);
                if (now.minimum != was.minimum || now.maximum != was.maximum)
                    axis.setRange(now.minimum, now.maximum);
            }
            const auto next = CChannelChartModel::NextTimeWindow(before, r == 0 && holdsFirstSample ? 0 : 1,
                                                                 x, SharedWindowWidth(), automaticTimeAxis_);
            if (next.automatic)
                bottom.setScaling(CChartAxis::Scaling::Automatic);
            else
                bottom.setRange(next.minimum, next.maximum);
        }
        tableModel_->Append(rows);
        drawn_ = base + samples.size();
        ++epoch_;
        for (const TDataLogValue& sample : samples)
            for (std::size_t m : lampModel_.ApplySample(sample))
                lamps_[m]->setState(lampModel_.At(m).state);
        if (rows.SampleCount() > 0 && StringGrid1->model() == tableModel_)
            StringGrid1->setCurrentIndex(tableModel_->index(tableModel_->rowCount() - 1, 0));
        return;
    }
}

void TViewChannel::CycleLegend() {
    const CChannelChartModel::LegendStep step = CChannelChartModel::NextLegendStep(legendStep_);
    legendStep_ = step.step;
    CChartLegend& legend = Chart2->legend();
    switch (step.look) {
    case CChannelChartModel::LegendLook::Series:
        legend.setStyle(CChartLegend::Style::Series);
        legend.setVisible(true);
        break;
    case CChannelChartModel::LegendLook::LastValues:
        legend.setStyle(CChartLegend::Style::LastValues);
        legend.setVisible(true);
        break;
    case CChannelChartModel::LegendLook::Hidden:
        legend.setVisible(false);
        break;
    }
    SpeedButtonShowLegend->setIcon(Picture(step.picture));
    SpeedButtonShowLegend->setToolTip(qs(GetText(step.hint)));
}

void TViewChannel::ApplyChanges() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    std::vector<CChannelChartModel::AxisValues> scales;
    for (int i = 0; i < Chart2->seriesCount(); ++i) {
        CChartAxis& axis = Chart2->series(i).valueAxis();
        scales.push_back({axis.minimum(), axis.maximum(), axis.title().toStdString()});
    }
    CChannelChartModel::WriteBackScales(*channel, scales);
}

// ---------------------------------------------------------------- showing

void TViewChannel::FitGridToChart() {
    StringGrid1->setGeometry(Chart2->geometry());
    StringGrid1->raise();
}

void TViewChannel::ShowChannel() {
    ShowView();
    FitGridToChart();
}

void TViewChannel::HideChannel() {
    HideView();
}

void TViewChannel::DocumentDestroyed(TDocument& document) {
    const bool channelGone = &document == GetDocument();
    TView::DocumentDestroyed(document);
    if (!channelGone)
        return;
    CloseWindow(zoomWindow_.data());
    if (isZoomView_)
        CloseWindow(window());
}

void TViewChannel::SetupZoomView() {
    isZoomView_ = true;
    SpeedZoom->hide();
    FlowPanel2->show();
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setVisible(true);
    bottom.setLineColor(Qt::black);
    bottom.setLabelColor(Qt::black);
    bottom.setLabelFontSize(8);
    UpdateView();
    Panel2->hide();
    for (TImageSwitch* lamp : lamps_)
        lamp->hide();
}

// ---------------------------------------------------------------- handlers

void TViewChannel::SpeedDiagramClick() {
    StringGrid1->hide();
    StringGrid1->setModel(nullptr);
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::SetViewMode(*channel, 0);
}

void TViewChannel::SpeedListeClick() {
    if (StringGrid1->model() != tableModel_)
        StringGrid1->setModel(tableModel_);
    StringGrid1->show();
    FitGridToChart();
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::SetViewMode(*channel, 1);
}

void TViewChannel::SpeedButtonOldVisioModeClick() {
    automaticTimeAxis_ = !automaticTimeAxis_;
    SpeedButtonOldVisioMode->setIcon(
        Picture(automaticTimeAxis_ ? "diagrammModeToogle.bmp" : "diagrammMode.bmp"));
    SpeedButtonOldVisioMode->setToolTip(qs(GetText(automaticTimeAxis_ ? kHintAllValues : kHintTimeWindow)));
}

void TViewChannel::SpeedZoomClick() {
    if (!zoomWindow_) {
        zoomWindow_ = new QWidget(parentWidget(), Qt::Window);
        zoomWindow_->setObjectName("ZoomWindow");
        zoomWindow_->resize(kZoomWindowWidth, kZoomWindowHeight);
        auto* layout = new QVBoxLayout(zoomWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        zoomView_ = MakeZoomView(zoomWindow_);
        layout->addWidget(zoomView_);
        zoomView_->SetDocument(GetDocument());
        zoomView_->BuildChart();
        zoomView_->SetupZoomView();
        zoomView_->UpdateLanguage();
        zoomView_->ShowView();
    }
    zoomWindow_->setVisible(!zoomWindow_->isVisible());
    zoomShown_ = zoomWindow_->isVisible();
    SpeedZoom->setIcon(Picture(zoomShown_ ? "buttonZoom_1103.bmp" : "buttonZoom_inactive.bmp"));
    SpeedZoom->setToolTip(qs(GetText(zoomShown_ ? kHintZoomShown : kHintZoom)));
}

void TViewChannel::MessdatenindieZwischenablagespeichern1Click() {
    try {
        Screen().setClipboardText(tableModel_->Table().CopyText());
    } catch (const std::exception&) {
        ShowBox(kOperationFailed);
    }
}

void TViewChannel::DiagramminBildexportieren1Click() {
    FileDialogOptions options;
    options.title = GetText(kSaveDialogTitle);
    std::error_code error;
    options.initialDir = std::filesystem::current_path(error).string();
    options.filter = "(*.bmp)|*.bmp";
    options.defaultExt = "bmp";
    const std::optional<std::string> path = Screen().saveFileDialog(options);
    if (!path)
        return;
    if (!Chart2->saveBmp(qs(*path)))
        ShowBox(kOperationFailed);
}

void TViewChannel::mnuCopyDiagrammToClipboardClick() {
    CopyChartToClipboard();
}

void TViewChannel::CopyChartToClipboard() {
    if (!Chart2->copyToClipboard())
        ShowBox(kOperationFailed);
}

void TViewChannel::ShowBox(int text) {
    Screen().messageBox(GetText(text), GetText(kErrorCaption), MsgButtons::Ok, MsgIcon::None);
}

void TViewChannel::Series1MouseEnter(CChartSeries* series, std::size_t pointIndex) {
    if (!series || pointIndex >= series->count())
        return;
    QPalette palette = LabelShowSeriesData->palette();
    palette.setColor(QPalette::WindowText, series->color());
    LabelShowSeriesData->setPalette(palette);
    LabelShowSeriesData->setText(qs("Y=" + FormatDecimal("0.###", series->point(pointIndex).y)));
    LabelShowSeriesData->adjustSize();
}

void TViewChannel::Series1MouseLeave(CChartSeries* series) {
    if (series)
        LabelShowSeriesData->clear();
}

bool TViewChannel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Chart2 && event->type() == QEvent::Resize && !StringGrid1->isHidden())
        FitGridToChart();
    return TView::eventFilter(watched, event);
}

void TViewChannel::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

#include "logger/ui/TViewChannelLogger.h"

#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "logger/CChannelTable.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TChannelTableModel.h"
#include "platform/Folders.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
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

// 10 s between the bottom axis's ticks, as designed.
constexpr double kDesignIncrement = 0.000115740740740741;
constexpr double kFirstWindowWidth = 0.001;
constexpr int kButtonPanelWidth = 27;
constexpr int kZoomWindowWidth = 800;
constexpr int kZoomWindowHeight = 600;
const QPoint kLegendPosition(100, 0);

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

} // namespace

double TViewChannelLogger::windowWidth_ = 0.0001;

TViewChannelLogger::TViewChannelLogger(QWidget* owner) : TView(owner), ownerless_(owner == nullptr) {
    windowWidth_ = kFirstWindowWidth;
    CreateComponents();
}

TViewChannelLogger::TViewChannelLogger(QWidget* ownerFrame, int kind)
    : TView(ownerFrame), ownerFrame_(ownerFrame), kind_(kind), ownerless_(ownerFrame == nullptr) {
    windowWidth_ = kFirstWindowWidth;
    CreateComponents();
}

TViewChannelLogger::~TViewChannelLogger() {
    // No notification may reach the view while its parts go.
    DetachFromDocuments();
    delete zoomWindow_.data();
}

void TViewChannelLogger::CreateComponents() {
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
    legend.setFontSize(7); // 9 pixels
    legend.setStyle(CChartLegend::Style::Series);
    legend.setTransparency(30);
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setLineColor(Qt::white);
    bottom.setLabelColor(Qt::white);
    bottom.setIncrement(kDesignIncrement);
    CChartAxis& left = Chart2->leftAxis();
    left.setGrid(true, QColor(192, 192, 192));
    left.setTitle(CChannelChartModel::kLeftDesignTitle);
    CChartAxis& right = Chart2->rightAxis();
    right.setRange(0, 100);
    right.setTitle(CChannelChartModel::kRightDesignTitle);
    inner->addWidget(Chart2, 1);
    // The plot takes the mouse and the keys.
    for (QWidget* w : Chart2->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::StrongFocus);
    Chart2->setFocusPolicy(Qt::StrongFocus);
    Chart2->installEventFilter(this);
    for (QWidget* w : Chart2->findChildren<QWidget*>())
        w->installEventFilter(this);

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
        button->setFixedSize(25, 25);
        button->setIconSize(QSize(22, 22));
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
    SpeedButtonOldVisioMode = makeButton("SpeedButtonOldVisioMode");
    SpeedButtonOldVisioMode->setIcon(Picture("diagrammMode.bmp"));
    buttons->addStretch(1);
    inner->addWidget(FlowPanel2);
    connect(SpeedZoom, &QToolButton::clicked, this, [this] { SpeedZoomClick(); });
    connect(SpeedDiagram, &QToolButton::clicked, this, [this] { SpeedDiagramClick(); });
    connect(SpeedListe, &QToolButton::clicked, this, [this] { SpeedListeClick(); });
    connect(SpeedButtonOldVisioMode, &QToolButton::clicked, this, [this] { SpeedButtonOldVisioModeClick(); });

    // The table lies over the chart when shown; it is no part of the layout.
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

void TViewChannelLogger::SetDocument(TDocument* document) {
    TView::SetDocument(document);
}

TDocument* TViewChannelLogger::GetDocument() {
    return TView::GetDocument();
}

TDocLoggerChannel* TViewChannelLogger::Channel() {
    return dynamic_cast<TDocLoggerChannel*>(GetDocument());
}

void TViewChannelLogger::UpdateLanguage() {
    SpeedZoom->setToolTip(qs(GetText(kHintZoom)));
    SpeedDiagram->setToolTip(qs(GetText(kHintDiagram)));
    SpeedListe->setToolTip(qs(GetText(kHintList)));
    SpeedButtonOldVisioMode->setToolTip(qs(GetText(kHintTimeWindow)));
    StringGrid1->setToolTip(qs(GetText(kHintTable)));
    MessdatenindieZwischenablagespeichern1->setText(qs(GetText(kCopyData)));
    DiagramminBildexportieren1->setText(qs(GetText(kExportPicture)));
    mnuCopyDiagrammToClipboard->setText(qs(GetText(kCopyPicture)));
    for (QAction* item : PopupMenu1->actions())
        item->setVisible(true);
}

void TViewChannelLogger::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        UpdateView();
        break;
    case WM_DOC_NEW_VALUES:
        OnNewValues();
        break;
    case WM_DOC_APPLY_EDITS:
        ApplyChanges();
        break;
    default:
        DefaultHandler(notification);
        break;
    }
}

void TViewChannelLogger::BuildChart() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    GroupBox2->setTitle(qs(CChannelChartModel::Caption(*channel)));
    channelOn_ = channel->GetChannelOnOff();

    // Fill the parent: a layout of the creator's places the view itself.
    if (QWidget* parent = parentWidget(); parent && !parent->layout()) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }

    Chart2->removeAllSeries();
    CChartLegend& legend = Chart2->legend();
    legend.setCheckBoxes(true);
    legend.setSeriesColoredFont(true);
    legend.setVisible(true);
    legend.setPosition(kLegendPosition);
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setVisible(true);
    bottom.setLabelsVisible(true);
    bottom.setLabelFontSize(8);
    bottom.setLabelColor(Qt::black);
    bottom.setScaling(CChartAxis::Scaling::Automatic);
    for (CChartAxis* axis : {&Chart2->leftAxis(), &Chart2->rightAxis()}) {
        axis->setScaling(CChartAxis::Scaling::Automatic);
        axis->setVisible(false);
    }
    Chart2->setMargins(CChannelChartModel::kMarginLeft, Chart2->marginTop(), CChannelChartModel::kMarginLeft,
                       Chart2->marginBottom());

    plan_ = model_.Build(*channel, LineWidth(), Chart2->leftAxis().title().toStdString(),
                         Chart2->rightAxis().title().toStdString());
    signalNames_.clear();
    for (const TSignalSetup& signal : channel->GetSignals())
        signalNames_.push_back(signal.SignalName);
    signalNames_.resize(plan_.series.size());
    tableModel_->Reset(plan_.headers);
    StringGrid1->hide();
    ApplyPlan();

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

void TViewChannelLogger::ApplyPlan() {
    axes_ = {&Chart2->leftAxis(), &Chart2->rightAxis()};
    for (std::size_t k = 2; k < plan_.axes.size(); ++k)
        axes_.push_back(&Chart2->addCustomLeftAxis());
    for (std::size_t a = 0; a < plan_.axes.size(); ++a) {
        const CChannelChartModel::AxisPlan& p = plan_.axes[a];
        CChartAxis& axis = *axes_[a];
        axis.setTitle(qs(p.title));
        if (p.colour) {
            axis.setTitleColor(ChartColour(*p.colour));
            axis.setLabelColor(ChartColour(*p.colour));
        }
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

void TViewChannelLogger::UpdateView() {
    TDocLoggerChannel* channel = Channel();
    if (!channel)
        return;
    tableModel_->Reset(tableModel_->Table().Headers());
    if (const auto width = CChannelChartModel::WindowWidth(channel->GetParent()))
        windowWidth_ = *width;
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setDateTimeFormat(CChartAxis::LongTimeFormat());
    bottom.setScaling(CChartAxis::Scaling::Automatic);

    // An invisible signal gets no axis range: its series only sits on the left axis, whose range
    // belongs to the visible signal that took it.
    const TSetupSignals setups = channel->GetSignals();
    const int seriesCount = Chart2->seriesCount();
    for (int i = 0; i < seriesCount && static_cast<std::size_t>(i) < setups.size(); ++i) {
        CChartSeries& series = Chart2->series(i);
        if (series.isActive())
            series.valueAxis().setRange(setups[static_cast<std::size_t>(i)].ScaleYMin,
                                        setups[static_cast<std::size_t>(i)].ScaleYMax);
    }

    CChannelChartModel::Batch batch(model_);
    for (;;) {
        const std::uint64_t epoch = epoch_;
        CChannelTable table;
        table.Reset(tableModel_->Table().Headers());
        const std::size_t read = model_.AppendChannelSamples(*channel, 0, signalNames_, table, false);
        // Another notification was handled while a conversion box was open: start over from there.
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
        return;
    }
}

void TViewChannelLogger::OnNewValues() {
    TDocLoggerChannel* channel = Channel();
    if (!channel || CChannelChartModel::IgnoresNewValues(channel->GetParent(), ownerless_))
        return;
    DrawNewSamples();
}

void TViewChannelLogger::DrawNewSamples() {
    TDocLoggerChannel* channel = Channel();
    CChannelChartModel::Batch batch(model_);
    for (;;) {
        const std::uint64_t epoch = epoch_;
        const std::size_t base = drawn_;
        const TDataLogValues samples = channel->GetValuesAfter(base);
        if (samples.empty())
            return;
        CChannelTable rows;
        rows.Reset(tableModel_->Table().Headers());
        model_.AppendSamples(samples, signalNames_, rows, true);
        if (epoch != epoch_)
            continue;

        // Only the channel's very first sample opens the window at its time.
        const bool holdsFirstSample = base == 0 && samples.front().GetX() != 0.0;
        CChartAxis& bottom = Chart2->bottomAxis();
        const int seriesCount = Chart2->seriesCount();
        for (std::size_t r = 0; r < rows.SampleCount(); ++r) {
            const double x = rows.Time(r);
            // The axis as it was before this sample's points.
            const CChannelChartModel::TimeWindow before{bottom.minimum(), bottom.maximum(),
                                                        bottom.scaling() == CChartAxis::Scaling::Automatic};
            for (int i = 0; i < seriesCount; ++i)
                if (const double v = rows.Value(static_cast<std::size_t>(i), r); !CChannelTable::IsBlank(v))
                    Chart2->series(i).append(x, v);
            const auto next = CChannelChartModel::NextTimeWindow(before, r == 0 && holdsFirstSample ? 0 : 1,
                                                                 x, windowWidth_, automaticTimeAxis_);
            if (next.automatic)
                bottom.setScaling(CChartAxis::Scaling::Automatic);
            else
                bottom.setRange(next.minimum, next.maximum);
        }
        tableModel_->Append(rows);
        drawn_ = base + samples.size();
        ++epoch_;
        if (rows.SampleCount() > 0 && StringGrid1->model() == tableModel_)
            StringGrid1->setCurrentIndex(tableModel_->index(tableModel_->rowCount() - 1, 0));
        return;
    }
}

void TViewChannelLogger::ApplyChanges() {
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

void TViewChannelLogger::FitGridToChart() {
    StringGrid1->setGeometry(Chart2->geometry());
    StringGrid1->raise();
}

void TViewChannelLogger::ShowChannel() {
    ShowView();
    FitGridToChart();
}

void TViewChannelLogger::DocumentDestroyed(TDocument& document) {
    const bool channelGone = &document == GetDocument();
    TView::DocumentDestroyed(document);
    if (!channelGone)
        return;
    CloseWindow(zoomWindow_.data());
    if (isZoomView_)
        CloseWindow(window());
}

void TViewChannelLogger::SetupZoomView() {
    isZoomView_ = true;
    FlowPanel2->hide();
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setVisible(true);
    bottom.setLineColor(Qt::black);
    bottom.setLabelColor(Qt::black);
    bottom.setLabelFontSize(8);
    UpdateView();
}

// ---------------------------------------------------------------- handlers

void TViewChannelLogger::SpeedDiagramClick() {
    StringGrid1->hide();
    // A table view keeps a header section per row and pays for it on every row added, hidden or
    // not: it holds the model only while it shows it.
    StringGrid1->setModel(nullptr);
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::SetViewMode(*channel, 0);
}

void TViewChannelLogger::SpeedListeClick() {
    if (StringGrid1->model() != tableModel_)
        StringGrid1->setModel(tableModel_);
    StringGrid1->show();
    FitGridToChart();
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::SetViewMode(*channel, 1);
}

void TViewChannelLogger::SpeedButtonOldVisioModeClick() {
    automaticTimeAxis_ = !automaticTimeAxis_;
    SpeedButtonOldVisioMode->setIcon(
        Picture(automaticTimeAxis_ ? "diagrammModeToogle.bmp" : "diagrammMode.bmp"));
    SpeedButtonOldVisioMode->setToolTip(qs(GetText(automaticTimeAxis_ ? kHintAllValues : kHintTimeWindow)));
}

void TViewChannelLogger::SpeedZoomClick() {
    if (!zoomWindow_) {
        zoomWindow_ = new QWidget(parentWidget(), Qt::Window);
        zoomWindow_->setObjectName("ZoomWindow");
        zoomWindow_->resize(kZoomWindowWidth, kZoomWindowHeight);
        auto* layout = new QVBoxLayout(zoomWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        zoomView_ = new TViewChannelLogger(zoomWindow_);
        layout->addWidget(zoomView_);
        zoomView_->SetDocument(GetDocument());
        zoomView_->UpdateLanguage();
        zoomView_->BuildChart();
        zoomView_->Chart2->leftAxis().setTitle(Chart2->leftAxis().title());
        zoomView_->Chart2->rightAxis().setTitle(Chart2->rightAxis().title());
        CChartLegend& legend = zoomView_->Chart2->legend();
        legend.setCheckBoxes(true);
        legend.setPosition(kLegendPosition);
        legend.setSeriesColoredFont(true);
        legend.setVisible(true);
        zoomView_->SetupZoomView();
        zoomView_->ShowChannel();
    }
    zoomWindow_->setVisible(!zoomWindow_->isVisible());
    zoomShown_ = zoomWindow_->isVisible();
    SpeedZoom->setIcon(Picture(zoomShown_ ? "buttonZoom_1103.bmp" : "buttonZoom_inactive.bmp"));
    SpeedZoom->setToolTip(qs(GetText(zoomShown_ ? kHintZoomShown : kHintZoom)));
}

void TViewChannelLogger::MessdatenindieZwischenablagespeichern1Click() {
    try {
        Screen().setClipboardText(tableModel_->Table().CopyText());
    } catch (const std::exception&) {
        ShowBox(kOperationFailed);
    }
}

void TViewChannelLogger::DiagramminBildexportieren1Click() {
    FileDialogOptions options;
    options.title = GetText(kSaveDialogTitle);
    std::error_code error;
    options.initialDir = std::filesystem::current_path(error).string();
    options.filter = "(*.bmp)|*.bmp";
    options.defaultExt = "bmp";
    const std::optional<std::string> path = Screen().saveFileDialog(options);
    if (!path)
        return;
    // A picture that could not be written is said so, never passed over in silence.
    if (!Chart2->saveBmp(qs(*path)))
        ShowBox(kOperationFailed);
}

void TViewChannelLogger::mnuCopyDiagrammToClipboardClick() {
    CopyChartToClipboard();
}

void TViewChannelLogger::CopyChartToClipboard() {
    if (!Chart2->copyToClipboard())
        ShowBox(kOperationFailed);
}

void TViewChannelLogger::ShowBox(int text) {
    Screen().messageBox(GetText(text), GetText(kErrorCaption), MsgButtons::Ok, MsgIcon::None);
}

void TViewChannelLogger::Series1MouseEnter(CChartSeries* series, std::size_t pointIndex) {
    if (!series || pointIndex >= series->count())
        return;
    QPalette palette = LabelShowSeriesData->palette();
    palette.setColor(QPalette::WindowText, series->color());
    LabelShowSeriesData->setPalette(palette);
    LabelShowSeriesData->setText(qs("Y=" + FormatDecimal("0.###", series->point(pointIndex).y)));
    LabelShowSeriesData->adjustSize();
}

void TViewChannelLogger::Series1MouseLeave(CChartSeries* series) {
    if (series)
        LabelShowSeriesData->clear();
}

bool TViewChannelLogger::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (watched == parentWidget())
            break;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrlC = key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier);
        const bool typedC = event->type() == QEvent::KeyPress && key->text() == QStringLiteral("C");
        if (ctrlC || typedC) {
            CopyChartToClipboard();
            return true;
        }
        break;
    }
    case QEvent::Resize:
    case QEvent::Move:
        if (watched == parentWidget() && !parentWidget()->layout())
            setGeometry(parentWidget()->rect());
        else if (watched == Chart2 && !StringGrid1->isHidden())
            FitGridToChart();
        break;
    default:
        break;
    }
    return TView::eventFilter(watched, event);
}

void TViewChannelLogger::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

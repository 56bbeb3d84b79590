#include "logger/ui/TChannelChartView.h"

#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/CRowTableView.h"
#include "foundation/ui/ChartShownSize.h"
#include "logger/CChannelTable.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/ui/TChannelTableModel.h"
#include "platform/Folders.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {

constexpr int kErrorCaption = 103;
constexpr int kOperationFailed = 136;
constexpr int kHintZoom = 411;
constexpr int kHintDiagram = 412;
constexpr int kHintList = 413;
constexpr int kHintTable = 415;
constexpr int kTimeHeader = 416; // the table's time column, as the chart model names it
constexpr int kCopyData = 623;
constexpr int kExportPicture = 624;
constexpr int kSaveDialogTitle = 836;
constexpr int kCopyPicture = 945;
constexpr int kHintAllValues = 946;
constexpr int kHintTimeWindow = 947;
constexpr int kHintZoomShown = 977;

// 10 s between the bottom axis's ticks, as designed.
constexpr double kDesignIncrement = 0.000115740740740741;
// The window an empty chart shows when no window width is set: a minute.
constexpr double kEmptyWindowDays = 60 * kOneSecond;
constexpr int kZoomWindowWidth = 800;
constexpr int kZoomWindowHeight = 600;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The zoom windows open, on the user-interface thread, each found by the view it holds: one window
// per channel and class of view, whichever view of that class opened it (a rebuilt stack's new view
// of the channel takes over the window the view before it opened). A zoom view is of its opener's
// class (MakeZoomView), and only that class fills it (FillZoomView): the logger stack's, the mixer
// stack's and the tuning charts' views of one channel each have a window of their own.
class ZoomWindows {
public:
    static void Add(TChannelChartView& zoom) { Views().emplace_back(&zoom); }

    // The zoom view of the channel whose class is the view's, or none.
    static TChannelChartView* Find(const TDocument* channel, const TChannelChartView& view) {
        if (!channel)
            return nullptr;
        for (const QPointer<TChannelChartView>& zoom : Views())
            if (zoom->GetDocument() == channel && typeid(*zoom.data()) == typeid(view))
                return zoom.data();
        return nullptr;
    }

private:
    // Every zoom view made and not yet deleted.
    static std::vector<QPointer<TChannelChartView>>& Views() {
        static std::vector<QPointer<TChannelChartView>> views;
        std::erase_if(views, [](const QPointer<TChannelChartView>& zoom) { return zoom.isNull(); });
        return views;
    }
};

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

} // namespace

QColor TChannelChartView::ChartColour(std::int32_t colour) {
    if (colour == kNoColor || (static_cast<std::uint32_t>(colour) & 0xFF000000u) != 0)
        return Qt::black;
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QIcon TChannelChartView::Picture(const char* name) {
    const std::filesystem::path path = platform::resourcesFolder() / "Images" / name;
    return QIcon(qs(path.string()));
}

int TChannelChartView::LineWidth() {
    IMainWindowServices* window = MainWindow();
    return window ? window->GetDiagrammBorderWidth() : 1;
}

TChannelChartView::TChannelChartView(QWidget* owner, const CChannelChartModel::Options& options)
    : TView(owner), model_(options), ownerless_(owner == nullptr) {}

TChannelChartView::~TChannelChartView() {
    // A zoom window may stay open after its view (a container rebuilds its views): its view keeps the
    // table it draws until the channel's next view takes the window over.
    if (zoomView_ && zoomView_->tableOwner_ == this && zoomView_->sharesTable_)
        zoomView_->TakeOverTable();
}

// ---------------------------------------------------------------- parts

QHBoxLayout* TChannelChartView::CreateFrame() {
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

    auto* row = new QHBoxLayout(GroupBox2);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    return row;
}

void TChannelChartView::CreateChart(QHBoxLayout* row) {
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
    row->addWidget(Chart2, 1);
    Chart2->installEventFilter(this);
    // A container rebuilds its views while its tab is hidden (a language switch made on another tab).
    LayOutAtShownSize(*Chart2);
}

void TChannelChartView::CreateSeriesLabel() {
    LabelShowSeriesData = new QLabel(Chart2);
    LabelShowSeriesData->setObjectName("LabelShowSeriesData");
    LabelShowSeriesData->setWordWrap(true);
    LabelShowSeriesData->setAttribute(Qt::WA_TransparentForMouseEvents);
    LabelShowSeriesData->move(224, 0);
    LabelShowSeriesData->resize(200, 16);
}

void TChannelChartView::BeginButtonPanel(int width, QSize buttonSize, QSize iconSize) {
    buttonSize_ = buttonSize;
    iconSize_ = iconSize;
    FlowPanel2 = new QWidget(GroupBox2);
    FlowPanel2->setObjectName("FlowPanel2");
    FlowPanel2->setFixedWidth(width);
    buttons_ = new QVBoxLayout(FlowPanel2);
    buttons_->setContentsMargins(1, 0, 1, 0);
    buttons_->setSpacing(1);
    SpeedZoom = AddPanelButton("SpeedZoom");
    SpeedZoom->setIcon(Picture("buttonZoom_inactive.bmp"));
    SpeedDiagram = AddPanelButton("SpeedDiagram");
    SpeedDiagram->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedDiagram->setCheckable(true);
    SpeedDiagram->setAutoExclusive(true);
    SpeedListe = AddPanelButton("SpeedListe");
    SpeedListe->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedListe->setCheckable(true);
    SpeedListe->setAutoExclusive(true);
}

QToolButton* TChannelChartView::AddPanelButton(const char* name) {
    auto* button = new QToolButton(FlowPanel2);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(buttonSize_);
    button->setIconSize(iconSize_);
    buttons_->addWidget(button);
    return button;
}

void TChannelChartView::EndButtonPanel(QHBoxLayout* row) {
    SpeedButtonOldVisioMode = AddPanelButton("SpeedButtonOldVisioMode");
    SpeedButtonOldVisioMode->setIcon(Picture("diagrammMode.bmp"));
    buttons_->addStretch(1);
    row->addWidget(FlowPanel2);
    connect(SpeedZoom, &QToolButton::clicked, this, [this] { SpeedZoomClick(); });
    connect(SpeedDiagram, &QToolButton::clicked, this, [this] { SpeedDiagramClick(); });
    connect(SpeedListe, &QToolButton::clicked, this, [this] { SpeedListeClick(); });
    connect(SpeedButtonOldVisioMode, &QToolButton::clicked, this, [this] { SpeedButtonOldVisioModeClick(); });
}

void TChannelChartView::CreateTableAndMenu() {
    // The table lies over the chart when shown; it is no part of the layout.
    tableModel_ = ownTable_ = new TChannelTableModel(this);
    // Rows of one height placed by arithmetic: a recording's millions of rows cost the view nothing.
    StringGrid1 = new CRowTableView(GroupBox2);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setRowHeight(18);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(130);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->hide();
    tableModel_->Reset({});
    ConnectTableModel();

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

void TChannelChartView::ConnectTableModel() {
    // The time column takes the width of its texts (a date and a time of day), in any language.
    connect(tableModel_, &QAbstractItemModel::rowsInserted, this, [this] { FitTimeColumn(); });
    connect(tableModel_, &QAbstractItemModel::modelReset, this, [this] { FitTimeColumn(); });
}

void TChannelChartView::ShareTableOf(TChannelChartView& owner) {
    tableOwner_ = &owner;
    tableModel_ = owner.tableModel_;
    ConnectTableModel();
    tableModel_ = ownTable_;
}

void TChannelChartView::TakeOverTable() {
    tableModel_->setParent(this);
    ownTable_ = tableModel_;
    tableOwner_ = nullptr;
    sharesTable_ = false;
}

void TChannelChartView::FollowRefilledTable() {
    followedRevision_ = tableModel_->chartRevision();
    followedRows_ = tableModel_->Table().SampleCount();
    drawn_ = tableModel_->SamplesTaken();
    ++epoch_;
    Chart2->requestReplot();
}

void TChannelChartView::ChooseTable() {
    // The opening view's table when it has the columns of this build (a build that shows other
    // columns keeps a table of its own).
    sharesTable_ = tableOwner_ && tableOwner_->sharesTable_ == false && tableOwner_->plan_.headers == plan_.headers;
    tableModel_ = sharesTable_ ? tableOwner_->tableModel_ : ownTable_;
}

// ---------------------------------------------------------------- document

void TChannelChartView::SetDocument(TDocument* document) {
    TView::SetDocument(document);
}

TDocument* TChannelChartView::GetDocument() {
    return TView::GetDocument();
}

TDocLoggerChannel* TChannelChartView::Channel() {
    return dynamic_cast<TDocLoggerChannel*>(GetDocument());
}

void TChannelChartView::UpdateLanguage() {
    SpeedZoom->setToolTip(qs(GetText(kHintZoom)));
    SpeedDiagram->setToolTip(qs(GetText(kHintDiagram)));
    SpeedListe->setToolTip(qs(GetText(kHintList)));
    SpeedButtonOldVisioMode->setToolTip(qs(GetText(kHintTimeWindow)));
    StringGrid1->setToolTip(qs(GetText(kHintTable)));
    RenameTableColumns();
    MessdatenindieZwischenablagespeichern1->setText(qs(GetText(kCopyData)));
    DiagramminBildexportieren1->setText(qs(GetText(kExportPicture)));
    mnuCopyDiagrammToClipboard->setText(qs(GetText(kCopyPicture)));
    for (QAction* item : PopupMenu1->actions())
        item->setVisible(true);
    // The zoom window this view holds speaks the language of now as well.
    if (zoomView_ && zoomView_->tableOwner_ == this)
        zoomView_->UpdateLanguage();
}

void TChannelChartView::Dispatch(const TDocNotification& notification) {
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

// ---------------------------------------------------------------- build

void TChannelChartView::TakePlan(CChannelChartModel::ChartPlan plan, const TSetupSignals& setups) {
    plan_ = std::move(plan);
    signalNames_.clear();
    for (const TSignalSetup& signal : setups)
        signalNames_.push_back(signal.SignalName);
    signalNames_.resize(plan_.series.size());
    ChooseTable();
    heldChannel_ = 0;
    if (!sharesTable_) {
        tableModel_->Reset(plan_.headers);
        tableModel_->SetHeaderTexts({}); // the plan's are in the language of now
    }
    TakeOfferedRows();
    StringGrid1->hide();
    ApplyPlan();
}

std::optional<TChannelChartView::THeldRows> TChannelChartView::GiveRows() {
    const TDocLoggerChannel* channel = Channel();
    if (sharesTable_ || !channel || heldChannel_ != channel->InstanceId() ||
        drawn_ != tableModel_->SamplesTaken())
        return std::nullopt;
    THeldRows rows;
    rows.channel = heldChannel_;
    rows.signalNames = signalNames_;
    rows.actions = heldActions_;
    rows.samples = tableModel_->SamplesTaken();
    rows.firstRowOpensWindow = tableModel_->FirstRowOpensWindow();
    rows.lastTime = heldLastTime_;
    // Before the rows leave the model: the plots still draw them.
    for (int i = 0; i < Chart2->seriesCount(); ++i)
        rows.derived.push_back(Chart2->series(i).takeDerived());
    rows.table = tableModel_->TakeRows();
    heldChannel_ = 0;
    drawn_ = 0;
    followedRows_ = 0;
    ++epoch_;
    return rows;
}

void TChannelChartView::TakeOfferedRows() {
    std::optional<THeldRows> rows = std::exchange(offeredRows_, std::nullopt);
    const TDocLoggerChannel* channel = Channel();
    // The same signals in the same columns hold the same cells; the headings may be of another
    // language now.
    if (!rows || sharesTable_ || !channel || rows->channel != channel->InstanceId() ||
        rows->signalNames != signalNames_ || rows->table.ColumnCount() != plan_.headers.size())
        return;
    rows->table.RenameColumns(plan_.headers);
    tableModel_->Replace(std::move(rows->table));
    adoptedDerived_ = std::move(rows->derived);
    tableModel_->SetSamplesTaken(rows->samples, rows->firstRowOpensWindow);
    heldChannel_ = rows->channel;
    heldActions_ = std::move(rows->actions);
    heldLastTime_ = rows->lastTime;
    drawn_ = rows->samples;
    followedRevision_ = tableModel_->chartRevision();
    followedRows_ = tableModel_->Table().SampleCount();
    ++epoch_;
}

void TChannelChartView::ApplyPlan() {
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
    // Series i draws table column i + 1 (signal i): the chart holds no copy of the values.
    for (std::size_t i = 0; i < plan_.series.size(); ++i) {
        const CChannelChartModel::SeriesPlan& p = plan_.series[i];
        CChartSeries& series = Chart2->addSeries(qs(p.title), ChartColour(p.colour));
        series.drawColumns(*tableModel_, i, CChannelTable::Blank());
        if (i < adoptedDerived_.size())
            series.adoptDerived(std::move(adoptedDerived_[i]));
        series.setWidth(p.width);
        series.setActive(p.active);
        series.setValueAxis(*axes_[static_cast<std::size_t>(p.axis)]);
    }
    adoptedDerived_.clear();
}

void TChannelChartView::ShowStoredViewMode(TDocLoggerChannel& channel) {
    const std::int32_t mode = CChannelChartModel::GetViewMode(channel);
    if (mode == 0) {
        SpeedDiagramClick();
        SpeedDiagram->setChecked(true);
    } else if (mode == 1) {
        SpeedListeClick();
        SpeedListe->setChecked(true);
    }
    channel.AddView(this);
}

TChannelChartView* TChannelChartView::ChannelZoomView() {
    return ZoomWindows::Find(GetDocument(), *this);
}

void TChannelChartView::TakeOverZoomWindow() {
    if (isZoomView_)
        return;
    TChannelChartView* zoom = ChannelZoomView();
    // A window another living view holds stays with it (the zoom container's view of the channel).
    if (!zoom || (zoom->tableOwner_ && zoom->tableOwner_ != this))
        return;
    HoldZoomWindow(*zoom);
}

void TChannelChartView::HoldZoomWindow(TChannelChartView& zoom) {
    zoomView_ = &zoom;
    zoomWindow_ = zoom.window();
    zoom.ShareTableOf(*this);
    // The channel's signals of now, in the language of now: a column that went is gone from it.
    FillZoomView();
    ShowZoomButtonState();
}

bool TChannelChartView::DrawsPoints() const {
    return tableModel_->Table().SampleCount() > 0 && DrawsAnActiveSeries();
}

// ---------------------------------------------------------------- refill and new samples

bool TChannelChartView::HoldsSamplesOf(TDocLoggerChannel& channel, const std::vector<bool>& actions) const {
    if (sharesTable_ || heldChannel_ != channel.InstanceId() || heldActions_ != actions)
        return false;
    const std::size_t count = channel.GetValueCount();
    if (count != tableModel_->SamplesTaken() || count != drawn_)
        return false;
    if (count == 0)
        return true;
    // The same count after the samples were emptied and taken again ends at another time.
    const TDataLogValues last = channel.GetValuesAfter(count - 1);
    return last.size() == 1 && last.front().GetX() == heldLastTime_;
}

void TChannelChartView::BeginRefill(TDocLoggerChannel& channel, const std::vector<bool>& actions) {
    keepRows_ = HoldsSamplesOf(channel, actions);
    if (!keepRows_) {
        heldChannel_ = channel.InstanceId();
        heldActions_ = actions;
    }
    if (!sharesTable_ && !keepRows_)
        tableModel_->Reset(tableModel_->Table().Headers());
    if (const auto width = CChannelChartModel::WindowWidth(channel.GetParent()))
        SharedWindowWidth() = *width;
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setDateTimeFormat(CChartAxis::LongTimeFormat());
    bottom.setScaling(CChartAxis::Scaling::Automatic);
    // Over no points an automatic axis keeps the range it has: a chart that never had one (a view made
    // anew, its channel emptied by a Start) shows the window from now, and so does a chart that draws
    // no line at all (its only signal was deleted), whatever its samples and its range before.
    if (!DrawsAnActiveSeries() || (channel.GetValueCount() == 0 && bottom.minimum() < 1.0))
        ShowTimeWindowFromNow(SharedWindowWidth());
}

void TChannelChartView::ShowTimeWindowFromNow(double width) {
    CChartAxis& bottom = Chart2->bottomAxis();
    const TDateTime now = Now();
    bottom.setMinimum(now);
    bottom.setMaximum(now + (width > 0 ? width : kEmptyWindowDays));
}

void TChannelChartView::RefillFrom(const std::function<std::size_t(CChannelTable&)>& read) {
    if (sharesTable_) {
        // The opening view's refill fills the table this view draws.
        FollowRefilledTable();
        emit Refilled();
        return;
    }
    if (std::exchange(keepRows_, false)) {
        // The table holds every sample already: nothing to read again.
        Chart2->requestReplot();
        emit Refilled();
        return;
    }
    CChannelChartModel::Batch batch(model_);
    for (;;) {
        const std::uint64_t epoch = epoch_;
        CChannelTable table;
        table.Reset(tableModel_->Table().Headers());
        const std::size_t count = read(table);
        // Another notification was handled while a conversion box was open: start over from there.
        if (epoch != epoch_)
            continue;
        // The series draw the table's columns: they follow the new rows at the next replot.
        tableModel_->Replace(std::move(table));
        tableModel_->SetSamplesTaken(count, false);
        followedRevision_ = tableModel_->chartRevision();
        followedRows_ = tableModel_->Table().SampleCount();
        Chart2->requestReplot();
        drawn_ = count;
        ++epoch_;
        ++refills_;
        rowsRead_ += count;
        if (TDocLoggerChannel* channel = Channel(); channel && count > 0) {
            const TDataLogValues last = channel->GetValuesAfter(count - 1);
            heldLastTime_ = last.empty() ? 0.0 : last.front().GetX();
        }
        // A zoom window built before this refill draws the rows it brought.
        if (zoomView_ && zoomView_->tableOwner_ == this && zoomView_->sharesTable_)
            zoomView_->FollowRefilledTable();
        emit Refilled();
        return;
    }
}

void TChannelChartView::OnNewValues() {
    TDocLoggerChannel* channel = Channel();
    if (!channel || CChannelChartModel::IgnoresNewValues(channel->GetParent(), ownerless_))
        return;
    DrawNewSamples();
}

TDataLogValues TChannelChartView::DrawSamplesAfterDrawn(TDocLoggerChannel& channel,
                                                        const SampleConverter& convert) {
    CChannelChartModel::Batch batch(model_);
    for (;;) {
        const std::uint64_t epoch = epoch_;
        const std::uint64_t revision = tableModel_->chartRevision();
        // The table may be shared with the zoom view: whichever view comes first takes the samples
        // into it, and each view then moves its own time window over the rows it has not followed.
        if (revision != followedRevision_) {
            // The table was refilled (by the other view): its rows are followed as they are.
            followedRevision_ = revision;
            followedRows_ = tableModel_->Table().SampleCount();
        }
        const std::size_t taken = tableModel_->SamplesTaken();
        const std::size_t base = std::min(drawn_, taken);
        TDataLogValues samples = channel.GetValuesAfter(base);
        if (samples.empty() && followedRows_ == tableModel_->Table().SampleCount())
            return samples;
        const std::size_t known = taken - base;
        if (samples.size() > known) {
            // The samples the table lacks (all of them unless the other view took some).
            TDataLogValues fresh;
            if (known > 0)
                fresh.assign(samples.begin() + static_cast<std::ptrdiff_t>(known), samples.end());
            const TDataLogValues& news = known == 0 ? samples : fresh;
            CChannelTable rows;
            rows.Reset(tableModel_->Table().Headers());
            convert(news, rows);
            // Another notification was handled while a conversion box was open: start over from there.
            if (epoch != epoch_ || revision != tableModel_->chartRevision() || taken != tableModel_->SamplesTaken())
                continue;
            // Only the channel's very first sample opens the window at its time.
            const bool opens = taken == 0 ? news.front().GetX() != 0.0 : tableModel_->FirstRowOpensWindow();
            tableModel_->Append(rows);
            tableModel_->SetSamplesTaken(base + samples.size(), opens);
        }
        if (!samples.empty())
            heldLastTime_ = samples.back().GetX();

        const CChannelTable& table = tableModel_->Table();
        CChartAxis& bottom = Chart2->bottomAxis();
        const std::size_t from = followedRows_;
        for (std::size_t r = from; r < table.SampleCount(); ++r) {
            const double x = table.Time(r);
            // The axis as it was before this sample's points. The series draw the whole table, which
            // may hold rows after this one already: an automatic axis spans the rows before it.
            CChannelChartModel::TimeWindow before{0, 0, bottom.scaling() == CChartAxis::Scaling::Automatic};
            if (before.automatic && r > 0 && DrawsAnActiveSeries()) {
                before.minimum = table.Time(0);
                before.maximum = table.Time(r - 1);
            } else {
                before.minimum = bottom.minimum();
                before.maximum = bottom.maximum();
            }
            RowDrawn(table, r);
            const auto next =
                CChannelChartModel::NextTimeWindow(before, r == 0 && tableModel_->FirstRowOpensWindow() ? 0 : 1, x,
                                                   SharedWindowWidth(), automaticTimeAxis_);
            if (next.automatic)
                bottom.setScaling(CChartAxis::Scaling::Automatic);
            else
                bottom.setRange(next.minimum, next.maximum);
        }
        followedRows_ = table.SampleCount();
        // The series draw the table's columns: the new rows show at the next replot.
        Chart2->requestReplot();
        drawn_ = tableModel_->SamplesTaken();
        ++epoch_;
        if (followedRows_ > from && StringGrid1->model() == tableModel_)
            StringGrid1->setCurrentIndex(tableModel_->index(tableModel_->rowCount() - 1, 0));
        if (followedRows_ > from)
            emit TimeWindowMoved();
        return samples;
    }
}

void TChannelChartView::RowDrawn(const CChannelTable&, std::size_t) {}

bool TChannelChartView::DrawsAnActiveSeries() const {
    for (int i = 0; i < Chart2->seriesCount(); ++i)
        if (Chart2->series(i).isActive())
            return true;
    return false;
}

std::vector<CChannelChartModel::AxisValues> TChannelChartView::SeriesScales() {
    std::vector<CChannelChartModel::AxisValues> scales;
    for (int i = 0; i < Chart2->seriesCount(); ++i) {
        CChartAxis& axis = Chart2->series(i).valueAxis();
        scales.push_back({axis.minimum(), axis.maximum(), axis.title().toStdString()});
    }
    return scales;
}

void TChannelChartView::ApplyChanges() {
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::WriteBackScales(*channel, SeriesScales());
}

// ---------------------------------------------------------------- showing

void TChannelChartView::FitGridToChart() {
    StringGrid1->setGeometry(Chart2->geometry());
    StringGrid1->raise();
}

void TChannelChartView::RenameTableColumns() {
    // The time, then each series' signal by the dictionary's label in the language of now, in the
    // table's header and in the chart's legend; the alarm columns' headings name no language.
    std::vector<std::string> headers{GetText(kTimeHeader)};
    try {
        for (std::size_t i = 0; i < signalNames_.size(); ++i) {
            const std::string& name = signalNames_[i];
            headers.push_back(name.empty() ? std::string() : IDTransformer().GetLabel(name));
            if (!name.empty() && static_cast<int>(i) < Chart2->seriesCount())
                Chart2->series(static_cast<int>(i)).setTitle(qs(headers.back()));
        }
    } catch (const std::logic_error&) {
        // No dictionary yet: the signals keep the headings they were built with.
    }
    if (!sharesTable_)
        tableModel_->SetHeaderTexts(std::move(headers));
    FitTimeColumn();
}

void TChannelChartView::FitTimeColumn() {
    // Only while the table shows the model; the last row stands for all, they share one form.
    if (StringGrid1->model() != tableModel_ || tableModel_->columnCount() == 0)
        return;
    QHeaderView* header = StringGrid1->horizontalHeader();
    const QFontMetrics metrics(StringGrid1->font());
    const int margin =
        2 * StringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, StringGrid1) + 8;
    int need = QFontMetrics(header->font())
                   .horizontalAdvance(tableModel_->headerData(0, Qt::Horizontal).toString()) +
               2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    if (const int rows = tableModel_->rowCount(); rows > 0)
        need = std::max(need, metrics.horizontalAdvance(tableModel_->index(rows - 1, 0).data().toString()) +
                                  margin);
    if (header->sectionSize(0) < need)
        header->resizeSection(0, need);
}

void TChannelChartView::ShowChannel() {
    ShowView();
    FitGridToChart();
}

void TChannelChartView::DocumentDestroyed(TDocument& document) {
    const bool channelGone = &document == GetDocument();
    TView::DocumentDestroyed(document);
    if (!channelGone)
        return;
    CloseWindow(zoomWindow_.data());
    if (isZoomView_)
        CloseWindow(window());
}

void TChannelChartView::BecomeZoomView() {
    isZoomView_ = true;
    CChartAxis& bottom = Chart2->bottomAxis();
    bottom.setVisible(true);
    bottom.setLineColor(Qt::black);
    bottom.setLabelColor(Qt::black);
    bottom.setLabelFontSize(8);
}

// ---------------------------------------------------------------- handlers

void TChannelChartView::SpeedDiagramClick() {
    StringGrid1->hide();
    // A hidden table has nothing to keep up to date: it holds the model only while it shows it.
    StringGrid1->setModel(nullptr);
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::SetViewMode(*channel, 0);
}

void TChannelChartView::SpeedListeClick() {
    if (StringGrid1->model() != tableModel_)
        StringGrid1->setModel(tableModel_);
    FitTimeColumn();
    StringGrid1->show();
    FitGridToChart();
    if (TDocLoggerChannel* channel = Channel())
        CChannelChartModel::SetViewMode(*channel, 1);
}

void TChannelChartView::SpeedButtonOldVisioModeClick() {
    automaticTimeAxis_ = !automaticTimeAxis_;
    SpeedButtonOldVisioMode->setIcon(
        Picture(automaticTimeAxis_ ? "diagrammModeToogle.bmp" : "diagrammMode.bmp"));
    SpeedButtonOldVisioMode->setToolTip(qs(GetText(automaticTimeAxis_ ? kHintAllValues : kHintTimeWindow)));
}

void TChannelChartView::SpeedZoomClick() {
    // The channel's zoom window, when another view of it opened one: one window per channel.
    if (!zoomWindow_)
        if (TChannelChartView* open = ChannelZoomView())
            HoldZoomWindow(*open);
    if (!zoomWindow_) {
        zoomWindow_ = new QWidget(parentWidget(), Qt::Window);
        zoomWindow_->setObjectName("ZoomWindow");
        zoomWindow_->resize(kZoomWindowWidth, kZoomWindowHeight);
        auto* layout = new QVBoxLayout(zoomWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        zoomView_ = MakeZoomView(zoomWindow_);
        zoomView_->isZoomView_ = true;
        zoomView_->ShareTableOf(*this);
        layout->addWidget(zoomView_);
        zoomView_->SetDocument(GetDocument());
        ZoomWindows::Add(*zoomView_);
        FillZoomView();
    }
    zoomWindow_->setVisible(!zoomWindow_->isVisible());
    // A window the user asks for comes up in front of the main window.
    if (zoomWindow_->isVisible()) {
        zoomWindow_->raise();
        zoomWindow_->activateWindow();
    }
    ShowZoomButtonState();
}

void TChannelChartView::ShowZoomButtonState() {
    zoomShown_ = zoomWindow_ && zoomWindow_->isVisible();
    SpeedZoom->setIcon(Picture(zoomShown_ ? "buttonZoom_1103.bmp" : "buttonZoom_inactive.bmp"));
    SpeedZoom->setToolTip(qs(GetText(zoomShown_ ? kHintZoomShown : kHintZoom)));
}

void TChannelChartView::MessdatenindieZwischenablagespeichern1Click() {
    try {
        // Millions of rows take seconds: the hourglass meanwhile. The table writes its text straight
        // into the clipboard's own.
        const HourglassScope hourglass;
        const CChannelTable& table = tableModel_->Table();
        Screen().writeClipboardText([&table](IClipboardTextBuffer& buffer) { table.WriteCopyText(buffer); });
    } catch (const std::exception&) {
        ShowBox(kOperationFailed);
    }
}

void TChannelChartView::DiagramminBildexportieren1Click() {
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

void TChannelChartView::mnuCopyDiagrammToClipboardClick() {
    CopyChartToClipboard();
}

void TChannelChartView::CopyChartToClipboard() {
    if (!Chart2->copyToClipboard())
        ShowBox(kOperationFailed);
}

void TChannelChartView::ShowBox(int text) {
    Screen().messageBox(GetText(text), GetText(kErrorCaption), MsgButtons::Ok, MsgIcon::None);
}

void TChannelChartView::Series1MouseEnter(CChartSeries* series, std::size_t pointIndex) {
    if (!series || pointIndex >= series->count())
        return;
    QPalette palette = LabelShowSeriesData->palette();
    palette.setColor(QPalette::WindowText, series->color());
    LabelShowSeriesData->setPalette(palette);
    LabelShowSeriesData->setText(qs("Y=" + FormatDecimal("0.###", series->point(pointIndex).y)));
    LabelShowSeriesData->adjustSize();
}

void TChannelChartView::Series1MouseLeave(CChartSeries* series) {
    if (series)
        LabelShowSeriesData->clear();
}

void TChannelChartView::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

#include "foundation/ui/ChartShownSize.h"

#include "foundation/ui/CChart.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

namespace {

// The chart's property that holds the size it was last laid out at.
const char* const kLaidOutSize = "laidOutAtShownSize";

class ShownSizeWatch : public QObject {
public:
    ShownSizeWatch(CChart& chart, std::function<void()> scaled)
        : QObject(&chart), chart_(&chart), scaled_(std::move(scaled)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Resize)
            return false;
        // After the chart has handled the event: its plot takes the new size only then. A burst of
        // events (show, then resize) is laid out once.
        if (!pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { layOut(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void layOut() {
        pending_ = false;
        // A chart without room yet has nothing to lay out.
        if (!chart_ || !chart_->isVisible() || chart_->width() <= 0 || chart_->height() <= 0)
            return;
        chart_->replotNow(); // the layout at the size on screen
        if (scaled_)
            scaled_();
        chart_->requestReplot(); // the labels chosen for that layout
        chart_->setProperty(kLaidOutSize, chart_->size());
    }

    QPointer<CChart> chart_;
    std::function<void()> scaled_;
    bool pending_ = false;
};

} // namespace

void LayOutAtShownSize(CChart& chart, std::function<void()> scaled) {
    chart.installEventFilter(new ShownSizeWatch(chart, std::move(scaled)));
}

QSize LaidOutAtShownSize(const CChart& chart) {
    return chart.property(kLaidOutSize).toSize();
}

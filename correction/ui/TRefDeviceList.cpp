#include "correction/ui/TRefDeviceList.h"

#include "correction/TDocRefDeviceList.h"
#include "foundation/SLanguageManager.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TRefDeviceList::TRefDeviceList(QWidget* owner) : TView(owner) {
    setObjectName("RefDeviceList");
    strRefDeviceList = new QTableWidget(0, 3, this);
    strRefDeviceList->setObjectName("strRefDeviceList");
    strRefDeviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strRefDeviceList->verticalHeader()->hide();
    strRefDeviceList->setColumnWidth(0, 45);
    strRefDeviceList->setColumnWidth(1, 138);
    strRefDeviceList->setColumnWidth(2, 146);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strRefDeviceList);

    // Parentless so that it stays on top of whichever window opened it; deleted with the frame.
    host_ = new QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    host_->setObjectName("RefDeviceListHost");
    host_->resize(360, 260);
    auto* hostLayout = new QVBoxLayout(host_);
    hostLayout->addWidget(this);
}

TRefDeviceList::~TRefDeviceList() {
    // The frame sits in its host: take it out first, then let the host go.
    QDialog* host = host_;
    host_ = nullptr;
    setParent(nullptr);
    delete host;
}

TDocRefDeviceList* TRefDeviceList::list() const {
    return dynamic_cast<TDocRefDeviceList*>(const_cast<TRefDeviceList*>(this)->GetDocument());
}

void TRefDeviceList::SetCaptions() {
    if (host_)
        host_->setWindowTitle(QString::fromStdString(GetText(58)).remove('&'));
    strRefDeviceList->setHorizontalHeaderLabels({QString::fromStdString(GetText(444)),
                                                 QString::fromStdString(GetText(25)),
                                                 QString::fromStdString(GetText(156))});
}

void TRefDeviceList::SetDocument(TDocument* document) {
    TView::SetDocument(document);
    if (document)
        document->AddView(this);
    UpdateView();
}

void TRefDeviceList::UpdateView() {
    TDocRefDeviceList* doc = list();
    const auto& devices = doc ? doc->GetDevices() : std::vector<TRefDevice>{};
    strRefDeviceList->setRowCount(static_cast<int>(devices.size()));
    for (int r = 0; r < static_cast<int>(devices.size()); ++r) {
        const TRefDevice& device = devices[static_cast<std::size_t>(r)];
        strRefDeviceList->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(device.Tag)));
        strRefDeviceList->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(device.SerialNo)));
        strRefDeviceList->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(device.Description)));
    }
}

void TRefDeviceList::AddDevice(const std::string& serial) {
    if (TDocRefDeviceList* doc = list()) {
        doc->AddDevice(serial);
        UpdateView();
    }
}

#pragma once
// The reference-device list as a view: a three-column list (tag, serial number, description) of the
// attached document, shown in a stay-on-top host window of its own. Read only so far; the main
// window's add command goes through AddDevice.

#include "foundation/ui/TView.h"

#include <string>

class QDialog;
class QTableWidget;
class TDocRefDeviceList;

class TRefDeviceList : public TView {
    Q_OBJECT
public:
    // Also creates the host window (owned by the frame).
    explicit TRefDeviceList(QWidget* owner = nullptr);
    ~TRefDeviceList() override;

    void SetCaptions();
    // Attaches the list and registers the frame as its view.
    void SetDocument(TDocument* document) override;
    void UpdateLanguage() override { SetCaptions(); }
    void UpdateView() override;
    // Appends a device to the attached list, which writes its file.
    virtual void AddDevice(const std::string& serial);
    // The window that holds the frame; the caller places it and shows it modally.
    virtual QDialog* GetHostWindow() { return host_; }

    QTableWidget* strRefDeviceList = nullptr;

private:
    TDocRefDeviceList* list() const;
    QDialog* host_ = nullptr;
};

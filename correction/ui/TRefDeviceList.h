#pragma once
// The reference-device list window: a three-column grid (tag, serial number, description) of the
// attached list with add and delete buttons, in a stay-on-top host window of its own, and a popup
// menu with one item per named device that the lookup editor borrows. The logic is
// CRefDeviceListLogic; the grid edits a row in place, and every end of an edit but Escape hands the row
// to the list as Enter does (Tab, a click elsewhere, closing the window).

#include "correction/CRefDeviceListLogic.h"
#include "foundation/ui/TView.h"

#include <string>

class QDialog;
class QMenu;
class QPushButton;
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
    // Rebuilds the grid (one empty row for an empty list) and the popup menu from the list.
    void UpdateView() override;
    // The popup menu, rebuilt with the grid; its items carry the devices' serial numbers as text.
    QMenu* GetPopupMenu() const { return pmnRefDeviceList; }
    // Appends a device to the attached list, which writes its file.
    virtual void AddDevice(const std::string& serial);
    // The window that holds the frame, made a child of parent when one is given; the caller places
    // it and shows it modally.
    virtual QDialog* GetHostWindow(QWidget* parent = nullptr);
    // Passes the name on to the view two levels up (the window that holds the frame's holder).
    void HandleFileName(const TDocNotification& notification) override;

    void btnAddClick();
    void btnDeleteClick();

    QTableWidget* strRefDeviceList = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QMenu* pmnRefDeviceList = nullptr;

protected:
    // Only WM_DOC_UPDATE is the frame's own.
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the input dialog; the modal result (1 Add) and what was entered. Tests answer here.
    virtual int RunInputDialog(std::string& serial, std::string& description, bool& externDevice);

private:
    TDocRefDeviceList* list() const;
    // Enter in the grid: the selected row's texts go to that row's device.
    void strRefDeviceListKeyPress();
    // The row's texts go to its device; a row the list refuses shows the device's texts again.
    void HandOverRow(int row);

    CRefDeviceListLogic logic_;
    QDialog* host_ = nullptr;
    bool handingOver_ = false;
};

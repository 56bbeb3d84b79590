#pragma once
// What polling uses of the main window beyond the device grid: the overview fields (by their
// component names), the polling picture, the parameter frame's alarm picture and its tab's image,
// the alarm page when it exists, the page control and the set-point field's text. TfrmMain
// implements it; tests use a fake.

#include <string>

class CAlarmLedState;

class IPollView {
public:
    virtual ~IPollView() = default;
    // txtDeviceInformation*, txtDevTrelvan*, MemoDruckIstwert.
    virtual void setOverviewText(const std::string& field, const std::string& text) = 0;
    virtual std::string setpointFieldText() const = 0;
    virtual void setPollingImageTag(int row) = 0;
    // The parameter frame's ImageAlarmOn: whether it shows (its tag), and show or hide it.
    virtual bool alarmImageShown() const = 0;
    virtual void showAlarmImage(bool shown) = 0;
    // The image index of tab tsParameter (-1 none).
    virtual void setParameterTabImage(int index) = 0;
    // The alarm page's LED state once the parameter frame has created the page, else nullptr.
    virtual CAlarmLedState* alarmPage() = 0;
    // The main page control shows that page (1 the connection page).
    virtual void showPage(int page) = 0;
    // The flow set-point a poll read of the instrument the overview shows. A set-point field marked
    // as not confirmed (its write went out without a reply) shows it and loses the mark: the
    // instrument has said what it holds.
    virtual void setpointPolled(const std::string& setpoint) = 0;
    // Whether the set-point field holds a set-point sent without the instrument's confirmation.
    virtual bool setpointUnconfirmed() const { return false; }
};

#pragma once
// The polling step of communication state 3: one grid row per tick, round robin. It reads the row's
// instrument, writes its columns 0, 5, 6, 8 and 10, fills the overview for the shown row, keeps the
// smoothed flow and shows the alarms. A poll that fails either counts as missed (a line fault), switches
// the instrument off (it stopped answering) or removes it from the device list. User-interface thread;
// the state machine's tick guard keeps a tick from running while one of its boxes is open.

#include "shell/CDisplayPrecision.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCommStateMachine;
class CDeviceNew;
class ICommDeviceList;
class IMainWindowServices;
class IPollView;

class CPollScheduler {
public:
    CPollScheduler(CCommStateMachine& machine, IMainWindowServices& window, ICommDeviceList& devices,
                   IPollView& view);

    // One polling step; the result is not used.
    bool doStatePolling();
    void FillDeviceRow(const std::vector<std::string>& values, int decimals, const std::string& flowText);
    void UpdateAlarms(CDeviceNew& device, int row);
    // Empties the filter histories (a new selection).
    void ClearValueFilter() { precision_.ClearValueFilter(); }
    // The overview's live texts (serial number, flow, set-point, totaliser) of the selected row at once,
    // from what its grid row showed at its last poll: a new selection shows one instrument whole, not
    // the last one's readings beside the new one's versions until the next poll comes round to it.
    // The filter is not fed: a grid text is a rounded display, not a reading.
    void ShowSelectedRowFromGrid();
    // The text of the grid's flow column for a reading of the instrument: whole ticks, or "0.0##".
    static std::string FlowCellText(CDeviceNew& device, double value);

    CDisplayPrecision& Precision() { return precision_; }
    // The overview shows a pressure controller in a pressure control mode (set by the overview).
    bool PressureMode = false;
    int LastAlarmWord() const { return lastAlarmWord_; }
    int LastAlarmFlags() const { return lastAlarmFlags_; }

    enum class EFailure { MissedPoll, Off, Removal };
    // How a failure of a poll is handled: the exception in flight is rethrown and classified.
    static EFailure ClassifyCurrentException(int* integerCode);
    // For a failure the port raised over a send or receive: its record's text and the cause's words
    // ("Error while sending on the serial port: Input/output error"); else empty.
    static std::string PortFailureText(std::exception_ptr failure);

private:
    // The one place that fills the overview's serial number, set-point, flow and totaliser from a row.
    void ShowOverviewOfRow(int row, const std::string& flowText);
    void pollSecondSeries(CDeviceNew& device, const std::string& serial);
    void pollFirstSeries(CDeviceNew& device);
    // The tag column as the driver knows the tag: it is read with the row's static columns, not polled,
    // and a write of it that went without a reply leaves the driver knowing none.
    void showTagAsKnown(CDeviceNew& device, int row);
    void toggleOnMark(int row);
    void switchOff(CDeviceNew& device, const std::string& serial, int integerCode,
                   const std::string& portFailure);
    void removeFailed(CDeviceNew& device, const std::string& serial);
    std::shared_ptr<CDeviceNew> deviceByName(const std::string& serial) const;

    CCommStateMachine& machine_;
    IMainWindowServices& window_;
    ICommDeviceList& devices_;
    IPollView& view_;
    CDisplayPrecision precision_;
    // Visits of each second-series instrument: it is read on every second visit of its own row.
    std::map<std::string, int> secondSeriesVisits_;
    int lastAlarmWord_ = 0;
    int lastAlarmFlags_ = 0;
};

#pragma once
// The overview's controller group: a new set-point for the selected instrument (flow, or pressure in a
// pressure control mode), checked against its limits, written with polling stopped or handed to a
// running data-logger recording; the spin buttons, the field's keys, and the two zero buttons. The Qt
// group only forwards its events here and shows the field this class sets. User-interface thread.

#include "devices/CDeviceContainer.h"
#include "shell/KeptSetpoints.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDeviceNew;
class CInstrumentOwners;
class CSetpointWrite;
class ICommDeviceList;
class IMainWindowServices;

// The set-point field EditSollwert.
class ISetpointField {
public:
    virtual ~ISetpointField() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    // Focus on the field, its whole text selected.
    virtual void focusAndSelectAll() = 0;
    // Marks the field's text as a set-point sent without the instrument's confirmation, or clears
    // the mark; showing a set-point read from the instrument clears it too.
    virtual void markUnconfirmed(bool unconfirmed) = 0;
};

// The data-logger recording's hand-over of one device write.
class ISetpointHandOver {
public:
    virtual ~ISetpointHandOver() = default;
    // 1 while a recording runs.
    virtual int GetRunState() const = 0;
    virtual void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) = 0;
};

class CSetpointEntry {
public:
    CSetpointEntry(IMainWindowServices& window, ICommDeviceList& devices, CInstrumentOwners& owners,
                   ISetpointField& field);

    // Where a running data-logger recording takes a set-point (none: always written directly).
    ISetpointHandOver* HandOver = nullptr;
    // The static columns after a zero button.
    std::function<void()> RefreshDeviceGrid;

    // Set by the overview for a pressure controller in a pressure control mode.
    bool PressureMode = false;
    float PressScaleMin = 0.0f;
    float PressScaleMax = 0.0f;

    // A lost line is told once, as every set-point field tells it (CSetpointWrite): the field then
    // shows what the instrument last reported, or the typed set-point marked as not confirmed when
    // its write went out unanswered. An instrument that is off gets nothing, not through a recording
    // either: the tab row's balloon says it is off.
    void WriteSetpoint(const std::string& text);
    void ButtonSollOkClick() { WriteSetpoint(field_.text()); }
    void SpinButtonSollWertTopClick() { spin(+1); }
    void SpinButtonSollWertBottomClick() { spin(-1); }
    // A key pressed in the field, as the virtual-key code IsNumberKey takes: Enter applies the field's
    // text (on its press, so that the release of an Enter pressed elsewhere writes nothing).
    void EditSollwertKeyDown(std::uint16_t key);
    // The release of a key pressed in the field: the arrows step, and a key that is no number key
    // raises the input balloon.
    void EditSollwertKeyUp(std::uint16_t key);
    // A recording wrote this set-point to the instrument with that serial number: the field shows it
    // only while that instrument is the selected one, so that Apply never sends it to another.
    void RecordedSetpoint(const std::string& serial, const std::string& text);
    // Set-point 0 for every first-series controller that is on (CDeviceContainer::setAllSetpointsZero);
    // the field shows 0 when every write was confirmed. Every controller not set to zero (off, or its
    // write failed or went without a reply) is named in one message (KeptSetpointsText), each with
    // the set-point its grid row showed, the one it was last given: gas may still flow. A meter that
    // is off is known by its row. Lets its failure go on after polling has been restored.
    void ButtonAlleSoll_ZeroClick();
    // Totaliser 0 for the selected instrument; the same rule for a failure. Neither writes to an
    // instrument that is off (the tab row's balloon).
    void ButtonTotal_ZeroClick();

    // A recording of another kind than the data logger runs on its own worker: set-points are refused
    // then. The zero buttons write directly, so they wait until no recording holds the instruments.
    bool SetpointEntryEnabled() const;
    bool ZeroButtonsEnabled() const;

    // The field's text for zero and for a violated limit, with as many decimals as the entry had.
    static std::string ZeroText(const std::string& entry);
    static std::string LimitText(float limit, const std::string& entry);
    // The spin buttons' step (direction +1 or -1) in the last decimal typed, at most five: the text
    // the field gets. The tuning views step their fields the same way.
    static std::string SpinText(const std::string& entry, int direction);

    static constexpr const char* kFieldName = "EditSollwert";
    static constexpr int kBalloonMs = 5000;

private:
    void spin(int direction);
    void balloon(const std::string& heading, const std::string& text);
    void write(CSetpointWrite& writer, CDeviceNew& device, int orderId, float value);
    // The controllers that keep a set-point, each with the one its grid row shows.
    std::vector<TKeptSetpoint>
    keptSetpoints(const std::vector<CDeviceContainer::TNotZeroed>& notZeroed) const;

    IMainWindowServices& window_;
    ICommDeviceList& devices_;
    CInstrumentOwners& owners_;
    ISetpointField& field_;
};

#pragma once
// The firmware update dialog without its widgets: the instrument's texts, the image list, the update
// state and the close rule, and the update sequence that talks to the instrument's bootloader over
// the firmware-update port. Main thread only; the sequence runs inside the button handler, and its
// waits let events run, so that the dialog repaints its memo and progress bar and answers its close
// box (with a refusal) however long the loader takes. Only the image's packets go out from a thread
// of their own, so that no pass of events comes between two of them. A read or write that finds the
// line gone ends the phase at once with its failure.
//
// The bootloader speaks lines of ASCII at 57600 baud with XON/XOFF: "QAX" wakes it ("BOOTLOADER"
// and its version answer), "UPDATE\n" makes it erase and ask for the image ("SEND FILE"), the image
// goes as it is, "UPDATE OK" confirms it and "RUN\n" starts the new firmware. Every reply is
// searched as text accumulated over reads of at most 20 bytes, since it may come split.

#include "comm/CInterfaceSettings.h"
#include "comm/TSerialComUpdate.h"
#include "params/CFirmwareImageList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDeviceNew;
class CInstrumentOwners;
class IFirmwareUpdateView;

class CFirmwareUpdateLogic {
public:
    // A pause of the sequence, in milliseconds. The program waits letting events run; tests count.
    using Wait = std::function<void(unsigned milliseconds)>;

    struct Options {
        TSerialComUpdate::LineFactory lineFactory; // empty: the system's serial lines
        Wait wait;                                 // empty: WaitLettingEventsRun
        CInstrumentOwners* owners = nullptr;       // empty: the program's registry
    };

    // Update states; also the dialog's modal result.
    static constexpr int kNoUpdate = 1;
    static constexpr int kSucceeded = 3;
    static constexpr int kFailed = 4;

    // Result codes of a failed phase (ReportResult).
    static constexpr int kNoBootloader = -1;
    static constexpr int kSendFailed = -3;
    static constexpr int kCommandFailed = -4;
    static constexpr int kNoRunReply = -5;

    // The dialog's object name: its close still reaches it while an update runs, to say so.
    static constexpr const char* kWindowName = "FormFirmwareUpdate";

    static constexpr int kPacketSize = 4096;
    static constexpr int kReadSize = 20;

    explicit CFirmwareUpdateLogic(IFirmwareUpdateView& view);
    CFirmwareUpdateLogic(IFirmwareUpdateView& view, Options options);
    ~CFirmwareUpdateLogic();
    CFirmwareUpdateLogic(const CFirmwareUpdateLogic&) = delete;
    CFirmwareUpdateLogic& operator=(const CFirmwareUpdateLogic&) = delete;

    // ---- showing
    // Reads the selected instrument's address, serial number and version (a failing read throws, as
    // the device layer does) and lists the images of the folder.
    void FormShow(const std::filesystem::path& updateFolder);
    // The selected device of the device list, and whether there is one. Callers let go of it before
    // the port is opened: a driver that is still held keeps its port.
    std::shared_ptr<CDeviceNew> GetSelectedDevice();
    bool DevicePresent() const { return devicePresent_; }
    const std::string& ModbusAddress() const { return modbusAddress_; }
    const std::string& SerialNumber() const { return serialNumber_; }
    const std::string& FirmwareVersion() const { return firmwareVersion_; }
    // mmoUpdateInfo: text 902 with an instrument, texts 865 to 872 without.
    const std::vector<std::string>& InfoLines() const { return infoLines_; }
    const CFirmwareImageList& Images() const { return images_; }
    // lblExAktSW2: the chosen image's version, or text 864 when there is none.
    std::string ChosenVersionText() const;
    // Both update buttons start enabled only when an image with a version is proposed. After a
    // completed update the instrument runs its new firmware and is off the device list: a second
    // update would only wake a loader that is no longer listening, so the buttons stay off until the
    // dialog is opened again for an instrument.
    bool UpdateButtonsEnabled() const { return !images_.ChosenVersion().empty() && !completed_; }

    // ---- the update buttons
    // Express loads the image it proposes; Expert the image of a grid row (1 the first image; any
    // other row does nothing). Refused with a box while a recording holds the instruments, and
    // without an instrument when the port it would go to is set up for the second series. A failure
    // raised inside is shown in the exceptions window and ends the update as failed; the running
    // flag, the cursor and the buttons come back either way.
    void btnExUpdateClick();
    void btnExpertUpdateClick(int selectedRow);
    // Clears the memo, runs the update with the image of that list entry and adds the result line.
    bool UpdateWithImage(int index);

    // ---- the sequence
    // One update with the image at the path, whose listed size is the decimal text. True on success.
    bool RunUpdate(const std::string& path, const std::string& sizeText);
    bool SendBootupSequence();
    bool SendUpdateCommand();
    // 0 sent, -1 not sent in full.
    int SendFile(const std::uint8_t* bytes, int count);
    // 1 sent, 2 a packet did not go out in full or the loader spoke before the image's last byte
    // went out (it has ended the image there: nothing more of it is sent).
    int SendPackets(const std::uint8_t* bytes, int count, int packetSize);
    bool WaitUpdateOk();
    bool SendRun();
    // Adds the failure line of the code and leaves the update state at 4.
    void ReportResult(int code);
    // The last run found its line gone (a read or write failed for good); its port is closed.
    bool LineLost() const { return lineLost_; }

    // ---- the ports
    // Where an update without an instrument goes: the port an earlier run of this dialog used (the
    // updated instrument's bus, once the run has taken it off the list), else the port box's port.
    std::string PortWithoutInstrument() const;
    // The port is set up for the second series: its settings say so, or a second-series instrument
    // was listed on it. The loader's words are never sent there.
    bool IsSecondSeriesPort(const std::string& portName) const;
    // What the bus search after the dialog covers: every port that had a listed instrument when an
    // update took them off the list, the updated instrument's first, and the port each run used.
    const std::vector<CInterfaceSettings>& PortsToSearch() const { return portsToSearch_; }

    // The program's pause: sleeps in short slices and lets the screen's events run between them.
    static void WaitLettingEventsRun(unsigned milliseconds);

    // ---- closing
    // Refused with a box while an update runs. Otherwise the modal result is the update state, and a
    // port object is closed (when its port is still open), waited for and deleted.
    bool FormCloseQuery();
    int ModalResult() const { return modalResult_; }
    int UpdateState() const { return updateState_; }
    bool IsUpdateRunning() const { return updateRunning_; }
    bool HasPortObject() const { return port_ != nullptr; }
    bool IsPortOpen() const { return handle_ && handle_->isOpen(); }

private:
    // The update's phases each fail with their own code; a write that does not go out in full
    // fails its phase at once.
    bool Write(const void* bytes, int count);
    bool Write(const std::string& text) { return Write(text.data(), static_cast<int>(text.size())); }
    // One read of at most 20 bytes; nothing when the line has nothing or fails.
    std::string Read();
    // Whether the loader has said anything since the image began, before the next of its bytes goes
    // out (sent: the bytes out so far). A loader speaks in the image only once it has ended it.
    bool LoaderSpokeDuringImage(int sent, int count);
    // What the image's sending thread has done so far, for the thread that shows it.
    class ImageSending;
    // The image's packets one after the other, on the sending thread; 1 or 2 as SendPackets.
    int SendPacketsInTurn(const std::uint8_t* bytes, int count, int packetSize, ImageSending& sending);
    void Status(const std::string& line);
    void ClosePort();
    void ForgetInstrument();
    // Notes a port for the search after the dialog (once), and whether it is a second-series one.
    void RememberPort(const CInterfaceSettings& settings);
    // The ports of every listed instrument, before the update takes them off the list.
    void RememberListedPorts();
    // Tells the user why nothing is sent to a second-series port.
    void RefuseSecondSeriesPort(const std::string& portName);
    bool MayStartUpdate();
    void RunGuarded(const std::function<void()>& update);
    // The whole image file, checked against its listed size; 0 or the number of the text that says
    // why it cannot be sent.
    int ReadImage(const std::string& path, const std::string& sizeText, std::vector<std::uint8_t>& image);

    IFirmwareUpdateView& view_;
    TSerialComUpdate::LineFactory lineFactory_;
    Wait wait_;
    CInstrumentOwners& owners_;

    CFirmwareImageList images_;
    std::string modbusAddress_;
    std::string serialNumber_;
    std::string firmwareVersion_;
    std::vector<std::string> infoLines_;
    bool devicePresent_ = false;

    std::unique_ptr<TSerialComUpdate> port_;
    TSerialComUpdate::Handle handle_;
    int updateState_ = kNoUpdate;
    int modalResult_ = kNoUpdate;
    bool updateRunning_ = false;
    bool completed_ = false;
    bool lineLost_ = false;
    // The loader's request for the image had not ended its line when it was found: the rest of that
    // line may still come while the image goes out, and is no word about the image.
    bool requestLineOpen_ = false;
    // The port the last run opened (or tried to).
    std::string lastPortName_;
    std::vector<CInterfaceSettings> portsToSearch_;
    std::vector<std::string> secondSeriesPorts_;
};

#pragma once
// The backup page (page 0) without the screen: it reads the selected instrument's whole parameter set,
// opens ".bprm" files, saves the active set into a file and writes it back into an instrument; on
// generation 6 it has the instrument store or restore its own factory setting (parameter 615).
//
// Every set read or opened stays listed in the page's document (TDocParamBackupCompare) with its own
// view; the last one read, accepted from a file or written is the active one. The four set operations
// run in one bracket: hourglass, polling stopped, busy mark, device grid, the main tabs, the frame's
// sheets and the factory buttons disabled, the task state with its text; all of it is undone on every
// path, and a normal end fades the progress bar. A read or a write that stops part-way ends with the
// page idle, the bar cleared and one box saying what was not done (no set made; the count of entries
// written), before polling resumes. Another failure propagates after the bracket closed. Boxes go
// through the screen seam.
// The Qt page (params/ui/TParamBackupCompare) shows the model and forwards its events.

#include "foundation/IScreenServices.h"
#include "params/CParamBaseOptionLogic.h"
#include "params/TDocParamBackupCompare.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CDeviceNew;
class TDocParamDump;

class CParamBackupCompareLogic : public CParamBaseOptionLogic {
public:
    enum : int {
        kStateIdle = 0,
        kStateReading = 1,
        kStateOpening = 2,
        kStateSaving = 3,
        kStateWriting = 4,
        kStateNothingActive = 5,
    };

    explicit CParamBackupCompareLogic(IParamPageView& view);
    ~CParamBackupCompareLogic() override;

    // Takes the selected device, shows the page and sets the factory buttons by its device type.
    void ShowPage();
    // The buttons' enabled flags and the task text; state 0 without an active set is state 5. Other
    // numbers change nothing.
    void SetTaskState(int state);

    void ButtAuslesenClick();
    void btnOpenClick();
    void ButtSpeichernClick();
    void ButtSchreibenClick();
    // 615 := 2.0: the instrument restores its stored factory setting.
    void ButtonBackupClick();
    // 615 := 1.0: the instrument stores its present parameters as the factory setting.
    void ButtonRestoreClick();
    // 615 := 3.0: the stored factory setting is deleted (no button shows it).
    void ButtonBackupDeleteClick();

    // Whether the write may go on: the file exists, and its "ModBusAddress" (247 when absent) is the
    // device's slave address or the user accepts the difference.
    bool CheckDumpModbusAddress(CDeviceNew& device, const std::string& path);
    // 1000 ms, then the bar runs from 99 down to 0.
    void FadeProgress();

    TDocParamBackupCompare& Document() { return *document_; }
    // The set the page works on; none before the first read or open.
    TDocParamDump* ActiveDump() const;
    // The serial number of the instrument a set belongs to: its own SerialNumber entry (what its tree
    // shows), else the instrument a set was read from; empty when neither tells.
    static std::string SerialOfSet(const TDocParamDump& dump);

    // ---- controls
    int TaskState = kStateNothingActive;
    std::string TaskText;
    bool ReadEnabled = true;   // ButtAuslesen, btnOpen
    bool WriteEnabled = false; // ButtSpeichern, ButtSchreiben
    int Progress = 0;
    // The instrument the active set belongs to (SerialOfSet); empty while no set is active. Set with
    // each task state, so that the page names the set it shows whichever instrument is selected.
    std::string ShownSet;
    // The instrument the active set was written into, when the page made it to copy a file's set or
    // another instrument's into that one; empty otherwise.
    std::string ShownTarget;
    // The instrument whose read was cut off while the set shown was read earlier: the page names the
    // set so, and whose read was cut, until another set becomes the active one; empty otherwise.
    std::string ShownReadCutOf;
    // The instrument a write of the active set into was cut off; empty when its last write, if any,
    // went through.
    std::string ShownWriteCutInto;
    bool FactoryEnabled = false; // GroupBoxDravo6Backup, ButtonBackup, ButtonRestore
    FileDialogOptions OpenDialog1;
    FileDialogOptions SaveDialog1;
    // The last file opened with btnOpen or saved with ButtSpeichern.
    std::string LastDumpFile;

    // The frame's sheets (PageControl1) and the main window's tabs, disabled while a set operation runs.
    std::function<void(bool)> SetPageControlEnabled;
    // The wait after the instrument's restart at the end of a write (3000 ms); tests shorten it.
    std::optional<unsigned> ResetWaitMs;

    static constexpr int kFactoryId = 615;
    static constexpr const char* kDefaultAddress = "247";

private:
    class Bracket;
    class ProgressListener;

    // The bracket around one set operation; the operation answers whether it ended normally (a
    // refusal or a cancelled dialog ends without the fade).
    void runOperation(int state, bool progressAtEnd, const std::function<bool()>& operation);
    bool readFromDevice();
    bool openFile();
    bool saveActive();
    bool writeActive();
    // Every entry the write would send, checked with the driver's conversion before anything is
    // sent: false (and the first bad one named) when one does not fit its register.
    bool checkValues(const TDocParamDump& dump, int deviceType);
    bool commitInto(TDocParamDump& dump, const std::string& device);
    // The one message of a write-back the line cut off: what the instrument confirmed, what went out
    // without a reply, and that nothing else was written.
    static std::string writeCutReport(const std::string& name, const TDocParamDump& dump, int deviceType,
                                      const CDeviceNew& device);
    // The slave address the set came from: a file set's "ModBusAddress" (247 when absent), the address
    // of the instrument a set was read from (a set made for a write keeps the address of its source).
    std::string sourceAddressOf(const TDocParamDump& dump) const;
    // Whether the write of an instrument-bound set may go on: it came from the instrument's address, or
    // the user accepts the difference.
    bool confirmSourceAddress(CDeviceNew& device, const TDocParamDump& dump);
    void factoryWrite(int question, double value, bool waitBeforeRead);
    void changed() { view_.ModelChanged(); }

    std::unique_ptr<TDocParamBackupCompare> document_;
    std::unique_ptr<ProgressListener> listener_;
    // The one message of a read or a write that stopped part-way (the line went, the instrument
    // stopped answering): what was not done, on which instrument.
    std::optional<std::string> cut_;
    // The source address of each instrument-bound set by its id.
    std::map<int, std::string> sourceAddress_;
    // The instrument each set made for a write went into, by the set's id: recorded once the write
    // went through.
    std::map<int, std::string> writtenInto_;
    // The instrument a set's last write into was cut off, by the set's id.
    std::map<int, std::string> writeCutInto_;
};

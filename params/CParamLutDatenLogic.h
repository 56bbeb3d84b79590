#pragma once
// The "LUT Daten" page without the screen: the gas tables the selected first-series instrument
// (generations 4 to 6) holds, listed by slot with the active one checked; activating, deleting,
// renaming and copying them; and the tables of the instrument's production data file with the
// transfer of one of them into a slot. Every button acts on the instrument at once, with polling
// stopped; polling, LutAccess and the transfer button come back on every path, and the first
// failure (an unconfirmed write included) ends the action with one exceptions window; a lost line
// ends a copy, a delete, a rename or an activation with one message saying what reached the slot
// instead, and the list shows what the slot then holds (read again). The Qt page
// (params/ui/TParamLutDaten) mirrors the model; the copy dialog comes through AskCopySlot.

#include "Justierung/ILutProgress.h"
#include "params/CParamBaseOptionLogic.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDeviceNew;
class TLutWalk;
namespace platform {
class ProfileFile;
}

class CParamLutDatenLogic : public CParamBaseOptionLogic {
public:
    struct Entry {
        std::string text;
        bool checked = false;
        // The slot's table as the list read it, for the device grid once the instrument measures
        // with it; empty for an empty slot or one not read.
        std::string gas;
        double range = 0.0;
        std::string unit;
    };
    // A table section of the production data file as the list shows it.
    struct DataTable {
        std::string section;
        std::string text; // section, Gas, FlowRange and FlowUnit, three blanks apart
    };

    explicit CParamLutDatenLogic(IParamPageView& view);

    // The copy dialog, shown modally: the chosen slot's item (slot - 1) when it ended with result 1,
    // nothing otherwise. Set by the form; without it nothing is copied.
    std::function<std::optional<int>()> AskCopySlot;

    // Reads both lists with polling stopped and shows the page. Failures reach the caller (polling
    // and the cursor given back first).
    void ShowPage();
    // The user selected an entry of the check list (-1 none): the button states follow.
    void SelectEntry(int index);
    void OnClick();
    // The user toggled the check box of an entry: that table becomes the active one, whatever the
    // button rules say, unless the table is empty (entry 0 excepted): then a balloon says why not.
    void OnClickCheck(int index);
    void btnLookupActivateClick();
    void btnLookupDeleteClick();
    void btnRenameClick();
    void btnUploadClick();
    void btnCopieClick();
    // The file-name field's dialog: the chosen file is shown, not used by the transfer.
    void ChooseFile();

    // "500415s05.dat" below the folder where justierung::FindProductionFile finds it ("Dravo Typ05/500/"
    // or another spelling that exists), for types 4 to 6 and a serial of digits only; nothing
    // otherwise. A folder written with backslashes only, as the default "N:\Device Data\", keeps them.
    static std::optional<std::filesystem::path> DataFilePath(const std::filesystem::path& folder,
                                                             int deviceType, const std::string& serial);
    // The sections whose name contains "LOOKUP", in file order.
    static std::vector<DataTable> LookupTables(const platform::ProfileFile& file);
    // n of a section named exactly as table n's section is written ("LOOKUP07", "LOOKUP12"); nothing
    // for any other name.
    static std::optional<int> SectionNumber(const std::string& section);

    // ---- controls
    std::vector<Entry> clbLookupActivateDeviceLUT;
    int clbItemIndex = -1;
    std::vector<DataTable> lstCalibDat;
    int lstItemIndex = -1;
    std::string JvFilenameEdit1;
    std::string JvInitialDir;
    bool btnLookupActivateEnabled = false;
    bool btnLookupDeleteEnabled = false;
    bool btnRenameEnabled = false;
    bool btnCopieEnabled = false;
    bool btnUploadEnabled = true;
    int ProgressMax = 6;
    int ProgressPos = 0;

    const std::string& DataFile() const { return dataFile_; }
    // The transfer button: not while a transfer runs, and only with a table of the file and an
    // entry of the instrument to put it in.
    bool UploadUsable() const;

    static constexpr int kFlowUnitId = 21;
    static constexpr int kFlowRangeId = 29;
    static constexpr int kGasShortId = 34;
    static constexpr int kLutAccessId = 52;
    static constexpr int kLookupIdentId = 53;
    static constexpr int kLutCountId = 58;
    static constexpr int kLutSelectId = 87;
    static constexpr int kMostEntries = 11;
    // Gas/Medium Short is an 8-byte text the instrument ends with a zero.
    static constexpr std::size_t kMostNameCharacters = 7;
    static constexpr const char* kDefaultFolder = "N:\\Device Data\\";
    static constexpr const char* kReportBefore = "GetLutBbefore.txt";
    static constexpr const char* kReportAfter = "GetLutAfter.txt";

private:
    class Progress : public ILutProgress {
    public:
        explicit Progress(CParamLutDatenLogic& page) : page_(page) {}
        void StepIt() override;

    private:
        CParamLutDatenLogic& page_;
    };

    // An entry that names no table (empty, unreadable or possibly half-written).
    static Entry textEntry(std::string text, bool checked = false);
    // The entry of a used slot as it reads now: its text and its table's gas, range and unit.
    Entry usedEntry(CDeviceNew& device, int position) const;
    // The list's entry at the position so read, its check mark kept.
    void usedEntryInto(CDeviceNew& device, int position);
    std::string emptyTableText(int position) const;
    // A slot a cut table write may have left half-written, until a whole table or a delete has gone
    // into it (CDeviceNew::tableMayBeIncomplete, kept across runs by the drivers and the table
    // writers): it is neither activated, nor copied, nor renamed, and its entry says why.
    bool isIncompleteEntry(int position) const;
    std::string incompleteText(int position) const;
    // The balloon saying that such a slot is not offered.
    void refuseIncompleteTable(int position);
    void checkOnly(int position);
    // Whether the entry stands for an empty (deleted) table.
    bool isEmptyEntry(int position) const;
    // The balloon saying that an empty table is neither activated nor copied.
    void refuseEmptyTable(int position);
    void step();
    void activate(CDeviceNew& device, int position);
    // A failed transfer leaves the bar empty and, once a block went out, the entry read again.
    void upload(CDeviceNew& device, int target);
    // The entry as the slot now reads (unreadable said so), LutAccess back on the checked table.
    void rereadEntry(CDeviceNew& device, int position);
    // rereadEntry in a walk of its own, after a cut action that may have changed the slot.
    void rereadAfterCut(CDeviceNew& device, int position);
    // The check mark on the table the instrument says it measures with; on none when that cannot be
    // read (the selection unknown).
    void rereadSelection(CDeviceNew& device);
    void copy(CDeviceNew& device, int source, int slot);
    template <class Work> void guarded(Work&& work, bool hourglass = false);
    // What the action has written so far, as the message a lost line would end it with (text number,
    // the entry): kept up as the action goes.
    void lineCut(CDeviceNew& device, int text, int position);
    // Ends the walk; an unconfirmed put-back is a failure, on a lost line one of the line.
    void putBack(TLutWalk& walk, CDeviceNew& device);

    std::string dataFolder_;
    std::string dataFile_;
    int deviceType_ = 0;
    Progress progress_{*this};
    std::string lineCutText_;
    bool lineLost_ = false;
    // An activation cut by the line left no telling which table the instrument measures with.
    bool selectionUnknown_ = false;
};

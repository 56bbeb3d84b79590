#pragma once
// The reference-device list: a document kept in "References.RefInstr" beside the executable. The main
// window keeps one instance for the program's life; readers that only need the names build a
// temporary one, open the same file, read GetDevices and delete it again. Every change is written at
// once. User-interface thread only.

#include "foundation/TDocument.h"
#include "foundation/TRefDevice.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class TDocRefDeviceList : public TDocument {
public:
    enum : int { PropSerialNumber = FirstSubclassProperty };

    // Names the file (see LocateFile); reads nothing yet.
    explicit TDocRefDeviceList(TDocument* parent = nullptr);
    ~TDocRefDeviceList() override;

    void Commit() override;
    void WriteData(std::ostream& out) override;
    // Appends the devices of the file to those already listed. A count line that is no whole number
    // throws EConvertError.
    void ReadData(std::istream& in) override;
    // Knows "SerialNumber" besides the base's names; it carries no value.
    int FindProperty(const std::string& name) const override;

    // Reads the list from the file: false (list unchanged) when the file is missing or has an empty
    // first line. A count line that is no whole number throws EConvertError.
    virtual bool OpenFile(const std::string& path);
    // "File" := DefaultFilePath + "References." + DefaultFileExt.
    virtual void LocateFile();
    // The first device whose SerialNo equals the text exactly, or nullptr. Valid until the list
    // changes.
    virtual TRefDevice* FindDevice(const std::string& serialNo);
    // The devices in list order. The list window edits them in place, then marks the document
    // modified and commits.
    virtual std::vector<TRefDevice>& GetDevices();
    // Appends {"", serialNo, "", false} without checking for a duplicate (ask FindDevice first), marks
    // the document modified and writes it. Returns the new last element.
    virtual TRefDevice& AddDevice(const std::string& serialNo);
    // Appends {"", serialNo, description, externDevice}; otherwise as AddDevice.
    virtual TRefDevice& AddDeviceWithDescription(const std::string& serialNo, const std::string& description,
                                                 bool externDevice);
    // Appends a copy of the record; otherwise as AddDevice.
    virtual TRefDevice& AppendDevice(const TRefDevice& device);
    // Removes the first device whose SerialNo equals the text (only that one), marks the document
    // modified and writes it. No match: nothing changes and nothing is written.
    virtual void DeleteDevice(const std::string& serialNo);
    // Removes the device at the index (from 0) and writes the list; nothing at or beyond the count.
    virtual void DeleteDeviceAt(std::size_t index);

    // False for a text holding a TAB, CR or LF: such a character would split the file's fields or
    // lines, so the device read back would differ from the one kept.
    static bool IsStorableText(const std::string& text);

private:
    std::vector<TRefDevice> devices_;
};

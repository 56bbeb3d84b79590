#pragma once
// The lookup document whose points are typed in or measured spot by spot in the workbench's
// hand-valve and reference-device frames. It lives in its own text file, "lookup/" + serial number +
// "_last.lookup" below the working folder, which is also its LastFile: after an adjustment the file
// holds the tables before and after it as ini sections LOOKUP00 and LOOKUP01 behind the document's
// own lines, and Undo restores the instrument from them. The first preview writes the BackupFile
// once, with the table the instrument had then.
//
// The file is 8-bit text with CR LF: a date line, a line of hyphens, nine header lines whose labels
// are 15 characters wide ("SerialNumber  :" ...), "ColumnElementList", the count and one line per
// column definition, "ElementList", the count and one line per point; the ini sections follow.
//
// Threads: as TDocLookup.

#include "Justierung/TDocLookup.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

class TDocLookupVonHand : public TDocLookup {
public:
    // Answered before the base's: the same value as property 10, stored without marking modified.
    enum : int { PropHandSerialNumber = 23 };

    // The folder the by-hand files live in, relative to the working folder.
    static constexpr const char* LookupFolder = "lookup/";

    // DefaultFileExt "lookup", DefaultFilePath LookupFolder, which is created when missing.
    explicit TDocLookupVonHand(TDocument* parent = nullptr);
    ~TDocLookupVonHand() override;

    void Commit() override;
    // The by-hand file; the LOOKUP sections the file being rewritten holds already follow the point
    // lines again, so saving never drops the undo data.
    void WriteData(std::ostream& out) override;
    // The by-hand file up to its last point line. A line where "ColumnElementList" or "ElementList"
    // belongs that is anything else throws CExceptions (text 597 twice and the word). A file that ends
    // on a point line short of its fields was cut inside it: that line gives no point, and the read
    // is marked cut short (Open fails, its conversion boxes unshown). A last line without its line
    // end is short of its fields unless the TAB our writer puts after the note ends it. Point lines
    // that end (with the file or at the tables' sections) before the count the file declares give
    // the whole points they hold.
    void ReadData(std::istream& in) override;
    // TDocument's, and when the file held fewer point lines than it declares, one box (text 2341)
    // naming the file, the count it declares and the points it holds, shown before Open returns. A
    // file the user was told of is not told of again in this run while it holds the same points.
    bool Open(const std::string& path) override;
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    // Reads the file, or with no readable file makes the default definitions and points and saves
    // them at once (false). Either way the identity comes from the selected instrument. The hourglass
    // shows meanwhile; the exception of a malformed file reaches the caller after it is off again.
    bool OpenFile(const std::string& path) override;
    // As OpenFile, from a document that has just read the file at path whole (Open) instead of
    // reading it again: its header, definitions and points move over, and the boxes its reading
    // showed are not shown twice. True.
    bool OpenFileRead(TDocLookupVonHand& read, const std::string& path);
    // SerialNumber from the selected instrument and File := LastFile; nothing without an instrument.
    void LocateFile() override;
    // TDocLookup's, then both tables into LastFile (LOOKUP00 before, LOOKUP01 after) once the adjusted
    // table went to the instrument, whatever followed.
    bool Process() override;
    // TDocLookup's, then the backup once table before was read without failure.
    bool PreViewLookup() override;
    // Whether LastFile, or BackupFile, holds a section "Lookup00".
    bool HasLastFile() override;
    bool HasBackupFile() override;

    // The eleven default definitions and the ten default points (100 % down to 0 %).
    void BuildColumnsByHand();

private:
    // What the last reading found when the point lines ended before the file's count.
    struct TFewerPoints {
        std::int32_t declared = 0;
        std::size_t held = 0;
        std::string content; // the count and the point lines read
    };

    // OpenFile's frame around the reading: the hourglass, the lookup folder, the instrument's table
    // selected before and its identity after; without a file read, the default table saved at once.
    bool open(const std::string& path, const std::function<bool()>& readFile);
    void EnsureLookupFolder() const;

    std::optional<TFewerPoints> fewerPoints_;
};

/*
 * Reads a production data file through the profile reader and fills two number-keyed maps: each
 * data section's lines go to DATA::ReadLine and each lookup section's lines to
 * LUT::setParameterFromLine. Read clears everything held before it fills the maps, and the
 * next-number calls run it once while needsReading_ is still set. GetDataSetList opens the file
 * again and leaves the held sets untouched.
 */
#include "Justierung/DatFile.h"

#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <utility>

namespace {

const char* const kClassName = "DatFile";
const char* const kSource = "Justierung/DatFile";
constexpr int kFileMissing = 479;
constexpr int kNoSections = 490;
constexpr int kFileMissingCaption = 518;

const std::string kDataPrefix = "DATA";
const std::string kLookupPrefix = "LOOKUP";

// Only the text's ASCII letters are raised to upper case, so the prefix must be given in upper
// case; "data3" matches "DATA".
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The first characters of a UTF-8 text, never cutting one in two.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < text.size(); ++n) {
        ++end;
        // Bytes of the form 10xxxxxx continue a character, so end stops only on a lead byte: for
        // "ü12" and count 3, end is 4 and nothing is cut.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

// The highest key + 1, -1 for none; it stops at the largest int rather than running over.
template <class Map> int nextNumber(const Map& map) {
    if (map.empty())
        return -1;
    // The map is ordered, so rbegin holds the highest key: keys {0, 3} give 4.
    const int highest = map.rbegin()->first;
    return highest == std::numeric_limits<int>::max() ? highest : highest + 1;
}

} // namespace

DatFile::DatFile(std::string fileName) : fileName_(std::move(fileName)) {}

bool DatFile::DataSectionNumber(const std::string& name, int& number) {
    if (!startsWithIgnoringCase(name, kDataPrefix))
        return false;
    const char* first = name.data() + kDataPrefix.size();
    const char* last = name.data() + name.size();
    if (first == last) {
        number = 0;
        return true;
    }
    // This check keeps a sign out, since from_chars would read "DATA-1" as -1.
    for (const char* c = first; c != last; ++c)
        if (*c < '0' || *c > '9')
            return false;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Too many digits, as in "DATA99999999999", give result_out_of_range and so no data section.
    if (error != std::errc() || end != last)
        return false;
    number = value;
    return true;
}

void DatFile::Read() {
    std::error_code error;
    // With the error_code overload, a failed check counts as a missing file instead of throwing.
    if (!std::filesystem::exists(fileName_, error)) {
        Screen().messageBox(GetText(kFileMissing), GetText(kFileMissingCaption), MsgButtons::Ok,
                            MsgIcon::None);
        return;
    }
    const platform::ProfileFile ini = platform::ProfileFile::read(fileName_);
    sections_.clear();
    values_.clear();
    dataSets_.clear();
    luts_.clear();

    // values_ is overwritten for every section, so after the loop it holds only the last section's
    // lines.
    sections_ = ini.sections();
    for (const std::string& section : sections_) {
        values_ = ini.sectionLines(section);
        int number = 0;
        if (DataSectionNumber(section, number)) {
            // "DATA" alone shows the conversion box of its empty number, as it always did.
            if (section.size() == kDataPrefix.size())
                number = TextToInt(std::string());
            DATA data;
            for (const std::string& line : values_)
                data.ReadLine(line);
            data.SetNumber(number);
            // Names that differ only in case or leading zeros, such as "DATA3" and "data03", share
            // number 3; the later section replaces the earlier one.
            dataSets_.insert_or_assign(number, std::move(data));
        } else if (startsWithIgnoringCase(section, kLookupPrefix)) {
            number = TextToInt(section.substr(kLookupPrefix.size()));
            LUT table;
            for (const std::string& line : values_)
                table.setParameterFromLine(line);
            table.setTableNumber(number);
            luts_.insert_or_assign(number, std::move(table));
        }
    }
    // By now the maps are already cleared, and needsReading_ stays true, so the next GetNext call
    // reads the file again.
    if (sections_.empty())
        throw CExceptions(GetText(kNoSections) + fileName_, kClassName, kSource, __LINE__, 0);
    needsReading_ = false;
}

std::vector<std::string> DatFile::GetDataSetList() const {
    std::vector<std::string> list;
    const platform::ProfileFile ini = platform::ProfileFile::read(fileName_);
    for (const std::string& section : ini.sections()) {
        int number = 0;
        // A section without "Mode" reads "" here and is skipped along with every other non-flow
        // set.
        if (!DataSectionNumber(section, number) || ini.readString(section, "Mode", "") != "Flow")
            continue;
        const std::string flowDevice = ini.readString(section, "FlowDevice", "");
        const auto semicolon = flowDevice.find(';');
        // Without a ";" the first item is empty, and the entry ends in two blanks and " ln/min".
        const std::string first =
            semicolon == std::string::npos ? std::string() : flowDevice.substr(0, semicolon);
        list.push_back(section + "  " + ini.readString(section, "Date", "") + "  " +
                       firstCharacters(first, 3) + " ln/min");
    }
    return list;
}

int DatFile::GetNextLutNumber() {
    if (needsReading_)
        Read();
    return nextNumber(luts_);
}

int DatFile::GetNextDataNumber() {
    if (needsReading_)
        Read();
    return nextNumber(dataSets_);
}

DATA* DatFile::GetDataSet(int number) {
    const auto it = dataSets_.find(number);
    // The pointer refers to a map node; it stays valid until the next Read clears dataSets_.
    return it == dataSets_.end() ? nullptr : &it->second;
}

// The by-hand lookup file (TDocLookupVonHand), read through the document's file decoding as the
// workbench opens it, with no instrument selected. A line where a mark belongs that is anything else
// is the reader's CExceptions. What it writes must read back to a document that writes the same
// text again, except that a text header value loses what precedes its first TAB at every reading.
// That text cut at a byte of its last point line short of the TAB that closes its note (a byte the
// input picks) is not read whole; cut where that line starts, it reads with one point less and one box
// naming the count it declares and the points it holds (none when read so again); cut after that TAB,
// it reads whole.

#include "FuzzProgramFolder.h"
#include "Justierung/TDocLookupVonHand.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "support/FakeScreenServices.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {
FuzzProgramFolder* folder = nullptr;
FakeScreenServices* screen = nullptr;

std::string written(TDocLookupVonHand& doc) {
    std::ostringstream out;
    doc.WriteData(out);
    return out.str();
}

void read(TDocLookupVonHand& doc, const std::string& text) {
    std::istringstream in(text);
    doc.ReadData(in);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The lines of Media, Unit, OperatorsName and CreationDate, counted from 0; their labels are 15 wide.
bool isTextHeaderLine(std::size_t index) {
    return index == 3 || index == 7 || index == 9 || index == 10;
}

std::string readAgain(const std::string& line) {
    std::string value = line.substr(15);
    if (const auto tab = value.find('\t'); tab != std::string::npos)
        value.erase(0, tab + 1);
    return line.substr(0, 15) + value;
}

// Whether the document's own file opens from these bytes, its points then, and how many boxes told
// that it holds `held` of `declared` points.
bool opens(const std::string& bytes, std::size_t& points, std::size_t declared, std::size_t held,
           std::size_t& toldShort) {
    const std::string relative = "lookup/cut.lookup";
    folder->writeBytes(relative, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const std::string path = (folder->folder() / relative).string();
    TDocLookupVonHand doc;
    screen->clear();
    const bool read = doc.Open(path);
    const std::string told = FormatIntegers(
        GetText(2341), {path, static_cast<long long>(declared), static_cast<long long>(held)});
    const std::vector<FakeScreenServices::Box> boxes = screen->boxes();
    toldShort = static_cast<std::size_t>(
        std::count_if(boxes.begin(), boxes.end(), [&](const auto& box) { return box.text == told; }));
    if (!read)
        return false;
    points = doc.GetElementList().size();
    return true;
}

// The program's own text cut inside and at the start of its last point line.
void checkCuts(const std::string& text, std::size_t points, std::uint8_t pick) {
    if (points == 0)
        return;
    const std::size_t marks = text.find("\nElementList\n");
    if (marks == std::string::npos)
        std::abort();
    // The count's line, then the point lines; the last starts after the last line end but one.
    if (text.empty() || text.back() != '\n')
        std::abort();
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
    // The TAB after the note: the line's twelfth, its last character.
    std::size_t closing = last;
    for (int tab = 0; tab < 12; ++tab) {
        closing = text.find('\t', closing);
        if (closing == std::string::npos)
            std::abort();
        ++closing;
    }
    --closing;
    if (closing != text.size() - 2)
        std::abort();
    std::size_t read = 0;
    std::size_t told = 0;
    if (opens(text.substr(0, last + 1 + pick % (closing - last)), read, points, points, told) || told != 0)
        std::abort();
    // Read whole, the file is no longer one the user was told of: cut short again, it is told again,
    // once.
    if (!opens(text.substr(0, closing + 1), read, points, points, told) || read != points)
        std::abort();
    if (!opens(text.substr(0, last), read, points, points - 1, told) || read != points - 1 || told != 1)
        std::abort();
    if (!opens(text.substr(0, last), read, points, points - 1, told) || read != points - 1 || told != 0)
        std::abort();
}

bool writesTheSameAgain(const std::string& first, const std::string& second) {
    const std::vector<std::string> a = lines(first);
    const std::vector<std::string> b = lines(second);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (b[i] != (isTextHeaderLine(i) ? readAgain(a[i]) : a[i]))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    folder = &programFolder;
    static FakeScreenServices fakeScreen;
    screen = &fakeScreen;
    // The document makes its "lookup/" folder below the working folder: the target's own.
    std::filesystem::current_path(programFolder.folder());
    SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen->clear();
    folder->writeBytes("lookup/input.lookup", data, size);
    const std::string path = (folder->folder() / "lookup" / "input.lookup").string();
    TDocLookupVonHand doc;
    try {
        if (!doc.OpenFile(path))
            return 0;
    } catch (const CExceptions&) {
        return 0;
    }
    doc.HasLastFile();

    // The first text carries the input file's table sections behind the points; the reader skips them.
    TDocLookupVonHand second;
    read(second, written(doc));
    const std::string text = written(second);
    TDocLookupVonHand third;
    read(third, text);
    if (!writesTheSameAgain(text, written(third)))
        std::abort();
    checkCuts(text, second.GetElementList().size(), size > 0 ? data[size - 1] : 0);
    return 0;
}

// The lookup-table page's Transfer, Copy, Delete and Rename with the line lost at each of their requests: the
// line pulled out before the request goes (the simulator's pty gone) or the instrument falling silent
// after it carried the request out. Whatever the cut, the user gets at most one line-gone box, no
// exceptions window, and one message in the language set that names the instrument and the slot and
// says what was written into it: nothing, only the accesses a copy moves to read its source, perhaps
// part (a write never confirmed), or all of what the message lists. Which message is right for a cut follows from the operation's own requests, taken
// from a run with the line intact. Delete and Rename are cut at every request. Transfer and Copy are
// long: pulled out, they are cut around each of their write runs and at each of their LutAccess writes;
// fallen silent (each cut then waits out every later request's reply time), on each side of each
// message's boundary. A transfer or a copy cut where it leaves the slot possibly half-written leaves
// every way of choosing the slot's table (the register tool's LutSelect among them) refusing it without
// a request. The copy also runs on
// generation 6. With TARVO_LUT_EVERY_CUT set in the environment the actions are cut at every request
// instead, for runs by hand (on a loaded machine, say), which print how many cuts were told as what.
// Every writer of a table (the page's transfer and copy, the adjust tab's write, the lookup document's
// undo, the backup page's write-back) cut in the middle of its blocks both ways leaves the slot not
// offered until a whole table or a delete went into it, also after a restart; every source that
// writes a table has its row there. Where the instrument measures with the slot the cut left (the
// adjustment's, the undo's, a set that selects it), the cut's one message names the slot and the way
// back to a whole table, and that way back (the adjust tab's "Default", the set written again) makes
// it whole. After a whole transfer or copy into such a slot, the list is the list a fresh showing
// reads. Behind every message of the page (and of the range page's gas list) the page is already the
// page after the action, as its form shows it.

#include "Justierung/JustierungWait.h"
#include "Justierung/LookupDocTestSupport.h"
#include "Justierung/TDocLookupVonHand.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/CParamAdjustRangeLogic.h"
#include "params/CParamBackupCompareLogic.h"
#include "params/CParamLutDatenLogic.h"
#include "params/PageWait.h"
#include "params/ShortWaitsInLanguage.h"
#include "params/ShownLutPage.h"
#include "platform/Clock.h"
#include "shell/CRegisterToolLogic.h"
#include "shell/CatchPattern.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/InstrumentLineCut.h"
#include "support/SourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace shell_LineLostOnTheLutPage_itest {

namespace {

enum class Loss { Killed, Silent };
enum class Action { Transfer, Copy, Delete, Rename };

const char* const kSerial = InstrumentLineCut::kSerial;
// The entry deleted or renamed (table 3), and the slot the active entry 0 is copied into (and the
// data file's table transferred into).
constexpr int kEntry = 2;
constexpr int kCopySlot = 3;
constexpr const char* kNewName = "N2x";

struct LutCase {
    Action action;
    Loss loss;
    const char* language;
    // The instrument's firmware: its generation's driver.
    const char* version = "5.4.15";
};

std::ostream& operator<<(std::ostream& out, const LutCase& c) {
    static const char* const names[] = {"Transfer", "Copy", "Delete", "Rename"};
    return out << names[static_cast<int>(c.action)] << (c.loss == Loss::Killed ? " killed " : " silent ")
               << c.language << " " << c.version;
}

class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

// The page's form as far as these tests look at it: what it shows is what the model held when it last
// said it changed.
class FormView : public IParamPageView {
public:
    void watch(const CParamLutDatenLogic& page) { page_ = &page; }
    void ShowPageView() override { ModelChanged(); }
    void ModelChanged() override {
        if (page_)
            shown = ShownOf(*page_);
    }
    ShownLutPage shown;

private:
    const CParamLutDatenLogic* page_ = nullptr;
};

// One instrument on a line of its own, the page shown on it, the action run with the line lost at
// request `cut` of the action (none: intact). A fresh line and instrument per run.
class LineRun {
public:
    LineRun(const BuiltProgramFolder& program, FakeMainWindowServices& window, Loss loss,
            const char* version = "5.4.15")
        : program_(program), window_(window), loss_(loss), line_(program_, instrumentOf(version)) {
        view.watch(page);
    }

    static InstrumentLineCut::Instrument instrumentOf(const char* version) {
        InstrumentLineCut::Instrument instrument;
        instrument.version = version;
        return instrument;
    }

    // The page shown (not watched) with tables 3 and 4 filled, table 1 selected and accessed.
    void showPage() {
        const std::filesystem::path dataFolder = program_.workFolder() / "devicedata";
        window_.settings.writeString("Produktion", "DeviceDatPath", dataFolder.string());
        // The instrument's data file with one table to transfer.
        const std::filesystem::path file =
            dataFolder / "Dravo typ05" / "500" / (std::string(kSerial) + "s05.dat");
        std::filesystem::create_directories(file.parent_path());
        std::string points;
        for (int i = 0; i < 256; ++i)
            points += std::to_string(7 * i - 900) + ";";
        std::ofstream(file, std::ios::binary)
            << "[LOOKUP03]\r\nLookupIdent=1003\r\nLookupInfo=15360\r\nGas=Xe\r\nFlowRange=30\r\n"
            << "FlowUnit=ln/min\r\nLookupTicks=" << points << "\r\nFlowTicks_0x4000=" << points
            << "\r\nFlowTicks_0xC000=" << points << "\r\n";
        device->setSerialNumber(kSerial, false);
        device->unlock();
        for (const auto& [id, value] : std::vector<std::pair<int, std::string>>{
                 {58, "6"}, {52, "3"}, {53, "4711"}, {34, "He"}, {52, "4"}, {53, "4712"}, {34, "Ne"}, {87, "1"},
                 {52, "1"}})
            ASSERT_TRUE(device->setValue(id, value, true)) << id;
        page.ShowPage();
        ASSERT_EQ(page.clbLookupActivateDeviceLUT.size(), 6u);
    }

    // From here on the requests are counted; the line is lost at the one numbered `cut`, or before
    // the first when `lostBefore`.
    void watch(std::optional<std::size_t> cut) {
        const LineLoss loss = loss_ == Loss::Killed ? LineLoss::PulledOut : LineLoss::Silent;
        line_.watch(cut, loss);
        if (lostBefore)
            line_.lose(loss);
    }
    bool lostBefore = false;
    void stopWatching() { line_.endWatch(); }

    std::vector<sim::ModbusRequest> requests() const { return line_.requests(); }
    void clearRequests() { line_.clearRequests(); }
    // The line back, the instrument answering.
    bool restore() { return line_.restore(); }
    std::string linkPath() const { return line_.linkPath(); }
    std::uint16_t registerOf(int id) const { return line_.simulated()->registerOf(id)->address; }

private:
    const BuiltProgramFolder& program_;
    FakeMainWindowServices& window_;
    Loss loss_;
    InstrumentLineCut line_;

public:
    std::shared_ptr<CDeviceNew> device = line_.device();
    FormView view;
    CParamLutDatenLogic page{view};
};

std::string IncompleteEntry(int entry) {
    return FormatIntegers(GetText(2140), {static_cast<long long>(entry)});
}

// A test of the page in the case's language, the waits of drivers, tables and pages cut short.
template <class Case> class OnTheLutPage : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        program.enter(window.settings);
        waits.emplace(this->GetParam().language);
    }

    void TearDown() override {
        waits.reset();
        program.leave();
    }

    std::string boxTexts() const { return linecut::BoxTexts(screen); }

    // Every way of choosing the entry's table to measure with, on the line back: the page's Activate
    // and check box, the range page's gas list (which lists a slot with an ident only), the register
    // tool's write of LutSelect by its key name and by its address. Empty when each sent nothing and
    // refused once, saying that the slot may hold an incomplete table: the pages in a balloon, the
    // register tool in its box.
    std::string choosersRefuse(LineRun& run, int entry) {
        std::ostringstream wrong;
        run.device->setDeviceIsOn(true);
        CParamLutDatenLogic& page = run.page;
        page.ShowPage();
        // The entry keeps the mark it has: checked only while the instrument measures with it.
        const bool checked = page.clbLookupActivateDeviceLUT[static_cast<std::size_t>(entry)].checked;
        QuietView view;
        CParamAdjustRangeLogic range(view);
        range.ShowPage();
        int listed = -1;
        for (std::size_t i = 0; i < range.GasEntries.size(); ++i)
            if (range.GasEntries[i].rfind(std::to_string(entry) + ":", 0) == 0)
                listed = static_cast<int>(i);
        screen.clear();
        const std::size_t before = screen.balloons().size();
        run.clearRequests();
        page.SelectEntry(entry);
        page.btnLookupActivateClick();
        page.OnClickCheck(entry);
        if (listed >= 0)
            range.OnLutChange(listed);
        const std::string table = std::to_string(entry + 1);
        CRegisterToolLogic byName(run.device.get());
        byName.FormCreate();
        const auto key = std::find(byName.keyNames.begin(), byName.keyNames.end(), "LutSelect");
        if (key == byName.keyNames.end())
            wrong << "no key name LutSelect; ";
        else
            byName.cbCmdCodeChange(static_cast<int>(key - byName.keyNames.begin()));
        byName.value = table;
        byName.bWriteClick();
        CRegisterToolLogic byAddress(run.device.get());
        byAddress.FormCreate();
        byAddress.SetKeyNameMode(false);
        byAddress.eRegAdrDecChange(std::to_string(run.registerOf(87)));
        byAddress.SetDataType(4);
        byAddress.value = table;
        byAddress.bWriteClick();
        if (!run.requests().empty())
            wrong << run.requests().size() << " requests; ";
        const std::size_t choices = listed >= 0 ? 3 : 2;
        auto balloons = screen.balloons();
        balloons.erase(balloons.begin(), balloons.begin() + static_cast<std::ptrdiff_t>(before));
        if (balloons.size() != choices)
            wrong << balloons.size() << " balloons for " << choices << " choices; ";
        for (const auto& balloon : balloons)
            if (balloon.text != IncompleteEntry(entry))
                wrong << "balloon \"" << balloon.text << "\"; ";
        const std::string refusal =
            FormatIntegers(GetText(2229), {static_cast<long long>(entry + 1), static_cast<long long>(entry)});
        const auto& boxes = screen.boxes();
        if (boxes.size() != 2 || !screen.exceptionsWindows().empty() ||
            std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.text != refusal; }))
            wrong << "the register tool's boxes: " << boxTexts();
        if (page.clbLookupActivateDeviceLUT[static_cast<std::size_t>(entry)].checked != checked)
            wrong << "entry's mark changed; ";
        return wrong.str();
    }

    BuiltProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::optional<ShortWaitsInLanguage> waits;
};

class LineLostOnTheLutPage : public OnTheLutPage<LutCase> {
protected:

    // Runs the action as its button does, the line lost at `cut`; true when it went through.
    bool act(LineRun& run, std::optional<std::size_t> cut) {
        prepare(run, GetParam().action);
        screen.clear();
        run.watch(cut);
        return click(run, GetParam().action);
    }

    // The page shown and the action's entry chosen.
    static void prepare(LineRun& run, Action action) {
        run.showPage();
        run.page.SelectEntry(action == Action::Copy ? 0 : action == Action::Transfer ? kCopySlot : kEntry);
    }

    // The action's button; true when it went through.
    bool click(LineRun& run, Action action) {
        try {
            switch (action) {
            case Action::Transfer:
                run.page.lstItemIndex = 0;
                screen.answer(MsgResult::Yes);
                run.page.btnUploadClick();
                break;
            case Action::Copy:
                run.page.AskCopySlot = [] { return std::optional<int>(kCopySlot); };
                run.page.btnCopieClick();
                break;
            case Action::Delete:
                screen.answer(MsgResult::Yes);
                run.page.btnLookupDeleteClick();
                break;
            case Action::Rename:
                screen.answerInput(std::string(kNewName));
                run.page.btnRenameClick();
                break;
            }
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TParamLutDaten", EXC_WHERE);
        }
        run.stopWatching();
        const auto& entries = run.page.clbLookupActivateDeviceLUT;
        if (!screen.exceptionsWindows().empty())
            return false;
        switch (action) {
        case Action::Transfer:
        case Action::Copy:
            return entries[kCopySlot].checked;
        case Action::Delete:
            return entries[kEntry].text == std::to_string(kEntry) + ": " + GetText(958);
        case Action::Rename:
            return entries[kEntry].text.rfind(std::to_string(kEntry) + ": " + kNewName, 0) == 0;
        }
        return false;
    }

    // What the intact run's requests tell about the message each cut must give.
    struct Landmarks {
        std::size_t count = 0;
        std::vector<std::size_t> cuts;
        // Transfer, Copy: the first request of the table's sending (from there the slot may hold
        // part of a table), the last write of the table's sending (its info word), the copy's own
        // ident write or the transfer's selection of the slot. Delete, Rename: the ident or name write.
        std::size_t firstSent = 0;
        std::size_t tableEnd = 0;
        std::size_t written = 0;
        // Transfer, Copy: the write that selects the slot (LutSelect); from its confirmation on the
        // instrument measures with the slot.
        std::size_t selected = 0;
        // The writes before the table's sending but the unlock: the copy's reads of its source move
        // the table and PID set accesses.
        std::vector<std::size_t> accessWrites;
    };

    Landmarks landmarks(const std::vector<sim::ModbusRequest>& log, LineRun& run) const {
        Landmarks marks;
        marks.count = log.size();
        const auto isWrite = [&](std::size_t i) { return log[i].function == 6 || log[i].function == 16; };
        const auto writes = [&](std::size_t i, int id) { return isWrite(i) && log[i].start == run.registerOf(id); };
        std::vector<std::size_t> identWrites;
        const int writtenId = GetParam().action == Action::Rename     ? 34
                              : GetParam().action == Action::Transfer ? 87
                                                                      : 53;
        for (std::size_t i = 0; i < log.size(); ++i)
            if (writes(i, writtenId))
                identWrites.push_back(i);
        EXPECT_FALSE(identWrites.empty());
        if (identWrites.empty())
            return marks;
        marks.written = identWrites.back();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (writes(i, 87))
                marks.selected = i;
        if (GetParam().action == Action::Delete || GetParam().action == Action::Rename) {
            for (std::size_t i = 0; i < log.size(); ++i)
                marks.cuts.push_back(i);
            return marks;
        }
        // The table's sending starts with LutAccess on the slot, ahead of the first block of 55.
        std::size_t firstBlock = log.size();
        for (std::size_t i = 0; i < log.size() && firstBlock == log.size(); ++i)
            if (writes(i, 55))
                firstBlock = i;
        marks.firstSent = firstBlock;
        while (marks.firstSent > 0 && !writes(marks.firstSent, 52))
            --marks.firstSent;
        // The table's sending ends with its info word; the copy's own ident write or the transfer's
        // selection comes after it.
        for (std::size_t i = marks.firstSent; i < marks.written; ++i)
            if (writes(i, 54))
                marks.tableEnd = i;
        EXPECT_GT(marks.tableEnd, marks.firstSent);
        for (std::size_t i = 0; i < marks.firstSent; ++i)
            if (isWrite(i) && !writes(i, 86))
                marks.accessWrites.push_back(i);
        // The transfer's "nothing written" holds only while nothing but the unlock precedes its table.
        if (GetParam().action == Action::Transfer) {
            EXPECT_TRUE(marks.accessWrites.empty()) << marks.accessWrites.size() << " writes before the table";
        }
        std::set<std::size_t> cuts;
        if (GetParam().loss == Loss::Silent) {
            // Each silent cut waits out the reply time of every request that follows it: the
            // instrument falls silent on each side of each message's boundary.
            for (std::size_t mark : {marks.firstSent, marks.tableEnd, marks.written})
                for (std::size_t cut : {mark - 1, mark, mark + 1})
                    if (cut < log.size())
                        cuts.insert(cut);
            cuts.insert(log.size() - 1);
            cuts.insert(0);
            marks.cuts.assign(cuts.begin(), cuts.end());
            return marks;
        }
        // A write run: writes with at most four other requests between them (a table's blocks, the
        // parameters one by one, the PID sets read or written set by set through their selector).
        std::size_t runStart = log.size();
        std::size_t lastWrite = 0;
        const auto closeRun = [&] {
            if (runStart == log.size())
                return;
            for (std::size_t cut : {runStart - 1, runStart, lastWrite, lastWrite + 1})
                if (cut < log.size())
                    cuts.insert(cut);
            runStart = log.size();
        };
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (!isWrite(i))
                continue;
            if (runStart != log.size() && i > lastWrite + 5)
                closeRun();
            if (runStart == log.size())
                runStart = i;
            lastWrite = i;
            if (writes(i, 52))
                cuts.insert(i);
        }
        closeRun();
        // The source's reads before anything is written: the first and the last.
        cuts.insert(0);
        marks.cuts.assign(cuts.begin(), cuts.end());
        return marks;
    }

    // The text a cut at request `cut` must give.
    std::string expected(const Landmarks& marks, std::size_t cut) const {
        int text = 0;
        switch (GetParam().action) {
        case Action::Transfer:
        case Action::Copy: {
            // Nothing sent; inside the table; the table sent, not all confirmed; all written.
            const std::array<int, 4> texts = GetParam().action == Action::Transfer
                                                 ? std::array<int, 4>{1895, 1699, 1896, 1897}
                                                 : std::array<int, 4>{1882, 1883, 1884, 1885};
            text = texts[cut < marks.firstSent   ? 0
                         : cut <= marks.tableEnd ? 1
                         : cut <= marks.written  ? 2
                                                 : 3];
            // Cut before the table, once an access write went out: the cut request too went out whole,
            // without a reply.
            const bool accessWritten = std::any_of(marks.accessWrites.begin(), marks.accessWrites.end(),
                                                   [&](std::size_t i) { return i <= cut; });
            if (cut < marks.firstSent && accessWritten)
                text = 2230;
            break;
        }
        case Action::Delete:
            text = cut < marks.written ? 1886 : cut == marks.written ? 1887 : 1888;
            break;
        case Action::Rename:
            text = cut < marks.written ? 1889 : cut == marks.written ? 1890 : 1891;
            break;
        }
        const long long slot =
            GetParam().action == Action::Copy || GetParam().action == Action::Transfer ? kCopySlot : kEntry;
        return FormatIntegers(GetText(text), {std::string(kSerial), slot});
    }

    static std::string incompleteEntry() { return IncompleteEntry(kCopySlot); }
    // Whether the environment asks for a cut at every request (TARVO_LUT_EVERY_CUT), for runs by hand.
    static bool everyCut() { return std::getenv("TARVO_LUT_EVERY_CUT") != nullptr; }
};

TEST_P(LineLostOnTheLutPage, EveryCutGivesOneMessageSayingWhatWasWrittenIntoTheSlot) {
    Landmarks marks;
    {
        LineRun intact(program, window, GetParam().loss, GetParam().version);
        ASSERT_TRUE(act(intact, std::nullopt)) << boxTexts();
        marks = landmarks(intact.requests(), intact);
    }
    ASSERT_FALSE(marks.cuts.empty());
    if (everyCut()) {
        marks.cuts.clear();
        for (std::size_t cut = 0; cut < marks.count; ++cut)
            marks.cuts.push_back(cut);
    }
    std::size_t toldAsCut = 0;
    std::size_t unknownFailures = 0;
    for (std::size_t cut : marks.cuts) {
        SCOPED_TRACE("cut at request " + std::to_string(cut) + " of " + std::to_string(marks.count));
        LineRun run(program, window, GetParam().loss, GetParam().version);
        // What the page shows as the action's message opens (the port's line-gone box comes before).
        std::optional<ShownLutPage> behindMessage;
        screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
            if (!behindMessage && box.caption == GetText(103))
                behindMessage = run.view.shown;
        };
        // A delete, a rename or a selection of the slot whose write was confirmed did reach the
        // instrument, and the list says so (the slot checked once the instrument measures with it).
        const bool done = act(run, cut);
        screen.onMessageBox = nullptr;
        // Behind its message the page is the page after the action: each entry as the action left it,
        // the mark where the instrument's selection is known to be, the buttons those entries offer.
        const ShownLutPage after = ShownOf(run.page);
        if (behindMessage) {
            EXPECT_EQ(*behindMessage, after) << "behind the message";
        }
        EXPECT_EQ(run.view.shown, after) << "shown once the action ended";
        // A copy or transfer cut inside its table: the slot's entry says it may hold part of one.
        if ((GetParam().action == Action::Copy || GetParam().action == Action::Transfer) &&
            cut >= marks.firstSent && cut <= marks.tableEnd) {
            EXPECT_EQ(after.entries[kCopySlot].first, incompleteEntry());
        }
        const bool selects = GetParam().action == Action::Copy || GetParam().action == Action::Transfer;
        EXPECT_EQ(done, selects ? cut > marks.selected : cut > marks.written) << boxTexts();
        linecut::PollAsTheGridDoes(window);
        int lineGone = 0;
        std::vector<std::string> messages;
        for (const auto& box : screen.boxes()) {
            if (box.caption == GetText(679))
                ++lineGone;
            else if (box.buttons == MsgButtons::Ok && !linecut::FilesNotice(box) && !linecut::SwitchOffBox(box))
                messages.push_back(box.text);
        }
        EXPECT_LE(lineGone, GetParam().loss == Loss::Killed ? 1 : 0) << boxTexts();
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << boxTexts();
        EXPECT_EQ(messages.size(), 1u) << boxTexts();
        if (!messages.empty()) {
            EXPECT_EQ(messages.front(), expected(marks, cut)) << boxTexts();
        }
        toldAsCut += messages.size() == 1 && messages.front() == expected(marks, cut) ? 1 : 0;
        unknownFailures += boxTexts().find(GetText(481)) != std::string::npos ? 1 : 0;
        if (GetParam().action == Action::Copy || GetParam().action == Action::Transfer) {
            EXPECT_EQ(run.page.ProgressPos, 0) << "the bar left part-way";
        }
        if (GetParam().action == Action::Transfer && cut >= marks.firstSent && cut <= marks.tableEnd) {
            // The slot may hold part of the table: the list says so, and offers it for nothing but
            // deleting.
            run.page.SelectEntry(kCopySlot);
            EXPECT_EQ(run.page.clbLookupActivateDeviceLUT[kCopySlot].text, incompleteEntry());
            EXPECT_FALSE(run.page.btnLookupActivateEnabled);
            EXPECT_FALSE(run.page.btnCopieEnabled);
            EXPECT_FALSE(run.page.btnRenameEnabled);
            EXPECT_TRUE(run.page.btnLookupDeleteEnabled);
        }
        // Wherever the cut leaves the slot in the record, no way of choosing it writes anything.
        if ((GetParam().action == Action::Transfer || GetParam().action == Action::Copy) &&
            run.device->tableMayBeIncomplete(kCopySlot + 1)) {
            ASSERT_TRUE(run.restore());
            EXPECT_EQ(choosersRefuse(run, kCopySlot), "");
        }
    }
    // What a run by hand over every cut reports.
    if (everyCut())
            std::cout << marks.cuts.size() << " cuts of " << marks.count << " requests: " << toldAsCut
                  << " told as the cut they were, " << unknownFailures << " as an unknown failure\n";
}

// The line gone between the page's showing and the click: every action meets it on a request it cannot
// send, and tells it as a cut before its first request, in its one message; a line pulled out is told
// before it, in the one line-gone box the port gives as the request fails.
TEST_P(LineLostOnTheLutPage, ALineGoneBeforeTheClickGivesTheActionsOneMessage) {
    Landmarks marks;
    {
        LineRun intact(program, window, GetParam().loss, GetParam().version);
        ASSERT_TRUE(act(intact, std::nullopt)) << boxTexts();
        marks = landmarks(intact.requests(), intact);
    }
    LineRun run(program, window, GetParam().loss, GetParam().version);
    run.lostBefore = true;
    EXPECT_FALSE(act(run, std::nullopt)) << boxTexts();
    std::vector<std::string> shown;
    for (const auto& box : screen.boxes())
        if (!linecut::FilesNotice(box) && box.buttons == MsgButtons::Ok)
            shown.push_back(linecut::LineGoneBox(box, run.linkPath()) ? std::string("line gone") : box.text);
    // A line pulled out is told first, as in every operation; a silent one is the action's alone.
    std::vector<std::string> told{expected(marks, 0)};
    if (GetParam().loss == Loss::Killed)
        told.insert(told.begin(), "line gone");
    EXPECT_EQ(shown, told) << boxTexts();
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << boxTexts();
}

// A transfer cut inside the table, the line back, the page shown again: the slot still says it may hold
// part of a table, and no click activates, renames or copies it (nothing goes to the instrument); once
// a whole table went into it, it is offered again.
class UnreadableSlot : public LineLostOnTheLutPage {
protected:
    // The transfer cut halfway between its first block and the table's end (found on an intact run),
    // then the line back and the instrument switched on again.
    void cutInsideTheTable(std::unique_ptr<LineRun>& run) {
        Landmarks marks;
        {
            LineRun intact(program, window, GetParam().loss, GetParam().version);
            ASSERT_TRUE(act(intact, std::nullopt)) << boxTexts();
            marks = landmarks(intact.requests(), intact);
        }
        run = std::make_unique<LineRun>(program, window, GetParam().loss, GetParam().version);
        ASSERT_FALSE(act(*run, (marks.firstSent + marks.tableEnd) / 2)) << boxTexts();
        ASSERT_TRUE(run->restore());
        run->device->setDeviceIsOn(true);
    }
};

TEST_P(UnreadableSlot, UnreadableSlotIsNotOffered) {
    std::unique_ptr<LineRun> cut;
    ASSERT_NO_FATAL_FAILURE(cutInsideTheTable(cut));
    LineRun& run = *cut;
    CParamLutDatenLogic& page = run.page;
    page.ShowPage();
    ASSERT_EQ(page.clbLookupActivateDeviceLUT.size(), 6u);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[kCopySlot].text, incompleteEntry());
    page.SelectEntry(kCopySlot);
    EXPECT_FALSE(page.btnLookupActivateEnabled);
    EXPECT_FALSE(page.btnRenameEnabled);
    EXPECT_TRUE(page.btnLookupDeleteEnabled);

    // Each as its click runs it.
    run.clearRequests();
    page.btnLookupActivateClick();
    page.OnClickCheck(kCopySlot);
    screen.answerInput(std::string(kNewName));
    page.SelectEntry(kCopySlot);
    page.btnRenameClick();
    page.AskCopySlot = [] { return std::optional<int>(4); };
    page.SelectEntry(kCopySlot);
    page.btnCopieClick();
    EXPECT_TRUE(run.requests().empty()) << run.requests().size() << " requests";
    EXPECT_FALSE(page.clbLookupActivateDeviceLUT[kCopySlot].checked);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[kCopySlot].text, incompleteEntry());
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << boxTexts();

    // A whole transfer into the slot; table 1 active again, the slot is offered.
    screen.clear();
    screen.answer(MsgResult::Yes);
    page.SelectEntry(kCopySlot);
    page.lstItemIndex = 0;
    page.btnUploadClick();
    ASSERT_TRUE(page.clbLookupActivateDeviceLUT[kCopySlot].checked) << boxTexts();
    page.OnClickCheck(0);
    page.ShowPage();
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[kCopySlot].text.rfind(std::to_string(kCopySlot) + ": Xe, ", 0), 0u)
        << page.clbLookupActivateDeviceLUT[kCopySlot].text;
    page.SelectEntry(kCopySlot);
    EXPECT_TRUE(page.btnLookupActivateEnabled);
    EXPECT_TRUE(page.btnRenameEnabled);
    run.clearRequests();
    page.btnLookupActivateClick();
    EXPECT_FALSE(run.requests().empty());
    EXPECT_EQ(run.device->getValueAsInt(87, true), kCopySlot + 1) << "the instrument's selection";
    EXPECT_TRUE(page.clbLookupActivateDeviceLUT[kCopySlot].checked);
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << boxTexts();
}

// The same cut, then the program ends and starts again: its list of instruments ends, a new one is
// built from the settings file, and the page shown on it still says that the slot may hold part of a
// table and offers it for nothing but deleting.
TEST_P(UnreadableSlot, AfterARestartTheSlotStillSaysSo) {
    std::unique_ptr<LineRun> cut;
    ASSERT_NO_FATAL_FAILURE(cutInsideTheTable(cut));
    LineRun& run = *cut;
    // The exit saves the instrument's sections into the settings file and lets go of the list.
    run.device->saveSettings();
    run.device.reset();
    CDeviceContainer::deleteInstance();
    ASSERT_TRUE(window.settings.load());
    CDeviceContainer* devices = CDeviceContainer::getInstance();
    ASSERT_TRUE(devices->restoreDevices());
    devices->setSelectedDevice(kSerial);
    ASSERT_NE(devices->getSelectedDevice(), nullptr) << "the instrument listed again";
    QuietView view;
    CParamLutDatenLogic page(view);
    screen.clear();
    page.ShowPage();
    ASSERT_EQ(page.clbLookupActivateDeviceLUT.size(), 6u) << boxTexts();
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[kCopySlot].text, incompleteEntry());
    page.SelectEntry(kCopySlot);
    EXPECT_FALSE(page.btnLookupActivateEnabled);
    EXPECT_FALSE(page.btnCopieEnabled);
    EXPECT_FALSE(page.btnRenameEnabled);
    EXPECT_TRUE(page.btnLookupDeleteEnabled);
}

INSTANTIATE_TEST_SUITE_P(Transfer, UnreadableSlot,
                         ::testing::Values(LutCase{Action::Transfer, Loss::Killed, "DE"},
                                           LutCase{Action::Transfer, Loss::Silent, "KR"}),
                         [](const ::testing::TestParamInfo<LutCase>& info) {
                             return std::string(info.param.loss == Loss::Killed ? "Killed_" : "Silent_") +
                                    info.param.language;
                         });

std::vector<LutCase> Cases() {
    return {{Action::Transfer, Loss::Killed, "KR"}, {Action::Transfer, Loss::Silent, "DE"},
            {Action::Copy, Loss::Killed, "DE"},     {Action::Copy, Loss::Silent, "KR"},
            {Action::Copy, Loss::Killed, "KR", "6.0.10"},
            {Action::Delete, Loss::Killed, "KR"},   {Action::Delete, Loss::Silent, "DE"},
            {Action::Rename, Loss::Killed, "DE"},   {Action::Rename, Loss::Silent, "KR"}};
}

std::string CaseName(const ::testing::TestParamInfo<LutCase>& info) {
    static const char* const names[] = {"Transfer", "Copy", "Delete", "Rename"};
    const std::string version = info.param.version;
    return std::string(names[static_cast<int>(info.param.action)]) +
           (info.param.loss == Loss::Killed ? "_Killed_" : "_Silent_") + info.param.language +
           (version == "5.4.15" ? "" : "_Generation" + version.substr(0, 1));
}

INSTANTIATE_TEST_SUITE_P(TransferCopyDeleteRename, LineLostOnTheLutPage, ::testing::ValuesIn(Cases()),
                         CaseName);

// What the range page's form shows: the gas list's choice and every value field, as the model held
// them when it last said it changed.
struct ShownRangePage {
    std::vector<std::string> gases;
    int gas = -1;
    int unit = -1;
    std::string unitLabel;
    std::vector<std::string> fields;
    bool operator==(const ShownRangePage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownRangePage& shown) {
    out << "gas " << shown.gas << ", unit " << shown.unit << " " << shown.unitLabel << ", fields";
    for (const std::string& field : shown.fields)
        out << " \"" << field << "\"";
    return out;
}

ShownRangePage ShownOf(const CParamAdjustRangeLogic& page) {
    ShownRangePage shown;
    shown.gases = page.GasEntries;
    shown.gas = page.GasIndex;
    shown.unit = page.UnitIndex;
    shown.unitLabel = page.UnitLabel;
    for (const auto* field : {&page.Bereich, &page.Dynamic, &page.Min, &page.KnSccm, &page.KnScale, &page.KnUnit,
                              &page.Density, &page.CaliMax, &page.Temp, &page.Druck, &page.Dichte})
        shown.fields.push_back(field->text);
    return shown;
}

class RangeFormView : public IParamPageView {
public:
    void watch(const CParamAdjustRangeLogic& page) { page_ = &page; }
    void ShowPageView() override { ModelChanged(); }
    void ModelChanged() override {
        if (page_)
            shown = ShownOf(*page_);
    }
    ShownRangePage shown;

private:
    const CParamAdjustRangeLogic* page_ = nullptr;
};

// The range page's gas list chooses the table the instrument measures with (table 3 here, for table
// 1): the choice cut by the line around each of its writes, both ways. Behind the choice's one message
// the page is the page after the choice: the list on the table the instrument holds as far as the page
// knows, and only values it can vouch for.
class RangeGasChangeCut : public OnTheLutPage<LutCase> {
protected:
    struct Range {
        RangeFormView view;
        CParamAdjustRangeLogic page{view};
        int listed = -1;
    };
    void showRange(LineRun& run, Range& range) {
        run.showPage();
        range.view.watch(range.page);
        range.page.ShowPage();
        for (std::size_t i = 0; i < range.page.GasEntries.size(); ++i)
            if (range.page.GasEntries[i].rfind(std::to_string(kEntry) + ":", 0) == 0)
                range.listed = static_cast<int>(i);
        ASSERT_GE(range.listed, 0);
    }
};

TEST_P(RangeGasChangeCut, ShowsThePageAfterTheChoiceBehindItsMessage) {
    std::set<std::size_t> cuts;
    {
        LineRun intact(program, window, GetParam().loss);
        Range range;
        ASSERT_NO_FATAL_FAILURE(showRange(intact, range));
        intact.clearRequests();
        range.page.OnLutChange(range.listed);
        const auto log = intact.requests();
        ASSERT_FALSE(log.empty());
        // The first and the last request, and each side of every write.
        cuts = {0, log.size() - 1};
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].function == 6 || log[i].function == 16)
                for (std::size_t cut : {i - 1, i, i + 1})
                    if (cut < log.size())
                        cuts.insert(cut);
    }
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at request " + std::to_string(cut));
        LineRun run(program, window, GetParam().loss);
        Range range;
        ASSERT_NO_FATAL_FAILURE(showRange(run, range));
        screen.clear();
        std::optional<ShownRangePage> behindMessage;
        screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
            if (!behindMessage && box.caption == GetText(103))
                behindMessage = range.view.shown;
        };
        run.watch(cut);
        range.page.OnLutChange(range.listed);
        run.stopWatching();
        screen.onMessageBox = nullptr;
        ASSERT_TRUE(behindMessage.has_value()) << boxTexts();
        EXPECT_EQ(*behindMessage, ShownOf(range.page)) << "behind the message";
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << boxTexts();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLosses, RangeGasChangeCut,
                         ::testing::Values(LutCase{Action::Transfer, Loss::Killed, "DE"},
                                           LutCase{Action::Transfer, Loss::Silent, "KR"}),
                         [](const ::testing::TestParamInfo<LutCase>& info) {
                             return std::string(info.param.loss == Loss::Killed ? "Killed_" : "Silent_") +
                                    info.param.language;
                         });

// The page left showing while its instrument was switched off behind it (the port's box in another
// operation, a timer), the line back since: each of the page's buttons and the range page's table list
// sends it nothing and says once, in the tab row's words, that it is off; switched on, the same click
// goes through.
class SwitchedOffOnTheLutPage : public LineLostOnTheLutPage {};

TEST_P(SwitchedOffOnTheLutPage, EveryButtonSendsNothingAndGoesThroughOnceItIsOn) {
    const auto refusedOnce = [this](std::size_t balloonsBefore) {
        const auto balloons = screen.balloons();
        EXPECT_EQ(balloons.size(), balloonsBefore + 1) << boxTexts();
        if (balloons.size() > balloonsBefore) {
            EXPECT_EQ(balloons.back().text, GetText(647));
        }
        EXPECT_TRUE(screen.boxes().empty()) << boxTexts();
        EXPECT_TRUE(screen.exceptionsWindows().empty());
    };
    // The four actions of the cut table, and Activate, whose button and check box share one step.
    for (int each = 0; each < 5; ++each) {
        const bool activate = each == 4;
        const Action action = activate ? Action::Delete : static_cast<Action>(each);
        SCOPED_TRACE(activate ? std::string("Activate") : ::testing::PrintToString(static_cast<int>(action)));
        LineRun run(program, window, Loss::Silent, GetParam().version);
        prepare(run, action);
        const auto press = [&] {
            if (!activate)
                return click(run, action);
            run.page.btnLookupActivateClick();
            return run.page.clbLookupActivateDeviceLUT[kEntry].checked;
        };
        run.device->setDeviceIsOn(false);
        screen.clear();
        run.clearRequests();
        const std::size_t balloons = screen.balloons().size();
        EXPECT_FALSE(press());
        EXPECT_TRUE(run.requests().empty())
            << run.requests().size() << " requests to an instrument that is off";
        refusedOnce(balloons);

        run.device->setDeviceIsOn(true);
        screen.clear();
        EXPECT_TRUE(press()) << boxTexts();
    }
    // The range page lists the tables with an ident: choosing one writes the instrument's selection.
    LineRun run(program, window, Loss::Silent, GetParam().version);
    run.showPage();
    QuietView view;
    CParamAdjustRangeLogic range(view);
    range.ShowPage();
    int listed = -1;
    for (std::size_t i = 0; i < range.GasEntries.size(); ++i)
        if (range.GasEntries[i].rfind(std::to_string(kEntry) + ":", 0) == 0)
            listed = static_cast<int>(i);
    ASSERT_GE(listed, 0);
    run.device->setDeviceIsOn(false);
    screen.clear();
    run.clearRequests();
    const std::size_t balloons = screen.balloons().size();
    range.OnLutChange(listed);
    EXPECT_TRUE(run.requests().empty()) << run.requests().size() << " requests to an instrument that is off";
    refusedOnce(balloons);
    run.device->setDeviceIsOn(true);
    range.OnLutChange(listed);
    EXPECT_FALSE(run.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryButton, SwitchedOffOnTheLutPage,
                         ::testing::Values(LutCase{Action::Transfer, Loss::Silent, "KR"}),
                         [](const ::testing::TestParamInfo<LutCase>& info) {
                             return std::string(info.param.language);
                         });

// ---- every writer of a table, cut in the middle of its blocks

enum class Writer { Transfer, Copy, AdjustWrite, LookupUndo, BackupWriteBack };
// What goes into the slot afterwards: the same writer's whole table, a delete, or the adjust tab's
// "Default" (the backup table).
enum class Then { WholeTable, Delete, Default };

const char* const kWriterNames[] = {"LutTransfer", "LutCopy", "AdjustWrite", "LookupUndo", "BackupWriteBack"};

struct WriterCase {
    Writer writer;
    Loss loss;
    Then then;
    const char* language;
    // The block of the slot's twelve at which the line goes (from 0).
    std::size_t block = 6;
    // The write-back's set selects the slot it writes into (read while the instrument measured with
    // it); else it selects table 1.
    bool setSelectsTheSlot = false;
};

std::ostream& operator<<(std::ostream& out, const WriterCase& c) {
    return out << kWriterNames[static_cast<int>(c.writer)] << (c.loss == Loss::Killed ? " killed " : " silent ")
               << "at block " << c.block + 1 << (c.setSelectsTheSlot ? ", the set selecting the slot" : "")
               << (c.then == Then::Delete ? " then deleted " : c.then == Then::Default ? " then Default " : " then whole ")
               << c.language;
}

// The writer as its form runs it on one line: what it needs is made before the line is watched (the
// lookup document opened; for the undo, an adjustment to undo; for the write-back, the set read and the
// slot's table changed since), then each run is one click.
class TableWriter {
public:
    TableWriter(LineRun& run, Writer writer, FakeScreenServices& screen, bool setSelectsTheSlot = false)
        : run_(run), writer_(writer), screen_(screen), setSelectsTheSlot_(setSelectsTheSlot) {}

    // The entry of the slot the table goes into: the selected table 1 for the adjust tab and the
    // undo, table 4 otherwise.
    int entry() const { return writer_ == Writer::AdjustWrite || writer_ == Writer::LookupUndo ? 0 : kCopySlot; }

    void prepare() {
        run_.showPage();
        switch (writer_) {
        case Writer::AdjustWrite:
        case Writer::LookupUndo:
            document_.LocateFile();
            document_.OpenFile(document_.GetPropertyText("File"));
            document_.SetAdjustmentEngineFactory(lookupdoc::scaling(56, 0.99));
            if (writer_ == Writer::LookupUndo) {
                EXPECT_TRUE(document_.Process()) << "the adjustment to undo";
            } else {
                // As the adjust tab works: the preview before Justieren keeps the table as the backup.
                EXPECT_TRUE(document_.PreViewLookup()) << "the preview";
            }
            break;
        case Writer::BackupWriteBack:
            backup_.ResetWaitMs = 0;
            if (setSelectsTheSlot_) {
                EXPECT_TRUE(run_.device->setValueAsFloat(87, entry() + 1, true));
            }
            backup_.ShowPage();
            RunHandler([&] { backup_.ButtAuslesenClick(); });
            EXPECT_TRUE(backup_.WriteEnabled) << "the set to write back";
            // The slot gets another table, which the write-back puts back.
            transfer();
            break;
        default:
            break;
        }
        screen_.clear();
    }

    // One click of the writer; true when it reported the table written.
    bool click() {
        bool done = false;
        switch (writer_) {
        case Writer::Transfer:
            return transfer();
        case Writer::Copy:
            run_.page.SelectEntry(0);
            run_.page.AskCopySlot = [] { return std::optional<int>(kCopySlot); };
            RunHandler([&] { run_.page.btnCopieClick(); });
            return screen_.exceptionsWindows().empty() && run_.page.clbLookupActivateDeviceLUT[kCopySlot].checked;
        case Writer::AdjustWrite:
            RunHandler([&] { done = document_.Process(); });
            return done;
        case Writer::LookupUndo:
            RunHandler([&] { done = document_.Undo(); });
            return done;
        case Writer::BackupWriteBack:
            screen_.answer(MsgResult::Yes);
            RunHandler([&] { backup_.ButtSchreibenClick(); });
            return !screen_.boxes().empty() && screen_.boxes().back().text == GetText(989) &&
                   screen_.exceptionsWindows().empty();
        }
        return false;
    }

    // The adjust tab's "Default": the backup table written back whole into the slot.
    bool returnToBackup() {
        bool done = false;
        RunHandler([&] { done = document_.ReturnToBackup(); });
        return done;
    }

    // What the cut's message says beyond the writer's own words, when the slot the cut left may hold
    // part of a table and the instrument measures with it: the slot and the way back to a whole table
    // (the adjustment's backup, its undo, the set written again). Empty where the instrument measures
    // with another table (the page's transfer and copy select the slot only once it is whole).
    std::string slotLeftLines() const {
        const std::string named = FormatIntegers(GetText(2351), {std::string(kSerial), static_cast<long long>(entry())});
        switch (writer_) {
        case Writer::AdjustWrite:
            return named + "\n" + FormatIntegers(GetText(2352), {GetText(280)});
        case Writer::LookupUndo:
            return named + "\n" + FormatIntegers(GetText(2353), {GetText(133)});
        case Writer::BackupWriteBack:
            return setSelectsTheSlot_ ? named + "\n" + FormatIntegers(GetText(2356), {GetText(301)}) : "";
        default:
            return "";
        }
    }

    // The requests of a click that write the slot's table blocks (55 to 57 of table `entry() + 1`).
    std::vector<std::size_t> blockWrites(const std::vector<sim::ModbusRequest>& log) const {
        const std::uint16_t first = run_.registerOf(55);
        const std::uint16_t end = static_cast<std::uint16_t>(run_.registerOf(57) + 256);
        const std::uint16_t access = run_.registerOf(52);
        // The write-back walks every table: only the blocks after LutAccess named the slot count.
        bool inSlot = writer_ != Writer::BackupWriteBack;
        std::vector<std::size_t> blocks;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const sim::ModbusRequest& r = log[i];
            const bool write = r.function == 6 || r.function == 16;
            if (writer_ == Writer::BackupWriteBack && write && r.start == access && !r.values.empty())
                inSlot = r.values.front() == entry() + 1;
            if (inSlot && write && r.start >= first && r.start < end)
                blocks.push_back(i);
        }
        return blocks;
    }

private:
    bool transfer() {
        run_.page.SelectEntry(kCopySlot);
        run_.page.lstItemIndex = 0;
        screen_.answer(MsgResult::Yes);
        RunHandler([&] { run_.page.btnUploadClick(); });
        return screen_.exceptionsWindows().empty() && run_.page.clbLookupActivateDeviceLUT[kCopySlot].checked;
    }
    static void RunHandler(const std::function<void()>& click) {
        try {
            click();
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TForm", EXC_WHERE);
        }
    }

    LineRun& run_;
    Writer writer_;
    FakeScreenServices& screen_;
    bool setSelectsTheSlot_ = false;
    TDocLookupVonHand document_;
    QuietView backupView_;
    CParamBackupCompareLogic backup_{backupView_};
};

class TableWritersCutInTheirBlocks : public OnTheLutPage<WriterCase> {};

TEST_P(TableWritersCutInTheirBlocks, LeaveTheSlotNotOfferedUntilAWholeTableOrADeleteWentIn) {
    const WriterCase& c = GetParam();
    std::vector<std::size_t> blocks;
    {
        LineRun intact(program, window, c.loss);
        TableWriter writer(intact, c.writer, screen, c.setSelectsTheSlot);
        writer.prepare();
        intact.clearRequests();
        ASSERT_TRUE(writer.click()) << "uncut\n" << boxTexts();
        blocks = writer.blockWrites(intact.requests());
    }
    // Three tables of four blocks each; the line goes at the one the case names.
    ASSERT_EQ(blocks.size(), 12u);
    LineRun run(program, window, c.loss);
    TableWriter writer(run, c.writer, screen, c.setSelectsTheSlot);
    writer.prepare();
    const int entry = writer.entry();
    run.watch(blocks[c.block]);
    EXPECT_FALSE(writer.click()) << "cut at request " << blocks[c.block] << " reported as done";
    run.stopWatching();
    // The cut's one message names the slot the instrument now measures with, when that may hold part
    // of a table, and the way back; and no slot when it measures with another.
    std::vector<std::string> messages;
    for (const auto& box : screen.boxes())
        if (box.caption != GetText(679) && box.buttons == MsgButtons::Ok && !linecut::FilesNotice(box) &&
            !linecut::SwitchOffBox(box))
            messages.push_back(box.text);
    ASSERT_EQ(messages.size(), 1u) << boxTexts();
    const std::string slotLines = writer.slotLeftLines();
    if (slotLines.empty()) {
        EXPECT_EQ(messages.front().find(FormatIntegers(GetText(2351), {std::string(kSerial), static_cast<long long>(entry)})),
                  std::string::npos)
            << messages.front();
    } else {
        EXPECT_NE(messages.front().find(slotLines), std::string::npos) << messages.front();
    }
    EXPECT_TRUE(run.device->tableMayBeIncomplete(entry + 1)) << "the slot in the record";
    ASSERT_TRUE(run.restore());
    run.device->setDeviceIsOn(true);

    // The page says the slot may hold part of a table, and offers it for nothing but deleting.
    CParamLutDatenLogic& page = run.page;
    screen.clear();
    page.ShowPage();
    ASSERT_EQ(page.clbLookupActivateDeviceLUT.size(), 6u) << boxTexts();
    EXPECT_EQ(page.clbLookupActivateDeviceLUT[entry].text, IncompleteEntry(entry));
    page.SelectEntry(entry);
    EXPECT_FALSE(page.btnLookupActivateEnabled);
    EXPECT_FALSE(page.btnCopieEnabled);
    EXPECT_FALSE(page.btnRenameEnabled);
    // Nothing that would choose, copy or rename it goes to the instrument.
    run.clearRequests();
    screen.answerInput(std::string(kNewName));
    page.btnRenameClick();
    page.AskCopySlot = [] { return std::optional<int>(5); };
    page.SelectEntry(entry);
    page.btnCopieClick();
    EXPECT_TRUE(run.requests().empty()) << run.requests().size() << " requests";
    if (entry != 0) {
        EXPECT_EQ(choosersRefuse(run, entry), "");
    }

    if (c.then == Then::Delete) {
        page.SelectEntry(entry);
        screen.answer(MsgResult::Yes);
        page.btnLookupDeleteClick();
    } else if (c.then == Then::Default) {
        screen.clear();
        ASSERT_TRUE(writer.returnToBackup()) << "Default\n" << boxTexts();
        EXPECT_FALSE(run.device->tableMayBeIncomplete(entry + 1)) << "the slot still in the record";
    } else {
        screen.clear();
        ASSERT_TRUE(writer.click()) << "the whole table\n" << boxTexts();
        if (c.writer == Writer::Transfer || c.writer == Writer::Copy) {
            // The list the click leaves is the list a fresh showing reads: the slot's entry as it reads
            // now, that entry alone checked, the buttons it offers.
            const ShownLutPage afterClick = run.view.shown;
            page.ShowPage();
            EXPECT_EQ(afterClick, ShownOf(page)) << "after the whole table";
        }
        // The instrument measures with table 1 again.
        page.ShowPage();
        page.OnClickCheck(0);
    }
    screen.clear();
    page.ShowPage();
    const CParamLutDatenLogic::Entry& shown = page.clbLookupActivateDeviceLUT[entry];
    page.SelectEntry(entry);
    if (c.then == Then::Delete) {
        EXPECT_EQ(shown.text, std::to_string(entry) + ": " + GetText(958));
    } else {
        EXPECT_EQ(shown.text.rfind(std::to_string(entry) + ": ", 0), 0u) << shown.text;
        EXPECT_NE(shown.text, IncompleteEntry(entry));
        // Entry 0 is neither activated by its button nor renamed, whatever it holds.
        EXPECT_EQ(page.btnRenameEnabled, entry != 0);
        EXPECT_TRUE(shown.checked ? page.btnCopieEnabled : page.btnLookupActivateEnabled);
    }
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << boxTexts();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, TableWritersCutInTheirBlocks,
    ::testing::Values(WriterCase{Writer::Transfer, Loss::Killed, Then::Delete, "DE"},
                      WriterCase{Writer::Transfer, Loss::Silent, Then::WholeTable, "KR"},
                      WriterCase{Writer::Copy, Loss::Killed, Then::WholeTable, "KR"},
                      WriterCase{Writer::Copy, Loss::Silent, Then::Delete, "DE"},
                      WriterCase{Writer::AdjustWrite, Loss::Killed, Then::WholeTable, "DE"},
                      WriterCase{Writer::AdjustWrite, Loss::Silent, Then::WholeTable, "KR"},
                      WriterCase{Writer::LookupUndo, Loss::Killed, Then::WholeTable, "KR"},
                      WriterCase{Writer::LookupUndo, Loss::Silent, Then::WholeTable, "DE"},
                      WriterCase{Writer::BackupWriteBack, Loss::Killed, Then::WholeTable, "DE"},
                      WriterCase{Writer::BackupWriteBack, Loss::Silent, Then::Delete, "KR"},
                      // Justieren cut at the slot's first and fourth block; "Default" makes it whole.
                      WriterCase{Writer::AdjustWrite, Loss::Killed, Then::Default, "DE", 0},
                      WriterCase{Writer::AdjustWrite, Loss::Silent, Then::Default, "KR", 3},
                      WriterCase{Writer::BackupWriteBack, Loss::Killed, Then::WholeTable, "KR", 6, true}),
    [](const ::testing::TestParamInfo<WriterCase>& info) {
        const WriterCase& c = info.param;
        return std::string(kWriterNames[static_cast<int>(c.writer)]) + (c.loss == Loss::Killed ? "_Killed_" : "_Silent_") +
               (c.then == Then::Delete    ? "ThenDeleted_"
                : c.then == Then::Default ? "ThenDefault_"
                                          : "ThenWhole_") +
               c.language + (c.block != 6 ? "_Block" + std::to_string(c.block + 1) : "") +
               (c.setSelectsTheSlot ? "_SetSelectsTheSlot" : "");
    });

// Every source of the program that sends a table into an instrument's slot, with its rows above. A
// source that starts writing tables fails here until it is listed with the rows that cut it.
TEST(EveryTableWriterOfTheProgram, IsKnownWithTheRowsThatCutItsBlocks) {
    namespace fs = std::filesystem;
    const std::vector<std::pair<std::string, std::set<std::string>>> known{
        {"Justierung/LUT.cpp", {"LutTransfer", "LutCopy", "AdjustWrite", "LookupUndo"}},
        {"Justierung/TDocLookup.cpp", {"AdjustWrite", "LookupUndo"}},
        {"params/CParamLutDatenLogic.cpp", {"LutTransfer", "LutCopy"}},
        {"devices/TDocParamDumpDev.cpp", {"BackupWriteBack"}},
    };
    const fs::path root = testsupport::SourceFile(__FILE__).parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "devices" / "IncompleteTables.h")) << root;
    // A table goes out through the drivers' table writes, or the table writer that calls them.
    const std::regex write(R"((->|\.)(setLUT|receiveLUT|receiveLUTFromText|writeLookupTables)\()");
    std::set<std::string> writing;
    for (const fs::path& source : testsupport::ProgramSourceFiles(root)) {
        const std::string file = fs::relative(source, root).generic_string();
        if (source.extension() != ".cpp" || file.find("/ui/") != std::string::npos)
            continue;
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::regex_search(text, write))
            writing.insert(file);
    }
    std::set<std::string> rows(std::begin(kWriterNames), std::end(kWriterNames));
    std::set<std::string> listed;
    for (const auto& [file, itsRows] : known) {
        listed.insert(file);
        EXPECT_TRUE(writing.count(file)) << file << " writes no table any more: take it off the list";
        for (const std::string& row : itsRows)
            EXPECT_TRUE(rows.count(row)) << file << ": no row " << row;
    }
    for (const std::string& file : writing)
        EXPECT_TRUE(listed.count(file)) << file << " writes a table: give it a row of TableWritersCutInTheirBlocks";
}

} // namespace

} // namespace shell_LineLostOnTheLutPage_itest

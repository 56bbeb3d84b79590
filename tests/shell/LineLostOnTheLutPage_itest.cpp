// The lookup-table page's Transfer, Copy, Delete and Rename with the line lost at each of their requests: the
// line pulled out before the request goes (the simulator's pty gone) or the instrument falling silent
// after it carried the request out. Whatever the cut, the user gets at most one line-gone box, no
// exceptions window, and one message in the language set that names the instrument and the slot and
// says what was written into it: nothing, perhaps part (a write never confirmed), or all of what the
// message lists. Which message is right for a cut follows from the operation's own requests, taken
// from a run with the line intact. Delete and Rename are cut at every request. Transfer and Copy are
// long: pulled out, they are cut around each of their write runs and at each of their LutAccess writes;
// fallen silent (each cut then waits out every later request's reply time), on each side of each
// message's boundary.

#include "Justierung/JustierungWait.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/CParamLutDatenLogic.h"
#include "params/PageWait.h"
#include "platform/Clock.h"
#include "shell/CatchPattern.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/InstrumentLineCut.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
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
};

std::ostream& operator<<(std::ostream& out, const LutCase& c) {
    static const char* const names[] = {"Transfer", "Copy", "Delete", "Rename"};
    return out << names[static_cast<int>(c.action)] << (c.loss == Loss::Killed ? " killed " : " silent ")
               << c.language;
}

class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

// One instrument on a line of its own, the page shown on it, the action run with the line lost at
// request `cut` of the action (none: intact). A fresh line and instrument per run.
class LineRun {
public:
    LineRun(const BuiltProgramFolder& program, FakeMainWindowServices& window, Loss loss)
        : program_(program), window_(window), loss_(loss) {}

    // The page shown (not watched) with table 3 filled, table 1 selected and accessed.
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
                 {58, "6"}, {52, "3"}, {53, "4711"}, {34, "He"}, {87, "1"}, {52, "1"}})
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
    InstrumentLineCut line_{program_, InstrumentLineCut::Instrument{}};

public:
    std::shared_ptr<CDeviceNew> device = line_.device();
    QuietView view;
    CParamLutDatenLogic page{view};
};

class LineLostOnTheLutPage : public ::testing::TestWithParam<LutCase> {
protected:
    void SetUp() override {
        program.enter(window.settings);
        language = SLanguageManager::GetLanguage();
        SetLanguage(GetParam().language);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        params::SetPageWaitForTesting([](unsigned) {});
        platform::setInstantSleepForTesting(true);
    }

    void TearDown() override {
        platform::setInstantSleepForTesting(false);
        params::SetPageWaitForTesting(nullptr);
        justierung::SetJustierungWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        SetLanguage(language.empty() ? "DE" : language);
        program.leave();
    }

    // Runs the action as its button does, the line lost at `cut`; true when it went through.
    bool act(LineRun& run, std::optional<std::size_t> cut) {
        run.showPage();
        const Action action = GetParam().action;
        run.page.SelectEntry(action == Action::Copy ? 0 : action == Action::Transfer ? kCopySlot : kEntry);
        screen.clear();
        run.watch(cut);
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
            text = texts[cut < marks.firstSent ? 0 : cut <= marks.tableEnd ? 1 : cut <= marks.written ? 2 : 3];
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

    std::string boxTexts() const { return linecut::BoxTexts(screen); }
    static std::string incompleteEntry() {
        return FormatIntegers(GetText(2140), {static_cast<long long>(kCopySlot)});
    }

    BuiltProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::string language;
};

TEST_P(LineLostOnTheLutPage, EveryCutGivesOneMessageSayingWhatWasWrittenIntoTheSlot) {
    Landmarks marks;
    {
        LineRun intact(program, window, GetParam().loss);
        ASSERT_TRUE(act(intact, std::nullopt)) << boxTexts();
        marks = landmarks(intact.requests(), intact);
    }
    ASSERT_FALSE(marks.cuts.empty());
    for (std::size_t cut : marks.cuts) {
        SCOPED_TRACE("cut at request " + std::to_string(cut) + " of " + std::to_string(marks.count));
        LineRun run(program, window, GetParam().loss);
        // A delete, a rename or a transfer's selection whose write was confirmed did reach the
        // instrument, and the list says so.
        const bool done = act(run, cut);
        EXPECT_EQ(done, GetParam().action != Action::Copy && cut > marks.written) << boxTexts();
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
    }
}

// The line gone between the page's showing and the click: every action meets it on a request it cannot
// send, and tells it as a cut before its first request, in its one message; a line pulled out is told
// before it, in the one line-gone box the port gives as the request fails.
TEST_P(LineLostOnTheLutPage, ALineGoneBeforeTheClickGivesTheActionsOneMessage) {
    Landmarks marks;
    {
        LineRun intact(program, window, GetParam().loss);
        ASSERT_TRUE(act(intact, std::nullopt)) << boxTexts();
        marks = landmarks(intact.requests(), intact);
    }
    LineRun run(program, window, GetParam().loss);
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
class UnreadableSlot : public LineLostOnTheLutPage {};

TEST_P(UnreadableSlot, UnreadableSlotIsNotOffered) {
    Landmarks marks;
    {
        LineRun intact(program, window, GetParam().loss);
        ASSERT_TRUE(act(intact, std::nullopt)) << boxTexts();
        marks = landmarks(intact.requests(), intact);
    }
    LineRun run(program, window, GetParam().loss);
    ASSERT_FALSE(act(run, (marks.firstSent + marks.tableEnd) / 2)) << boxTexts();
    ASSERT_TRUE(run.restore());
    run.device->setDeviceIsOn(true);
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
            {Action::Delete, Loss::Killed, "KR"},   {Action::Delete, Loss::Silent, "DE"},
            {Action::Rename, Loss::Killed, "DE"},   {Action::Rename, Loss::Silent, "KR"}};
}

std::string CaseName(const ::testing::TestParamInfo<LutCase>& info) {
    static const char* const names[] = {"Transfer", "Copy", "Delete", "Rename"};
    return std::string(names[static_cast<int>(info.param.action)]) +
           (info.param.loss == Loss::Killed ? "_Killed_" : "_Silent_") + info.param.language;
}

INSTANTIATE_TEST_SUITE_P(TransferCopyDeleteRename, LineLostOnTheLutPage, ::testing::ValuesIn(Cases()),
                         CaseName);

} // namespace

} // namespace shell_LineLostOnTheLutPage_itest

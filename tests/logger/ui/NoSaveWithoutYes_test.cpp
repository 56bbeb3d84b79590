// A project is written, marked saved or replaced only when the user said so. The logger tab, the mixer
// tab and the lookup editor, each showing a saved file edited since: every way to open another file,
// to leave the tab or to close the window, answered No or Cancel, then the open dialog cancelled or a
// file chosen that is cut or refused. The shown file stays as it is on disk, the edits stay shown and
// marked, and the next command asks again. A recording marking its project at every sample turns no
// question into a save without one.

#include "Justierung/TDocLookupVonHand.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixFrame.h"
#include "mixer/ui/TMixerTreeView.h"
#include "support/FakeScreenServices.h"
#include "support/ui/EditedProjectTabs.h"
#include "support/ui/TabFrameTest.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace logger_ui_NoSaveWithoutYes_test {

namespace fs = std::filesystem;

namespace {

using testsupport::ReadWholeFile;

// The first `keep` bytes of `from`, as `to`.
void cutCopy(const fs::path& from, const fs::path& to, double keep) {
    const std::string bytes = ReadWholeFile(from);
    std::ofstream(to, std::ios::binary) << bytes.substr(0, static_cast<std::size_t>(bytes.size() * keep));
}

enum class Twin { Logger, Mixer, Lookup };
enum class Command { TreeOpen, MenuOpen, New, LeaveTab, CloseWindow };
// What follows the answer when it lets the command go on.
enum class Then { Nothing, DialogCancelled, CutFile, RefusedFile };

const char* name(Twin twin) {
    switch (twin) {
    case Twin::Logger:
        return "logger";
    case Twin::Mixer:
        return "mixer";
    case Twin::Lookup:
        return "lookup editor";
    }
    return "";
}

const char* name(Command command) {
    switch (command) {
    case Command::TreeOpen:
        return "the tree's Open";
    case Command::MenuOpen:
        return "the menu's Open";
    case Command::New:
        return "New";
    case Command::LeaveTab:
        return "leaving the tab";
    case Command::CloseWindow:
        return "closing the window";
    }
    return "";
}

const char* name(Then then) {
    switch (then) {
    case Then::Nothing:
        return "";
    case Then::DialogCancelled:
        return ", the dialog cancelled";
    case Then::CutFile:
        return ", a cut file";
    case Then::RefusedFile:
        return ", a file of another range";
    }
    return "";
}

const char* name(MsgResult answer) {
    return answer == MsgResult::No ? ": No" : answer == MsgResult::Cancel ? ": Cancel" : ": Yes";
}

class NoSaveWithoutYes : public testsupport::TabFrameTest {
protected:
    void TearDown() override {
        editor.reset();
        lookup.reset();
        logger.reset();
        mixer.reset();
        TabFrameTest::TearDown();
    }

    // One twin's shown document and its commands.
    struct Tab {
        std::function<TDocument*()> shown;
        fs::path file;                    // the shown document's file
        fs::path cut;                     // a file the reader cannot read whole
        fs::path refused;                 // a file the Open refuses before reading it (none: no such file)
        std::function<bool(Command)> run; // whether the command went through
    };

    fs::path work(const char* name) const { return program.workFolder() / name; }

    // A logger tab on a saved project with one channel, its time axis widened since.
    Tab loggerTab() {
        const fs::path other = work("other.bprj");
        testsupport::SaveLoggerProject(other, work("saved-other"));
        cutCopy(other, work("cut.bprj"), 0.6);
        logger = testsupport::EditedLoggerTab(screen, work("shown.bprj"));

        Tab tab;
        tab.shown = [this] { return logger->Project(); };
        tab.file = work("shown.bprj");
        tab.cut = work("cut.bprj");
        tab.run = [this](Command command) {
            TDocument* before = logger->Project();
            switch (command) {
            case Command::MenuOpen:
                // As the main window's menu runs it.
                window.menus[TDataloggerFrame::kMenuOwner].items[0].command();
                return logger->Project() != before;
            case Command::LeaveTab:
                return logger->MayLeave();
            case Command::CloseWindow:
                return logger->CanClose();
            default:
                ADD_FAILURE() << "the logger has no " << name(command);
                return false;
            }
        };
        return tab;
    }

    // A mixer tab on a saved project with two channels, its time axis widened since.
    Tab mixerTab() {
        mixer = testsupport::EditedMixerTab(screen, work("shown.mix"));
        cutCopy(work("shown.mix"), work("cut.mix"), 0.6);

        Tab tab;
        tab.shown = [this] { return mixer->Project(); };
        tab.file = work("shown.mix");
        tab.cut = work("cut.mix");
        tab.run = [this](Command command) {
            TDocument* before = mixer->Project();
            switch (command) {
            case Command::TreeOpen:
                mixer->Tree()->ButtonOpenClick();
                return mixer->Project() != before;
            case Command::MenuOpen:
                mixer->mnuOpenClick();
                return mixer->Project() != before;
            case Command::LeaveTab:
                return mixer->MayLeave();
            case Command::CloseWindow:
                return mixer->CanClose();
            default:
                ADD_FAILURE() << "the mixer has no " << name(command);
                return false;
            }
        };
        return tab;
    }

    // The lookup editor on a table by hand saved as a file, one point edited since; its frame's New
    // and Open arrive as messages.
    Tab lookupTab() {
        auto table = [this](double range, const char* file) {
            auto doc = std::make_unique<TDocLookupVonHand>();
            doc->SetPropertyByName("Unit", std::string("ln/min"));
            doc->SetPropertyByName("Range", range);
            doc->BuildColumnsByHand();
            EXPECT_TRUE(doc->SaveAs(work(file).string()));
            return doc;
        };
        table(500.0, "r500.lookup");
        lookup = table(200.0, "r200.lookup");
        cutCopy(work("r200.lookup"), work("cut.lookup"), 0.6);
        editor = std::make_unique<TViewLookupEditor>();
        editor->SetDocument(lookup.get());
        editor->show();
        EXPECT_FALSE(lookup->GetElementList().empty());
        lookup->GetElementList().front().SetValueFromString(11, "edited");
        lookup->SetModified(true);

        Tab tab;
        tab.shown = [this] { return lookup.get(); };
        tab.file = work("r200.lookup");
        tab.cut = work("cut.lookup");
        tab.refused = work("r500.lookup");
        tab.run = [this](Command command) {
            const std::string before = ReadWholeFile(work("r200.lookup"));
            switch (command) {
            case Command::MenuOpen:
                editor->Notify({WM_DOC_OPEN, {}});
                return lookup->GetElementList().front().GetNote() != "edited";
            case Command::New:
                editor->Notify({WM_DOC_NEW, {}});
                return lookup->GetElementList().front().GetNote() != "edited";
            default:
                ADD_FAILURE() << "the lookup editor has no " << name(command);
                return false;
            }
        };
        return tab;
    }

    Tab makeTab(Twin twin) {
        switch (twin) {
        case Twin::Logger:
            return loggerTab();
        case Twin::Mixer:
            return mixerTab();
        case Twin::Lookup:
            return lookupTab();
        }
        return {};
    }

    void dropTabs() {
        editor.reset();
        lookup.reset();
        logger.reset();
        mixer.reset();
        CDeviceContainer::deleteInstance();
    }

    std::size_t questions() const {
        std::size_t count = 0;
        for (const auto& box : screen.boxes())
            count += box.buttons == MsgButtons::YesNoCancel ? 1 : 0;
        return count;
    }

    std::unique_ptr<TDataloggerFrame> logger;
    std::unique_ptr<TMixFrame> mixer;
    std::unique_ptr<TDocLookupVonHand> lookup;
    std::unique_ptr<TViewLookupEditor> editor;
};

} // namespace

TEST_F(NoSaveWithoutYes, NoCancelACancelledDialogOrAnUnreadableFileLeaveTheFileAndTheMark) {
    const struct Row {
        Twin twin;
        Command command;
        MsgResult answer;
        Then then;
        bool wentThrough; // the tab left or the window closed; never another file shown
    } rows[] = {
        {Twin::Logger, Command::MenuOpen, MsgResult::No, Then::DialogCancelled, false},
        {Twin::Logger, Command::MenuOpen, MsgResult::No, Then::CutFile, false},
        {Twin::Logger, Command::MenuOpen, MsgResult::Cancel, Then::Nothing, false},
        {Twin::Logger, Command::LeaveTab, MsgResult::No, Then::Nothing, true},
        {Twin::Logger, Command::LeaveTab, MsgResult::Cancel, Then::Nothing, false},
        {Twin::Logger, Command::CloseWindow, MsgResult::No, Then::Nothing, true},
        {Twin::Logger, Command::CloseWindow, MsgResult::Cancel, Then::Nothing, false},

        {Twin::Mixer, Command::TreeOpen, MsgResult::No, Then::DialogCancelled, false},
        {Twin::Mixer, Command::TreeOpen, MsgResult::No, Then::CutFile, false},
        {Twin::Mixer, Command::TreeOpen, MsgResult::Cancel, Then::Nothing, false},
        {Twin::Mixer, Command::MenuOpen, MsgResult::No, Then::DialogCancelled, false},
        {Twin::Mixer, Command::MenuOpen, MsgResult::No, Then::CutFile, false},
        {Twin::Mixer, Command::LeaveTab, MsgResult::No, Then::Nothing, true},
        {Twin::Mixer, Command::LeaveTab, MsgResult::Cancel, Then::Nothing, false},
        {Twin::Mixer, Command::CloseWindow, MsgResult::No, Then::Nothing, true},
        {Twin::Mixer, Command::CloseWindow, MsgResult::Cancel, Then::Nothing, false},

        {Twin::Lookup, Command::MenuOpen, MsgResult::No, Then::DialogCancelled, false},
        {Twin::Lookup, Command::MenuOpen, MsgResult::No, Then::CutFile, false},
        {Twin::Lookup, Command::MenuOpen, MsgResult::No, Then::RefusedFile, false},
        {Twin::Lookup, Command::MenuOpen, MsgResult::Cancel, Then::Nothing, false},
        {Twin::Lookup, Command::New, MsgResult::Cancel, Then::Nothing, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(name(row.twin)) + ", " + name(row.command) + name(row.answer) +
                     name(row.then));
        screen.clear();
        Tab tab = makeTab(row.twin);
        TDocument* shown = tab.shown();
        ASSERT_TRUE(shown->IsModified());
        const std::string onDisk = ReadWholeFile(tab.file);
        ASSERT_FALSE(onDisk.empty());

        screen.clear();
        screen.answer(row.answer);
        if (row.then == Then::DialogCancelled)
            screen.answerDialog(std::nullopt);
        else if (row.then == Then::CutFile)
            screen.answerDialog(tab.cut.string());
        else if (row.then == Then::RefusedFile)
            screen.answerDialog(tab.refused.string());
        EXPECT_EQ(tab.run(row.command), row.wentThrough);
        EXPECT_EQ(questions(), 1u);
        if (row.then == Then::CutFile || row.then == Then::RefusedFile) {
            // The lookup reader tells of each field it cannot convert on its own; the file itself is
            // named once, last.
            const std::string file = (row.then == Then::CutFile ? tab.cut : tab.refused).filename().string();
            std::size_t naming = 0;
            for (const auto& box : screen.boxes())
                naming += box.text.find(file) != std::string::npos ? 1 : 0;
            EXPECT_EQ(naming, 1u) << "one message about the file";
            EXPECT_NE(screen.boxes().back().text.find(file), std::string::npos);
        }

        EXPECT_EQ(tab.shown(), shown) << "the shown document stays";
        EXPECT_EQ(ReadWholeFile(tab.file), onDisk) << "its file is as it was";
        EXPECT_TRUE(shown->IsModified()) << "its edits are still marked";
        // So the next command asks again.
        screen.clear();
        screen.answer(MsgResult::Cancel);
        tab.run(row.command == Command::New ? Command::New : Command::MenuOpen);
        EXPECT_EQ(questions(), 1u) << "the next Open asks";
        EXPECT_EQ(ReadWholeFile(tab.file), onDisk);
        dropTabs();
    }
}

// New after No starts an empty table under the default name: the file the edits came from is not
// touched, neither by the new table nor by the edits.
TEST_F(NoSaveWithoutYes, NewAfterNoLeavesTheShownTablesFile) {
    Tab tab = lookupTab();
    const std::string onDisk = ReadWholeFile(tab.file);
    screen.clear();
    screen.answer(MsgResult::No);
    EXPECT_TRUE(tab.run(Command::New));
    EXPECT_EQ(questions(), 1u);
    EXPECT_EQ(ReadWholeFile(tab.file), onDisk);
    EXPECT_EQ(lookup->GetPropertyText("FileName"), TDocument::GetDefaultDocumentName());
}

// The recording thread marks its project at every sample, in the logger and in the mixer alike, so a
// sample may come between any two looks at the mark. A project saved and not changed since is left,
// closed or opened over with a sample marking it right after the command's first look at its mark,
// then right after the second, and so on past its last look: each command asks or does not, but none
// writes the file without a Yes. Once more on a marked project: No leaves the mark.
TEST_F(NoSaveWithoutYes, SamplesArrivingMeanwhileTurnNoQuestionIntoASave) {
    const struct Row {
        Twin twin;
        Command command;
    } rows[] = {
        {Twin::Logger, Command::LeaveTab},   {Twin::Logger, Command::CloseWindow},
        {Twin::Logger, Command::MenuOpen},   {Twin::Mixer, Command::LeaveTab},
        {Twin::Mixer, Command::CloseWindow}, {Twin::Mixer, Command::MenuOpen},
        {Twin::Mixer, Command::TreeOpen},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(name(row.twin)) + ", " + name(row.command));
        screen.clear();
        Tab tab = makeTab(row.twin);
        TDocument* shown = tab.shown();
        if (row.twin == Twin::Logger) {
            logger->SaveFileClicked();
        } else {
            // The tree's Save asks for the file.
            screen.answerDialog(tab.file.string());
            mixer->Tree()->SpeichernClick();
        }
        ASSERT_FALSE(shown->IsModified());
        // A save writes what it wrote before, samples or not: the file is replaced by a text no save
        // writes, which only a save would overwrite.
        std::ofstream(tab.file, std::ios::binary) << "not saved since";
        const std::string onDisk = ReadWholeFile(tab.file);

        screen.clear();
        int looks = 0;
        int sampleAfter = 0;
        bool sampled = false;
        shown->SetMarkReadHookForTesting([&] {
            if (++looks == sampleAfter) {
                sampled = true;
                shown->SetModified(true);
            }
        });
        // Every question is answered No, the open dialog cancelled.
        for (int look = 1;; ++look) {
            sampleAfter = 0;
            shown->SetModified(false);
            looks = 0;
            sampled = false;
            sampleAfter = look;
            screen.answer(MsgResult::No);
            screen.answerDialog(std::nullopt);
            tab.run(row.command);
            QCoreApplication::processEvents();
            const bool kept = ReadWholeFile(tab.file) == onDisk;
            EXPECT_TRUE(kept) << "saved without a Yes, a sample after look " << look;
            if (!sampled || !kept) {
                EXPECT_GT(look, 1) << "the command looks at the mark";
                break;
            }
        }
        shown->SetMarkReadHookForTesting(nullptr);

        shown->SetModified(true);
        screen.answer(MsgResult::No);
        screen.answerDialog(std::nullopt);
        tab.run(row.command);
        QCoreApplication::processEvents();

        EXPECT_GT(questions(), 0u) << "the samples were asked about";
        EXPECT_EQ(tab.shown(), shown);
        EXPECT_EQ(ReadWholeFile(tab.file), onDisk) << "no save without a Yes";
        EXPECT_TRUE(shown->IsModified());
        dropTabs();
    }
}

// A project that never had a file is written as "noname" in the working folder when the mixer tab is
// left or the program closes, without a question: the one save the mixer makes unasked.
TEST_F(NoSaveWithoutYes, TheMixersNewProjectIsWrittenAsNonameWithoutAQuestion) {
    for (const Command command : {Command::LeaveTab, Command::CloseWindow}) {
        SCOPED_TRACE(name(command));
        fs::remove(work("noname.mix"));
        mixer = std::make_unique<TMixFrame>();
        mixer->show();
        mixer->Project()->SetProperty(TMixDocProject::PropMaxXAxis, 0.5);
        mixer->Project()->SetModified(true);
        screen.clear();
        EXPECT_TRUE(command == Command::LeaveTab ? mixer->MayLeave() : mixer->CanClose());
        EXPECT_EQ(questions(), 0u);
        EXPECT_TRUE(fs::exists(work("noname.mix")));
        EXPECT_FALSE(mixer->Project()->IsModified());
        dropTabs();
    }
}

} // namespace logger_ui_NoSaveWithoutYes_test

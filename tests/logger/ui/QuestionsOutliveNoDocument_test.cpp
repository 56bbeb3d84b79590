// A save question runs an event loop of its own, and so does the file dialog its answer may lead to:
// whatever runs meanwhile (a queued call, the menu's Open run a second time, a tab clicked, the main
// window's close) must not replace or close the project the question is about. The logger tab and
// the mixer tab, each with a saved project edited since, ask on Open; from inside that question a
// second Open, the tab's leaving and the window's close are refused, and the answer then acts on the
// project it was asked about.

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixFrame.h"
#include "mixer/ui/TMixerTreeView.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ui/EditedProjectTabs.h"
#include "support/ui/TabFrameTest.h"

#include <QApplication>
#include <QGroupBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace logger_ui_QuestionsOutliveNoDocument_test {

namespace fs = std::filesystem;

namespace {

using testsupport::ReadWholeFile;

// What the user can fire at a tab while its Open asks the save question.
enum class Command { MenuOpen, TreeOpen, LeaveTab, CloseWindow };

const char* name(Command command) {
    switch (command) {
    case Command::MenuOpen: return "the menu's Open";
    case Command::TreeOpen: return "the tree's Open";
    case Command::LeaveTab: return "leaving the tab";
    case Command::CloseWindow: return "closing the window";
    }
    return "";
}

class QuestionsOutliveNoDocument : public testsupport::TabFrameTest {
protected:
    void TearDown() override {
        logger.reset();
        mixer.reset();
        TabFrameTest::TearDown();
    }

    // The tab under test, the same steps for either twin.
    struct Tab {
        std::function<TDocument*()> project;
        std::function<void()> open;      // the Open whose save question stands
        std::function<bool()> fire;      // the command from inside it; whether it went through
        std::function<bool()> saved;     // whether the edit is in the project's file
        fs::path other;                  // the file the Opens are answered with
    };

    // A logger tab on a saved project with one channel; its time axis is widened afterwards.
    Tab loggerTab(Command command) {
        const fs::path shown = program.workFolder() / "p2.bprj";
        const fs::path other = program.workFolder() / "other.bprj";
        testsupport::SaveLoggerProject(other, program.workFolder() / "saved-other");
        logger = testsupport::EditedLoggerTab(screen, shown);

        Tab tab;
        tab.project = [this] { return logger->Project(); };
        tab.open = [this] { logger->OpenFileClicked(); };
        tab.fire = [this, command, other] {
            switch (command) {
            case Command::MenuOpen: {
                TDocument* before = logger->Project();
                screen.answerDialog(other.string());
                // As the main window's menu action runs it.
                window.menus[TDataloggerFrame::kMenuOwner].items[0].command();
                return logger->Project() != before;
            }
            case Command::TreeOpen:
                return false;
            case Command::LeaveTab:
                return logger->MayLeave();
            case Command::CloseWindow:
                return logger->CanClose();
            }
            return false;
        };
        tab.saved = [shown] {
            return ReadWholeFile(shown).find("MaxXAxis       :5.000000000E-1") != std::string::npos;
        };
        tab.other = other;
        return tab;
    }

    // A mixer tab on a saved project with two channels; its time axis is widened afterwards.
    Tab mixerTab(Command command) {
        const fs::path shown = program.workFolder() / "pair.mix";
        const fs::path other = program.workFolder() / "other.mix";
        mixer = testsupport::EditedMixerTab(screen, shown);
        fs::copy_file(shown, other, fs::copy_options::overwrite_existing);

        Tab tab;
        tab.project = [this] { return mixer->Project(); };
        tab.open = [this] { mixer->Tree()->ButtonOpenClick(); };
        tab.fire = [this, command, other] {
            TDocument* before = mixer->Project();
            switch (command) {
            case Command::MenuOpen:
                screen.answerDialog(other.string());
                mixer->mnuOpenClick();
                return mixer->Project() != before;
            case Command::TreeOpen:
                screen.answerDialog(other.string());
                mixer->Tree()->ButtonOpenClick();
                return mixer->Project() != before;
            case Command::LeaveTab:
                return mixer->MayLeave();
            case Command::CloseWindow:
                return mixer->CanClose();
            }
            return false;
        };
        tab.saved = [shown] { return ReadWholeFile(shown).find("MaxXAxis=\"0.5\"") != std::string::npos; };
        tab.other = other;
        return tab;
    }

    std::unique_ptr<TDataloggerFrame> logger;
    std::unique_ptr<TMixFrame> mixer;
};

// The trace of the crash: a second Open ran inside the loop of the first one's save question (the menu
// action run again while the box stood), replaced the project and deleted it; the first question's
// Yes then saved through the deleted project. Now every command that would replace or close the
// project is refused while its question stands, Yes saves the project it was asked about, and the
// first Open goes on with its own file dialog.
TEST_F(QuestionsOutliveNoDocument, ACommandFromInsideTheSaveQuestionIsRefusedAndTheAnswerSavesItsOwnProject) {
    const struct {
        bool mixerTwin;
        Command command;
    } cases[] = {
        {false, Command::MenuOpen},  {false, Command::LeaveTab}, {false, Command::CloseWindow},
        {true, Command::MenuOpen},   {true, Command::TreeOpen},  {true, Command::LeaveTab},
        {true, Command::CloseWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mixerTwin ? "mixer: " : "logger: ") + name(c.command));
        screen.clear();
        Tab tab = c.mixerTwin ? mixerTab(c.command) : loggerTab(c.command);
        TDocument* asked = tab.project();
        ASSERT_TRUE(asked->IsModified());

        // Yes to every question; the file dialogs name the other file.
        screen.answer(MsgResult::Yes);
        screen.answer(MsgResult::Yes);
        screen.answerDialog(tab.other.string());
        int questions = 0;
        bool wentThrough = true;
        bool sameProject = false;
        screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
            // Reading the other file may tell of its numbers as well: only questions count.
            if (box.buttons != MsgButtons::YesNoCancel || ++questions > 1)
                return;
            wentThrough = tab.fire();
            sameProject = tab.project() == asked;
        };
        tab.open();
        screen.onMessageBox = nullptr;

        EXPECT_FALSE(wentThrough) << "refused while the question stands";
        EXPECT_TRUE(sameProject) << "the project asked about is still shown";
        EXPECT_EQ(questions, 1) << "no second question about the same project";
        EXPECT_TRUE(tab.saved()) << "Yes saved the project it was asked about";
        // The first Open went on once its question was answered.
        EXPECT_NE(tab.project(), asked);
        EXPECT_FALSE(tab.project()->IsModified());
        EXPECT_EQ(screen.openDialogs().size(), 1u);

        logger.reset();
        mixer.reset();
        CDeviceContainer::deleteInstance();
    }
}

} // namespace

} // namespace logger_ui_QuestionsOutliveNoDocument_test

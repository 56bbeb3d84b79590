// While a line operation runs, nothing else starts line work and no box opens: boxes, notices and
// exceptions windows wait for its end and come then in their order, questions get their default
// answer without a box, and the screen is the program's own again afterwards.

#include "shell/CLineOperation.h"

#include "foundation/CExceptions.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell_CLineOperation_test {

namespace {

std::vector<std::string> boxTexts(const FakeScreenServices& screen) {
    std::vector<std::string> texts;
    for (const FakeScreenServices::Box& box : screen.boxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace

TEST(CLineOperation, RefusesOtherStartsAndHoldsEveryBoxUntilItHasEnded) {
    FakeScreenServices screen;
    EXPECT_TRUE(CLineOperation::MayStart("search"));
    {
        const CLineOperation::Scope update("Firmware-Update");
        EXPECT_TRUE(CLineOperation::Running());
        EXPECT_FALSE(CLineOperation::MayStart("search"));
        {
            const CLineOperation::Scope inner("search");
            EXPECT_EQ(CLineOperation::What(), "Firmware-Update") << "the running one stays";
        }
        EXPECT_TRUE(CLineOperation::Running()) << "an inner scope does not end the outer one";

        EXPECT_EQ(Screen().messageBox("switched off", "Fehler", MsgButtons::Ok, MsgIcon::Error), MsgResult::Ok);
        screen.answer(MsgResult::Yes);
        EXPECT_EQ(Screen().messageBox("zero all?", "Frage", MsgButtons::YesNo, MsgIcon::Question, MsgResult::No),
                  MsgResult::No)
            << "a question gets its default";
        Screen().showNotice("kept its set-point", "Hinweis");
        Screen().showExceptionsWindow(std::string("line fault"));
        EXPECT_FALSE(Screen().saveFileDialog(FileDialogOptions{}).has_value());
        Screen().setStatusText("still shown");
        EXPECT_TRUE(screen.boxes().empty());
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        EXPECT_EQ(screen.statusTexts(), std::vector<std::string>{"still shown"});
    }
    EXPECT_FALSE(CLineOperation::Running());
    EXPECT_EQ(&Screen(), &screen);
    EXPECT_EQ(boxTexts(screen), (std::vector<std::string>{"switched off", "kept its set-point"}));
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(screen.exceptionsWindows()[0].message, "line fault");
    EXPECT_TRUE(screen.dialogs().empty());

    screen.answer(MsgResult::Yes);
    EXPECT_EQ(Screen().messageBox("zero all?", "Frage", MsgButtons::YesNo, MsgIcon::Question, MsgResult::No),
              MsgResult::Yes)
        << "outside an operation the user is asked";
}

// A search lets its own stop and tick through and shows its boxes as it goes; everything else is
// refused as during the update; what it let through is refused again by the next operation.
TEST(CLineOperation, AnOperationThatShowsItsBoxesLetsOnlyItsOwnCommandsThrough) {
    FakeScreenServices screen;
    {
        const CLineOperation::Scope search("the search", CLineOperation::Boxes::Shown, {"stop", "tick"});
        EXPECT_TRUE(CLineOperation::MayStart("stop"));
        EXPECT_TRUE(CLineOperation::Allows("tick"));
        EXPECT_FALSE(CLineOperation::MayStart("Firmware-Update"));
        EXPECT_FALSE(CLineOperation::Allows("search"));
        EXPECT_EQ(&Screen(), &screen) << "no screen stands in";
        screen.answer(MsgResult::Yes);
        EXPECT_EQ(Screen().messageBox("unknown instrument?", "Frage", MsgButtons::YesNo, MsgIcon::Question,
                                      MsgResult::No),
                  MsgResult::Yes)
            << "the user is asked";
        EXPECT_EQ(boxTexts(screen), std::vector<std::string>{"unknown instrument?"});
        bool ran = false;
        CLineOperation::AfterOperation([&] { ran = true; });
        EXPECT_TRUE(ran) << "nothing is held";
    }
    {
        const CLineOperation::Scope update("Firmware-Update");
        EXPECT_FALSE(CLineOperation::MayStart("stop")) << "what the search let through ended with it";
    }
    EXPECT_TRUE(CLineOperation::MayStart("Firmware-Update"));
}

} // namespace shell_CLineOperation_test

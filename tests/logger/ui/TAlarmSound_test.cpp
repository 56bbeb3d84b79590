// The alarm sound through Qt: a file that is missing, or that cannot be played here (no audio
// device), reports nothing and leaves the program running.

#include "logger/ui/TAlarmSound.h"

#include "support/FakeScreenServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>

TEST(AlarmSound, AFileThatIsMissingOrCannotBePlayedReportsNothing) {
    FakeScreenServices screen;
    TAlarmSound sound;
    sound.PlayAsync("no/such/alarm.WAV");
    // The build's own sound beside the test programs.
    const std::filesystem::path shipped =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Bilder" / "alarm.WAV";
    ASSERT_TRUE(std::filesystem::exists(shipped));
    sound.PlayAsync(shipped.string());
    sound.PlayAsync(shipped.string());
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.boxes().empty());
}

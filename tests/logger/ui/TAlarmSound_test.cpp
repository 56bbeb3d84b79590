// The alarm sound through Qt: a missing file reports nothing, and the build ships the sound where
// the container plays it from. (Playing it is left out here: Qt's sample cache keeps its loader
// thread to the end of the process, which the leak checker would count against the test.)

#include "logger/ui/TAlarmSound.h"

#include "logger/CLoggerContainerLogic.h"
#include "support/FakeScreenServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>

namespace logger_ui_TAlarmSound_test {

TEST(AlarmSound, AMissingFileReportsNothingAndTheBuildShipsTheSound) {
    FakeScreenServices screen;
    TAlarmSound sound;
    sound.PlayAsync("no/such/alarm.WAV");
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.boxes().empty());
    const std::filesystem::path shipped =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
        CLoggerContainerLogic::kAlarmSound;
    EXPECT_TRUE(std::filesystem::exists(shipped));
}

} // namespace logger_ui_TAlarmSound_test

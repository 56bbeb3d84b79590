#include "shell/ui/QtScreenServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace shell_ui_QtScreenServicesClipboard_test {

TEST(QtScreenServicesClipboard, TextSetOnTheUiThreadIsReadBackAndAWorkersTextArrivesQueued) {
    QtScreenServices screen;
    const std::string table = "Zeit\tFlowIst\t\r\n12:00:00,7\t1,5\t\r\n";
    screen.setClipboardText(table);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), table);
    EXPECT_EQ(screen.clipboardText(), table);

    std::string seenByWorker = "unread";
    std::thread worker([&] {
        seenByWorker = screen.clipboardText();
        screen.setClipboardText("from a worker");
    });
    worker.join();
    EXPECT_EQ(seenByWorker, "");
    EXPECT_EQ(screen.clipboardText(), table);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.clipboardText(), "from a worker");
}

} // namespace shell_ui_QtScreenServicesClipboard_test

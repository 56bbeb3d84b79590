/*
 * Checks the clipboard side of QtScreenServices from the UI thread and from a worker. On the UI
 * thread, text is set and read back at once. From a worker, a read gives an empty string and a
 * write is held until the UI thread next processes events. writeClipboardText hands a writer a
 * resizable UTF-16 buffer and sets the clipboard only after the writer returns.
 */
#include "shell/ui/QtScreenServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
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
    // The worker read nothing, and its write stays pending: the clipboard keeps the table until
    // processEvents on this thread delivers it.
    EXPECT_EQ(seenByWorker, "");
    EXPECT_EQ(screen.clipboardText(), table);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen.clipboardText(), "from a worker");
}

TEST(QtScreenServicesClipboard, ATextWrittenIntoTheClipboardsBufferArrivesAsWrittenAndOnlyWhenWhole) {
    QtScreenServices screen;
    const std::u16string text = u"Zeit\tTemperatur \u00B0C\t\r\n";
    screen.writeClipboardText([&](IClipboardTextBuffer& buffer) {
        // Made longer than the text, grown, then cut to the text, as a writer that guessed short.
        char16_t* at = buffer.resize(4);
        std::copy(text.begin(), text.begin() + 4, at);
        at = buffer.resize(100000);
        std::copy(text.begin() + 4, text.end(), at + 4);
        at = buffer.resize(text.size());
        EXPECT_TRUE(std::equal(text.begin(), text.end(), at));
    });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(text));

    // A writer that fails sets nothing.
    EXPECT_THROW(screen.writeClipboardText([](IClipboardTextBuffer& buffer) {
        buffer.resize(3)[0] = u'x';
        throw std::runtime_error("no room");
    }),
                 std::runtime_error);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(text));

    std::thread worker([&] {
        screen.writeClipboardText([](IClipboardTextBuffer& buffer) {
            char16_t* at = buffer.resize(2);
            at[0] = u'o';
            at[1] = u'k';
        });
    });
    // As with setClipboardText, a worker's buffer reaches the clipboard only at the UI thread's
    // next pass of events.
    worker.join();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(text));
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ok"));
}

} // namespace shell_ui_QtScreenServicesClipboard_test

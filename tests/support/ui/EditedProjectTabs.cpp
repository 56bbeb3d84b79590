/*
 * Builds the saved-then-edited projects that the tab tests start from. Each tab helper saves
 * through the same command the user would, then checks with a gtest expectation that saving
 * cleared the modified mark. After that it changes the time axis and sets the mark again by hand.
 */
#include "support/ui/EditedProjectTabs.h"

#include "devices/CDeviceContainer.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixFrame.h"
#include "mixer/ui/TMixerTreeView.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace testsupport {

// Reads the bytes unchanged; when the file is absent the stream fails and the iterator range is
// empty, giving "".
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SaveLoggerProject(const fs::path& file, const fs::path& logFolder) {
    fs::create_directories(logFolder);
    TDocDataLoggerProject saved;
    saved.SetLogFolder(logFolder);
    saved.Open("");
    saved.AddChannel("200002");
    EXPECT_TRUE(saved.SaveAs(file.string()));
}

std::unique_ptr<TDataloggerFrame> EditedLoggerTab(FakeScreenServices& screen, const fs::path& file) {
    auto logger = std::make_unique<TDataloggerFrame>();
    logger->resize(785, 371);
    logger->ShowFrame();
    logger->Project()->AddChannel("200001");
    // The fake screen is primed with the file name before Save As is clicked, so the dialog that
    // click asks for is answered with it.
    screen.answerDialog(file.string());
    logger->SaveAsFileClicked();
    EXPECT_FALSE(logger->Project()->IsModified());
    logger->Project()->SetProperty(TDocDataLoggerProject::PropMaxXAxis, 0.5);
    // The mark is set explicitly, so the project counts as unsaved whether or not SetProperty
    // marks it on its own.
    logger->Project()->SetModified(true);
    return logger;
}

std::unique_ptr<TMixFrame> EditedMixerTab(FakeScreenServices& screen, const fs::path& file) {
    for (const char* serial : {"111", "222"}) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        device->controller = true;
        // Both controllers go into the shared device list before the mixer frame is made and its
        // channels are added by serial.
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 6, std::move(device));
    }
    auto mixer = std::make_unique<TMixFrame>();
    mixer->resize(785, 371);
    mixer->show();
    for (const char* serial : {"111", "222"}) {
        TDocGasLogger* channel = mixer->Project()->AddChannel(serial);
        channel->SetPropertyByName("ChannelOnOff", true);
        TGasMixSetup signal = channel->AddNewSignal("FlowSoll");
        // Each of the two channels gets 50 percent on its first signal, which makes the
        // half-and-half mix.
        signal.Percentage = 50.0;
        channel->SetSignal(0, signal);
    }
    screen.answerDialog(file.string());
    mixer->Tree()->SpeichernClick();
    EXPECT_FALSE(mixer->Project()->IsModified());
    mixer->Project()->SetProperty(TMixDocProject::PropMaxXAxis, 0.5);
    mixer->Project()->SetModified(true);
    return mixer;
}

} // namespace testsupport

// The firmware update sequence (CFirmwareUpdateLogic over its image list): the bootloader's replies
// to the wake word, the update command, the image and "RUN\n", from a scripted line, and the image
// file it sends. The sequence's pauses pass at once; no instrument is listed, so the port box's port
// is used. Besides not crashing: the update ends as succeeded (3) or failed (4), never half-way, and
// a success has sent the whole image after the update command.
//
// Input: the image's length (two bytes, low byte first, cut to what the input holds), the image,
// then the line's script as chunks: a length byte and that many bytes, each chunk followed by a
// silence that ends a read; length 0 is one more silence, length 255 a read that fails.

#include "FuzzProgramFolder.h"

#include "params/CFirmwareUpdateLogic.h"
#include "params/IFirmwareUpdateView.h"
#include "shell/CInstrumentOwners.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {
FuzzProgramFolder* folder = nullptr;
FakeScreenServices* screen = nullptr;

constexpr std::size_t kHeader = 2;
constexpr std::uint8_t kReadError = 255;

// The dialog's widgets, which the sequence only tells things.
class SilentView : public IFirmwareUpdateView {
public:
    void ClearStatusLines() override {}
    void AddStatusLine(const std::string&) override {}
    void SetProgressMaximum(int) override {}
    void SetProgressPosition(int) override {}
    void RepaintProgress() override {}
    void ShowUpdateRunning(const std::string&, const std::string&) override {}
    void SetExpressButtonEnabled(bool) override {}
    void SetExpertButtonEnabled(bool) override {}
    void BringToView() override {}
    void Repaint() override {}
    void ShowInstrument(const std::string&, const std::string&, const std::string&) override {}
    void ShowConnectionTab() override {}
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeScreenServices fakeScreen;
    static FakeMainWindowServices window;
    window.comPort = "/dev/ttyFUZZ";
    folder = &programFolder;
    screen = &fakeScreen;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader)
        return 0;
    const std::size_t imageSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - kHeader);
    folder->writeBytes("SWUpdate/image_6.0.10.rfw", data + kHeader, imageSize);

    auto script = std::make_unique<FakeSerialLine>();
    FakeSerialLine::Bytes sent;
    script->onWrite(
        [&sent](const FakeSerialLine::Bytes& bytes) { sent.insert(sent.end(), bytes.begin(), bytes.end()); });
    for (std::size_t i = kHeader + imageSize; i < size;) {
        const std::size_t length = data[i++];
        if (length == 0) {
            script->queueSilence();
            continue;
        }
        if (length == kReadError) {
            script->queueReadError();
            continue;
        }
        const std::size_t end = std::min(size, i + length);
        script->queueReply(FakeSerialLine::Bytes(data + i, data + end));
        script->queueSilence();
        i = end;
    }

    CInstrumentOwners owners;
    CFirmwareUpdateLogic::Options options;
    // The port is opened once per update.
    options.lineFactory = [&script]() -> TSerialComUpdate::Handle { return std::move(script); };
    options.wait = [](unsigned) {};
    options.owners = &owners;
    SilentView view;
    {
        CFirmwareUpdateLogic logic(view, options);
        logic.FormShow(folder->folder() / "SWUpdate");
        if (logic.Images().Count() != 1)
            std::abort();
        logic.UpdateWithImage(0);
        const int state = logic.UpdateState();
        if (state != CFirmwareUpdateLogic::kSucceeded && state != CFirmwareUpdateLogic::kFailed)
            std::abort();
        // A success has sent the whole image after the update command.
        const FakeSerialLine::Bytes command = FakeSerialLine::bytes("UPDATE\n");
        const auto afterCommand = std::search(sent.begin(), sent.end(), command.begin(), command.end());
        if (state == CFirmwareUpdateLogic::kSucceeded &&
            (afterCommand == sent.end() ||
             std::search(afterCommand, sent.end(), data + kHeader, data + kHeader + imageSize) == sent.end()))
            std::abort();
        logic.FormCloseQuery();
    }
    screen->clear();
    return 0;
}

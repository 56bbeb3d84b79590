#include "params/CFirmwareUpdateLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/CTrelvanCommands.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/CaughtMessage.h"
#include "params/IFirmwareUpdateView.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CLineOperation.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

// Texts of the dialog and of the sequence's status lines.
constexpr int kTextErrorCaption = 91;
constexpr int kTextError = 103;
constexpr int kTextImageLine = 858;
constexpr int kTextSucceeded = 859;
constexpr int kTextFailed = 860;
constexpr int kTextNoImage = 864;
constexpr int kTextStepDone = 865;
constexpr int kTextStepCommand = 871;
constexpr int kTextNoBootloader = 885;
constexpr int kTextSendFailed = 887;
constexpr int kTextNoRunReply = 889;
constexpr int kTextCommandFailed = 891;
constexpr int kTextStepSend = 892;
constexpr int kTextStepReset = 895;
constexpr int kTextStepOpen = 896;
constexpr int kTextStepHandshake = 897;
constexpr int kTextStepRun = 898;
constexpr int kTextStepConfirm = 899;
constexpr int kTextRetryBootloader = 900;
constexpr int kTextStepNoDevice = 901;
constexpr int kTextInfoWithDevice = 902;
constexpr int kTextUpdateRunning = 903;
// Our own: why an image is not sent, and the refusal under a recording.
constexpr int kTextImageUnreadable = 886;
constexpr int kTextImageEmpty = 888;
constexpr int kTextImageChanged = 890;
constexpr int kTextRecording = 894;
constexpr int kTextDialogCaption = 878;
constexpr int kTextSecondSeriesPort = 1980;

// The bootloader's words.
constexpr char kWakeWord[] = "QAX";
constexpr char kLineEnd[] = "\n";
constexpr char kUpdateCommand[] = "UPDATE\n";
constexpr char kRunCommand[] = "RUN\n";
constexpr char kLoaderAnswer[] = "BOOTLOADER";
constexpr char kLoaderFailure[] = "Error:";
constexpr std::size_t kLoaderVersionLength = 7;

// Bounds and pauses of the phases, in cycles and milliseconds.
constexpr int kWakeRepetitions = 500;
constexpr int kCommandCycles = 2000;
constexpr int kConfirmCycles = 100;
constexpr int kRunCycles = 100;
constexpr unsigned kFirstWakePause = 30;
constexpr unsigned kWakePause = 20;
constexpr unsigned kCommandPause = 100;
constexpr unsigned kConfirmPause = 50;
constexpr unsigned kClosePause = 2000;

bool contains(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A reply that says the loader failed, whatever else it holds ("CRC ERROR - UPDATE NOT OK").
bool reportsFailure(const std::string& reply) {
    const std::string text = upper(reply);
    return contains(text, "NOT OK") || contains(text, "ERROR");
}

// Where the first of the confirmation's words begins, npos without one.
std::size_t confirmationWord(const std::string& reply) {
    std::size_t first = std::string::npos;
    for (const char* word : {"UPDATE OK", "OK", "UPDATE", "DATE OK"})
        first = std::min(first, reply.find(word));
    return first;
}

// The reply has ended its line after the given position.
bool lineEndedAfter(const std::string& reply, std::size_t from) {
    return reply.find_first_of("\r\n", from) != std::string::npos;
}

void trace(const std::string& text) {
    if (platform::traceEnabled())
        platform::trace(text);
}

long long wholeMs(platform::SteadyClock::duration span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// How often the window shows the image's progress and lets its events run while the packets go out.
constexpr auto kProgressSlice = std::chrono::milliseconds(50);

std::string errorLine(const std::string& cause) {
    return GetText(kTextError) + " <- " + cause;
}


} // namespace

CFirmwareUpdateLogic::CFirmwareUpdateLogic(IFirmwareUpdateView& view)
    : CFirmwareUpdateLogic(view, Options{}) {}

CFirmwareUpdateLogic::CFirmwareUpdateLogic(IFirmwareUpdateView& view, Options options)
    : view_(view), lineFactory_(std::move(options.lineFactory)), wait_(std::move(options.wait)),
      owners_(options.owners ? *options.owners : CInstrumentOwners::Instance()) {
    if (!wait_)
        wait_ = [](unsigned ms) { WaitLettingEventsRun(ms); };
}

void CFirmwareUpdateLogic::WaitLettingEventsRun(unsigned milliseconds) {
    // The sequence runs inside the button handler: a plain sleep here would leave the dialog unpainted
    // for the minutes the loader may take, and the desktop would offer to end the program.
    constexpr unsigned kSlice = 10;
    const auto end = platform::steadyNow() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        LetEventsRun();
        const auto now = platform::steadyNow();
        if (now >= end)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        platform::sleepMs(static_cast<unsigned>(std::min<long long>(left, kSlice)));
    }
}

CFirmwareUpdateLogic::~CFirmwareUpdateLogic() {
    ClosePort();
}

// ------------------------------------------------------------------------------------------------
// Showing

std::shared_ptr<CDeviceNew> CFirmwareUpdateLogic::GetSelectedDevice() {
    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    devicePresent_ = device != nullptr;
    return device;
}

void CFirmwareUpdateLogic::FormShow(const std::filesystem::path& updateFolder) {
    infoLines_.clear();
    completed_ = false;
    if (std::shared_ptr<CDeviceNew> device = GetSelectedDevice()) {
        if (InstrumentIsOff(device.get())) {
            // Nothing is asked of an instrument that is off: the dialog shows what the program knows
            // of it, and an update refuses it until it is switched on.
            modbusAddress_ = std::to_string(device->getModbusAddress());
            serialNumber_ = device->getSerialNumber(false);
            std::int64_t word = 0;
            firmwareVersion_ = TryStrToInt64(KnownText(*device, ::SoftwareVersion), word)
                                   ? FormatVersionWord(static_cast<std::uint16_t>(word))
                                   : "0";
        } else {
            modbusAddress_ = device->getValueAsString(::ModbusAddress, true);
            serialNumber_ = device->getValueAsString(::SerialNumber, true);
            firmwareVersion_ =
                FormatVersionWord(static_cast<std::uint16_t>(device->getValueAsInt(::SoftwareVersion, true)));
        }
        infoLines_.push_back(GetText(kTextInfoWithDevice));
    } else {
        modbusAddress_ = serialNumber_ = firmwareVersion_ = "0";
        for (int text = 865; text <= 872; ++text)
            infoLines_.push_back(GetText(text));
    }
    images_.Scan(updateFolder);
    images_.Choose(firmwareVersion_);
}

std::string CFirmwareUpdateLogic::ChosenVersionText() const {
    const std::string version = images_.ChosenVersion();
    return version.empty() ? GetText(kTextNoImage) : version;
}

// ------------------------------------------------------------------------------------------------
// The update buttons

bool CFirmwareUpdateLogic::MayStartUpdate() {
    // The waits of a running update let events run: no click may start a second sequence, nor any
    // other line work, inside the first. After a completed one, see UpdateButtonsEnabled.
    if (!CLineOperation::MayStart("Firmware-Update") || updateRunning_ || completed_)
        return false;
    // A recording's worker talks on the line and holds devices that the update removes.
    if (owners_.IsClaimed()) {
        Screen().messageBox(GetText(kTextRecording), GetText(kTextErrorCaption), MsgButtons::Ok,
                            MsgIcon::Warning);
        return false;
    }
    // The update starts with a soft reset of the instrument: one that is off is sent nothing.
    if (RefusedWhileOff(GetSelectedDevice().get(), EOffRefusal::Box))
        return false;
    if (!GetSelectedDevice()) {
        const std::string portName = PortWithoutInstrument();
        if (IsSecondSeriesPort(portName)) {
            RefuseSecondSeriesPort(portName);
            return false;
        }
    }
    return true;
}

void CFirmwareUpdateLogic::RunGuarded(const std::function<void()>& update) {
    try {
        update();
    } catch (...) {
        // A driver without a soft reset raises here, before anything was sent to a loader.
        const std::exception_ptr caught = std::current_exception();
        updateState_ = kFailed;
        const std::string message = CaughtMessage(caught);
        Status(message.empty() ? GetText(kTextError) : errorLine(message));
        ShowCaughtException(caught, ClassNameOf(*this), EXC_WHERE);
    }
}

void CFirmwareUpdateLogic::btnExUpdateClick() {
    const int index = images_.Chosen();
    if (index < 0 || !MayStartUpdate())
        return;
    // For the whole run the program starts no other line work and opens no box: the loader answers
    // only within its own timing. What would have opened comes once the buttons are back.
    const CLineOperation::Scope lineOperation("Firmware-Update", CLineOperation::Boxes::HeldUntilTheEnd,
                                              {CLineOperation::WindowCloses(kWindowName)});
    updateRunning_ = true;
    view_.SetProgressPosition(0);
    Screen().setHourglass(true);
    view_.SetExpressButtonEnabled(false);
    view_.BringToView();
    RunGuarded([&] { UpdateWithImage(index); });
    view_.SetExpertButtonEnabled(UpdateButtonsEnabled());
    Screen().setHourglass(false);
    updateRunning_ = false;
    view_.SetExpressButtonEnabled(UpdateButtonsEnabled());
}

void CFirmwareUpdateLogic::btnExpertUpdateClick(int selectedRow) {
    const int index = selectedRow - 1;
    if (index < 0 || index >= images_.Count() || !MayStartUpdate())
        return;
    const CLineOperation::Scope lineOperation("Firmware-Update", CLineOperation::Boxes::HeldUntilTheEnd,
                                              {CLineOperation::WindowCloses(kWindowName)});
    updateRunning_ = true;
    view_.SetProgressPosition(0);
    Screen().setHourglass(true);
    view_.SetExpertButtonEnabled(false);
    view_.BringToView();
    RunGuarded([&] { UpdateWithImage(index); });
    view_.SetExpertButtonEnabled(UpdateButtonsEnabled());
    Screen().setHourglass(false);
    updateRunning_ = false;
}

bool CFirmwareUpdateLogic::UpdateWithImage(int index) {
    const TFirmwareImage& image = images_.Image(index);
    view_.ClearStatusLines();
    view_.Repaint();
    Status(GetText(kTextImageLine) + ": " + image.path.string());
    const bool ok = RunUpdate(image.path.string(), image.sizeText());
    if (lineLost_)
        ClosePort(); // a dead line is not held open until the dialog closes
    Status(GetText(ok ? kTextSucceeded : kTextFailed));
    return ok;
}

// ------------------------------------------------------------------------------------------------
// The sequence

void CFirmwareUpdateLogic::Status(const std::string& line) {
    view_.AddStatusLine(line);
}

int CFirmwareUpdateLogic::ReadImage(const std::string& path, const std::string& sizeText,
                                    std::vector<std::uint8_t>& image) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kTextImageUnreadable;
    image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad())
        return kTextImageUnreadable;
    if (image.empty())
        return kTextImageEmpty;
    // The bytes must be the ones that were listed: a file cut or rewritten since goes out as something
    // the loader would flash all the same.
    if (sizeText != std::to_string(image.size()))
        return kTextImageChanged;
    return 0;
}

bool CFirmwareUpdateLogic::RunUpdate(const std::string& path, const std::string& sizeText) {
    // The image is read before anything happens to the instrument: once the loader has erased it,
    // there is no way back to the old firmware.
    std::vector<std::uint8_t> image;
    if (const int problem = ReadImage(path, sizeText, image)) {
        Status(errorLine(GetText(problem) + " " + path));
        updateState_ = kFailed;
        return false;
    }

    lineLost_ = false;
    // Taking the instruments off the list switches the second-series ones off; their box must not
    // hold the program while the loader waits for its wake word.
    const CTrelvanCommands::SwitchOffNoticeHold quietSwitchOff;
    std::string portName;
    if (std::shared_ptr<CDeviceNew> device = GetSelectedDevice()) {
        trace("Dravo: Softreset.");
        device->softReset();
        // The search after the dialog finds the instruments where they were, this one's bus first.
        if (const CInterfaceSettings* settings = device->getInterfaceSettings()) {
            portName = settings->getPortName();
            RememberPort(*settings);
        }
        RememberListedPorts();
        Status("1. -> " + GetText(kTextStepReset));
        Status("-> Dravo: Softreset.");
        CDeviceContainer* container = CDeviceContainer::getInstance();
        container->switchAllDevicesOff();
        // The port opens exclusively, and a driver still held keeps it: ours goes first.
        device.reset();
        LetEventsRun();
        container->deleteAllDevices(true);
        ForgetInstrument();
        view_.ShowConnectionTab();
        LetEventsRun();
    } else {
        Status("1. -> " + GetText(kTextStepNoDevice));
        portName = PortWithoutInstrument();
        if (IsSecondSeriesPort(portName)) {
            RefuseSecondSeriesPort(portName);
            return false;
        }
        if (!portName.empty())
            RememberPort(CInterfaceSettings(portName));
    }
    lastPortName_ = portName;

    Status("2. -> " + GetText(kTextStepOpen));
    ClosePort();
    port_ = lineFactory_ ? std::make_unique<TSerialComUpdate>(lineFactory_)
                         : std::make_unique<TSerialComUpdate>();
    handle_ = port_->OpenCon(portName);
    if (!handle_) {
        // OpenCon has shown why (or the line-gone box has, for a line pulled out); a hand-shake on no
        // line would only blame the bootloader.
        Status(errorLine(portName));
        updateState_ = kFailed;
        return false;
    }

    const bool awake = SendBootupSequence();
    Status("3. -> " + GetText(kTextStepHandshake));
    if (!awake) {
        ReportResult(kNoBootloader);
        return false;
    }

    port_->PurgeCon(handle_);
    Status("4. -> " + GetText(kTextStepCommand));
    if (!SendUpdateCommand()) {
        ReportResult(kCommandFailed);
        return false;
    }

    Status("5. -> " + GetText(kTextStepSend) + " " + path);
    trace("Firmware Grösse:" + sizeText + " Bytes.");
    trace("Firmware Datei wird ausgelesen.");
    trace("Ausgelesen:" + std::to_string(image.size()) + " Bytes gelesen.");
    if (SendFile(image.data(), static_cast<int>(image.size())) != 0) {
        ReportResult(kSendFailed);
        return false;
    }

    Status("6. -> " + GetText(kTextStepConfirm));
    if (!WaitUpdateOk()) {
        ReportResult(kCommandFailed);
        return false;
    }

    Status("7. -> " + GetText(kTextStepRun));
    if (!SendRun()) {
        ReportResult(kNoRunReply);
        return false;
    }

    port_->PurgeCon(handle_);
    port_->DelCon(handle_);
    Status("8. -> " + GetText(kTextStepDone));
    updateState_ = kSucceeded;
    completed_ = true;
    return true;
}

bool CFirmwareUpdateLogic::Write(const void* bytes, int count) {
    const int written = port_->WriteCon(handle_, bytes, count);
    if (written < 0 || handle_->isGone())
        lineLost_ = true;
    return written == count;
}

std::string CFirmwareUpdateLogic::PortWithoutInstrument() const {
    if (!lastPortName_.empty())
        return lastPortName_;
    IMainWindowServices* window = MainWindow();
    return window ? window->comPortText() : std::string();
}

bool CFirmwareUpdateLogic::IsSecondSeriesPort(const std::string& portName) const {
    if (portName.empty())
        return false;
    if (std::find(secondSeriesPorts_.begin(), secondSeriesPorts_.end(), portName) != secondSeriesPorts_.end())
        return true;
    for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList()) {
        const CInterfaceSettings* settings = entry.device ? entry.device->getInterfaceSettings() : nullptr;
        if (settings && settings->getPortName() == portName && settings->protocol == 0)
            return true;
    }
    return CInterfaceSettings(portName).protocol == 0;
}

void CFirmwareUpdateLogic::RememberPort(const CInterfaceSettings& settings) {
    const std::string portName = settings.getPortName();
    if (portName.empty())
        return;
    if (settings.protocol == 0 &&
        std::find(secondSeriesPorts_.begin(), secondSeriesPorts_.end(), portName) == secondSeriesPorts_.end())
        secondSeriesPorts_.push_back(portName);
    for (const CInterfaceSettings& known : portsToSearch_)
        if (known.getPortName() == portName)
            return;
    portsToSearch_.push_back(settings);
}

void CFirmwareUpdateLogic::RememberListedPorts() {
    for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList()) {
        // Address 0 stands for no instrument on the bus; the external instrument has no port.
        if (entry.address == 0 || !entry.device)
            continue;
        if (const CInterfaceSettings* settings = entry.device->getInterfaceSettings())
            RememberPort(*settings);
    }
}

void CFirmwareUpdateLogic::RefuseSecondSeriesPort(const std::string& portName) {
    trace("Firmware-Update: nothing is sent to the second-series port " + portName);
    Screen().messageBox(GetText(kTextSecondSeriesPort) + "\n" + portName, GetText(kTextDialogCaption),
                        MsgButtons::Ok, MsgIcon::Warning);
}

void CFirmwareUpdateLogic::ForgetInstrument() {
    // The run has taken every instrument off the device list: the header must not go on naming one.
    devicePresent_ = false;
    modbusAddress_ = serialNumber_ = firmwareVersion_ = "0";
    view_.ShowInstrument(modbusAddress_, serialNumber_, firmwareVersion_);
}

std::string CFirmwareUpdateLogic::Read() {
    std::uint8_t buffer[kReadSize];
    const long got = handle_->read(buffer, sizeof buffer);
    if (got < 0 || handle_->isGone()) {
        // A hang-up (the adapter pulled, the instrument's line gone) answers nothing ever again.
        if (!lineLost_)
            trace("Firmware-Update: die Leitung ist weg: " + handle_->lastErrorText());
        lineLost_ = true;
    }
    if (got <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
}

bool CFirmwareUpdateLogic::SendBootupSequence() {
    if (!Write(kWakeWord))
        return false;
    wait_(kFirstWakePause);
    std::string reply;
    for (int repetitions = 0;;) {
        reply += Read();
        if (lineLost_)
            return false;
        const std::size_t at = reply.find(kLoaderAnswer);
        if (at != std::string::npos) {
            trace("'Bootloader' als Antwort erhalten.");
            reply += Read();
            const std::string version =
                reply.substr(at + std::string(kLoaderAnswer).size(), kLoaderVersionLength);
            Status("Bootloader " + version);
            return true;
        }
        wait_(kWakePause);
        if (!Write(kWakeWord))
            return false;
        ++repetitions;
        trace("'Send bootloader.");
        if (repetitions > kWakeRepetitions)
            return false;
    }
}

bool CFirmwareUpdateLogic::SendUpdateCommand() {
    if (!Write(kLineEnd))
        return false;
    wait_(50);
    if (!Write(kLineEnd))
        return false;
    wait_(200);
    trace("'Update' senden.");
    if (!Write(kLineEnd) || !Write(kLineEnd))
        return false;
    port_->PurgeCon(handle_);
    if (!Write(kUpdateCommand))
        return false;
    std::string reply;
    for (int cycles = 0;; ++cycles) {
        const std::string got = Read();
        if (lineLost_)
            return false;
        reply += got;
        if (contains(reply, "ERASING DONE"))
            trace("Gerät sendet das Speicher gelöscht wurde.");
        if (contains(reply, "SET XON/XOFF"))
            trace("Übermittlungssteuerzeichen wird vom Gerät eingestellt um Datenfluss zu kontrollieren.");
        // The loader's failure line is judged first: its words may well include "FILE" or "SEND"
        // ("Error: FILE system full"), and the rest of that line belongs to it.
        const std::size_t failure = reply.find(kLoaderFailure);
        const bool failed = failure != std::string::npos;
        std::size_t request = std::string::npos;
        if (!failed)
            for (const char* word : {"SEND FILE", "SEND", "FILE"})
                if ((request = reply.find(word)) != std::string::npos)
                    break;
        if (request != std::string::npos) {
            trace("Aufforderung zum senden der Datei erhalten.");
            // The line is the request's until its "\n": a "\r" alone may be followed by the "\n" in
            // the next read, and that is no word of the loader's.
            requestLineOpen_ = reply.find('\n', request) == std::string::npos;
            return true;
        }
        wait_(kCommandPause);
        if (cycles > kCommandCycles)
            return false;
        if (failed && (lineEndedAfter(reply, failure) || got.empty())) {
            if (!Write(kLineEnd))
                return false;
            wait_(200);
            if (!Write(kUpdateCommand))
                return false;
            trace("'Error' erhalten, 'Update' nochmal senden.");
            reply.clear();
        }
    }
}

int CFirmwareUpdateLogic::SendFile(const std::uint8_t* bytes, int count) {
    try {
        return SendPackets(bytes, count, kPacketSize) == 1 ? 0 : -1;
    } catch (...) {
        return -2;
    }
}

class CFirmwareUpdateLogic::ImageSending {
public:
    struct Seen {
        int packets = 0;
        bool done = false;
    };

    void PacketSent() {
        {
            std::lock_guard lock(mutex_);
            ++packets_;
        }
        changed_.notify_one();
    }
    // The sending thread's last word: its result, and a failure raised inside it.
    void Finish(int sendResult, std::exception_ptr raised) {
        {
            std::lock_guard lock(mutex_);
            result = sendResult;
            failure = std::move(raised);
            done_ = true;
        }
        changed_.notify_one();
    }
    // Waits until more than `packetsSeen` packets went out or the sending ended, at most `atMost`.
    Seen WaitForMore(int packetsSeen, std::chrono::milliseconds atMost) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, atMost, [&] { return done_ || packets_ > packetsSeen; });
        return {packets_, done_};
    }
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }

    // Read once the sending thread is joined.
    int result = 2;
    std::exception_ptr failure;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int packets_ = 0;
    bool done_ = false;
    std::atomic<bool> stop_{false};
};

int CFirmwareUpdateLogic::SendPackets(const std::uint8_t* bytes, int count, int packetSize) {
    view_.SetProgressMaximum(count);
    view_.SetProgressPosition(0);
    trace("Packetgrösse wird ermittelt.");
    // The loader paces the transfer with XOFF and XON while it programs; the port's flow control
    // holds the writes back meanwhile. A packet that does not go out in full within the port's write
    // time-out means the loader stopped taking bytes: what follows would only be flashed out of place.
    if (count <= packetSize) {
        trace("Firmware wird auf einmal übertragen.");
        if (LoaderSpokeDuringImage(0, count))
            return 2;
        if (!Write(bytes, count)) {
            trace("Exception beim Senden der Packete.");
            return 2;
        }
        view_.SetProgressPosition(count);
        trace("Update gesendet.");
        return 1;
    }

    trace("Firmware wird in Packeten zu " + std::to_string(packetSize) + " Bytes versendet.");
    // The loader ends the image after a short gap without a byte. A pass of the window's events (a
    // drag, a repaint on a busy machine) is not bounded by us, so the packets go out from a thread of
    // their own, one right after the other, and this thread only shows how far they got: no pass of
    // events ever comes between two of them. Only this run's port, its line and the trace are used
    // there, and nothing of them here until the thread is joined.
    ImageSending sending;
    std::thread sender([&] {
        try {
            sending.Finish(SendPacketsInTurn(bytes, count, packetSize, sending), nullptr);
        } catch (...) {
            sending.Finish(2, std::current_exception());
        }
    });
    platform::SteadyClock::duration longestPass{};
    int shown = 0;
    try {
        for (;;) {
            const ImageSending::Seen seen = sending.WaitForMore(shown, kProgressSlice);
            // Every packet shows its progress, and every second one is repainted at once.
            for (; shown < seen.packets; ++shown) {
                const long long position = static_cast<long long>(shown + 1) * packetSize;
                view_.SetProgressPosition(static_cast<int>(std::min<long long>(position, count)));
                if (shown % 2 == 0)
                    view_.RepaintProgress();
            }
            // Each report lets the window's events run, the last one too: however quickly the packets
            // went out, a click or a close made meanwhile is met while the update still runs.
            const auto passStart = platform::steadyNow();
            LetEventsRun();
            longestPass = std::max(longestPass, platform::steadyNow() - passStart);
            if (seen.done)
                break;
        }
    } catch (...) {
        sending.RequestStop();
        sender.join();
        throw;
    }
    sender.join();
    trace("Längste Ereignisrunde im Abbild: " + std::to_string(wholeMs(longestPass)) +
          " ms (sie hält kein Packet auf).");
    if (sending.failure)
        std::rethrow_exception(sending.failure);
    if (sending.result == 1)
        trace("Update gesendet.");
    return sending.result;
}

int CFirmwareUpdateLogic::SendPacketsInTurn(const std::uint8_t* bytes, int count, int packetSize,
                                            ImageSending& sending) {
    int remaining = count;
    int current = packetSize;
    int position = 0;
    // The program's own part of each gap the loader sees: from the end of one packet's write to the
    // start of the next. The longest one is traced.
    platform::SteadyClock::duration longestGap{};
    int longestBefore = -1;
    std::optional<platform::SteadyClock::time_point> lastWriteEnd;
    const auto traceLongestGap = [&] {
        trace("Längste Lücke zwischen zwei Packeten: " + std::to_string(wholeMs(longestGap)) + " ms, vor Packet " +
              std::to_string(longestBefore) + ".");
    };
    for (int k = 0; remaining > 0; ++k) {
        if (sending.StopRequested() || LoaderSpokeDuringImage(position, count)) {
            traceLongestGap();
            return 2;
        }
        const auto writeStart = platform::steadyNow();
        if (lastWriteEnd && writeStart - *lastWriteEnd > longestGap) {
            longestGap = writeStart - *lastWriteEnd;
            longestBefore = k;
        }
        if (!Write(bytes + static_cast<std::ptrdiff_t>(k) * packetSize, current)) {
            trace("Exception beim Senden der Packete.");
            traceLongestGap();
            return 2;
        }
        lastWriteEnd = platform::steadyNow();
        trace("Packet " + std::to_string(k) + " ist gesendet.");
        trace("Index: " + std::to_string(k * packetSize) + "; Verbleibend: " + std::to_string(remaining));
        position += current;
        sending.PacketSent();
        remaining -= current;
        current = packetSize;
        if (remaining > 0 && remaining < packetSize) {
            trace("Letzte Bytes werden gesendet: " + std::to_string(remaining) + " bytes.");
            current = remaining;
        }
    }
    traceLongestGap();
    return 1;
}

bool CFirmwareUpdateLogic::LoaderSpokeDuringImage(int sent, int count) {
    std::string said;
    // A few reads take what has come; a loader that talks on is not waited out.
    for (int reads = 0; reads < 8; ++reads) {
        const std::string got = Read();
        if (got.empty())
            break;
        for (const char c : got) {
            // The rest of the request's own line belongs to the request.
            if (requestLineOpen_) {
                requestLineOpen_ = c != '\n';
                continue;
            }
            // Flow control is the line's, not a word (a port that passes it on).
            if (c != '\x11' && c != '\x13')
                said += c;
        }
    }
    if (said.empty())
        return false;
    // Whatever it says, the loader has taken the image as ended: the bytes that would follow would go
    // into its command phase, and the confirmation it may have sent is not one of the whole image.
    std::string shown;
    for (const char c : said)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    trace("Firmware-Update: der Loader hat nach " + std::to_string(sent) + " von " + std::to_string(count) +
          " Bytes des Abbilds geantwortet (\"" + shown +
          "\"): er hat das Abbild dort beendet, der Rest wird nicht gesendet.");
    return true;
}

bool CFirmwareUpdateLogic::WaitUpdateOk() {
    bool confirmed = false;
    std::string reply;
    bool wordSeen = false;
    for (int cycles = 0;; ++cycles) {
        const std::string got = Read();
        if (lineLost_)
            return false;
        reply += got;
        // The loader's failure texts may well hold "UPDATE" or "OK" ("CRC ERROR - UPDATE NOT OK").
        if (contains(reply, kLoaderFailure) || reportsFailure(reply))
            break;
        // A reply comes in reads of a few bytes: a confirmation word counts once the reply has ended
        // its line or stayed quiet for one cycle, so that a failure's tail is never cut off.
        const std::size_t word = confirmationWord(reply);
        if (word != std::string::npos && (lineEndedAfter(reply, word) || (wordSeen && got.empty()))) {
            trace("'Update Ok' erhalten.");
            confirmed = true;
            break;
        }
        wordSeen = word != std::string::npos;
        wait_(kConfirmPause);
        if (cycles > kConfirmCycles)
            break;
    }
    // The loader takes the line end after its answer either way.
    const bool lineEndSent = Write(kLineEnd);
    return confirmed && lineEndSent;
}

bool CFirmwareUpdateLogic::SendRun() {
    trace("'Run' wird gesendet.");
    if (!Write(kRunCommand))
        return false;
    std::string reply;
    // No pauses: the new firmware answers at once, and the reads themselves wait a little each.
    for (int cycles = 0;; ++cycles) {
        reply += Read();
        if (lineLost_)
            return false;
        if (contains(reply, "RUN")) {
            trace("Quittierung 'Run' erhalten, Dravo startet.");
            return true;
        }
        if (cycles > kRunCycles)
            return false;
    }
}

void CFirmwareUpdateLogic::ReportResult(int code) {
    updateState_ = code;
    switch (code) {
    case kNoBootloader:
        Status(errorLine(GetText(kTextNoBootloader)));
        break;
    case kSendFailed:
        Status(errorLine(GetText(kTextSendFailed)));
        break;
    case kCommandFailed:
        Status(errorLine(GetText(kTextCommandFailed)));
        break;
    case kNoRunReply:
        Status(errorLine(GetText(kTextNoRunReply)));
        break;
    default:
        Status(GetText(kTextError));
        break;
    }
    updateState_ = kFailed;
    if (code == kNoBootloader)
        Status(GetText(kTextRetryBootloader));
}

// ------------------------------------------------------------------------------------------------
// Closing

void CFirmwareUpdateLogic::ClosePort() {
    if (port_ && handle_) {
        port_->PurgeCon(handle_);
        port_->DelCon(handle_);
    }
}

bool CFirmwareUpdateLogic::FormCloseQuery() {
    if (updateRunning_) {
        // Said at once, in a box that does not hold the sequence under it; the port stays as it is.
        view_.ShowUpdateRunning(GetText(kTextUpdateRunning), GetText(kTextErrorCaption));
        return false;
    }
    if (updateState_ == kNoUpdate || updateState_ == kSucceeded || updateState_ == kFailed)
        modalResult_ = updateState_;
    if (port_) {
        ClosePort();
        // The instrument's new firmware starts meanwhile; the main window searches the bus next.
        wait_(kClosePause);
        port_.reset();
    }
    return true;
}

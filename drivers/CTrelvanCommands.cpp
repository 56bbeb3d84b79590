#include "drivers/CTrelvanCommands.h"

#include "comm/CProtocolTrelvan.h"
#include "comm/CSerialTrelvan.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ProgramClosing.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/TextHelpers.h"
#include "foundation/WaitAndAverage.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The instrument needs these pauses between a line, its echo and its reply.
constexpr std::uint32_t kSetInterfaceWaitMs = 50;
constexpr std::uint32_t kSetModeWaitMs = 100;
constexpr std::uint32_t kModeOnSettleMs = 2000;
constexpr std::uint32_t kByteWaitMs = 70;
constexpr std::uint32_t kWordWaitMs = 50;
constexpr std::uint32_t kBulkWaitMs = 50;
// Before a bulk write the instrument prepares its EEPROM for a long time; it takes each byte of the
// stream in about 3 ms and needs a while after the last one before it closes with two bytes.
constexpr std::uint32_t kBulkWriteWaitMs = 5000;
constexpr std::uint32_t kBulkWriteEchoWaitMs = 15;
constexpr auto kBulkWriteBytePause = std::chrono::milliseconds(3);
constexpr unsigned kBulkWriteSettleMs = 400;
constexpr std::uint8_t kRawByteTag = 1;

// The reply to "RBEEPROM=" is the byte's two hex digits and CR LF; "GETFV" sends six places of tick
// count and CR LF.
constexpr int kByteReplyLength = 4;
// A cast-6 read asks for 8 bytes although the instrument sends 4: such a reception is short by
// design and still carries its byte.
constexpr int kWordReplyLength = 8;
// The instrument answers a text byte's write with "OK" or "ERR"; 8 bytes are asked for either.
constexpr int kTextWriteReplyLength = 8;
constexpr int kTicksReplyLength = 8;
constexpr int kTicksDigits = 6;
constexpr int kBulkTrailerLength = 2;
constexpr int kDumpLineBytes = 16;

constexpr int kModeOn = 1;
constexpr int kGuiBusy = 2;
constexpr int kGuiNormal = 0;
constexpr int kTextSwitchedOff = 90;
constexpr int kTextErrorCaption = 91;

// The holds of the switch-off box and whether a switch happened under them.
std::mutex switchOffMutex;
int switchOffHolds = 0;
bool switchOffHeld = false;

// True when a hold lives; the switch is then remembered for the box at its end.
bool holdSwitchOffNotice() {
    std::lock_guard lock(switchOffMutex);
    if (switchOffHolds == 0)
        return false;
    switchOffHeld = true;
    return true;
}

void showSwitchedOff() {
    Screen().messageBox(GetText(kTextSwitchedOff), GetText(kTextErrorCaption), MsgButtons::Ok, MsgIcon::None);
}

constexpr int kWriteBufferSize = 5000;

// A quiet line: no byte for the pause the instrument leaves before a reply, so no late reply is on
// its way. A line that never quietens is given up on after as long as the port waits for the
// longest line reply, and the next line goes out all the same.
constexpr std::uint32_t kQuietGapMs = kByteWaitMs;
constexpr std::uint32_t kQuietLimitMs =
    CSerialTrelvan::kReadTotalConstantMs + kWordReplyLength * CSerialTrelvan::kReadMsPerByte;

// The line may still carry what was said on it before this driver: a search in the first series'
// protocol leaves the instrument echoing the frames' bytes, as lines of their own and as the head of
// the next line it hears, and at a slow rate such an echo takes a second or more. Before the
// interface line it is read off until the line is quiet, for at most this long.
constexpr std::uint32_t kLineInputLimitMs = 5000;

// Collects the bytes of one "RBEEPROM=" value as they come and says what they mean by cast type.
class TByteDecoder {
public:
    explicit TByteDecoder(int castType) : castType_(castType) {}

    // Whether a reply is read for the bytes at all.
    bool readsReply() const { return castType_ >= 1 && castType_ <= 8 && castType_ != 5; }

    void add(int i, std::uint8_t b) {
        switch (castType_) {
        case 1:
            if (i < 4)
                float_[static_cast<std::size_t>(i)] = b;
            break;
        case 2:
        case 7:
            if (i == 0)
                value_ = std::to_string(b);
            break;
        case 3:
        case 6:
            // Most significant byte first, as the writes and the bulk image store a word.
            if (i < 2)
                word_[static_cast<std::size_t>(i)] = b;
            break;
        case 4:
            if (i < 4)
                long_ = (long_ << 8) | b;
            if (i == 3)
                value_ = std::to_string(static_cast<std::int32_t>(long_));
            break;
        case 8:
            // Bytes from A0 on are no characters of the instrument's texts; zero bytes pad them.
            if (b != 0 && b < 0xA0)
                text_.push_back(static_cast<char>(b));
            if (i == 7)
                value_ = platform::cp1252ToUtf8(text_);
            break;
        default:
            break;
        }
    }

    std::string value(int count) {
        if (castType_ == 1 && count > 0) {
            CProtocolTrelvan protocol;
            value_ = protocol.readValue(float_.data(), 1, 0);
        } else if ((castType_ == 3 || castType_ == 6) && count > 0) {
            value_ = std::to_string((unsigned{word_[0]} << 8) | word_[1]);
        }
        return value_.empty() ? "0" : value_;
    }

private:
    int castType_;
    std::array<std::uint8_t, 4> float_{};
    std::array<std::uint8_t, 2> word_{};
    std::uint32_t long_ = 0;
    std::string text_;
    std::string value_;
};

} // namespace

CTrelvanCommands::CTrelvanCommands(CSerialTrelvan& port) : port_(port) {}

std::string CTrelvanCommands::hex(unsigned value) {
    std::string text = IntToHexText(static_cast<std::int32_t>(value));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int CTrelvanCommands::putCommandLine(const std::string& text) {
    std::uint8_t* buffer = port_.sendBuffer();
    // The line, CR LF and the zero byte must fit the send buffer.
    const std::size_t length =
        std::min(text.size(), static_cast<std::size_t>(CSerialTrelvan::kBufferSize - 3));
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<std::uint8_t>(text[i]);
    buffer[length] = '\r';
    buffer[length + 1] = '\n';
    buffer[length + 2] = 0;
    return static_cast<int>(length) + 2;
}

bool CTrelvanCommands::echoMatches() {
    const std::uint8_t* sent = port_.sendBuffer();
    return sent[0] == 0 || sent[0] == port_.receiveBuffer()[0];
}

void CTrelvanCommands::sendLine(int length, bool throwOnError, std::uint8_t tag) {
    std::lock_guard lock(port_.transactionLock());
    if (quietLineOwed_.exchange(false)) {
        const int dropped = port_.dropUntilQuiet(kQuietGapMs, kQuietLimitMs);
        if (dropped > 0)
            platform::trace("CDeviceTrelvan2: " + std::to_string(dropped) + " late bytes dropped");
    }
    port_.send(length, throwOnError, tag);
}

const std::uint8_t* CTrelvanCommands::receiveReply(int count, bool throwOnError, std::uint8_t tag,
                                                   int complete) {
    // Owed also when the port raises for the short reception.
    quietLineOwed_ = true;
    const std::uint8_t* reply = port_.receive(count, throwOnError, tag, complete);
    if (port_.getLastByteCount() >= complete)
        quietLineOwed_ = false;
    return reply;
}

void CTrelvanCommands::sendLineWithEcho(const std::string& text, bool throwOnError, std::uint32_t waitMs) {
    const int length = putCommandLine(text);
    sendLine(length, throwOnError, 0);
    if (waitMs > 0)
        WaitMs(waitMs, false);
    receiveReply(length, throwOnError, 0, length);
}

void CTrelvanCommands::throwLineFault(const std::string& what) {
    CExceptions e(what, "CDeviceTrelvan2", EXC_WHERE, 2);
    e.front().setLineFault(true);
    throw e;
}

bool CTrelvanCommands::sendSetInterface() {
    std::lock_guard lock(port_.transactionLock());
    const int length = putCommandLine(kInterfaceLine);
    dropLineInput();
    port_.purge();
    WaitMs(kSetInterfaceWaitMs, false);
    sendLine(length, true, 0);
    receiveReply(length, true, 0, length);
    return echoMatches();
}

void CTrelvanCommands::dropLineInput() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineInputLimitMs);
    int dropped = 0;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        const int n = port_.dropUntilQuiet(kQuietGapMs, static_cast<std::uint32_t>(left));
        dropped += n;
        // Only a full receive buffer ends a drop before the line is quiet.
        if (n < CSerialTrelvan::kMaxReceiveCount)
            break;
    }
    if (dropped > 0)
        platform::trace("CDeviceTrelvan2: " + std::to_string(dropped) + " bytes on the line before " +
                        kInterfaceLine + " dropped");
}

bool CTrelvanCommands::setMode(int mode) {
    bool echoed = false;
    if (mode == kModeOn)
        quietLineOwed_ = true;
    {
        std::lock_guard lock(port_.transactionLock());
        sendLineWithEcho("SETMODE=" + std::to_string(mode), true, kSetModeWaitMs);
        echoed = echoMatches();
    }
    if (mode == kModeOn) {
        // State 2 keeps the main window's polling off the line while the instrument starts measuring.
        CGuiState* state = SProjectManager::GetInstance()->GetGuiState();
        state->setState(kGuiBusy);
        WaitMs(kModeOnSettleMs, true);
        state->setState(kGuiNormal);
    } else if (ProgramClosing() || holdSwitchOffNotice()) {
        platform::trace("CDeviceTrelvan2: SETMODE=" + std::to_string(mode) + ": " +
                        GetText(kTextSwitchedOff));
    } else {
        showSwitchedOff();
    }
    return echoed;
}

CTrelvanCommands::SwitchOffNoticeHold::SwitchOffNoticeHold() {
    std::lock_guard lock(switchOffMutex);
    ++switchOffHolds;
}

CTrelvanCommands::SwitchOffNoticeHold::~SwitchOffNoticeHold() {
    bool show = false;
    {
        std::lock_guard lock(switchOffMutex);
        show = --switchOffHolds == 0 && switchOffHeld;
        if (switchOffHolds == 0)
            switchOffHeld = false;
    }
    if (!show || ProgramClosing())
        return;
    // A destructor does not throw; the switches are in the trace all the same.
    try {
        showSwitchedOff();
    } catch (...) {
        platform::trace("CDeviceTrelvan2: the switch-off box could not be shown");
    }
}

std::optional<std::string> CTrelvanCommands::readEepromBytes(int address, int count, int castType,
                                                             bool throwOnError) {
    TByteDecoder decoder(castType);
    for (int i = 0; i < count; ++i) {
        std::lock_guard lock(port_.transactionLock());
        if (i == 0)
            port_.purge();
        const std::string line = "RBEEPROM=" + hex(static_cast<unsigned>(address + i));
        sendLineWithEcho(line, throwOnError, kByteWaitMs);
        if (!decoder.readsReply())
            continue;
        // No purge before a text byte's reply: the instrument sends it right behind the echo, so a
        // purge here would throw it away and every text would read as "0".
        WaitMs(castType == 6 ? kWordWaitMs : kByteWaitMs, false);
        // A word's reply is short of the length asked by design.
        const std::uint8_t* reply = receiveReply(castType == 6 ? kWordReplyLength : kByteReplyLength,
                                                 throwOnError, 0, kByteReplyLength);
        const int high = HexDigitValue(reply[0]);
        const int low = high < 0 ? -1 : HexDigitValue(reply[1]);
        if (low < 0) {
            // Silent, cut short or no byte at all: nothing of it may become a value.
            if (throwOnError)
                throwLineFault("Could not receive a usable reply to " + line + " (" +
                               std::to_string(port_.getLastByteCount()) + " bytes)");
            return std::nullopt;
        }
        decoder.add(i, static_cast<std::uint8_t>(high * 16 + low));
    }
    return decoder.value(count);
}

bool CTrelvanCommands::writeEepromBytes(std::uint16_t address, const std::string& value, int count,
                                        int castType, bool throwOnError) {
    if (!protocol_)
        throw CExceptions("CDeviceTrelvan2::writeEepromBytes: the instrument has no value protocol",
                          "CDeviceTrelvan2", EXC_WHERE, 0);
    std::vector<std::uint8_t> bytes(kWriteBufferSize, 0);
    port_.purge();
    int conversionCount = count * 2;
    if (castType == 2) {
        count = 1;
        conversionCount = 1;
    }
    protocol_->writeValue(value, bytes.data(), castType, conversionCount);

    bool ok = true;
    // The worst of the line's receptions: a reply missing or short on any line leaves the whole value
    // in doubt (the instrument may have taken that byte), an error answer alone is a refusal.
    TReplyVerdict worst = TReplyVerdict::Usable;
    const auto judged = [&] {
        if (port_.getLastReplyVerdict() != TReplyVerdict::Usable)
            worst = port_.getLastReplyVerdict();
    };
    const auto writeByte = [&](int p, bool purgeFirst, int replyLength) {
        std::lock_guard lock(port_.transactionLock());
        if (purgeFirst)
            port_.purge();
        const unsigned target = static_cast<std::uint16_t>(address + p);
        sendLineWithEcho("WBEEPROM=" + hex(target) + "," + hex(bytes[static_cast<std::size_t>(p)]),
                         throwOnError, 0);
        judged();
        if (!echoMatches())
            ok = false;
        // "OK" and its line end; a text byte's reply is asked for longer than that.
        const std::uint8_t* reply = receiveReply(replyLength, throwOnError, 0, kByteReplyLength);
        judged();
        if (port_.getLastByteCount() == 0 || std::strstr(reinterpret_cast<const char*>(reply), "ERR"))
            ok = false;
    };

    if (castType == 8) {
        for (int p = 0; p < count && p < kWriteBufferSize; ++p)
            writeByte(p, true, kTextWriteReplyLength);
    } else if (castType == 3) {
        writeByte(0, true, kByteReplyLength);
        writeByte(1, true, kByteReplyLength);
    } else {
        for (int p = 0; p < count && p < kWriteBufferSize; ++p)
            writeByte(p, false, kByteReplyLength);
    }
    port_.holdVerdictOfCommand(worst);
    return ok;
}

std::string CTrelvanCommands::readFlowTicks() {
    port_.purge();
    m_ticksFailCount = 0;
    for (;;) {
        std::string text;
        {
            std::lock_guard lock(port_.transactionLock());
            sendLineWithEcho("GETFV", true, kByteWaitMs);
            WaitMs(kByteWaitMs, false);
            const std::uint8_t* reply = receiveReply(kTicksReplyLength, true, 0, kTicksReplyLength);
            const auto* chars = reinterpret_cast<const char*>(reply);
            text = RemoveSpaces(std::string(chars, strnlen(chars, kTicksDigits)));
        }
        // The count is looked at before the reply: the request after the 21st unusable one fails even
        // when it brought a number.
        if (m_ticksFailCount > kTicksFailLimit) {
            m_ticksFailCount = 0;
            throw kTicksFailedCode;
        }
        try {
            StrToInt(text);
            m_ticksFailCount = 0;
            return text;
        } catch (const EConvertError&) {
            ++m_ticksFailCount;
        }
    }
}

std::string CTrelvanCommands::dumpText(const std::uint8_t* bytes, int count) {
    std::string text;
    for (int start = 0; start + kDumpLineBytes <= count; start += kDumpLineBytes) {
        text += std::to_string(start + 1) + ": ";
        for (int k = 0; k < kDumpLineBytes; ++k)
            text += std::to_string(bytes[start + k]) + " ";
        text += "\r\n";
    }
    return text;
}

bool CTrelvanCommands::readEeprom(std::uint8_t* image, const std::string& lastAddress) {
    const int n = HexTextToInt(lastAddress);
    // Positions up to n + 2 are copied, and the reception plus its zero byte must fit the port.
    if (n < 0 || n + 3 > kImageSize || n + 1 > CSerialTrelvan::kMaxReceiveCount)
        throw CExceptions("CDeviceTrelvan2::readEeprom: last address " + lastAddress +
                              " lies outside the image",
                          "CDeviceTrelvan2", EXC_WHERE, 0);

    std::lock_guard lock(port_.transactionLock());
    port_.purge();
    sendLineWithEcho("REEPROM=" + lastAddress, true, kBulkWaitMs);
    WaitMs(kBulkWaitMs, false);
    const std::uint8_t* received = receiveReply(n + 1, true, 1, n + 1);
    if (port_.getLastByteCount() < n + 1)
        throwLineFault("Could not receive the EEPROM image (" + std::to_string(port_.getLastByteCount()) +
                       " of " + std::to_string(n + 1) + " bytes)");

    std::memcpy(image, received, static_cast<std::size_t>(n) + 1);
    image[n + 1] = 0;
    image[n + 2] = 0;
    // A dump that cannot be written is left out; the image is what the caller needs.
    platform::ReplacementFile dump(platform::workingFolder() / kDumpFileName);
    if (dump.isOpen() && dump.write(dumpText(image, n + 3)))
        dump.commit();

    receiveReply(kBulkTrailerLength, true, 0, kBulkTrailerLength);
    return true;
}

bool CTrelvanCommands::writeEeprom(const std::uint8_t* image, const std::string& lastAddress) {
    const int n = HexTextToInt(lastAddress);
    if (n < 0 || n + 1 > kImageSize)
        throw CExceptions("CDeviceTrelvan2::writeEeprom: last address " + lastAddress +
                              " lies outside the image",
                          "CDeviceTrelvan2", EXC_WHERE, 0);

    // The stream is one transfer: a line of another thread inside it would become image bytes.
    std::lock_guard lock(port_.transactionLock());
    port_.purge();
    const int length = putCommandLine("WEEPROM=" + lastAddress);
    sendLine(length, true, 0);
    WaitMs(kBulkWriteWaitMs, false);
    receiveReply(length, true, 0, length);
    WaitMs(kBulkWriteEchoWaitMs, false);
    for (int i = 0; i <= n; ++i) {
        port_.sendBuffer()[0] = image[i];
        port_.send(1, true, kRawByteTag);
        // Measured on the steady clock from the byte's send, so no pause comes out short. The line
        // takes the bytes in real time, so the pause is real even where the program's waits are not.
        std::this_thread::sleep_until(platform::SteadyClock::now() + kBulkWriteBytePause);
    }
    platform::sleepMs(kBulkWriteSettleMs);
    // Like every reception: two closing bytes that come late must not become the next line's echo.
    receiveReply(kBulkTrailerLength, true, 0, kBulkTrailerLength);
    return true;
}

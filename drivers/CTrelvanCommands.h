#pragma once
// The command lines of a second-series instrument, spoken through its port: single EEPROM bytes read
// ("RBEEPROM=") and written ("WBEEPROM="), the live tick count ("GETFV"), the operating mode
// ("SETMODE="), the interface line and the bulk read of the EEPROM image ("REEPROM="), which also
// leaves a decimal dump "REEPROM.txt" in the working folder. The second-series driver owns one and
// talks to its instrument through nothing else.
//
// Every line goes out with CR LF and comes back as an echo of the same length before any reply. The
// port's transaction lock is held for each line with its echo and reply, and for the whole bulk
// read, so another thread's lines never interleave with them.
//
// An instrument that fell silent (stopped, or its line held up) answers the lines it missed once it
// goes on, late and all at once. So after a reception that timed out, and at a switch-on, the next
// line waits for a quiet line first: what still arrives is read and dropped, not taken as its echo.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class CSerialTrelvan;
class CProtocolTrelvan;

class CTrelvanCommands {
public:
    // The image buffers that the bulk read fills hold this many bytes.
    static constexpr int kImageSize = 8192;
    static constexpr const char* kDumpFileName = "REEPROM.txt";
    static constexpr const char* kInterfaceLine = "SETINTERFACE=2,8,n,1";
    // What the tick count is when a "GETFV" reply was no number.
    static constexpr const char* kTicksReadFailed = "ERROR_READ_FLOAT_VALUE";
    // More unusable "GETFV" replies in a row than this end in kTicksFailedCode.
    static constexpr int kTicksFailLimit = 20;
    static constexpr int kTicksFailedCode = 10002;

    explicit CTrelvanCommands(CSerialTrelvan& port);

    // The value conversions for writes; the driver creates them once the instrument answered.
    void setProtocol(CProtocolTrelvan* protocol) { protocol_ = protocol; }

    // The text's bytes, CR, LF and a zero byte into the port's send buffer; the text's length + 2.
    int putCommandLine(const std::string& text);
    // True when the send buffer is empty or its first character is the first one received.
    bool echoMatches();

    // The interface line, once what the line still carried was read off; true when its echo starts
    // right.
    bool sendSetInterface();
    // 1 while the program works with the instrument: the program state is 2 for a 2000 ms wait that
    // lets events run; any other mode (2: switched off) shows box 90/91, unless a SwitchOffNoticeHold
    // lives. True when the echo started right.
    bool setMode(int mode);

    // While one lives, a switch to a mode other than 1 still goes out but shows no box; when the last
    // hold ends, one box 90/91 stands for all the switches it held back. The firmware update holds
    // one over its whole run: it switches the second-series instruments off (their drivers go)
    // right after it has reset a first-series instrument into its loader, which listens for its wake
    // word only a few seconds, and a modal box then would keep the wake word back until it is too
    // late. Any thread.
    class SwitchOffNoticeHold {
    public:
        SwitchOffNoticeHold();
        ~SwitchOffNoticeHold();
        SwitchOffNoticeHold(const SwitchOffNoticeHold&) = delete;
        SwitchOffNoticeHold& operator=(const SwitchOffNoticeHold&) = delete;
    };

    // `count` bytes from `address` on, decoded by cast type; "0" for an empty value. A reply that does
    // not start with two hexadecimal digits is unusable: with throwOnError a code-2 CExceptions marked
    // as a line fault, otherwise nothing (the bytes after it are not asked for).
    std::optional<std::string> readEepromBytes(int address, int count, int castType, bool throwOnError);
    // The value's bytes by cast type, one "WBEEPROM=" line each. False when an echo started wrong, a
    // reply stayed away or held "ERR"; the lines go out all the same.
    bool writeEepromBytes(std::uint16_t address, const std::string& value, int count, int castType,
                          bool throwOnError);
    // The tick count as the instrument sent it, blanks removed. Unusable replies are asked again; the
    // request after the 21st unusable one in a row ends in the integer kTicksFailedCode, whatever it
    // brings.
    std::string readFlowTicks();
    // Image bytes 0 to the last address (hexadecimal text, sent as it is) into `image`, which holds
    // kImageSize bytes; positions last + 1 and last + 2 become 0. Writes the dump. A reception short of
    // the image is a code-2 line fault: neither the image nor the dump is touched then.
    bool readEeprom(std::uint8_t* image, const std::string& lastAddress);
    // Image bytes 0 to the last address (hexadecimal text, sent as it is) as a raw byte stream after
    // the line "WEEPROM=": each byte alone, about 3 ms apart, all under the port's transaction lock.
    // The echo and the two closing bytes are read, not judged. True.
    bool writeEeprom(const std::uint8_t* image, const std::string& lastAddress);

    int ticksFailCount() const { return m_ticksFailCount; }
    void resetTicksFailCount() { m_ticksFailCount = 0; }

    // "RBEEPROM=" and "WBEEPROM=" addresses and bytes: upper-case hexadecimal without leading zeros.
    static std::string hex(unsigned value);
    // The dump of positions 0 to count - 1: complete lines of 16 only, labelled one-based.
    static std::string dumpText(const std::uint8_t* bytes, int count);

private:
    // Puts the line into the send buffer, sends it, waits and receives its echo.
    void sendLineWithEcho(const std::string& text, bool throwOnError, std::uint32_t waitMs);
    // Sends the first `length` bytes of the send buffer, after a quiet line when one is owed.
    void sendLine(int length, bool throwOnError, std::uint8_t tag);
    // Receives `count` bytes; fewer than `complete` means the instrument fell silent on the way.
    const std::uint8_t* receiveReply(int count, bool throwOnError, std::uint8_t tag, int complete);
    [[noreturn]] void throwLineFault(const std::string& what);
    // Reads and drops what arrives until the line is quiet (or a limit passes).
    void dropLineInput();

    CSerialTrelvan& port_;
    CProtocolTrelvan* protocol_ = nullptr;
    int m_ticksFailCount = 0;
    // Late bytes of earlier lines may still come: the next line waits for a quiet line first.
    std::atomic<bool> quietLineOwed_{false};
};

// Messages that tell the user what happened to an instrument reach the screen while an exceptions
// window is open (the mixer's tree or a line failure opened one before): each caller is driven as the
// program drives it. Error chains keep their rule: nothing more is shown while such a window exists.

#include "comm/CInterfaceSettings.h"
#include "comm/CSerial.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "mixer/CMixContainerLogic.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "pressure/TDocDataLoggerPressure.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell_MessagesThatMustReachTheUser_test {

namespace {

// An instrument whose port is a serial line of the test's: pulling the line out makes it gone for
// every instrument on its path.
class DeviceOnALine : public ScriptedDevice {
public:
    DeviceOnALine(const std::string& serial, int address, std::shared_ptr<FakeSerialLine> line)
        : ScriptedDevice(serial, address, 6) {
        m_interface = std::make_unique<CSerial>(nullptr, "", CInterfaceSettings(kPath),
                                                [line]() -> std::shared_ptr<platform::SerialLine> { return line; });
    }
    static constexpr const char* kPath = "/dev/ttyFAKE9";
};

// Public: the rows of the table drive the callers through it.
class MessagesThatMustReachTheUser : public ::testing::Test {
public:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
        // Opened before by someone else (the mixer's tree, a line failure) and still on the screen.
        ExceptionsWindowCreated();
    }
    void TearDown() override {
        ExceptionsWindowDestroyed();
        fresh();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // No project and an empty device list.
    void fresh() {
        if (mix)
            mix->SetRunState(TMixDocProject::kRunStopped);
        mix.reset();
        pressure.reset();
        CDeviceContainer::deleteInstance();
    }

    ScriptedDevice* listController(const std::string& serial) {
        auto device = std::make_unique<ScriptedDevice>(serial, static_cast<int>(serial.back() - '0'), 6);
        ScriptedDevice* raw = device.get();
        raw->controller = true;
        raw->values = {{FlowRange, "10"}, {FlowEinheit, "ln/min"}, {25, "0"}};
        raw->setDeviceIsOn(true); // as a search lists it
        CDeviceContainer::getInstance()->appendDevice(serial, raw->getModbusAddress(), 6, std::move(device));
        return raw;
    }

    // Lists an instrument on the test's line.
    DeviceOnALine* listOnLine(const std::string& serial, int address) {
        auto device = std::make_unique<DeviceOnALine>(serial, address, line);
        DeviceOnALine* raw = device.get();
        CDeviceContainer::getInstance()->appendDevice(serial, address, 6, std::move(device));
        return raw;
    }

    TMixDocProject& mixProject() {
        if (!mix) {
            mix = std::make_unique<TMixDocProject>();
            mix->Open("");
        }
        return *mix;
    }

    TDocGasLogger* gasChannel(const std::string& serial, double share) {
        TDocGasLogger* gas = mixProject().AddChannel(serial);
        gas->AddNewSignal("FlowSoll");
        TGasMixSetup signal = gas->GetSignals().at(0);
        signal.Percentage = share;
        signal.SignalState = 1;
        gas->SetSignal(0, signal);
        return gas;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<TMixDocProject> mix;
    std::unique_ptr<TDocDataPresureLogger> pressure;
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
};

struct Row {
    const char* caller;
    // Drives the caller and returns the text and caption the user must see.
    std::function<FakeScreenServices::Box(MessagesThatMustReachTheUser&)> drive;
};

} // namespace

// Each row is one place where the program tells the user, in its own words, what became of an
// instrument. Every one of them reaches the screen as its own box with an exceptions window open.
TEST_F(MessagesThatMustReachTheUser, EveryMessageOfTheProgramsOwnIsShownWhileAnExceptionsWindowIsOpen) {
    const std::vector<Row> rows = {
        {"the mix's stop: set-points kept after the zeroing",
         [](MessagesThatMustReachTheUser& t) {
             ScriptedDevice* refusing = t.listController("100001");
             refusing->hook = [](const std::string& call) {
                 if (call.rfind("set", 0) == 0)
                     throw CExceptions::LineFault("no answer", "ScriptedDevice", "ScriptedDevice.cpp", 1);
             };
             t.listController("100002");
             t.gasChannel("100001", 40);
             t.gasChannel("100002", 60);
             CMixContainerLogic logic;
             logic.SetProject(&t.mixProject());
             t.mixProject().SetRunState(TMixDocProject::kRunPaused);
             t.screen.answer(MsgResult::Yes);
             logic.MixStop();
             return FakeScreenServices::Box{FormatIntegers(GetText(1640), {std::string("100001")}),
                                            GetText(104), MsgButtons::Ok, MsgIcon::None};
         }},
        {"a mixer channel switched off by its instrument's failure",
         [](MessagesThatMustReachTheUser& t) {
             TDocGasLogger* gas = t.gasChannel("100007", 100); // its instrument is not listed
             TDocGasLogger::ESampleOutcome outcome{};
             gas->Sample(10.0f, &outcome);
             EXPECT_EQ(outcome, TDocGasLogger::ESampleOutcome::Failed);
             const TDocRunProject::TRunTexts& texts = t.mixProject().RunTexts();
             return FakeScreenServices::Box{TDocRunProject::FailureNotice(texts, {"100007"}, false),
                                            GetText(texts.failureCaption), MsgButtons::Ok, MsgIcon::None};
         }},
        {"a pressure recorder channel switched off by its instrument's failure",
         [](MessagesThatMustReachTheUser& t) {
             t.pressure = std::make_unique<TDocDataPresureLogger>();
             t.pressure->Open("");
             TDocDataLoggerPressure* channel = t.pressure->AddChannel("100008"); // not listed
             channel->AddNewSignal("FlowIst");
             channel->SampleDevice(-1.0f, -6e7f);
             EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
             const TDocRunProject::TRunTexts& texts = t.pressure->RunTexts();
             return FakeScreenServices::Box{TDocRunProject::FailureNotice(texts, {"100008"}, false),
                                            GetText(texts.failureCaption), MsgButtons::Ok, MsgIcon::None};
         }},
        {"a mixer channel's notice naming the channels its lost line took, while its first is open",
         [](MessagesThatMustReachTheUser& t) {
             // The instrument first refuses a request (it answered: no line fault), then its line goes.
             DeviceOnALine* failing = t.listOnLine("100001", 1);
             t.listOnLine("100002", 2);
             failing->hook = [&t](const std::string&) {
                 if (t.line->isGone())
                     throw CExceptions::LineFault("no answer", "CSerial", "CSerial", 1);
                 throw CExceptions("exception reply", "CDeviceDravo5", "TModbusExchange", 52, 2);
             };
             TDocGasLogger* first = t.gasChannel("100001", 50);
             t.gasChannel("100002", 50);
             const auto listed = CDeviceContainer::getInstance()->getDeviceByName("100001");
             first->SampleReadOnly(listed);
             const TDocRunProject::TRunTexts& texts = t.mixProject().RunTexts();
             EXPECT_EQ(t.screen.boxes().size(), 1u);
             EXPECT_EQ(t.screen.boxes().at(0).text, TDocRunProject::FailureNotice(texts, {"100001"}, false));
             // Its notice is still open; the instrument, read on every pass, now fails with its line.
             t.line->pullOut();
             first->SampleReadOnly(listed);
             return FakeScreenServices::Box{TDocRunProject::FailureNotice(texts, {"100001", "100002"}, false),
                                            GetText(texts.failureCaption), MsgButtons::Ok, MsgIcon::None};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caller);
        fresh();
        screen.clear();
        const FakeScreenServices::Box expected = row.drive(*this);
        const auto boxes = screen.boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, expected.text);
        EXPECT_EQ(boxes.back().caption, expected.caption);
        EXPECT_EQ(boxes.back().buttons, MsgButtons::Ok);
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << "no second exceptions window";
        screen.closeNotices();
    }
}

// The errors caught at a user-facing handler still open nothing while a window exists.
TEST_F(MessagesThatMustReachTheUser, ErrorChainsShowNothingWhileAnExceptionsWindowIsOpen) {
    const std::vector<std::function<void()>> errors = {
        [] { throw CExceptions("no reply", "CSerial", "CSerial", 12, 2); },
        [] { throw std::out_of_range("vector index"); },
        [] { throw 10000; },
    };
    for (const auto& error : errors) {
        try {
            error();
        } catch (...) {
            ShowCaughtException(std::current_exception(), "CMixerTreeLogic", "CMixerTreeLogic", 1);
        }
    }
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace shell_MessagesThatMustReachTheUser_test

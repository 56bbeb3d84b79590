// The external instrument through the device list, with a fake of its window: which getter answers,
// what the user sees when the window has no value, what is unsupported, and what the device keeps
// for the next start when it goes.

#include "drivers/CDeviceExtern.h"

#include "devices/CDeviceContainer.h"
#include "drivers/TInstMainForm.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace drivers_CDeviceExtern_test {

namespace {

// What the fake windows did, shared with the test (the device owns the window).
struct FormRecord {
    // Filled in by the fixture's factory with the two arguments the device passed when it created
    // the window.
    std::string language;
    std::string referenceFile;
    bool shown = false;
    std::optional<std::string> value; // none: throws 7
    std::string openFile = "/opt/refs/ref.mcf";
    // Getter names and blink calls in the order they happened, so a test can tell which getter the
    // device chose and what it did after a failure.
    std::vector<std::string> calls;
    // Set only by the destructor, so a test can see that the window died with the device.
    bool deleted = false;
};

class FakeInstMainForm : public TInstMainForm {
public:
    explicit FakeInstMainForm(FormRecord& record) : record_(record) {}
    ~FakeInstMainForm() override { record_.deleted = true; }
    void Show() override { record_.shown = true; }
    std::string getInstrumentMeasureValueStr() override { return answer("plain"); }
    std::string getInstrumentMeasureValueStrForMLOne() override { return answer("mlone"); }
    std::string getOpenFileName() override { return record_.openFile; }
    void blinkFrame(int interval, int count) override {
        record_.calls.push_back("blink " + std::to_string(interval) + " " + std::to_string(count));
    }

private:
    // The getter name is logged before the value is checked, so failed reads also show up in
    // calls; with no value the int 7 is thrown and reaches the test unchanged.
    std::string answer(const std::string& getter) {
        record_.calls.push_back(getter);
        if (!record_.value)
            throw 7;
        return *record_.value;
    }
    // Points into a FormRecord held by unique_ptr in the fixture, so the address stays valid even
    // when the records vector grows.
    FormRecord& record_;
};

// Notes the reference file at the moment the settings are saved.
class SavingMainWindow : public FakeMainWindowServices {
public:
    // The base save runs first, then the current reference file is noted, so the test sees the
    // value as it was at the moment of saving.
    void SaveSettings() override {
        FakeMainWindowServices::SaveSettings();
        savedReferenceFiles.push_back(externalReferenceFile);
    }
    std::vector<std::string> savedReferenceFiles;
};

class ExternDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Each window the device asks for appends a fresh record, so records.size() counts how
        // many windows were made.
        InstallInstMainFormFactory([this](const std::string& language, const std::string& referenceFile) {
            records.push_back(std::make_unique<FormRecord>());
            records.back()->language = language;
            records.back()->referenceFile = referenceFile;
            return std::make_unique<FakeInstMainForm>(*records.back());
        });
    }
    void TearDown() override {
        // Resetting the container singleton gives the next test a fresh external device; the
        // factory is then cleared so no later code calls a lambda that captured this fixture.
        CDeviceContainer::deleteInstance();
        InstallInstMainFormFactory(nullptr);
    }

    CDeviceNew& device() { return *CDeviceContainer::getInstance()->getExternDevice(); }
    // Valid only after a window exists, which is why tests call device() before form().
    FormRecord& form() { return *records.back(); }

    FakeScreenServices screen;
    SavingMainWindow window;
    std::vector<std::unique_ptr<FormRecord>> records;
};

// Gives the message of a runtime_error, or a fixed marker for any other exception or for no
// exception, so each refusal can be compared in one line.
std::string thrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    } catch (...) {
        return "(something else)";
    }
    return "(nothing thrown)";
}

// Two requests return the same pointer and the factory runs once; with no reference file set by
// the test, the window receives "ml_one.mcf".
TEST_F(ExternDevice, IsMadeOnceWithTheLanguageAndTheReferenceFileAndShown) {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    EXPECT_FALSE(container->hasExternDevice());
    const std::shared_ptr<CDeviceNew> first = container->getExternDevice();
    const std::shared_ptr<CDeviceNew> second = container->getExternDevice();
    EXPECT_EQ(first, second);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(form().language, SLanguageManager::GetLanguage());
    EXPECT_EQ(form().referenceFile, "ml_one.mcf");
    EXPECT_TRUE(form().shown);
    EXPECT_EQ(first->getDeviceType(), 7);
    EXPECT_EQ(first->getType(), 7);
    EXPECT_EQ(container->getDeviceCount(), 0) << "the external instrument is never listed";
}

// Whatever the parameter number or flag, each string and float getter returns the window's one
// value.
TEST_F(ExternDevice, AnswersTheWindowsValueForEveryParameter) {
    device();
    form().value = "12.5";
    EXPECT_EQ(device().getValueAsString(17, true), "12.5");
    EXPECT_EQ(device().getValueAsString(20, false), "12.5");
    EXPECT_EQ(device().getSerialNumber(true), "12.5");
    EXPECT_FLOAT_EQ(static_cast<float>(device().getValueAsFloat(20, true)), 12.5f);
    for (const std::string& call : form().calls)
        EXPECT_EQ(call, "mlone") << "the default reference file has its own getter";
}

// "ML_ONE.MCF" differs from "ml_one.mcf", so the plain getter is used; only the exact name selects
// the "mlone" getter.
TEST_F(ExternDevice, ComparesTheReferenceFileExactly) {
    device();
    form().value = "3";
    window.externalReferenceFile = "ML_ONE.MCF";
    device().getValueAsString(20, true);
    window.externalReferenceFile = "ml_one.mcf";
    device().getValueAsString(20, true);
    EXPECT_EQ(form().calls, (std::vector<std::string>{"plain", "mlone"}));
}

// With no value set, the getter throws 7; the device makes the window blink with 200 and 2, shows
// one Ok box with text 1140 and caption 91, then lets the int reach the caller.
TEST_F(ExternDevice, WithoutAValueTheWindowBlinksTheUserIsToldAndTheIntegerGoesOn) {
    device();
    int thrown = 0;
    try {
        device().getValueAsFloat(20, true);
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 7);
    EXPECT_EQ(form().calls, (std::vector<std::string>{"mlone", "blink 200 2"}));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1140));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::None);
    // Checks that the expected text is not empty, so the comparison above is meaningful.
    EXPECT_FALSE(GetText(1140).empty());
}

// Each unsupported call throws a runtime_error with its own message; isFunctionAvailable and
// getValueAtAddress answer false and "" without throwing.
TEST_F(ExternDevice, RefusesWhatItCannotDoWithPlainTexts) {
    CDeviceNew& d = device();
    EXPECT_EQ(thrownText([&] { d.getValueAsInt(20, true); }), "Funktion nicht benutzen bei Trelvan!");
    EXPECT_EQ(thrownText([&] { d.setValue(25, "1", true); }), "Stub");
    EXPECT_EQ(thrownText([&] { d.readLUT(55, 0); }), "Stub method");
    EXPECT_EQ(thrownText([&] { d.setModbusAddress(3); }), "Stub");
    EXPECT_EQ(thrownText([&] { d.saveSettings(); }), "Stub");
    EXPECT_EQ(thrownText([&] { d.showMultiSample(); }), "Not yet implemented!");
    EXPECT_EQ(thrownText([&] { d.softReset(); }), "Stub method");
    EXPECT_FALSE(d.isFunctionAvailable(2));
    EXPECT_EQ(d.getValueAtAddress(33, 3, true), "");
}

// Deleting the list reduces "/opt/refs/ref.mcf" to "ref.mcf", stores it in the main window, then
// saves the settings, and destroys the window.
TEST_F(ExternDevice, KeepsTheOpenFilesNameWithoutFolderAndSavesWhenTheListIsDeleted) {
    device();
    FormRecord& record = form();
    CDeviceContainer::getInstance()->deleteAllDevices(false);
    EXPECT_EQ(window.externalReferenceFile, "ref.mcf");
    EXPECT_EQ(window.savedReferenceFiles, (std::vector<std::string>{"ref.mcf"})) << "saved after it was kept";
    EXPECT_TRUE(record.deleted);
    EXPECT_FALSE(CDeviceContainer::getInstance()->hasExternDevice());

    // A new request makes a second window, which starts from the kept "ref.mcf".
    CDeviceContainer::getInstance()->getExternDevice();
    EXPECT_EQ(records.size(), 2u) << "the next request makes a new one";
    EXPECT_EQ(form().referenceFile, "ref.mcf");
}

// Without a factory, the request throws and leaves no external device behind.
TEST_F(ExternDevice, WithoutAnInstalledWindowNothingIsMade) {
    InstallInstMainFormFactory(nullptr);
    EXPECT_THROW(CDeviceContainer::getInstance()->getExternDevice(), std::runtime_error);
    EXPECT_FALSE(CDeviceContainer::getInstance()->hasExternDevice());
}

} // namespace

} // namespace drivers_CDeviceExtern_test

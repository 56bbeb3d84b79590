/*
 * Presents the external instrument's window as a device whose measured value is read through the
 * usual device calls. getValueAsString asks the window, choosing its getter by the current
 * reference file, and getValueAsFloat converts that text. The destructor hands the file open in
 * the window back to the main window before closing it. Every other operation defined here throws
 * std::runtime_error with a fixed text.
 */
#include "drivers/CDeviceExtern.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "foundation/IMainWindowServices.h"

#include <filesystem>
#include <stdexcept>

namespace {

// These are the texts carried by the thrown std::runtime_error; kNotForTrelvan comes from
// getValueAsInt alone and kNotImplemented from showMultiSample alone.
constexpr const char* kStub = "Stub";
constexpr const char* kStubMethod = "Stub method";
constexpr const char* kNotImplemented = "Not yet implemented!";
constexpr const char* kNotForTrelvan = "Funktion nicht benutzen bei Trelvan!";

// It is read afresh on each call; with no main window it falls back to kMlOneFile, so reads then
// take the window's ml_one getter.
std::string referenceFile() {
    IMainWindowServices* window = MainWindow();
    return window ? window->GetExternalReferenceFile() : std::string(CDeviceExtern::kMlOneFile);
}

} // namespace

CDeviceExtern::CDeviceExtern() : CDeviceNew() {
    m_instrumentForm = CreateInstMainForm(SLanguageManager::GetLanguage(), referenceFile());
    m_instrumentForm->Show();
    m_deviceType = kDeviceType;
}

CDeviceExtern::~CDeviceExtern() {
    // A destructor lets nothing out: whatever fails here, the window still goes.
    try {
        const std::string openFile = m_instrumentForm->getOpenFileName();
        if (IMainWindowServices* window = MainWindow()) {
            // Only the file name is kept, so refs/x.mcf becomes x.mcf; with no main window nothing
            // is stored or saved.
            window->SetExternalReferenceFile(std::filesystem::path(openFile).filename().string());
            window->SaveSettings();
        }
    } catch (...) {
        platform::trace("CDeviceExtern: the reference file could not be kept");
    }
    try {
        m_instrumentForm.reset();
    } catch (...) {
    }
}

std::string CDeviceExtern::getValueAsString(int, bool) {
    try {
        // This is an exact text comparison: only a reference file named exactly kMlOneFile takes
        // the ml_one getter, and any other name takes the general one.
        if (referenceFile() == kMlOneFile)
            return m_instrumentForm->getInstrumentMeasureValueStrForMLOne();
        return m_instrumentForm->getInstrumentMeasureValueStr();
    } catch (int) {
        m_instrumentForm->blinkFrame(200, 2);
        Screen().messageBox(GetText(1140), GetText(91), MsgButtons::Ok, MsgIcon::None);
        throw;
    }
}

double CDeviceExtern::getValueAsFloat(int orderId, bool throwOnError) {
    return TextToFloat(getValueAsString(orderId, throwOnError));
}

// From here to the end each operation throws std::runtime_error and never touches the window.
int CDeviceExtern::setModbusAddress(int) {
    throw std::runtime_error(kStub);
}
bool CDeviceExtern::changeModbusAddress(int) {
    throw std::runtime_error(kStub);
}
bool CDeviceExtern::setValue(int, const std::string&, bool) {
    throw std::runtime_error(kStub);
}
bool CDeviceExtern::setValueAtAddress(const std::string&, std::uint16_t, int, bool) {
    throw std::runtime_error(kStub);
}
bool CDeviceExtern::setValueAsFloat(int, double, bool) {
    throw std::runtime_error(kStub);
}
void CDeviceExtern::showMultiSample() {
    throw std::runtime_error(kNotImplemented);
}
int CDeviceExtern::getValueAsInt(int, bool) {
    // A whole number is refused here; a numeric reading goes through getValueAsFloat instead.
    throw std::runtime_error(kNotForTrelvan);
}
void CDeviceExtern::syncLutSelect() {
    throw std::runtime_error(kStub);
}
std::string CDeviceExtern::getValueFromDevice(int) {
    throw std::runtime_error(kStub);
}
std::vector<std::string> CDeviceExtern::getValueList(int, bool) {
    throw std::runtime_error(kStubMethod);
}
void CDeviceExtern::saveSettings() {
    throw std::runtime_error(kStub);
}
TLutRecord CDeviceExtern::readLUT(int, int) {
    throw std::runtime_error(kStubMethod);
}
bool CDeviceExtern::writeValue(int, const std::string&, bool) {
    throw std::runtime_error(kStub);
}
bool CDeviceExtern::writeRegister(const std::string&, std::uint16_t, int, bool) {
    throw std::runtime_error(kStub);
}
void CDeviceExtern::receiveLUT(int, const TLutRecord&, int) {
    throw std::runtime_error(kStubMethod);
}
void CDeviceExtern::receiveLUTFromText(int, const std::string&, int) {
    throw std::runtime_error(kStubMethod);
}
bool CDeviceExtern::softReset() {
    throw std::runtime_error(kStubMethod);
}
bool CDeviceExtern::unlock() {
    throw std::runtime_error(kStubMethod);
}
void CDeviceExtern::stubOperation1() {
    throw std::runtime_error(kStub);
}
void CDeviceExtern::stubOperation2() {
    throw std::runtime_error(kStub);
}

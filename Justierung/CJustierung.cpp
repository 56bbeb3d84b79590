/*
 * Drives the adjustment of one table: AdjustTable picks a series by device type; each series loads
 * flowA_, flowB_ and axis_ from the target, fills the table's parameters and calls RunAdjustment,
 * which writes the input file, removes any old output, calls the library and reads the returned
 * curves into those same members. The series then store them into the target. The working curves
 * are state shared with the file writer and reader, so a series must fill them before each run.
 * Layer wraps each stage so that a failure grows a CExceptions chain, one record per level.
 */
#include "Justierung/CJustierung.h"

#include "Justierung/AdjustmentFiles.h"
#include "Justierung/AdjustmentLibrary.h"
#include "Justierung/AdjustmentPassword.h"
#include "Justierung/LUT.h"
#include "Justierung/TDocLookup.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextHelpers.h"
#include "foundation/WaitAndAverage.h"

#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

const char* const kClass = "CJustierung";
const char* const kSource = "Justierung/CJustierung";

// Text numbers handed to GetText for the records of a chain.
constexpr int kNoTargetText = 487;
constexpr int kRunText = 504;
constexpr int kAdjustmentText = 505;
constexpr int kUnknownText = 481;

CExceptions RunFailure(const std::string& detail, int line) {
    return CExceptions(GetText(kRunText) + ": " + detail, kClass, kSource, line, 0);
}

// One layer of the chain: a CExceptions gets the layer's record, any other failure becomes a chain
// of its own.
template <typename Body> void Layer(int text, int line, Body&& body) {
    try {
        body();
    } catch (CExceptions& chain) {
        CExceptions copy = chain;
        copy.AddException(GetText(text), kClass, kSource, line, 0);
        throw copy;
    } catch (const std::exception& error) {
        throw CExceptions(GetText(text) + " " + error.what(), kClass, kSource, line, 0);
    } catch (...) {
        throw CExceptions(GetText(text) + GetText(kUnknownText), kClass, kSource, line, 0);
    }
}

} // namespace

CJustierung::CJustierung(TDocLookup& document, std::shared_ptr<IAdjustmentLibrary> library)
    : document_(&document), target_(&document.GetLutAfter()), library_(std::move(library)) {
    int index = 0;
    // Pressures are keyed by position from 0, for the mean in PrepareParameters.
    for (const TListElement& point : document.GetElementList())
        pressures_[index++] = point.GetPressure();
    // The library is built only when none was given; RunAdjustment still sets the password again
    // before every run.
    if (!library_)
        library_ = std::make_shared<AdjustmentLibrary>(justierung::AdjustmentPassword());
}

CJustierung::~CJustierung() = default;

// Only "/" separates folders: "/data/run.xml" gives "/data/runfromDLL.xml", and "/data.d/run"
// gives "/data.d/runfromDLL.xml".
std::string CJustierung::OutputPath(const std::string& inputPath) {
    const std::size_t slash = inputPath.find_last_of('/');
    const std::size_t dot = inputPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? inputPath.substr(0, dot) : inputPath) + "fromDLL.xml";
}

void CJustierung::Adjust(LUT& target, const std::string& inputFile) {
    AdjustTable(&target, inputFile);
}

void CJustierung::AdjustTable(LUT* target, const std::string& inputFile) {
    target_ = target;
    const int deviceType = CDeviceContainer::getInstance()->getSelectedDeviceType();
    if (!target_)
        throw CExceptions(GetText(kNoTargetText), kClass, kSource, __LINE__, 0);
    // Any type other than 2 to 6 returns with the table untouched.
    if (deviceType != 2 && (deviceType < 3 || deviceType > 6))
        return;
    Layer(kAdjustmentText, __LINE__, [&] {
        if (deviceType == 2)
            SecondSeries(inputFile);
        else
            FirstSeries(inputFile);
    });
}

void CJustierung::PrepareParameters() {
    // Only positive pressures count: 1.0, 0 and 3.0 give a mean of 2.0; none gives 0.
    float sum = 0;
    int count = 0;
    for (const auto& [index, pressure] : pressures_) {
        (void)index;
        if (pressure > 0) {
            sum += pressure;
            ++count;
        }
    }
    const float mean = count > 0 ? sum / static_cast<float>(count) : 0.0f;
    target_->setParameter("CalibPressure", FloatToStr(static_cast<double>(mean)));
    target_->setParameter("User", "");
    target_->setParameter("Comment", "");
    target_->setParameter("RefAdjust", "");
    // E.g. a source number of 0 gives "0;3".
    target_->setParameter("DataSource", std::to_string(sourceNumber_) + ";3");
}

void CJustierung::FirstSeries(const std::string& path) {
    Layer(kAdjustmentText, __LINE__, [&] {
        flowA_ = target_->getFlowTicks4000();
        flowB_ = target_->getFlowTicksC000();
        axis_ = target_->getLookupTicks();
        PrepareParameters();
        RunAdjustment(path);
        // The curves are stored only after RunAdjustment returned, so a failure leaves the table's
        // curves, number and ident unchanged.
        target_->setCurveByTableId(axis_, 55);
        target_->setCurveByTableId(flowB_, 57);
        target_->setCurveByTableId(flowA_, 56);
        target_->setNumber(1);
        target_->newId();
    });
}

void CJustierung::SecondSeries(const std::string& path) {
    // All eight curves are copied before any run; in each pair the first id goes to flowB_, the
    // next to flowA_. axis_ is never stored back to the table here.
    for (int id = 229; id <= 236; ++id)
        secondSeries_[id] = target_->getCurveByTableId(id);
    axis_ = target_->getLookupTicks();
    PrepareParameters();
    Layer(kRunText, __LINE__, [&] {
        for (int first = 229; first < 237; first += 2) {
            flowB_ = secondSeries_[first];
            flowA_ = secondSeries_[first + 1];
            // The inner Layer adds a record per failed run, the outer one another, before
            // AdjustTable's own.
            Layer(kRunText, __LINE__, [&] { RunAdjustment(path); });
            target_->setCurveByTableId(flowB_, first);
            target_->setCurveByTableId(flowA_, first + 1);
        }
    });
    target_->setNumber(1);
    target_->newId();
}

void CJustierung::RunAdjustment(const std::string& path) {
    if (!WriteAdjustmentInput(*this, path))
        throw RunFailure(path, __LINE__);
    // The output path is the same for every run of a serial number: an old run's curves must never
    // be taken for this run's.
    const std::string output = OutputPath(path);
    std::error_code error;
    std::filesystem::remove(output, error);
    if (error || std::filesystem::exists(output, error))
        throw RunFailure(output, __LINE__);

    std::vector<char> narrowPath(path.size() + 1, '\0');
    WideToNarrowCopy(narrowPath.data(), path.size(), path);
    const std::string password = justierung::AdjustmentPassword();
    // The password is set before each run; a refusal is reported through HandleAdjustResult before
    // it is thrown.
    int code = library_->setPassword(password.c_str());
    if (code != 0) {
        HandleAdjustResult(code);
        throw RunFailure(std::to_string(code), __LINE__);
    }
    code = library_->adjust(narrowPath.data());
    HandleAdjustResult(code);
    if (code != 0)
        throw RunFailure(std::to_string(code), __LINE__);
    // The output is read only after code 0.
    if (!ReadAdjustmentOutput(*this, output))
        throw RunFailure(output, __LINE__);
}

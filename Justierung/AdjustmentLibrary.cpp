/*
 * Implements the library's two calls on one instance: setPassword sets the unlocked state that
 * every later adjust checks, and adjust reads the input XML, builds a sorted table of correction
 * factors from the measurement lines, scales both flow curves by the factor interpolated at each
 * point's own magnitude, and writes the output XML through a replacement file. Each check returns
 * its code at the first failure, and no output file is written unless every check passed.
 */
#include "Justierung/AdjustmentLibrary.h"

#include "Justierung/CJustierung.h"
#include "foundation/TextConversions.h"
#include "platform/ReplacementFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace {

// Only points 0 to 253 are scaled and checked for direction; any point from 254 on passes through
// unchanged.
constexpr int kScaledPoints = 254;
// Order matters: indices 0 and 1 are the flow curves that get scaled, index 2 is the axis, and the
// output elements follow this order.
const char* const kCurveNames[] = {"FlowTicks_0x4000", "FlowTicks_0xC000", "LookupTicks"};

// A token counts only when a ";" closes it, so text after the last ";" is dropped; blanks, TAB, CR
// and LF are skipped anywhere, e.g. "10; 20;30" gives 10 and 20.
std::vector<double> ParseList(const std::string& text) {
    std::vector<double> values;
    std::string token;
    for (char c : text) {
        if (c == ';') {
            values.push_back(TextToDoubleEitherSeparatorSilent(token));
            token.clear();
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            token += c;
        }
    }
    return values;
}

double Number(const char* text, bool& ok) {
    double value = 0;
    ok = TryTextToDoubleEitherSeparator(text, value) && std::isfinite(value);
    return value;
}

// c(u): linear between the points, constant beyond them.
double Factor(const std::vector<std::pair<double, double>>& points, double u) {
    if (u <= points.front().first)
        return points.front().second;
    if (u >= points.back().first)
        return points.back().second;
    const auto upper =
        std::upper_bound(points.begin(), points.end(), u,
                         [](double x, const std::pair<double, double>& p) { return x < p.first; });
    const auto lower = upper - 1;
    const double t = (u - lower->first) / (upper->first - lower->first);
    return lower->second + t * (upper->second - lower->second);
}

// +1 strictly rising, -1 strictly falling, 0 neither, over points 0 to 253.
int Direction(const std::vector<double>& curve) {
    // Equal neighbours clear both flags, so a flat step makes the curve count as neither.
    const std::size_t end = std::min<std::size_t>(curve.size(), kScaledPoints);
    if (end < 2)
        return 0;
    bool rising = true;
    bool falling = true;
    for (std::size_t i = 1; i < end; ++i) {
        rising = rising && curve[i] > curve[i - 1];
        falling = falling && curve[i] < curve[i - 1];
    }
    return rising ? 1 : falling ? -1 : 0;
}

std::string ListText(const std::vector<double>& values) {
    std::string text;
    // Points the library leaves as sent may hold anything a file can: kept within a 32-bit number.
    for (double v : values) {
        // Truncated, then clamped to the 32-bit range; e.g. -7.9 gives -7, 3e10 gives 2147483647,
        // NaN gives 0.
        const double whole = std::isfinite(v) ? std::clamp(std::trunc(v), -2147483648.0, 2147483647.0) : 0.0;
        text += std::to_string(static_cast<long long>(whole)) + ';';
    }
    return text;
}

} // namespace

AdjustmentLibrary::AdjustmentLibrary(std::string password) : password_(std::move(password)) {}

int AdjustmentLibrary::setPassword(const char* password) {
    // A null or different password locks the instance again, even after an earlier match.
    unlocked_ = password && password_ == password;
    return unlocked_ ? Ok : BadPassword;
}

int AdjustmentLibrary::adjust(const char* inputPath) {
    if (!unlocked_)
        return BadPassword;
    if (!inputPath)
        return BadInput;
    const std::string path = inputPath;
    pugi::xml_document input;
    if (!input.load_file(path.c_str()))
        return BadInput;
    // A missing element yields an empty node whose children are empty too, so the single check
    // below covers all three.
    const pugi::xml_node root = input.child("Adjustment_Input");
    const pugi::xml_node device = root.child("LUT_FROM_DEVICE");
    const pugi::xml_node operatorPart = root.child("Operator_Part");
    if (!root || !device || !operatorPart)
        return BadInput;

    bool ok = false;
    const double range = Number(operatorPart.child("General").attribute("Range").value(), ok);
    if (!ok || range <= 0)
        return BadRange;

    // Keyed by the exact quotient: two lines with DUT 15 and Reference 15.3 and 14.7 at Range 30
    // share u = 0.5, giving sum 2.0, count 2, c = 1.0.
    std::map<double, std::pair<double, int>> byU; // u -> (sum of c, count)
    for (const pugi::xml_node line : operatorPart.child("Entries").children("Line")) {
        bool dutOk = false;
        bool refOk = false;
        const double dut = Number(line.attribute("DUT").value(), dutOk);
        const double reference = Number(line.attribute("Reference").value(), refOk);
        // Unusable lines are skipped rather than failing the run.
        if (!dutOk || !refOk || dut <= 0 || reference <= 0)
            continue;
        auto& [sum, count] = byU[dut / range];
        sum += reference / dut;
        ++count;
    }
    if (byU.empty())
        return NoPoint;
    std::vector<std::pair<double, double>> points;
    for (const auto& [u, entry] : byU) {
        const double c = entry.first / entry.second;
        // Written as a negated range test, so a non-finite quotient is rejected too.
        if (!(c >= 0.5 && c <= 2.0))
            return FactorOutOfBounds;
        points.emplace_back(u, c);
    }

    std::vector<double> curves[3];
    for (int i = 0; i < 3; ++i) {
        const pugi::xml_node element = device.child(kCurveNames[i]);
        if (!element)
            return BadInput;
        curves[i] = ParseList(element.child_value());
    }
    for (int i = 0; i < 2; ++i) {
        std::vector<double>& curve = curves[i];
        // Direction is taken before scaling; only a strictly monotonic curve must stay so.
        const int before = Direction(curve);
        const std::size_t end = std::min<std::size_t>(curve.size(), kScaledPoints);
        for (std::size_t k = 0; k < end; ++k) {
            const double f = curve[k];
            // The factor depends on |F|, so -16256 and 16256 use the same c; with c = 1.02 at u =
            // 0.5, 16256 becomes 16581.
            const double scaled = std::round(f * Factor(points, std::fabs(f) / kFullScale));
            curve[k] = std::clamp(scaled, -kFullScale, kFullScale);
        }
        if (before != 0 && Direction(curve) != before)
            return LostMonotonicity;
    }

    pugi::xml_document output;
    pugi::xml_node outRoot = output.append_child("Adjustment_Output");
    // The reader expects ZELK_PART with exactly four children: General and the three curves.
    pugi::xml_node part = outRoot.append_child("ZELK_PART");
    // The engine reads nothing behind an empty device type.
    const std::string deviceType = root.child("General").attribute("DeviceType").value();
    part.append_child("General").append_attribute("DeviceType") =
        deviceType.empty() ? "unknown_device_type" : deviceType.c_str();
    for (int i = 0; i < 3; ++i)
        part.append_child(kCurveNames[i]).text().set(ListText(curves[i]).c_str());

    // The whole document is collected in memory so the replacement file gets one write.
    struct Sink : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, std::size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
        }
    } sink;
    output.save(sink, "\t", pugi::format_default, pugi::encoding_utf8);
    // The output path comes from CJustierung::OutputPath, the same path the engine reads.
    platform::ReplacementFile file{std::filesystem::path(CJustierung::OutputPath(path))};
    if (!file.isOpen() || !file.write(sink.bytes) || !file.commit())
        return CannotWrite;
    return Ok;
}

/*
 * Turns one device-grid row, found each tick by serial number, into a frame for the zoom form:
 * title and value with unit, a font fitted to the width, colours and marks from the watches, and a
 * window height. Apply toggles between editing and watching; before each toggle readWatchFields
 * copies the three text fields into the watch flags and limits that Tick then tests. Font size and
 * text colour carry over from tick to tick.
 */
#include "shell/CFormZoomLogic.h"

#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CDeviceGridModel.h"

#include <utility>

namespace {

constexpr int kColSerial = 2;
constexpr int kColFlow = 5;
constexpr int kColSetpoint = 6;
constexpr int kBalloonMs = 5000;
constexpr int kFitSteps = 4000;
// A best size within this many points of the last one keeps the last, so the letters do not jump.
constexpr int kFontHysteresis = 8;

} // namespace

CFormZoomLogic::CFormZoomLogic(const CDeviceGridModel& grid, bool setpointWatchPossible,
                               const std::string& unit, const std::string& serial, const std::string& tag,
                               Metrics metrics)
    : grid_(grid), serial_(serial), unit_(unit), title_(tag.empty() ? serial : tag),
      setpointWatchPossible_(setpointWatchPossible), metrics_(std::move(metrics)) {}

int CFormZoomLogic::FittingFontSize(const std::string& text, int windowWidth) {
    int size = 1;
    // Grows the size by 2 from 1 until the text fills 90% of the width or 4000 steps pass, so the
    // size found is always odd.
    for (int step = 0; step < kFitSteps && 0.9 * windowWidth > metrics_.width(text, size); ++step)
        size += 2;
    const int difference = size > lastFontSize_ ? size - lastFontSize_ : lastFontSize_ - size;
    // Example: last 41, found 47 keeps 41; found 51 takes 51.
    if (difference > kFontHysteresis)
        lastFontSize_ = size;
    return lastFontSize_;
}

TZoomFrame CFormZoomLogic::Tick(int windowWidth, int windowHeight) {
    TZoomFrame frame;
    frame.windowHeight = windowHeight;
    // If several rows carry the serial, the last one's frame is returned; no match leaves drawn
    // false.
    for (int row = 1; row < grid_.RowCount(); ++row) {
        if (grid_.Cell(kColSerial, row) != serial_)
            continue;
        frame.drawn = true;
        frame.marks.clear();
        const std::string flowText = grid_.Cell(kColFlow, row);
        const float value = TextToFloatSilent(flowText);
        frame.title = title_;
        frame.valueLine = flowText + " " + unit_;
        const std::string& longer = frame.valueLine.size() > title_.size() ? frame.valueLine : title_;
        frame.fontSize = FittingFontSize(longer, windowWidth);
        frame.penWidth = static_cast<int>(frame.fontSize * 0.05) + 1;
        ++tickCount_;
        // Only every fourth tick erases the old drawing.
        frame.repaint = tickCount_ % 4 == 0;
        // Takes the colour the last check left, so the title follows the value's colour one tick
        // later.
        frame.titleColour = textColour_;
        const int h1 = metrics_.height(title_, frame.fontSize);
        const int h2 = metrics_.height(frame.valueLine, frame.fontSize);
        frame.titleHeight = h1;

        bool tooHigh = false;
        bool tooLow = false;
        // Example: set-point 10 and deviation 5 give 9.5 .. 10.5; 10.6 is too high, 9.4 too low,
        // 9.5 normal. Without this watch the colour stays as the last check left it.
        if (deviationWatch_) {
            const float setpoint = TextToFloatSilent(grid_.Cell(kColSetpoint, row));
            const float upper = setpoint * (1 + deviation_ * 0.01f);
            const float lower = setpoint * (1 - deviation_ * 0.01f);
            if (value > upper) {
                textColour_ = EZoomColour::Red;
                tooHigh = true;
            } else if (value >= lower) {
                textColour_ = EZoomColour::Normal;
            } else {
                textColour_ = EZoomColour::Red;
                tooLow = true;
            }
        }
        const bool aboveLimit = upperWatch_ && value > upperLimit_;
        const bool belowLimit = lowerWatch_ && value < lowerLimit_;
        frame.valueColour = textColour_;

        int height = frame.windowHeight;
        // Example with h1 = h2 = 40, so needed 133: a 120-pixel window grows to 143, a 200-pixel
        // one shrinks to 128.
        const int needed = h1 + h2 + kPanelHeight + 10;
        if (static_cast<int>(height * 0.85) < needed)
            height = needed + 10;
        else if (static_cast<int>(height * 1.2) > needed)
            height = needed - 5;
        frame.windowHeight = height;

        const int x2 = windowWidth - 10;
        if (tooHigh) {
            frame.marks.push_back({EZoomColour::Red, h1 + 10, 10, x2});
            if (signalChecked)
                Screen().beep(kBeepExclamation);
        }
        if (tooLow) {
            frame.marks.push_back({EZoomColour::Red, height - kPanelHeight - 35, 10, x2});
            if (signalChecked)
                Screen().beep(kBeepExclamation);
        }
        if (aboveLimit) {
            frame.marks.push_back({EZoomColour::Purple, h1 + 25, 10, x2});
            if (signalChecked)
                Screen().beep(kBeepDefault);
        }
        if (belowLimit) {
            frame.marks.push_back({EZoomColour::Purple, height - kPanelHeight - 37, 10, x2});
            if (signalChecked)
                Screen().beep(kBeepDefault);
        }
    }
    return frame;
}

void CFormZoomLogic::refuse(std::string& field, const char* name) {
    // Shows texts 620 and 619 with the refused entry at the field for 5 s, then empties the field
    // and asks for its focus.
    Screen().showBalloonHint(name, BalloonIcon::Error, GetText(620), GetText(619) + field, kBalloonMs);
    field.clear();
    focusField = name;
}

bool CFormZoomLogic::readWatchFields() {
    struct Watch {
        std::string* text;
        const char* name;
        bool* on;
        float* limit;
    };
    const Watch watches[] = {{&upperText, kUpperField, &upperWatch_, &upperLimit_},
                             {&lowerText, kLowerField, &lowerWatch_, &lowerLimit_},
                             {&deviationText, kDeviationField, &deviationWatch_, &deviation_}};
    for (const Watch& watch : watches) {
        // Without a controller the deviation watch stays off whatever its field says.
        if (watch.on == &deviationWatch_ && !setpointWatchPossible_) {
            deviationWatch_ = false;
            continue;
        }
        if (watch.text->empty()) {
            *watch.on = false;
            continue;
        }
        double number = 0;
        if (!TryStrToFloat(*watch.text, number)) {
            refuse(*watch.text, watch.name);
            // One unreadable field turns every watch off, also those read before it.
            upperWatch_ = lowerWatch_ = deviationWatch_ = false;
            return false;
        }
        *watch.limit = static_cast<float>(number);
        *watch.on = true;
        // No deviation at all would mark every value; the other watches still count.
        if (watch.on == &deviationWatch_ && number == 0.0) {
            refuse(*watch.text, watch.name);
            deviationWatch_ = false;
        }
    }
    return true;
}

void CFormZoomLogic::ButtonApplyClick() {
    focusField.clear();
    if (!readWatchFields())
        return;
    // A refused field returns before this, so the mode and the fields' state stay. Arming locks
    // the fields; disarming frees them and turns every watch off.
    if (armed_) {
        fieldsEnabled = false;
    } else {
        fieldsEnabled = true;
        upperWatch_ = lowerWatch_ = deviationWatch_ = false;
    }
    armed_ = !armed_;
}

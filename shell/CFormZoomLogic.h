#pragma once
// The zoom window without its widgets: one instrument's value in letters as large as the window
// allows, watched against an upper and a lower limit and, for controllers, against a permitted
// deviation from the set-point. Each tick copies what polling wrote into the device grid and says
// what to draw; the form paints it. The limits are read from the form's three fields by Apply.
// User-interface thread.

#include <functional>
#include <string>
#include <vector>

class CDeviceGridModel;

enum class EZoomColour { Normal, Red, Purple };

// A horizontal mark from x1 to x2 at y in the pen width.
struct TZoomMark {
    EZoomColour colour;
    int y;
    int x1;
    int x2;
};

// What one tick draws.
struct TZoomFrame {
    bool drawn = false;   // false: the row is gone, nothing is drawn
    bool repaint = false; // erase what was drawn before
    std::string title;
    std::string valueLine;
    int fontSize = 0;
    int penWidth = 1;
    EZoomColour titleColour = EZoomColour::Normal;
    EZoomColour valueColour = EZoomColour::Normal;
    int titleHeight = 0;
    int windowHeight = 0;
    std::vector<TZoomMark> marks;
};

class CFormZoomLogic {
public:
    static constexpr int kTimerMs = 500;
    static constexpr int kPanelHeight = 43;
    // Beep kinds of the screen seam.
    static constexpr int kBeepExclamation = 0x30;
    static constexpr int kBeepDefault = 0;
    // The field names, also the balloons' anchors.
    static constexpr const char* kUpperField = "EditGrenzwertHoch";
    static constexpr const char* kLowerField = "EditGrenzwertTief";
    static constexpr const char* kDeviationField = "EditSollwert";

    // Text width and height in pixels at a font size (the form measures with its font).
    struct Metrics {
        std::function<int(const std::string& text, int fontSize)> width;
        std::function<int(const std::string& text, int fontSize)> height;
    };

    // grid columns 7 (unit), 2 (serial number) and 12 (tag) of the row, and whether the device is a
    // controller.
    CFormZoomLogic(const CDeviceGridModel& grid, bool setpointWatchPossible, const std::string& unit,
                   const std::string& serial, const std::string& tag, Metrics metrics);

    const std::string& Title() const { return title_; }
    bool DeviationFieldVisible() const { return setpointWatchPossible_; }

    // ---- The panel's fields as the form shows them.
    std::string upperText;
    std::string lowerText;
    std::string deviationText;
    bool signalChecked = false;
    bool fieldsEnabled = true;
    // The field to focus after a refused entry; "" for none.
    std::string focusField;
    // The Apply button's caption: 937 while editing, 938 while watching.
    int ApplyCaption() const { return armed_ ? 937 : 938; }

    // One timer tick for a window of that client size.
    TZoomFrame Tick(int windowWidth, int windowHeight);
    void ButtonApplyClick();

    // The fitting font size for the text in a window of that width (see lastFontSize).
    int FittingFontSize(const std::string& text, int windowWidth);

    bool UpperWatch() const { return upperWatch_; }
    bool LowerWatch() const { return lowerWatch_; }
    bool DeviationWatch() const { return deviationWatch_; }
    bool Armed() const { return armed_; }

private:
    // False when a field did not convert (every watch is off then).
    bool readWatchFields();
    void refuse(std::string& field, const char* name);

    const CDeviceGridModel& grid_;
    std::string serial_;
    std::string unit_;
    std::string title_;
    bool setpointWatchPossible_;
    Metrics metrics_;
    bool upperWatch_ = false;
    bool lowerWatch_ = false;
    bool deviationWatch_ = false;
    float upperLimit_ = -1.0f;
    float lowerLimit_ = -1.0f;
    float deviation_ = -1.0f;
    bool armed_ = true;
    EZoomColour textColour_ = EZoomColour::Normal;
    int lastFontSize_ = 0;
    int tickCount_ = 0;
};

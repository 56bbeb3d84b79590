#pragma once
// The filter page without the screen: the measured-value filter (119) on a five-step track bar, the
// display filter (120 to 124) on a six-step one that stands for fixed rows of values, the six values
// as expert edits, and two step set-points for controllers. Unlike the other pages it has no Apply:
// its 50 ms tick writes every value the user changed (a track bar moved, an expert edit typed) that
// the range check accepts; showing the page writes nothing. The tick also draws two graphs of how far
// the unfiltered and the filtered flow stray from their running averages. Polling stays off from
// ShowPage to HidePage. Generation 3 gets a notice instead. The Qt page (params/ui/TParamFilter)
// mirrors the model and drives the tick.

#include "params/CParamBaseOptionLogic.h"

#include <array>
#include <deque>
#include <optional>
#include <string>

class CParamFilterLogic : public CParamBaseOptionLogic {
public:
    explicit CParamFilterLogic(IParamPageView& view);
    ~CParamFilterLogic() override;

    void ShowPage();
    // Stops the ticks, gives a controller back the set-point it had when the page was shown (if a
    // step button changed it) and resumes polling. Throws when that write is not confirmed.
    void HidePage();
    // One tick of the page's timer: the writes, then both graphs. A tick that starts while another
    // runs (a box opened in a tick lets timers run) does nothing.
    void OnTimer();
    // A position set by the user or the page; the change handler runs only on a real change. A track
    // bar standing at none (kNoPosition) changes with any position set.
    void SetTrackMesswertFilter(int position);
    void SetTrackAnzeigefilter(int position);
    void OnChangeMesswertFilter();
    void OnChangeAnzeigeFilter();
    void RadioLevel1Click();
    void RadioLevel2Click();
    void CheckExpertClick(bool checked);
    // Not empty and a number between minimum and maximum, both included, as the pages' number check
    // takes it. A text that is no number is refused without a box.
    static bool CheckRange(const std::string& text, double maximum, double minimum);

    // A scrolling bar graph: the values added, oldest first, and the scale the bars are drawn to.
    struct Graph {
        std::deque<int> values;
        // The largest value rounded up to a multiple of the gradient (at least one gradient).
        int Scale() const;
        void Add(int value);
        static constexpr int kGradient = 100;
        static constexpr std::size_t kCapacity = 200;
    };

    // A track bar that stands at none of its positions: the instrument holds values of no row.
    static constexpr int kNoPosition = -1;
    // The measured-value track bar's position for a TickFilter text; kNoPosition for any other.
    static int MesswertPositionOf(const std::string& text);
    // The display row whose five values the edits 120 to 124 hold; kNoPosition when none does.
    static int AnzeigePositionOf(const std::array<std::string, 6>& edits);

    // ---- controls
    // The six parameters 119 to 124, in this order.
    static constexpr std::array<int, 6> kIds{119, 120, 121, 122, 123, 124};
    std::array<std::string, 6> Edits{};
    // Red while an edit holds a text its parameter takes no number from: the ticks write nothing of it,
    // and the instrument keeps what it held. White otherwise.
    static constexpr int kWhite = 16777215;
    static constexpr int kRed = 255;
    std::array<int, 6> EditColours{kWhite, kWhite, kWhite, kWhite, kWhite, kWhite};
    int TrackMesswertFilter = 0;
    int TrackAnzeigefilter = 0;
    bool NoticeVisible = false;
    bool PanelVisible = true;
    bool GroupMessungVisible = false;
    bool ExpertVisible = false;
    bool TimerOn = false;
    // The step button (1 or 2) whose set-point the controller holds, confirmed; 0 for none. A level
    // the range check refuses sends nothing and leaves it as it was.
    int SteppedLevel = 0;
    std::string EditLevel1 = "10";
    std::string EditLevel2 = "0";
    std::string EditSimulation;
    std::string EditFilter2;
    Graph PerformanceGraph1;
    Graph PerformanceGraph2;

    // The display filter's rows: 120 to 124 per position.
    static constexpr std::array<std::array<int, 5>, 6> kDisplayRows{{{1, 10, 100, 1, 1},
                                                                     {10, 10, 10, 1, 1},
                                                                     {32, 5, 5, 2, 3},
                                                                     {64, 10, 5, 1, 60},
                                                                     {128, 10, 5, 1, 10},
                                                                     {2048, 10, 5, 1, 100}}};
    static constexpr int kFlowSetpointId = 25;
    static constexpr int kFlowRangeId = 29;
    static constexpr int kFlowId = 20;
    static constexpr int kUnfilteredFlowId = 169;
    // Both running averages live as long as the program and are shared by every filter page.
    static double& UnfilteredAverage();
    static double& FilteredAverage();

private:
    static NumberField rangeField(double maximum, double minimum);
    void writeChanged();
    void drawGraph(int orderId, double& average, Graph& graph, std::string& edit);
    void stepSetpoint(int button, const std::string& level);

    std::array<std::string, 6> lastWritten_{};
    double fullScale_ = 0.0;
    bool polling_off_ = false;
    bool inTick_ = false;
    // The controller's set-point when the page was shown, and whether a step button changed it.
    std::optional<double> shownSetpoint_;
    bool stepped_ = false;
};

#pragma once
// The logger container's run control without a screen: Start, Pause and Stop of the project, the
// buttons and channel lamp panels by run state, the tick refresh (alarm lamps and their sound, the
// time of the latest sample, the progress from start to stop time), the alarm lamps following the
// action columns, the layout of the stacked channel views, the zoom button and the rebuild that a
// set-up change asks for.
//
// The project is reached through its properties ("RunState", "TimeStart", "TimeStop", "MaxXAxis",
// "ChannelCount", "SigActionColumn") and, for what only channel projects have, through
// TDocChannelProject; a container of another kind of project overrides the hooks.
//
// What raises a column's alarm is ours to choose: on every tick, before the lamps are refreshed,
// column k's alarm is set exactly when the latest sample of some channel holds "1" under
// "xActionNo" k. Nothing mutes a column.

#include "foundation/DateTimes.h"
#include "logger/IAlarmSound.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDataLogValue;
class TDocChannelProject;
class TDocLoggerChannel;
class TDocument;

class CLoggerContainerLogic {
public:
    static constexpr int kLampWidth = 12;
    static constexpr int kProgressMaximum = 65535;
    // The alarm sound, relative to the working folder.
    static constexpr const char* kAlarmSound = "Bilder/alarm.WAV";

    struct Buttons {
        bool start = false;
        bool pause = false;
        bool stop = false;
        bool lampPanels = false; // the channel views' action lamps take clicks
        bool operator==(const Buttons&) const = default;
    };

    struct Lamp {
        bool flat = true;
        int state = 0;
        bool operator==(const Lamp&) const = default;
    };

    struct ViewPlace {
        bool shown = false;
        int top = 0;
        int height = 0;
        bool reducedAxis = false; // labels of size 1: only the lowest chart shows its time labels
    };

    struct ZoomStep {
        bool create = false; // first press: make the window and its container
        bool show = false;
        const char* picture = "buttonZoom_inactive.bmp"; // under Resources/Images
        int hint = 978;
    };

    explicit CLoggerContainerLogic(IAlarmSound* sound = nullptr);
    virtual ~CLoggerContainerLogic() = default;

    void SetProject(TDocument* project) { project_ = project; }
    TDocument* Project() const { return project_; }
    void SetSound(IAlarmSound* sound) { sound_ = sound; }

    // The project's "RunState"; 2 without a project.
    std::int32_t GetRunState() const;
    // Hands the write to a project that takes set-points from the main window; otherwise nothing.
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId);

    // Runs in Start once no channel's instrument is switched off (those are named in one box and
    // nothing starts); false: nothing starts.
    std::function<bool()> BeforeStart;

    // 2037, the columns' flags cleared, the samples cleared, the log headers written, RunState 1.
    void Start();
    // 1 -> 3 (true: show the paused buttons now, a paused recording sends no tick); otherwise back to
    // 1 (false: the views refill, the buttons follow with the next tick), unless an instrument was
    // switched off during the pause: named as at Start, the run stays paused (true).
    bool Pause();
    // 2038, RunState 2, 2036, 2043. Only with a project.
    void Stop();

    // The buttons of a run state; an unknown state keeps the current ones, with the lamp panels off.
    static Buttons ButtonsFor(std::int32_t runState, Buttons current);
    // The buttons of the project's run state, kept; Start only while a channel has a signal.
    const Buttons& ShowRunState();
    const Buttons& CurrentButtons() const { return buttons_; }

    // The refresh of message 2036: alarms, lamps and sound, buttons, time and progress.
    void Tick();
    const std::string& TimeText() const { return timeText_; }
    int Progress() const { return progress_; }

    // (time - start) * 65535 / (stop - start), towards zero, kept within 0 .. 65535; 0 when the span
    // is not positive.
    static int ProgressPosition(TDateTime time, TDateTime start, TDateTime stop);
    static std::string FormatTime(TDateTime time); // "hh:nn:ss"

    // The alarm lamps follow the action columns. The lamp panel is one lamp narrower than the lamps:
    // the last column is the spare one the project keeps beyond those in use.
    void FitLamps();
    const std::vector<Lamp>& Lamps() const { return lamps_; }
    int LampPanelWidth() const { return lampPanelWidth_; }
    bool AlarmLabelEnabled() const { return lampPanelWidth_ > 0; }

    // Whether the views no longer match the project's channels.
    bool NeedsRebuild(std::size_t viewCount) const;
    // After the views refilled: a project not recording becomes ready (2) once a channel has a signal.
    void AfterViewsUpdated();

    // A channel view lower than this squeezes its value labels: the views keep this height and the
    // view area scrolls.
    static constexpr int kMinimumViewHeight = 111;

    // The switched-on views stacked from the top in list order, each panelHeight / visible count
    // high but at least minimumHeight; view j (over all channels) gets the reduced axis when
    // j < visible count - 1.
    static std::vector<ViewPlace> Layout(const std::vector<bool>& switchedOn, int panelHeight,
                                         int minimumHeight = 0);
    // A fifth of the displayed span: 0 (automatic ticks) for a span that is not positive.
    static double AxisIncrement(double maxXAxis);
    double MaxXAxis() const;

    // A set-up change (2044) arrives while the sender's handlers still run: the rebuild waits for the
    // event loop. RequestRebuild is true when a rebuild must be posted (none is pending yet);
    // TakeRebuild is true once for the posted one.
    bool RequestRebuild();
    bool TakeRebuild();

    // The zoom button: the first press creates and shows, later ones toggle the window.
    ZoomStep PressZoom(bool windowVisible);

protected:
    // What Start does to the project between 2037 and RunState 1.
    virtual void PrepareStart();
    // True, after one box naming them, when the instrument of a channel is listed and switched off.
    bool RefusedForInstrumentsOff() const;
    // The project's channels, in order.
    virtual std::vector<TDocLoggerChannel*> Channels() const;
    // Whether the channel records a signal.
    virtual bool HasSignals(const TDocLoggerChannel& channel) const;
    // Each column's alarm from the channels' latest samples.
    virtual void RaiseAlarms(const std::vector<TDataLogValue>& latest);
    // Lamps and sound from the columns' flags.
    virtual void RefreshLamps();

    TDocChannelProject* ChannelProject() const;
    bool AnyChannelHasSignals() const;
    void SetRunState(std::int32_t state);

private:
    TDocument* project_ = nullptr;
    IAlarmSound* sound_ = nullptr;
    Buttons buttons_;
    std::vector<Lamp> lamps_;
    int lampPanelWidth_ = 0;
    std::string timeText_;
    int progress_ = 0;
    bool rebuildPending_ = false;
    bool zoomCreated_ = false;
};

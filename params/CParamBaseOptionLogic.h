#pragma once
// What every parameter page has in common, without the screen: the device the page works on, the
// dirty flag, Apply with the undo snapshot taken before the page writes, Undo restoring that snapshot
// and restarting the instrument, and the timer rule for the Apply button. The page's Qt base
// (params/ui/TParamBaseOption) shows the two button states and forwards its events here; the page
// itself writes its edits in ApplyChanges and reloads in UpdateView. Main thread only.

#include "comm/TypedNumber.h"
#include "params/IParamPageView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDeviceNew;

class CParamBaseOptionLogic {
public:
    explicit CParamBaseOptionLogic(IParamPageView& view);
    virtual ~CParamBaseOptionLogic();
    CParamBaseOptionLogic(const CParamBaseOptionLogic&) = delete;
    CParamBaseOptionLogic& operator=(const CParamBaseOptionLogic&) = delete;

    // The page's own steps (the TView operations of the page).
    std::function<void()> ApplyChanges;
    std::function<void()> UpdateView;

    // Held weakly: a device removed from the list meanwhile counts as none.
    void SetDevice(const std::shared_ptr<CDeviceNew>& device) { device_ = device; }
    std::shared_ptr<CDeviceNew> Device() const { return device_.lock(); }
    // Every step of a page that talks to its instrument asks first: an instrument that is off is sent
    // nothing, and the user gets the balloon a tab click on it gives (647 at the tab row) and switches
    // it on first. True then.
    bool RefusedWhileOff() const;

    bool Dirty() const { return dirty_; }
    void markDirty(bool dirty) { dirty_ = dirty; }
    // A click on the page or on a control bound to it.
    void SetDirty() { markDirty(true); }
    // A key released in the expert box: only Enter marks the page. Pages may mark on any key.
    virtual void SetDirtyFlag(int key);
    // Shows the page with its model's values and texts; the page is clean then.
    void ShowView();

    // Writes the undo snapshot, then the page's edits, then refreshes the device grid. A snapshot that
    // can't be written (the cache modified and no file) raises a CExceptions naming the file before
    // anything reaches the instrument; the page stays dirty. Without a device nothing happens.
    virtual void BtnApplyClick();
    // The Apply button as the page's frame runs it: the page's BtnApplyClick under RunWrites.
    void Apply();
    // Runs one of the page's writing steps (Apply, a save button, a timer's write). A line lost on
    // the way (LineWasLost) is not thrown on: the user gets one box naming the instrument, the values
    // it confirmed as written, those sent without a reply (it may hold them), and that nothing else of
    // the page was written, as the device's write notes have it (LostWritesReport); the line-gone box
    // has said the rest, and polling switches the instrument off. The page stays dirty. Any other
    // failure is thrown on. The page's fields are checked first (CheckNumberFields, CheckOtherInputs):
    // a refused one ends it before anything is sent. Returns false when the line was lost or a field
    // was refused. Nothing at all is sent to an instrument that is off (false, the page stays dirty):
    // the user gets the balloon a tab click on it gives (647 at the tab row) and switches it on first.
    // The page behind that box is the page after the writes: `showWhatIsLeft` (when given) puts in the
    // model what the instrument now holds, and the view shows the model, before the box opens.
    bool RunWrites(const std::function<void()>& writes, const std::function<void()>& showWhatIsLeft = {});
    // Restores the snapshot into the instrument, soft-resets it, reloads the page, waits 2000 ms for
    // the restart and refreshes the grid. A snapshot that can't be restored raises a CExceptions
    // before the reset, and the Undo button keeps its state. Without a device nothing happens; for an
    // instrument that is off, nothing but RunWrites' balloon.
    void BtnUndoClick();
    // Every second: with a device, Apply is enabled exactly while the page is dirty.
    void Timer2Timer();

    // A field of the page whose text is converted to a number before it is written to the instrument.
    // Every writing step (RunWrites) checks all of them before its first request: a field the writes
    // take now must hold a number of its kind, within its limits and within what its register holds
    // (NumberRule); the first that does not gets one balloon (title 23) and nothing is written. A page
    // declares each such field of its form once, in its constructor.
    struct NumberField : NumberRule {
        // The form's field, where the balloon points.
        std::string name;
        // The page's text of the field. A check that takes it puts there the text of the number it
        // took, so that every write of the text writes that number and no other reading of it.
        std::string* text = nullptr;
        // Whether the page's writes take the field now; always when not given.
        std::function<bool()> written;
        // The parameter the field is written to (0: none named): the check takes its register's cast
        // type from the page's device when the field names none.
        int orderId = 0;
        // An empty field that the writes leave out passes.
        bool emptyLeftOut = false;
        int emptyText = 706;
        // 0: the general range text with the limits.
        int rangeText = 0;
        // Below the lowest limit, when it says more than the range text.
        int belowText = 0;
        int title = 23;
        // Turned red while the balloon shows, when given.
        int* colour = nullptr;
    };
    void AddNumberField(NumberField field) { numberFields_.push_back(std::move(field)); }
    const std::vector<NumberField>& NumberFields() const { return numberFields_; }
    // The check of every declared field (above); true when all pass.
    bool CheckNumberFields();
    // The same for the field of that name alone.
    bool CheckNumberField(const std::string& name);
    // The page's own refusals beyond its number fields (a list holding typed text); true by default.
    virtual bool CheckOtherInputs() { return true; }

    // The one reading of a field's text as a number (comm/TypedNumber), which the balloons above
    // report and which a page with checks of its own (or none to show) asks directly: the number of
    // the field's kind within its limits, or why there is none.
    using NumberVerdict = ::NumberVerdict;
    using JudgedNumber = ::JudgedNumber;
    static JudgedNumber JudgeNumber(const NumberRule& field, const std::string& text) {
        return JudgeTypedNumber(field, text);
    }
    // The text a write takes for a number the check took (TypedNumberText).
    static std::string TakenText(const NumberRule& field, double value) {
        return TypedNumberText(field, value);
    }

    bool ApplyEnabled() const { return applyEnabled_; }
    bool UndoEnabled() const { return undoEnabled_; }

    static constexpr int kKeyEnter = 13;
    static constexpr unsigned kRestartWaitMs = 2000;

protected:
    static void RefreshDeviceGrid();
    // A write of `orderId` the instrument did not confirm (a wrong echo, a refused request, no reply)
    // throws, so nothing further is written on a state the instrument may not hold.
    void Confirm(bool written, int orderId);
    // A write of `orderId` whose outcome the page does not act on; returns `written`.
    bool Noted(bool written, int orderId);
    IParamPageView& view_;

    // One balloon at the page's field with the title and the message; the colour, when given, is red
    // until the balloon closes.
    void RefuseField(const std::string& name, int title, const std::string& message, int* colour);

private:
    bool checkNumberField(const NumberField& field);
    std::weak_ptr<CDeviceNew> device_;
    std::vector<NumberField> numberFields_;
    // Lets a balloon's close reach the page only while it exists.
    std::shared_ptr<CParamBaseOptionLogic*> alive_ = std::make_shared<CParamBaseOptionLogic*>(this);
    bool dirty_ = false;
    bool applyEnabled_ = true;
    bool undoEnabled_ = true;
};

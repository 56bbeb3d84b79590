#pragma once
// The correction frames' common logic without the screen: which of the four actions are enabled (the
// button word), the two checks before preview and undo, the questions each action asks before the
// process window opens, and the deviation balloon of the point grid. The Qt frame opens the process
// window with the caption and start state named here.

#include <memory>
#include <string>
#include <vector>

class CDeviceNew;
class IAdjustSchemePicture;

class CLutKorrekturLogic {
public:
    enum class EAction { Preview, Process, Undo, ReturnToBackup };
    // The bits of the button word.
    static constexpr int BitPreview = 1;
    static constexpr int BitProcess = 2;
    static constexpr int BitUndo = 4;
    static constexpr int BitBackup = 8;
    // The device question keeps its literal text: it names the instrument kinds.
    static constexpr const char* WrongDeviceQuestion =
        "Falscher Gerätetyp angewählt KRV oder KRW? \n\rAbbrechen?";
    static constexpr const char* WrongDeviceCaption = "Error";

    int ButtonState() const { return buttonState_; }
    bool IsEnabled(int bit) const { return (buttonState_ & bit) != 0; }
    // The production-file frame sets the word by its data-set choice.
    void SetButtonState(int state) { buttonState_ = state; }
    // After the process window closed: a preview that read its table and computed its curves enables
    // processing; a preview that failed, and every other action, only the preview again.
    void AfterAction(EAction action, bool succeeded);
    // Another table is shown (another instrument's, a fresh one in place of one that no longer fits,
    // one opened or made new): processing waits for a preview of that table.
    void TableReplaced() { buttonState_ &= ~BitProcess; }
    // Undo and Default follow the document's last and backup files.
    void ApplyFileBits(bool hasLastFile, bool hasBackupFile);

    // Each column of the grid (1 and 2; row 0 is the heading) must fall strictly from row to row. Both
    // columns are checked, each showing a box at its first fault.
    static bool CheckTable(const std::vector<std::vector<std::string>>& grid);
    // Whether the instrument fits the calibration mode; false without an instrument.
    static bool CheckDeviceType(int calibrationMode, CDeviceNew* device);

    // The questions before an action. False when the action is not to run: no instrument (852), an
    // instrument that is off (2239, before the questions and again after them), a "no" to a question,
    // or the device question answered "yes" (polling resumes then). True with
    // polling stopped (communication state 8); the process window resumes it.
    static bool PrepareAction(EAction action, const std::vector<std::vector<std::string>>& grid,
                              int calibrationMode, const std::shared_ptr<CDeviceNew>& device);
    // The process window's caption (text number) and the state its worker starts in.
    static int ProcessCaption(EAction action);
    static int ProcessStartState(EAction action);

    // The balloon text for a selected cell of grid column 3: the deviation of the row's columns 1 and
    // 2 in percent of FlowRange. Empty (no balloon) for the heading row, another column, no instrument
    // or a FlowRange of 0.
    static std::string DeviationText(int column, int row, const std::vector<std::vector<std::string>>& grid,
                                     const std::shared_ptr<CDeviceNew>& device);
    // The balloon was shown with the marker at (left, top).
    void BalloonShown(int left, int top);
    // The marker moved to (left, top): true when this closes the balloon (more than 30 pixels
    // sideways or 20 up or down from where it was shown).
    bool MarkerMoved(int left, int top);
    void BalloonClosed() { balloonShown_ = false; }
    bool IsBalloonShown() const { return balloonShown_; }

    // The set-point check box: the adjust tab shows the scheme with a set-point device while it is
    // checked, else the frame's own scheme (01 for the hand valve, 03 for the reference devices).
    // Answers whether the serial-number edit is enabled.
    static bool SetpointCheckBoxClicked(bool checked, bool referenceFrame, IAdjustSchemePicture* picture);

private:
    int buttonState_ = BitPreview;
    bool balloonShown_ = false;
    int balloonLeft_ = 0;
    int balloonTop_ = 0;
};

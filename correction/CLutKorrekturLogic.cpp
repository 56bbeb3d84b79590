/*
 * Implements the correction frames' shared logic: the button word that AfterAction, ApplyFileBits
 * and TableReplaced update, the checks and questions that gate each action, and the deviation
 * balloon. PrepareAction runs before the process window opens. ProcessCaption and
 * ProcessStartState then give that window its caption and its worker's start state. BalloonShown
 * records where the balloon opened, and MarkerMoved closes it once the marker strays.
 */
#include "correction/CLutKorrekturLogic.h"

#include "comm/enumOrderID.h"
#include "correction/IAdjustSchemePicture.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/InstrumentOff.h"
#include "shell/SProjectManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Our own question after a failed table check: 793 carries another message in the table.
constexpr int kTableNotFallingQuestion = 1520;
// The caption of the question before an undo ("Hinweis"), not 91 ("Fehler"): nothing has gone wrong
// when it is asked.
constexpr int kQuestionCaption = 194;

// A row or column beyond the grid reads as an empty string, so a short or ragged grid is never
// indexed out of range.
std::string Cell(const std::vector<std::vector<std::string>>& grid, std::size_t row, std::size_t column) {
    return row < grid.size() && column < grid[row].size() ? grid[row][column] : std::string();
}

// Starts at row 2 because row 1 has no data row above it. Each value must be strictly below the
// one above: with "100", "80", "80", row 2 fails (80 is not below 80), a box reports it, and later
// rows of that column are not checked.
bool CheckDescendingColumn(const std::vector<std::vector<std::string>>& grid, std::size_t column) {
    for (std::size_t row = 2; row < grid.size(); ++row) {
        const double value = TextToFloat(Cell(grid, row, column));
        const double above = TextToFloat(Cell(grid, row - 1, column));
        if (value < above)
            continue;
        const long long shownColumn = static_cast<long long>(column) + 1;
        const std::string message =
            FormatIntegers(GetText(759), {value, shownColumn, static_cast<long long>(row), above, shownColumn,
                                          static_cast<long long>(row - 1)}) +
            "\n" + GetText(760);
        Screen().messageBox(message, GetText(103), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    return true;
}

} // namespace

// Any action other than a preview resets the word to the preview bit alone, which drops Undo and
// Backup too. A successful preview adds Process. A failed one keeps Undo and Backup but clears
// Process.
void CLutKorrekturLogic::AfterAction(EAction action, bool succeeded) {
    // A preview that read nothing showed no curve: a correction must never be written unseen.
    if (action != EAction::Preview)
        buttonState_ = BitPreview;
    else if (succeeded)
        buttonState_ |= BitPreview | BitProcess;
    else
        buttonState_ = (buttonState_ | BitPreview) & ~BitProcess;
}

// Only the Undo and Backup bits are replaced: for example, state 3 with a last file and no backup
// becomes 3 | 4 = 7.
void CLutKorrekturLogic::ApplyFileBits(bool hasLastFile, bool hasBackupFile) {
    buttonState_ = (buttonState_ & ~(BitUndo | BitBackup)) | (hasLastFile ? BitUndo : 0) |
                   (hasBackupFile ? BitBackup : 0);
}

// The two checks are separate statements so that && cannot skip the second column's check and its
// box.
bool CLutKorrekturLogic::CheckTable(const std::vector<std::vector<std::string>>& grid) {
    const bool first = CheckDescendingColumn(grid, 1);
    const bool second = CheckDescendingColumn(grid, 2);
    return first && second;
}

// Mode 1 needs the controller function. Mode 2 accepts an instrument without it, or a controller
// of device type 2. Any other mode accepts every instrument.
bool CLutKorrekturLogic::CheckDeviceType(int calibrationMode, CDeviceNew* device) {
    if (!device)
        return false;
    const bool controller = device->isFunctionAvailable(CDeviceContainer::kControllerFunction);
    switch (calibrationMode) {
    case 1:
        return controller;
    case 2:
        return !controller || device->getDeviceType() == 2;
    default:
        return true;
    }
}

bool CLutKorrekturLogic::PrepareAction(EAction action, const std::vector<std::vector<std::string>>& grid,
                                       int calibrationMode, const std::shared_ptr<CDeviceNew>& device) {
    if (!device) {
        Screen().messageBox(GetText(852), GetText(194), MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // The process window reads and writes the instrument on its worker: none of that for one that
    // is off.
    if (RefusedWhileOff(device.get(), EOffRefusal::BoxNamingIt))
        return false;
    switch (action) {
    case EAction::Preview:
        // Only a table that fails the check asks question 1520. Only Yes continues, and Cancel is
        // the default answer.
        if (!CheckTable(grid) && Screen().messageBox(GetText(kTableNotFallingQuestion), GetText(103), MsgButtons::YesNoCancel,
                                                     MsgIcon::Warning, MsgResult::Cancel) != MsgResult::Yes)
            return false;
        break;
    // Both undo questions default to No, so dismissing the box does nothing. Process asks nothing.
    case EAction::Undo:
        if (Screen().messageBox(GetText(925), GetText(kQuestionCaption), MsgButtons::YesNo, MsgIcon::Question,
                                MsgResult::No) != MsgResult::Yes)
            return false;
        break;
    case EAction::ReturnToBackup:
        if (Screen().messageBox(GetText(926) + "\n" + GetText(927), GetText(91), MsgButtons::YesNo,
                                MsgIcon::Question, MsgResult::No) != MsgResult::Yes)
            return false;
        break;
    case EAction::Process:
        break;
    }
    // Polling went on under a question: a line lost behind it may have switched the instrument off.
    if (RefusedWhileOff(device.get(), EOffRefusal::BoxNamingIt))
        return false;
    // Every earlier return leaves polling as it was. From here on it is stopped, and only a Yes to
    // the device question, which asks whether to cancel, restores state 3. That question is asked
    // only for Preview and Undo.
    SProjectManager::GetInstance()->SetCommState(8);
    if ((action == EAction::Preview || action == EAction::Undo) &&
        !CheckDeviceType(calibrationMode, device.get()) &&
        Screen().messageBox(WrongDeviceQuestion, WrongDeviceCaption, MsgButtons::YesNo, MsgIcon::Warning,
                            MsgResult::Yes) == MsgResult::Yes) {
        SProjectManager::GetInstance()->SetCommState(3);
        return false;
    }
    return true;
}

int CLutKorrekturLogic::ProcessCaption(EAction action) {
    switch (action) {
    case EAction::Preview:
        return 283;
    case EAction::Process:
        return 281;
    default:
        return 928;
    }
}

// The final return covers a value outside the enum and gives it Preview's start state.
int CLutKorrekturLogic::ProcessStartState(EAction action) {
    switch (action) {
    case EAction::Preview:
        return 3;
    case EAction::Process:
        return 1;
    case EAction::Undo:
        return 2;
    case EAction::ReturnToBackup:
        return 4;
    }
    return 3;
}

// Example: columns 1 and 2 hold 50 and 49.5 with a FlowRange of 100. This gives |50 - 49.5| / 100
// * 100 = 0.50, shown after text 932 as "0.50[%]" followed by padding spaces.
std::string CLutKorrekturLogic::DeviationText(int column, int row,
                                              const std::vector<std::vector<std::string>>& grid,
                                              const std::shared_ptr<CDeviceNew>& device) {
    if (row <= 0 || column != 3 || !device)
        return {};
    const double flowRange = device->getValueAsFloat(FlowRange, true);
    if (flowRange == 0)
        return {};
    const double first = TextToDoubleSilent(Cell(grid, static_cast<std::size_t>(row), 1));
    const double second = TextToFloatSilent(Cell(grid, static_cast<std::size_t>(row), 2));
    const double deviation = std::fabs(first - second) / flowRange * 100.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", deviation);
    return GetText(932) + " " + NormalizeDecimalSeparator(buffer) + "[%]     ";
}

void CLutKorrekturLogic::BalloonShown(int left, int top) {
    balloonShown_ = true;
    balloonLeft_ = left;
    balloonTop_ = top;
}

// Example: with the balloon shown at (100,100), a move to (125,118) keeps it open, while (131,100)
// closes it and returns true. Later moves return false until BalloonShown runs again.
bool CLutKorrekturLogic::MarkerMoved(int left, int top) {
    if (!balloonShown_ || (std::abs(left - balloonLeft_) <= 30 && std::abs(top - balloonTop_) <= 20))
        return false;
    balloonShown_ = false;
    return true;
}

// A checked box wins over referenceFrame. Without a picture, only the enabled state is returned.
bool CLutKorrekturLogic::SetpointCheckBoxClicked(bool checked, bool referenceFrame,
                                                 IAdjustSchemePicture* picture) {
    if (picture) {
        const char* scheme = checked          ? "Resources/Images/application_scheme_05.bmp"
                             : referenceFrame ? "Resources/Images/application_scheme_03.bmp"
                                              : "Resources/Images/application_scheme_01.bmp";
        picture->showSchemePicture(scheme);
    }
    return checked;
}

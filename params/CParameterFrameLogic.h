#pragma once
// The parameter tab without the screen: which page buttons the selected instrument gets (device
// generation, device functions, firmware version) with the grey images of the disabled ones, the
// current page of each of the two sheets, the page table (each page made by its maker on first use
// and kept until the frame goes), which page is shown and how the others are hidden, the busy mark
// while the measuring-range and display pages are made or chosen, and the stored "ParameterIndex".
// The Qt frame (params/ui/TParameterFrame) shows the model and forwards its events. Main thread only.
//
// Page ids: 0 backup, 1 measuring range, 2 filter, 3 alarm, 4 signals, 5 extras (sheet 1); 6 Profibus,
// 7 pressure controller, 8 and 9 LUT data (one page, kept under 8), 10 set-point delay, 11 display
// (sheet 2); 12 no page.

#include "params/IParamPage.h"
#include "params/IParameterFrameView.h"

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class CDeviceNew;
class TDocument;

class CParameterFrameLogic {
public:
    enum : int {
        kPageBackup = 0,
        kPageRange = 1,
        kPageFilter = 2,
        kPageAlarm = 3,
        kPageSignals = 4,
        kPageExtra = 5,
        kPageProfibus = 6,
        kPagePressure = 7,
        kPageLut = 8,
        kPageLutSecond = 9,
        kPageSetpointDelay = 10,
        kPageDisplay = 11,
        kPageNone = 12,
        kPageCount = 12,
    };

    struct Button {
        bool enabled = true;
        bool down = false;
        // The grey picture over the glyph shows (never on the alarm button, which has none).
        bool greyImage = false;
    };

    using PageMaker = std::function<std::unique_ptr<IParamPage>()>;

    explicit CParameterFrameLogic(IParameterFrameView& view);
    ~CParameterFrameLogic();
    CParameterFrameLogic(const CParameterFrameLogic&) = delete;
    CParameterFrameLogic& operator=(const CParameterFrameLogic&) = delete;

    // Page ids without a maker show no page.
    void RegisterPage(int id, PageMaker maker);

    // The frame's construction: its document (pages made from sheet 1 are attached to it), the stored
    // "ParameterIndex" as sheet 1's current page with its button pressed (page 1 when none is stored
    // or it names no page of sheet 1), and page 6 as sheet 2's. The frame starts on sheet 2.
    void Create(TDocument* document);
    // The frame's destruction: stores sheet 1's current page as "ParameterIndex", destroys the pages.
    void Destroy();

    void ShowFrame();
    // When visible: hides the frame and every page and gives the instruments back to polling.
    void HideFrame();
    // A page button (its id), or the frame's background (none, which means page 10). The alarm button
    // also makes sheet 1 active. A line lost while the page reads the instrument is told in one box
    // (LineLostWhileChoosing); any other failure is thrown on as one record of text 635. While the
    // busy mark is on (a set operation runs) nothing changes.
    void RadioGroupOptionsClick(std::optional<int> buttonId);
    // After the user changed the sheet (1 or 2); refused like a page choice while the busy mark is on.
    // A lost line is told as for a page button; any other failure is thrown on as it is.
    void SheetChanged(int sheet);

    void UpdatePageButtons();
    void UpdateFirmwareButtons();
    void UpdateGreyImages();
    void SetButtonsDown(int id);
    void ShowPageTab1(int id);
    void ShowPageTab2(int id);
    void SelectPage(int id);
    void UpdateAllPageTexts();
    void DestroyPages();

    // ---- the model
    // Ids 0 to 8, 10 and 11 have a button; 9 answers the LUT data button.
    const Button& button(int id) const;
    bool PanelBtnContainerEnabled() const { return panelEnabled_; }
    int ActiveSheet() const { return activeSheet_; }
    int CurrentPage(int sheet) const { return sheet == 1 ? currentPage1_ : currentPage2_; }
    IParamPage* Page(int id) const;

    static bool HasButton(int id) { return id >= 0 && id < kPageCount && id != kPageLutSecond; }
    static bool HasGreyImage(int id) { return HasButton(id) && id != kPageAlarm; }
    // Pages hidden by their own HidePage; the others by the plain view hide.
    static bool HiddenByOwnHide(int id);
    static constexpr const char* kSettingsSection = "Programm";
    static constexpr const char* kSettingsKey = "ParameterIndex";
    // Below this firmware the instrument has no Profibus page.
    static constexpr const char* kProfibusFirmware = "4.3.06";

private:
    class BusyBracket;

    std::shared_ptr<CDeviceNew> selectedDevice() const;
    // Whether a failure of a page choice is a lost line (LineWasLost); if so, tells it in one message
    // naming the instrument: its page was not read and no setting was changed. The port's line-gone
    // box, where it saw the line go, has said the rest. Called outside any catch block.
    bool LineLostWhileChoosing(std::exception_ptr failure);
    // True (and the view shown as the model still is) while the busy mark is on, and for an
    // instrument that is off (after the tab row's balloon).
    bool PageChoiceRefused();
    Button& buttonOf(int id);
    void setEnabled(int id, bool enabled) { buttonOf(id).enabled = enabled; }
    void makePage(int id, bool attach);
    void choosePage(int id);

    IParameterFrameView& view_;
    std::array<Button, kPageCount> buttons_{};
    std::array<PageMaker, kPageCount> makers_{};
    std::array<std::unique_ptr<IParamPage>, kPageCount> pages_{};
    TDocument* document_ = nullptr;
    bool panelEnabled_ = true;
    int activeSheet_ = 2;
    int currentPage1_ = kPageRange;
    int currentPage2_ = kPageProfibus;
};

#pragma once
// The parameter tab's frame: two sheets of page buttons at the left ("Options 1", "Options 2") and
// the page area at the right. Which buttons are enabled, which page shows and how pages are made and
// hidden is CParameterFrameLogic; this form shows its model and forwards the clicks. The alarm mark
// ImageAlarmOn lies over the alarm button; the main window's alarm display shows and hides it.

#include "foundation/ui/TBaseFrame.h"
#include "params/CParameterFrameLogic.h"
#include "params/IParameterFrameView.h"

#include <array>

class CAlarmLedState;
class QAbstractButton;
class QLabel;
class QTabWidget;
class QToolButton;

class TParameterFrame : public TBaseFrame, public IParameterFrameView {
    Q_OBJECT
public:
    explicit TParameterFrame(QWidget* owner = nullptr);
    ~TParameterFrame() override;

    std::string GetTitle() override;
    void CreateViews() override;
    void ShowFrame() override;
    void HideFrame() override;
    void UpdateLanguage() override;

    // A page button, or anything else (the frame itself) for page 10. The main window passes BtnAlarm
    // for a click on an alarm in the device grid.
    void RadioGroupOptionsClick(QObject* sender);

    void NewFileClicked() {}
    void OpenFileClicked() {}
    void SaveFileClicked() { SaveDocument(); }
    void SaveAsFileClicked() { SaveDocumentAs(); }

    CParameterFrameLogic& Logic() { return logic_; }
    // The alarm page's LEDs once the page exists (polling paints them), else none.
    CAlarmLedState* AlarmLedState() const;

    // ---- IParameterFrameView
    bool FrameVisible() const override { return !isHidden(); }
    void ShowFrameBase() override { TBaseFrame::ShowFrame(); }
    void HideFrameBase() override { TBaseFrame::HideFrame(); }
    void ModelChanged() override;
    void PageOpening(int id) override;
    void PageOpened(int id) override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* PageParameter1 = nullptr;
    QWidget* PageParameter2 = nullptr;
    QWidget* PanelBtnContainer = nullptr;
    QWidget* PanelFrameContainer = nullptr;
    // By page id; 9 has no button of its own.
    std::array<QToolButton*, CParameterFrameLogic::kPageCount> Buttons{};
    std::array<QLabel*, CParameterFrameLogic::kPageCount> GreyImages{};
    QToolButton* BtnAlarm = nullptr;
    // The alarm mark (Resources/Images/red.bmp), hidden at first.
    QLabel* ImageAlarmOn = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Makes a page of the class, placed into the page area, hidden.
    template <class Page> void registerPage(int id);

    CParameterFrameLogic logic_;
    // Each page's widget by its id, once made.
    std::array<QWidget*, CParameterFrameLogic::kPageCount> pageWidgets_{};
    bool syncing_ = false;
};
